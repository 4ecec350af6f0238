/*
 * Builds the surroundings of a download run and takes them down again. A process-wide environment
 * sets up the application object, folder and environment variables once; before every test the
 * fixture then empties the data store and installs a fast clock and a newly opened storage. A test
 * adds its devices first, because a plan channel holds the slot addDevice returns, then the plan,
 * then work items if the search is to be skipped. The task runs directly or on a TaskRun thread
 * and its signals arrive on the emitting thread, so the recorder locks its lists. Stored files are
 * finally read from the disk folder and compared with the simulator's expected bytes.
 */
#pragma once
// Support of the download task tests: a temporary program folder with the
// shipped database and a backup drive, the real storage library (optionally
// behind a fault-injecting wrapper), devices and plans in the data store,
// and a recorder of the task's signals.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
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
#include "program_folder.h"
#include "settings/settings.h"
#include "storage/StorageSetup.h"

namespace exectest {

// ---------------------------------------------------------------- environment

class ProgramFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // QCoreApplication keeps referring to argc and argv for its whole lifetime, so they are
        // static and not locals of this method.
        static int argc = 1;
        static char name[] = "test_backup_execute";
        static char *argv[] = {name, nullptr};
        m_app.reset(new QCoreApplication(argc, argv));

        m_dir.reset(new QTemporaryDir);
        ASSERT_TRUE(m_dir->isValid());
        ASSERT_TRUE(harbrook_test::setUpProgramFolder(
            m_dir->path(), harbrook_test::testKeySettings()));
        ASSERT_TRUE(QDir().mkpath(m_dir->filePath("disk")));
        // Drive D stands for the disk folder, which is what the default root "D:" of makeStorage
        // relies on. The last argument 1 replaces a value already set in the caller's environment.
        setenv("HARBROOK_DRIVES", ("D=" + m_dir->filePath("disk")).toUtf8().constData(), 1);
        setenv("HARBROOK_STORAGE_RESERVE_MB", "0", 1);
        // A stalled stream counts as broken after this long.
        setenv("HARBROOK_KVX_RECV_TIMEOUT_MS", "3000", 1);
        setenv("HARBROOK_KVX_CONNECT_TIMEOUT_MS", "2000", 1);
        // First use of the database here; it comes after the folder and the variables are in
        // place.
        ASSERT_TRUE(CSQLite3DB::instance()->isOpen());
        KVX_Init();
        s_disk = m_dir->filePath("disk");
    }

    void TearDown() override
    {
        KVX_Cleanup();
        // Before the exit handlers tear down what the application uses.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_app.reset();
    }

    // Static so that the fixture's static helpers can build paths without the environment object.
    // Empty until SetUp has run to its end.
    static QString s_disk;

private:
    std::unique_ptr<QCoreApplication> m_app;
    // TearDown leaves this alone: the folder goes only with the environment object, after the
    // library cleanup and the application's end.
    std::unique_ptr<QTemporaryDir> m_dir;
};

inline QString ProgramFolder::s_disk;

// ---------------------------------------------------------------- storage

inline std::shared_ptr<CellarixStorage> makeStorage(const char *roots = "D:")
{
    STORAGE_INIT_PARAM param;
    std::memset(&param, 0, sizeof param);
    param.dwMaxOpenFiles = 64;
    param.byEnable = 1;
    // Copies at most size - 1 characters; the memset above leaves the last byte zero, so even a
    // root list that is too long stays terminated.
    std::strncpy(param.szRoot, roots, sizeof param.szRoot - 1);
    param.dwBlockSizeKB = 256;
    std::shared_ptr<CellarixStorage> storage;
    // Any nonzero result becomes a null pointer, which the fixture's SetUp asserts on.
    if (openStorage(param, storage) != 0)
        return nullptr;
    storage->setReserve(0);
    return storage;
}

// The real storage with scripted failures: a number of failed opens, failed
// writes (all, or a number of them), and counts of the calls.
class FaultyStorage : public CellarixStorage
{
public:
    explicit FaultyStorage(std::shared_ptr<CellarixStorage> inner) : m_inner(std::move(inner)) {}

    bool init(const STORAGE_INIT_PARAM *param) override { return m_inner->init(param); }
    // Does nothing on purpose of sharing: the fixture holds the wrapped storage too, and releasing
    // the wrapper must not end it.
    void release() override {}
    bool openFile(const char *baseName, int reserved, STORAGE_FILE_CONTEXT *context) override
    {
        // Counted before the failure check, so failed opens are included: three scripted failures
        // and two real opens give 5.
        ++opens;
        // A positive count goes down to 0 and then calls pass through: 3, 2, 1, 0. With -1 the
        // value is nonzero but not above 0, so it is never lowered and the failures go on until a
        // test changes it.
        if (openFailures.load() != 0) {
            if (openFailures.load() > 0)
                --openFailures;
            return false;
        }
        return m_inner->openFile(baseName, reserved, context);
    }
    bool closeFile(const char *baseName, STORAGE_FILE_CONTEXT *context) override
    {
        ++closes;
        return m_inner->closeFile(baseName, context);
    }
    int write(const char *baseName, int kind, const void *buffer, uint32_t length,
              STORAGE_FILE_CONTEXT *context) override
    {
        // Same counting as in openFile. A failed call returns 0 and passes nothing to the wrapped
        // storage, so those bytes are missing from the file.
        if (writeFailures.load() != 0) {
            if (writeFailures.load() > 0)
                --writeFailures;
            ++failedWrites;
            return 0;
        }
        return m_inner->write(baseName, kind, buffer, length, context);
    }
    int search(const STORAGE_SEARCH_COND *cond, STORAGE_RESULT_NODE **head) override
    {
        return m_inner->search(cond, head);
    }
    void setReserve(uint64_t bytes) override { m_inner->setReserve(bytes); }
    int32_t lastError() override { return m_inner->lastError(); }

    // -1: every call fails; n > 0: the next n calls fail.
    std::atomic<int> openFailures{0};
    // Atomic because a test may set or read these from its own thread while the run uses the
    // storage on another.
    std::atomic<int> writeFailures{0};
    std::atomic<int> opens{0};
    std::atomic<int> closes{0};
    std::atomic<int> failedWrites{0};

private:
    std::shared_ptr<CellarixStorage> m_inner;
};

// ---------------------------------------------------------------- time

inline KVX_TIME kvxTime(int y, int mo, int d, int h, int mi, int s)
{
    return KVX_TIME{y, mo, d, h, mi, s};
}

// Fixed-width digits, so equal times give equal strings: 2024-05-01 10:00:00 becomes
// 20240501100000. storedFile builds file names from it, so the format must match the names the
// storage writes.
inline QString timeKey(const KVX_TIME &t)
{
    return QString::asprintf("%04d%02d%02d%02d%02d%02d", t.dwYear, t.dwMonth, t.dwDay, t.dwHour, t.dwMinute,
                             t.dwSecond);
}

// The plans' window in the tests: 2024-05-01 10:00 to 11:00.
inline const KVX_TIME kWindowStart = kvxTime(2024, 5, 1, 10, 0, 0);
inline const KVX_TIME kWindowEnd = kvxTime(2024, 5, 1, 11, 0, 0);

// ---------------------------------------------------------------- signals

struct Progress {
    // The last four arguments of signalBackupProgress; the handler drops the first three.
    int planMB, planPercent, itemMB, itemPercent;
};

// Records what one or more threads emit. The handlers look up the callbacks when a signal arrives,
// so these may be set after attach, but must be set before the run starts because nothing guards
// them. The log has to live as long as the task can emit.
class SignalLog
{
public:
    void attach(BackupTaskExecute *task)
    {
        // A direct connection runs the handler inside the emit, on the task's thread. A queued one
        // would need an event loop, and tests that call execute directly have none running.
        QObject::connect(
            task, &BackupTaskExecute::signalBackupProgress, task,
            [this](int, int, int planMB, int planPercent, int itemMB, int itemPercent) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_progress.push_back({planMB, planPercent, itemMB, itemPercent});
                // Called with the mutex held: the callback must not call progress, failures,
                // failuresContaining or hundreds, which lock the same non-recursive mutex.
                if (onProgress)
                    onProgress();
            },
            Qt::DirectConnection);
        QObject::connect(
            task, &BackupTaskExecute::signalConnectDeviceFail, task,
            [this](int, int, int, int, QString text) {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_failures.append(text);
                }
                // Called after the inner block has released the mutex, so this callback may read
                // the log.
                if (onFailure)
                    onFailure(text);
            },
            Qt::DirectConnection);
        QObject::connect(
            task, &BackupTaskExecute::signalStartFileDownLoad, task,
            [this](int, int, KVX_TIME, KVX_TIME) { ++fileStarts; }, Qt::DirectConnection);
        QObject::connect(
            task, &BackupTaskExecute::signalStartQuery, task, [this]() { ++queryStarts; }, Qt::DirectConnection);
        QObject::connect(
            task, &BackupTaskExecute::signalStopQuery, task,
            [this]() {
                if (onQueryEnd)
                    onQueryEnd();
            },
            Qt::DirectConnection);
    }

    std::vector<Progress> progress() const
    {
        // Hands out a copy, so a test can walk through it while the task goes on reporting.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_progress;
    }
    QStringList failures() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_failures;
    }
    int failuresContaining(const QString &part) const
    {
        // Counts messages, not occurrences, and matches any part of the text. "Reconnect
        // nvr1_Camera 01 Failed." therefore does not count the earlier message that ends in
        // "Reconnect nvr1_Camera 01".
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const QString &f : m_failures)
            n += f.contains(part) ? 1 : 0;
        return n;
    }
    // Number of reports with the plan at 100 percent. The tests expect 1 for a finished run and 0
    // for a stopped one.
    int hundreds() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const Progress &p : m_progress)
            n += p.planPercent == 100 ? 1 : 0;
        return n;
    }

    std::function<void()> onProgress;
    std::function<void(const QString &)> onFailure;
    std::function<void()> onQueryEnd;
    // Counts signals, not files: the storage fault test expects 4 for a single file that is
    // fetched twice.
    std::atomic<int> fileStarts{0};
    std::atomic<int> queryStarts{0};

private:
    mutable std::mutex m_mutex;
    std::vector<Progress> m_progress;
    QStringList m_failures;
};

// Polls pred (processing events) until it holds or timeoutMs passes.
inline bool waitUntil(const std::function<bool()> &pred, int timeoutMs = 20000)
{
    // Measures real time, so timeouts here are not shortened by the fast clock the fixture
    // installs.
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        // Checked only after pred has failed, so pred is tried at least once even with a timeout
        // of 0.
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents();
        // processEvents does not carry out deleteLater requests when no event loop is running.
        // Without this line a wait for a deleted task, such as the QPointer check in the scheduler
        // test, would time out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(5);
    }
    return true;
}

// Runs execute on its own thread; the destructor stops a run still going.
class TaskRun
{
public:
    explicit TaskRun(BackupTaskExecute *task) : m_task(task)
    {
        // Started in the body and not in the initialiser list: m_done is declared after m_thread
        // and would not be initialised yet when the thread sets it.
        m_thread = std::thread([this]() {
            m_task->execute();
            m_done = true;
        });
    }
    ~TaskRun()
    {
        // Covers a test that leaves early through a failed ASSERT. The join is needed in either
        // case, since destroying a joinable std::thread terminates the program. Task and log must
        // be declared before the TaskRun so that they outlive it.
        if (!m_done)
            m_task->stop();
        m_thread.join();
    }
    bool done() const { return m_done.load(); }
    // Only waits; it neither stops nor joins the thread. After false the run is still going.
    bool waitDone(int timeoutMs = 20000) { return waitUntil([this]() { return done(); }, timeoutMs); }

private:
    BackupTaskExecute *m_task;
    std::thread m_thread;
    std::atomic<bool> m_done{false};
};

// Runs the task until its files have been started `starts` times (a failed
// file is tried again), then stops it.
inline void runUntilFileStarts(BackupTaskExecute &task, const SignalLog &log, int starts)
{
    TaskRun run(&task);
    // Uses >= because several starts can pass between two polls. If the wait fails, the ASSERT
    // returns from this helper and the destructor of run stops the task.
    ASSERT_TRUE(waitUntil([&]() { return log.fileStarts.load() >= starts; })) << "the item is tried again";
    task.stop();
    ASSERT_TRUE(run.waitDone());
}

// ---------------------------------------------------------------- fixture

// One device with one ten-minute recording on channel 1.
constexpr const char *kOneRecordingScenario = R"(
    device nvr1 password=pw1 analog=4
    record nvr1 ch=1 stream=main start=2024-05-01T10:00:00 end=2024-05-01T10:10:00 size=100000
)";

class ExecuteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearStore();
        // Starts from the present time, read before the new clock is installed. setClock gets a
        // bare pointer, so m_clock must stay alive until TearDown takes the clock out.
        m_clock.reset(new qrm::FastClock(qrm::nowMs(), 50.0));
        qrm::setClock(m_clock.get());
        // A static count would otherwise carry over from the test before.
        BackupTaskExecute::s_failedWrites = 0;
        SYSTEM_CONFIG config;
        g_systemConfig->get(&config);
        // Three tries per login attempt: the wrong-password test waits for 9 failures, which is
        // three attempts. Set for every test, which also undoes the 100000 that the stop test
        // stores.
        config.ReconnetNum = 3;
        config.IsEnableEmail = 0;
        ASSERT_TRUE(g_systemConfig->set(config));
        m_storage = makeStorage();
        ASSERT_TRUE(m_storage);
        // m_storage keeps its own reference, so a test can empty g_storage or put a FaultyStorage
        // in it and still bring this storage back.
        g_storage.reset(m_storage);
        // Tests reuse the same spans, so a file left by an earlier one could be taken for this
        // test's result.
        QDir(ProgramFolder::s_disk + "/QuayholdBackup").removeRecursively();
    }

    void TearDown() override
    {
        g_storage.reset();
        m_storage.reset();
        // Must come before m_clock is destroyed along with the fixture.
        qrm::setClock(nullptr);
        clearStore();
    }

    static void sql(const char *text)
    {
        // A statement that throws is passed over, so the remaining tables are still emptied.
        try {
            CSQLite3DB::instance()->execDML(text);
        } catch (const std::exception &) {
        }
    }

    static void clearStore()
    {
        // Clears the database rows and the copies in memory together, since reloadTaskLists reads
        // the stored lists back. Tests that loop over cases call this again for each case.
        for (const char *table : {"Device_Table", "Camera_Table", "Group_Table", "ScheduleWeekday_Table",
                                  "ScheduleManul_Table", "TaskInfo_Table", "FileInfo_Table"})
            sql(("DELETE FROM " + std::string(table)).c_str());
        for (DEVICE_INFO &d : g_dataCenter->m_devices)
            d = DEVICE_INFO();
        for (int i = 0; i < MAX_GROUP_NUM; ++i) {
            g_dataCenter->m_groups[i] = GROUP_INFO();
            g_dataCenter->m_manualPlans[i] = MANUAL_PLAN_INFO();
            g_dataCenter->m_manualTaskLists[i].clear();
            // Index 0 is the current list and 1 the past one, as chosen by isPast in addItem.
            g_dataCenter->m_taskLists[i][0].clear();
            g_dataCenter->m_taskLists[i][1].clear();
        }
    }

    // Stores the simulator's device in the data store; returns its slot.
    int addDevice(harbrook_test::RecorderSim &sim, const std::string &name, const char *password,
                  int flowCtrl = -1)
    {
        DEVICE_INFO d;
        d.IsUsed = 1;
        std::snprintf(d.DeviceName, sizeof d.DeviceName, "%s", name.c_str());
        std::snprintf(d.DeviceIP, sizeof d.DeviceIP, "%s", sim.address(name).c_str());
        d.Port = sim.port(name);
        std::snprintf(d.Username, sizeof d.Username, "admin");
        std::snprintf(d.Password, sizeof d.Password, "%s", password);
        d.ConnectMode = CONNECT_MODE_IP;
        d.FlowCtrlValue = flowCtrl;
        d.ChannelCount = 4;
        // Slots count from 0 but camera numbers from 1, giving 1 to 4.
        for (int i = 0; i < 4; ++i)
            d.Channels[i].CameraIndex = static_cast<int16_t>(i + 1);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(g_dataCenter->addDevice(d), DC_OK);
        return g_dataCenter->findDevice(name.c_str());
    }

    // A manual plan in slot plan over [start, end] with the given channels.
    void addManualPlan(int plan, const KVX_TIME &start, const KVX_TIME &end,
                       const std::vector<PLAN_CHANNEL> &channels, int streamType = 0)
    {
        MANUAL_PLAN_INFO p;
        std::snprintf(p.GroupName, sizeof p.GroupName, "manual%d", plan);
        p.FileStartTime = start;
        p.FileEndTime = end;
        p.FileType = 255;
        p.StreamType = streamType;
        // The position in this list is the entry number that addItem takes. With {nvr2 channel 1,
        // nvr1 channel 1}, entry 0 is nvr2 and entry 1 is nvr1.
        for (size_t i = 0; i < channels.size(); ++i)
            p.Channels[i] = channels[i];
        ASSERT_EQ(g_dataCenter->addManualPlan(p, plan), DC_OK);
    }

    // Device nvr1 (password pw1) and manual plan 0 over [start, end] holding
    // its channel 1.
    void addOneChannelPlan(harbrook_test::RecorderSim &sim, const KVX_TIME &start, const KVX_TIME &end)
    {
        const int slot = addDevice(sim, "nvr1", "pw1");
        addManualPlan(0, start, end, {PLAN_CHANNEL(static_cast<int16_t>(slot), 1)});
    }

    // Adds a work item of one file for the plan's channel entry, sized as the
    // simulator streams the span, and saves the list (the manual plan's, or
    // with kind 0 the scheduled plan's current or past list).
    FILE_INFO addItem(harbrook_test::RecorderSim &sim, int plan, int entry, const std::string &device,
                      int channel, const KVX_TIME &start, const KVX_TIME &end, int stream = 0, int kind = 1,
                      int isPast = 0)
    {
        TASK_INFO item;
        item.TaskTime = QDate::currentDate();
        item.GroupID = static_cast<int16_t>(plan);
        // Holds the entry in the plan's channel list, not the device's channel number; the latter
        // is used only to work out the size.
        item.CameraIndex = static_cast<int16_t>(entry);
        FILE_INFO file;
        file.FileStartTime = start;
        file.FileStopTime = end;
        file.FileType = 1;
        file.DownloadState = FILE_STATE_NEW;
        // Taken from the simulator's own calculation, because the tests compare the stored length
        // with FileSize and served asks for that many bytes.
        file.FileSize = static_cast<int64_t>(
            recsim::spanBytes(*sim.device(device), channel, stream, kvxwire::toSeconds(start), kvxwire::toSeconds(end)));
        item.appendFile(file);
        item.TotalChannelSize = file.FileSize;
        (kind == 1 ? g_dataCenter->m_manualTaskLists[plan] : g_dataCenter->m_taskLists[plan][isPast]).append(item);
        // Stores the list in the database as well, so that a later reload finds the item.
        EXPECT_TRUE(g_dataCenter->saveTaskList(plan, kind, isPast));
        // A copy for later comparison: its DownloadState stays new whatever the run does to the
        // item in the list.
        return file;
    }

    // The stored bytes of one file of the channel, or empty when missing.
    static QByteArray storedFile(harbrook_test::RecorderSim &sim, const std::string &device, int channel,
                                 const FILE_INFO &file)
    {
        // One folder per address, port and channel, then start, stop and type: a type 1 file from
        // 10:00 to 10:10 on 2024-05-01 is named 20240501100000_20240501101000_1.mp4.
        const QString base = QString::fromStdString(sim.address(device)) + "_" + QString::number(sim.port(device))
                             + "_" + QString::number(channel);
        QFile f(ProgramFolder::s_disk + "/QuayholdBackup/" + base + "/" + timeKey(file.FileStartTime) + "_"
                + timeKey(file.FileStopTime) + "_" + QString::number(file.FileType) + ".mp4");
        // A missing file reads as empty, so a comparison with served bytes fails as a normal
        // check, and a test can also assert that nothing was stored.
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    }

    // The file's stored bytes are what the simulator served, and the manual
    // plan's first item is stored as done.
    static void expectStoredAndDone(harbrook_test::RecorderSim &sim, const FILE_INFO &file, int plan = 0)
    {
        const QByteArray stored = storedFile(sim, "nvr1", 1, file);
        EXPECT_EQ(stored.size(), file.FileSize);
        // Compared inside EXPECT_TRUE so that a mismatch does not print the whole contents.
        EXPECT_TRUE(stored == served("nvr1", 1, file));
        // Reads the lists back from the database, so the check below proves that the done state
        // was saved and not just set in memory.
        ASSERT_TRUE(g_dataCenter->reloadTaskLists(plan, 1));
        ASSERT_FALSE(g_dataCenter->m_manualTaskLists[plan].isEmpty());
        EXPECT_EQ(g_dataCenter->m_manualTaskLists[plan].at(0).DownloadState, TASK_STATE_DONE);
    }

    // What the simulator serves for the span.
    static QByteArray served(const std::string &device, int channel, const FILE_INFO &file, int stream = 0)
    {
        const std::vector<uint8_t> bytes = harbrook_test::expectedPayload(
            device, channel, static_cast<uint8_t>(stream), file.FileStartTime, file.FileStopTime, 0, static_cast<size_t>(file.FileSize));
        // This constructor copies the data, so the result outlives the local vector.
        return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<int>(bytes.size()));
    }

    std::unique_ptr<qrm::FastClock> m_clock;
    std::shared_ptr<CellarixStorage> m_storage;
};

} // namespace exectest
