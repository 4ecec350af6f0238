// The file query and the device login against recorder-sim on loopback, with
// the clock seam sped up and a temporary program folder whose database
// receives the saved work lists.
#include "backup/BackupTaskQuery.h"
#include "backup/DeviceLogin.h"
#include "cipher/StringCipher.h"
#include "datacenter/DataCenter.h"
#include "db/CSQLite3DB.h"
#include "log/OperationLog.h"
#include "qrm_clock.h"
#include "recorder_sim_fixture.h"
#include "program_folder.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using harbrook_test::RecorderSim;

namespace {

// ---- Program folder -----------------------------------------------------------

class ProgramFolder : public ::testing::Environment
{
public:
    // The program folder is set up before the database is first asked for, and the two timeouts
    // are in the environment before KVX_Init runs. Keep that order: the later steps run against
    // what the earlier ones prepared. The last argument 1 of setenv replaces a value inherited
    // from the shell, so a run does not depend on the caller's environment.
    void SetUp() override
    {
        m_dir.reset(new QTemporaryDir);
        ASSERT_TRUE(m_dir->isValid());
        ASSERT_TRUE(harbrook_test::setUpProgramFolder(
            m_dir->path(), harbrook_test::testKeySettings()));
        setenv("HARBROOK_KVX_CONNECT_TIMEOUT_MS", "3000", 1);
        setenv("HARBROOK_KVX_RECV_TIMEOUT_MS", "5000", 1);
        ASSERT_TRUE(CSQLite3DB::instance()->isOpen());
        ASSERT_EQ(KVX_Init(), 1);
    }
    void TearDown() override { KVX_Cleanup(); }

private:
    // QTemporaryDir deletes its folder when it is destroyed, so it is held by the environment and
    // not by SetUp: the database inside must last for the whole test program.
    std::unique_ptr<QTemporaryDir> m_dir;
};

::testing::Environment *const g_folder = ::testing::AddGlobalTestEnvironment(new ProgramFolder);

// ---- Times --------------------------------------------------------------------

// The query's "today": a Wednesday.
const QDate kToday(2024, 3, 13);

// Both date and time are taken as local time, the same reading that order() and plusSeconds() use,
// so their results can be compared.
int64_t msAt(const QDate &day, int h, int m = 0, int s = 0)
{
    return QDateTime(day, QTime(h, m, s)).toMSecsSinceEpoch();
}

KVX_TIME kt(const QDate &day, int h, int m = 0, int s = 0)
{
    return KVX_TIME{day.year(), day.month(), day.day(), h, m, s};
}

// The sum goes through QDateTime, so it carries over minutes, hours and days instead of
// overflowing a field: 10:00:00 plus 7999 seconds gives 12:13:19 on the same day.
KVX_TIME plusSeconds(const KVX_TIME &t, int seconds)
{
    const QDateTime d = QDateTime(QDate(t.dwYear, t.dwMonth, t.dwDay), QTime(t.dwHour, t.dwMinute, t.dwSecond))
                            .addSecs(seconds);
    return kt(d.date(), d.time().hour(), d.time().minute(), d.time().second());
}

// Scenario time text of a KVX_TIME.
std::string st(const KVX_TIME &t)
{
    // The text is 19 characters, as in 2024-03-12T09:50:00, so 32 bytes hold it with its
    // terminator; snprintf would cut longer text rather than run past the end.
    char text[32];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02d", t.dwYear, t.dwMonth, t.dwDay, t.dwHour,
                  t.dwMinute, t.dwSecond);
    return text;
}

std::string st(const QDate &day, int h, int m = 0, int s = 0) { return st(kt(day, h, m, s)); }

// timeIs and the tests print failures through texts(), whose body needs the full struct. A
// reference to the vector is enough for this declaration, so the struct itself can stay beside the
// fixture that fills it.
struct Failure;
std::string texts(const std::vector<Failure> &failures);

// Compares raw bytes, so two times are equal only if every field matches. It relies on KVX_TIME
// having no padding that could differ between equal times; a new field in the struct takes part in
// the comparison by itself.
bool sameTime(const KVX_TIME &a, const KVX_TIME &b) { return std::memcmp(&a, &b, sizeof(KVX_TIME)) == 0; }

::testing::AssertionResult timeIs(const KVX_TIME &actual, const KVX_TIME &expected)
{
    if (sameTime(actual, expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << st(actual) << " != " << st(expected);
}

// Turns a time into one number, so that two times can be compared with a plain less-than even when
// they lie on different days.
int64_t order(const KVX_TIME &t)
{
    return QDateTime(QDate(t.dwYear, t.dwMonth, t.dwDay), QTime(t.dwHour, t.dwMinute, t.dwSecond)).toSecsSinceEpoch();
}

// ---- A clock whose pauses can act once ----------------------------------------

class HookClock : public qrm::ClockSeam
{
public:
    explicit HookClock(int64_t startMs) : m_fast(startMs) {}
    int64_t nowMs() override { return m_fast.nowMs(); }
    // Called by the thread that pauses, usually the query's, while the test thread may call
    // setHook. The hook is copied under the lock and run outside it, so a hook may take its time,
    // send commands to the recorder or set another hook without a deadlock.
    void sleepMs(int64_t ms) override
    {
        std::function<bool()> hook;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            hook = m_hook;
        }
        // A hook that returns false stays and is asked again at the next pause; one that returns
        // true is dropped, so its action happens once. With no hook set this step is skipped.
        if (hook && hook()) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_hook = nullptr;
        }
        // The pause follows the hook, so whatever the hook changed is already in force when the
        // paused code goes on.
        m_fast.sleepMs(ms);
    }
    // The hook runs at each pause until it returns true.
    void setHook(std::function<bool()> hook)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hook = std::move(hook);
    }

private:
    qrm::FastClock m_fast;
    // Guards m_hook alone. The time itself is left to the inner clock.
    std::mutex m_mutex;
    std::function<bool()> m_hook;
};

// ---- Fixture ------------------------------------------------------------------

struct Failure {
    int plan;
    // 1 for a manual plan, 0 for a scheduled one, the same number that was given to the query.
    int kind;
    int past;
    // The device's slot, not the channel's place in the plan: when the fourth channel of a plan on
    // device 0 has no video, the slot reported is 0.
    int slot;
    QString text;
};

std::string texts(const std::vector<Failure> &failures)
{
    std::string out;
    for (const Failure &f : failures)
        out += f.text.toStdString() + "\n";
    return out;
}

// The tests work on process-wide state: the data center, the system configuration, the database
// and the clock seam. The fixture therefore puts all of it into a known state before each test,
// and tests of this class must not run side by side in one process.
class QueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock goes in first, so that all that follows, queries included, sees noon of kToday
        // and short pauses.
        qrm::setClock(&m_clock);
        resetStore();
        // One login try is the default here; a test about retries sets its own number afterwards.
        setReconnect(1);
        // The rows of earlier tests would otherwise be counted by savedRows() or loaded again. The
        // operation log is not among these tables, so a test that reads it must look only at its
        // newest entry or at entries added since a count it took.
        for (const char *table : {"TaskInfo_Table", "FileInfo_Table", "Device_Table", "Camera_Table"})
            CSQLite3DB::instance()->execDML((std::string("DELETE FROM ") + table).c_str());
    }

    void TearDown() override
    {
        // The seam holds a plain pointer to m_clock, which dies with the fixture, so it must be
        // taken out before that.
        qrm::setClock(nullptr);
        resetStore();
    }

    // Clears slots 0 to 3 only, so a test that puts a device in a higher slot would leave it
    // behind for the next one. Plans and their lists are cleared for every plan number.
    static void resetStore()
    {
        for (int slot = 0; slot < 4; ++slot) {
            g_dataCenter->m_devices[slot] = DEVICE_INFO();
            // The mark is cleared by its own call, apart from the device record. Without it, the
            // test with the undecipherable password could leave slot 0 marked, and a later test's
            // device there would get no login.
            setPasswordUnreadable(slot, false);
        }
        for (int plan = 0; plan < TASK_LIST_PLAN_NUM; ++plan) {
            g_dataCenter->m_groups[plan] = GROUP_INFO();
            g_dataCenter->m_manualPlans[plan] = MANUAL_PLAN_INFO();
            g_dataCenter->m_taskLists[plan][0].clear();
            g_dataCenter->m_taskLists[plan][1].clear();
            g_dataCenter->m_manualTaskLists[plan].clear();
        }
    }

    // Reads the whole configuration, changes two settings and writes it back, so the others keep
    // their values. A failed assertion here returns from this function only; the calling test goes
    // on and is marked failed.
    static void setReconnect(int tries)
    {
        SYSTEM_CONFIG config;
        g_systemConfig->get(&config);
        config.ReconnetNum = tries;
        config.IsEnableEmail = 0;
        ASSERT_TRUE(g_systemConfig->set(config));
    }

    // Replaces whatever the slot held. The slot serves as DeviceID too, in the device and in its
    // channels, so a plan's pair {slot, n} names camera n of this device. Cameras count from 1:
    // {0, 4} shows up in messages as nvr_Camera 04.
    static DEVICE_INFO &addDevice(int slot, RecorderSim &sim, const std::string &name, const char *password = "pw")
    {
        DEVICE_INFO &d = g_dataCenter->m_devices[slot];
        d = DEVICE_INFO();
        d.DeviceID = slot;
        d.IsUsed = 1;
        std::snprintf(d.DeviceName, sizeof(d.DeviceName), "%s", name.c_str());
        // Address and port come from the running simulator, so the scenario must already be parsed
        // and hold a device of this name; tests check sim.ok() first.
        std::snprintf(d.DeviceIP, sizeof(d.DeviceIP), "%s", sim.address(name).c_str());
        d.Port = sim.port(name);
        std::strcpy(d.Username, "admin");
        std::snprintf(d.Password, sizeof(d.Password), "%s", password);
        // Matches the analog=4 in the scenarios, so cameras 1 to 4 exist on both sides.
        d.ChannelCount = 4;
        for (int i = 0; i < 4; ++i) {
            d.Channels[i].DeviceID = static_cast<int16_t>(slot);
            d.Channels[i].CameraIndex = static_cast<int16_t>(i + 1);
        }
        return d;
    }

    // Starts from an empty plan on each call, so a loop over cases inherits nothing from the case
    // before. The pairs fill the channel places from 0 and must fit the array. The returned
    // reference is the live plan, which a test may still change before it runs the query.
    static MANUAL_PLAN_INFO &manualPlan(int plan, const KVX_TIME &start, const KVX_TIME &end,
                                        std::initializer_list<PLAN_CHANNEL> pairs)
    {
        MANUAL_PLAN_INFO &m = g_dataCenter->m_manualPlans[plan];
        m = MANUAL_PLAN_INFO();
        std::snprintf(m.GroupName, sizeof(m.GroupName), "manual %d", plan);
        m.FileStartTime = start;
        m.FileEndTime = end;
        // 255 asks for all record types and stream 0 is the main one, so sub-stream recordings in
        // a scenario do not appear unless the test sets StreamType.
        m.FileType = 255;
        m.StreamType = 0;
        int i = 0;
        for (const PLAN_CHANNEL &p : pairs)
            m.Channels[i++] = p;
        return m;
    }

    // The plan is in use but has no schedule row switched on. The caller must enable the row that
    // applies to the day, or the query finds nothing to do and empties the list.
    static GROUP_INFO &scheduledPlan(int plan, std::initializer_list<PLAN_CHANNEL> pairs)
    {
        GROUP_INFO &g = g_dataCenter->m_groups[plan];
        g = GROUP_INFO();
        g.IsUsed = 1;
        std::snprintf(g.GroupName, sizeof(g.GroupName), "plan %d", plan);
        int i = 0;
        for (const PLAN_CHANNEL &p : pairs)
            g.Channels[i++] = p;
        return g;
    }

    // Runs a query to its end; during optionally runs on the test thread
    // while the query runs.
    std::vector<Failure> runQuery(int plan, bool past, int kind,
                                  const std::function<void(BackupTaskQuery &)> &during = nullptr)
    {
        std::vector<Failure> failures;
        std::mutex mutex;
        BackupTaskQuery query(plan, past, kind);
        // The direct connection runs the lambda in the thread that emits, the query's own. A
        // queued one would wait for an event loop that the test thread does not run, and the
        // failures would never arrive.
        QObject::connect(
            &query, &BackupTaskQuery::signalConnectDeviceFail, &query,
            [&](int p, int k, int pa, int slot, QString text) {
                // The query thread adds to the list while the test thread may be busy in during,
                // so additions are locked. The list is read without the lock only after the thread
                // has ended.
                std::lock_guard<std::mutex> lock(mutex);
                failures.push_back({p, k, pa, slot, text});
            },
            Qt::DirectConnection);
        query.start();
        if (during)
            during(query);
        // The limit is a minute of real time, not of the fast clock. If during has already waited
        // for the end, this returns at once.
        EXPECT_TRUE(query.wait(60000)) << "query did not end";
        // Read only after the thread has ended, when the value no longer changes. It is kept in
        // the fixture because the query object is local to this function.
        m_loginFailed = query.loginFailed();
        return failures;
    }

    // The manual plan's list as saved: memory emptied, then reloaded.
    static TaskInfoList savedManualList(int plan)
    {
        // With the list in memory emptied first, all that comes back was read from the database.
        // The list is returned by value, so a later run or reload does not change what the test
        // holds.
        g_dataCenter->m_manualTaskLists[plan].clear();
        EXPECT_TRUE(g_dataCenter->reloadTaskLists(plan, 1));
        return g_dataCenter->m_manualTaskLists[plan];
    }

    // COUNT gives one row even for an empty table, so 0 means nothing saved, while -1 means the
    // statement itself gave no result.
    static int savedRows()
    {
        CSQLite3Recordset rows;
        CSQLite3DB::instance()->query("SELECT COUNT(*) FROM TaskInfo_Table", rows);
        return rows.eof() ? -1 : rows.getIntField(0);
    }

    // Contents of the exception entries of the operation log, oldest first.
    static QStringList exceptionLogs()
    {
        std::vector<LOG_INFO> rows;
        // The range is a day either way around the system's own time, not around the clock seam,
        // whose date stands in March 2024.
        const int64_t now = QDateTime::currentSecsSinceEpoch();
        searchLog(rows, LOG_TYPE_EXCEPTION, now - 86400, now + 86400);
        QStringList texts;
        for (const LOG_INFO &row : rows) {
            EXPECT_EQ(row.LogSubType, LOG_SUB_DEVICE_FAILURE);
            texts << QString::fromUtf8(row.LogContents);
        }
        return texts;
    }

    // Contents of the newest exception entry of the operation log.
    static QString lastExceptionLog()
    {
        std::vector<LOG_INFO> rows;
        const int64_t now = QDateTime::currentSecsSinceEpoch();
        // A null text means no entry or a failed search, so comparing it with an expected message
        // fails as it should.
        if (!searchLog(rows, LOG_TYPE_EXCEPTION, now - 86400, now + 86400) || rows.empty())
            return QString();
        EXPECT_EQ(rows.back().LogSubType, LOG_SUB_DEVICE_FAILURE);
        return QString::fromUtf8(rows.back().LogContents);
    }

    // Checks that the query cleaned up after itself: as many logouts as logins, and no session or
    // playback still open. Refused logins have a counter of their own and need no logout.
    static void expectBalanced(RecorderSim &sim, const std::string &device)
    {
        const harbrook_test::SimCounters c = sim.counters(device);
        ASSERT_TRUE(c.valid);
        EXPECT_EQ(c.logins, c.logouts);
        EXPECT_EQ(c.sessions, 0);
        EXPECT_EQ(c.playbacks, 0);
    }

    // Starting at noon leaves twelve hours of clock time before the date changes, so "today" stays
    // kToday even when a query pauses often.
    HookClock m_clock{msAt(kToday, 12)};
    // Holds the answer of the latest runQuery only.
    bool m_loginFailed = false;
};

const QDate kFileDay = kToday.addDays(-1);

// ---- Clipping, types and measured sizes -----------------------------------------

TEST_F(QueryTest, ClipsFilesToTheWindowAndMeasuresClippedSpans)
{
    const QDate d = kFileDay;
    RecorderSim sim("device nvr analog=4 password=pw\n"
                    // Channel 1: began before, inside, zero length, runs past the end.
                    "record nvr ch=1 start=" + st(d, 9, 50) + " end=" + st(d, 10, 5) + " size=90000 type=0\n"
                    "record nvr ch=1 start=" + st(d, 10, 10) + " end=" + st(d, 10, 20) + " size=60000 type=1\n"
                    "record nvr ch=1 start=" + st(d, 10, 30) + " end=" + st(d, 10, 30) + " size=0 type=0\n"
                    "record nvr ch=1 stream=sub start=" + st(d, 10, 35) + " end=" + st(d, 10, 40) + " size=5\n"
                    "record nvr ch=1 start=" + st(d, 10, 50) + " end=" + st(d, 11, 10) + " size=120000 type=7\n"
                    // Channel 2: one record covering the whole window.
                    "record nvr ch=2 start=" + st(d, 9) + " end=" + st(d, 12) + " size=1080000 type=6\n"
                    // Channel 3: files of size 0 only.
                    "record nvr ch=3 start=" + st(d, 10, 10) + " end=" + st(d, 10, 20) + " size=0\n"
                    // Channel 4: nothing recorded.
    );
    ASSERT_TRUE(sim.ok()) << sim.error();
    addDevice(0, sim, "nvr");
    // The four channels take places 0 to 3 in the plan. Plan 3 is used instead of 0 so that a plan
    // number lost on the way to the signal or the database would show.
    manualPlan(3, kt(d, 10), kt(d, 11), {{0, 1}, {0, 2}, {0, 3}, {0, 4}});

    const std::vector<Failure> failures = runQuery(3, false, 1);

    // One failure for four channels: channel 4 has no recording and is reported, while channel 3,
    // which has only a file of size 0, gets neither an item nor a message.
    ASSERT_EQ(failures.size(), 1u) << texts(failures);
    EXPECT_EQ(failures[0].plan, 3);
    EXPECT_EQ(failures[0].kind, 1);
    EXPECT_EQ(failures[0].slot, 0);
    EXPECT_EQ(failures[0].text, QStringLiteral("nvr_Camera 04 no video to backup"));
    EXPECT_FALSE(m_loginFailed);

    struct Expected {
        KVX_TIME start, end;
        int64_t size;
        int type;
    };
    // Sizes are cut in proportion to the time kept. The first file runs 09:50 to 10:05, and 5 of
    // its 15 minutes lie in the window, so 90000 becomes 30000. The last keeps 10 of 20 minutes,
    // 60000, and channel 2 one hour of three, 360000. The recorder's types 0, 1 and 6 become 1, 2
    // and 8, while 7 stays 7. The zero-length and sub-stream records are missing on purpose.
    const std::vector<std::vector<Expected>> expected = {
        {{kt(d, 10), kt(d, 10, 5), 90000 * 5 / 15, 1},
         {kt(d, 10, 10), kt(d, 10, 20), 60000, 2},
         {kt(d, 10, 50), kt(d, 11), 120000 / 2, 7}},
        {{kt(d, 10), kt(d, 11), 1080000 / 3, 8}},
    };
    const TaskInfoList list = savedManualList(3);
    ASSERT_EQ(list.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TASK_INFO &item = list[i];
        EXPECT_EQ(item.TaskTime, kToday);
        EXPECT_EQ(item.GroupID, 3);
        // CameraIndex is the channel's place in the plan counted from 0, not the camera's number
        // on the device.
        EXPECT_EQ(item.CameraIndex, i);
        EXPECT_EQ(item.DownloadState, TASK_STATE_NEW);
        ASSERT_EQ(item.FileList.size(), static_cast<int>(expected[i].size()));
        int64_t total = 0;
        for (int f = 0; f < item.FileList.size(); ++f) {
            const FILE_INFO &file = *item.FileList[f];
            EXPECT_TRUE(timeIs(file.FileStartTime, expected[i][f].start)) << "file " << f;
            EXPECT_TRUE(timeIs(file.FileStopTime, expected[i][f].end)) << "file " << f;
            EXPECT_EQ(file.FileSize, expected[i][f].size) << "file " << f;
            EXPECT_EQ(file.FileType, expected[i][f].type) << "file " << f;
            EXPECT_EQ(file.DownloadState, FILE_STATE_NEW);
            total += expected[i][f].size;
        }
        // The item's total adds up the clipped sizes, not the recorder's: 30000 + 60000 + 60000 =
        // 150000 for channel 1.
        EXPECT_EQ(item.TotalChannelSize, total);
    }
    expectBalanced(sim, "nvr");
}

TEST_F(QueryTest, SearchTypeAndStreamFollowThePlan)
{
    const QDate d = kFileDay;
    RecorderSim sim("device nvr analog=4 password=pw\n"
                    "record nvr ch=1 start=" + st(d, 10, 10) + " end=" + st(d, 10, 20) + " size=100 type=0\n"
                    "record nvr ch=1 start=" + st(d, 10, 20) + " end=" + st(d, 10, 30) + " size=100 type=1\n"
                    "record nvr ch=1 stream=sub start=" + st(d, 10, 30) + " end=" + st(d, 10, 40) +
                    " size=100 type=1\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    addDevice(0, sim, "nvr");

    struct Case {
        int fileType, streamType;
        std::vector<KVX_TIME> starts;
    };
    // A plan's type is one higher than the recorder's for the first types, so 2 finds the record
    // of type 1. Stream 2 finds both streams, and 255 with stream 2 therefore lists all three
    // records.
    const Case cases[] = {
        {255, 0, {kt(d, 10, 10), kt(d, 10, 20)}},                  // all types, main stream
        {2, 0, {kt(d, 10, 20)}},                                   // record type 1, main
        {2, 1, {kt(d, 10, 30)}},                                   // record type 1, sub
        {1, 2, {kt(d, 10, 10)}},                                   // record type 0, any stream
        {255, 2, {kt(d, 10, 10), kt(d, 10, 20), kt(d, 10, 30)}},   // everything
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "file type " << c.fileType << " stream " << c.streamType);
        // The plan is built anew for each case and then given the case's type and stream; this
        // must come before runQuery, which reads the plan.
        MANUAL_PLAN_INFO &m = manualPlan(0, kt(d, 10), kt(d, 11), {{0, 1}});
        m.FileType = c.fileType;
        m.StreamType = c.streamType;
        runQuery(0, false, 1);
        const TaskInfoList &list = g_dataCenter->m_manualTaskLists[0];
        ASSERT_EQ(list.size(), 1);
        ASSERT_EQ(list[0].FileList.size(), static_cast<int>(c.starts.size()));
        for (size_t i = 0; i < c.starts.size(); ++i)
            EXPECT_TRUE(timeIs(list[0].FileList[static_cast<int>(i)]->FileStartTime, c.starts[i]));
    }

    // The mappings beyond what the recorder can show.
    EXPECT_EQ(BackupTaskQuery::fileTypeToSearchType(8), 6);
    // A plan type of 0 is searched as 255, that is, as all types. In the other direction a record
    // type that has no plan type, such as 8, becomes 0.
    EXPECT_EQ(BackupTaskQuery::fileTypeToSearchType(0), 255);
    EXPECT_EQ(BackupTaskQuery::recordTypeToFileType(6), 8);
    EXPECT_EQ(BackupTaskQuery::recordTypeToFileType(8), 0);
}

// ---- Paging -------------------------------------------------------------------

TEST_F(QueryTest, ZeroLengthRecordsFillAPageAndTheNextChannelSearchesTheWholeWindow)
{
    const QDate d = kFileDay;
    // Channel 1: one record of no length and 4001 files: the first page holds
    // the empty record and 3999 files, so a second page is needed.
    RecorderSim sim("device nvr analog=4 password=pw\n"
                    "record nvr ch=1 start=" + st(d, 0, 0, 5) + " end=" + st(d, 0, 0, 5) + " size=0\n"
                    "records nvr ch=1 start=" + st(d, 0, 0, 10) + " count=4001 length=2 size=1000\n"
                    "record nvr ch=2 start=" + st(d, 0, 0, 1) + " end=" + st(d, 0, 0, 3) + " size=500\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    addDevice(0, sim, "nvr");
    // A device that returns the file at the page edge again (it touches the
    // second page's start) lists it once as well.
    for (const char *edges : {"edge_files=0", "edge_files=1"}) {
        SCOPED_TRACE(edges);
        ASSERT_EQ(sim.command(std::string("fault nvr ") + edges), "OK");
        // The window spans the whole day; channel 1's 4001 files of two seconds run from 00:00:10
        // to 02:13:32 and lie well inside it, so no size is clipped and the total is 4001000.
        manualPlan(0, kt(d, 0), kt(d, 23, 59, 59), {{0, 1}, {0, 2}});

        EXPECT_TRUE(runQuery(0, false, 1).empty());

        const TaskInfoList list = savedManualList(0);
        ASSERT_EQ(list.size(), 2);
        const TASK_INFO &item = list[0];
        ASSERT_EQ(item.FileList.size(), 4001);
        EXPECT_EQ(item.TotalChannelSize, 4001 * 1000);
        // The files follow each other without a gap, so walking them with a running start time
        // finds a missing file, a double one and a wrong order alike.
        KVX_TIME start = kt(d, 0, 0, 10);
        for (const FILE_INFO *file : item.FileList) {
            ASSERT_TRUE(timeIs(file->FileStartTime, start));
            ASSERT_TRUE(timeIs(file->FileStopTime, plusSeconds(start, 2)));
            start = plusSeconds(start, 2);
        }
        ASSERT_EQ(list[1].FileList.size(), 1);
        // This recording starts before all files of channel 1. If the start time that channel 1's
        // second page moved forward were still in use for channel 2, it would not be found.
        EXPECT_TRUE(timeIs(list[1].FileList[0]->FileStartTime, kt(d, 0, 0, 1)));
        expectBalanced(sim, "nvr");
    }
}

TEST_F(QueryTest, AFullPageEndingPastTheWindowListsItsEdgeFileOnce)
{
    const QDate d = kFileDay;
    // 4000 files of 2 s from 10:00:00; the window ends one second into the last.
    RecorderSim sim("device nvr analog=4 password=pw\n"
                    "records nvr ch=1 start=" + st(d, 10) + " count=4000 length=2 size=800\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    addDevice(0, sim, "nvr");
    // The window ends at 12:13:19. The last file runs from 12:13:18 to 12:13:20, so one of its two
    // seconds is kept and its 800 bytes become 400.
    const KVX_TIME end = plusSeconds(kt(d, 10), 7999);
    manualPlan(0, kt(d, 10), end, {{0, 1}});

    EXPECT_TRUE(runQuery(0, false, 1).empty());

    const TaskInfoList &list = g_dataCenter->m_manualTaskLists[0];
    ASSERT_EQ(list.size(), 1);
    const QList<FILE_INFO *> &files = list[0].FileList;
    ASSERT_EQ(files.size(), 4000);
    // Start times that strictly rise rule out a file listed twice, which the count of 4000 alone
    // would not do if another one were missing.
    for (int i = 1; i < files.size(); ++i)
        ASSERT_LT(order(files[i - 1]->FileStartTime), order(files[i]->FileStartTime)) << i;
    for (const FILE_INFO *file : files)
        ASSERT_LT(order(file->FileStartTime), order(file->FileStopTime));
    EXPECT_TRUE(timeIs(files.last()->FileStopTime, end));
    EXPECT_EQ(files.last()->FileSize, 400);
    // A full page does not tell whether more records follow, so the query has to search again even
    // though its last file already reaches the end of the window.
    EXPECT_GE(sim.counters("nvr").searches, 2u) << "the full page is followed by a second search";
    expectBalanced(sim, "nvr");
}

// A recorder whose searches return fewer records than a full page: every
// page is followed by another search from the end of the last file, until a
// search brings nothing new, so every recording of the window is listed once,
// whatever the device's page cap and whether its searches include records
// that only touch the window.
TEST_F(QueryTest, EveryPageCapListsEveryRecordingOnce)
{
    const QDate d = kFileDay;
    // Channel 1: a record that ends where the window starts, then 17
    // contiguous records of ten minutes. Channel 2: 16 records of five
    // minutes with five-minute gaps, a zero-length record among them.
    RecorderSim sim("device nvr analog=4 password=pw\n"
                    "record nvr ch=1 start=" + st(d, 7, 50) + " end=" + st(d, 8) + " size=999\n"
                    "records nvr ch=1 start=" + st(d, 8) + " count=17 length=600 size=6000\n"
                    "records nvr ch=2 start=" + st(d, 8, 5) + " count=16 length=300 gap=300 size=3000\n"
                    "record nvr ch=2 start=" + st(d, 9, 2) + " end=" + st(d, 9, 2) + " size=0\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    addDevice(0, sim, "nvr");

    struct Expected {
        KVX_TIME start;
        int count;
        int length;
        // Seconds from one start to the next, the length plus the gap: 600 + 0 for channel 1 and
        // 300 + 300 for channel 2.
        int step;
        int64_t size;
    };
    const Expected expected[] = {{kt(d, 8), 17, 600, 600, 6000}, {kt(d, 8, 5), 16, 300, 600, 3000}};
    for (const char *cap : {"page_cap=1", "page_cap=10", "page_cap=4000"}) {
        for (const char *edges : {"edge_files=0", "edge_files=1"}) {
            SCOPED_TRACE(testing::Message() << cap << " " << edges);
            ASSERT_EQ(sim.command(std::string("fault nvr ") + cap + " " + edges), "OK");
            // The counters start from zero for each pair of settings, so the limit on searches
            // below, 3 * 35 + 2 = 107, applies to one query and not to the sum of six.
            ASSERT_EQ(sim.command("reset nvr").substr(0, 2), "OK");
            // The record from 07:50 to 08:00 only touches this window and must not be listed, even
            // when edge_files=1 makes the recorder return it. Both channels end before 12:00, so
            // no file is clipped at the end.
            manualPlan(0, kt(d, 8), kt(d, 12), {{0, 1}, {0, 2}});

            const std::vector<Failure> failures = runQuery(0, false, 1);

            EXPECT_TRUE(failures.empty()) << texts(failures);
            const TaskInfoList list = savedManualList(0);
            ASSERT_EQ(list.size(), 2);
            for (int i = 0; i < 2; ++i) {
                SCOPED_TRACE(i);
                const Expected &e = expected[i];
                const TASK_INFO &item = list[i];
                EXPECT_EQ(item.DownloadState, TASK_STATE_NEW);
                ASSERT_EQ(item.FileList.size(), e.count);
                EXPECT_EQ(item.TotalChannelSize, e.count * e.size);
                KVX_TIME start = e.start;
                for (const FILE_INFO *file : item.FileList) {
                    ASSERT_TRUE(timeIs(file->FileStartTime, start));
                    ASSERT_TRUE(timeIs(file->FileStopTime, plusSeconds(start, e.length)));
                    ASSERT_EQ(file->FileSize, e.size);
                    start = plusSeconds(start, e.step);
                }
            }
            // Bounded: per record at most a search that finds nothing new, one
            // a second later, and the re-opening after a file clipped at its
            // start; and a last search per channel.
            EXPECT_LE(sim.counters("nvr").searches, static_cast<uint64_t>(3 * (18 + 17) + 2));
            expectBalanced(sim, "nvr");
        }
    }
}

// ---- Faults of the search ---------------------------------------------------------

TEST_F(QueryTest, SearchFaults)
{
    const QDate d = kFileDay;
    RecorderSim sim("device nvr analog=4 password=pw\n"
                    "records nvr ch=1 start=" + st(d, 10, 10) + " count=3 length=60 gap=60 size=600\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    addDevice(0, sim, "nvr");

    struct Case {
        const char *fault;
        int files;
        std::vector<QString> texts;
        bool gaveUp;
    };
    const QString gaveUp = QStringLiteral("Get Backup Task Work List Failed.Search Incomplete nvr_Camera 01");
    // A fault stays set on the recorder until it is changed, so each case also switches off what
    // an earlier one left: find_busy=0 ends the waiting, find_fail_after=-1 the early end. Moving
    // or removing a case means checking these resets.
    const Case cases[] = {
        {"find_busy=5", 3, {}, false},
        // A search that ends early, failing part-way or at once, or never
        // opened, or an endless "still searching" that gives up: reported and
        // logged, and the channel's item keeps what came before the failure,
        // not done, to be searched again.
        {"find_busy=0 find_fail_after=2", 2, {gaveUp}, true},
        {"find_fail_after=0", 0, {gaveUp}, true},
        {"find_fail_after=-1 find_busy=1000000", 0, {gaveUp}, true},
        {"find_busy=0 find_error=33", 0, {QStringLiteral("Find file error! ERROR: 33"), gaveUp}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_EQ(sim.command(std::string("fault nvr ") + c.fault).substr(0, 2), "OK");
        manualPlan(0, kt(d, 10), kt(d, 11), {{0, 1}});
        // The log keeps the entries of the cases before, so only those added after this count are
        // compared.
        const int logged = exceptionLogs().size();
        const std::vector<Failure> failures = runQuery(0, false, 1);
        ASSERT_EQ(failures.size(), c.texts.size());
        for (size_t i = 0; i < failures.size(); ++i)
            EXPECT_EQ(failures[i].text, c.texts[i]);
        // Each failure the error panel shows is an exception entry too.
        EXPECT_EQ(exceptionLogs().mid(logged), QStringList(c.texts.begin(), c.texts.end()));
        const TaskInfoList list = savedManualList(0);
        // Reads as (files or gaveUp) ? 1 : 0. A channel whose search failed before its first file
        // still gets an item with an empty list, because that item is what a later run searches on
        // from.
        ASSERT_EQ(list.size(), c.files || c.gaveUp ? 1 : 0);
        if (!list.isEmpty()) {
            EXPECT_EQ(list[0].FileList.size(), c.files);
            EXPECT_EQ(list[0].DownloadState, c.gaveUp ? TASK_STATE_SEARCH_INCOMPLETE : int16_t(TASK_STATE_NEW));
        }
        expectBalanced(sim, "nvr");
    }
}

// The search gives up: the item keeps the clipped first file but is not done,
// and searching on from the end of that file finds the rest of the window,
// without listing again the record that only touches the new start.
TEST_F(QueryTest, AShortReopenAfterAClippedFirstFileGivesUpAndTheSearchGoesOnLater)
{
    const QDate d = kFileDay;
    // find_busy=1 makes the first search answer "still searching" once, so the query pauses and
    // the clock hook below gets its turn while that search is open. The first record begins before
    // the window, which makes the query search again after clipping it.
    RecorderSim sim("device nvr analog=4 password=pw\n"
                    "fault nvr find_busy=1\n"
                    "record nvr ch=1 start=" + st(d, 9, 30) + " end=" + st(d, 10, 30) + " size=3600\n"
                    "record nvr ch=1 start=" + st(d, 10, 40) + " end=" + st(d, 10, 50) + " size=600\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    addDevice(0, sim, "nvr");
    manualPlan(0, kt(d, 10), kt(d, 11), {{0, 1}});

    // Once the first search runs, every later search of the device fails at once.
    m_clock.setHook([&sim] {
        // Until the recorder has counted a search the hook waits for the next pause. A fault set
        // too early would fail the first search as well, and no file would be found.
        if (sim.counters("nvr").searches < 1)
            return false;
        sim.command("fault nvr find_fail_after=0");
        return true;
    });
    const std::vector<Failure> failures = runQuery(0, false, 1);
    // The hook refers to the local sim, while m_clock lives on in the fixture. It is cleared here
    // in case it never returned true and is still set.
    m_clock.setHook(nullptr);

    ASSERT_EQ(failures.size(), 1u) << texts(failures);
    EXPECT_EQ(failures[0].text, QStringLiteral("Get Backup Task Work List Failed.Search Incomplete nvr_Camera 01"));
    EXPECT_EQ(failures[0].kind, 1);
    EXPECT_EQ(lastExceptionLog(), failures[0].text);
    TaskInfoList list = savedManualList(0);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].DownloadState, TASK_STATE_SEARCH_INCOMPLETE);
    ASSERT_EQ(list[0].FileList.size(), 1);
    const FILE_INFO &file = *list[0].FileList[0];
    EXPECT_TRUE(timeIs(file.FileStartTime, kt(d, 10)));
    EXPECT_TRUE(timeIs(file.FileStopTime, kt(d, 10, 30)));
    // Half of the hour from 09:30 to 10:30 lies in the window, so 1800 of 3600 bytes remain.
    EXPECT_EQ(file.FileSize, 1800);
    const uint64_t searches = sim.counters("nvr").searches;
    EXPECT_GE(searches, 2u);
    EXPECT_LE(searches, 10u) << "re-opening is bounded";
    expectBalanced(sim, "nvr");

    // Later the device answers again, and also returns records that only
    // touch the search's window.
    ASSERT_EQ(sim.command("fault nvr find_fail_after=-1 find_busy=0 edge_files=1"), "OK");
    // The item belongs to the local copy of the saved list. resumeSearch changes it in place,
    // adding files and setting its state and total.
    TASK_INFO &item = list[0];
    BackupTaskQuery query(0, false, 1);
    // The query is not started as a thread; the call searches on the test's own thread. It returns
    // the bytes newly found, 600, and not the item's new total of 2400. The search begins at
    // 10:30, where the first record ends, so the recorder returns that record again and it must be
    // left out.
    EXPECT_EQ(query.resumeSearch(item), 600);
    EXPECT_EQ(item.DownloadState, TASK_STATE_NEW);
    ASSERT_EQ(item.FileList.size(), 2);
    EXPECT_TRUE(timeIs(item.FileList[1]->FileStartTime, kt(d, 10, 40)));
    EXPECT_TRUE(timeIs(item.FileList[1]->FileStopTime, kt(d, 10, 50)));
    EXPECT_EQ(item.TotalChannelSize, 1800 + 600);
    expectBalanced(sim, "nvr");
}

// ---- Scheduled plans ----------------------------------------------------------------

TEST_F(QueryTest, ScheduledPlanSearchesTheRowsFileDay)
{
    // Recordings on the three days before "today", 08:10-08:20 each, of
    // different sizes so the day searched shows.
    std::string text = "device nvr analog=4 password=pw\n";
    // The size tells which day was searched: 1000 is 12 March, 2000 is 11 March and 3000 is 10
    // March.
    for (int back = 1; back <= 3; ++back) {
        const QDate day = kToday.addDays(-back);
        text += "record nvr ch=2 start=" + st(day, 8, 10) + " end=" + st(day, 8, 20) + " size=" +
                std::to_string(back * 1000) + "\n";
    }
    RecorderSim sim(text);
    ASSERT_TRUE(sim.ok()) << sim.error();
    addDevice(1, sim, "nvr");

    struct Case {
        bool past;
        bool wholeWeek;   // row 0 enabled, else only today's weekday row (Wednesday, 3)
        int fileDate;
        QDate itemDay;
        int64_t size;
    };
    // FileDate counts days back from the item's day, and past moves that day itself back by one.
    // So 13 March less 1 finds 1000; past, 12 March less 1, finds 2000; and 13 March less 2 finds
    // 2000 as well.
    const Case cases[] = {
        {false, true, 1, kToday, 1000},
        {true, true, 1, kToday.addDays(-1), 2000},
        {false, false, 2, kToday, 2000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "past " << c.past << " whole week " << c.wholeWeek);
        // The first place is empty and the camera stands in the second, so its item must carry
        // CameraIndex 1: empty places are skipped but still counted.
        GROUP_INFO &g = scheduledPlan(5, {{-1, -1}, {1, 2}});
        // Qt counts weekdays from Monday as 1, so a Wednesday takes row 3. Row 0 stands for the
        // whole week.
        const int row = c.wholeWeek ? 0 : kToday.dayOfWeek();
        g.Schedule[row].IsEanbel = 1;
        g.Schedule[row].FileDate = static_cast<int16_t>(c.fileDate);
        g.Schedule[row].FileStartTime = {8, 0, 0};
        g.Schedule[row].FileEndTime = {9, 0, 0};
        EXPECT_TRUE(runQuery(5, c.past, 0).empty());
        const TaskInfoList &list = g_dataCenter->m_taskLists[5][0];
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list[0].TaskTime, c.itemDay);
        EXPECT_EQ(list[0].CameraIndex, 1);
        ASSERT_EQ(list[0].FileList.size(), 1);
        EXPECT_EQ(list[0].FileList[0]->FileSize, c.size);
        // Still one row after the second and third case, so saving a plan's list replaces the rows
        // saved before, even those of another day.
        EXPECT_EQ(savedRows(), 1);
    }
}

TEST_F(QueryTest, ScheduledPlanWithoutARowForTheDayEmptiesTheListAndSavesNothing)
{
    RecorderSim sim("device nvr analog=4 password=pw\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    addDevice(0, sim, "nvr");
    GROUP_INFO &g = scheduledPlan(2, {{0, 1}});
    // Wednesday gives 3 % 7 + 1 = 4, Thursday; the remainder brings a Sunday, 7, round to Monday,
    // 1.
    g.Schedule[kToday.dayOfWeek() % 7 + 1].IsEanbel = 1;   // tomorrow's row only

    TASK_INFO old;
    old.TaskTime = kToday.addDays(-1);
    old.GroupID = 2;
    old.CameraIndex = 0;
    FILE_INFO file;
    file.FileSize = 10;
    old.appendFile(file);
    old.TotalChannelSize = 10;
    g_dataCenter->m_taskLists[2][0].append(old);
    // Puts one row in the database, so that the check below can tell a list left alone from one
    // overwritten by an empty one.
    ASSERT_TRUE(g_dataCenter->saveTaskList(2, 0, 0));

    EXPECT_TRUE(runQuery(2, false, 0).empty());
    EXPECT_TRUE(g_dataCenter->m_taskLists[2][0].isEmpty());
    EXPECT_EQ(savedRows(), 1) << "the stored list stays as it was";
    // The missing row is noticed before any device is contacted.
    EXPECT_EQ(sim.counters("nvr").logins, 0u);
}

// ---- Logins -------------------------------------------------------------------------

TEST_F(QueryTest, FailedLoginsAreCountedReportedAndLogged)
{
    RecorderSim sim("device nvr analog=4 password=right\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    addDevice(0, sim, "nvr", "wrong");

    // A setting of zero or less still gives one try; otherwise the setting is the number of tries.
    const struct {
        int setting;
        uint64_t tries;
    } cases[] = {{0, 1}, {-4, 1}, {3, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        setReconnect(c.setting);
        ASSERT_EQ(sim.command("reset nvr").substr(0, 2), "OK");
        manualPlan(1, kt(kFileDay, 10), kt(kFileDay, 11), {{0, 3}});
        const std::vector<Failure> failures = runQuery(1, false, 1);
        EXPECT_EQ(sim.counters("nvr").loginFailures, c.tries);
        EXPECT_TRUE(m_loginFailed);
        // Three tries make one message: the failure is reported when the tries are used up, not
        // for each of them.
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].text, QStringLiteral("Get Backup Task Work List Failed.Connect Device nvr_Camera 03 "
                                                   "Error:1 (wrong user name or password)"));
        EXPECT_EQ(failures[0].kind, 1);
        EXPECT_EQ(failures[0].past, 0);
        // The channel is kept, not searched, to be searched again.
        const TaskInfoList list = savedManualList(1);
        // An empty item is saved for the channel, and its CameraIndex is 0 because camera 3 stands
        // in the plan's first place.
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list[0].CameraIndex, 0);
        EXPECT_EQ(list[0].DownloadState, TASK_STATE_SEARCH_INCOMPLETE);
        EXPECT_TRUE(list[0].FileList.isEmpty());
    }

    std::vector<LOG_INFO> rows;
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(searchLog(rows, LOG_TYPE_EXCEPTION, now - 86400, now + 86400));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().LogSubType, LOG_SUB_DEVICE_FAILURE);
    EXPECT_STREQ(rows.back().LogContents,
                 "Get Backup Task Work List Failed.Connect Device nvr_Camera 03 Error:1 (wrong user name or password)");

    // The recorder's refusal is named beside its number where the device
    // client knows it; other failures carry the number alone.
    const struct {
        const char *fault;
        const char *suffix;
    } refusals[] = {{"locked=1", "Error:153 (account locked by the recorder)"},
                    {"locked=0 login_error=7", "Error:7"}};
    setReconnect(1);
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.fault);
        // The device still has the wrong password, yet the message shows the number of the fault
        // and not 1, so the recorder answers with the fault first. The second case switches the
        // lock off before it sets its own error.
        ASSERT_EQ(sim.command(std::string("fault nvr ") + r.fault), "OK");
        manualPlan(1, kt(kFileDay, 10), kt(kFileDay, 11), {{0, 3}});
        const std::vector<Failure> failures = runQuery(1, false, 1);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].text, QStringLiteral("Get Backup Task Work List Failed.Connect Device nvr_Camera 03 ")
                                        + QString::fromLatin1(r.suffix));
    }
}

// A device stored under another key (the earlier build's, say) loads with an
// empty password and marked: the query sends it nothing, not even a failed
// login, and its notice asks for the password.
TEST_F(QueryTest, ADeviceWhosePasswordDoesNotDecipherGetsNoLogin)
{
    RecorderSim sim("device nvr analog=4 password=pw\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::unique_ptr<DEVICE_INFO> nvr(new DEVICE_INFO(addDevice(0, sim, "nvr")));
    // Empties the slot in memory before the copy is added as a new device, so that slot 0 is free
    // to take it.
    g_dataCenter->m_devices[0] = DEVICE_INFO();
    {
        // The other key holds for this block only: the password is enciphered with it, and the
        // usual key is back when loadFromDatabase tries to decipher the row.
        ScopedCipherKey other(CipherKey{"another key 16b.", "another iv 16 b."});
        ASSERT_EQ(g_dataCenter->addDevice(*nvr), DC_OK);
    }
    // With the slot emptied again, the device checked next can only have come from the database.
    g_dataCenter->m_devices[0] = DEVICE_INFO();
    ASSERT_EQ(g_dataCenter->loadFromDatabase(), DC_OK);
    ASSERT_STREQ(g_dataCenter->m_devices[0].DeviceName, "nvr");
    // Three tries are allowed, so a count of zero logins cannot come from the setting.
    setReconnect(3);
    manualPlan(1, kt(kFileDay, 10), kt(kFileDay, 11), {{0, 3}});

    const std::vector<Failure> failures = runQuery(1, false, 1);

    const harbrook_test::SimCounters c = sim.counters("nvr");
    EXPECT_EQ(c.logins, 0u);
    EXPECT_EQ(c.loginFailures, 0u);
    // The query counts the device as failed to log in although nothing was sent to it.
    EXPECT_TRUE(m_loginFailed);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(failures[0].text.startsWith(QStringLiteral("Get Backup Task Work List Failed.Connect Device nvr_Camera 03 ")));
    EXPECT_TRUE(failures[0].text.endsWith(QStringLiteral(" (the password must be entered again)"))) << failures[0].text.toStdString();
    // The channel is kept, to be searched once the password is entered.
    const TaskInfoList list = savedManualList(1);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].DownloadState, TASK_STATE_SEARCH_INCOMPLETE);
}

// Waits (real time, generously) until the condition holds.
bool eventually(const std::function<bool()> &condition)
{
    // Uses the steady clock and real sleeps instead of the seam, whose time runs faster. The
    // condition runs on the test thread while the query works, so it should read only what may be
    // read meanwhile, such as the recorder's counters.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST_F(QueryTest, StopEndsTheQueryDuringLoginRetriesAndDuringASearch)
{
    const QDate d = kFileDay;
    RecorderSim sim("device nvr analog=4 password=pw\n"
                    "device locked analog=4 password=pw address=127.0.0.2\n"
                    "fault locked login_error=7\n"
                    "records nvr ch=1 start=" + st(d, 10, 10) + " count=3 length=60 size=600\n"
                    "fault nvr find_busy=1000000\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    addDevice(0, sim, "nvr");
    addDevice(1, sim, "locked");
    // Real pauses, ten times faster: a thousand login tries would take minutes.
    qrm::FastClock slow(msAt(kToday, 12), 10.0);
    qrm::setClock(&slow);
    // So many tries that the query is certain to be still at it when the test stops it.
    setReconnect(1000);

    struct Case {
        const char *what;
        int device;
        std::function<bool()> running;
    };
    const Case cases[] = {
        {"login retries", 1, [&] { return sim.counters("locked").loginFailures >= 2; }},
        {"busy search", 0, [&] { return sim.counters("nvr").searches >= 1; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Something has to be in the list for the check below to show that a stopped query leaves
        // it empty.
        g_dataCenter->m_manualTaskLists[4].append(TASK_INFO());
        manualPlan(4, kt(d, 10), kt(d, 11), {{static_cast<int16_t>(c.device), 1}});
        const auto failures = runQuery(4, false, 1, [&](BackupTaskQuery &query) {
            // A failed assertion in the lambda leaves only the lambda; runQuery then goes on to
            // its own wait. The condition makes sure that stop() meets the query in the middle of
            // its retries or its search, not before it has begun.
            ASSERT_TRUE(eventually(c.running));
            query.stop();
            EXPECT_TRUE(query.wait(10000)) << "stop did not end the query";
        });
        // A stop is no failure: nothing is reported, and nothing is saved either.
        EXPECT_TRUE(failures.empty());
        EXPECT_TRUE(g_dataCenter->m_manualTaskLists[4].isEmpty());
        EXPECT_EQ(savedRows(), 0);
        // Well below the 1000 tries allowed, so it was the stop that ended the query and not the
        // last try.
        EXPECT_LT(sim.counters("locked").loginFailures, 900u);
        expectBalanced(sim, "nvr");
    }
    // The local clock is destroyed at the end of this test, before TearDown runs, so the seam must
    // not keep pointing to it.
    qrm::setClock(&m_clock);
}

// ---- The one-try login by address mode ------------------------------------------------

TEST(DeviceLoginTest, AddressChecks)
{
    const struct {
        const char *text;
        bool ok;
    } addresses[] = {
        {"127.0.0.1", true},        {"255.255.255.255", true}, {"", false},
        {"localhost", false},       {"::1", false},            {"1.2.3", false},
        {"127.0.0.1 ", false},      {"../../etc/passwd", false}, {"1.2.3.4.5", false},
        {"300.1.1.1", false},
    };
    // Only four decimal parts of at most 255 pass. Names, IPv6, too few or too many parts and even
    // a trailing space are refused, so the text must be exact and is not trimmed.
    for (const auto &a : addresses)
        EXPECT_EQ(isDeviceAddressText(a.text), a.ok) << a.text;
    EXPECT_FALSE(isDeviceAddressText(nullptr));
    EXPECT_FALSE(isDevicePort(0));
    EXPECT_TRUE(isDevicePort(1));
    EXPECT_TRUE(isDevicePort(65535));
    EXPECT_FALSE(isDevicePort(65536));

    // An address that is already numeric comes back as it is, and an empty one stays empty.
    EXPECT_EQ(resolveServerAddress("127.0.0.9"), "127.0.0.9");
    EXPECT_EQ(resolveServerAddress(""), "");

    // There is a lock for each slot from 0 to 1023, the two ends tested here, and a null pointer
    // outside that range.
    ASSERT_NE(deviceLoginMutex(0), nullptr);
    ASSERT_NE(deviceLoginMutex(1023), nullptr);
    EXPECT_NE(deviceLoginMutex(0), deviceLoginMutex(1));
    EXPECT_EQ(deviceLoginMutex(-1), nullptr);
    EXPECT_EQ(deviceLoginMutex(1024), nullptr);
    // The lock is recursive: tryLock from the thread that holds it would fail on a plain QMutex.
    // Each lock needs its own unlock, hence two of them.
    QMutex *lock = deviceLoginMutex(7);
    lock->lock();
    EXPECT_TRUE(lock->tryLock()) << "a holder may take its device's lock again";
    lock->unlock();
    lock->unlock();
}

TEST(DeviceLoginTest, LoginByModeAcceptsOnlyPlainAddressesAndPorts)
{
    RecorderSim sim("device nvr analog=4 password=pw\n"
                    "resolver\n"
                    "resolve name=good device=nvr\n"
                    "resolve name=path address=../../etc/passwd port=8000\n"
                    "resolve name=host address=localhost port=8000\n"
                    "resolve name=long address=127.000.000.0001 port=8000\n"
                    "resolve name=six address=::1 port=8000\n"
                    "resolve name=noport address=127.0.0.1 port=0\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    // The address is compared as literal text further down, so the test ends here if the simulator
    // uses another one.
    ASSERT_EQ(sim.address("nvr"), "127.0.0.1");

    // Each case gets a fresh device with an address and port that no scenario line uses. If they
    // are unchanged afterwards, nothing was written; if they changed, the values came from the
    // lookup.
    auto device = [&](uint16_t mode) {
        std::unique_ptr<DEVICE_INFO> d(new DEVICE_INFO);
        d->IsUsed = 1;
        std::strcpy(d->DeviceIP, "127.0.0.77");
        d->Port = 1;
        std::strcpy(d->Username, "admin");
        std::strcpy(d->Password, "pw");
        d->ConnectMode = mode;
        std::snprintf(d->ServerAddr, sizeof(d->ServerAddr), "%s", sim.resolverAddress().c_str());
        d->ServerPort = sim.resolverPort();
        return d;
    };

    // Accepted: the device's address (and port) are written, the login is made.
    {
        auto d = device(CONNECT_MODE_RESOLVE_SERVER);
        std::strcpy(d->DeviceAddr, "good");
        KVX_LOGIN_INFO info{};
        const int32_t id = loginDeviceOnce(d.get(), &info, deviceLoginMutex(0));
        ASSERT_GE(id, 0);
        EXPECT_STREQ(d->DeviceIP, "127.0.0.1");
        // The resolve server supplies the port as well, in place of the 1 set above.
        EXPECT_EQ(d->Port, sim.port("nvr"));
        EXPECT_EQ(info.analogChannels, 4);
        // The caller owns the login and must end it; loginDeviceOnce leaves the session open when
        // it succeeds.
        KVX_Logout_V30(id);
    }
    {
        auto d = device(CONNECT_MODE_RESOLVE_SERVER);
        std::strcpy(d->ServerAddr, "localhost");
        std::strcpy(d->DeviceAddr, "good");
        // Both the login information and the lock may be null, for a caller that needs neither.
        const int32_t id = loginDeviceOnce(d.get(), nullptr, nullptr);
        EXPECT_GE(id, 0) << "a server given by name is resolved first";
        KVX_Logout_V30(id);
    }
    {
        auto d = device(CONNECT_MODE_DOMAIN);
        std::strcpy(d->Domain, "localhost");
        // A domain lookup gives an address only, so the device's own port must already be right.
        d->Port = sim.port("nvr");
        const int32_t id = loginDeviceOnce(d.get(), nullptr, deviceLoginMutex(0));
        EXPECT_GE(id, 0);
        EXPECT_STREQ(d->DeviceIP, "127.0.0.1");
        KVX_Logout_V30(id);
    }

    // Refused: nothing changes and no login is tried.
    ASSERT_EQ(sim.command("reset").substr(0, 2), "OK");
    const struct {
        uint16_t mode;
        const char *name;
    } refused[] = {
        {CONNECT_MODE_RESOLVE_SERVER, "path"}, {CONNECT_MODE_RESOLVE_SERVER, "host"},
        {CONNECT_MODE_RESOLVE_SERVER, "long"}, {CONNECT_MODE_RESOLVE_SERVER, "six"},
        {CONNECT_MODE_RESOLVE_SERVER, "noport"}, {CONNECT_MODE_RESOLVE_SERVER, "unknown"},
        {CONNECT_MODE_DOMAIN, ""},             {3, "good"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(testing::Message() << "mode " << r.mode << " name " << r.name);
        auto d = device(r.mode);
        std::strcpy(d->DeviceAddr, r.name);
        EXPECT_EQ(loginDeviceOnce(d.get(), nullptr, deviceLoginMutex(0)), -1);
        // The address and port must survive a refusal, so that a bad answer from the server does
        // not replace the stored values.
        EXPECT_STREQ(d->DeviceIP, "127.0.0.77");
        EXPECT_EQ(d->Port, 1);
    }
    // Successes and refusals are added together, so zero means that no login reached a recorder at
    // all, not merely that none was accepted.
    const harbrook_test::SimCounters c = sim.counters();
    EXPECT_EQ(c.logins + c.loginFailures, 0u);
}

} // namespace
