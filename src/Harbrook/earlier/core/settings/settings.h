#pragma once
// System and mail settings of the earlier build: the single rows of
// "SystemConfig_Table" and "Mail_Table", each held by one process-wide object
// (g_systemConfig, g_mailConfig) created before main.
//
// The earlier SYSTEM_CONFIG lacks the current build's last column,
// AutoChangeToPlanBackup; saving keeps the value the database holds there
// (a new row gets the current build's default, 1). MAIL_CONFIG has the current
// build's layout with other defaults.
//
// Names and passwords are plain in memory and enciphered in the database with
// the earlier build's key pair (cipher/EarlierCipher.h).

#include <cstddef>
#include <cstdint>

// One row of SystemConfig_Table as the earlier build sees it.
struct SYSTEM_CONFIG
{
    uint8_t IsAutoRun;                  // start with the system
    char OSUsername[44];                // account for the automatic log-on
    char OSPassword[44];                // that account's password
    int16_t BackupMode;                 // the earlier configuration window stores 2
    int16_t DiskMode;                   // the earlier configuration window stores 0
    char Disk[26];                      // drive letters; stored empty
    uint8_t IsEnableEmail;
    int32_t ReconnetNum;                // login attempts per device
    int32_t BackupParallelNumber;       // manual backups at once
    uint8_t EmailWhenStartBackup;
    uint8_t EmailWhenFinishBackup;
    uint8_t EmailWhenBackupException;
    uint8_t EmailWhenDiscardPastRecord;

    // Every byte cleared, then BackupMode 2, ReconnetNum 9.
    SYSTEM_CONFIG();
};

static_assert(offsetof(SYSTEM_CONFIG, OSUsername) == 1, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, OSPassword) == 45, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, BackupMode) == 90, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, Disk) == 94, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, IsEnableEmail) == 120, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, ReconnetNum) == 124, "SYSTEM_CONFIG layout");
static_assert(offsetof(SYSTEM_CONFIG, EmailWhenStartBackup) == 132, "SYSTEM_CONFIG layout");
static_assert(sizeof(SYSTEM_CONFIG) == 136, "SYSTEM_CONFIG size");

// One row of Mail_Table.
struct MAIL_CONFIG
{
    char SMTPAddr[128];
    char MailFrom[128];
    char MailTo[128];
    char MailCc[128];
    char Reserved[128];                 // not used
    char MailName[128];                 // enciphered in the database
    char MailPassword[64];              // enciphered in the database
    char Body[256];
    char Subject[256];
    uint16_t SMTPPort;
    int32_t EncryptionType;             // 0 none (the earlier default)

    // Every byte cleared, then SMTPPort 25.
    MAIL_CONFIG();
};

static_assert(offsetof(MAIL_CONFIG, MailName) == 640, "MAIL_CONFIG layout");
static_assert(offsetof(MAIL_CONFIG, MailPassword) == 768, "MAIL_CONFIG layout");
static_assert(offsetof(MAIL_CONFIG, SMTPPort) == 1344, "MAIL_CONFIG layout");
static_assert(offsetof(MAIL_CONFIG, EncryptionType) == 1348, "MAIL_CONFIG layout");
static_assert(sizeof(MAIL_CONFIG) == 1352, "MAIL_CONFIG size");

// Reads the stored row by column position into out (texts cut to their
// fields, secrets deciphered; one that does not decipher loads empty). True
// with out unchanged when the table has no row; false on a database error or
// a row with too few columns, and then out is unchanged.
bool readSystemConfig(SYSTEM_CONFIG &out);
bool readMailConfig(MAIL_CONFIG &out);
// Replaces the table's row in one transaction: the old row is deleted and the
// new one inserted. False, with the stored row as it was, when a secret cannot
// be enciphered or a statement fails (the transaction is rolled back; inside
// a caller's transaction that dooms the caller's commit).
bool saveSystemConfig(const SYSTEM_CONFIG &config);
bool saveMailConfig(const MAIL_CONFIG &config);

class SystemConfig
{
public:
    // readSystemConfig into the held record.
    bool load();
    // Copies the held record out; returns 0.
    int get(SYSTEM_CONFIG &out) const;
    // Copies the record in when any byte differs, then saves the held record
    // (also when nothing changed). When the save fails the held record is put
    // back as it was, so it always matches what is stored, and false returns.
    bool set(const SYSTEM_CONFIG &in);

private:
    SYSTEM_CONFIG m_config;
};

class MailConfig
{
public:
    bool load();
    int get(MAIL_CONFIG &out) const;
    bool set(const MAIL_CONFIG &in);

private:
    MAIL_CONFIG m_config;
};

// Created before main, never destroyed. GUI thread only.
extern SystemConfig *g_systemConfig;
extern MailConfig *g_mailConfig;
