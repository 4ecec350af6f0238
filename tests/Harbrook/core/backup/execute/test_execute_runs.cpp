// Runs of the download task beyond a fresh manual plan: scheduled current and
// past lists, a list that is resumed half done, the speed limit, a search
// that goes on and meets edge files, and the mail notices.
#include "execute_support.h"

#include <QMutexLocker>

#include "backup/BackupTaskQuery.h"
#include "database/TaskListDao.h"
#include "smtp_test_server.h"

using namespace exectest;
using harbrook_test::RecorderSim;

namespace {

::testing::Environment *const g_environment = ::testing::AddGlobalTestEnvironment(new ProgramFolder);

const KVX_TIME k1010 = kvxTime(2024, 5, 1, 10, 10, 0);
const KVX_TIME k1020 = kvxTime(2024, 5, 1, 10, 20, 0);
const int64_t kMiB = 1048576;

// One MiB for each ten minutes on channels 1 and 2.
const char *const kTwoChannels = R"(
    device nvr1 password=pw1 analog=4
    record nvr1 ch=1 stream=main start=2024-05-01T10:00:00 end=2024-05-01T10:30:00 size=3145728
    record nvr1 ch=2 stream=main start=2024-05-01T10:00:00 end=2024-05-01T10:30:00 size=3145728
)";

void setMailSettings(bool enabled, bool onFinish, bool onException)
{
    SYSTEM_CONFIG config;
    g_systemConfig->get(&config);
    config.IsEnableEmail = enabled;
    config.EmailWhenFinishBackup = onFinish;
    config.EmailWhenBackupException = onException;
    ASSERT_TRUE(g_systemConfig->set(config));
}

// Decoded text of a received notice.
std::string noticeText(const ReceivedMail &mail)
{
    return base64Decode(mail.data.substr(mail.data.find("\r\n\r\n") + 4));
}

class RunTest : public ExecuteTest
{
protected:
    void TearDown() override
    {
        setMailSettings(false, false, false);
        ExecuteTest::TearDown();
    }

    // A scheduled plan in use in the slot with the given channels.
    static void addScheduledPlan(int plan, const std::vector<PLAN_CHANNEL> &channels)
    {
        GROUP_INFO g;
        g.IsUsed = 1;
        std::snprintf(g.GroupName, sizeof g.GroupName, "scheduled%d", plan);
        g.StreamType = 0;
        for (size_t i = 0; i < channels.size(); ++i)
            g.Channels[i] = channels[i];
        ASSERT_EQ(g_dataCenter->addGroup(g, plan), DC_OK);
    }

    static TaskInfoList storedList(int plan, int kind, int isPast)
    {
        TaskInfoList items;
        EXPECT_TRUE(selectTaskInfos(items, plan, kind, isPast));
        return items;
    }
};

} // namespace

// A scheduled plan's current and past lists each run under their own mutex
// (the other list's stays free for the window's end), report the past flag
// and are stored as done in their own list.
TEST_F(RunTest, ScheduledCurrentAndPastListsRun)
{
    for (const int isPast : {0, 1}) {
        SCOPED_TRACE(isPast ? "past list" : "current list");
        clearStore();
        RecorderSim sim(kOneRecordingScenario);
        ASSERT_TRUE(sim.ok()) << sim.error();
        const int slot = addDevice(sim, "nvr1", "pw1");
        addScheduledPlan(2, {PLAN_CHANNEL(static_cast<int16_t>(slot), 1)});
        const FILE_INFO file = addItem(sim, 2, 0, "nvr1", 1, kWindowStart, k1010, 0, 0, isPast);

        BackupTaskExecute task(2, isPast, 0);
        SignalLog log;
        log.attach(&task);
        std::atomic<int> wrongFlag{0};
        QObject::connect(
            &task, &BackupTaskExecute::signalBackupProgress, &task,
            [&](int plan, int past) { wrongFlag += plan != 2 || past != isPast; }, Qt::DirectConnection);
        {
            QMutexLocker other(&g_dataCenter->m_taskListMutex[2][1 - isPast]);
            TaskRun run(&task);
            ASSERT_TRUE(run.waitDone()) << "the run waited for the other list";
        }
        EXPECT_EQ(wrongFlag.load(), 0);
        EXPECT_EQ(log.hundreds(), 1);
        EXPECT_TRUE(storedFile(sim, "nvr1", 1, file) == served("nvr1", 1, file));
        const TaskInfoList list = storedList(2, 0, isPast);
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list[0].DownloadState, TASK_STATE_DONE);
        EXPECT_EQ(list[0].FileList[0]->DownloadState, FILE_STATE_DONE);
        EXPECT_TRUE(storedList(2, 0, 1 - isPast).isEmpty());
    }
}

// A list left half done fetches only what is missing, counting what was
// fetched before from its first report; run again once all is done, it does
// not log in and reports 100 once.
TEST_F(RunTest, HalfDoneListResumesAndADoneListOnlyFinishes)
{
    RecorderSim sim(kTwoChannels);
    ASSERT_TRUE(sim.ok()) << sim.error();
    const int slot = addDevice(sim, "nvr1", "pw1");
    addManualPlan(0, kWindowStart, kWindowEnd,
                  {PLAN_CHANNEL(static_cast<int16_t>(slot), 1), PLAN_CHANNEL(static_cast<int16_t>(slot), 2)});
    addItem(sim, 0, 0, "nvr1", 1, kWindowStart, k1010);
    addItem(sim, 0, 1, "nvr1", 2, kWindowStart, k1010);
    TaskInfoList &list = g_dataCenter->m_manualTaskLists[0];
    // Channel 1 is done; channel 2 has its first file done and a second to go.
    list[0].DownloadState = TASK_STATE_DONE;
    list[0].FileList[0]->DownloadState = FILE_STATE_DONE;
    list[1].FileList[0]->DownloadState = FILE_STATE_DONE;
    FILE_INFO second = *list[1].FileList[0];
    second.FileStartTime = k1010;
    second.FileStopTime = k1020;
    second.DownloadState = FILE_STATE_NEW;
    list[1].appendFile(second);
    list[1].TotalChannelSize += second.FileSize;
    ASSERT_TRUE(g_dataCenter->saveTaskList(0, 1, 0));

    for (const bool allDone : {false, true}) {
        SCOPED_TRACE(allDone ? "all done" : "half done");
        ASSERT_EQ(sim.command("reset"), "OK");
        BackupTaskExecute task(0, 0, 1);
        SignalLog log;
        log.attach(&task);
        task.execute();

        const std::vector<Progress> progress = log.progress();
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.front().planMB, allDone ? 3 : 2);
        EXPECT_EQ(log.hundreds(), 1);
        EXPECT_EQ(progress.back().planMB, 3);
        EXPECT_EQ(sim.counters("nvr1").logins, allDone ? 0u : 1u);
        EXPECT_EQ(sim.counters("nvr1").bytes, allDone ? 0u : static_cast<uint64_t>(kMiB));
        EXPECT_TRUE(storedFile(sim, "nvr1", 2, second) == served("nvr1", 2, second));
        const TaskInfoList stored = storedList(0, 1, 0);
        ASSERT_EQ(stored.size(), 2);
        for (const TASK_INFO &item : stored)
            EXPECT_EQ(item.DownloadState, TASK_STATE_DONE);
    }
}

// The speed limit sent to the device is the device's FlowCtrlValue times 8
// (kbit/s); a value of -1 sends none. (The stream stalls half-way, so that it
// is still open when the limit is sent.)
TEST_F(RunTest, SpeedLimitFollowsTheDevice)
{
    const struct {
        int flowCtrl;
        uint64_t speeds;
        int64_t kbps;
    } cases[] = {{125000, 1, 1000000}, {0, 1, 0}, {-1, 0, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flowCtrl);
        clearStore();
        RecorderSim sim(R"(
            device nvr1 password=pw1 analog=4
            record nvr1 ch=1 stream=main start=2024-05-01T10:00:00 end=2024-05-01T10:10:00 size=100000
            fault nvr1 stall_at=50
        )");
        ASSERT_TRUE(sim.ok()) << sim.error();
        const int slot = addDevice(sim, "nvr1", "pw1", c.flowCtrl);
        addManualPlan(0, kWindowStart, kWindowEnd, {PLAN_CHANNEL(static_cast<int16_t>(slot), 1)});
        addItem(sim, 0, 0, "nvr1", 1, kWindowStart, k1010);
        BackupTaskExecute task(0, 0, 1);
        SignalLog log;
        log.attach(&task);
        TaskRun run(&task);
        // Polling: the limit, when there is one, went out right after the start.
        ASSERT_TRUE(waitUntil([&]() { return log.progress().size() >= 3; }));
        if (c.speeds) {
            EXPECT_TRUE(waitUntil([&]() { return sim.counters("nvr1").speeds >= c.speeds; }, 5000));
        }
        const harbrook_test::SimCounters counters = sim.counters("nvr1");
        EXPECT_EQ(counters.speeds, c.speeds);
        EXPECT_EQ(counters.kbps, c.kbps);
        task.stop();
        ASSERT_TRUE(run.waitDone());
    }
}

std::atomic<int> g_speedFailures{0};

// Short files whose playback has ended before the speed limit could be sent:
// no limit goes to an ended playback, and none is traced as failed. Each file
// is still stored whole.
TEST_F(RunTest, SpeedLimitIsNotSentToAnEndedPlayback)
{
    RecorderSim sim(R"(
        device nvr1 password=pw1 analog=4
        records nvr1 ch=1 stream=main start=2024-05-01T10:00:00 count=40 length=60 gap=0 size=200
    )");
    ASSERT_TRUE(sim.ok()) << sim.error();
    const int slot = addDevice(sim, "nvr1", "pw1", 100);
    addManualPlan(0, kWindowStart, kWindowEnd, {PLAN_CHANNEL(static_cast<int16_t>(slot), 1)});
    g_speedFailures = 0;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            if (text.contains(QLatin1String("setting the playback speed failed")))
                ++g_speedFailures;
        });
    BackupTaskExecute task(0, 0, 1);
    SignalLog log;
    log.attach(&task);
    task.execute();
    qInstallMessageHandler(previous);

    EXPECT_EQ(log.hundreds(), 1);
    EXPECT_EQ(g_speedFailures.load(), 0);
    const TaskInfoList stored = storedList(0, 1, 0);
    ASSERT_EQ(stored.size(), 1);
    ASSERT_EQ(stored[0].FileList.size(), 40);
    for (const FILE_INFO *file : stored[0].FileList)
        EXPECT_TRUE(storedFile(sim, "nvr1", 1, *file) == served("nvr1", 1, *file));
}

// An item whose search gave up goes on searching from the end of its last
// file. The device returns that file again (it touches the new start) and a
// record that only touches the window's end: neither is fetched, the file
// between them is, and the item is done.
TEST_F(RunTest, SearchGoesOnPastReturnedEdgeFiles)
{
    RecorderSim sim(R"(
        device nvr1 password=pw1 analog=4
        record nvr1 ch=1 stream=main start=2024-05-01T10:10:00 end=2024-05-01T10:20:00 size=200000
        record nvr1 ch=1 stream=main start=2024-05-01T10:30:00 end=2024-05-01T10:40:00 size=300000
        record nvr1 ch=1 stream=main start=2024-05-01T11:00:00 end=2024-05-01T11:10:00 size=400000
        fault nvr1 edge_files=1
    )");
    ASSERT_TRUE(sim.ok()) << sim.error();
    addOneChannelPlan(sim, kWindowStart, kWindowEnd);
    const FILE_INFO first = addItem(sim, 0, 0, "nvr1", 1, k1010, k1020);
    g_dataCenter->m_manualTaskLists[0][0].DownloadState = TASK_STATE_SEARCH_INCOMPLETE;
    ASSERT_TRUE(g_dataCenter->saveTaskList(0, 1, 0));

    BackupTaskExecute task(0, 0, 1);
    SignalLog log;
    log.attach(&task);
    task.execute();

    EXPECT_TRUE(log.failures().isEmpty()) << log.failures().join("\n").toStdString();
    EXPECT_EQ(log.hundreds(), 1);
    EXPECT_EQ(sim.counters("nvr1").bytes, 200000u + 300000u);
    const TaskInfoList stored = storedList(0, 1, 0);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].DownloadState, TASK_STATE_DONE);
    EXPECT_EQ(stored[0].TotalChannelSize, 500000);
    ASSERT_EQ(stored[0].FileList.size(), 2);
    const FILE_INFO &found = *stored[0].FileList[1];
    EXPECT_EQ(timeKey(found.FileStartTime), timeKey(kvxTime(2024, 5, 1, 10, 30, 0)));
    EXPECT_EQ(timeKey(found.FileStopTime), timeKey(kvxTime(2024, 5, 1, 10, 40, 0)));
    EXPECT_TRUE(storedFile(sim, "nvr1", 1, first) == served("nvr1", 1, first));
    EXPECT_TRUE(storedFile(sim, "nvr1", 1, found) == served("nvr1", 1, found));
}

// Notices by mail, each only when its settings ask for it: the finished plan,
// the broken stream, and the search that gave up.
TEST_F(RunTest, MailNoticesFollowTheirSettings)
{
    SmtpServerOptions options;
    options.authMechanisms = "PLAIN LOGIN";
    options.user = "notices@example.test";
    options.password = "mail-Pa55";
    SmtpTestServer server(options);
    MAIL_CONFIG mail;
    std::strcpy(mail.SMTPAddr, "127.0.0.1");
    std::strcpy(mail.MailFrom, "quayhold@example.test");
    std::strcpy(mail.MailTo, "ops@example.test");
    std::strcpy(mail.MailName, "notices@example.test");
    std::strcpy(mail.MailPassword, "mail-Pa55");
    mail.SMTPPort = server.port();
    mail.EncryptionType = 0;
    ASSERT_TRUE(g_mailConfig->set(mail));

    const std::string finished = "Plan manual0 finished";
    const std::string broken = "Download File Exceptional.Reconnect nvr1_Camera 01";
    const std::string gaveUp = "Get Backup Task Work List Failed.Search Incomplete nvr1_Camera 01";
    enum Run { Clean, Broken, GivesUp };
    const struct {
        const char *name;
        Run run;
        bool enabled, onFinish, onException;
        std::vector<std::string> notices;
    } cases[] = {
        {"finished", Clean, true, true, false, {finished}},
        {"finished, notice off", Clean, true, false, true, {}},
        {"finished, mail off", Clean, false, true, true, {}},
        {"broken stream", Broken, true, false, true, {broken}},
        {"broken stream, notice off", Broken, true, false, false, {}},
        {"search gave up", GivesUp, true, false, false, {gaveUp}},
        {"search gave up, mail off", GivesUp, false, true, true, {}},
    };
    size_t received = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clearStore();
        RecorderSim sim(kOneRecordingScenario);
        ASSERT_TRUE(sim.ok()) << sim.error();
        addOneChannelPlan(sim, kWindowStart, kWindowEnd);
        if (c.run != GivesUp)
            addItem(sim, 0, 0, "nvr1", 1, kWindowStart, k1010);
        if (c.run == Broken) {
            ASSERT_EQ(sim.command("fault nvr1 break_at=50"), "OK");
        }
        if (c.run == GivesUp) {
            ASSERT_EQ(sim.command("fault nvr1 find_busy=1000000"), "OK");
        }
        setMailSettings(c.enabled, c.onFinish, c.onException);

        BackupTaskExecute task(0, 0, 1);
        SignalLog log;
        log.attach(&task);
        // Once reported, the device behaves.
        log.onFailure = [&](const QString &) { sim.command("fault nvr1 break_at=-1 find_busy=0"); };
        TaskRun run(&task);
        ASSERT_TRUE(run.waitDone(60000));
        EXPECT_EQ(log.hundreds(), 1);

        server.waitForMails(received + c.notices.size(), 5000);
        const std::vector<ReceivedMail> mails = server.mails();
        std::vector<std::string> texts;
        for (size_t i = received; i < mails.size(); ++i)
            texts.push_back(noticeText(mails[i]));
        EXPECT_EQ(texts, c.notices);
        received = mails.size();
    }
}
