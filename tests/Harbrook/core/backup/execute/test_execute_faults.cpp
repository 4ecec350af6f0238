// The download task against a hostile device: a search that gives up, a
// reconnect while the device refuses logins, and a release while another task
// holds the device's lock through a slow login. (A stream that drips is
// among the broken streams of test_execute_download.cpp.)
#include "execute_support.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "backup/BackupTaskQuery.h"
#include "backup/DeviceLogin.h"
#include "log/OperationLog.h"

using namespace exectest;
using harbrook_test::RecorderSim;

// A device that answers "still searching" for ever: the search gives up, is
// reported and logged (once), and its channel's item stays in the list, not
// done; the run does not finish but searches again at each turn, and once the
// device answers, it fetches the channel and finishes.
TEST_F(ExecuteTest, SearchThatGivesUpIsNeverDoneAndIsSearchedAgain)
{
    RecorderSim sim(R"(
        device nvr1 password=pw1 analog=4
        record nvr1 ch=1 stream=main start=2024-05-01T10:00:00 end=2024-05-01T10:10:00 size=100000
        fault nvr1 find_busy=1000000
    )");
    ASSERT_TRUE(sim.ok()) << sim.error();
    addOneChannelPlan(sim, kWindowStart, kWindowEnd);
    const QString gaveUp = QStringLiteral("Get Backup Task Work List Failed.Search Incomplete nvr1_Camera 01");

    BackupTaskExecute task(0, 0, 1);
    SignalLog log;
    log.attach(&task);
    {
        TaskRun run(&task);
        // By the query, then by the run's own turns at the item.
        ASSERT_TRUE(waitUntil([&]() { return sim.counters("nvr1").searches >= 3; }, 60000))
            << log.failures().join("\n").toStdString();
        EXPECT_FALSE(run.done());
        EXPECT_EQ(log.hundreds(), 0);
        EXPECT_EQ(log.failures(), QStringList{gaveUp});
        EXPECT_EQ(log.failuresContaining("no video to backup"), 0);
        ASSERT_EQ(sim.command("fault nvr1 find_busy=0"), "OK");
        ASSERT_TRUE(run.waitDone(30000));
    }

    EXPECT_EQ(log.queryStarts.load(), 1);
    EXPECT_EQ(log.hundreds(), 1);
    std::vector<LOG_INFO> rows;
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(searchLog(rows, LOG_TYPE_EXCEPTION, now - 86400, now + 86400));
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const LOG_INFO &row) {
        return row.LogSubType == LOG_SUB_DEVICE_FAILURE && QString::fromUtf8(row.LogContents) == gaveUp;
    }));
    FILE_INFO file;
    file.FileStartTime = kWindowStart;
    file.FileStopTime = kvxTime(2024, 5, 1, 10, 10, 0);
    file.FileType = 1;
    file.FileSize = 100000;
    expectStoredAndDone(sim, file);
    ASSERT_EQ(g_dataCenter->m_manualTaskLists[0].size(), 1);
    ASSERT_EQ(g_dataCenter->m_manualTaskLists[0].at(0).FileList.size(), 1);
    EXPECT_EQ(g_dataCenter->m_manualTaskLists[0].at(0).FileList[0]->DownloadState, FILE_STATE_DONE);
}

namespace {

// Tasks a and b of manual plans 0 and 1 share one login to nvr1; file is the
// first ten minutes of its channel 1.
class SharedLoginTest : public ExecuteTest
{
protected:
    void shareOneLogin(RecorderSim &sim)
    {
        slot = addDevice(sim, "nvr1", "pw1");
        addManualPlan(0, kWindowStart, kWindowEnd, {PLAN_CHANNEL(static_cast<int16_t>(slot), 1)});
        addManualPlan(1, kWindowStart, kWindowEnd, {PLAN_CHANNEL(static_cast<int16_t>(slot), 1)});
        device = g_dataCenter->device(static_cast<unsigned>(slot));
        file.FileStartTime = kWindowStart;
        file.FileStopTime = kvxTime(2024, 5, 1, 10, 10, 0);
        KVX_LOGIN_INFO record;
        ASSERT_TRUE(a.connectDevice(device, &idA, slot, &record));
        ASSERT_TRUE(b.connectDevice(device, &idB, slot, &record));
        ASSERT_EQ(idA, idB);
    }

    int slot = -1;
    DEVICE_INFO *device = nullptr;
    FILE_INFO file;
    BackupTaskExecute a{0, 0, 1};
    BackupTaskExecute b{1, 0, 1};
    int idA = -1;
    int idB = -1;
};

} // namespace

// The device drops its sessions and refuses logins. The shared handle still
// names the dropped session, which another task holds; a reconnect never goes
// back to it: every one of its 60 tries is a login of its own.
TEST_F(SharedLoginTest, ReconnectNeverAdoptsTheSessionItLeft)
{
    RecorderSim sim(kOneRecordingScenario);
    ASSERT_TRUE(sim.ok()) << sim.error();
    shareOneLogin(sim);
    const int32_t dropped = idA;
    ASSERT_EQ(sim.command("drop nvr1").substr(0, 2), "OK");
    ASSERT_EQ(sim.command("fault nvr1 login_error=7"), "OK");
    ASSERT_EQ(sim.command("reset nvr1"), "OK");

    int play = -1;
    EXPECT_FALSE(a.reconnect(&idA, &play, 1, &file, slot));
    EXPECT_EQ(sim.counters("nvr1").loginFailures, 60u);
    EXPECT_EQ(device->LoginHandle, dropped) << "b still holds it";

    b.releaseDevice(idB, slot);
    a.releaseDevice(idA, slot);
    EXPECT_EQ(device->LoginHandle, -1);
    EXPECT_EQ(device->LoginShareCount, 0);
}

// A stopping task gives its share back while another task's reconnect holds
// the device's lock through a slow login: it does not wait for that login,
// and its share is settled when the lock is let go (the dropped session ends
// with it).
TEST_F(SharedLoginTest, StoppingTaskReleasesWithoutWaitingForAnotherTasksLogin)
{
    RecorderSim sim(kOneRecordingScenario);
    ASSERT_TRUE(sim.ok()) << sim.error();
    shareOneLogin(sim);
    const int32_t first = idA;
    ASSERT_EQ(sim.command("fault nvr1 login_delay_ms=2000"), "OK");

    int play = -1;
    std::atomic<bool> reconnected{false};
    std::thread reconnecting([&]() { reconnected = a.reconnect(&idA, &play, 1, &file, slot); });
    QMutex *lock = deviceLoginMutex(slot);
    ASSERT_TRUE(waitUntil([&]() {
        if (!lock->tryLock())
            return true;
        lock->unlock();
        return false;
    }));

    b.stop();
    const auto t0 = std::chrono::steady_clock::now();
    b.releaseDevice(idB, slot);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(waited, 1.0) << "the release waited for the other task's login";

    reconnecting.join();
    ASSERT_TRUE(reconnected.load());
    KVX_StopPlayBack(play);
    EXPECT_NE(idA, first);
    EXPECT_EQ(device->LoginHandle, idA);
    EXPECT_EQ(device->LoginShareCount, 1) << "b's share was given back";
    EXPECT_TRUE(waitUntil([&]() { return sim.counters("nvr1").sessions == 1; }, 5000))
        << "the first session ends with b's share";
    a.releaseDevice(idA, slot);
    EXPECT_EQ(device->LoginHandle, -1);
    EXPECT_TRUE(waitUntil([&]() { return sim.counters("nvr1").sessions == 0; }, 5000));
}
