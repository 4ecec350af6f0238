// The current build's side of the earlier build's database tests: a small
// program linked with the current build (the two builds cannot share one
// process). It works on the database of the program folder that
// HARBROOK_APP_DIR names.
//
//   current_build_peer write   stores devices (one of 64 channels), plans,
//                              a manual plan and both settings rows
//   current_build_peer dump    prints what the current build loads, one
//                              "key=value" line each (devices with their
//                              channels, plans, manual plans with their
//                              channel pairs, settings)
//   current_build_peer log     writes operation-log rows: one through the
//                              log writer, stamped now, and the rows of
//                              logRows() at their fixed times
//   current_build_peer recorder NAME ADDRESS PORT PASSWORD
//                              starts the key file as the program does and
//                              stores a device of two channels whose user
//                              name ("admin") and password are enciphered
//                              under it
#include "cipher/KeyFileConfig.h"
#include "datacenter/DataCenter.h"
#include "log/LogTable.h"
#include "log/OperationLog.h"
#include "settings/settings.h"
#include "utils/utils.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Writes the value unescaped, so one entry stays on one line only while the value holds no line
// break.
void line(const std::string &key, const std::string &value)
{
    std::printf("%s=%s\n", key.c_str(), value.c_str());
}

// Small integer fields such as IsEanbel reach this overload by promotion, so a flag prints as a
// number and not as a character.
void line(const std::string &key, int value)
{
    line(key, std::to_string(value));
}

// Pads each part to two digits, which gives the text a fixed form: {21, 0, 0} becomes "21:00:00",
// the form the interop test compares with.
std::string timeText(const SCHEDULE_TIME &t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.Hour, t.Minute, t.Second);
    return text;
}

// Builds a sample device whose cameras count from 1 while its Channels array counts from 0.
// Cameras numbered ipFrom and above are flagged as IP channels, and cameras must not exceed the
// size of Channels.
std::unique_ptr<DEVICE_INFO> device(const char *name, const char *address, int cameras, int ipFrom)
{
    std::unique_ptr<DEVICE_INFO> d(new DEVICE_INFO);
    d->IsUsed = 1;
    copyTextCut(d->DeviceName, name);
    copyTextCut(d->DeviceIP, address);
    copyTextCut(d->Username, "cur-user");
    copyTextCut(d->Password, "cur-pass");
    copyTextCut(d->OsdUpdateTime, "2019-03-01 10:00:00");
    d->Port = 8000;
    d->StartIP = static_cast<int16_t>(ipFrom);
    d->ChannelCount = static_cast<int16_t>(cameras);
    for (int i = 0; i < cameras; ++i) {
        CHANNEL_INFO &c = d->Channels[i];
        c.CameraIndex = static_cast<int16_t>(i + 1);
        // With ipFrom 33, index 31 is camera 32 and stays 0, and index 32 is camera 33 and becomes
        // 1. With 4 cameras and ipFrom 99 no channel is flagged.
        c.IsIP = i + 1 >= ipFrom ? 1 : 0;
        // The label carries the camera number, not the index, so the last channel of nvr-a dumps
        // as osd.63 with the text "osd 64".
        copyTextCut(c.OsdChannelName, "osd " + std::to_string(i + 1));
    }
    return d;
}

// Stores the fixed records that the interop test compares field by field, so a changed value here
// has to be changed there too. Returns true only if each store succeeded.
bool write()
{
    // Plans below refer to the devices as 0 and 1, while addDevice is given no slot. The device
    // table therefore has to be empty at the start and nvr-a has to be added first.
    bool ok = g_dataCenter->addDevice(*device("nvr-a", "192.0.2.10", 64, 33)) == DC_OK;
    // The call stands to the left of "&& ok", so it still runs after an earlier failure, and that
    // failure is still kept in the result.
    ok = g_dataCenter->addDevice(*device("cam-b", "192.0.2.11", 4, 99)) == DC_OK && ok;

    GROUP_INFO weekly;
    weekly.IsUsed = 1;
    copyTextCut(weekly.GroupName, "weekly");
    copyTextCut(weekly.FilePath, "/srv/backup");
    // Order, state and stream type are the values that must survive when the earlier build
    // rewrites this plan.
    weekly.OrderIndex = 5;
    weekly.State = 1;
    weekly.StreamType = 2;
    // A pair is a device slot and a camera number counted from 1. Pairs fill the array from index
    // 0 without a gap, because dump() stops at the first free one.
    weekly.Channels[0] = PLAN_CHANNEL(0, 1);
    // Camera 34 is the second IP channel of nvr-a, whose IP cameras start at 33, so the earlier
    // build is expected to name it "nvr-a_IPCamera 02".
    weekly.Channels[1] = PLAN_CHANNEL(0, 34);
    weekly.Channels[2] = PLAN_CHANNEL(1, 2);
    for (int r = 0; r < WEEKDAY_SCHEDULE_NUM; ++r) {
        WEEKDAY_SCHEDULE &row = weekly.Schedule[r];
        // Matches the slot passed to addGroup below. The nightly plan uses 1 in both places in the
        // same way.
        row.GroupID = 0;
        row.Weekday = static_cast<int16_t>(r);
        // Odd rows are enabled and even rows are not, so a shifted or uniform column would show.
        row.IsEanbel = static_cast<uint8_t>(r % 2);
        row.TaskStartTime = {20, 30, 0};
        row.Duration = 7200;
        row.FileDate = 2;
        row.FileStartTime = {1, 0, 0};
        row.FileEndTime = {5, 0, 0};
        row.FileType = 1;
        // Row 3 alone differs from the plan's own stream type 2, which shows whether the value is
        // kept for each row or replaced by the plan's.
        row.StreamType = r == 3 ? 1 : 2;
    }
    ok = g_dataCenter->addGroup(weekly, 0) == DC_OK && ok;

    GROUP_INFO nightly;
    nightly.IsUsed = 1;
    copyTextCut(nightly.GroupName, "nightly");
    nightly.OrderIndex = 2;
    nightly.StreamType = 1;
    for (int r = 0; r < WEEKDAY_SCHEDULE_NUM; ++r)
        nightly.Schedule[r].GroupID = 1;
    ok = g_dataCenter->addGroup(nightly, 1) == DC_OK && ok;

    MANUAL_PLAN_INFO once;
    copyTextCut(once.GroupName, "once");
    // The parts are year, month, day, hour, minute and second; the interop test reads the 8 back
    // as dwHour.
    once.FileStartTime = KVX_TIME{2019, 3, 1, 8, 0, 0};
    once.FileEndTime = KVX_TIME{2019, 3, 1, 9, 0, 0};
    once.StreamType = 1;
    once.Channels[0] = PLAN_CHANNEL(1, 1);
    ok = g_dataCenter->addManualPlan(once, 0) == DC_OK && ok;

    SYSTEM_CONFIG system;
    // A first row saved by the earlier build gets 1 here, so a stored 0 reveals a save that resets
    // the switch.
    system.AutoChangeToPlanBackup = 0;
    system.IsEnableEmail = 1;
    copyTextCut(system.Disk, "DE");
    copyTextCut(system.OSUsername, "cur-os");
    copyTextCut(system.OSPassword, "cur-ospw");
    // DiskMode and ReconnetNum are left as SYSTEM_CONFIG starts them; the interop test expects to
    // read 1 and 13.
    ok = g_systemConfig->set(system) && ok;

    MAIL_CONFIG mail;
    copyTextCut(mail.SMTPAddr, "smtp.example.org");
    copyTextCut(mail.MailName, "cur-mail");
    copyTextCut(mail.MailPassword, "cur-mailpw");
    mail.SMTPPort = 465;
    // EncryptionType is not set above, and the interop test expects 2 for it in both builds.
    ok = g_mailConfig->set(mail) && ok;
    return ok;
}

// Local 2019-03-01 10:00:00 plus seconds; 2107-01-01 (beyond 32 bits) for -1.
int64_t logTime(int seconds)
{
    // Any negative number selects the far date, which lies past even the unsigned 32-bit range
    // ending in 2106.
    if (seconds < 0)
        return QDateTime(QDate(2107, 1, 1), QTime(0, 0)).toSecsSinceEpoch();
    // Both dates are local time, so the resulting number depends on the machine's time zone. For
    // example, 60 gives 10:01:00 local time.
    return QDateTime(QDate(2019, 3, 1), QTime(10, 0)).toSecsSinceEpoch() + seconds;
}

bool writeRecorder(const char *name, const char *address, int port, const char *password)
{
    // The key file has to be in place before addDevice, since the user name and password are
    // stored enciphered under it. Any other status ends the command with nothing stored.
    if (initCipherKeyFile().status != KeyFileStatus::Installed)
        return false;
    std::unique_ptr<DEVICE_INFO> d(new DEVICE_INFO);
    d->IsUsed = 1;
    copyTextCut(d->DeviceName, name);
    copyTextCut(d->DeviceIP, address);
    copyTextCut(d->Username, "admin");
    copyTextCut(d->Password, password);
    // The port is expected to lie between 0 and 65535, as the cast keeps only the low 16 bits.
    d->Port = static_cast<uint16_t>(port);
    d->ChannelCount = 2;
    for (int i = 0; i < 2; ++i)
        d->Channels[i].CameraIndex = static_cast<int16_t>(i + 1);
    return g_dataCenter->addDevice(*d) == DC_OK;
}

bool writeLogRows()
{
    // This row's time is the moment of the run, so a reader can compare it only with a range. A
    // return of 1 counts as success.
    bool ok = writeLog(LOG_TYPE_OPERATION, LOG_SUB_BACKUP_START, QStringLiteral("Start Backup")) == 1;
    struct Row {
        int seconds, type, subType;
        const char *contents;
    };
    // The rows cover a UTF-8 letter outside ASCII, a sub-type of zero and, through -1, the time in
    // 2107.
    const Row rows[] = {
        {0, 1, 1, "Open Software"},
        {60, 2, 10, "Login failed: gate \xC3\xBC"},
        {120, 1, 5, "Plan weekly started"},
        {180, 2, 11, "Key file pair refused"},
        {240, 1, 0, "Sub-type zero"},
        {-1, 2, 9, "Written far ahead"},
    };
    for (const Row &r : rows) {
        LOG_INFO info;
        info.LogTime = logTime(r.seconds);
        info.LogType = r.type;
        info.LogSubType = r.subType;
        copyTextCut(info.LogContents, r.contents);
        // Inserting goes on after a refused row, and one refusal is enough to make the command
        // fail.
        ok = insertLogRow(info) && ok;
    }
    return ok;
}

void dump()
{
    // The dump must show what is stored, so the devices, plans and both settings records are
    // loaded anew before anything is printed.
    g_dataCenter->loadFromDatabase();
    g_systemConfig->load();
    g_mailConfig->load();

    for (int slot = 0; slot < MAX_DEVICE_NUM; ++slot) {
        const DEVICE_INFO *d = g_dataCenter->device(static_cast<unsigned>(slot));
        // Unused slots are skipped but numbers are not closed up, so the key still tells which
        // slot a device occupies.
        if (!d)
            continue;
        const std::string key = "device." + std::to_string(slot) + ".";
        line(key + "name", d->DeviceName);
        line(key + "user", d->Username);
        line(key + "password", d->Password);
        line(key + "channels", d->ChannelCount);
        line(key + "osdTime", d->OsdUpdateTime);
        for (int i = 0; i < std::max<int>(d->ChannelCount, 0); ++i) {
            const CHANNEL_INFO &c = d->Channels[i];
            line(key + "osd." + std::to_string(i), c.OsdChannelName);
            // camera,IP flag,plan mark,plan,manual plan
            line(key + "channel." + std::to_string(i),
                 std::to_string(c.CameraIndex) + "," + std::to_string(c.IsIP) + "," +
                     std::to_string(c.IsAddToGroup) + "," + std::to_string(c.GroupID) + "," +
                     std::to_string(c.IsAddToManual));
        }
    }
    for (int slot = 0; slot < MAX_GROUP_NUM; ++slot) {
        const GROUP_INFO &g = g_dataCenter->m_groups[slot];
        // An empty name marks a free plan slot here; IsUsed is not consulted.
        if (g.GroupName[0] == '\0')
            continue;
        const std::string key = "group." + std::to_string(slot) + ".";
        line(key + "name", g.GroupName);
        line(key + "path", g.FilePath);
        line(key + "order", g.OrderIndex);
        line(key + "state", g.State);
        line(key + "stream", g.StreamType);
        for (int r = 0; r < WEEKDAY_SCHEDULE_NUM; ++r) {
            const std::string row = key + "row." + std::to_string(r) + ".";
            const WEEKDAY_SCHEDULE &w = g.Schedule[r];
            line(row + "enable", w.IsEanbel);
            line(row + "start", timeText(w.TaskStartTime));
            line(row + "duration", w.Duration);
            line(row + "fileDate", w.FileDate);
            line(row + "file", timeText(w.FileStartTime) + "-" + timeText(w.FileEndTime));
            line(row + "fileType", w.FileType);
            line(row + "stream", w.StreamType);
        }
        // Stops at the first free pair, so pairs are printed with consecutive numbers from 0.
        for (int i = 0; i < MAX_GROUP_CHANNEL_NUM && !g.Channels[i].isFree(); ++i)
            line(key + "pair." + std::to_string(i),
                 std::to_string(g.Channels[i].DeviceID) + "," + std::to_string(g.Channels[i].CameraIndex));
    }
    for (int slot = 0; slot < MAX_MANUAL_PLAN_NUM; ++slot) {
        const MANUAL_PLAN_INFO &m = g_dataCenter->m_manualPlans[slot];
        if (m.GroupName[0] == '\0')
            continue;
        const std::string key = "manual." + std::to_string(slot) + ".";
        line(key + "name", m.GroupName);
        line(key + "stream", m.StreamType);
        for (int i = 0; i < MAX_GROUP_CHANNEL_NUM && !m.Channels[i].isFree(); ++i)
            line(key + "pair." + std::to_string(i),
                 std::to_string(m.Channels[i].DeviceID) + "," + std::to_string(m.Channels[i].CameraIndex));
    }
    // Account names are printed for the system and mail settings, but their passwords are not.
    const SYSTEM_CONFIG &s = g_systemConfig->config();
    line("system.autoChange", s.AutoChangeToPlanBackup);
    line("system.reconnect", s.ReconnetNum);
    line("system.diskMode", s.DiskMode);
    line("system.disk", s.Disk);
    line("system.email", s.IsEnableEmail);
    line("system.osUser", s.OSUsername);
    const MAIL_CONFIG &m = g_mailConfig->config();
    line("mail.server", m.SMTPAddr);
    line("mail.port", m.SMTPPort);
    line("mail.encryption", m.EncryptionType);
    line("mail.name", m.MailName);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Without an argument the command is empty, matches nothing below and ends in the usage text.
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "write")
        return write() ? 0 : 1;
    if (command == "log")
        return writeLogRows() ? 0 : 1;
    // Six counts the program name, the command and its four values. Any other number falls through
    // to the usage text.
    if (command == "recorder" && argc == 6)
        return writeRecorder(argv[2], argv[3], std::atoi(argv[4]), argv[5]) ? 0 : 1;
    if (command == "dump") {
        dump();
        return 0;
    }
    std::fprintf(stderr, "usage: current_build_peer write|dump|log|recorder NAME ADDRESS PORT PASSWORD\n");
    // Distinguishes a wrong call from a failed store, which returns 1.
    return 2;
}
