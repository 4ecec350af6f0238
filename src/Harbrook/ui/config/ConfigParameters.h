#pragma once
// The values each settings page hands to the configuration window (and the
// disk page to the first-run guide) through its getParams and setParams.

#include <QString>

#include <cstdint>

// Backup disk page.
struct DISK_PARAMETERS {
    int16_t diskMode = 1;   // 1 stop downloading and prompt, 0 overwrite the oldest files
    QString diskLetters;    // one upper-case letter per chosen drive, in table order ("CDE")
};

// E-mail notice page.
struct EMAIL_PARAMETERS {
    bool enable = false;
    int encryptionType = 0; // 0 none, 1 STARTTLS, 2 SSL
    QString receiverAddress;
    QString smtpAddr;
    QString senderAddress;
    uint8_t whenStart = 0;  // no control; always 0
    uint8_t whenFinish = 0;
    uint8_t whenException = 1;
    uint8_t whenDiscardPast = 1;
    int smtpPort = 25;      // 0 when the field is empty
    QString mailName;
    QString mailPassword;
};

// Other parameters page.
struct BASIC_PARAMETERS {
    bool autoStart = false;
    QString osUserName;     // hidden row; always handed on empty
    QString osPassword;     // hidden row; always handed on empty
    int maxReconnect = 3;   // 0..99
    int backupThreadNumber = 5; // 1..32
    bool switchToPlanBackup = false; // hidden option; never read back
};
