// The earlier backup task against recorder-sim: login and playback through
// the older calls into a storage object, the run without a storage object
// (the earlier program's case), failed logins, stops, reconnects and the
// shared login.
#include "earlier_core_support.h"
#include "earlier_running_support.h"

#include "backup/BackupTaskExecute.h"
#include "backup/BackupTaskQuery.h"
#include "backup/DeviceLogin.h"
#include "database/TaskListDao.h"
#include "datacenter/DataCenter.h"
#include "korvex.h"
#include "qrm_clock.h"
#include "recorder_sim_fixture.h"
#include "settings/settings.h"
#include "utils/utils.h"


#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using harbrook_test::RecorderSim;
using namespace earlier_running_test;

namespace {

// Plan and device slot differ, so a notice that starts with "3 4" also shows that the two were not
// swapped.
constexpr int kPlan = 3;
constexpr int kDevice = 4;

// All times fall on 1 May 2024, the day used by the simulator's records, so an item's file matches
// a record when hour and minute agree.
KVX_TIME at(int hour, int minute)
{
    return KVX_TIME{2024, 5, 1, hour, minute, 0};
}

// A storage object that keeps every file's bytes in memory. Opening a file
// starts it afresh.
class MemoryStorage : public BackupStorage
{
public:
    bool openFile(const char *name, int, BACKUP_FILE_CONTEXT *context) override
    {
        // The task calls in from its own thread, and two tasks may share one storage, so the maps
        // and counters are touched only under the lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        ++opens;
        // Bytes of a broken attempt are dropped here. Without this, a file fetched again would
        // hold the first part twice and no longer equal the expected payload.
        m_files[name].clear();
        m_types[name] = context->fileType;
        return true;
    }
    int write(const char *name, int kind, const uint8_t *buffer, uint32_t length, BACKUP_FILE_CONTEXT *) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Any other kind is refused with 0 and leaves the file as it was. Header and stream bytes
        // go into one buffer in the order they arrive.
        if (kind != BACKUP_DATA_HEADER && kind != BACKUP_DATA_STREAM)
            return 0;
        m_files[name].insert(m_files[name].end(), buffer, buffer + length);
        return 1;
    }
    void closeFile(const char *, BACKUP_FILE_CONTEXT *) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++closes;
    }

    // Returns a copy, so the caller can compare it without holding the lock. An unknown name gives
    // an empty vector, just like a file that was opened but got no bytes.
    std::vector<uint8_t> file(const std::string &name) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_files.find(name);
        return it == m_files.end() ? std::vector<uint8_t>() : it->second;
    }
    uint32_t type(const std::string &name) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_types.find(name);
        return it == m_types.end() ? 0 : it->second;
    }

    // Changed under the lock but read without it, so read them only once the run has ended.
    int opens = 0;
    int closes = 0;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::vector<uint8_t>> m_files;
    std::map<std::string, uint32_t> m_types;
};

// The fields stand in the order of signalBackupProgress's arguments; the recorder fills them by
// position, so the order must stay the same.
struct Progress {
    int plan, isPast, groupMB, groupPercent, itemMB, itemPercent;
};

// Everything the task signals, recorded on the task's thread.
class SignalLog
{
public:
    // Direct connections run each handler on the emitting thread, so no event loop is needed
    // there. The handlers hold a pointer to this object, so it must outlive the run: declare the
    // log after the task and before the TaskRun, which then joins its thread first.
    explicit SignalLog(BackupTaskExecute *task)
    {
        QObject::connect(
            task, &BackupTaskExecute::signalStartGroupDownLoad, task,
            [this](int plan, int isPast, int) { add(groupStarts, QString("%1/%2").arg(plan).arg(isPast)); },
            Qt::DirectConnection);
        QObject::connect(
            task, &BackupTaskExecute::signalStartChannelDownLoad, task,
            [this](int, int, int slot, int) { add(channelStarts, QString::number(slot)); }, Qt::DirectConnection);
        QObject::connect(
            task, &BackupTaskExecute::signalStartFileDownLoad, task,
            [this](int, int, KVX_TIME, KVX_TIME) {
                // The count goes up before the callback runs, so a callback that reads fileStarts
                // sees its own start included. The lock is not held, so the callback may take its
                // time or ask the simulator; the run waits for it. Set onFileStart before the run
                // starts, as nothing guards it.
                ++fileStarts;
                if (onFileStart)
                    onFileStart();
            },
            Qt::DirectConnection);
        QObject::connect(
            task, &BackupTaskExecute::signalConnectDeviceFail, task,
            [this](int plan, int, int device, QString text) {
                // Recorded as "plan device text", for example "3 4 Skip Download nvr_Camera 01".
                add(notices, QString("%1 %2 %3").arg(plan).arg(device).arg(text));
            },
            Qt::DirectConnection);
        QObject::connect(
            task, &BackupTaskExecute::signalBackupProgress, task,
            [this](int plan, int isPast, int groupMB, int groupPercent, int itemMB, int itemPercent) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_progress.push_back({plan, isPast, groupMB, groupPercent, itemMB, itemPercent});
            },
            Qt::DirectConnection);
    }

    // Gives a copy taken under the lock, so it can be called while the task is still signalling.
    std::vector<Progress> progress() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_progress;
    }

    // Written under the lock but open to direct reading, so look at these lists only after the run
    // is over.
    QStringList groupStarts, channelStarts, notices;
    std::atomic<int> fileStarts{0};
    std::function<void()> onFileStart;

private:
    void add(QStringList &to, const QString &text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        to.append(text);
    }

    mutable std::mutex m_mutex;
    std::vector<Progress> m_progress;
};

// Runs execute on its own thread; a run still going at the end is stopped.
class TaskRun
{
public:
    explicit TaskRun(BackupTaskExecute *task)
        : m_task(task), m_thread([this]() {
              // The flag is set after execute has returned, so once done() is true the store, the
              // database and the log hold the run's final state.
              m_task->execute();
              m_done = true;
          })
    {
    }
    // Also covers a test that leaves early through a failed ASSERT: the run is told to stop, then
    // joined. A std::thread destroyed while still joinable would end the whole process.
    ~TaskRun()
    {
        if (!m_done)
            m_task->stop();
        m_thread.join();
    }
    bool done() const { return m_done.load(); }

private:
    BackupTaskExecute *m_task;
    std::atomic<bool> m_done{false};
    // Declared last because members are built in this order: the thread starts at once and uses
    // m_task and m_done, which must exist by then.
    std::thread m_thread;
};

class EarlierBackupTask : public earlier_test::EarlierDatabase
{
protected:
    void SetUp() override
    {
        EarlierDatabase::SetUp();
        // Both limits are in the environment before KVX_Init, so they hold from the library's
        // start.
        setenv("HARBROOK_KVX_CONNECT_TIMEOUT_MS", "3000", 1);
        setenv("HARBROOK_KVX_RECV_TIMEOUT_MS", "3000", 1);
        ASSERT_EQ(KVX_Init(), 1);
        // Fixed waits run 50 times faster.
        m_clock.reset(new qrm::FastClock(qrm::nowMs(), 50.0));
        // qrm is handed a plain pointer while m_clock owns the object. TearDown therefore sets the
        // clock back to null before the fixture's members are destroyed.
        qrm::setClock(m_clock.get());
        setLoginAttempts(0, 9);
        clearStore();
    }

    void TearDown() override
    {
        // The storage is a local of the test body and is already gone here, so the global pointer
        // must not keep its address for the next test.
        g_backupStorage = nullptr;
        clearStore();
        qrm::setClock(nullptr);
        KVX_Cleanup();
    }

    static void setLoginAttempts(uint8_t isEnableEmail, int reconnectNum)
    {
        // Reads the whole configuration first and changes two fields, so the other settings are
        // written back as they were.
        SYSTEM_CONFIG config;
        g_systemConfig->get(config);
        config.IsEnableEmail = isEnableEmail;
        config.ReconnetNum = reconnectNum;
        ASSERT_TRUE(g_systemConfig->set(config));
    }

    // The simulator's device in slot kDevice, channels 1 to 4.
    static DEVICE_INFO &addDevice(RecorderSim &sim, const char *name, const char *password, int flowCtrl = -1)
    {
        return addSimDevice(kDevice, sim, name, password, flowCtrl);
    }

    // Pair slot of plan kPlan -> (device, camera).
    static void setPair(int slot, int device, int camera)
    {
        // Items name a pair slot and not a camera, so the plan's pair decides which device and
        // camera an item stands for.
        GROUP_INFO &plan = g_dataCenter->m_groups[kPlan];
        plan.IsUsed = 1;
        copyTextCut(plan.GroupName, "plan");
        plan.Channels[slot] = PLAN_CHANNEL(static_cast<int16_t>(device), static_cast<int16_t>(camera));
    }

    // Appends an item for pair slot `slot` with files of (start, end, size,
    // state) to the plan's list, and stores it.
    struct File {
        KVX_TIME start, end;
        int64_t size;
        uint16_t state;
    };
    static TASK_INFO &addItem(int slot, const std::vector<File> &files, int isPast = 0)
    {
        TASK_INFO item;
        // The date moves on by one day for each item already in the list, so no two items of a
        // list share a day: the third gets 3 May. The file times stay on 1 May.
        item.TaskTime = QDate(2024, 5, 1).addDays(g_dataCenter->m_taskLists[kPlan][isPast].size());
        item.GroupID = kPlan;
        // Holds the pair slot, in spite of the field's name.
        item.CameraIndex = static_cast<int16_t>(slot);
        for (const File &f : files) {
            FILE_INFO file;
            file.FileStartTime = f.start;
            file.FileStopTime = f.end;
            file.FileType = 1;
            file.FileSize = f.size;
            file.DownloadState = f.state;
            item.appendFile(file);
            // The total takes in files already done, and the percents are measured against it: a
            // done file of 30000 and a new one of 20000 make 50000.
            item.TotalChannelSize += f.size;
        }
        EXPECT_TRUE(insertTaskInfo(item, 0, isPast));
        TaskInfoList &list = g_dataCenter->m_taskLists[kPlan][isPast];
        list.append(item);
        // The reference points into the store's list, so a test can change the item or watch the
        // run change it. It is no longer valid after clearStore.
        return list.last();
    }

    // The name under which the storage sees a channel's file. It holds no time, so two files of
    // one camera would share it and the later one would replace the first; the tests therefore
    // fetch at most one file per camera.
    static std::string baseName(const DEVICE_INFO &d, int camera)
    {
        return fieldText(d.DeviceIP) + "_" + std::to_string(d.Port) + "_" + std::to_string(camera);
    }

    static std::vector<std::string> storedStates(const char *statement)
    {
        // The statement needs exactly one placeholder, which takes the plan number. Values come
        // back as text, hence the comparisons with "2".
        return earlier_test::column(statement, {kPlan});
    }

    std::unique_ptr<qrm::FastClock> m_clock;
};

// Two items of one device: every pending file is played back with the older
// calls and stored whole, a file already done is left alone, and each item
// takes and gives back its own share of the login.
TEST_F(EarlierBackupTask, PlaysBackEveryPendingFileIntoTheStorage)
{
    RecorderSim sim(R"(
        device nvr password=pw analog=4
        record nvr ch=1 stream=main start=2024-05-01T10:00:00 end=2024-05-01T10:10:00 size=30000
        record nvr ch=1 stream=main start=2024-05-01T10:20:00 end=2024-05-01T10:30:00 size=20000
        record nvr ch=2 stream=main start=2024-05-01T10:00:00 end=2024-05-01T10:05:00 size=25000
    )");
    ASSERT_TRUE(sim.ok()) << sim.error();
    const DEVICE_INFO &device = addDevice(sim, "nvr", "pw", 64);
    setPair(0, kDevice, 1);
    setPair(1, kDevice, 2);
    // The done file's record is in the simulator as well, so it could be fetched. Only the count
    // of two opens shows that the run left it alone.
    addItem(0, {{at(10, 0), at(10, 10), 30000, FILE_STATE_DONE}, {at(10, 20), at(10, 30), 20000, FILE_STATE_NEW}});
    addItem(1, {{at(10, 0), at(10, 5), 25000, FILE_STATE_NEW}});
    MemoryStorage storage;
    g_backupStorage = &storage;

    BackupTaskExecute task(kPlan, 0, 0);
    SignalLog log(&task);
    // Runs on the test's own thread, so everything below can be read without waiting.
    task.execute();

    using harbrook_test::expectedPayload;
    EXPECT_EQ(storage.file(baseName(device, 1)), expectedPayload("nvr", 1, 0, at(10, 20), at(10, 30), 0, 20000));
    EXPECT_EQ(storage.file(baseName(device, 2)), expectedPayload("nvr", 2, 0, at(10, 0), at(10, 5), 0, 25000));
    // The type comes from the FileType 1 that addItem gives each file.
    EXPECT_EQ(storage.type(baseName(device, 2)), 1u);
    EXPECT_EQ(storage.opens, 2);
    EXPECT_EQ(storage.closes, 2);

    const TaskInfoList &list = g_dataCenter->m_taskLists[kPlan][0];
    for (const TASK_INFO &item : list) {
        EXPECT_EQ(item.DownloadState, TASK_STATE_DONE);
        // The file done beforehand counts too: the first item ends at 30000 + 20000 = 50000,
        // although only 20000 were fetched now.
        EXPECT_EQ(item.DownloadedSize, item.TotalChannelSize);
        for (const FILE_INFO *file : item.FileList)
            EXPECT_EQ(file->DownloadState, FILE_STATE_DONE);
    }
    EXPECT_EQ(storedStates("SELECT DownloadState FROM TaskInfo_Table WHERE GroupID = ?"),
              (std::vector<std::string>{"2", "2"}));
    EXPECT_EQ(storedStates("SELECT DownloadState FROM FileInfo_Table WHERE GroupID = ?"),
              (std::vector<std::string>{"2", "2", "2"}));

    EXPECT_EQ(log.groupStarts, QStringList{"3/0"});
    // These are pair slots, 0 and 1, and not the camera numbers 1 and 2.
    EXPECT_EQ(log.channelStarts, (QStringList{"0", "1"}));
    EXPECT_TRUE(log.notices.isEmpty()) << log.notices.join('\n').toStdString();
    ASSERT_FALSE(log.progress().empty());
    const Progress last = log.progress().back();
    EXPECT_EQ(last.groupPercent, 100);
    // The closing report speaks for the whole group and carries -1 in place of an item's percent.
    EXPECT_EQ(last.itemPercent, -1);

    const harbrook_test::SimCounters counters = sim.counters("nvr");
    // The items run one after the other. The first gives back the only share, which logs the
    // device out, so the second has to log in again.
    EXPECT_EQ(counters.logins, 2u);
    EXPECT_EQ(counters.logouts, 2u);
    EXPECT_EQ(counters.sessions, 0);
    EXPECT_EQ(counters.kbps, 512) << "flow control 64 plays back at 512";
    EXPECT_EQ(device.LoginHandle, -1);
    EXPECT_EQ(device.LoginShareCount, 0);
}

// The earlier program has no storage object: each item logs in once, fails
// at once, gives its share back, and the run ends after that one pass
// without claiming to be complete.
TEST_F(EarlierBackupTask, WithoutStorageTheRunEndsAfterOnePass)
{
    RecorderSim sim(R"(
        device nvr password=pw analog=4
        record nvr ch=1 stream=main start=2024-05-01T10:00:00 end=2024-05-01T10:10:00 size=30000
    )");
    ASSERT_TRUE(sim.ok()) << sim.error();
    ASSERT_EQ(g_backupStorage.load(), nullptr);
    const DEVICE_INFO &device = addDevice(sim, "nvr", "pw");
    setPair(0, kDevice, 1);
    setPair(1, kDevice, 2);
    addItem(0, {{at(10, 0), at(10, 10), 30000, FILE_STATE_DONE}, {at(10, 20), at(10, 30), 30000, FILE_STATE_NEW}});
    addItem(1, {{at(10, 0), at(10, 5), 60000, FILE_STATE_NEW}});

    BackupTaskExecute task(kPlan, 0, 0);
    SignalLog log(&task);
    // The run gets its own thread so that one that never ends fails after 10 seconds and does not
    // hang the test.
    TaskRun run(&task);
    ASSERT_TRUE(waitUntil([&]() { return run.done(); }, 10000)) << "the run must end";

    const harbrook_test::SimCounters counters = sim.counters("nvr");
    EXPECT_EQ(counters.logins, 2u);
    EXPECT_EQ(counters.logouts, 2u);
    EXPECT_EQ(counters.bytes, 0u) << "nothing is played back";
    EXPECT_EQ(device.LoginShareCount, 0);
    EXPECT_EQ(device.LoginHandle, -1);
    for (const TASK_INFO &item : g_dataCenter->m_taskLists[kPlan][0])
        EXPECT_NE(item.DownloadState, TASK_STATE_DONE);
    ASSERT_FALSE(log.progress().empty());
    // Each item totals 60000 bytes, and 30000 of the first are done: 30000 * 100 / 120000 = 25.
    EXPECT_EQ(log.progress().back().groupPercent, 25) << "30000 of 120000 bytes were stored before";
}

// A login that keeps failing: the number of tries follows the settings, each
// channel is reported once per run, and the run ends.
TEST_F(EarlierBackupTask, FailedLoginEndsTheRun)
{
    RecorderSim sim("device nvr password=pw analog=4\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    struct Case {
        uint8_t isEnableEmail;
        int reconnectNum;
        uint64_t attempts;
    };
    // The reconnect number counts only while IsEnableEmail is set: 13 gives one try without it and
    // 13 with it. A number of 0 still gives one try.
    for (const Case c : {Case{0, 13, 1}, Case{1, 13, 13}, Case{1, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << "IsEnableEmail " << int(c.isEnableEmail) << " ReconnetNum "
                                        << c.reconnectNum);
        clearStore();
        ASSERT_EQ(sim.command("reset").substr(0, 2), "OK");
        setLoginAttempts(c.isEnableEmail, c.reconnectNum);
        addDevice(sim, "nvr", "wrong");
        setPair(0, kDevice, 1);
        setPair(1, kDevice, 2);
        addItem(0, {{at(10, 0), at(10, 10), 1000, FILE_STATE_NEW}});
        addItem(1, {{at(10, 0), at(10, 10), 1000, FILE_STATE_NEW}});
        addItem(0, {{at(11, 0), at(11, 10), 1000, FILE_STATE_NEW}}); // the same channel, another day

        BackupTaskExecute task(kPlan, 0, 0);
        SignalLog log(&task);
        TaskRun run(&task);
        ASSERT_TRUE(waitUntil([&]() { return run.done(); }, 15000)) << "the run must end";

        // Each of the three items makes its own tries, so 13 attempts give 39 failures.
        EXPECT_EQ(sim.counters("nvr").loginFailures, 3 * c.attempts);
        // Three items fail but only two channels are named, because the third item uses the first
        // one's channel.
        EXPECT_EQ(log.notices, (QStringList{"3 4 Skip Download nvr_Camera 01", "3 4 Skip Download nvr_Camera 02"}));
        EXPECT_EQ(g_dataCenter->m_devices[kDevice].LoginShareCount, 0);
        EXPECT_EQ(g_dataCenter->m_taskLists[kPlan][0].size(), 3);
    }
}

// A device whose stored password could not be deciphered is never logged
// in to: the run ends without a login, and its notice says the password must
// be entered again.
TEST_F(EarlierBackupTask, APasswordThatCannotBeReadIsNeverSent)
{
    RecorderSim sim("device nvr password=pw analog=4\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    // Three tries are allowed, so the zero failures below do not come from the settings.
    setLoginAttempts(1, 3);
    addDevice(sim, "nvr", "");
    setPasswordUnreadable(kDevice, true);
    setPair(0, kDevice, 1);
    addItem(0, {{at(10, 0), at(10, 10), 1000, FILE_STATE_NEW}});

    BackupTaskExecute task(kPlan, 0, 0);
    SignalLog log(&task);
    TaskRun run(&task);
    const bool ended = waitUntil([&]() { return run.done(); }, 15000);
    // Cleared before the assertion, which would leave the test on failure and keep the mark set
    // for later tests.
    setPasswordUnreadable(kDevice, false);
    ASSERT_TRUE(ended) << "the run must end";

    EXPECT_EQ(sim.counters("nvr").loginFailures, 0u);
    EXPECT_EQ(sim.counters("nvr").logins, 0u);
    EXPECT_EQ(log.notices, QStringList{"3 4 Skip Download nvr_Camera 01 (the password must be entered again)"});
}

// A stop ends the run within moments, wherever the run is, and gives the
// login back.
TEST_F(EarlierBackupTask, StopReturnsPromptly)
{
    RecorderSim sim(R"(
        device nvr password=pw analog=4
        record nvr ch=1 stream=main start=2024-05-01T10:00:00 end=2024-05-01T10:10:00 size=4000000
    )");
    ASSERT_TRUE(sim.ok()) << sim.error();
    struct Case {
        const char *where;
        const char *password;
        int flowCtrl;
    };
    for (const Case c : {Case{"while playing back", "pw", 16}, Case{"between login tries", "wrong", -1}}) {
        SCOPED_TRACE(c.where);
        clearStore();
        ASSERT_EQ(sim.command("reset").substr(0, 2), "OK");
        // With 100000 tries allowed, the wrong password keeps the run between logins until it is
        // stopped.
        setLoginAttempts(1, 100000);
        DEVICE_INFO &device = addDevice(sim, "nvr", c.password, c.flowCtrl);
        setPair(0, kDevice, 1);
        TASK_INFO &item = addItem(0, {{at(10, 0), at(10, 10), 4000000, FILE_STATE_NEW}});
        MemoryStorage storage;
        g_backupStorage = &storage;

        BackupTaskExecute task(kPlan, 0, 0);
        SignalLog log(&task);
        QElapsedTimer stopped;
        {
            // The inner scope joins the thread before the checks below read the store.
            TaskRun run(&task);
            ASSERT_TRUE(waitUntil([&]() {
                const harbrook_test::SimCounters n = sim.counters("nvr");
                // One condition serves both cases: bytes arrive only with the right password, and
                // a second failure means the run has already been through a wait between tries.
                return n.bytes > 0 || n.loginFailures >= 2;
            }));
            // A run that had ended by itself would make the stop prove nothing.
            ASSERT_FALSE(run.done());
            stopped.start();
            task.stop();
            ASSERT_TRUE(waitUntil([&]() { return run.done(); }, 5000));
        }
        // Measured in real time, from just before the stop until the thread is joined. The wait
        // above allows 5 seconds, so a slow stop shows up here with its figure.
        EXPECT_LT(stopped.elapsed(), 1500);
        EXPECT_EQ(sim.counters("nvr").sessions, 0);
        EXPECT_EQ(device.LoginShareCount, 0);
        // A file cut short stays new, so a later run would fetch it whole.
        EXPECT_EQ(item.FileList.at(0)->DownloadState, FILE_STATE_NEW);
        for (const Progress &p : log.progress())
            EXPECT_NE(p.groupPercent, 100);
        g_backupStorage = nullptr;
    }
}

// A stream that breaks half-way is reported, the device is logged in anew
// and the file is played back again from its start.
TEST_F(EarlierBackupTask, BrokenStreamIsFetchedAgainAfterReconnect)
{
    RecorderSim sim(R"(
        device nvr password=pw analog=4
        record nvr ch=1 stream=main start=2024-05-01T10:00:00 end=2024-05-01T10:10:00 size=200000
        fault nvr break_at=50
    )");
    ASSERT_TRUE(sim.ok()) << sim.error();
    const DEVICE_INFO &device = addDevice(sim, "nvr", "pw");
    setPair(0, kDevice, 1);
    addItem(0, {{at(10, 0), at(10, 10), 200000, FILE_STATE_NEW}});
    MemoryStorage storage;
    g_backupStorage = &storage;

    BackupTaskExecute task(kPlan, 0, 0);
    SignalLog log(&task);
    // Once the first playback is open (the second file start: the first is
    // announced when the item is prepared), the next one runs whole.
    log.onFileStart = [&]() {
        // The handler runs on the task's thread, so the fault is lifted before the run goes on.
        // Lifting it at the first start would be too early, as no playback would break.
        if (log.fileStarts == 2)
            sim.command("fault nvr break_at=-1");
    };
    task.execute();

    EXPECT_EQ(log.notices, QStringList{"3 4 Download File Exceptional.Reconnect nvr_Camera 01"});
    // Equal in content and length, so nothing of the broken first half is left in front.
    EXPECT_EQ(storage.file(baseName(device, 1)),
              harbrook_test::expectedPayload("nvr", 1, 0, at(10, 0), at(10, 10), 0, 200000));
    EXPECT_EQ(g_dataCenter->m_taskLists[kPlan][0].at(0).DownloadState, TASK_STATE_DONE);
    EXPECT_EQ(log.progress().back().groupPercent, 100);
    const harbrook_test::SimCounters counters = sim.counters("nvr");
    // One login before the break and one after it.
    EXPECT_EQ(counters.logins, 2u);
    EXPECT_EQ(counters.sessions, 0);
    EXPECT_EQ(device.LoginShareCount, 0);
}

// Two tasks of one device at once (today's and the past window) share one
// counted login; the last share given back logs it out.
TEST_F(EarlierBackupTask, TasksOfOneDeviceShareItsLogin)
{
    RecorderSim sim(R"(
        device nvr password=pw analog=4
        record nvr ch=1 stream=main start=2024-05-01T10:00:00 end=2024-05-01T10:10:00 size=300000
        record nvr ch=2 stream=main start=2024-05-01T10:00:00 end=2024-05-01T10:10:00 size=300000
    )");
    ASSERT_TRUE(sim.ok()) << sim.error();
    const DEVICE_INFO &device = addDevice(sim, "nvr", "pw", 128);
    setPair(0, kDevice, 1);
    setPair(1, kDevice, 2);
    // One item goes into today's list and the other into the past list, so each task has its own
    // work and only the device is shared.
    addItem(0, {{at(10, 0), at(10, 10), 300000, FILE_STATE_NEW}}, 0);
    addItem(1, {{at(10, 0), at(10, 10), 300000, FILE_STATE_NEW}}, 1);
    MemoryStorage storage;
    g_backupStorage = &storage;

    BackupTaskExecute today(kPlan, 0, 0);
    BackupTaskExecute past(kPlan, 1, 0);
    std::atomic<int64_t> mostSessions{0};
    SignalLog todayLog(&today);
    // Only today's run writes this value, so reading and then storing it needs no further guard.
    // The past run is not sampled.
    todayLog.onFileStart = [&]() { mostSessions = std::max<int64_t>(mostSessions, sim.counters("nvr").sessions); };
    {
        TaskRun first(&today);
        TaskRun second(&past);
        ASSERT_TRUE(waitUntil([&]() { return first.done() && second.done(); }));
    }
    EXPECT_EQ(storage.file(baseName(device, 1)).size(), 300000u);
    EXPECT_EQ(storage.file(baseName(device, 2)).size(), 300000u);
    EXPECT_EQ(mostSessions.load(), 1);
    // Holds only while the two runs overlap. If one ended before the other logged in, the last
    // share would be given back and a second login counted.
    EXPECT_EQ(sim.counters("nvr").logins, 1u);
    EXPECT_EQ(sim.counters("nvr").sessions, 0);
    EXPECT_EQ(device.LoginHandle, -1);
    EXPECT_EQ(device.LoginShareCount, 0);
}

// Items that cannot run are passed over without a login; the end is only
// reported complete when every item is done.
TEST_F(EarlierBackupTask, ItemsThatCannotRunArePassedOver)
{
    struct Case {
        const char *what;
        int device;
        int16_t state;
        int percent;
    };
    // The free pair is -1, slot 9 is blank after clearStore, and 2000 lies outside the store. The
    // first case has a usable device, but its item is marked done and counts as 100 although its
    // file is still new.
    for (const Case c : {Case{"all done", kDevice, TASK_STATE_DONE, 100},
                         Case{"free channel pair", -1, TASK_STATE_NEW, 0},
                         Case{"deleted device", 9, TASK_STATE_NEW, 0},
                         Case{"device slot out of range", 2000, TASK_STATE_NEW, 0}}) {
        SCOPED_TRACE(c.what);
        clearStore();
        DEVICE_INFO &kept = g_dataCenter->m_devices[kDevice];
        kept.IsUsed = 1;
        copyTextCut(kept.DeviceIP, "127.0.0.1");
        kept.Port = 1; // nothing listens: a login would fail
        setPair(0, c.device, 1);
        // Set through the returned reference, so only the store's item changes; the database row
        // keeps the state it was stored with.
        addItem(0, {{at(10, 0), at(10, 10), 1000, FILE_STATE_NEW}}).DownloadState = c.state;

        BackupTaskExecute task(kPlan, 0, 0);
        SignalLog log(&task);
        task.execute();

        EXPECT_TRUE(log.groupStarts.isEmpty());
        EXPECT_TRUE(log.channelStarts.isEmpty());
        EXPECT_TRUE(log.notices.isEmpty());
        // The closing report is the only one, since no item was started.
        ASSERT_EQ(log.progress().size(), 1u);
        EXPECT_EQ(log.progress()[0].groupPercent, c.percent);
        EXPECT_EQ(kept.LoginShareCount, 0);
    }
}

// A resolve server's answer is taken only when it is a plain numeric IPv4
// address.
TEST_F(EarlierBackupTask, ResolveServerAnswerMustBeANumericAddress)
{
    RecorderSim sim(R"(
        device nvr password=pw analog=4
        resolver
        resolve name=good device=nvr
        resolve name=host address=localhost port=8000
    )");
    ASSERT_TRUE(sim.ok()) << sim.error();
    struct Case {
        const char *name;
        const char *address;
        uint64_t logins;
    };
    for (const Case c : {Case{"good", "127.0.0.1", 1}, Case{"host", "127.0.0.77", 0}}) {
        SCOPED_TRACE(c.name);
        clearStore();
        ASSERT_EQ(sim.command("reset").substr(0, 2), "OK");
        DEVICE_INFO &device = addDevice(sim, "nvr", "pw");
        device.ConnectMode = CONNECT_MODE_RESOLVE_SERVER;
        // Replaced by an address where the simulator does not answer, so a login can succeed only
        // if the resolve server's answer was taken over.
        copyTextCut(device.DeviceIP, "127.0.0.77");
        copyTextCut(device.ServerAddr, sim.resolverAddress());
        device.ServerPort = sim.resolverPort();
        // The name the resolve server is asked for: "good" leads to the simulator's device, "host"
        // is answered with a host name.
        copyTextCut(device.DeviceAddr, c.name);
        setPair(0, kDevice, 1);
        addItem(0, {{at(10, 0), at(10, 10), 1000, FILE_STATE_NEW}});

        BackupTaskExecute task(kPlan, 0, 0);
        SignalLog log(&task);
        task.execute();

        EXPECT_EQ(fieldText(device.DeviceIP), c.address);
        // There is no storage object, so the run makes a single pass and a good answer gives
        // exactly one login.
        EXPECT_EQ(sim.counters("nvr").logins, c.logins);
        EXPECT_EQ(device.LoginShareCount, 0);
    }
}

// The file query the earlier build keeps (never created by the program):
// its stop empties the plan's today list, or a manual plan's list, and ends
// its login.
TEST_F(EarlierBackupTask, QueryStopEmptiesItsListAndLogsOut)
{
    RecorderSim sim("device nvr password=pw analog=4\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    addItem(0, {{at(10, 0), at(10, 10), 1000, FILE_STATE_NEW}}, 0);
    addItem(0, {{at(10, 0), at(10, 10), 1000, FILE_STATE_NEW}}, 1);
    g_dataCenter->m_manualTaskLists[kPlan].append(TASK_INFO());
    KVX_LOGIN_INFO info{};
    // A real login whose handle passes to the query. The test never logs out itself, so zero
    // sessions later can only come from stop().
    const int32_t login = KVX_Login_V30(sim.address("nvr").c_str(), sim.port("nvr"), "admin", "pw", &info);
    ASSERT_GE(login, 0);

    BackupTaskQuery scheduled(kPlan, 0);
    scheduled.setLoginHandle(login);
    scheduled.stop();
    EXPECT_TRUE(scheduled.isStopped());
    EXPECT_TRUE(g_dataCenter->m_taskLists[kPlan][0].isEmpty());
    EXPECT_EQ(g_dataCenter->m_taskLists[kPlan][1].size(), 1) << "the past list stays";
    EXPECT_EQ(g_dataCenter->m_manualTaskLists[kPlan].size(), 1);
    EXPECT_EQ(sim.counters("nvr").sessions, 0);

    // The second argument picks the list: 0 the plan's today list, 1 the manual one. No login is
    // handed over here, so stop() must also work without one.
    BackupTaskQuery manual(kPlan, 1);
    manual.stop();
    EXPECT_TRUE(g_dataCenter->m_manualTaskLists[kPlan].isEmpty());
    EXPECT_EQ(g_dataCenter->m_taskLists[kPlan][1].size(), 1);
}

TEST(EarlierBackupTaskFigures, PercentsFollowTheSizeOfTheTotal)
{
    constexpr int64_t MiB = 1048576;
    struct Case {
        int64_t done, total;
        int percent;
    };
    // A total of zero or less counts as complete. Small totals are reckoned in bytes, rounded
    // down: 999 of 1000 is 99. For 3 MiB both sides are cut to whole MiB first: 1.5 MiB counts as
    // 1 of 3, giving 33, and one byte under 1 MiB gives 0. 4 of 3 MiB is held at 100.
    for (const Case c : {Case{0, 0, 100}, Case{5, -1, 100}, Case{0, 1000, 0}, Case{500, 1000, 50},
                         Case{999, 1000, 99}, Case{MiB + MiB / 2, 3 * MiB, 33}, Case{MiB - 1, 3 * MiB, 0},
                         Case{4 * MiB, 3 * MiB, 100}}) {
        EXPECT_EQ(BackupTaskExecute::percent(c.done, c.total), c.percent) << c.done << " of " << c.total;
    }
    // Rounds down: one byte short of 3 MiB is 2.
    EXPECT_EQ(BackupTaskExecute::megabytes(3 * MiB - 1), 2);
}

} // namespace
