// The running-backup panel with real runs against recorder-sim: scheduled
// windows, manual plans, the parallel number, deleting runs, mode switches
// and shut-down.
#include "panel_support.h"

#include "device/DeviceManagementWidget.h"

#include <QGraphicsProxyWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegExp>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace paneltest {
namespace {

::testing::Environment *const g_folder = ::testing::AddGlobalTestEnvironment(new ProgramFolder);

using Kind = velui::testing::Kind;

// One recording of ten minutes at 08:00 on channels 1 to 3 of every device.
std::string scenario(const QDate &day, const std::string &extra = std::string())
{
    std::string text;
    for (const char *device : {"nvr1", "slow"}) {
        text += std::string("device ") + device + " password=pw analog=4\n";
        for (int ch : {1, 2, 3})
            text += std::string("record ") + device + " ch=" + std::to_string(ch) + " stream=main start="
                    + simTime(day, "08:00:00") + " end=" + simTime(day, "08:10:00") + " size=4194304\n";
    }
    // Playbacks of "slow" stop sending half-way and keep their connection.
    text += "fault slow stall_at=50\n";
    return text + extra;
}

class PlanWidgetTest : public PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        m_sim.reset(new harbrook_test::RecorderSim(scenario(m_day)));
        ASSERT_TRUE(m_sim->ok()) << m_sim->error();
        m_nvr = addDevice(*m_sim, "nvr1");
        m_slow = addDevice(*m_sim, "slow");
    }

    void TearDown() override
    {
        PanelTest::TearDown();
        m_sim.reset();
    }

    KVX_TIME recStart() const { return kvxAt(m_day, 8, 0, 0); }
    KVX_TIME recEnd() const { return kvxAt(m_day, 8, 10, 0); }
    bool stored(const char *device, int channel)
    {
        const QByteArray bytes = storedFile(*m_sim, device, channel, recStart(), recEnd());
        return !bytes.isEmpty() && bytes == served(*m_sim, device, channel, recStart(), recEnd());
    }
    PLAN_CHANNEL channel(int device, int camera) const
    {
        return PLAN_CHANNEL(static_cast<int16_t>(device), static_cast<int16_t>(camera));
    }

    // A click on a card's button through the card list, as the user clicks.
    void clickCardButton(PlanItem *card, const char *button)
    {
        QWidget *target = card->findChild<QWidget *>(QString::fromLatin1(button));
        ASSERT_TRUE(target && target->isVisible()) << button;
        QGraphicsProxyWidget *proxy = card->graphicsProxyWidget();
        ASSERT_NE(proxy, nullptr);
        PlanView *view = panel().planView();
        const QPoint at = view->mapFromScene(proxy->mapToScene(target->mapTo(card, target->rect().center())));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    std::unique_ptr<harbrook_test::RecorderSim> m_sim;
    int m_nvr = -1;
    int m_slow = -1;
};

TEST_F(PlanWidgetTest, ScheduledWindowRunsItsPlanIntoStorage)
{
    addScheduledPlan(2, "Day plan", {channel(m_nvr, 1)}, QTime(11, 59), 7200);
    PlanWidget &p = panel();
    p.startBackup();
    EXPECT_EQ(p.backupMode(), PlanWidget::ModeScheduled);
    EXPECT_TRUE(logTexts().contains("Start Scheduled Backup."));

    // The window is open: the control thread searches (busy dialog), then the
    // panel runs the plan on the current-window scheduler with a card.
    QPointer<BaseTask> run;
    ASSERT_TRUE(waitUntil([&] {
        run = p.currentRun(2);
        return run && !cards().isEmpty();
    }));
    EXPECT_EQ(p.pastRun(2), nullptr);
    EXPECT_EQ(velui::testing::texts(Kind::Busy), QStringList{"Search..."});
    PlanItem *card = cards().first();
    EXPECT_EQ(card->info().name, QStringLiteral("Day plan"));
    EXPECT_EQ(card->info().backupType, 0);
    EXPECT_EQ(card->info().timeTexts[0], m_day.toString("yyyy-MM-dd") + " 11:59:00");
    EXPECT_EQ(label("m_numberLabel"), QStringLiteral("1"));

    // At 100 % the run and its card leave; the files are in storage.
    ASSERT_TRUE(waitUntil([&] { return run.isNull() && p.planView()->planCount() == 0; }));
    EXPECT_TRUE(stored("nvr1", 1));
    EXPECT_EQ(p.currentRun(2), nullptr);
    EXPECT_EQ(p.findChild<QStackedWidget *>("stackedWidget")->currentIndex(), 0);
    // The run finished; the plan stays and runs again in its next window.
    const QStringList log = logTexts();
    EXPECT_TRUE(log.contains("Start to download scheduled Plan Day plan."));
    EXPECT_TRUE(log.contains("Scheduled plan Day plan finished."));
    EXPECT_TRUE(log.filter("Delete scheduled plan").isEmpty()) << log.join('\n').toStdString();
    EXPECT_STREQ(g_dataCenter->m_groups[2].GroupName, "Day plan");
}

TEST_F(PlanWidgetTest, ARunStillGoingAtTheEndOfItsWindowIsLoggedAsStopped)
{
    // The stream stalls half-way. The window (until 12:59 of the test clock)
    // is long enough for the search and the run to start however loaded the
    // machine is; then the clock is moved past its end with the run still
    // going.
    addScheduledPlan(3, "Short", {channel(m_slow, 1)}, QTime(11, 59), 3600);
    PlanWidget &p = panel();
    p.startBackup();
    ASSERT_TRUE(waitUntil([&] { return p.currentRun(3) != nullptr; }));
    m_clock->advance(3600 * 1000);
    ASSERT_TRUE(waitUntil([&] { return p.currentRun(3) == nullptr; }));
    const QStringList log = logTexts();
    EXPECT_TRUE(log.contains("Stop scheduled plan Short at the end of its backup time.")) << log.join('\n').toStdString();
    EXPECT_FALSE(log.contains("Scheduled plan Short finished."));
    EXPECT_TRUE(log.filter("Delete scheduled plan").isEmpty());
    EXPECT_STREQ(g_dataCenter->m_groups[3].GroupName, "Short");
}

TEST_F(PlanWidgetTest, ManualResetRunsThePlanDeletesItAndResumesScheduledBackup)
{
    addScheduledPlan(0, "Evening", {channel(m_nvr, 2)}, QTime(23, 0), 60);
    PlanWidget &p = panel();
    p.startBackup();
    ASSERT_EQ(p.backupMode(), PlanWidget::ModeScheduled);
    ASSERT_TRUE(waitUntil([&] { return p.controlThread(0) && p.controlThread(0)->isRunning(); }));

    addManualPlan(1, {channel(m_nvr, 1)});
    std::vector<GROUP_CHANGED> changed{GROUP_CHANGED(1)};
    p.onResetManualBackup(changed);
    EXPECT_EQ(p.backupMode(), PlanWidget::ModeManual);
    EXPECT_FALSE(p.controlThread(0)->isRunning());
    ASSERT_NE(p.manualRun(1), nullptr);

    // The run searches first (busy dialog), downloads, and at 100 % the plan
    // leaves the store and the database; scheduled backup comes back.
    ASSERT_TRUE(waitUntil([&] { return !manualPlanStored(1) && p.backupMode() == PlanWidget::ModeScheduled; }));
    EXPECT_TRUE(stored("nvr1", 1));
    EXPECT_TRUE(velui::testing::texts(Kind::Busy).contains("Search..."));
    EXPECT_EQ(p.manualRun(1), nullptr);
    EXPECT_EQ(rowCount("SELECT * FROM ScheduleManul_Table"), 0);
    EXPECT_TRUE(waitUntil([&] { return p.controlThread(0)->isRunning(); }));
    const QStringList log = logTexts();
    EXPECT_TRUE(log.contains("Start to download manual Plan manual1."));
    EXPECT_TRUE(log.contains("Delete manual plan manual1."));
    EXPECT_TRUE(log.contains("Start scheduled backup."));
}

// The database refuses to delete a finished manual plan: no success is
// logged, the failure goes to the log and the error panel, and scheduled
// backup does not resume while the plan is still stored.
TEST_F(PlanWidgetTest, AFinishedManualPlanThatCannotBeDeletedIsReportedAndKeepsPrecedence)
{
    addScheduledPlan(0, "Evening", {channel(m_nvr, 2)}, QTime(23, 0), 60);
    PlanWidget &p = panel();
    p.startBackup();
    ASSERT_TRUE(waitUntil([&] { return p.controlThread(0) && p.controlThread(0)->isRunning(); }));
    QSignalSpy failures(&p, SIGNAL(signalConnectDeviceFail(int, int, int, int, QString)));

    addManualPlan(1, {channel(m_nvr, 1)});
    sql("CREATE TEMP TRIGGER refuse_manual_delete BEFORE DELETE ON ScheduleManul_Table "
        "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    std::vector<GROUP_CHANGED> changed{GROUP_CHANGED(1)};
    p.onResetManualBackup(changed);
    ASSERT_NE(p.manualRun(1), nullptr);
    const bool ended = waitUntil([&] { return p.manualRun(1) == nullptr; });
    sql("DROP TRIGGER IF EXISTS refuse_manual_delete");
    ASSERT_TRUE(ended);

    EXPECT_TRUE(stored("nvr1", 1));
    EXPECT_TRUE(manualPlanStored(1));
    EXPECT_EQ(rowCount("SELECT * FROM ScheduleManul_Table WHERE ManualPlanId = 1"), 1);
    EXPECT_EQ(p.backupMode(), PlanWidget::ModeManual);
    EXPECT_FALSE(p.controlThread(0)->isRunning());
    const QString text = QStringLiteral("The manual plan manual1 could not be deleted.");
    const QStringList log = logTexts();
    EXPECT_TRUE(log.contains(text));
    EXPECT_FALSE(log.contains("Delete manual plan manual1."));
    EXPECT_FALSE(log.contains("Start scheduled backup."));
    EXPECT_EQ(rowCount("SELECT * FROM Log_Table WHERE LogType = 2 AND LogSubType = 5"), 1);
    ASSERT_EQ(failures.count(), 1);
    EXPECT_EQ(failures[0][0].toInt(), 1);
    EXPECT_EQ(failures[0][1].toInt(), 1);
    EXPECT_EQ(failures[0][3].toInt(), -1);
    EXPECT_EQ(failures[0][4].toString(), text);
}

TEST_F(PlanWidgetTest, ParallelNumberOneRunsManualPlansOneAfterTheOther)
{
    setSettings([](SYSTEM_CONFIG &c) { c.BackupParallelNumber = 1; });
    addManualPlan(0, {channel(m_nvr, 1)});
    addManualPlan(1, {channel(m_nvr, 2)});
    PlanWidget &p = panel();
    p.startBackup();
    ASSERT_EQ(p.backupMode(), PlanWidget::ModeManual);
    BaseTask *first = p.manualRun(0);
    BaseTask *second = p.manualRun(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->taskState.load(), BaseTask::StateWaiting);

    // The waiting plan's card shows total -1 and the waiting look; the log
    // says nothing of a download of it yet.
    ASSERT_EQ(cards().size(), 2);
    EXPECT_EQ(cards().at(1)->totalSize(), -1);
    EXPECT_EQ(cards().at(1)->planState(), PlanItem::StateWaiting);
    EXPECT_FALSE(logTexts().contains("Start to download manual Plan manual1."));
    // Until its first figures it shows its plan's channel and span, and no
    // sizes it does not know.
    const QString day = m_day.toString("yyyy-MM-dd");
    PlanItem *waiting = cards().at(1);
    EXPECT_EQ(waiting->findChild<QLabel *>("channelNameLabel_1")->text(), QStringLiteral("nvr1_Camera 02"));
    EXPECT_EQ(waiting->findChild<QLabel *>("m_videoTimeLabel")->text(), day + " 07:00:00/" + day + " 09:00:00");
    EXPECT_EQ(waiting->findChild<QLabel *>("m_channelBackupSizeLabel")->text()
                  + waiting->findChild<QLabel *>("m_channelTotalSizeLabel")->text(),
              QString(QChar(0x2014)));

    auto firstDone = std::make_shared<std::atomic<bool>>(false);
    auto overlapped = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(
        static_cast<BackupTaskExecute *>(first), &BackupTaskExecute::signalBackupProgress, first,
        [firstDone](int, int, int, int percent, int, int) {
            if (percent == 100)
                firstDone->store(true);
        },
        Qt::DirectConnection);
    QObject::connect(
        second, &BaseTask::signalTaskStart, second, [firstDone, overlapped] { overlapped->store(!firstDone->load()); },
        Qt::DirectConnection);

    ASSERT_TRUE(waitUntil([&] { return !manualPlanStored(0) && !manualPlanStored(1); }));
    EXPECT_TRUE(firstDone->load());
    EXPECT_FALSE(overlapped->load());
    EXPECT_TRUE(stored("nvr1", 1));
    EXPECT_TRUE(stored("nvr1", 2));
    EXPECT_EQ(p.planView()->planCount(), 0);
    // Each download start once, when it began; with no scheduled plan
    // nothing scheduled starts after the last manual plan.
    const QStringList log = logTexts();
    EXPECT_EQ(log.count("Start to download manual Plan manual0."), 1);
    EXPECT_EQ(log.count("Start to download manual Plan manual1."), 1);
    EXPECT_FALSE(log.contains("Start scheduled backup.")) << log.join('\n').toStdString();
}

// A run's total that changes under way (a file larger than listed, more
// found by a resumed search) moves its card's total; the log said the start
// once and says nothing more, and a scheduled run never writes a manual
// plan's start.
TEST_F(PlanWidgetTest, ALaterTotalMovesTheCardAndLogsNoNewStart)
{
    PlanWidget &p = panel();
    const auto changeTotal = [](BaseTask *run, int slot, int mb) {
        emit static_cast<BackupTaskExecute *>(run)->signalPlanTotalChanged(slot, 0, mb);
    };

    addScheduledPlan(2, "Day plan", {channel(m_slow, 1)}, QTime(11, 59), 7200);
    p.startBackup();
    QPointer<BaseTask> run;
    ASSERT_TRUE(waitUntil([&] {
        run = p.currentRun(2);
        return run && !cards().isEmpty();
    }));
    changeTotal(run, 2, 77);
    EXPECT_EQ(cards().first()->totalSize(), 77);
    EXPECT_TRUE(logTexts().filter("Start to download manual Plan").isEmpty()) << logTexts().join('\n').toStdString();

    addManualPlan(1, {channel(m_slow, 2)});
    std::vector<GROUP_CHANGED> changed{GROUP_CHANGED(1)};
    p.onResetManualBackup(changed);
    ASSERT_TRUE(waitUntil([&] {
        run = p.manualRun(1);
        return run && logTexts().contains("Start to download manual Plan manual1.") && cards().size() == 1;
    }));
    changeTotal(run, 1, 55);
    changeTotal(run, 1, 56);
    EXPECT_EQ(cards().first()->totalSize(), 56);
    EXPECT_EQ(logTexts().count("Start to download manual Plan manual1."), 1);
    EXPECT_TRUE(logTexts().filter("Start to download manual Plan").size() == 1) << logTexts().join('\n').toStdString();
}

// The page's list that a reset was given is emptied (its next OK) while the
// reset stops the scheduled runs: the reset still runs the saved plan.
TEST_F(PlanWidgetTest, AResetWhoseListIsEmptiedWhileItStopsStillRunsThePlan)
{
    addScheduledPlan(2, "Day plan", {channel(m_slow, 1)}, QTime(11, 59), 7200);
    PlanWidget &p = panel();
    p.startBackup();
    ASSERT_TRUE(waitUntil([&] { return p.currentRun(2) && !cards().isEmpty(); }));

    // Emptied while the scheduled run quits: at the quit's stop request.
    addManualPlan(1, {channel(m_nvr, 1)});
    std::vector<GROUP_CHANGED> changed{GROUP_CHANGED(1)};
    QObject page;
    QObject::connect(static_cast<BackupTaskExecute *>(p.currentRun(2)), &BackupTaskExecute::signalStopTask, &page,
                     [&changed] { changed.clear(); }, Qt::DirectConnection);
    p.onResetManualBackup(changed);
    ASSERT_TRUE(changed.empty()) << "the scheduled run was not told to quit";
    ASSERT_TRUE(waitUntil([&] { return !manualPlanStored(1); }));
    EXPECT_TRUE(stored("nvr1", 1));
    EXPECT_TRUE(logTexts().contains("Delete manual plan manual1."));
}

// A manual plan saved again on its page while its run quits (its card's
// delete, confirmed): the saved plan runs; it is neither deleted as the old one nor
// reported as a failed delete.
TEST_F(PlanWidgetTest, APlanSavedAgainWhileItsRunQuitsRunsWhatWasSaved)
{
    addManualPlan(1, {channel(m_slow, 1)});
    PlanWidget &p = panel();
    p.startBackup();
    ASSERT_EQ(p.backupMode(), PlanWidget::ModeManual);
    ASSERT_TRUE(waitUntil([&] { return p.manualRun(1) && cards().size() == 1 && cards().first()->totalSize() > 0; }));

    // The save comes while the run quits: at the quit's stop request, which
    // the run sends before its wait (whether or not the wait is needed).
    std::vector<GROUP_CHANGED> saved{GROUP_CHANGED(1)};
    bool resaved = false;
    QObject page;
    QObject::connect(
        static_cast<BackupTaskExecute *>(p.manualRun(1)), &BackupTaskExecute::signalStopTask, &page,
        [&] {
            if (resaved)
                return;
            resaved = true;
            ASSERT_EQ(g_dataCenter->deleteManualPlan(1), DC_OK);
            addManualPlan(1, {channel(m_nvr, 2)});
            p.onResetManualBackup(saved);
        },
        Qt::DirectConnection);
    velui::testing::pushAnswer(1);
    clickCardButton(cards().first(), "deleteBtn");
    ASSERT_TRUE(resaved) << "the run was not told to quit";
    EXPECT_TRUE(manualPlanStored(1)) << "the saved plan was deleted as the finished one";
    EXPECT_NE(p.manualRun(1), nullptr);

    ASSERT_TRUE(waitUntil([&] { return !manualPlanStored(1) && p.manualRun(1) == nullptr; }));
    EXPECT_TRUE(stored("nvr1", 2));
    const QStringList log = logTexts();
    EXPECT_FALSE(log.contains("The manual plan manual1 could not be deleted.")) << log.join('\n').toStdString();
    EXPECT_EQ(log.count("Delete manual plan manual1."), 1) << log.join('\n').toStdString();
    EXPECT_FALSE(log.contains("Delete manual plan .")) << log.join('\n').toStdString();
}

TEST_F(PlanWidgetTest, DeletingAWaitingRunDropsItsPlanAndItNeverRuns)
{
    setSettings([](SYSTEM_CONFIG &c) { c.BackupParallelNumber = 1; });
    addManualPlan(0, {channel(m_slow, 1)}); // stalls half-way: keeps its place
    addManualPlan(1, {channel(m_nvr, 1)});
    PlanWidget &p = panel();
    p.startBackup();
    QPointer<BaseTask> waiting = p.manualRun(1);
    ASSERT_TRUE(waiting);
    ASSERT_EQ(waiting->taskState.load(), BaseTask::StateWaiting);

    // The user deletes the waiting plan's card and confirms.
    PlanItem *card = cards().at(1);
    ASSERT_EQ(card->info().planId, 1);
    velui::testing::pushAnswer(1);
    card->findChild<QPushButton *>("deleteBtn")->click();
    EXPECT_EQ(p.manualRun(1), nullptr);
    EXPECT_FALSE(manualPlanStored(1));
    EXPECT_EQ(p.planView()->planCount(), 1);
    EXPECT_EQ(p.backupMode(), PlanWidget::ModeManual);
    EXPECT_NE(p.manualRun(0), nullptr);

    // The stalled plan finishes once its stream flows again; the deleted one
    // never ran and is gone.
    m_sim->command("fault slow stall_at=-1");
    m_sim->command("break slow");
    ASSERT_TRUE(waitUntil([&] { return !manualPlanStored(0) && waiting.isNull(); }));
    EXPECT_TRUE(stored("slow", 1));
    EXPECT_EQ(m_sim->counters("nvr1").logins, 0u);
    EXPECT_EQ(storedFile(*m_sim, "nvr1", 1, recStart(), recEnd()), QByteArray());
}

TEST_F(PlanWidgetTest, LateSignalsOfScheduledRunsAfterASwitchToManualDeleteNothing)
{
    addScheduledPlan(2, "Day plan", {channel(m_nvr, 1)}, QTime(11, 59), 7200);
    PlanWidget &p = panel();
    p.startBackup();
    QPointer<BaseTask> scheduled;
    ASSERT_TRUE(waitUntil([&] { return (scheduled = p.currentRun(2)) != nullptr; }));

    // The scheduled run finishes while the panel is busy elsewhere: its
    // progress up to 100 % is still queued when the user starts manual plan 2
    // (which stalls, so it is still running afterwards).
    QElapsedTimer timer;
    timer.start();
    while (scheduled->taskState.load() != BaseTask::StateFinished && timer.elapsed() < 30000)
        QThread::msleep(5);
    ASSERT_EQ(scheduled->taskState.load(), BaseTask::StateFinished);
    addManualPlan(2, {channel(m_slow, 1)});
    std::vector<GROUP_CHANGED> changed{GROUP_CHANGED(2)};
    p.onResetManualBackup(changed);
    ASSERT_EQ(p.backupMode(), PlanWidget::ModeManual);
    BaseTask *manual = p.manualRun(2);
    ASSERT_NE(manual, nullptr);

    // The old run's 100 % and its control thread's window stop arrive now.
    runEvents(1500);
    EXPECT_TRUE(manualPlanStored(2));
    EXPECT_EQ(p.manualRun(2), manual);
    EXPECT_EQ(p.backupMode(), PlanWidget::ModeManual);
    EXPECT_FALSE(logTexts().contains("Delete manual plan manual2."));
    EXPECT_TRUE(scheduled.isNull());

    // A window start or stop that the plan's control thread sent before it
    // was stopped changes nothing in manual mode either.
    AutoBackupControlThread *thread = p.controlThread(2);
    ASSERT_NE(thread, nullptr);
    emit thread->signalPlanStart(2);
    emit thread->signalPastPlanStart(2);
    emit thread->signalPlanStop(2);
    EXPECT_EQ(p.currentRun(2), nullptr);
    EXPECT_EQ(p.pastRun(2), nullptr);
    EXPECT_EQ(p.manualRun(2), manual);
    EXPECT_TRUE(manualPlanStored(2));

    // A file time of the run the map holds reaches its card; calendar
    // overflow (month 13) is normalised.
    emit static_cast<BackupTaskExecute *>(manual)->signalStartFileDownLoad(
        2, 0, KVX_TIME{2019, 13, 1, 8, 5, 9}, KVX_TIME{2019, 3, 1, 8, 5, 9});
    ASSERT_EQ(cards().size(), 1);
    EXPECT_EQ(cards().first()->findChild<QLabel *>("m_videoTimeLabel")->text(),
              QStringLiteral("2020-01-01 08:05:09/2019-03-01 08:05:09"));
}

TEST_F(PlanWidgetTest, AResetHandlesAllItsPlansBeforeScheduledBackupMayResume)
{
    addScheduledPlan(5, "Night", {channel(m_nvr, 3)}, QTime(23, 0), 60);
    addManualPlan(0, {channel(m_slow, 1)});
    PlanWidget &p = panel();
    p.startBackup();
    ASSERT_EQ(p.backupMode(), PlanWidget::ModeManual);
    ASSERT_NE(p.manualRun(0), nullptr);

    // The page saved: plan 0 removed, plan 1 new. Removing 0 leaves no run
    // for a moment; scheduled backup must not come back for it.
    ASSERT_EQ(g_dataCenter->deleteManualPlan(0), DC_OK);
    addManualPlan(1, {channel(m_slow, 2)});
    std::vector<GROUP_CHANGED> changed{GROUP_CHANGED(0), GROUP_CHANGED(1)};
    p.onResetManualBackup(changed);
    EXPECT_EQ(p.backupMode(), PlanWidget::ModeManual);
    EXPECT_EQ(p.manualRun(0), nullptr);
    EXPECT_NE(p.manualRun(1), nullptr);
    EXPECT_TRUE(p.controlThread(5) == nullptr || !p.controlThread(5)->isRunning());
    EXPECT_FALSE(logTexts().contains("Start scheduled backup."));
    ASSERT_EQ(cards().size(), 1);
    EXPECT_EQ(cards().first()->info().planId, 1);
}

TEST_F(PlanWidgetTest, PauseContinueAndTheParallelNumberOfManualRuns)
{
    setSettings([](SYSTEM_CONFIG &c) { c.BackupParallelNumber = 1; });
    addManualPlan(0, {channel(m_slow, 1)});
    addManualPlan(1, {channel(m_slow, 2)});
    PlanWidget &p = panel();
    p.startBackup();
    BaseTask *first = p.manualRun(0);
    BaseTask *second = p.manualRun(1);
    ASSERT_EQ(second->taskState.load(), BaseTask::StateWaiting);

    // A second place: the waiting run starts and its card says so.
    p.onResetManualParaNum(2);
    EXPECT_EQ(second->taskState.load(), BaseTask::StateRunning);
    EXPECT_EQ(cards().at(1)->planState(), PlanItem::StateRunning);

    p.findChild<QPushButton *>("m_pauseBtn")->click();
    EXPECT_EQ(first->taskState.load(), BaseTask::StatePaused);
    EXPECT_EQ(second->taskState.load(), BaseTask::StatePaused);
    const QStringList debug = velui::testing::texts(Kind::Debug);
    EXPECT_LT(debug.indexOf("pause group 0"), debug.indexOf("pause group 1"));
    EXPECT_NE(debug.indexOf("pause group 0"), -1);
    for (PlanItem *card : cards())
        EXPECT_TRUE(card->findChild<QPushButton *>("m_pauseBtn")->isChecked());

    p.findChild<QPushButton *>("m_continueBtn")->click();
    EXPECT_EQ(first->taskState.load(), BaseTask::StateRunning);
    EXPECT_EQ(second->taskState.load(), BaseTask::StateRunning);
    EXPECT_TRUE(velui::testing::texts(Kind::Debug).contains("continue num 2"));
    for (PlanItem *card : cards())
        EXPECT_FALSE(card->findChild<QPushButton *>("m_pauseBtn")->isChecked());
}

TEST_F(PlanWidgetTest, ShutDownWithRunsActiveEndsPromptlyAndReleasesTheDevice)
{
    addManualPlan(0, {channel(m_slow, 1)});
    addManualPlan(1, {channel(m_slow, 2)});
    PlanWidget &p = panel();
    p.startBackup();
    ASSERT_TRUE(waitUntil([&] { return m_sim->counters("slow").bytes > 0 && cards().size() == 2; }));
    QPointer<BaseTask> run = p.manualRun(0);

    QElapsedTimer timer;
    timer.start();
    m_panel.reset();
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(run.isNull());
    EXPECT_TRUE(logTexts().contains("Stop Immediate Backup."));
    // The manual plans stay for the next start; the shared login is given back.
    EXPECT_TRUE(manualPlanStored(0));
    EXPECT_EQ(g_dataCenter->m_devices[m_slow].LoginShareCount, 0);
    EXPECT_EQ(g_dataCenter->m_devices[m_slow].LoginHandle, -1);
    EXPECT_TRUE(waitUntil([&] { return m_sim->counters("slow").sessions == 0; }, 10000));
}

TEST_F(PlanWidgetTest, LiveRunsShowAsCardsWithProgressSpeedAndDetails)
{
    for (int plan = 0; plan < 3; ++plan)
        addManualPlan(plan, {channel(m_slow, plan + 1)});
    PlanWidget &p = panel();
    p.show();
    p.startBackup();
    EXPECT_EQ(p.findChild<QStackedWidget *>("stackedWidget")->currentIndex(), 1);
    EXPECT_EQ(label("m_stateLabel"), QStringLiteral("Immediate Backup.."));

    // Each stream stalls half-way: the cards hold their progress.
    auto progressed = [&] {
        const QList<PlanItem *> all = cards();
        if (all.size() != 3)
            return false;
        for (PlanItem *card : all) {
            if (card->findChild<QLabel *>("m_percentLabel")->text() == "0%" || card->totalSize() <= 0)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(waitUntil(progressed));
    const QString day = m_day.toString("yyyy-MM-dd");
    for (int plan = 0; plan < 3; ++plan) {
        PlanItem *card = cards().at(plan);
        EXPECT_EQ(card->info().name, QStringLiteral("manual%1").arg(plan));
        EXPECT_EQ(card->findChild<QLabel *>("channelNameLabel_1")->text(), QStringLiteral("slow_Camera %1").arg(plan + 1, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(card->findChild<QLabel *>("m_videoTimeLabel")->text(), day + " 08:00:00/" + day + " 08:10:00");
    }
    EXPECT_EQ(label("m_numberLabel"), QStringLiteral("3"));

    // The one-second meters: the download speed, and the popup's totals.
    ASSERT_TRUE(waitUntil([&] { return label("m_downLoadSpeedLabel").endsWith(" KB/S"); }, 3000));
    EXPECT_TRUE(QRegExp("\\d+\\.\\d KB/S").exactMatch(label("m_downLoadSpeedLabel"))) << label("m_downLoadSpeedLabel").toStdString();
    const int total = p.planView()->currentTotalSize();
    EXPECT_GT(total, 0);
    ASSERT_TRUE(waitUntil([&] { return label("m_totalSizeLabel") == "/" + QString::number(total) + "MB"; }, 3000));
    EXPECT_EQ(label("m_parallelNumLabel"), QStringLiteral("3"));
    EXPECT_EQ(label("m_backupModeLabel"), QStringLiteral("Immediate Backup"));

    QPushButton *details = p.findChild<QPushButton *>("m_detailsBtn");
    details->click();
    EXPECT_TRUE(p.detailWidget()->isVisible());
    EXPECT_EQ(p.detailWidget()->pos(), details->mapTo(&p, QPoint(0, 0)) + QPoint(0, 48));
}

// A manual plan of two channels whose second device refuses the login while
// the plan is searched: the first channel is fetched, but the plan is kept,
// its card stays below 100 % with the stored megabytes as done and total, and
// the refusal reaches the error panel once. While the run waits to try that
// channel again, its card and the detail popup say so. When the device lets
// the run in, the run searches that channel, fetches it, and only then the
// plan ends.
TEST_F(PlanWidgetTest, ManualPlanWithAChannelNotSearchedIsKeptUntilItIsFetched)
{
    m_sim->command("fault slow locked=1 stall_at=-1");
    addManualPlan(0, {channel(m_nvr, 1), channel(m_slow, 1)});
    PlanWidget &p = panel();
    QSignalSpy failures(&p, &PlanWidget::signalConnectDeviceFail);
    p.startBackup();
    ASSERT_EQ(p.backupMode(), PlanWidget::ModeManual);

    // The run has fetched the first channel and tried the second again.
    ASSERT_TRUE(waitUntil([&] { return stored("nvr1", 1) && m_sim->counters("slow").loginFailures >= 9; }));
    runEvents(200);
    EXPECT_TRUE(manualPlanStored(0));
    ASSERT_EQ(cards().size(), 1);
    PlanItem *card = cards().first();
    EXPECT_NE(card->findChild<QLabel *>("m_percentLabel")->text(), QStringLiteral("100%"));
    EXPECT_EQ(card->backupSize(), 4);
    EXPECT_EQ(card->totalSize(), 4);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.at(0).at(4).toString(),
              QStringLiteral("Get Backup Task Work List Failed.Connect Device slow_Camera 01 Error:153 "
                             "(account locked by the recorder)"));
    // Nothing downloads: the card waits, and says for which channel.
    ASSERT_TRUE(waitUntil([&] { return !card->retryChannel().isEmpty(); }));
    EXPECT_EQ(card->planState(), PlanItem::StateWaiting);
    EXPECT_EQ(card->retryChannel(), QStringLiteral("slow_Camera 01"));
    EXPECT_TRUE(QRegExp("slow_Camera 01: waiting to retry at \\d\\d:\\d\\d")
                    .exactMatch(card->findChild<QLabel *>("m_speedLabel")->toolTip()))
        << card->findChild<QLabel *>("m_speedLabel")->toolTip().toStdString();
    QLabel *retry = p.detailWidget()->findChild<QLabel *>("m_retryLabel");
    ASSERT_TRUE(waitUntil([&] { return retry->toolTip() == QStringLiteral("slow_Camera 01"); }, 3000));
    EXPECT_FALSE(retry->isHidden());

    m_sim->command("fault slow locked=0");
    ASSERT_TRUE(waitUntil([&] { return !manualPlanStored(0) && p.manualRun(0) == nullptr; }));
    EXPECT_TRUE(stored("slow", 1));
    EXPECT_EQ(failures.size(), 1);
}

// The program ended during a manual plan's run: one channel was stored as
// done, the other not yet. At the next start the plan's card shows from its
// first report what was stored, done and total, as the lists were read from
// the database (the second device refuses the login, so nothing more comes).
TEST_F(PlanWidgetTest, AResumedPlansCardStartsWithWhatWasStored)
{
    m_sim->command("fault slow locked=1 stall_at=-1");
    addManualPlan(0, {channel(m_nvr, 1), channel(m_slow, 1)});
    for (int entry = 0; entry < 2; ++entry) {
        TASK_INFO item;
        item.TaskTime = m_day;
        item.GroupID = 0;
        item.CameraIndex = static_cast<int16_t>(entry);
        FILE_INFO file;
        file.FileStartTime = recStart();
        file.FileStopTime = recEnd();
        file.FileType = 1;
        file.FileSize = 4194304;
        file.DownloadState = entry == 0 ? FILE_STATE_DONE : FILE_STATE_NEW;
        item.appendFile(file);
        item.TotalChannelSize = file.FileSize;
        item.DownloadState = entry == 0 ? TASK_STATE_DONE : TASK_STATE_NEW;
        g_dataCenter->m_manualTaskLists[0].append(item);
    }
    ASSERT_TRUE(g_dataCenter->saveTaskList(0, 1, 0));
    // The next start reads the lists from the database.
    g_dataCenter->m_manualTaskLists[0].clear();
    ASSERT_TRUE(g_dataCenter->loadTaskLists());
    const TaskInfoList &list = g_dataCenter->m_manualTaskLists[0];
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].DownloadedSize, 4194304);
    EXPECT_EQ(list[1].DownloadedSize, 0);

    PlanWidget &p = panel();
    p.startBackup();
    ASSERT_TRUE(waitUntil([&] { return cards().size() == 1 && m_sim->counters("slow").loginFailures >= 1; }));
    runEvents(200);
    PlanItem *card = cards().first();
    EXPECT_EQ(card->totalSize(), 8);
    EXPECT_EQ(card->backupSize(), 4);
    EXPECT_EQ(m_sim->counters("nvr1").logins, 0u) << "the stored channel is not fetched again";
}

// The opening search of a scheduled plan's window fails for two of its
// channels (the device refuses the login; the channel has no recording):
// both failures reach the error panel as the runs' own failures do, each
// once although the run tries the refused channel again, and every failure
// the log holds as an exception reaches it.
TEST_F(PlanWidgetTest, FailuresOfAWindowsOpeningSearchReachTheErrorPanel)
{
    m_sim->command("fault slow locked=1 stall_at=-1");
    addScheduledPlan(4, "Opening", {channel(m_nvr, 1), channel(m_nvr, 4), channel(m_slow, 1)}, QTime(11, 59), 7200);
    PlanWidget &p = panel();
    QSignalSpy failures(&p, &PlanWidget::signalConnectDeviceFail);
    p.startBackup();

    // The search, then one more attempt at the refused channel.
    ASSERT_TRUE(waitUntil([&] { return stored("nvr1", 1) && m_sim->counters("slow").loginFailures >= 6; }));
    runEvents(200);
    QStringList texts;
    for (const QList<QVariant> &failure : failures) {
        texts << failure.at(4).toString();
        EXPECT_EQ(failure.at(0).toInt(), 4);
        EXPECT_EQ(failure.at(1).toInt(), 0);
    }
    const QString refused = QStringLiteral("Get Backup Task Work List Failed.Connect Device slow_Camera 01 Error:153 "
                                           "(account locked by the recorder)");
    const QString empty = QStringLiteral("nvr1_Camera 04 no video to backup");
    EXPECT_EQ(texts.count(refused), 1) << texts.join('\n').toStdString();
    EXPECT_EQ(texts.count(empty), 1) << texts.join('\n').toStdString();
    std::vector<LOG_INFO> rows;
    ASSERT_TRUE(searchLog(rows, LOG_TYPE_EXCEPTION, 0, INT64_C(1) << 40));
    for (const LOG_INFO &row : rows)
        EXPECT_TRUE(texts.contains(QString::fromUtf8(row.LogContents))) << row.LogContents;
    EXPECT_EQ(rows.size(), 2u);
}

TEST_F(PlanWidgetTest, SpeedOfABackupFromARecorderOnLoopbackIsShown)
{
    // nvr1 listens on 127.0.0.1 and sends 64 KiB every 50 ms (1280 KB/S):
    // its 4 MiB take about three seconds.
    ASSERT_EQ(m_sim->address("nvr1"), "127.0.0.1");
    ASSERT_EQ(m_sim->command("fault nvr1 drip_at=0 drip_ms=50 drip_bytes=65536").rfind("OK", 0), 0u);
    addManualPlan(0, {channel(m_nvr, 1)});
    PlanWidget &p = panel();
    p.show();
    p.startBackup();

    // The one-second meter shows the stream while the run downloads (the
    // first reading only sets its baseline); other traffic of the machine
    // never makes up most of it.
    double fastest = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            const QString text = label("m_downLoadSpeedLabel");
            fastest = std::max(fastest, text.left(text.indexOf(QLatin1Char(' '))).toDouble());
            return fastest >= 640;
        },
        6000))
        << fastest;
}

TEST_F(PlanWidgetTest, ShutDownWhileARunIsSearchingLeavesNoBusyDialogOpen)
{
    m_sim->command("fault nvr1 login_delay_ms=1500");
    addManualPlan(1, {channel(m_nvr, 1)});
    PlanWidget &p = panel();
    std::vector<GROUP_CHANGED> changed{GROUP_CHANGED(1)};
    p.onResetManualBackup(changed);
    // The run's search has started; the panel has not seen it yet.
    QThread::msleep(300);

    QElapsedTimer timer;
    timer.start();
    m_panel.reset();
    EXPECT_LT(timer.elapsed(), 5000);
}

// "Stop Immediate Backup." tells of a manual backup that was stopped: an
// exit with none running, with no plan at all or after the manual plan has
// finished, writes nothing.
TEST_F(PlanWidgetTest, AnExitWithoutAManualBackupRunningLogsNoStop)
{
    for (const bool manualPlan : {false, true}) {
        ASSERT_TRUE(CSQLite3DB::instance()->execDML("DELETE FROM Log_Table"));
        if (manualPlan)
            addManualPlan(0, {channel(m_nvr, 1)});
        PlanWidget &p = panel();
        p.startBackup();
        if (manualPlan) {
            ASSERT_TRUE(waitUntil([&] { return !manualPlanStored(0) && !p.manualRun(0); }));
        }
        m_panel.reset();
        EXPECT_FALSE(logTexts().contains("Stop Immediate Backup.")) << manualPlan;
    }
}

TEST_F(PlanWidgetTest, StartWithoutPlansRunsNothing)
{
    PlanWidget &p = panel();
    p.startBackup();
    EXPECT_EQ(p.controlThread(0), nullptr);
    EXPECT_TRUE(velui::testing::texts(Kind::Debug).contains("no backup"));
    EXPECT_EQ(p.findChild<QStackedWidget *>("stackedWidget")->currentIndex(), 0);
    // An empty list of changed plans (a deleted device no manual plan used)
    // changes nothing.
    std::vector<GROUP_CHANGED> none;
    p.onResetManualBackup(none);
    EXPECT_EQ(p.backupMode(), PlanWidget::ModeScheduled);

    // The main window connects the pages to the panel by these signatures.
    const QMetaObject *meta = p.metaObject();
    for (const char *slot : {"onResetPlanBackup(std::vector<GROUP_CHANGED>&)",
                             "onResetManualBackup(std::vector<GROUP_CHANGED>&)", "onResetStorage()",
                             "onResetManualParaNum(int)"})
        EXPECT_GE(meta->indexOfSlot(QMetaObject::normalizedSignature(slot)), 0) << slot;
    EXPECT_GE(meta->indexOfSignal(QMetaObject::normalizedSignature("signalConnectDeviceFail(int,int,int,int,QString)")), 0);
}

// ---- Waits that process events ---------------------------------------------

TEST_F(PlanWidgetTest, ACardWhoseRunEndsWhileItsDeleteQuestionIsOpenStaysUntilTheQuestionCloses)
{
    addManualPlan(0, {channel(m_slow, 1)}); // stalls half-way
    PlanWidget &p = panel();
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    p.startBackup();
    ASSERT_TRUE(waitUntil([&] { return m_sim->counters("slow").bytes > 0 && cards().size() == 1; }));
    QPointer<PlanItem> card = cards().first();

    // While the question is open the stream flows again: the run reaches
    // 100 %, its plan leaves the store and its card the list. Then "Yes".
    velui::testing::pushAnswer(1, [&] {
        m_sim->command("fault slow stall_at=-1");
        m_sim->command("break slow");
        EXPECT_TRUE(waitUntil([&] { return !manualPlanStored(0) && cards().isEmpty(); }));
        EXPECT_TRUE(card) << "the card is kept while its question is open";
    });
    clickCardButton(card, "deleteBtn");
    EXPECT_EQ(velui::testing::texts(Kind::Question), QStringList{"Confirm to Delete Schedule?"});

    // The answer came for a card that is gone from the list: nothing more is
    // deleted, and the card goes once its click is over.
    EXPECT_TRUE(waitUntil([&] { return card.isNull(); }, 5000));
    EXPECT_TRUE(stored("slow", 1));
    EXPECT_EQ(logTexts().count("Delete manual plan manual0."), 1);
    EXPECT_EQ(p.planView()->planCount(), 0);
    EXPECT_EQ(p.manualRun(0), nullptr);
}

TEST_F(PlanWidgetTest, ACardDeletedWhileTheLastOtherManualRunEndsStaysUntilItsClickIsOver)
{
    // With a scheduled plan, the end of the last manual run brings scheduled
    // backup back, which clears the cards.
    addScheduledPlan(3, "Night", {channel(m_nvr, 2)}, QTime(23, 0), 60);
    addManualPlan(0, {channel(m_slow, 1)});
    addManualPlan(1, {channel(m_slow, 2)});
    PlanWidget &p = panel();
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    p.startBackup();
    ASSERT_TRUE(waitUntil([&] { return m_sim->counters("slow").bytes > 0 && cards().size() == 2; }));
    QPointer<PlanItem> card = cards().at(0);
    auto *other = static_cast<BackupTaskExecute *>(p.manualRun(1));
    ASSERT_NE(other, nullptr);

    // Deleting plan 0 waits for its run with events processed; meanwhile
    // plan 1's run reports 100 %.
    QTimer::singleShot(0, other, [other] { emit other->signalBackupProgress(1, 0, 1, 100, -1, -1); });
    velui::testing::pushAnswer(1);
    clickCardButton(card, "deleteBtn");

    EXPECT_FALSE(manualPlanStored(0));
    EXPECT_FALSE(manualPlanStored(1));
    EXPECT_EQ(p.backupMode(), PlanWidget::ModeScheduled);
    EXPECT_EQ(logTexts().count("Delete manual plan manual0."), 1);
    EXPECT_EQ(logTexts().count("Delete manual plan manual1."), 1);
    EXPECT_TRUE(waitUntil([&] { return card.isNull(); }, 5000));
    EXPECT_EQ(p.planView()->planCount(), 0);
}

TEST_F(PlanWidgetTest, AResetThatComesWhileAnotherWaitsRunsAfterItAndNeitherHangs)
{
    addScheduledPlan(2, "Day plan", {channel(m_slow, 1)}, QTime(11, 59), 7200);
    PlanWidget &p = panel();
    p.startBackup();
    ASSERT_TRUE(waitUntil([&] { return p.currentRun(2) && m_sim->counters("slow").bytes > 0; }));
    AutoBackupControlThread *thread = p.controlThread(2);
    std::atomic<int> starts{0};
    QObject::connect(thread, &QThread::started, thread, [&starts] { ++starts; }, Qt::DirectConnection);

    // A second change of the same plan arrives while the first reset waits
    // for the plan's run to quit.
    std::vector<GROUP_CHANGED> first{GROUP_CHANGED(2)};
    std::vector<GROUP_CHANGED> second{GROUP_CHANGED(2)};
    QTimer::singleShot(0, &p, [&] { p.onResetPlanBackup(second); });

    // Should the reset wait for a thread nobody stopped, this stops it after
    // a while, so that the test ends and reports it.
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    std::atomic<bool> hung{false};
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (cv.wait_for(lock, std::chrono::seconds(15), [&] { return done; }))
            return;
        hung = true;
        while (!done) {
            thread->stop();
            cv.wait_for(lock, std::chrono::milliseconds(50));
        }
    });
    QElapsedTimer timer;
    timer.start();
    p.onResetPlanBackup(first);
    const qint64 took = timer.elapsed();
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    cv.notify_all();
    watchdog.join();
    EXPECT_FALSE(hung) << "the reset waited for a thread that another reset had started again";
    EXPECT_LT(took, 10000);

    // Both resets were carried out, one after the other: the plan's thread
    // started again twice and runs the open window again.
    EXPECT_TRUE(waitUntil([&] { return starts.load() == 2 && thread->isRunning(); }, 5000)) << starts.load();
    EXPECT_TRUE(waitUntil([&] { return p.currentRun(2) != nullptr; }));
}

TEST_F(PlanWidgetTest, AStorageResetThatComesWhileRunsAreStoppedIsCarriedOutAfterwards)
{
    addScheduledPlan(2, "Day plan", {channel(m_slow, 1)}, QTime(11, 59), 7200);
    PlanWidget &p = panel();
    p.startBackup();
    ASSERT_TRUE(waitUntil([&] { return p.currentRun(2) && m_sim->counters("slow").bytes > 0; }));
    const std::shared_ptr<CellarixStorage> oldStorage = g_storage.get();
    ASSERT_NE(oldStorage, nullptr);

    // A manual plan is saved; while its reset stops the scheduled run, the
    // backup disks change.
    addManualPlan(5, {channel(m_nvr, 1)});
    QTimer::singleShot(0, &p, [&p] { p.onResetStorage(); });
    std::vector<GROUP_CHANGED> changed{GROUP_CHANGED(5)};
    p.onResetManualBackup(changed);

    EXPECT_NE(g_storage.get(), nullptr);
    EXPECT_NE(g_storage.get(), oldStorage) << "the storage was made again";
    EXPECT_EQ(p.backupMode(), PlanWidget::ModeManual);
    ASSERT_NE(p.manualRun(5), nullptr);
    ASSERT_TRUE(waitUntil([&] { return !manualPlanStored(5); }, 60000));
    EXPECT_TRUE(stored("nvr1", 1));
}

TEST_F(PlanWidgetTest, AModifyThatMovesADeviceRestartsItsPlanOnlyOnceTheStoreHasChanged)
{
    // The recorder "nvr1" in slot 1, slot 0 free; its channel 1 in the open
    // window of scheduled plan 2, whose stream stalls half-way.
    for (const char *name : {"nvr1", "slow"})
        ASSERT_EQ(g_dataCenter->deleteDevice(name, true), DC_OK);
    m_slow = addDevice(*m_sim, "slow");
    m_nvr = addDevice(*m_sim, "nvr1");
    ASSERT_EQ(g_dataCenter->deleteDevice("slow", true), DC_OK);
    ASSERT_EQ(m_nvr, 1);
    m_sim->command("fault nvr1 stall_at=50");
    addScheduledPlan(2, "Day plan", {channel(m_nvr, 1)}, QTime(11, 59), 7200);

    DeviceManagementWidget page;
    PlanWidget &p = panel();
    QObject::connect(&page, &DeviceManagementWidget::signalManualIdOfDelDevice, &p, &PlanWidget::onResetManualBackup);
    QObject::connect(&page, &DeviceManagementWidget::signalPlanIdOfDelDevice, &p, &PlanWidget::onResetPlanBackup);
    QObject::connect(&page, &DeviceManagementWidget::signalHoldPlanStarts, &p, &PlanWidget::onHoldPlanStarts);
    p.startBackup();
    ASSERT_TRUE(waitUntil([&] { return p.currentRun(2) && m_sim->counters("nvr1").bytes > 0; }));

    // What the plan's thread finds in the store when it starts again.
    AutoBackupControlThread *thread = p.controlThread(2);
    std::atomic<bool> armed{false};
    std::atomic<int> entrySlot{-2};
    std::atomic<int> deviceSlot{-2};
    QObject::connect(
        thread, &QThread::started, thread,
        [&] {
            if (!armed.exchange(false))
                return;
            GROUP_INFO plan;
            entrySlot = g_dataCenter->copyGroup(2, plan) ? plan.Channels[0].DeviceID : -1;
            deviceSlot = g_dataCenter->findDevice("nvr1");
        },
        Qt::DirectConnection);

    // The user modifies the device (same name and address): it moves to slot 0.
    m_sim->command("fault nvr1 stall_at=-1");
    DEVICE_INFO record;
    ASSERT_TRUE(g_dataCenter->copyDevice(m_nvr, record));
    page.onModifyDevice(record);
    armed = true;
    page.updateDevice(record);

    EXPECT_TRUE(velui::testing::texts(Kind::Tip).filter("failed").isEmpty());
    ASSERT_EQ(g_dataCenter->findDevice("nvr1"), 0);
    EXPECT_EQ(g_dataCenter->m_groups[2].Channels[0].DeviceID, 0);
    ASSERT_TRUE(waitUntil([&] { return !armed.load(); }, 10000)) << "the plan's thread started again";
    EXPECT_EQ(entrySlot.load(), 0);
    EXPECT_EQ(deviceSlot.load(), 0);

    // The open window backs the device's channel up from its new slot.
    ASSERT_TRUE(waitUntil([&] { return stored("nvr1", 1); }, 60000));
}

} // namespace
} // namespace paneltest
