#include "settings.h"

#include "cipher/StringCipher.h"
#include "db/CSQLite3DB.h"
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

const char *const kSystemInsert =
    "INSERT INTO SystemConfig_Table (IsAutoRun, OSUsername, OSPassword, BackupMode, DiskMode, "
    "Disk, IsEnableEmail, ReconnetNum, BackupParallelNumber, EmailWhenStartBackup, "
    "EmailWhenFinishBackup, EmailWhenBackupException, EmailWhenDiscardPastRecord, "
    "AutoChangeToPlanBackup) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

const char *const kMailInsert =
    "INSERT INTO Mail_Table (SMTPAddr, MailFrom, MailTo, MailCc, MailName, MailPassword, Body, "
    "Subject, SMTPPort, EncryptionType) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

void wipe(std::string &s)
{
    if (!s.empty())
        OPENSSL_cleanse(&s[0], s.size());
    s.clear();
}

uint8_t flag(int value)
{
    return value != 0 ? 1 : 0;
}

// Deciphers a stored secret into a field; one that does not decipher loads empty.
template <std::size_t N>
void loadSecret(char (&field)[N], const std::string &stored)
{
    std::string plain;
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
    const bool ok = encryptString(stored, plain) && stored.size() <= kStoredSecretLimit;
    wipe(plain);
    return ok;
}

// Replaces the table's rows by one inside a transaction; on any failure the
// transaction is rolled back, so the old row stays.
bool replaceRow(const char *deleteSql, const char *insertSql, const CSQLite3Values &values)
{
    CSQLite3DB *db = CSQLite3DB::instance();
    try {
        if (!db->beginTransaction())
            return false;
    } catch (const CSQlite3Error &) {
        return false;
    }
    try {
        if (db->execDML(deleteSql) && db->execDML(insertSql, values))
            return db->commitTransaction();
    } catch (const CSQlite3Error &) {
    }
    try {
        db->rollbackTransaction();
    } catch (const CSQlite3Error &) {
    }
    return false;
}

bool deleteRows(const char *sql)
{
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
    SYSTEM_CONFIG c;
    try {
        CSQLite3Recordset rows;
        if (!CSQLite3DB::instance()->query("SELECT * FROM SystemConfig_Table", rows))
            return false;
        if (rows.eof())
            return true;
        if (rows.numFields() < 14)
            return false;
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
    } catch (const std::exception &) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    std::memcpy(static_cast<void *>(&m_config), &c, sizeof c);
    OPENSSL_cleanse(&c, sizeof c);
    return true;
}

int SystemConfig::get(SYSTEM_CONFIG *out) const
{
    if (!out)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    std::memcpy(static_cast<void *>(out), &m_config, sizeof m_config);
    return 0;
}

bool SystemConfig::set(const SYSTEM_CONFIG &in)
{
    SYSTEM_CONFIG copy;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (std::memcmp(&m_config, &in, sizeof in) != 0)
            std::memcpy(static_cast<void *>(&m_config), &in, sizeof in);
        std::memcpy(static_cast<void *>(&copy), &m_config, sizeof copy);
    }
    const bool ok = save(copy);
    OPENSSL_cleanse(&copy, sizeof copy);
    return ok;
}

bool SystemConfig::save(const SYSTEM_CONFIG &c)
{
    std::string user, password;
    if (!storeSecret(user, c.OSUsername) || !storeSecret(password, c.OSPassword))
        return false;
    const CSQLite3Values values = {
        int(c.IsAutoRun), user, password, int(c.BackupMode), int(c.DiskMode), fieldText(c.Disk),
        int(c.IsEnableEmail), int(c.ReconnetNum), int(c.BackupParallelNumber),
        int(c.EmailWhenStartBackup), int(c.EmailWhenFinishBackup),
        int(c.EmailWhenBackupException), int(c.EmailWhenDiscardPastRecord),
        int(c.AutoChangeToPlanBackup)};
    return replaceRow("DELETE FROM SystemConfig_Table", kSystemInsert, values);
}

bool SystemConfig::clearSystemConfigRows()
{
    return deleteRows("DELETE FROM SystemConfig_Table");
}

// ---------------------------------------------------------------------------
// MailConfig

MailConfig::MailConfig() = default;

bool MailConfig::load()
{
    MAIL_CONFIG c;
    try {
        CSQLite3Recordset rows;
        if (!CSQLite3DB::instance()->query("SELECT * FROM Mail_Table", rows))
            return false;
        if (rows.eof())
            return true;
        if (rows.numFields() < 10)
            return false;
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
    } catch (const std::exception &) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    std::memcpy(static_cast<void *>(&m_config), &c, sizeof c);
    OPENSSL_cleanse(&c, sizeof c);
    return true;
}

int MailConfig::get(MAIL_CONFIG *out) const
{
    if (!out)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    std::memcpy(static_cast<void *>(out), &m_config, sizeof m_config);
    return 0;
}

bool MailConfig::set(const MAIL_CONFIG &in)
{
    MAIL_CONFIG copy;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (std::memcmp(&m_config, &in, sizeof in) != 0)
            std::memcpy(static_cast<void *>(&m_config), &in, sizeof in);
        std::memcpy(static_cast<void *>(&copy), &m_config, sizeof copy);
    }
    const bool ok = save(copy);
    OPENSSL_cleanse(&copy, sizeof copy);
    return ok;
}

bool MailConfig::save(const MAIL_CONFIG &c)
{
    std::string name, password;
    if (!storeSecret(name, c.MailName) || !storeSecret(password, c.MailPassword))
        return false;
    const CSQLite3Values values = {
        fieldText(c.SMTPAddr), fieldText(c.MailFrom), fieldText(c.MailTo), fieldText(c.MailCc),
        name, password, fieldText(c.Body), fieldText(c.Subject), int(c.SMTPPort),
        int(c.EncryptionType)};
    return replaceRow("DELETE FROM Mail_Table", kMailInsert, values);
}

bool MailConfig::clearMailConfigRows()
{
    return deleteRows("DELETE FROM Mail_Table");
}
