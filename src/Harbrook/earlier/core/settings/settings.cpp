/*
 * Moves the system and mail settings between two in-memory records and their single-row tables.
 * Setting a record updates the held copy, enciphers its secrets and replaces the row in a
 * transaction; loading reads the row by column position, deciphers the secrets and overwrites the
 * held copy. The two process-wide objects share no state with each other, only the database. Until
 * a load finds a row, getting a record returns the constructor's defaults, so loading has to come
 * before anyone relies on the stored values.
 */
#include "settings/settings.h"

#include "cipher/EarlierCipher.h"
#include "db/CSQLite3DB.h"
#include "db/SingleRowTable.h"
#include "utils/utils.h"

#include <openssl/crypto.h>

#include <cstring>
#include <string>

SystemConfig *g_systemConfig = new SystemConfig;
MailConfig *g_mailConfig = new MailConfig;

namespace {

// AutoChangeToPlanBackup of a row the current build never wrote: its default.
constexpr int kCurrentBuildPlanSwitchDefault = 1;

// Any nonzero value becomes 1. A plain cast to uint8_t would keep only the low byte and turn 256
// into 0.
uint8_t flag(int value)
{
    return value != 0 ? 1 : 0;
}

// Copies in into held when any byte differs and saves the held record; a
// failed save puts the held record back.
template <class Config, class Save>
bool setAndSave(Config &held, const Config &in, Save save)
{
    Config previous;
    std::memcpy(static_cast<void *>(&previous), &held, sizeof held);
    // The comparison covers padding and the bytes behind a text's terminator, so two records with
    // equal fields can still count as different. That costs only a copy, because the save below
    // runs either way.
    if (std::memcmp(&held, &in, sizeof in) != 0)
        std::memcpy(static_cast<void *>(&held), &in, sizeof in);
    // The save gets the held record, not the caller's, so what is written is exactly what stays in
    // memory on success.
    const bool saved = save(held);
    if (!saved)
        std::memcpy(static_cast<void *>(&held), &previous, sizeof held);
    // The copy holds a password in plain text. OPENSSL_cleanse is used because a plain memset of a
    // dying local may be optimized away.
    OPENSSL_cleanse(&previous, sizeof previous);
    return saved;
}

// AutoChangeToPlanBackup of the stored row, or the current build's default
// when there is none. False when the database has no such column (an older
// file), so the row is then written without it.
bool storedPlanSwitch(CSQLite3DB &db, int &value)
{
    // Set before the query, so an empty table gives true with the value 1 and the new row is
    // written with the column.
    value = kCurrentBuildPlanSwitchDefault;
    try {
        CSQLite3Recordset rows;
        if (!db.query("SELECT AutoChangeToPlanBackup FROM SystemConfig_Table ORDER BY rowid LIMIT 1", rows))
            return false;
        if (!rows.eof())
            value = rows.getIntField(0);
    } catch (const CSQlite3Error &) {
        // A query that throws is handled like one that returns false: the caller inserts without
        // the column.
        return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Records

SYSTEM_CONFIG::SYSTEM_CONFIG()
{
    // Clears the padding together with the fields, since setAndSave compares records byte by byte.
    // It must come first, or it would wipe the defaults set below.
    std::memset(static_cast<void *>(this), 0, sizeof *this);
    BackupMode = 2;
    ReconnetNum = 9;
}

MAIL_CONFIG::MAIL_CONFIG()
{
    std::memset(static_cast<void *>(this), 0, sizeof *this);
    SMTPPort = 25;
}

// ---------------------------------------------------------------------------
// Table access

bool readSystemConfig(SYSTEM_CONFIG &out)
{
    // The 13 matches the positions 0 to 12 read here. With SELECT * these positions depend on the
    // column order of the table, whereas the inserts name their columns, so reordering the table
    // would break only the reading. The fields go into a separate record, and out is assigned in
    // the second callback.
    return single_row::readRow<SYSTEM_CONFIG>("SELECT * FROM SystemConfig_Table", 13, [](SYSTEM_CONFIG &c, CSQLite3Recordset &rows) {
        c.IsAutoRun = flag(rows.getIntField(0));
        decipherSecret(c.OSUsername, rows.getStringField(1));
        decipherSecret(c.OSPassword, rows.getStringField(2));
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
    }, [&out](const SYSTEM_CONFIG &c) { out = c; });
}

bool saveSystemConfig(const SYSTEM_CONFIG &c)
{
    std::string user, password;
    // Enciphering comes before the transaction, so a failure here returns without touching the
    // database.
    if (!encipherSecret(user, c.OSUsername) || !encipherSecret(password, c.OSPassword))
        return false;
    // The values are in the order of the column lists in both inserts below, because each
    // placeholder takes its value by position.
    CSQLite3Values values = {
        int(c.IsAutoRun), user, password, int(c.BackupMode), int(c.DiskMode), fieldText(c.Disk),
        int(c.IsEnableEmail), int(c.ReconnetNum), int(c.BackupParallelNumber),
        int(c.EmailWhenStartBackup), int(c.EmailWhenFinishBackup),
        int(c.EmailWhenBackupException), int(c.EmailWhenDiscardPastRecord)};
    return single_row::inTransactionOrRollback([&](CSQLite3DB &db) {
        int planSwitch = 0;
        // Must run before the DELETE, which removes the row holding this value.
        const bool keep = storedPlanSwitch(db, planSwitch);
        if (!db.execDML("DELETE FROM SystemConfig_Table"))
            return false;
        if (!keep)
            return db.execDML(
                "INSERT INTO SystemConfig_Table (IsAutoRun, OSUsername, OSPassword, BackupMode, DiskMode, "
                "Disk, IsEnableEmail, ReconnetNum, BackupParallelNumber, EmailWhenStartBackup, "
                "EmailWhenFinishBackup, EmailWhenBackupException, EmailWhenDiscardPastRecord) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                values);
        // Becomes the fourteenth value, matching the last column and the extra placeholder of the
        // longer insert.
        values.push_back(planSwitch);
        return db.execDML(
            "INSERT INTO SystemConfig_Table (IsAutoRun, OSUsername, OSPassword, BackupMode, DiskMode, "
            "Disk, IsEnableEmail, ReconnetNum, BackupParallelNumber, EmailWhenStartBackup, "
            "EmailWhenFinishBackup, EmailWhenBackupException, EmailWhenDiscardPastRecord, "
            "AutoChangeToPlanBackup) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            values);
    });
}

bool readMailConfig(MAIL_CONFIG &out)
{
    return single_row::readRow<MAIL_CONFIG>("SELECT * FROM Mail_Table", 10, [](MAIL_CONFIG &c, CSQLite3Recordset &rows) {
        copyTextCut(c.SMTPAddr, rows.getStringField(0));
        copyTextCut(c.MailFrom, rows.getStringField(1));
        copyTextCut(c.MailTo, rows.getStringField(2));
        copyTextCut(c.MailCc, rows.getStringField(3));
        decipherSecret(c.MailName, rows.getStringField(4));
        decipherSecret(c.MailPassword, rows.getStringField(5));
        copyTextCut(c.Body, rows.getStringField(6));
        copyTextCut(c.Subject, rows.getStringField(7));
        // Keeps the low 16 bits: a stored 65561 would load as 25.
        c.SMTPPort = static_cast<uint16_t>(rows.getIntField(8));
        c.EncryptionType = rows.getIntField(9);
    }, [&out](const MAIL_CONFIG &c) { out = c; });
}

bool saveMailConfig(const MAIL_CONFIG &c)
{
    std::string name, password;
    if (!encipherSecret(name, c.MailName) || !encipherSecret(password, c.MailPassword))
        return false;
    // Reserved is not among the values, so whatever it holds does not reach the database.
    const CSQLite3Values values = {
        fieldText(c.SMTPAddr), fieldText(c.MailFrom), fieldText(c.MailTo), fieldText(c.MailCc),
        name, password, fieldText(c.Body), fieldText(c.Subject), int(c.SMTPPort),
        int(c.EncryptionType)};
    return single_row::inTransactionOrRollback([&](CSQLite3DB &db) {
        // The insert runs only when the delete succeeded. A false from either makes the helper
        // roll back, so the old row is not lost.
        return db.execDML("DELETE FROM Mail_Table") &&
               db.execDML("INSERT INTO Mail_Table (SMTPAddr, MailFrom, MailTo, MailCc, MailName, "
                          "MailPassword, Body, Subject, SMTPPort, EncryptionType) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                          values);
    });
}

// ---------------------------------------------------------------------------
// Settings objects

bool SystemConfig::load()
{
    return readSystemConfig(m_config);
}

// The copy carries the account password in plain text, so a caller should wipe it after use, as
// ConfigMainPage does.
int SystemConfig::get(SYSTEM_CONFIG &out) const
{
    out = m_config;
    return 0;
}

bool SystemConfig::set(const SYSTEM_CONFIG &in)
{
    return setAndSave(m_config, in, saveSystemConfig);
}

bool MailConfig::load()
{
    return readMailConfig(m_config);
}

int MailConfig::get(MAIL_CONFIG &out) const
{
    out = m_config;
    return 0;
}

bool MailConfig::set(const MAIL_CONFIG &in)
{
    return setAndSave(m_config, in, saveMailConfig);
}
