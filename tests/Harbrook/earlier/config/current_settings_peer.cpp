// The current build's side of the earlier configuration window's tests: a
// small program linked with the current build (the two builds cannot share
// one process) that works on the database of the program folder that
// HARBROOK_APP_DIR names. It enciphers and deciphers with the earlier build's
// key pair, so that the secrets of one build read in the other.
//
//   current_settings_peer write   stores a full set of system and mail settings
//   current_settings_peer dump    prints every field of both stored records,
//                                 one "key=value" line each
#include "cipher/CipherKeySettings.h"
#include "cipher/StringCipher.h"
#include "settings/settings.h"
#include "utils/utils.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>

namespace {

void line(const char *key, const std::string &value)
{
    std::printf("%s=%s\n", key, value.c_str());
}

void line(const char *key, int value)
{
    line(key, std::to_string(value));
}

bool write()
{
    SYSTEM_CONFIG s;
    s.IsAutoRun = 1;
    copyTextCut(s.OSUsername, "cur-os-user");
    copyTextCut(s.OSPassword, "cur-os-pass");
    s.BackupMode = 1;
    s.DiskMode = 1;
    copyTextCut(s.Disk, "DE");
    s.IsEnableEmail = 1;
    s.ReconnetNum = 7;
    s.BackupParallelNumber = 6;
    s.EmailWhenStartBackup = 0;
    s.EmailWhenFinishBackup = 1;
    s.EmailWhenBackupException = 0;
    s.EmailWhenDiscardPastRecord = 1;
    s.AutoChangeToPlanBackup = 0;

    MAIL_CONFIG m;
    copyTextCut(m.SMTPAddr, "smtp.cur.example");
    copyTextCut(m.MailFrom, "sender@cur.example");
    copyTextCut(m.MailTo, "receiver@cur.example");
    copyTextCut(m.MailCc, "cc@cur.example");
    copyTextCut(m.MailName, "cur-mail-user");
    copyTextCut(m.MailPassword, " cur mail pw ");
    copyTextCut(m.Body, "body");
    copyTextCut(m.Subject, "subject");
    m.SMTPPort = 587;
    m.EncryptionType = 1;
    return g_systemConfig->set(s) && g_mailConfig->set(m);
}

bool dump()
{
    if (!g_systemConfig->load() || !g_mailConfig->load())
        return false;
    const SYSTEM_CONFIG &s = g_systemConfig->config();
    line("IsAutoRun", s.IsAutoRun);
    line("OSUsername", s.OSUsername);
    line("OSPassword", s.OSPassword);
    line("BackupMode", s.BackupMode);
    line("DiskMode", s.DiskMode);
    line("Disk", s.Disk);
    line("IsEnableEmail", s.IsEnableEmail);
    line("ReconnetNum", s.ReconnetNum);
    line("BackupParallelNumber", s.BackupParallelNumber);
    line("EmailWhenStartBackup", s.EmailWhenStartBackup);
    line("EmailWhenFinishBackup", s.EmailWhenFinishBackup);
    line("EmailWhenBackupException", s.EmailWhenBackupException);
    line("EmailWhenDiscardPastRecord", s.EmailWhenDiscardPastRecord);
    line("AutoChangeToPlanBackup", s.AutoChangeToPlanBackup);
    const MAIL_CONFIG &m = g_mailConfig->config();
    line("SMTPAddr", m.SMTPAddr);
    line("MailFrom", m.MailFrom);
    line("MailTo", m.MailTo);
    line("MailCc", m.MailCc);
    line("MailName", m.MailName);
    line("MailPassword", m.MailPassword);
    line("Body", m.Body);
    line("Subject", m.Subject);
    line("SMTPPort", m.SMTPPort);
    line("EncryptionType", m.EncryptionType);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    CipherKey pair = earlierCipherKey();
    CipherKey replaced = swapCipherKey(pair);
    pair.clear();
    replaced.clear();

    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "write")
        return write() ? 0 : 1;
    if (command == "dump")
        return dump() ? 0 : 1;
    std::fprintf(stderr, "usage: current_settings_peer write|dump\n");
    return 2;
}
