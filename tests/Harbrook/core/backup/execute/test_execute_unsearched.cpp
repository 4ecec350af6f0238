// Channels whose search did not reach the end of the plan's window: nothing
// they miss is ever counted done, the plan does not finish, the failure is
// reported once, and a later run searches on and fetches exactly what was
// missed.
#include "execute_support.h"

#include <algorithm>

#include "backup/BackupTaskQuery.h"
#include "database/TaskListDao.h"
#include "log/OperationLog.h"

using namespace exectest;
using harbrook_test::RecorderSim;

namespace {

// Exception log entries with exactly this text.
int exceptionEntries(const QString &text)
{
    std::vector<LOG_INFO> rows;
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    EXPECT_TRUE(searchLog(rows, LOG_TYPE_EXCEPTION, now - 86400, now + 86400));
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [&](const LOG_INFO &row) {
        return row.LogSubType == LOG_SUB_DEVICE_FAILURE && QString::fromUtf8(row.LogContents) == text;
    }));
}

TaskInfoList storedList(int plan)
{
    TaskInfoList items;
    EXPECT_TRUE(selectTaskInfos(items, plan, 1, 0));
    return items;
}

FILE_INFO span(int h1, int m1, int h2, int m2, int64_t size)
{
    FILE_INFO file;
    file.FileStartTime = kvxTime(2024, 5, 1, h1, m1, 0);
    file.FileStopTime = kvxTime(2024, 5, 1, h2, m2, 0);
    file.FileType = 1;
    file.FileSize = size;
    return file;
}

} // namespace

// The search fails (1004) after the first of four recordings; from then on
// every search of the device fails at once. The run fetches the file found
// and searches the channel again and again, but never counts it done nor
// reaches 100 %; the failure is reported and logged once. Once the device
// searches again, the next run goes on from the end of that file and fetches
// exactly the three recordings missed.
TEST_F(ExecuteTest, SearchThatFailsPartWayIsNeverDoneAndGoesOnLater)
{
    RecorderSim sim(R"(
        device nvr1 password=pw1 analog=4
        records nvr1 ch=1 stream=main start=2024-05-01T10:00:00 count=4 length=600 gap=0 size=200000
        fault nvr1 find_fail_after=1
    )");
    ASSERT_TRUE(sim.ok()) << sim.error();
    addOneChannelPlan(sim, kWindowStart, kvxTime(2024, 5, 1, 10, 40, 0));
    const QString failed = QStringLiteral("Get Backup Task Work List Failed.Search Incomplete nvr1_Camera 01");
    const int loggedBefore = exceptionEntries(failed);
    const FILE_INFO first = span(10, 0, 10, 10, 200000);
    {
        BackupTaskExecute task(0, 0, 1);
        SignalLog log;
        log.attach(&task);
        log.onFailure = [&](const QString &) { sim.command("fault nvr1 find_fail_after=0"); };
        TaskRun run(&task);
        ASSERT_TRUE(waitUntil([&]() {
            return storedFile(sim, "nvr1", 1, first).size() == first.FileSize && sim.counters("nvr1").searches >= 4;
        })) << log.failures().join("\n").toStdString();
        EXPECT_FALSE(run.done());
        task.stop();
        ASSERT_TRUE(run.waitDone());
        EXPECT_EQ(log.hundreds(), 0);
        EXPECT_EQ(log.failures(), QStringList{failed});
        for (const Progress &p : log.progress())
            EXPECT_LT(p.itemPercent, 100);
    }
    EXPECT_EQ(exceptionEntries(failed), loggedBefore + 1);
    TaskInfoList list = storedList(0);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].DownloadState, TASK_STATE_SEARCH_INCOMPLETE);
    ASSERT_EQ(list[0].FileList.size(), 1);
    EXPECT_EQ(list[0].FileList[0]->DownloadState, FILE_STATE_DONE);
    EXPECT_TRUE(storedFile(sim, "nvr1", 1, first) == served("nvr1", 1, first));

    // A new run (as after a restart) with the device searching again.
    ASSERT_TRUE(g_dataCenter->reloadTaskLists(0, 1));
    ASSERT_EQ(sim.command("fault nvr1 find_fail_after=-1"), "OK");
    ASSERT_EQ(sim.command("reset nvr1"), "OK");
    BackupTaskExecute task(0, 0, 1);
    SignalLog log;
    log.attach(&task);
    task.execute();

    EXPECT_EQ(log.queryStarts.load(), 0);
    EXPECT_TRUE(log.failures().isEmpty()) << log.failures().join("\n").toStdString();
    EXPECT_EQ(log.hundreds(), 1);
    EXPECT_EQ(sim.counters("nvr1").bytes, 3u * 200000u);
    list = storedList(0);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].DownloadState, TASK_STATE_DONE);
    EXPECT_EQ(list[0].TotalChannelSize, 4 * 200000);
    ASSERT_EQ(list[0].FileList.size(), 4);
    for (int k = 0; k < 4; ++k) {
        const FILE_INFO file = span(10, 10 * k, 10, 10 * k + 10, 200000);
        EXPECT_EQ(timeKey(list[0].FileList[k]->FileStartTime), timeKey(file.FileStartTime)) << k;
        EXPECT_EQ(list[0].FileList[k]->DownloadState, FILE_STATE_DONE) << k;
        EXPECT_TRUE(storedFile(sim, "nvr1", 1, file) == served("nvr1", 1, file)) << k;
    }
}

// A two-channel manual plan whose second device refuses the login while the
// plan is searched: the first channel is fetched, the second is kept as not
// searched, so the plan does not reach 100 %; the refusal is reported and
// logged once, however often the run tries again. The next run searches and
// fetches that channel only.
TEST_F(ExecuteTest, ChannelThatCouldNotBeSearchedKeepsThePlanUnfinished)
{
    RecorderSim sim(R"(
        device nvr1 address=127.0.0.1 password=pw1 analog=4
        device nvr2 address=127.0.0.2 password=pw2 analog=4
        record nvr1 ch=1 stream=main start=2024-05-01T10:00:00 end=2024-05-01T10:10:00 size=200000
        record nvr2 ch=1 stream=main start=2024-05-01T10:20:00 end=2024-05-01T10:30:00 size=300000
        fault nvr2 locked=1
    )");
    ASSERT_TRUE(sim.ok()) << sim.error();
    const int d1 = addDevice(sim, "nvr1", "pw1");
    const int d2 = addDevice(sim, "nvr2", "pw2");
    addManualPlan(0, kWindowStart, kWindowEnd, {PLAN_CHANNEL(d1, 1), PLAN_CHANNEL(d2, 1)});
    const QString refused = QStringLiteral(
        "Get Backup Task Work List Failed.Connect Device nvr2_Camera 01 Error:153 (account locked by the recorder)");
    const int loggedBefore = exceptionEntries(refused);
    const FILE_INFO first = span(10, 0, 10, 10, 200000);
    const FILE_INFO second = span(10, 20, 10, 30, 300000);
    {
        BackupTaskExecute task(0, 0, 1);
        SignalLog log;
        log.attach(&task);
        TaskRun run(&task);
        // The query's three tries, then the run's own searches, three tries each.
        ASSERT_TRUE(waitUntil([&]() {
            return storedFile(sim, "nvr1", 1, first).size() == first.FileSize
                   && sim.counters("nvr2").loginFailures >= 9;
        })) << log.failures().join("\n").toStdString();
        EXPECT_FALSE(run.done());
        task.stop();
        ASSERT_TRUE(run.waitDone());
        EXPECT_EQ(log.hundreds(), 0);
        EXPECT_EQ(log.failures(), QStringList{refused});
    }
    EXPECT_EQ(exceptionEntries(refused), loggedBefore + 1);
    TaskInfoList list = storedList(0);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].CameraIndex, 0);
    EXPECT_EQ(list[0].DownloadState, TASK_STATE_DONE);
    EXPECT_EQ(list[1].CameraIndex, 1);
    EXPECT_EQ(list[1].DownloadState, TASK_STATE_SEARCH_INCOMPLETE);
    EXPECT_TRUE(list[1].FileList.isEmpty());

    ASSERT_TRUE(g_dataCenter->reloadTaskLists(0, 1));
    ASSERT_EQ(sim.command("fault nvr2 locked=0"), "OK");
    ASSERT_EQ(sim.command("reset"), "OK");
    BackupTaskExecute task(0, 0, 1);
    SignalLog log;
    log.attach(&task);
    task.execute();

    EXPECT_TRUE(log.failures().isEmpty()) << log.failures().join("\n").toStdString();
    EXPECT_EQ(log.hundreds(), 1);
    EXPECT_EQ(sim.counters("nvr1").logins, 0u);
    EXPECT_EQ(sim.counters("nvr1").bytes, 0u);
    EXPECT_EQ(sim.counters("nvr2").bytes, 300000u);
    list = storedList(0);
    ASSERT_EQ(list.size(), 2);
    for (const TASK_INFO &item : list)
        EXPECT_EQ(item.DownloadState, TASK_STATE_DONE);
    EXPECT_EQ(list[1].TotalChannelSize, 300000);
    EXPECT_TRUE(storedFile(sim, "nvr2", 1, second) == served("nvr2", 1, second));
}
