// scale-fill: lays out a program folder filled to the program's limits, for
// measuring the program on a large store (bench/gui_scale).
//
//   scale-fill --devices N --out FOLDER [--disk FOLDER] [--recordings 100000]
//              [--logs 30000] [--threads 16]
//
// FOLDER (made; it must not exist or be empty) gets a copy of the build's
// program folder (the shipped empty database, setup.xml with the first-run
// guide already done, the key settings, the key-file template, the skin
// plug-in, the translations) and is then filled through the program's own
// code, as the program itself stores things:
//
//   - N devices (1..1024; 0 makes an empty store with the backup disk
//     alone) "Recorder 0000".., each with 64 IP channels named
//     on the recorder ("Recorder 0000 camera 01"..), at loopback addresses
//     127.10.x.y port 8000 (nothing listens there, so a login fails at once
//     and no traffic leaves the machine), user "admin" and a password, both
//     enciphered under the folder's key file as the device page stores them;
//   - 32 weekly plans "Weekly plan 01".. of 32 channels each, spread evenly
//     over all channels (N = 16: every channel is in one plan), with the
//     plan page's schedule but no day switched on, so no plan ever runs;
//   - 30,000 log rows, one a minute up to now, operations and exceptions;
//   - the backup disk D (FOLDER/disk, or the folder of --disk) as the disk
//     setting;
//   - 100,000 recordings written by the storage library into
//     <disk>/QuayholdBackup/<address>_8000_<camera>/, dealt out over all
//     channels in turn (so at 1024 devices one or two per channel, at 16
//     devices about a hundred), each an hour long, the channel's n-th one
//     starting n hours after midnight 30 days ago, of the types 1, 2, 3 in
//     turn, 1 KiB each.
//
// Devices, plans, log rows and the disk setting go into the database in one
// transaction. The recordings are written on --threads threads, each file
// published (flushed to the disk) by the storage as a download is; the
// flushes of many threads overlap (100,000 files take about a minute on an
// ext4 disk with 16 threads, over ten with one). --disk writes them into
// another folder (made when missing), so that stores of one size can share
// one backup disk (the recordings' folders depend only on the device
// number); --recordings 0 writes none. The program then runs on the folder
// with
//   HARBROOK_APP_DIR=FOLDER HARBROOK_DRIVES=D=<disk> <build>/bin/Harbrook
#include "cipher/KeyFileConfig.h"
#include "datacenter/DataCenter.h"
#include "log/LogTable.h"
#include "settings/settings.h"
#include "storage/StorageSetup.h"
#include "utils/utils.h"

#include <cellarix.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kChannels = 64;
constexpr int kPlans = 32;
constexpr int kPlanChannels = 32;
constexpr int kRecordingBytes = 1024;

void usage(const char *program)
{
    std::fprintf(stderr,
                 "usage: %s --devices N --out FOLDER [--disk FOLDER] [--recordings 100000] [--logs 30000] "
                 "[--threads 16]\n",
                 program);
}

// The build's program folder without its programs (the skin plug-in and the
// player stay), the state a run leaves in it, and its database: the shipped
// empty one is taken instead.
bool copyProgramFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString name = entry.fileName();
        const QString target = to + QLatin1Char('/') + name;
        if (entry.isDir()) {
            if (!copyProgramFolder(entry.filePath(), target))
                return false;
            continue;
        }
        if (name.startsWith(QLatin1String("Quayhold.db")) || name == QLatin1String("drives.map")
            || name == QLatin1String("DESetup.xml"))
            continue;
        if (entry.isExecutable() && entry.suffix() != QLatin1String("so") && name != QLatin1String("Player.exe"))
            continue;
        if (!QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// Sets the "Value" of the setting key in the text of setup.xml.
void setSetting(QByteArray &text, const char *key, const char *value)
{
    const int from = text.indexOf(QByteArray("<") + key + ">");
    const int start = text.indexOf("<Value>", from);
    const int end = text.indexOf("</Value>", start);
    if (from >= 0 && start > from && end > start)
        text.replace(start + 7, end - start - 7, value);
}

std::string addressOf(int device)
{
    return "127.10." + std::to_string(device / 250) + "." + std::to_string(device % 250 + 1);
}

DEVICE_INFO makeDevice(int n)
{
    DEVICE_INFO device;
    char name[33];
    std::snprintf(name, sizeof name, "Recorder %04d", n);
    copyTextCut(device.DeviceName, name);
    copyTextCut(device.DeviceIP, addressOf(n).c_str());
    copyTextCut(device.Username, "admin");
    copyTextCut(device.Password, ("Pass" + std::to_string(10000 + n)).c_str());
    copyTextCut(device.OsdUpdateTime, "2026-12-01 08:00:00");
    device.IsUsed = 1;
    device.Port = 8000;
    device.ConnectMode = CONNECT_MODE_IP;
    device.FlowCtrlValue = -1;
    device.ChannelCount = kChannels;
    device.StartIP = 1;
    for (int i = 0; i < kChannels; ++i) {
        CHANNEL_INFO &channel = device.Channels[i];
        channel.CameraIndex = static_cast<int16_t>(i + 1);
        channel.IsIP = 1;
        char osd[64];
        std::snprintf(osd, sizeof osd, "%s camera %02d", name, i + 1);
        copyTextCut(channel.OsdChannelName, osd);
    }
    return device;
}

// Plan channel i of plan p: the plans' 1,024 entries spread evenly over all
// channels (a channel is in one plan at most).
PLAN_CHANNEL planChannel(int p, int i, int devices)
{
    const int total = devices * kChannels;
    const int stride = std::max(1, total / (kPlans * kPlanChannels));
    const int entry = p * kPlanChannels + i;
    const int index = entry * stride + entry % stride;
    if (index >= total)
        return PLAN_CHANNEL();
    return PLAN_CHANNEL(static_cast<int16_t>(index / kChannels), static_cast<int16_t>(index % kChannels + 1));
}

GROUP_INFO makePlan(int p, int devices)
{
    GROUP_INFO plan;
    char name[33];
    std::snprintf(name, sizeof name, "Weekly plan %02d", p + 1);
    copyTextCut(plan.GroupName, name);
    plan.IsUsed = 1;
    for (int i = 0; i < kPlanChannels; ++i)
        plan.Channels[i] = planChannel(p, i, devices);
    for (int r = 0; r < WEEKDAY_SCHEDULE_NUM; ++r) {
        WEEKDAY_SCHEDULE &row = plan.Schedule[r];
        row.GroupID = static_cast<int16_t>(p);
        row.Weekday = static_cast<int16_t>(r);
        row.TaskStartTime = {18, 0, 0};
        row.Duration = 21599;
        row.FileDate = 1;
        row.FileStartTime = {18, 0, 0};
        row.FileType = 0;
        row.IsEanbel = 0;
    }
    return plan;
}

bool fillStore(int devices, int logs)
{
    if (!g_dataCenter->beginTransaction())
        return false;
    bool ok = true;
    for (int d = 0; d < devices && ok; ++d)
        ok = g_dataCenter->addDevice(makeDevice(d)) == DC_OK;
    for (int p = 0; p < kPlans && ok && devices > 0; ++p)
        ok = g_dataCenter->addGroup(makePlan(p, devices), p) == DC_OK;
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    for (int l = 0; l < logs && ok; ++l) {
        LOG_INFO row;
        row.LogTime = now - int64_t(logs - l) * 60;
        const bool exception = l % 3 == 0;
        row.LogType = exception ? 2 : 1;
        row.LogSubType = exception ? 10 : 3;
        const std::string text = exception
            ? "Download File Exceptional.Reconnect " + addressOf(l % devices) + " channel "
                  + std::to_string(l % kChannels + 1) + " Error:7"
            : "Weekly plan " + std::to_string(l % kPlans + 1) + " Start Backup";
        copyTextCut(row.LogContents, text.c_str());
        ok = insertLogRow(row);
    }
    if (ok) {
        SYSTEM_CONFIG config;
        g_systemConfig->load();
        g_systemConfig->get(&config);
        std::memset(config.Disk, 0, sizeof config.Disk);
        config.Disk[0] = 'D';
        config.DiskMode = 1;
        ok = g_systemConfig->set(config);
    }
    if (!ok) {
        g_dataCenter->rollbackTransaction();
        return false;
    }
    return g_dataCenter->commitTransaction();
}

STORAGE_TIME storageTime(const QDateTime &at)
{
    STORAGE_TIME t;
    std::memset(&t, 0, sizeof t);
    t.wYear = static_cast<uint16_t>(at.date().year());
    t.byMonth = static_cast<uint8_t>(at.date().month());
    t.byDay = static_cast<uint8_t>(at.date().day());
    t.byHour = static_cast<uint8_t>(at.time().hour());
    t.byMinute = static_cast<uint8_t>(at.time().minute());
    t.bySecond = static_cast<uint8_t>(at.time().second());
    return t;
}

// Recording r goes to channel r % (devices * 64), as that channel's
// (r / channels)-th one.
bool writeRecordings(int devices, int recordings, int threads)
{
    SYSTEM_CONFIG config;
    g_systemConfig->get(&config);
    std::shared_ptr<CellarixStorage> storage;
    const int code = openStorage(makeStorageInitParam(config, nullptr), storage);
    if (code != 0 || !storage) {
        std::fprintf(stderr, "scale-fill: the storage did not open (%d)\n", code);
        return false;
    }
    const int channels = devices * kChannels;
    const QDateTime base(QDate::currentDate().addDays(-30), QTime(0, 0));
    std::atomic<int> next{0};
    std::atomic<int> failed{0};
    std::atomic<int> done{0};
    auto work = [&] {
        std::vector<char> bytes(kRecordingBytes, '\x5a');
        for (int r = next++; r < recordings && failed == 0; r = next++) {
            const int channel = r % channels;
            const int nth = r / channels;
            const std::string key =
                addressOf(channel / kChannels) + "_8000_" + std::to_string(channel % kChannels + 1);
            const QDateTime start = base.addSecs(int64_t(nth) * 3600);
            STORAGE_FILE_CONTEXT context;
            std::memset(&context, 0, sizeof context);
            context.struStartTime = storageTime(start);
            context.struStopTime = storageTime(start.addSecs(3599));
            context.dwFileType = static_cast<uint32_t>(1 + r % 3);
            bool ok = storage->openFile(key.c_str(), 0, &context)
                      && storage->write(key.c_str(), 1, bytes.data(), 40, &context) != 0
                      && storage->write(key.c_str(), 2, bytes.data(), kRecordingBytes - 40, &context) != 0;
            context.byFlag = ok ? STORAGE_FILE_COMPLETE : 0;
            ok = storage->closeFile(key.c_str(), &context) && ok;
            if (!ok) {
                std::fprintf(stderr, "scale-fill: recording %d of %s failed (%d)\n", r, key.c_str(),
                             storage->lastError());
                ++failed;
            } else if (++done % 10000 == 0) {
                std::fprintf(stderr, "  %d recordings\n", done.load());
            }
        }
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(work);
    for (std::thread &t : workers)
        t.join();
    return failed == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    int devices = 0;
    int recordings = 100000;
    int logs = 30000;
    int threads = 16;
    QString out;
    QString disk;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            usage(argv[0]);
            return 2;
        }
        if (arg == "--devices")
            devices = std::atoi(argv[++i]);
        else if (arg == "--recordings")
            recordings = std::atoi(argv[++i]);
        else if (arg == "--logs")
            logs = std::atoi(argv[++i]);
        else if (arg == "--threads")
            threads = std::atoi(argv[++i]);
        else if (arg == "--out")
            out = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--disk")
            disk = QString::fromLocal8Bit(argv[++i]);
        else {
            usage(argv[0]);
            return 2;
        }
    }
    if (devices == 0) {
        // An empty store: the backup disk alone.
        recordings = 0;
        logs = 0;
    }
    if (devices < 0 || devices > MAX_DEVICE_NUM || recordings < 0 || logs < 0 || threads < 1 || threads > 64
        || out.isEmpty()) {
        usage(argv[0]);
        std::fprintf(stderr, "--devices takes 0 (an empty store) to %d\n", int(MAX_DEVICE_NUM));
        return 2;
    }
    out = QFileInfo(out).absoluteFilePath();
    if (QDir(out).exists() && !QDir(out).isEmpty()) {
        std::fprintf(stderr, "scale-fill: %s is not empty\n", qPrintable(out));
        return 1;
    }
    disk = disk.isEmpty() ? out + QStringLiteral("/disk") : QFileInfo(disk).absoluteFilePath();
    if (!copyProgramFolder(QStringLiteral(HARBROOK_BIN_DIR), out) || !QDir().mkpath(disk)
        || !QFile::copy(QStringLiteral(HARBROOK_SHIPPED_DB), out + QStringLiteral("/Quayhold.db"))) {
        std::fprintf(stderr, "scale-fill: cannot lay out %s from %s\n", qPrintable(out), HARBROOK_BIN_DIR);
        return 1;
    }
    QFile::setPermissions(out + QStringLiteral("/Quayhold.db"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile setup(out + QStringLiteral("/setup.xml"));
    if (setup.open(QIODevice::ReadWrite)) {
        QByteArray text = setup.readAll();
        setSetting(text, "FirstStart", "1");
        setup.resize(0);
        setup.write(text);
        setup.close();
    }
    setenv("HARBROOK_APP_DIR", out.toUtf8().constData(), 1);
    setenv("HARBROOK_DRIVES", ("D=" + disk).toUtf8().constData(), 1);
    setenv("HARBROOK_STORAGE_RESERVE_MB", "0", 1);
    QCoreApplication app(argc, argv);

    QElapsedTimer timer;
    timer.start();
    // The key file is made from its template, and the secrets are stored
    // under it, as at the program's first start.
    const KeyFileStartup keys = initCipherKeyFile();
    if (keys.status != KeyFileStatus::Installed) {
        std::fprintf(stderr, "scale-fill: the key file could not be set up (%s)\n", qPrintable(keys.failedFile));
        return 1;
    }
    if (!fillStore(devices, logs)) {
        std::fprintf(stderr, "scale-fill: filling the database failed\n");
        return 1;
    }
    std::fprintf(stderr, "scale-fill: %d devices, %d plans, %d log rows stored in %.1f s\n", devices,
                 devices > 0 ? kPlans : 0, logs,
                 timer.elapsed() / 1000.0);
    timer.restart();
    if (!writeRecordings(devices, recordings, threads))
        return 1;
    std::fprintf(stderr, "scale-fill: %d recordings written in %.1f s\n", recordings, timer.elapsed() / 1000.0);
    std::printf("%s\n", qPrintable(out));
    return 0;
}
