// The schedule control thread against a copy of the shipped database, with a
// test clock that lets hours pass in milliseconds and holds time at chosen
// moments, and (end to end) against recorder-sim on loopback.
#include "backup/AutoBackupControlThread.h"

#include "database/TaskListDao.h"
#include "datacenter/DataCenter.h"
#include "settings/settings.h"

#include "cipher/StringCipher.h"
#include "db/CSQLite3DB.h"
#include "korvex.h"
#include "qrm_clock.h"
#include "recorder_sim_fixture.h"
#include "program_folder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

// Readable values in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Local times of the tests are UTC, so no day has a daylight-saving step.
const bool g_utc = [] {
    setenv("TZ", "UTC", 1);
    tzset();
    return true;
}();

const int kPlan = 3;
const int kUnusedDevice = 1000;
const char kPlanName[] = "Night plan";

// A temporary program folder with a copy of the shipped database.
class ProgramFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_dir.reset(new QTemporaryDir);
        ASSERT_TRUE(m_dir->isValid());
        ASSERT_TRUE(harbrook_test::setUpProgramFolder(m_dir->path()));
        // Saving the settings enciphers their secrets.
        swapCipherKey(CipherKey{"control key 16 b", "control iv 16 by"});
        ASSERT_TRUE(CSQLite3DB::instance()->isOpen());
        ASSERT_EQ(KVX_Init(), 1);
    }
    void TearDown() override { KVX_Cleanup(); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

::testing::Environment *const g_folder = ::testing::AddGlobalTestEnvironment(new ProgramFolder);

// A clock whose time moves only while threads sleep on it, and never past a
// limit that the test sets: a thread that wants to sleep beyond the limit is
// "held" there (its sleep returns after a real millisecond without moving
// time), so the test can look at the state at that moment.
class HeldClock : public qrm::ClockSeam
{
public:
    explicit HeldClock(int64_t startMs) : m_now(startMs), m_limit(startMs) {}

    int64_t nowMs() override { return m_now.load(); }

    void sleepMs(int64_t ms) override
    {
        if (ms <= 0) {
            std::this_thread::yield();
            return;
        }
        int64_t current = m_now.load();
        for (;;) {
            const int64_t limit = m_limit.load();
            if (current >= limit) {
                m_heldAt.store(limit);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return;
            }
            if (m_now.compare_exchange_weak(current, std::min(current + ms, limit)))
                break;
        }
        std::this_thread::yield();
    }

    // Lets time run up to the moment and waits until a sleeper is held there.
    bool runTo(int64_t ms)
    {
        m_limit.store(ms);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (m_heldAt.load() == ms && m_now.load() == ms) {
                // Held twice in a row: the sleeper is idle at the limit.
                m_heldAt.store(-1);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                if (m_heldAt.load() == ms)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Moves time at once (forward), limit included.
    void jumpTo(int64_t ms)
    {
        m_limit.store(ms);
        m_now.store(ms);
    }

private:
    std::atomic<int64_t> m_now;
    std::atomic<int64_t> m_limit;
    std::atomic<int64_t> m_heldAt{-1};
};

int64_t at(const QDate &day, const QTime &time)
{
    return QDateTime(day, time).toMSecsSinceEpoch();
}

// A thread that keeps its notices and records what the list mutexes looked
// like when it sent them.
class ControlThread : public AutoBackupControlThread
{
public:
    using AutoBackupControlThread::AutoBackupControlThread;

    QStringList mails()
    {
        QMutexLocker lock(&m_mutex);
        return m_mails;
    }
    bool mutexesFreeAtMail() const { return m_free.load(); }

protected:
    void sendNotice(const QString &text) override
    {
        bool free = true;
        for (QMutex &m : g_dataCenter->m_taskListMutex[planIndex()]) {
            if (m.tryLock())
                m.unlock();
            else
                free = false;
        }
        m_free.store(free);
        QMutexLocker lock(&m_mutex);
        m_mails << text;
    }

private:
    QMutex m_mutex;
    QStringList m_mails;
    std::atomic<bool> m_free{false};
};

// Signals of a thread in the order they came, as "name" or "name(plan)".
class SignalLog
{
public:
    void attach(AutoBackupControlThread *t)
    {
        auto planSignal = [this, t](void (AutoBackupControlThread::*sig)(int), const char *name) {
            QObject::connect(t, sig, [this, name](int plan) { add(QStringLiteral("%1(%2)").arg(name).arg(plan)); });
        };
        planSignal(&AutoBackupControlThread::signalPlanStart, "planStart");
        planSignal(&AutoBackupControlThread::signalPastPlanStart, "pastStart");
        planSignal(&AutoBackupControlThread::signalPlanStop, "planStop");
        planSignal(&AutoBackupControlThread::signalPastPlanStop, "pastStop");
        planSignal(&AutoBackupControlThread::SignalDelView, "delView");
        QObject::connect(t, &AutoBackupControlThread::signalStartQuery, [this] { add("queryStart"); });
        QObject::connect(t, &AutoBackupControlThread::signalStopQuery, [this] { add("queryStop"); });
        QObject::connect(t, &AutoBackupControlThread::stopTask, [this] { add("stopTask"); });
        QObject::connect(t, &AutoBackupControlThread::signalConnectDeviceFail,
                         [this](int, int, int, int, QString) { add("deviceFail"); });
    }

    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_events.clear();
    }

    void add(const QString &event)
    {
        QMutexLocker lock(&m_mutex);
        m_events << event;
    }

    // The events so far, without the query's device failures.
    QStringList events()
    {
        QMutexLocker lock(&m_mutex);
        QStringList out;
        for (const QString &e : m_events)
            if (e != QLatin1String("deviceFail"))
                out << e;
        return out;
    }

    bool waitFor(const QString &event, int seconds = 30)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (events().contains(event))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

private:
    QMutex m_mutex;
    QStringList m_events;
};

TASK_INFO item(const QDate &day, int slot, bool done)
{
    TASK_INFO t;
    t.TaskTime = day;
    t.GroupID = kPlan;
    t.CameraIndex = static_cast<int16_t>(slot);
    t.DownloadState = done ? TASK_STATE_DONE : TASK_STATE_NEW;
    FILE_INFO f;
    f.FileStartTime = KVX_TIME{day.year(), day.month(), day.day(), 1, 0, 0};
    f.FileStopTime = KVX_TIME{day.year(), day.month(), day.day(), 1, 10, 0};
    f.DownloadState = done ? FILE_STATE_DONE : FILE_STATE_NEW;
    f.FileSize = 1000;
    t.appendFile(f);
    t.TotalChannelSize = 1000;
    return t;
}

// "day/slot/state" of each item.
QStringList describe(const TaskInfoList &list)
{
    QStringList out;
    for (const TASK_INFO &t : list)
        out << QStringLiteral("%1/%2/%3").arg(t.TaskTime.toString(Qt::ISODate)).arg(t.CameraIndex).arg(t.DownloadState);
    return out;
}

QStringList stored(int isPast)
{
    TaskInfoList items;
    EXPECT_TRUE(selectTaskInfos(items, kPlan, 0, isPast));
    return describe(items);
}

void storeList(int isPast, const TaskInfoList &items)
{
    QMutexLocker lock(&g_dataCenter->m_taskListMutex[kPlan][isPast]);
    g_dataCenter->m_taskLists[kPlan][isPast] = items;
    ASSERT_TRUE(g_dataCenter->saveTaskList(kPlan, 0, isPast));
}

void setMailSettings(bool enabled, bool discardNotice)
{
    SYSTEM_CONFIG c;
    g_systemConfig->get(&c);
    c.IsEnableEmail = enabled;
    c.EmailWhenDiscardPastRecord = discardNotice;
    ASSERT_TRUE(g_systemConfig->set(c));
}

// 2024-03-13 is a Wednesday.
const QDate kDay(2024, 3, 13);

class ControlThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        storeList(0, {});
        storeList(1, {});
        setMailSettings(false, false);
    }

    void TearDown() override
    {
        if (thread) {
            thread->stop();
            EXPECT_TRUE(thread->wait(30000));
            thread.reset();
        }
        qrm::setClock(nullptr);
        clock.reset();
        g_dataCenter->m_groups[kPlan] = GROUP_INFO();
        storeList(0, {});
        storeList(1, {});
    }

    // A plan in use with one channel; its whole-week row opens at startTime
    // for the given seconds.
    GROUP_INFO &setPlan(const QTime &startTime, int seconds, int device = kUnusedDevice)
    {
        GROUP_INFO &g = g_dataCenter->m_groups[kPlan];
        g = GROUP_INFO();
        g.IsUsed = 1;
        std::strcpy(g.GroupName, kPlanName);
        g.Channels[0] = PLAN_CHANNEL(static_cast<int16_t>(device), 1);
        WEEKDAY_SCHEDULE &row = g.Schedule[0];
        row.GroupID = kPlan;
        row.IsEanbel = 1;
        row.TaskStartTime = {int16_t(startTime.hour()), int16_t(startTime.minute()), int16_t(startTime.second())};
        row.Duration = seconds;
        row.FileDate = 0;
        return g;
    }

    // Ends the case's thread and starts the next case from a clean store.
    void nextCase()
    {
        TearDown();
        log.clear();
        SetUp();
    }

    void startAt(int64_t ms)
    {
        clock.reset(new HeldClock(ms));
        qrm::setClock(clock.get());
        thread.reset(new ControlThread(kPlan));
        log.attach(thread.get());
        thread->start();
    }

    std::unique_ptr<HeldClock> clock;
    std::unique_ptr<ControlThread> thread;
    SignalLog log;
};

// ---------------------------------------------------------------------------

TEST_F(ControlThreadTest, StartedInsideYesterdaysWindowRunsItAndCarriesUnfinishedItemsAtItsEnd)
{
    setPlan(QTime(22, 0), 4 * 3600);
    const QDate yesterday = kDay.addDays(-1);
    storeList(0, {item(yesterday, 0, true), item(yesterday, 1, false)});

    startAt(at(kDay, QTime(1, 0)));
    ASSERT_TRUE(clock->runTo(at(kDay, QTime(1, 30))));
    EXPECT_EQ(log.events(), QStringList({"planStart(3)"}));
    EXPECT_EQ(thread->windowStartText(), QStringLiteral("2024-03-12 22:00:00"));
    EXPECT_EQ(thread->windowEndText(), QStringLiteral("2024-03-13 02:00:00"));

    ASSERT_TRUE(clock->runTo(at(kDay, QTime(2, 0, 30))));
    EXPECT_EQ(log.events(), QStringList({"planStart(3)", "planStop(3)"}));
    const QStringList carried({"2024-03-12/0/2", "2024-03-12/1/0"});
    EXPECT_EQ(stored(1), carried);
    EXPECT_TRUE(stored(0).isEmpty());
    EXPECT_EQ(describe(g_dataCenter->m_taskLists[kPlan][1]), carried);
    EXPECT_TRUE(g_dataCenter->m_taskLists[kPlan][0].isEmpty());
    EXPECT_TRUE(thread->mails().isEmpty());
}

TEST_F(ControlThreadTest, WindowEndWithEveryItemDoneLeavesBothListsEmptyAndNextDayClearsTheCard)
{
    setPlan(QTime(10, 0), 3600);
    storeList(0, {item(kDay, 0, true), item(kDay, 1, true)});

    startAt(at(kDay, QTime(10, 15)));
    ASSERT_TRUE(clock->runTo(at(kDay, QTime(11, 0, 30))));
    EXPECT_EQ(log.events(), QStringList({"planStart(3)", "planStop(3)"}));
    EXPECT_TRUE(stored(0).isEmpty());
    EXPECT_TRUE(stored(1).isEmpty());

    // The first change of date after a window clears the plan's card.
    clock->jumpTo(at(kDay, QTime(23, 59, 50)));
    ASSERT_TRUE(clock->runTo(at(kDay.addDays(1), QTime(0, 0, 30))));
    EXPECT_EQ(log.events(), QStringList({"planStart(3)", "planStop(3)", "delView(3)"}));
}

// Yesterday's window is looked at only on a day that has a row of its own.
TEST_F(ControlThreadTest, DayWithoutEnabledRowOpensNoWindow)
{
    for (const bool todayEnabled : {false, true}) {
        SCOPED_TRACE(todayEnabled ? "today's row enabled" : "no row today");
        GROUP_INFO &g = setPlan(QTime(22, 0), 4 * 3600);
        g.Schedule[0].IsEanbel = 0;
        g.Schedule[2] = g.Schedule[0];          // Tuesday: 22:00 for 4 hours
        g.Schedule[2].IsEanbel = 1;
        g.Schedule[3] = g.Schedule[0];          // Wednesday
        g.Schedule[3].TaskStartTime = {23, 0, 0};
        g.Schedule[3].IsEanbel = todayEnabled;
        const TaskInfoList current{item(kDay.addDays(-1), 0, false)};
        storeList(0, current);

        startAt(at(kDay, QTime(1, 0)));
        ASSERT_TRUE(clock->runTo(at(kDay, QTime(1, 10))));
        if (todayEnabled) {
            EXPECT_EQ(log.events(), QStringList({"planStart(3)"}));
            EXPECT_EQ(thread->windowStartText(), QStringLiteral("2024-03-12 22:00:00"));
        } else {
            EXPECT_TRUE(log.events().isEmpty()) << log.events().join(',').toStdString();
            EXPECT_EQ(thread->windowStartText(), QStringLiteral("2024-03-13 23:59:59"));
            EXPECT_EQ(stored(0), describe(current));
        }

        nextCase();
    }
}

// At a window's start: a past list survives only when it is of the day
// before; a current list of the day before becomes the past list; one of two
// days before is dropped together with the past list.
TEST_F(ControlThreadTest, WindowStartCarriesOverOrDropsListsByTheirDay)
{
    struct Case {
        const char *name;
        int currentDaysBack;   // -1: no current list
        int pastDaysBack;      // -1: no past list
        QStringList current;   // stored afterwards
        QStringList past;
        QStringList events;
    };
    const Case cases[] = {
        {"current of yesterday becomes past", 1, -1, {}, {"2024-03-12/0/0"},
         {"queryStart", "queryStop", "pastStart(3)"}},
        {"current of two days ago dropped with past", 2, 1, {}, {},
         {"queryStart", "queryStop"}},
        {"today's current and yesterday's past both run", 0, 1, {"2024-03-13/0/0"}, {"2024-03-12/5/0"},
         {"planStart(3)", "pastStart(3)"}},
        {"past of two days ago dropped", 0, 2, {"2024-03-13/0/0"}, {}, {"planStart(3)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setPlan(QTime(22, 0), 3600);
        if (c.currentDaysBack >= 0)
            storeList(0, {item(kDay.addDays(-c.currentDaysBack), 0, false)});
        if (c.pastDaysBack >= 0)
            storeList(1, {item(kDay.addDays(-c.pastDaysBack), 5, false)});

        startAt(at(kDay, QTime(22, 10)));
        ASSERT_TRUE(clock->runTo(at(kDay, QTime(22, 20))));
        EXPECT_EQ(log.events(), c.events);
        EXPECT_EQ(stored(0), c.current);
        EXPECT_EQ(stored(1), c.past);
        EXPECT_EQ(describe(g_dataCenter->m_taskLists[kPlan][1]), c.past);

        nextCase();
    }
}

TEST_F(ControlThreadTest, PastListRunsBesideWindowAndIsDroppedAtItsEndWithNotice)
{
    struct Case {
        const char *name;
        bool mailEnabled;
        bool discardNotice;
        bool pastDone;
        bool mail;
    };
    const Case cases[] = {
        {"unfinished, notices on", true, true, false, true},
        {"unfinished, discard notice off", true, false, false, false},
        {"unfinished, mail off", false, true, false, false},
        {"past finished", true, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setMailSettings(c.mailEnabled, c.discardNotice);
        setPlan(QTime(22, 0), 3600);
        storeList(0, {item(kDay, 0, false)});
        storeList(1, {item(kDay.addDays(-1), 1, c.pastDone), item(kDay.addDays(-1), 2, true)});

        startAt(at(kDay, QTime(22, 10)));
        ASSERT_TRUE(clock->runTo(at(kDay, QTime(22, 20))));
        EXPECT_EQ(log.events(), QStringList({"planStart(3)", "pastStart(3)"}));

        ASSERT_TRUE(clock->runTo(at(kDay, QTime(23, 0, 30))));
        EXPECT_EQ(log.events(), QStringList({"planStart(3)", "pastStart(3)", "pastStop(3)", "planStop(3)"}));
        EXPECT_EQ(stored(1), QStringList({"2024-03-13/0/0"}));
        EXPECT_TRUE(stored(0).isEmpty());
        if (c.mail) {
            EXPECT_EQ(thread->mails(), QStringList({"Expired video of Night plan not downloaded"}));
            EXPECT_TRUE(thread->mutexesFreeAtMail());
        } else {
            EXPECT_TRUE(thread->mails().isEmpty());
        }

        nextCase();
    }
}

// Holding the past list's mutex (as a past run does) must find the thread
// already holding the current list's: both at the window's start and at its
// end, the current list's mutex is taken first.
TEST_F(ControlThreadTest, ListMutexesAreTakenCurrentFirstThenPast)
{
    setPlan(QTime(22, 0), 3600);
    storeList(0, {item(kDay, 0, false)});
    QMutex &currentMutex = g_dataCenter->m_taskListMutex[kPlan][0];
    QMutex &pastMutex = g_dataCenter->m_taskListMutex[kPlan][1];

    auto currentHeldByThread = [&currentMutex] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!currentMutex.tryLock())
                return true;
            currentMutex.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    };

    pastMutex.lock();
    startAt(at(kDay, QTime(22, 10)));
    EXPECT_TRUE(currentHeldByThread());
    EXPECT_TRUE(log.events().isEmpty());
    pastMutex.unlock();
    ASSERT_TRUE(clock->runTo(at(kDay, QTime(22, 20))));
    EXPECT_EQ(log.events(), QStringList({"planStart(3)"}));

    // A run that still holds the current list delays the carry-over.
    pastMutex.lock();
    clock->jumpTo(at(kDay, QTime(23, 0, 0)));
    ASSERT_TRUE(log.waitFor("planStop(3)"));
    EXPECT_TRUE(currentHeldByThread());
    EXPECT_EQ(stored(0), QStringList({"2024-03-13/0/0"}));
    pastMutex.unlock();
    ASSERT_TRUE(clock->runTo(at(kDay, QTime(23, 0, 30))));
    EXPECT_EQ(stored(1), QStringList({"2024-03-13/0/0"}));
    EXPECT_TRUE(stored(0).isEmpty());
}

TEST_F(ControlThreadTest, StopDuringWindowEndsPromptlyWithoutCarryOverOrSaves)
{
    setPlan(QTime(22, 0), 3600);
    storeList(0, {item(kDay, 0, false)});
    storeList(1, {item(kDay.addDays(-1), 1, false)});

    startAt(at(kDay, QTime(22, 10)));
    ASSERT_TRUE(clock->runTo(at(kDay, QTime(22, 20))));
    thread->stop();
    EXPECT_TRUE(thread->wait(10000));
    EXPECT_EQ(log.events(),
              QStringList({"planStart(3)", "pastStart(3)", "stopTask", "pastStop(3)", "planStop(3)"}));
    EXPECT_EQ(stored(0), QStringList({"2024-03-13/0/0"}));
    EXPECT_EQ(stored(1), QStringList({"2024-03-12/1/0"}));
    EXPECT_EQ(describe(g_dataCenter->m_taskLists[kPlan][0]), QStringList({"2024-03-13/0/0"}));
}

// The panel starts, stops and starts again the same thread object through
// QThread::start. A stop that comes right after a start, before the thread
// has run a line, is not lost; a stop ends only the run it came to, so the
// next start runs; and a stop of a thread that has already ended does
// nothing to its next start.
TEST_F(ControlThreadTest, StopRightAfterStartIsKeptAndThreadRestarts)
{
    setPlan(QTime(22, 0), 3600);
    storeList(0, {item(kDay, 0, false)});
    clock.reset(new HeldClock(at(kDay, QTime(12, 0))));
    qrm::setClock(clock.get());
    thread.reset(new ControlThread(kPlan));
    log.attach(thread.get());
    QThread *const base = thread.get();
    for (int i = 0; i < 20; ++i) {
        base->start(QThread::InheritPriority);
        thread->stop();
        ASSERT_TRUE(thread->wait(10000)) << "round " << i;
    }

    // Started again, the thread runs: it waits for its window.
    base->start(QThread::InheritPriority);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(thread->isRunning()) << "the last stop came back";
    clock->jumpTo(at(kDay, QTime(22, 10)));
    ASSERT_TRUE(log.waitFor("planStart(3)"));
    thread->stop();
    ASSERT_TRUE(thread->wait(10000));

    // A plan that is not in use ends the thread on its own; the panel's stop
    // that follows must not end the thread's next run.
    g_dataCenter->m_groups[kPlan].IsUsed = 0;
    base->start(QThread::InheritPriority);
    ASSERT_TRUE(thread->wait(10000));
    thread->stop();
    g_dataCenter->m_groups[kPlan].IsUsed = 1;
    log.clear();
    base->start(QThread::InheritPriority);
    ASSERT_TRUE(log.waitFor("planStart(3)"));
}

// A window longer than a 32-bit count of milliseconds still runs to its end.
TEST_F(ControlThreadTest, LongWindowIsWaitedForInSteps)
{
    // Wednesday's row only, so no other window follows this one.
    const int thirtyDays = 30 * 24 * 3600;
    GROUP_INFO &g = setPlan(QTime(0, 0), thirtyDays);
    g.Schedule[3] = g.Schedule[0];
    g.Schedule[0].IsEanbel = 0;
    storeList(0, {item(kDay, 0, false)});

    startAt(at(kDay, QTime(0, 10)));
    ASSERT_TRUE(clock->runTo(at(kDay, QTime(2, 0))));
    EXPECT_EQ(log.events(), QStringList({"planStart(3)"}));

    const int64_t end = at(kDay, QTime(0, 0)) + int64_t(thirtyDays) * 1000;
    clock->jumpTo(end - 60000);
    ASSERT_TRUE(clock->runTo(end - 1000));
    EXPECT_EQ(log.events(), QStringList({"planStart(3)"}));
    ASSERT_TRUE(clock->runTo(end + 30000));
    EXPECT_EQ(log.events(), QStringList({"planStart(3)", "planStop(3)"}));
    EXPECT_EQ(stored(1), QStringList({"2024-03-13/0/0"}));
}

TEST_F(ControlThreadTest, PlanNotInUseOrWithoutChannelsEndsTheThread)
{
    for (const bool inUse : {false, true}) {
        GROUP_INFO &g = setPlan(QTime(22, 0), 3600);
        g.IsUsed = inUse;
        if (inUse)
            g.Channels[0] = PLAN_CHANNEL();
        startAt(at(kDay, QTime(22, 10)));
        EXPECT_TRUE(thread->wait(10000));
        EXPECT_TRUE(log.events().isEmpty());
        nextCase();
    }
}

// ---------------------------------------------------------------------------
// End to end against recorder-sim.

class ControlThreadSimTest : public ControlThreadTest
{
protected:
    void addDevice(harbrook_test::RecorderSim &sim, int channels = 4)
    {
        DEVICE_INFO &d = g_dataCenter->m_devices[0];
        d = DEVICE_INFO();
        d.DeviceID = 0;
        d.IsUsed = 1;
        std::strcpy(d.DeviceIP, sim.address("nvr1").c_str());
        std::strcpy(d.DeviceName, "nvr1");
        std::strcpy(d.Username, "admin");
        std::strcpy(d.Password, "pw");
        d.Port = sim.port("nvr1");
        d.ChannelCount = static_cast<int16_t>(channels);
        for (int i = 0; i < channels; ++i) {
            d.Channels[i].DeviceID = 0;
            d.Channels[i].CameraIndex = static_cast<int16_t>(i + 1);
        }
    }

    void TearDown() override
    {
        ControlThreadTest::TearDown();
        g_dataCenter->m_devices[0] = DEVICE_INFO();
    }
};

// Started at 01:00 inside yesterday's 22:00 + 4 h window: the query searches
// yesterday's recordings, fills the list, and only then is the start signalled.
TEST_F(ControlThreadSimTest, WindowOpensQueryFillsListThenStartIsSignalled)
{
    harbrook_test::RecorderSim sim(R"(
      device nvr1 user=admin password=pw analog=4
      records nvr1 ch=1 stream=main start=today-1T08:00:00 count=3 length=600 gap=60 size=60000
    )");
    ASSERT_TRUE(sim.ok()) << sim.error();
    addDevice(sim);
    setPlan(QTime(22, 0), 4 * 3600, 0);

    const QDate today = QDate::currentDate();
    startAt(at(today, QTime(1, 0)));
    ASSERT_TRUE(log.waitFor("planStart(3)"));
    EXPECT_EQ(log.events(), QStringList({"queryStart", "queryStop", "planStart(3)"}));

    const QString yesterday = today.addDays(-1).toString(Qt::ISODate);
    EXPECT_EQ(stored(0), QStringList({yesterday + "/0/0"}));
    {
        QMutexLocker lock(&g_dataCenter->m_taskListMutex[kPlan][0]);
        const TaskInfoList &current = g_dataCenter->m_taskLists[kPlan][0];
        ASSERT_EQ(current.size(), 1);
        EXPECT_EQ(current.first().FileList.size(), 3);
        EXPECT_EQ(current.first().TotalChannelSize, 3 * 60000);
    }
    EXPECT_GE(sim.counters("nvr1").searches, 1u);
}

// A stop reaches the running query directly: the thread ends at once instead
// of after the query has logged in, one slow login after another, to all 32
// channels of the plan.
TEST_F(ControlThreadSimTest, StopReachesRunningQueryAtOnce)
{
    harbrook_test::RecorderSim sim(R"(
      device nvr1 user=admin password=pw analog=32
      records nvr1 ch=1 stream=main start=today-1T08:00:00 count=1 length=600 size=60000
      fault nvr1 login_delay_ms=1000
    )");
    ASSERT_TRUE(sim.ok()) << sim.error();
    addDevice(sim, 32);
    GROUP_INFO &g = setPlan(QTime(22, 0), 4 * 3600, 0);
    for (int i = 0; i < MAX_GROUP_CHANNEL_NUM; ++i)
        g.Channels[i] = PLAN_CHANNEL(0, static_cast<int16_t>(i + 1));

    const QDate today = QDate::currentDate();
    startAt(at(today, QTime(1, 0)));
    ASSERT_TRUE(log.waitFor("queryStart"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (sim.counters("nvr1").logins == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    thread->stop();
    ASSERT_TRUE(thread->wait(10000));
    const QStringList events = log.events();
    EXPECT_TRUE(events.contains("queryStop"));
    EXPECT_FALSE(events.contains("planStart(3)"));
    EXPECT_TRUE(stored(0).isEmpty());
}

} // namespace
