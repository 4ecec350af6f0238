// The shared, counted login of the download tasks and the progress figures.
#include "execute_support.h"

#include <climits>
#include <thread>

using namespace exectest;
using harbrook_test::RecorderSim;

namespace {

const KVX_TIME kStart = kvxTime(2024, 5, 1, 10, 0, 0);
const KVX_TIME kEnd = kvxTime(2024, 5, 1, 10, 10, 0);

// True while the session still answers a request.
bool sessionOpen(int32_t loginId)
{
    KVX_CHANNELNAME_CFG cfg;
    uint32_t returned = 0;
    return KVX_GetDVRConfig(loginId, KVX_GET_CHANNEL_NAME, 1, &cfg, sizeof cfg, &returned) != 0;
}

} // namespace

TEST(ExecuteFigures, PercentNeverReachesHundredBeforeTheEnd)
{
    const int64_t MiB = 1048576;
    struct Case {
        int64_t done, total;
        int limit, expected;
    } cases[] = {
        {0, 0, 99, 0},                      // nothing to fetch yet
        {500, 0, 99, 0},
        {1000, 2000, 99, 50},               // below 1 MiB: plain bytes
        {1999, 2000, 99, 99},
        {2000, 2000, 99, 99},               // all fetched, run not ended
        {MiB, MiB * 3 / 2, 99, 66},         // 1.5 MiB: no MB truncation
        {MiB * 3 / 2, MiB * 3 / 2, 99, 99},
        {MiB * 2, MiB * 3 / 2, 99, 99},     // more than announced
        {MiB * 2, MiB * 3 / 2, 100, 100},   // an item may show 100
        {-5, 100, 99, 0},
        {int64_t(1) << 60, (int64_t(1) << 61), 99, 50}, // no overflow in 64 bits
    };
    for (const Case &c : cases)
        EXPECT_EQ(BackupTaskExecute::percent(c.done, c.total, c.limit), c.expected)
            << c.done << " of " << c.total;
    // Megabytes as every size is shown: rounded to the nearest.
    EXPECT_EQ(BackupTaskExecute::megabytes(MiB * 3 / 2 - 1), 1);
    EXPECT_EQ(BackupTaskExecute::megabytes(MiB * 3 / 2), 2);
    EXPECT_EQ(BackupTaskExecute::megabytes(MiB / 2 - 1), 0);
    EXPECT_EQ(BackupTaskExecute::megabytes(int64_t(1) << 60), INT_MAX);
}

// Two tasks connecting to one device at the same time log in once and share
// the session; it ends with the last release, and a second release of the
// same item changes nothing.
TEST_F(ExecuteTest, ConcurrentConnectsShareOneLogin)
{
    RecorderSim sim(kOneRecordingScenario);
    ASSERT_TRUE(sim.ok()) << sim.error();
    const int slot = addDevice(sim, "nvr1", "pw1");
    addManualPlan(0, kStart, kEnd, {PLAN_CHANNEL(slot, 1)});
    addManualPlan(1, kStart, kEnd, {PLAN_CHANNEL(slot, 1)});
    DEVICE_INFO *device = g_dataCenter->device(slot);

    BackupTaskExecute a(0, 0, 1), b(1, 0, 1);
    int idA = -1, idB = -1;
    bool okA = false, okB = false;
    KVX_LOGIN_INFO recordA, recordB;
    std::thread ta([&]() { okA = a.connectDevice(device, &idA, slot, &recordA); });
    std::thread tb([&]() { okB = b.connectDevice(device, &idB, slot, &recordB); });
    ta.join();
    tb.join();

    ASSERT_TRUE(okA && okB);
    EXPECT_EQ(idA, idB);
    EXPECT_EQ(device->LoginHandle, idA);
    EXPECT_EQ(device->LoginShareCount, 2);
    EXPECT_EQ(sim.counters("nvr1").logins, 1u);

    a.releaseDevice(idA, slot);
    a.releaseDevice(idA, slot);
    EXPECT_EQ(device->LoginShareCount, 1);
    EXPECT_TRUE(sessionOpen(idB));
    b.releaseDevice(idB, slot);
    EXPECT_EQ(device->LoginHandle, -1);
    EXPECT_EQ(device->LoginShareCount, 0);
    EXPECT_EQ(sim.counters("nvr1").logouts, 1u);
    EXPECT_EQ(sim.counters("nvr1").sessions, 0);
}

// A reconnect replaces the shared session without closing it under the task
// that still uses it; a task whose stream broke later adopts the new session;
// every session ends with its last user.
TEST_F(ExecuteTest, ReconnectKeepsTheOtherTasksSessionOpen)
{
    RecorderSim sim(kOneRecordingScenario);
    ASSERT_TRUE(sim.ok()) << sim.error();
    const int slot = addDevice(sim, "nvr1", "pw1");
    addManualPlan(0, kStart, kEnd, {PLAN_CHANNEL(slot, 1)});
    addManualPlan(1, kStart, kEnd, {PLAN_CHANNEL(slot, 1)});
    addManualPlan(2, kStart, kEnd, {PLAN_CHANNEL(slot, 1)});
    DEVICE_INFO *device = g_dataCenter->device(slot);
    FILE_INFO file;
    file.FileStartTime = kStart;
    file.FileStopTime = kEnd;

    BackupTaskExecute a(0, 0, 1), b(1, 0, 1), c(2, 0, 1);
    int idA = -1, idB = -1, idC = -1;
    KVX_LOGIN_INFO record;
    ASSERT_TRUE(a.connectDevice(device, &idA, slot, &record));
    ASSERT_TRUE(b.connectDevice(device, &idB, slot, &record));
    ASSERT_TRUE(c.connectDevice(device, &idC, slot, &record));
    const int32_t first = idA;

    int playA = -1;
    ASSERT_TRUE(a.reconnect(&idA, &playA, 1, &file, slot));
    EXPECT_GE(playA, 0);
    EXPECT_NE(idA, first);
    EXPECT_EQ(device->LoginHandle, idA);
    EXPECT_EQ(device->LoginShareCount, 3);
    EXPECT_TRUE(sessionOpen(first)) << "b and c still use the first session";
    EXPECT_EQ(sim.counters("nvr1").sessions, 2);

    // c's stream broke too: it takes the session a made, no new login.
    int playC = -1;
    ASSERT_TRUE(c.reconnect(&idC, &playC, 1, &file, slot));
    EXPECT_EQ(idC, idA);
    EXPECT_EQ(sim.counters("nvr1").logins, 2u);
    EXPECT_TRUE(sessionOpen(first)) << "b still uses the first session";

    KVX_StopPlayBack(playA);
    KVX_StopPlayBack(playC);
    b.releaseDevice(idB, slot);
    EXPECT_FALSE(sessionOpen(first)) << "its last user let it go";
    EXPECT_TRUE(sessionOpen(idA));
    a.releaseDevice(idA, slot);
    EXPECT_TRUE(sessionOpen(idA));
    c.releaseDevice(idC, slot);
    EXPECT_EQ(device->LoginHandle, -1);
    EXPECT_EQ(device->LoginShareCount, 0);
    EXPECT_TRUE(waitUntil([&]() { return sim.counters("nvr1").sessions == 0; }, 5000));
}

// A stop request ends the login tries at the next try; ReconnetNum 0 still
// makes one try.
TEST_F(ExecuteTest, LoginTriesAndStop)
{
    RecorderSim sim(kOneRecordingScenario);
    ASSERT_TRUE(sim.ok()) << sim.error();
    const int slot = addDevice(sim, "nvr1", "wrong");
    addManualPlan(0, kStart, kEnd, {PLAN_CHANNEL(slot, 1)});
    DEVICE_INFO *device = g_dataCenter->device(slot);
    SYSTEM_CONFIG config;
    g_systemConfig->get(&config);
    config.ReconnetNum = 0;
    ASSERT_TRUE(g_systemConfig->set(config));

    BackupTaskExecute task(0, 0, 1);
    int id = -1;
    KVX_LOGIN_INFO record;
    EXPECT_FALSE(task.connectDevice(device, &id, slot, &record));
    EXPECT_EQ(sim.counters("nvr1").loginFailures, 1u);
    EXPECT_EQ(KVX_GetLastError(), KVX_ERR_PASSWORD);

    task.stop();
    EXPECT_FALSE(task.connectDevice(device, &id, slot, &record));
    EXPECT_EQ(sim.counters("nvr1").loginFailures, 1u);
    EXPECT_EQ(device->LoginHandle, -1);
}
