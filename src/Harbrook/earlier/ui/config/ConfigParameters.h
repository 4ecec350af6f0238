#pragma once
// The values the earlier settings pages exchange with the configuration
// window through their getParams and setParams.

#include <QString>

#include <cstdint>

// E-mail page.
struct EMAIL_PARAMETERS {
    uint8_t enable = 0;          // "Enable": e-mail notices on
    int32_t encryptionType = 0;  // 0 none, 1 STARTTLS, 2 SSL
    int32_t spare = 0;           // not used by the page
    QString receiverAddress;
    QString smtpAddr;
    QString senderAddress;
    uint8_t whenStart = 0;       // no control on the page
    uint8_t whenFinish = 0;      // "Download Complete"
    uint8_t whenException = 0;   // "Download Exception"
    uint8_t whenDiscardPast = 0; // "Past download is not completed"
    int32_t smtpPort = 0;        // 1..65535; 0 when the field is empty
    QString mailName;
    QString mailPassword;
};

// Other-parameters ("Basic Parameters") page.
struct BASIC_PARAMETERS {
    bool autoStart = false;          // start with the session (and automatic log-on)
    QString osUserName;              // account to log on automatically
    QString osPassword;              // that account's password
    int maxReconnect = 0;            // stored as ReconnetNum
    int backupThreadNumber = 0;      // stored as BackupParallelNumber
    bool switchToPlanBackup = false; // never stored
};
