// End-to-end runs of the download task against recorder-sim and the real
// storage library.
#include "execute_support.h"

#include <QPointer>

#include <algorithm>
#include <thread>

#include "ThreadManager.h"
#include "log/OperationLog.h"

using namespace exectest;
using harbrook_test::RecorderSim;

namespace {

::testing::Environment *const g_environment = ::testing::AddGlobalTestEnvironment(new ProgramFolder);

} // namespace

// A manual plan of three channels on two devices, recordings crossing both
// edges of its window: the run searches, then stores exactly the clipped spans.
TEST_F(ExecuteTest, ManualPlanStoresClippedSpansAndFinishesOnce)
{
    RecorderSim sim(R"(
        device nvr1 address=127.0.0.1 password=pw1 analog=4
        device nvr2 address=127.0.0.2 password=pw2 analog=4
        record nvr1 ch=1 stream=main start=2024-05-01T09:50:00 end=2024-05-01T10:10:00 size=1200000
        record nvr1 ch=1 stream=main start=2024-05-01T10:20:00 end=2024-05-01T10:30:00 size=300000
        record nvr1 ch=2 stream=main start=2024-05-01T10:50:00 end=2024-05-01T11:10:00 size=2400000
        record nvr2 ch=3 stream=main start=2024-05-01T09:00:00 end=2024-05-01T12:00:00 size=3600000
    )");
    ASSERT_TRUE(sim.ok()) << sim.error();
    const int d1 = addDevice(sim, "nvr1", "pw1");
    const int d2 = addDevice(sim, "nvr2", "pw2");
    addManualPlan(0, kWindowStart, kWindowEnd, {PLAN_CHANNEL(d1, 1), PLAN_CHANNEL(d1, 2), PLAN_CHANNEL(d2, 3)});

    BackupTaskExecute task(0, 0, 1);
    SignalLog log;
    log.attach(&task);
    // Count only the task's own logins, not the query's.
    log.onQueryEnd = [&]() { sim.command("reset"); };
    std::atomic<int64_t> maxSessions{0};
    log.onProgress = [&]() {
        const int64_t open = std::max(sim.counters("nvr1").sessions, sim.counters("nvr2").sessions);
        int64_t seen = maxSessions.load();
        while (open > seen && !maxSessions.compare_exchange_weak(seen, open)) {
        }
    };
    task.execute();

    EXPECT_EQ(log.queryStarts.load(), 1);
    EXPECT_TRUE(log.failures().isEmpty()) << log.failures().join("\n").toStdString();

    // Progress rises and only the last report carries 100.
    const std::vector<Progress> progress = log.progress();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(log.hundreds(), 1);
    EXPECT_EQ(progress.back().planPercent, 100);
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_GE(progress[i].planPercent, progress[i - 1].planPercent) << "report " << i;

    // The database holds every item and file as done.
    ASSERT_TRUE(g_dataCenter->reloadTaskLists(0, 1));
    const TaskInfoList &list = g_dataCenter->m_manualTaskLists[0];
    ASSERT_EQ(list.size(), 3);
    struct Expected {
        int entry;
        std::string device;
        int channel;
        std::vector<std::pair<KVX_TIME, KVX_TIME>> spans;
    };
    const std::vector<Expected> expected = {
        {0, "nvr1", 1, {{kWindowStart, kvxTime(2024, 5, 1, 10, 10, 0)},
                        {kvxTime(2024, 5, 1, 10, 20, 0), kvxTime(2024, 5, 1, 10, 30, 0)}}},
        {1, "nvr1", 2, {{kvxTime(2024, 5, 1, 10, 50, 0), kWindowEnd}}},
        {2, "nvr2", 3, {{kWindowStart, kWindowEnd}}},
    };
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.device + " channel " + std::to_string(e.channel));
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const TASK_INFO &item) { return item.CameraIndex == e.entry; });
        ASSERT_NE(it, list.end());
        EXPECT_EQ(it->DownloadState, TASK_STATE_DONE);
        ASSERT_EQ(it->FileList.size(), static_cast<int>(e.spans.size()));
        for (size_t k = 0; k < e.spans.size(); ++k) {
            const FILE_INFO &file = *it->FileList.at(static_cast<int>(k));
            EXPECT_EQ(file.DownloadState, FILE_STATE_DONE);
            EXPECT_EQ(timeKey(file.FileStartTime), timeKey(e.spans[k].first));
            EXPECT_EQ(timeKey(file.FileStopTime), timeKey(e.spans[k].second));
            const QByteArray stored = storedFile(sim, e.device, e.channel, file);
            EXPECT_EQ(stored.size(), file.FileSize);
            EXPECT_TRUE(stored == served(e.device, e.channel, file)) << "file " << k;
        }
    }

    // Downloads log in once per item, never hold two sessions to one device
    // at once, and leave none open.
    EXPECT_EQ(sim.counters("nvr1").logins, 2u);
    EXPECT_EQ(sim.counters("nvr2").logins, 1u);
    EXPECT_LE(maxSessions.load(), 1);
    EXPECT_EQ(sim.counters("nvr1").sessions, 0);
    EXPECT_EQ(sim.counters("nvr2").sessions, 0);
    EXPECT_EQ(g_dataCenter->m_devices[d1].LoginHandle, -1);
    EXPECT_EQ(g_dataCenter->m_devices[d1].LoginShareCount, 0);
}

// A stream that breaks half-way, or that drips from half-way on (one byte a
// second: each byte comes in time, the frame never does), is reported,
// reconnected and fetched again from its start: the stored file is whole and
// its bytes count once.
TEST_F(ExecuteTest, BrokenStreamReconnectsAndCompletesOnce)
{
    for (const char *fault : {"break_at=50", "drip_at=50 drip_ms=1000"}) {
        SCOPED_TRACE(fault);
        clearStore();
        RecorderSim sim(R"(
            device nvr1 password=pw1 analog=4
            record nvr1 ch=1 stream=main start=2024-05-01T10:00:00 end=2024-05-01T10:30:00 size=3145728
        )");
        ASSERT_TRUE(sim.ok()) << sim.error();
        ASSERT_EQ(sim.command(std::string("fault nvr1 ") + fault), "OK");
        addOneChannelPlan(sim, kWindowStart, kWindowEnd);
        const FILE_INFO file = addItem(sim, 0, 0, "nvr1", 1, kWindowStart, kvxTime(2024, 5, 1, 10, 30, 0));

        BackupTaskExecute task(0, 0, 1);
        SignalLog log;
        log.attach(&task);
        log.onFailure = [&](const QString &) { sim.command("fault nvr1 break_at=-1 drip_at=-1"); };
        TaskRun run(&task);
        ASSERT_TRUE(run.waitDone(30000)) << "the device held the run";

        EXPECT_EQ(log.failuresContaining("Download File Exceptional.Reconnect nvr1_Camera 01"), 1)
            << log.failures().join("\n").toStdString();
        EXPECT_EQ(log.hundreds(), 1);
        // 3 MiB fetched: the broken half was taken back, so the plan counts 3 MB.
        EXPECT_EQ(log.progress().back().planMB, 3);
        expectStoredAndDone(sim, file);
        EXPECT_TRUE(waitUntil([&]() { return sim.counters("nvr1").sessions == 0; }, 5000));
    }
}

// One device refuses the password: the other device's channel is fetched,
// the failed item stays in the list, not done, and is tried again after a
// pause; its failure is reported once however often it is tried.
TEST_F(ExecuteTest, WrongPasswordOnOneDeviceDoesNotStopTheOther)
{
    RecorderSim sim(R"(
        device nvr1 address=127.0.0.1 password=pw1 analog=4
        device nvr2 address=127.0.0.2 password=right analog=4
        record nvr1 ch=1 stream=main start=2024-05-01T10:00:00 end=2024-05-01T10:10:00 size=100000
        record nvr2 ch=1 stream=main start=2024-05-01T10:00:00 end=2024-05-01T10:10:00 size=100000
    )");
    ASSERT_TRUE(sim.ok()) << sim.error();
    const int d1 = addDevice(sim, "nvr1", "pw1");
    const int d2 = addDevice(sim, "nvr2", "wrong");
    addManualPlan(0, kWindowStart, kWindowEnd, {PLAN_CHANNEL(d2, 1), PLAN_CHANNEL(d1, 1)});
    addItem(sim, 0, 0, "nvr2", 1, kWindowStart, kvxTime(2024, 5, 1, 10, 10, 0));
    const FILE_INFO good = addItem(sim, 0, 1, "nvr1", 1, kWindowStart, kvxTime(2024, 5, 1, 10, 10, 0));

    BackupTaskExecute task(0, 0, 1);
    SignalLog log;
    log.attach(&task);
    {
        TaskRun run(&task);
        // The failing item is retried after the good one, for as long as the
        // run goes on: three attempts of three tries.
        ASSERT_TRUE(waitUntil([&]() { return sim.counters("nvr2").loginFailures >= 9; }));
        task.stop();
        ASSERT_TRUE(run.waitDone());
    }

    EXPECT_EQ(log.failures(),
              QStringList({"Skip Download nvr2_Camera 01",
                           "Connect Device nvr2 Failed. Error:1 (wrong user name or password)"}));
    EXPECT_EQ(log.hundreds(), 0);
    EXPECT_TRUE(storedFile(sim, "nvr1", 1, good) == served("nvr1", 1, good));
    EXPECT_EQ(sim.counters("nvr2").logins, 0u);
    EXPECT_EQ(sim.counters("nvr1").sessions, 0);

    ASSERT_TRUE(g_dataCenter->reloadTaskLists(0, 1));
    const TaskInfoList &list = g_dataCenter->m_manualTaskLists[0];
    ASSERT_EQ(list.size(), 2);
    for (const TASK_INFO &item : list)
        EXPECT_EQ(item.DownloadState, item.CameraIndex == 1 ? TASK_STATE_DONE : TASK_STATE_NEW);
}

// Storage faults: opens that fail are retried (one disk notice), and a file
// with failed writes is neither marked done nor counted; it is fetched again.
TEST_F(ExecuteTest, StorageFaultsAreRetriedAndFailedWritesAreNotDone)
{
    RecorderSim sim(R"(
        device nvr1 password=pw1 analog=4
        record nvr1 ch=1 stream=main start=2024-05-01T10:00:00 end=2024-05-01T10:30:00 size=8388608
    )");
    ASSERT_TRUE(sim.ok()) << sim.error();
    addOneChannelPlan(sim, kWindowStart, kWindowEnd);
    const FILE_INFO file = addItem(sim, 0, 0, "nvr1", 1, kWindowStart, kvxTime(2024, 5, 1, 10, 30, 0));

    auto faulty = std::make_shared<FaultyStorage>(m_storage);
    faulty->openFailures = 3;
    faulty->writeFailures = 12;
    g_storage.reset(faulty);

    // Storage exception entries "Disk cannot be writen." in the operation log.
    auto diskEntries = [] {
        std::vector<LOG_INFO> rows;
        const int64_t now = QDateTime::currentSecsSinceEpoch();
        searchLog(rows, LOG_TYPE_EXCEPTION, now - 86400, now + 86400);
        return std::count_if(rows.begin(), rows.end(), [](const LOG_INFO &row) {
            return row.LogSubType == LOG_SUB_STORAGE_WRITE_ERROR
                   && QString::fromUtf8(row.LogContents) == QLatin1String("Disk cannot be writen.");
        });
    };
    const auto diskEntriesBefore = diskEntries();

    BackupTaskExecute task(0, 0, 1);
    SignalLog log;
    log.attach(&task);
    task.execute();

    // Three failed opens, then the first attempt with failed writes (the
    // device client hands the stream on in runs of up to 256 KiB: the first
    // attempt has well over 12 of them), then a clean second attempt.
    EXPECT_EQ(faulty->opens.load(), 5);
    EXPECT_EQ(faulty->failedWrites.load(), 12);
    EXPECT_EQ(log.fileStarts.load(), 1 + 2 + 1) << "item prepared twice, a file start per attempt";
    EXPECT_EQ(log.failuresContaining("Disk cannot be writen."), 1);
    // The error panel's notice is a storage exception entry too.
    EXPECT_EQ(diskEntries(), diskEntriesBefore + 1);
    EXPECT_EQ(log.hundreds(), 1);
    EXPECT_EQ(log.progress().back().planMB, 8);
    const QByteArray stored = storedFile(sim, "nvr1", 1, file);
    EXPECT_EQ(stored.size(), file.FileSize);
    EXPECT_TRUE(stored == served("nvr1", 1, file));
    ASSERT_TRUE(g_dataCenter->reloadTaskLists(0, 1));
    EXPECT_EQ(g_dataCenter->m_manualTaskLists[0].at(0).DownloadState, TASK_STATE_DONE);
}

TEST_F(ExecuteTest, FileWithFailedWritesStaysNotDone)
{
    RecorderSim sim(R"(
        device nvr1 password=pw1 analog=4
        record nvr1 ch=1 stream=main start=2024-05-01T10:00:00 end=2024-05-01T10:30:00 size=2097152
    )");
    ASSERT_TRUE(sim.ok()) << sim.error();
    addOneChannelPlan(sim, kWindowStart, kWindowEnd);
    addItem(sim, 0, 0, "nvr1", 1, kWindowStart, kvxTime(2024, 5, 1, 10, 30, 0));

    auto faulty = std::make_shared<FaultyStorage>(m_storage);
    faulty->writeFailures = -1;
    g_storage.reset(faulty);

    BackupTaskExecute task(0, 0, 1);
    SignalLog log;
    log.attach(&task);
    runUntilFileStarts(task, log, 4);
    EXPECT_EQ(log.hundreds(), 0);
    for (const Progress &p : log.progress())
        EXPECT_LE(p.planPercent, 99);
    EXPECT_EQ(g_dataCenter->m_manualTaskLists[0].at(0).DownloadState, TASK_STATE_NEW);
    EXPECT_EQ(g_dataCenter->m_manualTaskLists[0].at(0).FileList.at(0)->DownloadState, FILE_STATE_NEW);
    ASSERT_TRUE(g_dataCenter->reloadTaskLists(0, 1));
    EXPECT_EQ(g_dataCenter->m_manualTaskLists[0].at(0).FileList.at(0)->DownloadState, FILE_STATE_NEW);
}

// Main and sub-stream plans play back with the stream in the condition; an
// adaptive plan lets the device choose; an unknown stream type starts no
// playback, and its reconnect starts none either.
TEST_F(ExecuteTest, PlaybackFollowsThePlansStreamType)
{
    struct Case {
        int planStream;
        int channel;
        int servedStream; // -1: nothing can be played
    } cases[] = {{0, 1, 0}, {1, 1, 1}, {2, 2, 1}, {3, 1, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE("plan stream " + std::to_string(c.planStream));
        clearStore();
        RecorderSim sim(R"(
            device nvr1 password=pw1 analog=4
            record nvr1 ch=1 stream=main start=2024-05-01T10:00:00 end=2024-05-01T10:10:00 size=300000
            record nvr1 ch=1 stream=sub start=2024-05-01T10:00:00 end=2024-05-01T10:10:00 size=120000
            record nvr1 ch=2 stream=sub start=2024-05-01T10:00:00 end=2024-05-01T10:10:00 size=90000
        )");
        ASSERT_TRUE(sim.ok()) << sim.error();
        const int d1 = addDevice(sim, "nvr1", "pw1");
        addManualPlan(0, kWindowStart, kWindowEnd, {PLAN_CHANNEL(d1, c.channel)}, c.planStream);
        const FILE_INFO file = addItem(sim, 0, 0, "nvr1", c.channel, kWindowStart, kvxTime(2024, 5, 1, 10, 10, 0),
                                       std::max(c.servedStream, 0));
        BackupTaskExecute task(0, 0, 1);
        SignalLog log;
        log.attach(&task);
        if (c.servedStream >= 0) {
            task.execute();
            EXPECT_EQ(log.hundreds(), 1);
            EXPECT_TRUE(storedFile(sim, "nvr1", c.channel, file) == served("nvr1", c.channel, file, c.servedStream));
        } else {
            TaskRun run(&task);
            ASSERT_TRUE(waitUntil([&]() { return log.failuresContaining("Reconnect nvr1_Camera 01 Failed.") >= 1; }));
            task.stop();
            ASSERT_TRUE(run.waitDone());
            EXPECT_EQ(log.failuresContaining("Download File Exceptional.Reconnect nvr1_Camera 01"), 1);
            EXPECT_EQ(sim.counters("nvr1").playbacks, 0);
            EXPECT_TRUE(storedFile(sim, "nvr1", c.channel, file).isEmpty());
        }
        EXPECT_TRUE(waitUntil([&]() { return sim.counters("nvr1").sessions == 0; }, 5000));
    }
}

// Without a storage object a run does not log in; it waits until storage is
// there again and then fetches the item.
TEST_F(ExecuteTest, RunWaitsForStorageBeforeLoggingIn)
{
    RecorderSim sim(kOneRecordingScenario);
    ASSERT_TRUE(sim.ok()) << sim.error();
    addOneChannelPlan(sim, kWindowStart, kWindowEnd);
    const FILE_INFO file = addItem(sim, 0, 0, "nvr1", 1, kWindowStart, kvxTime(2024, 5, 1, 10, 10, 0));
    g_storage.reset();

    BackupTaskExecute task(0, 0, 1);
    SignalLog log;
    log.attach(&task);
    TaskRun run(&task);
    // Many one-second checks pass on the fast clock.
    const int64_t from = qrm::nowMs();
    ASSERT_TRUE(waitUntil([&]() { return qrm::nowMs() - from > 20000; }));
    EXPECT_FALSE(run.done());
    EXPECT_EQ(sim.counters("nvr1").logins, 0u);
    EXPECT_TRUE(log.failures().isEmpty());

    g_storage.reset(m_storage);
    ASSERT_TRUE(run.waitDone());
    EXPECT_EQ(log.hundreds(), 1);
    EXPECT_TRUE(storedFile(sim, "nvr1", 1, file) == served("nvr1", 1, file));
}

// A stop request ends the run promptly wherever it waits, leaves no 100
// and no file in the downloading state.
TEST_F(ExecuteTest, StopEndsEveryWaitPromptly)
{
    enum Where { Search, LoginRetries, Streaming, StorageRetries };
    for (Where where : {Search, LoginRetries, Streaming, StorageRetries}) {
        SCOPED_TRACE("case " + std::to_string(where));
        clearStore();
        RecorderSim sim(R"(
            device nvr1 password=pw1 analog=4
            record nvr1 ch=1 stream=main start=2024-05-01T10:00:00 end=2024-05-01T10:30:00 size=4194304
            fault nvr1 find_busy=1000000 stall_at=50
        )");
        ASSERT_TRUE(sim.ok()) << sim.error();
        SYSTEM_CONFIG config;
        g_systemConfig->get(&config);
        config.ReconnetNum = 100000;
        ASSERT_TRUE(g_systemConfig->set(config));
        // Streaming: limited to 8 kB/s, and the stream stalls half-way (the
        // limit alone can come too late: the device sends at full speed until
        // the command arrives).
        const int d1 = addDevice(sim, "nvr1", where == LoginRetries ? "wrong" : "pw1", where == Streaming ? 8 : -1);
        addManualPlan(0, kWindowStart, kWindowEnd, {PLAN_CHANNEL(d1, 1)});
        if (where != Search)
            addItem(sim, 0, 0, "nvr1", 1, kWindowStart, kvxTime(2024, 5, 1, 10, 30, 0));
        auto faulty = std::make_shared<FaultyStorage>(m_storage);
        if (where == StorageRetries)
            faulty->openFailures = -1;
        g_storage.reset(faulty);

        BackupTaskExecute task(0, 0, 1);
        SignalLog log;
        log.attach(&task);
        TaskRun run(&task);
        switch (where) {
        case Search:
            ASSERT_TRUE(waitUntil([&]() { return log.queryStarts.load() == 1 && sim.counters("nvr1").searches > 0; }));
            break;
        case LoginRetries:
            ASSERT_TRUE(waitUntil([&]() { return sim.counters("nvr1").loginFailures >= 2; }));
            break;
        case Streaming:
            ASSERT_TRUE(waitUntil([&]() { return log.progress().size() >= 3; }));
            break;
        case StorageRetries:
            ASSERT_TRUE(waitUntil([&]() { return faulty->opens.load() >= 3; }));
            break;
        }
        task.stop();
        EXPECT_TRUE(run.waitDone(15000));
        EXPECT_EQ(log.hundreds(), 0);
        for (const TASK_INFO &item : g_dataCenter->m_manualTaskLists[0])
            for (const FILE_INFO *file : item.FileList)
                EXPECT_EQ(file->DownloadState, FILE_STATE_NEW);
        if (where == StorageRetries) {
            EXPECT_EQ(faulty->closes.load(), 0);
        }
        EXPECT_TRUE(waitUntil([&]() { return sim.counters("nvr1").sessions == 0; }, 5000));
    }
}

// A quit outlives the reset at the start of a run: a task told to quit while
// it waited for its turn never searches, logs in or reports.
TEST_F(ExecuteTest, QuitTaskNeverRuns)
{
    RecorderSim sim(kOneRecordingScenario);
    ASSERT_TRUE(sim.ok()) << sim.error();
    addOneChannelPlan(sim, kWindowStart, kWindowEnd);

    BackupTaskExecute task(0, 0, 1);
    task.setNeedQuery(true);
    SignalLog log;
    log.attach(&task);
    task.quit();
    task.reset();
    task.execute();

    EXPECT_TRUE(task.isFinished());
    EXPECT_EQ(log.queryStarts.load(), 0);
    EXPECT_TRUE(log.progress().empty());
    EXPECT_EQ(sim.counters("nvr1").logins, 0u);
    EXPECT_EQ(sim.counters("nvr1").searches, 0u);
}

// The scheduler deletes a quit task once its execute returns; the quit
// call that waits for it (processing events) must not touch it afterwards.
TEST_F(ExecuteTest, QuitWhileTheSchedulerDeletesTheTask)
{
    RecorderSim sim(R"(
        device nvr1 password=pw1 analog=4
        record nvr1 ch=1 stream=main start=2024-05-01T10:00:00 end=2024-05-01T10:30:00 size=4194304
        fault nvr1 stall_at=50
    )");
    ASSERT_TRUE(sim.ok()) << sim.error();
    // The stream stalls half-way, so the run is still going when it is quit.
    const int d1 = addDevice(sim, "nvr1", "pw1", 8);
    addManualPlan(0, kWindowStart, kWindowEnd, {PLAN_CHANNEL(d1, 1)});
    addItem(sim, 0, 0, "nvr1", 1, kWindowStart, kvxTime(2024, 5, 1, 10, 30, 0));

    ThreadManager scheduler;
    scheduler.init(1);
    auto *task = new BackupTaskExecute(0, 0, 1);
    QPointer<BackupTaskExecute> guard(task);
    std::atomic<int> progress{0};
    QObject::connect(
        task, &BackupTaskExecute::signalBackupProgress, task, [&]() { ++progress; }, Qt::DirectConnection);
    scheduler.addTask(task);
    ASSERT_EQ(scheduler.start(task), 1);
    ASSERT_TRUE(waitUntil([&]() { return progress.load() >= 2; }));

    task->taskState = BaseTask::StateQuit;
    task->quit();
    EXPECT_TRUE(waitUntil([&]() { return guard.isNull(); }));
    EXPECT_TRUE(waitUntil([&]() { return sim.counters("nvr1").sessions == 0; }, 5000));
}
