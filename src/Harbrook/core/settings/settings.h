#pragma once
// System and mail settings: two records, each the single row of its table
// ("SystemConfig_Table", "Mail_Table") and held by one process-wide object
// (g_systemConfig, g_mailConfig) created before main.
//
// User names and passwords are plain in memory and enciphered in the database.
// Writers change a record only through set(); readers copy it with get() or
// read single fields through config().

#include <cstdint>
#include <cstddef>
#include <mutex>

// One row of SystemConfig_Table. Plain and fixed-size; compared byte for byte.
struct SYSTEM_CONFIG
{
    uint8_t IsAutoRun;                  // start with the operating system
    char OSUsername[44];                // enciphered in the database
    char OSPassword[44];                // enciphered in the database
    int16_t BackupMode;                 // 0 scheduled, 1 manual, 2 none
    int16_t DiskMode;                   // storage disk mode, 0 or 1
    char Disk[26];                      // chosen drive letters, one each
    uint8_t IsEnableEmail;
    int32_t ReconnetNum;                // login tries per connection
    int32_t BackupParallelNumber;       // manual runs at once
    uint8_t EmailWhenStartBackup;
    uint8_t EmailWhenFinishBackup;
    uint8_t EmailWhenBackupException;
    uint8_t EmailWhenDiscardPastRecord;
    uint8_t AutoChangeToPlanBackup;

    SYSTEM_CONFIG();
};

static_assert(offsetof(SYSTEM_CONFIG, OSUsername) == 1, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, OSPassword) == 45, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, BackupMode) == 90, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, DiskMode) == 92, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, Disk) == 94, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, IsEnableEmail) == 120, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, ReconnetNum) == 124, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, BackupParallelNumber) == 128, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, EmailWhenStartBackup) == 132, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, AutoChangeToPlanBackup) == 136, "SYSTEM_CONFIG layout");
static_assert(sizeof(SYSTEM_CONFIG) == 140, "SYSTEM_CONFIG size");

// One row of Mail_Table.
struct MAIL_CONFIG
{
    char SMTPAddr[128];
    char MailFrom[128];
    char MailTo[128];
    char MailCc[128];                   // stored only
    char Reserved[128];                 // not used
    char MailName[128];                 // enciphered in the database
    char MailPassword[64];              // enciphered in the database
    char Body[256];                     // stored only
    char Subject[256];                  // stored only
    uint16_t SMTPPort;
    int32_t EncryptionType;             // 0 none, 1 STARTTLS, 2 SSL (TLS from the first byte)

    MAIL_CONFIG();
};

static_assert(offsetof(MAIL_CONFIG, MailFrom) == 128, "MAIL_CONFIG layout");
static_assert(offsetof(MAIL_CONFIG, Reserved) == 512, "MAIL_CONFIG layout");
static_assert(offsetof(MAIL_CONFIG, MailName) == 640, "MAIL_CONFIG layout");
static_assert(offsetof(MAIL_CONFIG, MailPassword) == 768, "MAIL_CONFIG layout");
static_assert(offsetof(MAIL_CONFIG, Body) == 832, "MAIL_CONFIG layout");
static_assert(offsetof(MAIL_CONFIG, Subject) == 1088, "MAIL_CONFIG layout");
static_assert(offsetof(MAIL_CONFIG, SMTPPort) == 1344, "MAIL_CONFIG layout");
static_assert(offsetof(MAIL_CONFIG, EncryptionType) == 1348, "MAIL_CONFIG layout");
static_assert(sizeof(MAIL_CONFIG) == 1352, "MAIL_CONFIG size");

class SystemConfig
{
public:
    SystemConfig();

    // Reads the stored row by column position. True also when the table has
    // no row (the record stays as it is); false on a database error, and then
    // the record is unchanged. A secret that does not decipher loads empty.
    bool load();
    // Copies the whole record out; returns 0.
    int get(SYSTEM_CONFIG *out) const;
    // Copies the record in when any byte differs, then saves it (always): the
    // old row is deleted and the new one inserted in one transaction. False
    // when a secret cannot be enciphered (nothing is stored) or on a database
    // error (the transaction is rolled back, so the stored row stays as it
    // was). Inside a caller's transaction the save joins it, and a failed
    // save dooms it: the caller's commit then rolls everything back and
    // fails (db/CSQLite3DB.h).
    bool set(const SYSTEM_CONFIG &in);
    // Puts a record back in memory only, storing nothing: for a caller whose
    // transaction around set() was rolled back, so that memory holds what
    // the database holds again.
    void restore(const SYSTEM_CONFIG &in);
    // Deletes every row; false on a database error.
    bool clearSystemConfigRows();

    // The held record, for reading single fields.
    const SYSTEM_CONFIG &config() const { return m_config; }

private:
    bool save(const SYSTEM_CONFIG &config);

    mutable std::mutex m_mutex;
    SYSTEM_CONFIG m_config;
};

class MailConfig
{
public:
    MailConfig();

    bool load();
    int get(MAIL_CONFIG *out) const;
    bool set(const MAIL_CONFIG &in);
    void restore(const MAIL_CONFIG &in);
    bool clearMailConfigRows();

    const MAIL_CONFIG &config() const { return m_config; }

private:
    bool save(const MAIL_CONFIG &config);

    mutable std::mutex m_mutex;
    MAIL_CONFIG m_config;
};

// Created before main, never destroyed.
extern MailConfig *g_mailConfig;
extern SystemConfig *g_systemConfig;
