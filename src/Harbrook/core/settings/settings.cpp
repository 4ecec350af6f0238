/*
 * Keeps the system and mail settings in memory and mirrors each in a one-row table. Loading fills
 * a record from the row by column position, deciphers its secrets and copies the result into the
 * held record under that object's mutex. Setting goes the other way: memory is updated first, then
 * a private copy is enciphered and replaces the stored row. Both classes share the templates below
 * and differ only in their fields, their SQL and which texts are secret. The column order in the
 * SQL, the load lambdas and the value lists must therefore be changed together.
 */
#include "settings.h"

#include "cipher/StringCipher.h"
#include "db/CSQLite3DB.h"
#include "db/SingleRowTable.h"
#include "utils/utils.h"

#include <openssl/crypto.h>

#include <cstring>
#include <exception>
#include <string>

// The mail settings first, then the system settings.
MailConfig *g_mailConfig = new MailConfig;
SystemConfig *g_systemConfig = new SystemConfig;

namespace {

// Longest stored (enciphered) text a secret column takes.
constexpr std::size_t kStoredSecretLimit = 255;

// The fourteen placeholders are bound by position, so this column list must keep the order of the
// values built in SystemConfig::save.
const char *const kSystemInsert =
    "INSERT INTO SystemConfig_Table (IsAutoRun, OSUsername, OSPassword, BackupMode, DiskMode, "
    "Disk, IsEnableEmail, ReconnetNum, BackupParallelNumber, EmailWhenStartBackup, "
    "EmailWhenFinishBackup, EmailWhenBackupException, EmailWhenDiscardPastRecord, "
    "AutoChangeToPlanBackup) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

const char *const kMailInsert =
    "INSERT INTO Mail_Table (SMTPAddr, MailFrom, MailTo, MailCc, MailName, MailPassword, Body, "
    "Subject, SMTPPort, EncryptionType) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// OPENSSL_cleanse is used because the compiler may drop a plain memset on memory that is not read
// again; clear() alone would only reset the length and leave the characters in the buffer.
void wipe(std::string &s)
{
    if (!s.empty())
        OPENSSL_cleanse(&s[0], s.size());
    s.clear();
}

// Reduces any nonzero database value to 1. A bare cast to uint8_t would turn 256 into 0, and
// values other than 0 and 1 would upset the byte comparison of records.
uint8_t flag(int value)
{
    return value != 0 ? 1 : 0;
}

// Deciphers a stored secret into a field; one that does not decipher loads empty.
template <std::size_t N>
void loadSecret(char (&field)[N], const std::string &stored)
{
    std::string plain;
    // Whatever a failed decipher left in plain is dropped, so the field never receives partial
    // text.
    if (!decryptString(plain, stored))
        plain.clear();
    copyTextCut(field, plain);
    wipe(plain);
}

// Enciphers a secret field for storing; false when it cannot be.
template <std::size_t N>
bool storeSecret(std::string &stored, const char (&field)[N])
{
    std::string plain = fieldText(field);
    // The limit applies to the enciphered text, not to the field's own length. The plain text is
    // wiped on success and on failure alike.
    const bool ok = encryptString(stored, plain) && stored.size() <= kStoredSecretLimit;
    wipe(plain);
    return ok;
}

// Reads a table's single row through `fill` and copies it into `held` under
// `mutex`. True also when the table has no row (`held` stays as it is); false
// on a database error or when the row has fewer than `fields` columns, and
// then `held` is unchanged.
template <class Config, class Fill>
bool loadRow(const char *sql, int fields, std::mutex &mutex, Config &held, Fill fill)
{
    // The mutex is taken only inside the callback, for the copy into the held record, so filling
    // the row's fields does not happen under it.
    return single_row::readRow<Config>(sql, fields, fill, [&](const Config &c) {
        std::lock_guard<std::mutex> lock(mutex);
        std::memcpy(static_cast<void *>(&held), &c, sizeof c);
    });
}

template <class Config>
int copyOut(std::mutex &mutex, const Config &held, Config *out)
{
    // A null target is accepted and nothing is written; the result is 0 either way, so it does not
    // tell a caller whether a copy was made.
    if (!out)
        return 0;
    std::lock_guard<std::mutex> lock(mutex);
    std::memcpy(static_cast<void *>(out), &held, sizeof held);
    return 0;
}

// Copies `in` into `held` when any byte differs, then saves the held record
// with `save` from a copy that is wiped afterwards.
template <class Config, class Save>
bool copyInAndSave(std::mutex &mutex, Config &held, const Config &in, Save save)
{
    // The local copy lets the save run after the mutex is released, so readers do not wait for the
    // database. The held record has already changed by then: when the save fails, memory keeps the
    // new values, and a caller that wants the old ones back must use restore().
    Config copy;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The comparison includes padding bytes, which is why the record constructors clear the
        // whole block.
        if (std::memcmp(&held, &in, sizeof in) != 0)
            std::memcpy(static_cast<void *>(&held), &in, sizeof in);
        std::memcpy(static_cast<void *>(&copy), &held, sizeof copy);
    }
    const bool ok = save(copy);
    // The copy holds the user names and passwords in plain form, so it is wiped whether or not the
    // save succeeded.
    OPENSSL_cleanse(&copy, sizeof copy);
    return ok;
}

template <class Config>
void copyIn(std::mutex &mutex, Config &held, const Config &in)
{
    std::lock_guard<std::mutex> lock(mutex);
    std::memcpy(static_cast<void *>(&held), &in, sizeof in);
}

bool deleteRows(const char *sql)
{
    // A database exception becomes false here, so callers have a single failure result to check.
    try {
        return CSQLite3DB::instance()->execDML(sql);
    } catch (const CSQlite3Error &) {
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Records

SYSTEM_CONFIG::SYSTEM_CONFIG()
{
    // Clearing comes first because it would erase the defaults below. They stay in force when the
    // table has no row; BackupMode 2 means no backup mode is chosen.
    std::memset(static_cast<void *>(this), 0, sizeof *this);
    BackupMode = 2;
    DiskMode = 1;
    ReconnetNum = 13;
    BackupParallelNumber = 4;
    AutoChangeToPlanBackup = 1;
}

MAIL_CONFIG::MAIL_CONFIG()
{
    std::memset(static_cast<void *>(this), 0, sizeof *this);
    SMTPPort = 25;
    EncryptionType = 2;
}

// ---------------------------------------------------------------------------
// SystemConfig

SystemConfig::SystemConfig() = default;

bool SystemConfig::load()
{
    // SELECT * returns columns in table order, so the indexes 0 to 13 below depend on how the
    // table was created. The 14 makes a row with fewer columns fail instead of being read past its
    // end.
    return loadRow("SELECT * FROM SystemConfig_Table", 14, m_mutex, m_config,
                   [](SYSTEM_CONFIG &c, CSQLite3Recordset &rows) {
        c.IsAutoRun = flag(rows.getIntField(0));
        loadSecret(c.OSUsername, rows.getStringField(1));
        loadSecret(c.OSPassword, rows.getStringField(2));
        c.BackupMode = static_cast<int16_t>(rows.getIntField(3));
        c.DiskMode = static_cast<int16_t>(rows.getIntField(4));
        copyTextCut(c.Disk, rows.getStringField(5));
        c.IsEnableEmail = flag(rows.getIntField(6));
        c.ReconnetNum = rows.getIntField(7);
        c.BackupParallelNumber = rows.getIntField(8);
        c.EmailWhenStartBackup = flag(rows.getIntField(9));
        c.EmailWhenFinishBackup = flag(rows.getIntField(10));
        c.EmailWhenBackupException = flag(rows.getIntField(11));
        c.EmailWhenDiscardPastRecord = flag(rows.getIntField(12));
        c.AutoChangeToPlanBackup = flag(rows.getIntField(13));
    });
}

int SystemConfig::get(SYSTEM_CONFIG *out) const
{
    return copyOut(m_mutex, m_config, out);
}

bool SystemConfig::set(const SYSTEM_CONFIG &in)
{
    return copyInAndSave(m_mutex, m_config, in, [this](const SYSTEM_CONFIG &c) { return save(c); });
}

bool SystemConfig::save(const SYSTEM_CONFIG &c)
{
    // Both secrets are enciphered before the database is touched, so a failure here leaves the
    // stored row in place.
    std::string user, password;
    if (!storeSecret(user, c.OSUsername) || !storeSecret(password, c.OSPassword))
        return false;
    // One value for each placeholder of kSystemInsert, in the same order; the casts widen the byte
    // and 16-bit fields to int.
    const CSQLite3Values values = {
        int(c.IsAutoRun), user, password, int(c.BackupMode), int(c.DiskMode), fieldText(c.Disk),
        int(c.IsEnableEmail), int(c.ReconnetNum), int(c.BackupParallelNumber),
        int(c.EmailWhenStartBackup), int(c.EmailWhenFinishBackup),
        int(c.EmailWhenBackupException), int(c.EmailWhenDiscardPastRecord),
        int(c.AutoChangeToPlanBackup)};
    return single_row::replaceRow("DELETE FROM SystemConfig_Table", kSystemInsert, values);
}

void SystemConfig::restore(const SYSTEM_CONFIG &in)
{
    copyIn(m_mutex, m_config, in);
}

// Only the table is emptied. The held record keeps its values, and a later set() stores a row
// again even if nothing changed.
bool SystemConfig::clearSystemConfigRows()
{
    return deleteRows("DELETE FROM SystemConfig_Table");
}

// ---------------------------------------------------------------------------
// MailConfig

MailConfig::MailConfig() = default;

bool MailConfig::load()
{
    // Reserved has no column, so it is neither read here nor written by save(). Only MailName and
    // MailPassword go through deciphering; the other texts are stored as they are.
    return loadRow("SELECT * FROM Mail_Table", 10, m_mutex, m_config,
                   [](MAIL_CONFIG &c, CSQLite3Recordset &rows) {
        copyTextCut(c.SMTPAddr, rows.getStringField(0));
        copyTextCut(c.MailFrom, rows.getStringField(1));
        copyTextCut(c.MailTo, rows.getStringField(2));
        copyTextCut(c.MailCc, rows.getStringField(3));
        loadSecret(c.MailName, rows.getStringField(4));
        loadSecret(c.MailPassword, rows.getStringField(5));
        copyTextCut(c.Body, rows.getStringField(6));
        copyTextCut(c.Subject, rows.getStringField(7));
        c.SMTPPort = static_cast<uint16_t>(rows.getIntField(8));
        c.EncryptionType = rows.getIntField(9);
    });
}

int MailConfig::get(MAIL_CONFIG *out) const
{
    return copyOut(m_mutex, m_config, out);
}

bool MailConfig::set(const MAIL_CONFIG &in)
{
    return copyInAndSave(m_mutex, m_config, in, [this](const MAIL_CONFIG &c) { return save(c); });
}

bool MailConfig::save(const MAIL_CONFIG &c)
{
    std::string name, password;
    if (!storeSecret(name, c.MailName) || !storeSecret(password, c.MailPassword))
        return false;
    // Follows the column order of kMailInsert, with the enciphered name and password in the fifth
    // and sixth places where load() reads them as indexes 4 and 5.
    const CSQLite3Values values = {
        fieldText(c.SMTPAddr), fieldText(c.MailFrom), fieldText(c.MailTo), fieldText(c.MailCc),
        name, password, fieldText(c.Body), fieldText(c.Subject), int(c.SMTPPort),
        int(c.EncryptionType)};
    return single_row::replaceRow("DELETE FROM Mail_Table", kMailInsert, values);
}

// The caller passes the record it took with get() before its set(), since the earlier values are
// not kept here.
void MailConfig::restore(const MAIL_CONFIG &in)
{
    copyIn(m_mutex, m_config, in);
}

bool MailConfig::clearMailConfigRows()
{
    return deleteRows("DELETE FROM Mail_Table");
}
