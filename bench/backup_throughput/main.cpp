// Backup throughput: manual plans backed up from recorder-sim (unthrottled)
// into a temporary storage folder, beside a raw baseline measured in the same
// run: the same recordings played back by the same simulator, their stream
// bytes received from the loopback sockets and written into files, in writes
// of the block size the program gives its storage, with no program logic.
//
//   bench_backup_throughput [--channels 1,4,16,32] [--mib 2048,512] [--repeat 5] [--dir PATH]
//                           [--baseline-block KiB] [--baseline-sync 0|1] [--rows] [--verbose]
//
// --channels  the channel counts to measure, each run with that many
//             one-channel plans downloading at once (1 to 32, the number of
//             manual plans; default 1,4,16,32)
// --mib       MiB fetched in total per measurement, split over the channels;
//             a list measures every channel count at each size (default
//             2048,512; one channel's share is one recording, which a device
//             describes with a 32-bit size, so at most 4095 MiB)
// --repeat    measurements per channel count and size; the medians are
//             printed (default 5), since the machine may be busy
// --dir       where the temporary program and storage folders go (default
//             the system's temporary folder)
// --baseline-block
//             the baseline's write size in KiB: 256 (the default) is the
//             block size the program gives its storage, 0 writes each frame
//             (64 KiB) as it comes, as the storage did before it gathered
// --baseline-sync
//             1 (the default): the baseline flushes each file's data to the
//             disk (fdatasync) before it closes it, as the storage does
//             before it publishes a file; 0: it closes without (as the
//             storage did before it flushed)
// --rows      print one line of plain figures per channel count and size
//             (for bench/backup_throughput/compare.sh) instead of the table
// --verbose   also print each measurement's figures (to standard error)
//
// "MB/s" is end to end: for the program from the start of the tasks until
// every task has finished (login, playback, storage and the bookkeeping in
// the database), for the baseline from opening its playback connections until
// the last write. "transfer MB/s" counts only the span from the first stored
// byte to the last one, the data path without the per-plan work before and
// after it: for the baseline from the first received byte to the last write;
// for the program from the first byte handed to the storage to the last one,
// plus the time each file's close takes, in which the storage writes the
// bytes it still gathers and flushes the file to the disk (the position
// poll's wait before the close is per-plan work, as is the login before the
// first byte); the baseline's flush of each file counts the same way.
//
// Both sides are fed by the same sender, a recorder-sim of the same scenario:
// the baseline logs in once, opens one playback per channel on the protocol
// and, per frame, receives the frame's stream bytes together with the next
// frame's header in one call, right after the bytes before, and writes each
// block of 256 KiB with one call. The two sides take turns at going first.
//
// The program's fixed waits (one-second login pause, the second after a
// playback starts, the position polls) run on a clock sped up 100 times.
// "CPU s/GB" is the data path's CPU time per GB on both sides: each thread
// that receives and stores a stream, from its first stored byte to its last
// (for the program also the closes, which write the gathered rest). "process
// CPU s/GB" is the program's whole process from the start of the tasks to
// their end (logins, polls, database and thread start-up included). The
// simulator runs outside both counts.
//
// The files of a measurement are deleted right before the next measurement
// starts writing (before the first one, a file of the same size written for
// the purpose): their dirty pages are dropped instead of being written back
// meanwhile, and the memory they free is what the next one writes into. (A
// virtual machine may hand memory that stays free for a few seconds back to
// its host; writing into such memory again costs a fault per page, which
// would burden whichever side happens to find it. Writes of 256 KiB get
// larger page-cache pages than writes of 64 KiB, and larger pages taken right
// after the other side freed smaller ones are the likeliest to be such
// memory: hence the same write sizes on both sides.) The simulator is
// spawned without copying this process (see the fixture): after a fork,
// every page the program keeps from one measurement to the next would fault
// on its next write.
#include <fcntl.h>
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
#include <future>
#include <memory>
#include <mutex>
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

// The block size the program gives the storage (KiB): its writes, and the
// baseline's, are of this size.
constexpr uint32_t kBlockKB = 256;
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
    double cpu = 0;        // data path
    double processCpu = 0; // the program's whole process
    bool ok = false;
};

// What the threads that store the program's streams note, each in a record
// of its own, so that noting costs no shared write: the measurement it last
// wrote in, its CPU time at its first and last write of that measurement, and
// when and to which file it last wrote. The device client's threads may
// outlive a measurement and serve the next one; the records outlive threads.
class WriterMarks
{
public:
    struct Mark {
        std::atomic<uint64_t> measurement{0};
        std::atomic<double> firstCpu{0};
        std::atomic<double> lastCpu{0};
        std::atomic<double> lastWrite{0};
        std::atomic<const STORAGE_FILE_CONTEXT *> context{nullptr};
    };

    void reset()
    {
        ++m_measurement;
        m_closeCpu = 0;
    }
    uint64_t measurement() const { return m_measurement.load(std::memory_order_relaxed); }
    // The calling thread's record.
    Mark &mine()
    {
        thread_local Mark *t_mark = nullptr;
        if (!t_mark) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_marks.emplace_back(new Mark);
            t_mark = m_marks.back().get();
        }
        return *t_mark;
    }
    // When the last write to the file of this measurement returned; 0 when none.
    double lastWriteTo(const STORAGE_FILE_CONTEXT *context)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto &mark : m_marks)
            if (mark->measurement == measurement() && mark->context == context)
                return mark->lastWrite;
        return 0;
    }
    void addCloseCpu(double seconds)
    {
        double total = m_closeCpu.load();
        while (!m_closeCpu.compare_exchange_weak(total, total + seconds)) {
        }
    }
    // The CPU time of this measurement's writing threads and closes.
    double cpu()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        double total = m_closeCpu;
        for (const auto &mark : m_marks)
            if (mark->measurement == measurement())
                total += mark->lastCpu - mark->firstCpu;
        return total;
    }

private:
    std::atomic<uint64_t> m_measurement{0};
    std::atomic<double> m_closeCpu{0};
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Mark>> m_marks;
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
        if (m_first.load(std::memory_order_relaxed) > 0)
            return;
        double none = 0;
        m_first.compare_exchange_strong(none, nowSeconds());
    }
    void endAt(double at)
    {
        double last = m_last.load();
        while (last < at && !m_last.compare_exchange_weak(last, at)) {
        }
    }
    double seconds() const { return m_first > 0 && m_last > m_first ? m_last - m_first : 0; }

private:
    std::atomic<double> m_first{0};
    std::atomic<double> m_last{0};
};

// The storage the tasks write to: passes every call on and notes when the
// first write started, when each file's last write returned and how long its
// close took, and the writing threads' CPU time.
class TimedStorage final : public CellarixStorage
{
public:
    TimedStorage(std::shared_ptr<CellarixStorage> inner, Span *span, WriterMarks *marks)
        : m_inner(std::move(inner)), m_span(span), m_marks(marks)
    {
    }
    bool init(const STORAGE_INIT_PARAM *param) override { return m_inner->init(param); }
    void release() override { m_inner->release(); }
    bool openFile(const char *baseName, int reserved, STORAGE_FILE_CONTEXT *context) override
    {
        return m_inner->openFile(baseName, reserved, context);
    }
    bool closeFile(const char *baseName, STORAGE_FILE_CONTEXT *context) override
    {
        const double cpu0 = threadCpuSeconds();
        const double t0 = nowSeconds();
        const bool closed = m_inner->closeFile(baseName, context);
        // A published file's last gathered bytes reach the disk in its close:
        // its data path ends that long after its last write.
        if (context && context->byFlag == STORAGE_FILE_COMPLETE) {
            const double took = nowSeconds() - t0;
            m_marks->addCloseCpu(threadCpuSeconds() - cpu0);
            const double lastWrite = m_marks->lastWriteTo(context);
            if (lastWrite > 0)
                m_span->endAt(lastWrite + took);
        }
        return closed;
    }
    int write(const char *baseName, int kind, const void *buffer, uint32_t length,
              STORAGE_FILE_CONTEXT *context) override
    {
        WriterMarks::Mark &mark = m_marks->mine();
        if (mark.measurement != m_marks->measurement()) {
            mark.measurement = m_marks->measurement();
            mark.firstCpu = threadCpuSeconds();
        }
        m_span->begin();
        const int written = m_inner->write(baseName, kind, buffer, length, context);
        mark.lastWrite = nowSeconds();
        mark.lastCpu = threadCpuSeconds();
        mark.context = context;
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
    WriterMarks *m_marks;
};

Span g_programSpan;
WriterMarks g_writerMarks;

std::shared_ptr<CellarixStorage> makeStorage()
{
    STORAGE_INIT_PARAM param;
    std::memset(&param, 0, sizeof param);
    param.dwMaxOpenFiles = 64;
    param.byEnable = 1;
    std::strcpy(param.szRoot, "D:");
    param.dwBlockSizeKB = kBlockKB;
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

// One device with one recording of the span on each channel.
std::string scenarioOf(int channels, uint64_t bytesPerChannel)
{
    std::ostringstream scenario;
    scenario << "device nvr1 password=pw analog=" << channels << "\n";
    for (int ch = 1; ch <= channels; ++ch)
        scenario << "record nvr1 ch=" << ch << " stream=main start=2024-05-01T10:00:00 end=2024-05-01T11:00:00 size="
                 << bytesPerChannel << "\n";
    return scenario.str();
}

// Folders of the measurement before, deleted right before the next one
// starts writing (see the top).
std::vector<QString> g_leftOver;

void deleteLeftOver()
{
    for (const QString &folder : g_leftOver)
        QDir(folder).removeRecursively();
    g_leftOver.clear();
}

// Writes a file of the size of a measurement and leaves it over, so that the
// first measurement, too, writes into memory just freed.
bool warmUp(uint64_t bytes, const QString &folder)
{
    QDir().mkpath(folder);
    const int out = ::open(QString(folder + "/warm-up.bin").toLocal8Bit().constData(),
                           O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::vector<uint8_t> block(kBlockKB * 1024, 0x5a);
    bool ok = out >= 0;
    for (uint64_t done = 0; ok && done < bytes; done += block.size())
        ok = ::write(out, block.data(), block.size()) == static_cast<ssize_t>(block.size());
    if (out >= 0)
        ::close(out);
    g_leftOver.push_back(folder);
    return ok;
}

// The program: one device with the channels, one manual plan per channel,
// all plans downloading at once.
Result runProgram(int channels, uint64_t bytesPerChannel, const QString &disk)
{
    Result result;
    g_programSpan.reset();
    g_writerMarks.reset();
    clearStore();

    harbrook_test::RecorderSim sim(scenarioOf(channels, bytesPerChannel));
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

    // The task threads stand for the program's scheduler threads, which
    // exist before a run: they are made first and all start together.
    std::promise<void> go;
    std::shared_future<void> started = go.get_future().share();
    std::vector<std::thread> threads;
    for (auto &task : tasks) {
        threads.emplace_back([&task, started]() {
            started.wait();
            task->execute();
        });
    }
    deleteLeftOver();
    const double cpu0 = processCpuSeconds();
    const double t0 = nowSeconds();
    go.set_value();
    for (std::thread &t : threads)
        t.join();
    result.seconds = nowSeconds() - t0;
    result.processCpu = processCpuSeconds() - cpu0;
    result.cpu = g_writerMarks.cpu();
    result.transferSeconds = g_programSpan.seconds();

    result.ok = true;
    for (int plan = 0; plan < channels; ++plan) {
        const TASK_INFO &item = g_dataCenter->m_manualTaskLists[plan].at(0);
        result.ok = result.ok && item.DownloadState == TASK_STATE_DONE;
        result.bytes += static_cast<uint64_t>(item.TotalChannelSize);
    }
    g_leftOver.push_back(disk + "/QuayholdBackup");
    return result;
}

// Logs in to the simulated device on the protocol and returns the session
// (its token in token), or -1.
int loginRaw(const std::string &address, uint16_t port, uint8_t *token)
{
    using namespace kvxwire;
    const int fd = connectTo(address, port, 5000, nullptr);
    if (fd < 0)
        return -1;
    Writer hello;
    hello.text("admin");
    Frame challenge;
    uint8_t clientNonce[kNonceSize];
    uint8_t mac[kMacSize];
    Frame ok;
    if (writeFrame(fd, HELLO, hello.data(), 5000) != Io::Ok || readFrame(fd, challenge, 5000, 5000, 1024) != Io::Ok
        || challenge.type != CHALLENGE || challenge.payload.size() != kNonceSize
        || !randomBytes(clientNonce, kNonceSize)
        || !loginMac("pw", challenge.payload.data(), clientNonce, "admin", mac)) {
        ::close(fd);
        return -1;
    }
    Writer auth;
    auth.bytes(clientNonce, kNonceSize);
    auth.bytes(mac, kMacSize);
    if (writeFrame(fd, AUTH, auth.data(), 5000) != Io::Ok || readFrame(fd, ok, 5000, 5000, 1024) != Io::Ok
        || ok.type != LOGIN_OK || ok.payload.size() < kTokenSize) {
        ::close(fd);
        return -1;
    }
    std::memcpy(token, ok.payload.data(), kTokenSize);
    return fd;
}

// Receives exactly n bytes (blocking).
bool receiveExactly(int fd, uint8_t *buffer, size_t n)
{
    return n == 0 || ::recv(fd, buffer, n, MSG_WAITALL) == static_cast<ssize_t>(n);
}

bool writeExactly(int fd, const uint8_t *buffer, size_t n)
{
    return n == 0 || ::write(fd, buffer, n) == static_cast<ssize_t>(n);
}

constexpr size_t kPrefix = kvxwire::kHeaderSize + 1;
// What the baseline gathers into one write (--baseline-block); 0 writes each
// frame's bytes as they come.
size_t g_baselineBlock = kBlockKB * 1024;
// Whether the baseline flushes each file before its close (--baseline-sync).
bool g_baselineSync = true;

// One channel of the baseline: opens a playback of the span, starts it and
// copies its stream bytes into the file in writes of g_baselineBlock bytes.
// Each DATA frame costs one receive: its stream bytes land right after the
// ones before and the next frame's header and data-type byte come with them
// (a stream ends with END, which is longer than that). Nothing is copied in
// between. buffer holds g_baselineBlock + kMaxDataChunk + kPrefix bytes.
// What one channel of the baseline notes, without shared writes: its CPU
// time from its first stored byte to its last write, and when that returned.
struct ChannelMarks {
    double cpu = 0;
    double lastWrite = 0;
};

uint64_t copyChannel(const std::string &address, uint16_t port, const uint8_t *token, int channel,
                     const QString &path, uint8_t *buffer, Span &span, ChannelMarks &marks)
{
    using namespace kvxwire;
    const int fd = connectTo(address, port, 5000, nullptr);
    if (fd < 0)
        return 0;
    Writer open;
    open.bytes(token, kTokenSize);
    open.u8(PLAY_BY_STREAM);
    open.i32(channel);
    open.u8(0);
    open.time(kStart);
    open.time(kEnd);
    Frame answer;
    uint64_t total = 0;
    uint64_t copied = 0;
    const int out = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out >= 0 && writeFrame(fd, PLAY_OPEN, open.data(), 5000) == Io::Ok
        && readFrame(fd, answer, 5000, 5000, 1024) == Io::Ok && answer.type == PLAY_OK
        && Reader(answer.payload).u64(total) && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0
        && writeFrame(fd, PLAY_START, nullptr, 0, 5000) == Io::Ok) {
        size_t filled = 0;
        uint8_t prefix[kPrefix];
        bool ok = receiveExactly(fd, prefix, kPrefix);
        double cpu0 = -1;
        while (ok) {
            uint32_t length = 0;
            for (int i = 0; i < 4; ++i)
                length |= static_cast<uint32_t>(prefix[8 + i]) << (8 * i);
            const bool data = prefix[5] == DATA && length >= 2 && length - 1 <= kMaxDataChunk;
            if (data) {
                const size_t bytes = length - 1;
                ok = receiveExactly(fd, buffer + filled, bytes + kPrefix);
                if (cpu0 < 0)
                    cpu0 = threadCpuSeconds();
                span.begin();
                std::memcpy(prefix, buffer + filled + bytes, kPrefix);
                filled += bytes;
            }
            if (ok && (filled >= g_baselineBlock || !data)) {
                ok = writeExactly(out, buffer, filled);
                marks.lastWrite = nowSeconds();
                if (cpu0 >= 0)
                    marks.cpu = threadCpuSeconds() - cpu0;
                copied += ok ? filled : 0;
                filled = 0;
            }
            ok = ok && data;
        }
        // A whole copy reaches the disk before it is closed, as the
        // storage's published files do.
        if (g_baselineSync && copied == total && ::fdatasync(out) == 0) {
            marks.lastWrite = nowSeconds();
            if (cpu0 >= 0)
                marks.cpu = threadCpuSeconds() - cpu0;
        }
    }
    if (out >= 0)
        ::close(out);
    ::close(fd);
    return copied == total ? copied : 0;
}

// The baseline: the simulator plays the same recordings; a receiver per
// channel copies its stream into a file.
Result runBaseline(int channels, uint64_t bytesPerChannel, const QString &base)
{
    Result result;
    static int measurement = 0;
    const QString folder = base + QString::number(++measurement);
    QDir().mkpath(folder);

    harbrook_test::RecorderSim sim(scenarioOf(channels, bytesPerChannel));
    if (!sim.ok()) {
        std::fprintf(stderr, "recorder-sim: %s\n", sim.error().c_str());
        return result;
    }
    const std::string address = sim.address("nvr1");
    const uint16_t port = sim.port("nvr1");
    uint8_t token[kvxwire::kTokenSize];
    const int session = loginRaw(address, port, token);
    if (session < 0) {
        std::fprintf(stderr, "baseline: login to recorder-sim failed\n");
        return result;
    }

    std::atomic<uint64_t> received{0};
    std::vector<ChannelMarks> marks(channels);
    // Ready before the start, as the program keeps its buffers.
    std::vector<std::vector<uint8_t>> buffers(channels,
                                              std::vector<uint8_t>(g_baselineBlock + kvxwire::kMaxDataChunk + kPrefix));
    Span span;
    // Made first and started together, as the program's task threads.
    std::promise<void> go;
    std::shared_future<void> started = go.get_future().share();
    std::vector<std::thread> receivers;
    for (int i = 0; i < channels; ++i) {
        receivers.emplace_back([&, i, started]() {
            started.wait();
            received += copyChannel(address, port, token, i + 1, folder + QString("/channel%1.bin").arg(i + 1),
                                    buffers[i].data(), span, marks[i]);
        });
    }
    deleteLeftOver();
    const double t0 = nowSeconds();
    go.set_value();
    for (std::thread &t : receivers)
        t.join();
    result.seconds = nowSeconds() - t0;
    for (const ChannelMarks &m : marks)
        span.endAt(m.lastWrite);
    result.transferSeconds = span.seconds();
    ::close(session);
    for (const ChannelMarks &m : marks)
        result.cpu += m.cpu;
    result.bytes = received.load();
    const uint64_t span1 = recsim::spanBytes(*sim.device("nvr1"), 1, 0, kvxwire::toSeconds(kStart),
                                             kvxwire::toSeconds(kEnd));
    result.ok = result.bytes == span1 * static_cast<uint64_t>(channels);
    g_leftOver.push_back(folder);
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

double perGb(const Result &r, double seconds)
{
    return r.bytes > 0 ? seconds / (r.bytes / 1073741824.0) : 0;
}

// A comma-separated list of numbers in [low, high]; false when an item is not.
bool parseList(const char *text, unsigned long long low, unsigned long long high, std::vector<uint64_t> &out)
{
    out.clear();
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ',')) {
        char *end = nullptr;
        const unsigned long long value = std::strtoull(item.c_str(), &end, 10);
        if (item.empty() || *end != '\0' || item[0] == '-' || value < low || value > high)
            return false;
        out.push_back(value);
    }
    return !out.empty();
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<uint64_t> channelCounts = {1, 4, 16, 32};
    std::vector<uint64_t> sizes = {2048, 512};
    int repeat = 5;
    bool rows = false;
    bool verbose = false;
    QString base = QDir::tempPath();
    const char *usage = "usage: %s [--channels 1,4,16,32] [--mib 2048,512] [--repeat 5] [--dir PATH] [--baseline-block KiB] [--baseline-sync 0|1] [--rows] [--verbose]\n";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        bool good = true;
        if (arg == "--channels" && i + 1 < argc) {
            good = parseList(argv[++i], 1, MAX_MANUAL_PLAN_NUM, channelCounts);
        } else if (arg == "--mib" && i + 1 < argc) {
            good = parseList(argv[++i], 1, 1ULL << 20, sizes);
        } else if (arg == "--repeat" && i + 1 < argc) {
            repeat = std::atoi(argv[++i]);
            good = repeat >= 1 && repeat <= 50;
        } else if (arg == "--dir" && i + 1 < argc) {
            base = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--baseline-block" && i + 1 < argc) {
            std::vector<uint64_t> kib;
            good = parseList(argv[++i], 0, 16384, kib) && kib.size() == 1;
            if (good)
                g_baselineBlock = kib[0] * 1024;
        } else if (arg == "--baseline-sync" && i + 1 < argc) {
            const std::string value = argv[++i];
            good = value == "0" || value == "1";
            g_baselineSync = value == "1";
        } else if (arg == "--rows") {
            rows = true;
        } else if (arg == "--verbose") {
            verbose = true;
        } else {
            good = false;
        }
        if (!good) {
            std::fprintf(stderr, "bad argument %s (channels 1 to %d, repeat 1 to 50, baseline block 0 to 16384)\n",
                         arg.c_str(), int(MAX_MANUAL_PLAN_NUM));
            std::fprintf(stderr, usage, argv[0]);
            return 2;
        }
    }

    for (uint64_t mib : sizes) {
        for (uint64_t channels : channelCounts) {
            if (mib / channels > 4095) {
                std::fprintf(stderr,
                             "--mib %llu gives one of %llu channels more than 4095 MiB (one recording's size is "
                             "32-bit)\n",
                             static_cast<unsigned long long>(mib), static_cast<unsigned long long>(channels));
                return 2;
            }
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
    g_storage.reset(std::make_shared<TimedStorage>(storage, &g_programSpan, &g_writerMarks));

    if (rows) {
        std::printf("# channels MiB program_MBps baseline_MBps ratio program_transfer baseline_transfer ratio "
                    "program_cpu_s_per_GB baseline_cpu_s_per_GB program_process_cpu_s_per_GB (medians of %d)\n",
                    repeat);
    } else {
        std::printf("medians of %d measurements each\n", repeat);
        std::printf("%-8s %6s | %9s %9s %6s | %9s %9s %6s | %11s %11s | %11s\n", "", "", "program", "baseline", "",
                    "program", "baseline", "", "program", "baseline", "program");
        std::printf("%-8s %6s | %9s %9s %6s | %9s %9s %6s | %11s %11s | %11s\n", "channels", "MiB", "MB/s", "MB/s",
                    "ratio", "transfer", "transfer", "ratio", "CPU s/GB", "CPU s/GB", "process CPU");
    }
    std::fflush(stdout);
    int status = 0;
    for (uint64_t mib : sizes) {
        for (uint64_t channelCount : channelCounts) {
            const int channels = static_cast<int>(channelCount);
            const uint64_t perChannel = mib * 1048576 / channelCount;
            constexpr int kFigures = 9;
            std::vector<double> figures[kFigures];
            uint64_t bytes = 0;
            bool ok = warmUp(mib * 1048576, dir.filePath("warm-up"));
            if (!ok)
                std::fprintf(stderr, "cannot write a warm-up file of %llu MiB in %s\n",
                             static_cast<unsigned long long>(mib), dir.path().toLocal8Bit().constData());
            for (int run = 0; run < repeat && ok; ++run) {
                // Each side goes first in every other measurement: the first
                // writes after a pause may find memory the system has to
                // provide afresh (in a virtual machine, from its host).
                Result program;
                Result baseline;
                if (run % 2 == 0) {
                    program = runProgram(channels, perChannel, disk);
                    baseline = runBaseline(channels, perChannel, dir.filePath("baseline"));
                } else {
                    baseline = runBaseline(channels, perChannel, dir.filePath("baseline"));
                    program = runProgram(channels, perChannel, disk);
                }
                if (!program.ok || !baseline.ok) {
                    std::fprintf(stderr, "%d channels, %llu MiB: measurement failed (program %s, baseline %s)\n",
                                 channels, static_cast<unsigned long long>(mib), program.ok ? "ok" : "failed",
                                 baseline.ok ? "ok" : "failed");
                    ok = false;
                    break;
                }
                bytes = program.bytes;
                const double values[kFigures] = {mbPerSecond(program),
                                                 mbPerSecond(baseline),
                                                 100.0 * mbPerSecond(program) / mbPerSecond(baseline),
                                                 transferMbPerSecond(program),
                                                 transferMbPerSecond(baseline),
                                                 100.0 * transferMbPerSecond(program) / transferMbPerSecond(baseline),
                                                 perGb(program, program.cpu),
                                                 perGb(baseline, baseline.cpu),
                                                 perGb(program, program.processCpu)};
                for (int k = 0; k < kFigures; ++k)
                    figures[k].push_back(values[k]);
                if (verbose)
                    std::fprintf(stderr,
                                 "%d channels, %llu MiB, measurement %d: end to end %.0f %%, transfer %.0f %% (%.1f / "
                                 "%.1f MB/s), CPU %.2f / %.2f s/GB, process CPU %.2f s/GB\n",
                                 channels, static_cast<unsigned long long>(mib), run + 1, values[2], values[5], values[3],
                                 values[4], values[6], values[7], values[8]);
            }
            if (!ok) {
                status = 1;
                continue;
            }
            const char *format = rows ? "%d %.0f %.1f %.1f %.1f %.1f %.1f %.1f %.3f %.3f %.3f\n"
                                      : "%-8d %6.0f | %9.1f %9.1f %5.0f%% | %9.1f %9.1f %5.0f%% | %11.2f %11.2f | %11.2f\n";
            std::printf(format, channels, bytes / 1048576.0, median(figures[0]), median(figures[1]),
                        median(figures[2]), median(figures[3]), median(figures[4]), median(figures[5]),
                        median(figures[6]), median(figures[7]), median(figures[8]));
            std::fflush(stdout);
        }
    }

    g_storage.reset();
    storage.reset();
    qrm::setClock(nullptr);
    KVX_Cleanup();
    return status;
}
