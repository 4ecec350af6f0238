// A recorder that refuses logins: each attempt at an item makes at most
// ReconnetNum logins, a reconnect ends at the recorder's refusal, the next
// attempt comes after a growing pause while the run waits (and says so), a
// stop ends the wait at once, and the failure is reported once.
#include "execute_support.h"

#include <QMutexLocker>

#include <algorithm>
#include <chrono>
#include <thread>

#include "backup/DeviceLogin.h"
#include "log/OperationLog.h"
#include "smtp_test_server.h"

using namespace exectest;
using harbrook_test::RecorderSim;

namespace {

constexpr int64_t kMinute = 60 * 1000;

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

// A clock that never moves: a retry is never due, so only a stop ends the
// wait for it. Sleeps pass in a millisecond.
class FrozenClock : public qrm::ClockSeam
{
public:
    explicit FrozenClock(int64_t now) : m_now(now) {}
    int64_t nowMs() override { return m_now; }
    void sleepMs(int64_t ms) override
    {
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    const int64_t m_now;
};

class RetryTest : public ExecuteTest
{
protected:
    void TearDown() override
    {
        qrm::setClock(nullptr);
        m_instantClock.reset();
        m_frozenClock.reset();
        setMail(false);
        ExecuteTest::TearDown();
    }

    static void setReconnect(int tries)
    {
        SYSTEM_CONFIG config;
        g_systemConfig->get(&config);
        config.ReconnetNum = tries;
        ASSERT_TRUE(g_systemConfig->set(config));
    }

    static void setMail(bool on, uint16_t port = 0)
    {
        SYSTEM_CONFIG config;
        g_systemConfig->get(&config);
        config.IsEnableEmail = on;
        config.EmailWhenBackupException = on;
        config.EmailWhenFinishBackup = 0;
        ASSERT_TRUE(g_systemConfig->set(config));
        if (!on)
            return;
        MAIL_CONFIG mail;
        std::strcpy(mail.SMTPAddr, "127.0.0.1");
        std::strcpy(mail.MailFrom, "quayhold@example.test");
        std::strcpy(mail.MailTo, "ops@example.test");
        mail.SMTPPort = port;
        mail.EncryptionType = 0;
        ASSERT_TRUE(g_mailConfig->set(mail));
    }

    // Sleeps of the engine pass at once (the clock moves by what they wait).
    void useInstantClock()
    {
        m_instantClock.reset(new qrm::FastClock(qrm::nowMs()));
        qrm::setClock(m_instantClock.get());
    }

    void useFrozenClock()
    {
        m_frozenClock.reset(new FrozenClock(qrm::nowMs()));
        qrm::setClock(m_frozenClock.get());
    }

    // The retry times the task announced as it began each wait.
    static void recordWaits(BackupTaskExecute &task, std::vector<int64_t> &waits, std::mutex &mutex)
    {
        QObject::connect(
            &task, &BackupTaskExecute::signalWaitingToRetry, &task,
            [&waits, &mutex](int, int, int, qint64 at) {
                std::lock_guard<std::mutex> lock(mutex);
                waits.push_back(at);
            },
            Qt::DirectConnection);
    }

    std::unique_ptr<qrm::FastClock> m_instantClock;
    std::unique_ptr<FrozenClock> m_frozenClock;
};

} // namespace

TEST(ExecuteRetries, PausesGrowToAQuarterOfAnHour)
{
    const struct {
        int failures;
        int64_t minutes;
    } cases[] = {{1, 1}, {2, 2}, {3, 4}, {4, 8}, {5, 15}, {6, 15}, {1000, 15}};
    for (const auto &c : cases)
        EXPECT_EQ(BackupTaskExecute::retryPauseMs(c.failures), c.minutes * kMinute) << c.failures;
}

// A manual plan over a recorder that refuses the stored password and locks
// the account after three failed logins. Over half an hour the recorder sees
// one attempt of ReconnetNum (7) logins at the start and one after each
// pause (1, 2, 4, 8, 15 minutes), never more; the plan never reaches 100 %,
// the run says it waits, and the failure is reported, logged and mailed
// once. Once the user enters the right password and the recorder unlocks
// the account, the next attempt fetches every recording byte for byte.
TEST_F(RetryTest, RefusedLoginsAreTriedInSpacedAttemptsUntilTheRecorderLetsIn)
{
    SmtpTestServer server{SmtpServerOptions()};
    setMail(true, server.port());
    RecorderSim sim(R"(
        device nvr1 password=pw1 analog=4
        records nvr1 ch=1 stream=main start=2024-05-01T10:00:00 count=2 length=600 gap=300 size=150000
        fault nvr1 lock_after=3
    )");
    ASSERT_TRUE(sim.ok()) << sim.error();
    setReconnect(7);
    const int slot = addDevice(sim, "nvr1", "wrong");
    addManualPlan(0, kWindowStart, kWindowEnd, {PLAN_CHANNEL(static_cast<int16_t>(slot), 1)});
    const QString locked = QStringLiteral(
        "Get Backup Task Work List Failed.Connect Device nvr1_Camera 01 Error:153 (account locked by the recorder)");
    const int loggedBefore = exceptionEntries(locked);
    useInstantClock();

    BackupTaskExecute task(0, 0, 1);
    SignalLog log;
    log.attach(&task);
    std::vector<int64_t> waits;
    std::mutex waitsMutex;
    recordWaits(task, waits, waitsMutex);
    const int64_t start = qrm::nowMs();
    TaskRun run(&task);
    ASSERT_TRUE(waitUntil([&]() { return qrm::nowMs() - start >= 30 * kMinute; }, 60000));

    // The attempts begin at most at 0, 1, 3, 7, 15 and 30 minutes.
    const uint64_t refused = sim.counters("nvr1").loginFailures;
    EXPECT_GE(refused, 5u * 7u);
    EXPECT_LE(refused, 6u * 7u);
    EXPECT_EQ(sim.counters("nvr1").logins, 0u);
    EXPECT_FALSE(run.done());
    EXPECT_EQ(log.hundreds(), 0);
    EXPECT_EQ(log.failures(), QStringList{locked});
    EXPECT_EQ(exceptionEntries(locked), loggedBefore + 1);
    {
        std::lock_guard<std::mutex> lock(waitsMutex);
        ASSERT_GE(waits.size(), 4u);
        // Each pause is at least twice the one before (an attempt itself
        // takes its seven one-second tries).
        for (size_t k = 1; k < 4; ++k)
            EXPECT_GE(waits[k] - waits[k - 1], BackupTaskExecute::retryPauseMs(static_cast<int>(k) + 1)) << k;
    }
    EXPECT_TRUE(server.waitForMails(2, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(server.mails().size(), 2u) << "the refusal and the failed connection, each mailed once";

    // The user enters the right password; the recorder unlocks the account.
    {
        QMutexLocker lock(deviceLoginMutex(slot));
        std::snprintf(g_dataCenter->m_devices[slot].Password, sizeof g_dataCenter->m_devices[slot].Password, "pw1");
    }
    ASSERT_EQ(sim.command("fault nvr1 locked=0 lock_after=0"), "OK");
    ASSERT_TRUE(run.waitDone(60000));
    EXPECT_EQ(log.hundreds(), 1);
    EXPECT_EQ(log.failures(), QStringList{locked});
    for (int k = 0; k < 2; ++k) {
        FILE_INFO file;
        file.FileStartTime = kvxTime(2024, 5, 1, 10, 15 * k, 0);
        file.FileStopTime = kvxTime(2024, 5, 1, 10, 15 * k + 10, 0);
        file.FileType = 1;
        file.FileSize = 150000;
        const QByteArray stored = storedFile(sim, "nvr1", 1, file);
        EXPECT_EQ(stored.size(), 150000) << k;
        EXPECT_TRUE(stored == served("nvr1", 1, file)) << k;
    }
}

// A stream breaks and, as the task reconnects, the recorder refuses the
// account: the reconnect ends at that refusal (one login, not 60), the
// refusal is named, and the item waits for its next attempt, which fetches
// the file once the recorder lets the account in again.
TEST_F(RetryTest, AReconnectEndsAtTheRecordersRefusal)
{
    RecorderSim sim(R"(
        device nvr1 password=pw1 analog=4
        record nvr1 ch=1 stream=main start=2024-05-01T10:00:00 end=2024-05-01T10:10:00 size=600000
        fault nvr1 break_at=50
    )");
    ASSERT_TRUE(sim.ok()) << sim.error();
    addOneChannelPlan(sim, kWindowStart, kWindowEnd);
    const FILE_INFO file = addItem(sim, 0, 0, "nvr1", 1, kWindowStart, kvxTime(2024, 5, 1, 10, 10, 0));

    BackupTaskExecute task(0, 0, 1);
    SignalLog log;
    log.attach(&task);
    std::atomic<uint64_t> refusedWhenReported{0};
    log.onFailure = [&](const QString &text) {
        if (text.startsWith("Download File Exceptional"))
            sim.command("fault nvr1 locked=1 break_at=-1");
        else if (text.startsWith("Reconnect "))
            refusedWhenReported = sim.counters("nvr1").loginFailures;
    };
    std::vector<int64_t> waits;
    std::mutex waitsMutex;
    recordWaits(task, waits, waitsMutex);
    QObject::connect(
        &task, &BackupTaskExecute::signalWaitingToRetry, &task,
        [&sim](int, int, int, qint64) { sim.command("fault nvr1 locked=0"); }, Qt::DirectConnection);
    TaskRun run(&task);
    ASSERT_TRUE(run.waitDone(60000));

    EXPECT_EQ(refusedWhenReported.load(), 1u);
    EXPECT_EQ(sim.counters("nvr1").loginFailures, 1u);
    EXPECT_EQ(log.failures(), QStringList({"Download File Exceptional.Reconnect nvr1_Camera 01",
                                           "Reconnect nvr1_Camera 01 Failed. Error:153 (account locked by the "
                                           "recorder)"}));
    EXPECT_EQ(waits.size(), 1u);
    EXPECT_EQ(log.hundreds(), 1);
    expectStoredAndDone(sim, file);
}

// While the run waits for a failing item's next attempt, a stop and a quit
// (the window's end, the program's exit) end the run at once; the clock
// never lets the retry come due, so nothing else could.
TEST_F(RetryTest, StopAndQuitEndTheWaitForARetry)
{
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit" : "stop");
        clearStore();
        qrm::setClock(m_clock.get());
        RecorderSim sim(kOneRecordingScenario);
        ASSERT_TRUE(sim.ok()) << sim.error();
        setReconnect(2);
        const int slot = addDevice(sim, "nvr1", "wrong");
        addManualPlan(0, kWindowStart, kWindowEnd, {PLAN_CHANNEL(static_cast<int16_t>(slot), 1)});
        addItem(sim, 0, 0, "nvr1", 1, kWindowStart, kvxTime(2024, 5, 1, 10, 10, 0));
        useFrozenClock();

        BackupTaskExecute task(0, 0, 1);
        std::vector<int64_t> waits;
        std::mutex waitsMutex;
        recordWaits(task, waits, waitsMutex);
        TaskRun run(&task);
        ASSERT_TRUE(waitUntil([&]() {
            std::lock_guard<std::mutex> lock(waitsMutex);
            return !waits.empty();
        }));
        if (quit)
            task.quit();
        else
            task.stop();
        ASSERT_TRUE(run.waitDone(20000));
        EXPECT_EQ(sim.counters("nvr1").loginFailures, 2u);
    }
}

// A stored item whose channel entry is out of range is never fetched and has
// no retry state of its own: while a failing item waits for its next
// attempt, the run waits too (and says so) instead of going round the list
// without a pause.
TEST_F(RetryTest, AnItemOutOfRangeDoesNotTurnTheWaitIntoASpin)
{
    RecorderSim sim(kOneRecordingScenario);
    ASSERT_TRUE(sim.ok()) << sim.error();
    setReconnect(1);
    const int slot = addDevice(sim, "nvr1", "wrong");
    addManualPlan(0, kWindowStart, kWindowEnd, {PLAN_CHANNEL(static_cast<int16_t>(slot), 1)});
    addItem(sim, 0, 0, "nvr1", 1, kWindowStart, kvxTime(2024, 5, 1, 10, 10, 0));
    addItem(sim, 0, -1, "nvr1", 1, kWindowStart, kvxTime(2024, 5, 1, 10, 10, 0));
    useFrozenClock();

    BackupTaskExecute task(0, 0, 1);
    std::vector<int64_t> waits;
    std::mutex waitsMutex;
    recordWaits(task, waits, waitsMutex);
    TaskRun run(&task);
    const bool waited = waitUntil([&]() {
        std::lock_guard<std::mutex> lock(waitsMutex);
        return !waits.empty();
    });
    task.stop();
    ASSERT_TRUE(run.waitDone(20000));
    EXPECT_TRUE(waited);
    EXPECT_EQ(sim.counters("nvr1").loginFailures, 1u);
}
