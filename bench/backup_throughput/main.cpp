// Backup throughput: manual plans backed up from recorder-sim (unthrottled)
// into a temporary storage folder, beside a raw baseline measured in the same
// run: the same bytes sent over loopback sockets and written into files with
// no program logic.
//
//   bench_backup_throughput [--channels 1,16] [--mib 2048] [--repeat 5] [--dir PATH]
//
// --channels  the channel counts to measure, each run with that many
//             one-channel plans downloading at once (default 1,16)
// --mib       MiB fetched in total per measurement, split over the channels
//             (default 2048; one channel's share is one recording, which a
//             device describes with a 32-bit size, so at most 4095 MiB)
// --repeat    measurements per channel count; the medians are printed
//             (default 5), since the machine may be busy with other work
// --dir       where the temporary program and storage folders go (default
//             the system's temporary folder)
//
// "MB/s" is end to end: for the program from the start of the tasks until
// every task has finished (login, playback, storage and the bookkeeping in
// the database), for the baseline from connecting until the last write.
// "transfer MB/s" counts only the span from the first stored byte to the
// last one (for the baseline: first received byte to last write), the data
// path without the per-plan work before and after it.
//
// The program's fixed waits (one-second login pause, the second after a
// playback starts, the position polls) run on a clock sped up 100 times.
// CPU time is this process's (device client, task and storage threads) for
// the program and the receiving threads' for the baseline; the simulator and
// the baseline's senders run outside that count. Each measurement deletes
// its files when it ends, so the next one does not pay for their write-back.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backup/BackupTaskExecute.h"
#include "cellarix.h"
#include "datacenter/DataCenter.h"
#include "db/CSQLite3DB.h"
#include "korvex.h"
#include "korvex_wire.h"
#include "qrm_clock.h"
#include "recorder_sim_fixture.h"
#include "settings/settings.h"
#include "sim_payload.h"
#include "storage/StorageSetup.h"

namespace {

constexpr size_t kChunk = 64 * 1024;
const KVX_TIME kStart{2024, 5, 1, 10, 0, 0};
const KVX_TIME kEnd{2024, 5, 1, 11, 0, 0};

double nowSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double processCpuSeconds()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double threadCpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

struct Result {
    uint64_t bytes = 0;
    double seconds = 0;
    double transferSeconds = 0;
    double cpu = 0;
    bool ok = false;
};

// First and last moment of a measurement's data path, from any thread.
class Span
{
public:
    void reset()
    {
        m_first = 0;
        m_last = 0;
    }
    void begin()
    {
        double none = 0;
        m_first.compare_exchange_strong(none, nowSeconds());
    }
    void end()
    {
        const double now = nowSeconds();
        double last = m_last.load();
        while (last < now && !m_last.compare_exchange_weak(last, now)) {
        }
    }
    double seconds() const { return m_first > 0 && m_last > m_first ? m_last - m_first : 0; }

private:
    std::atomic<double> m_first{0};
    std::atomic<double> m_last{0};
};

// The storage the tasks write to: passes every call on and notes when the
// first write started and the last one returned.
class TimedStorage final : public CellarixStorage
{
public:
    TimedStorage(std::shared_ptr<CellarixStorage> inner, Span *span) : m_inner(std::move(inner)), m_span(span) {}
    bool init(const STORAGE_INIT_PARAM *param) override { return m_inner->init(param); }
    void release() override { m_inner->release(); }
    bool openFile(const char *baseName, int reserved, STORAGE_FILE_CONTEXT *context) override
    {
        return m_inner->openFile(baseName, reserved, context);
    }
    bool closeFile(const char *baseName, STORAGE_FILE_CONTEXT *context) override
    {
        return m_inner->closeFile(baseName, context);
    }
    int write(const char *baseName, int kind, const void *buffer, uint32_t length,
              STORAGE_FILE_CONTEXT *context) override
    {
        m_span->begin();
        const int written = m_inner->write(baseName, kind, buffer, length, context);
        m_span->end();
        return written;
    }
    int search(const STORAGE_SEARCH_COND *cond, STORAGE_RESULT_NODE **head) override
    {
        return m_inner->search(cond, head);
    }
    void setReserve(uint64_t bytes) override { m_inner->setReserve(bytes); }
    int32_t lastError() override { return m_inner->lastError(); }

private:
    std::shared_ptr<CellarixStorage> m_inner;
    Span *m_span;
};

Span g_programSpan;

std::shared_ptr<CellarixStorage> makeStorage()
{
    STORAGE_INIT_PARAM param;
    std::memset(&param, 0, sizeof param);
    param.dwMaxOpenFiles = 64;
    param.byEnable = 1;
    std::strcpy(param.szRoot, "D:");
    param.dwBlockSizeKB = 256;
    std::shared_ptr<CellarixStorage> storage;
    if (openStorage(param, storage) != 0)
        return nullptr;
    storage->setReserve(0);
    return storage;
}

void clearStore()
{
    for (const char *table : {"Device_Table", "Camera_Table", "ScheduleManul_Table", "TaskInfo_Table",
                              "FileInfo_Table"}) {
        try {
            CSQLite3DB::instance()->execDML((std::string("DELETE FROM ") + table).c_str());
        } catch (const std::exception &) {
        }
    }
    for (DEVICE_INFO &d : g_dataCenter->m_devices)
        d = DEVICE_INFO();
    for (int i = 0; i < MAX_MANUAL_PLAN_NUM; ++i) {
        g_dataCenter->m_manualPlans[i] = MANUAL_PLAN_INFO();
        g_dataCenter->m_manualTaskLists[i].clear();
    }
}

// The program: one device with the channels, one manual plan per channel,
// all plans downloading at once.
Result runProgram(int channels, uint64_t bytesPerChannel, const QString &disk)
{
    Result result;
    g_programSpan.reset();
    clearStore();
    QDir(disk + "/QuayholdBackup").removeRecursively();

    std::ostringstream scenario;
    scenario << "device nvr1 password=pw analog=" << channels << "\n";
    for (int ch = 1; ch <= channels; ++ch)
        scenario << "record nvr1 ch=" << ch << " stream=main start=2024-05-01T10:00:00 end=2024-05-01T11:00:00 size="
                 << bytesPerChannel << "\n";
    harbrook_test::RecorderSim sim(scenario.str());
    if (!sim.ok()) {
        std::fprintf(stderr, "recorder-sim: %s\n", sim.error().c_str());
        return result;
    }

    DEVICE_INFO device;
    device.IsUsed = 1;
    std::snprintf(device.DeviceName, sizeof device.DeviceName, "nvr1");
    std::snprintf(device.DeviceIP, sizeof device.DeviceIP, "%s", sim.address("nvr1").c_str());
    device.Port = sim.port("nvr1");
    std::snprintf(device.Username, sizeof device.Username, "admin");
    std::snprintf(device.Password, sizeof device.Password, "pw");
    device.ChannelCount = static_cast<int16_t>(channels);
    for (int i = 0; i < channels; ++i)
        device.Channels[i].CameraIndex = static_cast<int16_t>(i + 1);
    if (g_dataCenter->addDevice(device) != DC_OK)
        return result;
    const int slot = g_dataCenter->findDevice("nvr1");

    const uint64_t span = recsim::spanBytes(*sim.device("nvr1"), 1, 0, kvxwire::toSeconds(kStart),
                                            kvxwire::toSeconds(kEnd));
    for (int plan = 0; plan < channels; ++plan) {
        MANUAL_PLAN_INFO p;
        std::snprintf(p.GroupName, sizeof p.GroupName, "bench%d", plan);
        p.FileStartTime = kStart;
        p.FileEndTime = kEnd;
        p.Channels[0] = PLAN_CHANNEL(static_cast<int16_t>(slot), static_cast<int16_t>(plan + 1));
        if (g_dataCenter->addManualPlan(p, plan) != DC_OK)
            return result;
        TASK_INFO item;
        item.TaskTime = QDate::currentDate();
        item.GroupID = static_cast<int16_t>(plan);
        item.CameraIndex = 0;
        FILE_INFO file;
        file.FileStartTime = kStart;
        file.FileStopTime = kEnd;
        file.FileType = 1;
        file.FileSize = static_cast<int64_t>(span);
        item.appendFile(file);
        item.TotalChannelSize = file.FileSize;
        g_dataCenter->m_manualTaskLists[plan].append(item);
        g_dataCenter->saveTaskList(plan, 1, 0);
    }

    std::vector<std::unique_ptr<BackupTaskExecute>> tasks;
    for (int plan = 0; plan < channels; ++plan)
        tasks.emplace_back(new BackupTaskExecute(plan, 0, 1));

    const double cpu0 = processCpuSeconds();
    const double t0 = nowSeconds();
    std::vector<std::thread> threads;
    for (auto &task : tasks)
        threads.emplace_back([&task]() { task->execute(); });
    for (std::thread &t : threads)
        t.join();
    result.seconds = nowSeconds() - t0;
    result.cpu = processCpuSeconds() - cpu0;
    result.transferSeconds = g_programSpan.seconds();

    result.ok = true;
    for (int plan = 0; plan < channels; ++plan) {
        const TASK_INFO &item = g_dataCenter->m_manualTaskLists[plan].at(0);
        result.ok = result.ok && item.DownloadState == TASK_STATE_DONE;
        result.bytes += static_cast<uint64_t>(item.TotalChannelSize);
    }
    // Deleting the files drops their dirty pages, so the next measurement
    // does not pay for this one's write-back.
    QDir(disk + "/QuayholdBackup").removeRecursively();
    return result;
}

// The baseline: a sender per channel writes the same payload over a
// loopback socket; a receiver per channel copies it into a file.
Result runBaseline(int channels, uint64_t bytesPerChannel, const QString &folder)
{
    Result result;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);

    std::vector<int> listeners(channels, -1);
    std::vector<uint16_t> ports(channels, 0);
    for (int i = 0; i < channels; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr;
        std::memset(&addr, 0, sizeof addr);
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 1) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
            return result;
        listeners[i] = fd;
        ports[i] = ntohs(addr.sin_port);
    }

    std::vector<std::thread> senders;
    for (int i = 0; i < channels; ++i) {
        senders.emplace_back([&, i]() {
            const int client = ::accept(listeners[i], nullptr, nullptr);
            if (client < 0)
                return;
            const recsim::SpanKey key = recsim::spanKey("nvr1", i + 1, 0, kStart, kEnd);
            std::vector<uint8_t> buffer(kChunk);
            for (uint64_t sent = 0; sent < bytesPerChannel;) {
                const size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, bytesPerChannel - sent));
                recsim::payloadBytes(key, sent, buffer.data(), n);
                size_t off = 0;
                while (off < n) {
                    const ssize_t w = ::send(client, buffer.data() + off, n - off, MSG_NOSIGNAL);
                    if (w <= 0)
                        break;
                    off += static_cast<size_t>(w);
                }
                sent += n;
            }
            ::close(client);
        });
    }

    std::atomic<uint64_t> received{0};
    std::vector<double> cpu(channels, 0.0);
    Span span;
    const double t0 = nowSeconds();
    std::vector<std::thread> receivers;
    for (int i = 0; i < channels; ++i) {
        receivers.emplace_back([&, i]() {
            const double c0 = threadCpuSeconds();
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr;
            std::memset(&addr, 0, sizeof addr);
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(ports[i]);
            if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
                return;
            const QString path = folder + QString("/channel%1.bin").arg(i + 1);
            const int out = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            std::vector<uint8_t> buffer(kChunk);
            // Whole 64 KiB blocks, as the device client hands them over.
            for (;;) {
                const ssize_t r = ::recv(fd, buffer.data(), buffer.size(), MSG_WAITALL);
                if (r <= 0)
                    break;
                span.begin();
                if (::write(out, buffer.data(), static_cast<size_t>(r)) != r)
                    break;
                span.end();
                received += static_cast<uint64_t>(r);
            }
            ::close(out);
            ::close(fd);
            cpu[i] = threadCpuSeconds() - c0;
        });
    }
    for (std::thread &t : receivers)
        t.join();
    result.seconds = nowSeconds() - t0;
    result.transferSeconds = span.seconds();
    for (std::thread &t : senders)
        t.join();
    for (int fd : listeners)
        ::close(fd);
    for (double c : cpu)
        result.cpu += c;
    result.bytes = received.load();
    result.ok = result.bytes == bytesPerChannel * static_cast<uint64_t>(channels);
    QDir(folder).removeRecursively();
    return result;
}

double mbPerSecond(const Result &r)
{
    return r.seconds > 0 ? r.bytes / 1048576.0 / r.seconds : 0;
}

double transferMbPerSecond(const Result &r)
{
    return r.transferSeconds > 0 ? r.bytes / 1048576.0 / r.transferSeconds : 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double cpuPerGb(const Result &r)
{
    return r.bytes > 0 ? r.cpu / (r.bytes / 1073741824.0) : 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<int> channelCounts = {1, 16};
    uint64_t totalMib = 2048;
    int repeat = 5;
    QString base = QDir::tempPath();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--channels" && i + 1 < argc) {
            channelCounts.clear();
            std::stringstream list(argv[++i]);
            std::string item;
            while (std::getline(list, item, ','))
                channelCounts.push_back(std::max(1, std::min(16, std::atoi(item.c_str()))));
        } else if (arg == "--mib" && i + 1 < argc) {
            totalMib = std::max<uint64_t>(1, std::strtoull(argv[++i], nullptr, 10));
        } else if (arg == "--repeat" && i + 1 < argc) {
            repeat = std::max(1, std::min(50, std::atoi(argv[++i])));
        } else if (arg == "--dir" && i + 1 < argc) {
            base = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--channels 1,16] [--mib 2048] [--repeat 5] [--dir PATH]\n", argv[0]);
            return 2;
        }
    }

    for (int channels : channelCounts) {
        if (totalMib / static_cast<uint64_t>(channels) > 4095) {
            std::fprintf(stderr, "--mib %llu gives one channel more than 4095 MiB (one recording's size is 32-bit)\n",
                         static_cast<unsigned long long>(totalMib));
            return 2;
        }
    }

    QCoreApplication app(argc, argv);
    QTemporaryDir dir(base + "/backup-throughput-XXXXXX");
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder in %s\n", base.toLocal8Bit().constData());
        return 1;
    }
    const QString db = dir.filePath("Quayhold.db");
    if (!QFile::copy(QStringLiteral(HARBROOK_BIN_DIR "/Quayhold.db"), db)) {
        std::fprintf(stderr, "cannot copy %s/Quayhold.db\n", HARBROOK_BIN_DIR);
        return 1;
    }
    QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile keys(dir.filePath("CipherKeys.ini"));
    if (keys.open(QIODevice::WriteOnly)) {
        keys.write("DefaultKey=MDEyMzQ1Njc4OWFiY2RlZg==\nDefaultIV=ZmVkY2JhOTg3NjU0MzIxMA==\n"
                   "KeyFileKey=YW5vdGhlciBrZXkgMTZiIQ==\nKeyFileIV=YW5vdGhlciBpdiAxNiBiIQ==\n");
        keys.close();
    }
    const QString disk = dir.filePath("disk");
    QDir().mkpath(disk);
    setenv("HARBROOK_APP_DIR", dir.path().toLocal8Bit().constData(), 1);
    setenv("HARBROOK_DRIVES", ("D=" + disk).toLocal8Bit().constData(), 1);
    setenv("HARBROOK_STORAGE_RESERVE_MB", "0", 1);
    KVX_Init();

    qrm::FastClock clock(qrm::nowMs(), 100.0);
    qrm::setClock(&clock);
    std::shared_ptr<CellarixStorage> storage = makeStorage();
    if (!storage) {
        std::fprintf(stderr, "cannot initialise the storage in %s\n", disk.toLocal8Bit().constData());
        return 1;
    }
    g_storage.reset(std::make_shared<TimedStorage>(storage, &g_programSpan));

    std::printf("medians of %d measurements each\n", repeat);
    std::printf("%-8s %6s | %9s %9s %6s | %9s %9s %6s | %11s %11s\n", "", "", "program", "baseline", "",
                "program", "baseline", "", "program", "baseline");
    std::printf("%-8s %6s | %9s %9s %6s | %9s %9s %6s | %11s %11s\n", "channels", "MiB", "MB/s", "MB/s", "ratio",
                "transfer", "transfer", "ratio", "CPU s/GB", "CPU s/GB");
    int status = 0;
    for (int channels : channelCounts) {
        const uint64_t perChannel = totalMib * 1048576 / static_cast<uint64_t>(channels);
        std::vector<double> figures[8];
        uint64_t bytes = 0;
        bool ok = true;
        for (int run = 0; run < repeat && ok; ++run) {
            const Result program = runProgram(channels, perChannel, disk);
            const Result baseline = runBaseline(channels, perChannel, dir.filePath("baseline"));
            if (!program.ok || !baseline.ok) {
                std::printf("%-8d measurement failed (program %s, baseline %s)\n", channels,
                            program.ok ? "ok" : "failed", baseline.ok ? "ok" : "failed");
                ok = false;
                break;
            }
            bytes = program.bytes;
            const double values[8] = {mbPerSecond(program),
                                      mbPerSecond(baseline),
                                      100.0 * mbPerSecond(program) / mbPerSecond(baseline),
                                      transferMbPerSecond(program),
                                      transferMbPerSecond(baseline),
                                      100.0 * transferMbPerSecond(program) / transferMbPerSecond(baseline),
                                      cpuPerGb(program),
                                      cpuPerGb(baseline)};
            for (int k = 0; k < 8; ++k)
                figures[k].push_back(values[k]);
        }
        if (!ok) {
            status = 1;
            continue;
        }
        std::printf("%-8d %6.0f | %9.1f %9.1f %5.0f%% | %9.1f %9.1f %5.0f%% | %11.2f %11.2f\n", channels,
                    bytes / 1048576.0, median(figures[0]), median(figures[1]), median(figures[2]),
                    median(figures[3]), median(figures[4]), median(figures[5]), median(figures[6]),
                    median(figures[7]));
        std::fflush(stdout);
    }

    g_storage.reset();
    storage.reset();
    qrm::setClock(nullptr);
    KVX_Cleanup();
    return status;
}
