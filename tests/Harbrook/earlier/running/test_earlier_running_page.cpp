// The earlier running-backup page (PlanWidget), headless: its sheets, its
// sample card, its task slots running two plans against recorder-sim, the
// busy dialog and the details popup, and its place in the main window.
#include "earlier_program_folder.h"
#include "earlier_running_support.h"

#include "BaseTask.h"
#include "backup/BackupTaskExecute.h"
#include "database/TaskListDao.h"
#include "datacenter/DataCenter.h"
#include "korvex.h"
#include "mainwindow/Harbrook.h"
#include "qrm_clock.h"
#include "recorder_sim_fixture.h"
#include "running/PlanDetailWidget.h"
#include "running/PlanItem.h"
#include "running/PlanView.h"
#include "running/PlanWidget.h"
#include "utils/utils.h"

#include <velui_controls.h>
#include <velui_dialogs.h>
#include <velui_testing.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPluginLoader>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace earlier_running_test;

namespace {

// The skin's pictures and sheets, loaded for the whole process (the cards and
// the page refer to them by resource path).
class Skin : public ::testing::Environment
{
public:
    // A fatal failure here stops the whole run before the first test, with the loader's own error
    // text as the message.
    void SetUp() override { ASSERT_TRUE(m_loader.load()) << m_loader.errorString().toStdString(); }

private:
    QPluginLoader m_loader{QStringLiteral(HARBROOK_BIN_DIR "/libTapestra.so")};
};

::testing::Environment *const g_skin = ::testing::AddGlobalTestEnvironment(new Skin);

// The two static locals are set up on the first call and kept for the process, so later calls just
// check the stored result again. The folder must be declared before the flag, whose initialiser
// uses its path.
void programFolder()
{
    // Removed at exit.
    static QTemporaryDir dir;
    static const bool ready = harbrook_test::setUpProgramFolder(dir.path(),
                                                                harbrook_test::earlierTestKeySettings().constData());
    EXPECT_TRUE(ready);
}

// A missing label is reported by name and read as an empty string, so the remaining checks still
// run.
QString text(QWidget *parent, const char *name)
{
    auto *label = parent->findChild<QLabel *>(QString::fromLatin1(name));
    EXPECT_NE(label, nullptr) << name;
    return label ? label->text() : QString();
}

// The slot is looked up by name at run time, so a renamed slot or a changed parameter list shows
// as a failed test and not as a build error. The assertion leaves just this helper; the calling
// test continues.
void call(QObject *page, const char *slot, int value)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(page, slot, Q_ARG(int, value))) << slot;
}

// Gives each test a freshly built, visible page, with the store cleared before and after it.
class EarlierRunningPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        programFolder();
        // The store is cleared before the page is constructed, so the page cannot pick up what an
        // earlier test left.
        clearStore();
        page.reset(new PlanWidget);
        page->resize(1200, 600);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    void TearDown() override
    {
        // The page goes before the store is cleared, so it is not alive while the data changes
        // under it. Resetting an empty pointer does nothing, so a test may destroy the page
        // itself.
        page.reset();
        clearStore();
    }

    QWidget *sheet() const
    {
        return page->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))->currentWidget();
    }
    QString sheetName() const { return sheet()->objectName(); }
    PlanItem *card(int index) const { return page->planView()->planScene()->cards().value(index); }

    std::unique_ptr<PlanWidget> page;
};

TEST_F(EarlierRunningPage, StartsOnTheNoTasksSheet)
{
    EXPECT_EQ(page->objectName(), QStringLiteral("PlanWidget"));
    EXPECT_EQ(sheetName(), QStringLiteral("m_noPlanPage"));
    EXPECT_EQ(text(page.get(), "m_noPlanTextLabel"), QStringLiteral("There are no tasks being backed up."));
    EXPECT_EQ(text(page.get(), "m_numberLabel"), QStringLiteral("0"));
    EXPECT_EQ(page->planView()->planCount(), 0);
    EXPECT_FALSE(page->detailWidget()->isVisible());
    const struct {
        const char *button;
        const char *text;
    } buttons[] = {{"m_detailsBtn", "Details"}, {"m_pauseBtn", "Pause"}, {"m_continueBtn", "Continue"}};
    for (const auto &b : buttons)
        EXPECT_EQ(page->findChild<velui::BaseConfigButon *>(QString::fromLatin1(b.button))->text(),
                  QString::fromLatin1(b.text));
}

TEST_F(EarlierRunningPage, ContinueAddsOneSampleCard)
{
    auto *continueBtn = page->findChild<QPushButton *>(QStringLiteral("m_continueBtn"));
    // The second click must add neither a card nor a count: the number reads 1 after both.
    for (int click = 0; click < 2; ++click) {
        continueBtn->click();
        EXPECT_EQ(text(page.get(), "m_numberLabel"), QStringLiteral("1"));
    }
    ASSERT_EQ(page->planView()->planCount(), 1);
    EXPECT_EQ(text(card(0), "planNameLabel"), QStringLiteral("Plan B"));
    EXPECT_EQ(text(card(0), "m_timeLabel"), QStringLiteral("2018-03-15 14:00:00 / 2018-03-15 16:00:00"));
    // The sample card has plan id -1, which keeps it apart from the plan numbers used by the task
    // slots.
    EXPECT_EQ(card(0)->planInfo().planId, -1);
}

TEST_F(EarlierRunningPage, TaskSlotsAddCardsAndSwitchSheets)
{
    // The first two calls differ in the second argument, the flag, and give two cards. The third
    // repeats (3, 1) with another last value and is refused, so the count stays 2 and the cards
    // keep the order in which they were added.
    ASSERT_TRUE(QMetaObject::invokeMethod(page.get(), "onAddPlan", Q_ARG(int, 3), Q_ARG(int, 1), Q_ARG(int, 500)));
    ASSERT_TRUE(QMetaObject::invokeMethod(page.get(), "onAddPlan", Q_ARG(int, 3), Q_ARG(int, 0), Q_ARG(int, 500)));
    ASSERT_TRUE(QMetaObject::invokeMethod(page.get(), "onAddPlan", Q_ARG(int, 3), Q_ARG(int, 1), Q_ARG(int, 20)));
    ASSERT_EQ(page->planView()->planCount(), 2);
    EXPECT_EQ(card(0)->planInfo().flag, 1);
    EXPECT_EQ(card(1)->planInfo().flag, 0);
    EXPECT_EQ(text(card(1), "planNameLabel"), QStringLiteral("Plan A"));
    EXPECT_EQ(text(page.get(), "m_numberLabel"), QStringLiteral("0")) << "the count is not refreshed";

    // A stop for a plan that is not running only looks at the sheet.
    call(page.get(), "onStopPlanTask", 7);
    // Adding cards does not switch the sheet either, so the page still shows this one although two
    // cards exist.
    EXPECT_EQ(sheetName(), QStringLiteral("m_noPlanPage"));
}

// Two plans started through the task slots: each task works on its own
// plan's list, logs in to the simulator and, without a storage object, ends
// after one pass; its signals draw one card per plan.
TEST_F(EarlierRunningPage, TwoPlansRunAndShowTheirCards)
{
    // The device name and password here must match those given to addSimDevice below, or the tasks
    // cannot log in.
    harbrook_test::RecorderSim sim("device nvr password=pw analog=4\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    ASSERT_EQ(KVX_Init(), 1);
    // The clock is a local object installed globally, so it has to be taken out again before this
    // test returns.
    qrm::FastClock clock(qrm::nowMs(), 50.0);
    qrm::setClock(&clock);

    // Index 4 is the device number that the plan channels below refer to. The reference is kept to
    // check the login share count at the end.
    DEVICE_INFO &device = addSimDevice(4, sim, "nvr", "pw");
    for (const int plan : {2, 5}) {
        GROUP_INFO &group = g_dataCenter->m_groups[plan];
        group.IsUsed = 1;
        copyTextCut(group.GroupName, plan == 2 ? "two" : "five");
        // Both plans use device 4 but different channels, 1 for plan 2 and 2 for plan 5, so a
        // mix-up between the tasks would show in the channel names. CameraIndex 0 below picks this
        // first entry.
        group.Channels[0] = PLAN_CHANNEL(4, static_cast<int16_t>(plan == 2 ? 1 : 2));
        TASK_INFO item;
        item.GroupID = static_cast<int16_t>(plan);
        item.CameraIndex = 0;
        item.TaskTime = QDate(2024, 5, 1);
        FILE_INFO file;
        file.FileStartTime = KVX_TIME{2024, 5, 1, 10, 0, 0};
        file.FileStopTime = KVX_TIME{2024, 5, 1, 10, 10, 0};
        // 3 * 1048576 bytes, which the card must show as "/3MB".
        file.FileSize = 3 * 1048576;
        item.appendFile(file);
        item.TotalChannelSize = file.FileSize;
        g_dataCenter->m_taskLists[plan][0].append(item);
    }

    call(page.get(), "onStartPlanTask", 2);
    call(page.get(), "onStartPlanTask", 5);
    // Plan 5 is started a second time on purpose; the page must still end up with exactly two
    // cards.
    call(page.get(), "onStartPlanTask", 5);
    EXPECT_EQ(sheetName(), QStringLiteral("m_planPage"));
    for (const int plan : {2, 5}) {
        // The cast gives null both for a missing task and for one of another type, so the
        // assertion covers both before the task is used.
        auto *task = qobject_cast<BackupTaskExecute *>(page->currentTask(plan));
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(task->planIndex(), plan) << "the task works on the plan it was started for";
        EXPECT_EQ(task->isPast(), 0);
    }
    // The tasks finish in their own time, so the condition is polled. Two cards and two finished
    // tasks are needed together, since neither implies that the other plan has got as far.
    ASSERT_TRUE(waitUntil([&]() {
        return page->planView()->planCount() == 2 && page->currentTask(2)->taskState == BaseTask::StateFinished
               && page->currentTask(5)->taskState == BaseTask::StateFinished;
    }));
    // Signals still queued when the tasks finish are delivered here, before the labels are read.
    QApplication::processEvents();

    const struct {
        int plan;
        const char *channel;
    } expected[] = {{2, "nvr_Camera 01"}, {5, "nvr_Camera 02"}};
    // Which plan draws its card first depends on the tasks' timing, so cards are found by plan id
    // and not by index.
    QList<PlanItem *> cards = page->planView()->planScene()->cards();
    for (const auto &e : expected) {
        SCOPED_TRACE(e.plan);
        PlanItem *item = nullptr;
        for (PlanItem *c : cards)
            if (c->planInfo().planId == e.plan)
                item = c;
        ASSERT_NE(item, nullptr);
        // The card does not show the group names "two" and "five" set above.
        EXPECT_EQ(text(item, "planNameLabel"), QStringLiteral("Plan A"));
        EXPECT_EQ(text(item, "channelNameLabel_1"), QString::fromLatin1(e.channel));
        EXPECT_EQ(text(item, "m_channelTotalSizeLabel"), QStringLiteral("/3MB"));
        // The run's last report (without channel figures) keeps the channel part.
        EXPECT_EQ(text(item, "m_percentLabel"), QStringLiteral("0%"));
        EXPECT_EQ(text(item, "m_channelPercentLabel"), QStringLiteral("0%"));
        EXPECT_EQ(text(item, "m_channelBackupSizeLabel"), QStringLiteral("0MB"));
    }
    // The two tasks may have shared one login; every login ended.
    const harbrook_test::SimCounters counters = sim.counters("nvr");
    // One or two logins are both right, depending on whether the tasks overlap. What must hold is
    // that logouts match logins and no session is left.
    EXPECT_GE(counters.logins, 1u);
    EXPECT_EQ(counters.logouts, counters.logins);
    EXPECT_EQ(counters.sessions, 0);
    EXPECT_EQ(device.LoginShareCount, 0);

    // Plan 5 has not been stopped yet, so the plan sheet stays; stopping it as well brings back
    // the empty one.
    call(page.get(), "onStopPlanTask", 2);
    EXPECT_EQ(sheetName(), QStringLiteral("m_planPage"));
    call(page.get(), "onStopPlanTask", 5);
    EXPECT_EQ(sheetName(), QStringLiteral("m_noPlanPage"));
    EXPECT_EQ(page->currentTask(5), nullptr);

    // The page is destroyed while the clock and the library are still usable. Then the local clock
    // is uninstalled, and the library is shut down last.
    page.reset();
    qrm::setClock(nullptr);
    KVX_Cleanup();
}

TEST_F(EarlierRunningPage, BusyDialogOpensOnceAndClosesWithTheLastStop)
{
    velui::testing::ScopedHook hook;
    bool openAfterFirstStop = false;
    bool stoppedAfterLastStop = false;
    // The handler runs in place of the dialog's modal loop, inside the first onStartChase, so
    // everything that happens while the dialog is open has to be done here. The count goes 1 at
    // the opening, 2 with the nested start, 1 after the first stop, and 0 after the second, which
    // closes the dialog.
    velui::testing::setExecHandler([&](QDialog *dialog) {
        auto *busy = qobject_cast<velui::ChaseDialog *>(dialog);
        EXPECT_NE(busy, nullptr);
        QMetaObject::invokeMethod(page.get(), "onStartChase"); // counted, no second dialog
        QMetaObject::invokeMethod(page.get(), "onStopChase");
        // The expectation above does not end the handler, so the pointer is tested again before
        // use.
        openAfterFirstStop = busy && !busy->isStopped();
        QMetaObject::invokeMethod(page.get(), "onStopChase");
        stoppedAfterLastStop = busy && busy->isStopped();
        return int(QDialog::Accepted);
    });
    QMetaObject::invokeMethod(page.get(), "onStartChase");
    EXPECT_TRUE(openAfterFirstStop);
    EXPECT_TRUE(stoppedAfterLastStop);
    // A single entry shows that the nested start opened no dialog of its own.
    EXPECT_EQ(velui::testing::texts(velui::testing::Kind::Busy), QStringList{"Search..."});
    // Deferred deletions wait for an event loop that this test does not run, so they are delivered
    // explicitly before the search for a leftover dialog.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page->findChild<velui::ChaseDialog *>(), nullptr) << "the closed dialog is deleted";
}

TEST_F(EarlierRunningPage, DetailsPopupOpensUnderTheDetailsButton)
{
    QMetaObject::invokeMethod(page.get(), "onDetails");
    PlanDetailWidget *popup = page->detailWidget();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->parentWidget(), page.get());
    // The popup's left edge lines up with the button and its top is 36 pixels below the button's
    // top.
    EXPECT_EQ(popup->pos(), page->findChild<QWidget *>(QStringLiteral("m_detailsBtn"))->pos() + QPoint(0, 36));
    EXPECT_EQ(text(popup, "m_backupTimeLabel"), QStringLiteral("00:15:30"));
    QTest::mouseClick(popup->findChild<QPushButton *>(QStringLiteral("m_closeBtn")), Qt::LeftButton);
    EXPECT_FALSE(popup->isVisible());
}

TEST(EarlierRunningPageInWindow, IsTheHomePage)
{
    // There is no fixture here because the window builds its own page; folder and store must
    // therefore be ready before the window is constructed.
    programFolder();
    clearStore();
    Harbrook window;
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *home = window.findChild<PlanWidget *>();
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->isVisible());
    // In a window 800 high, a page above 500 shows that the layout gives it the main area and does
    // not leave it at a small default size.
    EXPECT_GT(home->height(), 500);
    EXPECT_EQ(home->findChild<QStackedWidget *>()->currentWidget()->objectName(), QStringLiteral("m_noPlanPage"));
}

} // namespace
