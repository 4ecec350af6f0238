// The earlier plan backup page: plans made, edited and saved through the
// page's widgets, read back by the current build (current_build_peer) and by
// the earlier build; removals, a forced write failure, the schedule checks,
// channels and "Copy Time"; the main window's pages.
#include "current_build_peer_run.h"
#include "earlier_plan_support.h"

#include "device/AddChannelWidget.h"
#include "device/BaseRightPushWidget.h"
#include "device/ChannelItem.h"
#include "device/ChannelListItem.h"
#include "device/ChannelShowMoreInfo.h"
#include "device/SingleDeviceChannelWidget.h"
#include "device/ChannelWidget.h"
#include "device/DeviceListWidget.h"
#include "frame/TimeWidget.h"
#include "mainwindow/Harbrook.h"
#include "plan/BackupTimeTable.h"
#include "plan/CopyBackupTimeWidget.h"
#include "plan/ImmediateBackupWidget.h"
#include "plan/PlanBackupMainPage.h"
#include "plan/PlanBackupWidget.h"

#include <korvex.h>
#include <velui_controls.h>
#include <velui_testing.h>
#include <widgets/NameElide.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QListWidget>
#include <QRegularExpression>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimeEdit>

#include <algorithm>
#include <cstring>
#include <functional>

using earlier_plan_test::clickIcon;
using earlier_plan_test::count;
using earlier_plan_test::sql;
using earlier_plan_test::enterName;
using earlier_plan_test::picked;
using earlier_plan_test::planTables;
using earlier_plan_test::PlanStoreTest;
using earlier_plan_test::rowWidget;
using harbrook_test::runCurrentBuild;

namespace {

// Fixture for the plan backup page. The helpers reach the widgets through m_page and m_frame,
// which open() sets together. The page edits its own copy of the plans, seen through groups(); the
// store and the database change when ok() saves.
class PlanPage : public PlanStoreTest
{
public:
    // The two vector types are registered so that QSignalSpy can keep the signal arguments as
    // QVariant. The store is not reloaded here: a test that wants to see the database instead of
    // the store calls loadFromDatabase() first.
    void open()
    {
        qRegisterMetaType<std::vector<int>>();
        qRegisterMetaType<std::vector<GROUP_CHANGED>>();
        m_frame.reset(new PlanBackupWidget);
        m_page = m_frame->mainPage();
        m_frame->show();
    }
    PlanListWidget *list() const { return m_page->planList(); }
    BackupTimeTable *table() const { return m_page->findChild<BackupTimeTable *>(QStringLiteral("tableViewBackUpTime")); }
    int stackPage() const { return m_page->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))->currentIndex(); }

    void addPlan(const QString &name)
    {
        list()->addPlanButton()->click();
        enterName(list()->addNamePopup(), name);
    }
    void selectRow(int row) { list()->listWidget()->setCurrentRow(row); }
    // Emits the frame's own signal in place of the channel picker, so the page gets the channels
    // as if they had been confirmed there, without a main window.
    void pick(const QVector<SELECTED_CHANNEL> &channels) { emit m_frame->signalSelectedChannel(channels); }
    void ok() { m_frame->findChild<QPushButton *>(QStringLiteral("m_okBtn"))->click(); }

    // The table's columns are 0 the box, 1 the file time, 2 the file type, 3 the backup time and 4
    // the days back. These getters return null when the cell holds another kind of widget.
    velui::CheckBox *box(int row) const { return qobject_cast<velui::CheckBox *>(table()->GetItemWidget(row, 0)); }
    TimeWidget *times(int row, int column) const { return qobject_cast<TimeWidget *>(table()->GetItemWidget(row, column)); }
    velui::ComboBox *combo(int row, int column) const
    {
        return qobject_cast<velui::ComboBox *>(table()->GetItemWidget(row, column));
    }
    // Sets a row as a user would: the box, the file time, the file type
    // index, the backup time and the days back.
    void setRow(int row, bool on, QTime fileFrom, QTime fileTo, int type, QTime from, QTime to, int daysBack)
    {
        // A click toggles the box, so it is made only when the state has to change. The values
        // below are set from code and therefore reach the widgets of a switched-off row too.
        if (box(row)->isChecked() != on)
            box(row)->click();
        times(row, 1)->findChild<QTimeEdit *>(QStringLiteral("timeEditStart"))->setTime(fileFrom);
        times(row, 1)->findChild<QTimeEdit *>(QStringLiteral("timeEditEnd"))->setTime(fileTo);
        combo(row, 2)->setCurrentIndex(type);
        times(row, 3)->findChild<QTimeEdit *>(QStringLiteral("timeEditStart"))->setTime(from);
        times(row, 3)->findChild<QTimeEdit *>(QStringLiteral("timeEditEnd"))->setTime(to);
        combo(row, 4)->setCurrentIndex(daysBack);
    }
    QStringList cardTexts() const
    {
        QStringList out;
        // The whole names (a row may show a name cut to its width).
        for (ChannelListItem *card : m_page->channelCards())
            out << NameElide::fullName(card->findChild<QLabel *>(QStringLiteral("channelName")));
        return out;
    }
    // The taken channels of a slot in the page's copy as "device,camera", in array order, so a
    // comparison also checks the sorting. Free entries are skipped.
    QStringList pairs(int slot) const
    {
        QStringList out;
        for (const PLAN_CHANNEL &c : m_page->groups()[slot].Channels)
            if (!c.isFree())
                out << QStringLiteral("%1,%2").arg(c.DeviceID).arg(c.CameraIndex);
        return out;
    }
    // A snapshot of the whole store, compared with memcmp to show that no byte of a plan changed.
    // The array is kept on the heap and owned by the caller.
    std::unique_ptr<GROUP_INFO[]> storeCopy() const
    {
        std::unique_ptr<GROUP_INFO[]> plans(new GROUP_INFO[MAX_GROUP_NUM]);
        g_dataCenter->copyGroups(plans.get());
        return plans;
    }

    std::unique_ptr<PlanBackupWidget> m_frame;
    PlanBackupMainPage *m_page = nullptr;
};

// QTime has no 24:00, so the last second stands for the end of the day; a window from 18:00:00 up
// to it is 21599 seconds long.
const QTime kDayEnd(23, 59, 59);

TEST_F(PlanPage, OpensEmptyAndANewPlanShowsItsDefaults)
{
    open();
    EXPECT_EQ(stackPage(), 0);
    EXPECT_EQ(m_page->currentPlan(), -1);
    // No plan is current yet, so the picked channel has nowhere to go and the page's copy must
    // stay equal to the store.
    const std::unique_ptr<GROUP_INFO[]> before = storeCopy();
    pick({picked(0, 1, "nvr")});
    EXPECT_EQ(std::memcmp(m_page->groups(), before.get(), sizeof(GROUP_INFO) * MAX_GROUP_NUM), 0);

    // Slot 0 holds the store's unnamed sample plan: the first plan gets slot 1.
    addPlan(QStringLiteral("alpha"));
    EXPECT_EQ(m_page->currentPlan(), 1);
    EXPECT_EQ(stackPage(), 1);
    EXPECT_EQ(list()->listWidget()->currentRow(), 0);
    EXPECT_TRUE(box(0)->isChecked());
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(times(r, 3)->startTime(), QTime(18, 0)) << r;
        EXPECT_EQ(times(r, 3)->endTime(), kDayEnd) << r;
        EXPECT_EQ(times(r, 1)->startTime(), QTime(0, 0)) << r;
        EXPECT_EQ(times(r, 1)->endTime(), kDayEnd) << r;
        EXPECT_EQ(combo(r, 2)->currentText(), QStringLiteral("all")) << r;
        EXPECT_EQ(combo(r, 4)->currentIndex(), 1) << r;
        // Row 0 is the one row switched on in a new plan, so the checks for an unticked box and a
        // disabled backup time start at row 1.
        if (r > 0) {
            EXPECT_FALSE(box(r)->isChecked()) << r;
            EXPECT_FALSE(times(r, 3)->isEnabled()) << r;
        }
    }

    // A 40-byte name is kept as its first 32 bytes; the plan's own name is taken.
    addPlan(QStringLiteral("0123456789012345678901234567890123456789"));
    // The 40 digits are cut after the fourth group's "01", which makes 32 characters.
    EXPECT_STREQ(m_page->groups()[2].GroupName, "01234567890123456789012345678901");
    clickIcon(rowWidget(list(), 0), true);
    enterName(list()->renameNamePopup(), QStringLiteral("alpha"));
    EXPECT_EQ(list()->renameNamePopup()->errorText(), QStringLiteral("Nick name is repeat."));

    // With every slot of the store taken, a new name makes no plan and no row.
    for (GROUP_INFO &g : g_dataCenter->m_groups)
        g.IsUsed = 1;
    // The free slot is looked for in the store, not only in the page's copy. Marking the store's
    // slots as used is therefore enough to refuse the name, though the page itself holds two named
    // plans.
    addPlan(QStringLiteral("gamma"));
    EXPECT_EQ(list()->planCount(), 2);
    // Still slot 1, because the press on the rename icon above made row 0 current and the refused
    // name did not move the selection.
    EXPECT_EQ(m_page->currentPlan(), 1);
    EXPECT_EQ(std::count_if(m_page->groups(), m_page->groups() + MAX_GROUP_NUM,
                            [](const GROUP_INFO &g) { return g.GroupName[0] != '\0'; }),
              2);
}

// A new plan saved as it came backs up from 18:00:00 to the end of the day:
// its rows' length is in seconds for the current build's engine too.
TEST_F(PlanPage, ANewPlanSavedUnchangedRunsFromSixInTheEveningToTheEndOfTheDay)
{
    open();
    addPlan(QStringLiteral("evening"));
    ok();
    EXPECT_FALSE(m_frame->isVisible()) << "the schedule checks pass";
    // The other build is asked for what it reads from the database, so the check does not depend
    // on how this build would read its own rows back.
    const QMap<QString, QString> current = runCurrentBuild("dump");
    for (int r = 0; r < WEEKDAY_SCHEDULE_NUM; ++r) {
        const QString row = QStringLiteral("group.1.row.%1.").arg(r);
        EXPECT_EQ(current.value(row + "start"), QStringLiteral("18:00:00")) << r;
        // From 18:00:00 to 23:59:59 is 5 hours, 59 minutes and 59 seconds: 18000 + 3540 + 59 =
        // 21599.
        EXPECT_EQ(current.value(row + "duration"), QStringLiteral("21599")) << r;
    }
}

// The stream type the current build stored with a plan is what the page
// shows for it; saving in the earlier build keeps it.
TEST_F(PlanPage, EachPlanShowsTheStreamTypeStoredWithIt)
{
    // The rows are written outside this process's store, so loadFromDatabase() has to follow
    // before the page is opened.
    runCurrentBuild("write"); // "weekly" (slot 0) adaptive, "nightly" (slot 1) sub stream
    g_dataCenter->loadFromDatabase();
    open();
    auto *stream = m_page->findChild<velui::ComboBox *>(QStringLiteral("streamTypeComBox"));
    ASSERT_EQ(list()->planCount(), 2);
    EXPECT_EQ(stream->currentText(), QStringLiteral("Adaptive"));
    selectRow(1);
    EXPECT_EQ(stream->currentText(), QStringLiteral("Sub Stream"));
    addPlan(QStringLiteral("new"));
    EXPECT_EQ(stream->currentText(), QStringLiteral("Main Stream")) << "a plan not saved yet";
    selectRow(0);
    EXPECT_EQ(stream->currentText(), QStringLiteral("Adaptive"));

    // Plan 0 needs an edit, since a plan without changes is not written and the stream type would
    // then be kept without having been saved.
    box(0)->click();
    ok();
    EXPECT_EQ(runCurrentBuild("dump").value(QStringLiteral("group.0.stream")), QStringLiteral("2"));
}

// The page's save, read by the current build: the same windows (an
// overnight one as its length in seconds) and the same channels.
TEST_F(PlanPage, SavedPlansReadBackInTheCurrentBuild)
{
    open();
    addPlan(QStringLiteral("weekly"));
    // A new plan comes with row 0 on. It is switched off here so that rows 1, 2 and 6 carry the
    // schedule.
    box(0)->click();
    // The end lies before the start, so the window runs into the next day: 16 hours up to midnight
    // and 2 after it, 18 hours or 64800 seconds.
    setRow(1, true, QTime(1, 0), QTime(5, 0), 3, QTime(8, 0), QTime(2, 0), 2); // overnight
    // File type index 4 is stored as 8, while index 3 in the row above is stored as 3: the stored
    // value is not simply the index. With 0 days back the file time must end before the backup
    // starts, and 19:00 is before 20:00.
    setRow(2, true, QTime(0, 0), QTime(19, 0), 4, QTime(20, 0), QTime(21, 30), 0);
    setRow(6, true, QTime(6, 0), QTime(7, 0), 2, QTime(12, 0), QTime(13, 0), 30);
    // Picked out of order on purpose: the cards come back sorted by device and then camera. Device
    // 1 has no name, so its card starts with the underscore.
    pick({picked(0, 5, "nvr"), picked(0, 2, "nvr"), picked(1, 3)});
    EXPECT_EQ(cardTexts(), (QStringList{"nvr_Camera 02", "nvr_Camera 05", "_Camera 03"}));

    addPlan(QStringLiteral("daily"));
    setRow(0, true, QTime(0, 0), kDayEnd, 0, QTime(1, 0), QTime(3, 0), 1);
    pick({picked(0, 7, "nvr")});

    // Both spies are set before the save, which has to send each signal once: the slots to stop,
    // then the plans that were written with their names.
    QSignalSpy stopped(m_page, &PlanBackupMainPage::signalStopAThread);
    QSignalSpy changed(m_page, &PlanBackupMainPage::signalPlanChanged);
    ok();
    EXPECT_FALSE(m_frame->isVisible());
    ASSERT_EQ(stopped.count(), 1);
    EXPECT_EQ(stopped.at(0).at(0).value<std::vector<int>>(), (std::vector<int>{1, 2}));
    ASSERT_EQ(changed.count(), 1);
    const auto written = changed.at(0).at(0).value<std::vector<GROUP_CHANGED>>();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].index, 1);
    EXPECT_STREQ(written[0].name, "weekly");
    EXPECT_EQ(written[1].index, 2);
    EXPECT_STREQ(written[1].name, "daily");

    const QMap<QString, QString> current = runCurrentBuild("dump");
    // Only these keys are compared; the dump may hold more. What must be absent is checked after
    // the loop: a fourth channel of plan 1 and the unnamed sample plan in slot 0.
    const QMap<QString, QString> expected = {
        {"group.1.name", "weekly"},
        {"group.1.row.0.enable", "0"},
        {"group.1.row.1.enable", "1"},
        {"group.1.row.1.start", "08:00:00"},
        {"group.1.row.1.duration", "64800"},
        {"group.1.row.1.file", "01:00:00-05:00:00"},
        {"group.1.row.1.fileType", "3"},
        {"group.1.row.1.fileDate", "2"},
        {"group.1.row.2.enable", "1"},
        {"group.1.row.2.start", "20:00:00"},
        {"group.1.row.2.duration", "5400"},
        {"group.1.row.2.file", "00:00:00-19:00:00"},
        {"group.1.row.2.fileType", "8"},
        {"group.1.row.2.fileDate", "0"},
        {"group.1.row.3.enable", "0"},
        {"group.1.row.6.enable", "1"},
        {"group.1.row.6.start", "12:00:00"},
        {"group.1.row.6.duration", "3600"},
        {"group.1.row.6.fileType", "2"},
        {"group.1.row.6.fileDate", "30"},
        {"group.1.pair.0", "0,2"},
        {"group.1.pair.1", "0,5"},
        {"group.1.pair.2", "1,3"},
        {"group.2.name", "daily"},
        {"group.2.row.0.enable", "1"},
        {"group.2.row.0.start", "01:00:00"},
        {"group.2.row.0.duration", "7200"},
        {"group.2.row.0.file", "00:00:00-23:59:59"},
        {"group.2.pair.0", "0,7"},
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(current.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_FALSE(current.contains(QStringLiteral("group.1.pair.3")));
    EXPECT_FALSE(current.contains(QStringLiteral("group.0.name")));

    // The earlier build reads the overnight window back as it was entered.
    g_dataCenter->loadFromDatabase();
    open();
    ASSERT_EQ(list()->planCount(), 2);
    // Unlike the immediate backup page, this page selects its first plan when it opens, so the
    // table and cards can be checked without selecting a row.
    EXPECT_EQ(m_page->currentPlan(), 1);
    EXPECT_FALSE(box(0)->isChecked());
    EXPECT_TRUE(box(1)->isChecked());
    EXPECT_EQ(times(1, 3)->startTime(), QTime(8, 0));
    // The database holds a start and a length, so the end is worked out again: 08:00 plus 64800
    // seconds is 26:00, shown as 02:00.
    EXPECT_EQ(times(1, 3)->endTime(), QTime(2, 0));
    EXPECT_FALSE(box(3)->isChecked());
    EXPECT_FALSE(times(3, 3)->isEnabled());
    EXPECT_EQ(cardTexts(), (QStringList{"nvr_Camera 02", "nvr_Camera 05", "_Camera 03"}));

    // Saving again without a change writes nothing and sends nothing.
    QSignalSpy again(m_page, &PlanBackupMainPage::signalPlanChanged);
    // Taken after the first save, so an equal dump afterwards shows that pressing OK on unchanged
    // plans leaves the rows alone.
    const QStringList tables = planTables();
    ok();
    EXPECT_EQ(again.count(), 0);
    EXPECT_EQ(planTables(), tables);
    EXPECT_FALSE(m_frame->isVisible());
}

TEST_F(PlanPage, RemovedPlansAreDeletedFromTheDatabase)
{
    open();
    addPlan(QStringLiteral("keep"));
    pick({picked(0, 1, "nvr")});
    addPlan(QStringLiteral("drop"));
    pick({picked(0, 2, "nvr"), picked(1, 4)});
    ok();
    ASSERT_EQ(count("SELECT COUNT(*) FROM Group_Table"), 2);

    // The page is made anew from the store, so "drop" in slot 2 is now a saved plan and its
    // removal has to reach the database.
    open();
    selectRow(1);
    QSignalSpy stopped(m_page, &PlanBackupMainPage::signalStopAThread);
    QSignalSpy changed(m_page, &PlanBackupMainPage::signalPlanChanged);
    clickIcon(rowWidget(list(), 1), false);
    // With its row gone, the selection falls back to the remaining plan, "keep" in slot 1.
    EXPECT_EQ(m_page->currentPlan(), 1);
    ok();
    EXPECT_FALSE(m_frame->isVisible());
    ASSERT_EQ(stopped.count(), 1);
    // A removed plan appears among the slots to stop but not among the written plans, so
    // signalPlanChanged still goes out, with an empty list.
    EXPECT_EQ(stopped.at(0).at(0).value<std::vector<int>>(), std::vector<int>{2});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed.at(0).at(0).value<std::vector<GROUP_CHANGED>>().empty());

    // The pattern finds group and schedule rows, which begin with the plan's slot. Channel rows
    // begin with the device, so the marks left on channels are counted separately below.
    EXPECT_EQ(planTables().filter(QRegularExpression(QStringLiteral("^2\\|"))), QStringList());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Group_Table"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ScheduleWeekday_Table WHERE GroupID = 2"), 0);
    // One mark is left, camera 1 held by "keep"; the two channels of "drop" must have lost theirs.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Camera_Table WHERE IsAddToGroup <> 0"), 1);
    EXPECT_EQ(g_dataCenter->m_groups[2].IsUsed, 0);
    const QMap<QString, QString> current = runCurrentBuild("dump");
    EXPECT_EQ(current.value(QStringLiteral("group.1.name")), QStringLiteral("keep"));
    EXPECT_FALSE(current.contains(QStringLiteral("group.2.name")));

    // The freed slot serves the next plan; a second save has nothing to do.
    QSignalSpy again(m_page, &PlanBackupMainPage::signalStopAThread);
    ok();
    EXPECT_EQ(again.count(), 0);
    addPlan(QStringLiteral("next"));
    EXPECT_EQ(m_page->currentPlan(), 2);
}

TEST_F(PlanPage, AFailedWriteLeavesTheDatabaseAndTheStoreAsTheyWere)
{
    open();
    addPlan(QStringLiteral("first"));
    pick({picked(0, 1, "nvr")});
    ok();
    // Opened again so that "first" counts as a stored plan. The save below then mixes a change to
    // an existing plan with a new one.
    open();

    // Rename the stored plan, change its channels, remove nothing, add one.
    clickIcon(rowWidget(list(), 0), true);
    enterName(list()->renameNamePopup(), QStringLiteral("renamed"));
    pick({picked(0, 9, "nvr")});
    addPlan(QStringLiteral("second"));
    pick({picked(0, 3, "nvr")});
    // Only schedule rows of plan 2 are refused. Plan 1's rename and new channel could be written
    // on their own, so finding the tables unchanged shows that the plans are saved together or not
    // at all. SetUp and TearDown drop the trigger if the test ends early.
    ASSERT_TRUE(sql("CREATE TRIGGER refuse_rows BEFORE INSERT ON ScheduleWeekday_Table WHEN NEW.GroupID = 2 "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QStringList tablesBefore = planTables();
    const std::unique_ptr<GROUP_INFO[]> storeBefore = storeCopy();

    QSignalSpy changed(m_page, &PlanBackupMainPage::signalPlanChanged);
    ok();
    // The frame stays open and the page keeps its edits, so that the user can press OK again
    // without typing them anew.
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(velui::testing::texts(velui::testing::Kind::Warning),
              QStringList{"The plans could not be saved. Nothing was changed."});
    EXPECT_EQ(planTables(), tablesBefore);
    EXPECT_EQ(std::memcmp(storeCopy().get(), storeBefore.get(), sizeof(GROUP_INFO) * MAX_GROUP_NUM), 0);
    EXPECT_STREQ(m_page->groups()[1].GroupName, "renamed");
    EXPECT_STREQ(m_page->groups()[2].GroupName, "second");

    // Once the database takes the rows, the same edits are saved.
    ASSERT_TRUE(sql("DROP TRIGGER refuse_rows"));
    ok();
    EXPECT_FALSE(m_frame->isVisible());
    ASSERT_EQ(changed.count(), 1);
    const QMap<QString, QString> current = runCurrentBuild("dump");
    EXPECT_EQ(current.value(QStringLiteral("group.1.name")), QStringLiteral("renamed"));
    // Picked channels are added to those the plan has: camera 1 from the first save stays, and
    // camera 9 joins it.
    EXPECT_EQ(current.value(QStringLiteral("group.1.pair.0")), QStringLiteral("0,1"));
    EXPECT_EQ(current.value(QStringLiteral("group.1.pair.1")), QStringLiteral("0,9"));
    EXPECT_EQ(current.value(QStringLiteral("group.2.pair.0")), QStringLiteral("0,3"));
}

// A plan with a failing row is neither saved nor copied from; no message.
TEST_F(PlanPage, ScheduleChecksKeepAPlanFromBeingSaved)
{
    // Each edit is applied to a new plan, whose row 0 is on. The flag says whether the schedule
    // passes, and the same answer is expected from the copy button and from OK.
    struct Case {
        const char *what;
        std::function<void(PlanPage &)> edit;
        bool saved;
    };
    // Serves as both ends of the backup window where the file time is what matters. A window of no
    // length passes the checks, as the case with equal file times shows.
    const QTime any(12, 0);
    const Case cases[] = {
        {"file end before its start", [&](PlanPage &p) { p.setRow(0, true, QTime(10, 0), QTime(9, 0), 0, any, any, 1); },
         false},
        {"file end equal to its start", [&](PlanPage &p) { p.setRow(0, true, QTime(10, 0), QTime(10, 0), 0, any, any, 1); },
         true},
        {"a disabled row takes no part",
         [&](PlanPage &p) {
             // Row 0 is switched off so that row 2 is the only active one. Row 3 then gets a file
             // time that would fail if the row were on.
             p.box(0)->click();
             p.setRow(2, true, QTime(0, 0), kDayEnd, 0, any, any, 1);
             p.setRow(3, false, QTime(10, 0), QTime(9, 0), 0, any, any, 1);
         },
         true},
        {"same day, backup before the file end",
         [&](PlanPage &p) { p.setRow(0, true, QTime(0, 0), kDayEnd, 0, QTime(18, 0), QTime(19, 0), 0); }, false},
        {"same day, backup after the file end",
         [&](PlanPage &p) { p.setRow(0, true, QTime(0, 0), QTime(17, 0), 0, QTime(18, 0), QTime(19, 0), 0); }, true},
        {"Monday's window runs into Tuesday's",
         [&](PlanPage &p) {
             // Row 1 is Monday and row 2 Tuesday. Monday's window ends at 02:00 on Tuesday, and
             // Tuesday's starts at 01:00, so they share an hour and the plan is refused.
             p.box(0)->click();
             p.setRow(1, true, QTime(0, 0), kDayEnd, 0, QTime(22, 0), QTime(2, 0), 1);
             p.setRow(2, true, QTime(0, 0), kDayEnd, 0, QTime(1, 0), QTime(3, 0), 1);
         },
         false},
        {"Tuesday starts when Monday's window ends",
         [&](PlanPage &p) {
             p.box(0)->click();
             p.setRow(1, true, QTime(0, 0), kDayEnd, 0, QTime(22, 0), QTime(2, 0), 1);
             // Tuesday now starts at 02:00, the very moment Monday's window ends. Touching windows
             // do not count as overlapping.
             p.setRow(2, true, QTime(0, 0), kDayEnd, 0, QTime(2, 0), QTime(3, 0), 1);
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Run again for each case, on top of the framework's own call, so that a plan saved by one
        // case is gone before the next one counts the rows.
        SetUp();
        velui::testing::clearRecords();
        open();
        addPlan(QStringLiteral("checked"));
        c.edit(*this);
        // The copy pop-up opens only if the current plan passes the checks. It is hidden again
        // before OK, so each check starts from the plan page.
        m_page->findChild<QPushButton *>(QStringLiteral("copyBtn"))->click();
        EXPECT_EQ(m_page->copyPopup()->isVisible(), c.saved);
        m_page->copyPopup()->hide();
        ok();
        EXPECT_EQ(m_frame->isVisible(), !c.saved);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Group_Table"), c.saved ? 1 : 0);
        // A refused schedule is silent: the frame just stays open, with no warning recorded.
        EXPECT_TRUE(velui::testing::texts(velui::testing::Kind::Warning).isEmpty());
    }
}

TEST_F(PlanPage, ChannelsAreAddedOnceSortedAndRemovedByTheirTicks)
{
    open();
    addPlan(QStringLiteral("a"));
    // Plan "a" takes cameras 1 and 2 in the page's copy only. Nothing is saved in this test, so
    // the refusal below rests on unsaved plans as well.
    pick({picked(0, 1, "nvr"), picked(0, 2, "nvr")});
    addPlan(QStringLiteral("b"));
    // Held by "a" (and the unnamed sample plan's pairs do not count).
    pick({picked(0, 9, "nvr"), picked(0, 2, "nvr"), picked(1, 1), picked(0, 10, "nvr"), picked(0, 4, "nvr")});
    EXPECT_EQ(velui::testing::texts(velui::testing::Kind::Warning),
              QStringList{"nvr_Camera 02 had been added other Schedule"});
    // Camera 2 is dropped and the other four are kept. The sorting is by number, so 9 comes before
    // 10, and device 1 comes after device 0.
    EXPECT_EQ(pairs(2), (QStringList{"0,4", "0,9", "0,10", "1,1"}));
    ASSERT_EQ(m_page->channelCards().size(), 4);

    // Remove the ticked second and third of five.
    pick({picked(0, 30, "nvr")});
    ASSERT_EQ(m_page->channelCards().size(), 5);
    auto *grid = m_page->findChild<ChannelWidget *>(QStringLiteral("channelWidget"));
    EXPECT_EQ(grid->GetItemWidget(0, 4), m_page->channelCards()[4]);
    for (int i : {1, 2})
        m_page->channelCards()[i]->findChild<QCheckBox *>(QStringLiteral("channelCheckBox"))->click();
    m_page->findChild<QPushButton *>(QStringLiteral("delChannelBtn"))->click();
    EXPECT_EQ(pairs(2), (QStringList{"0,4", "0,30", "1,1"}));
    EXPECT_EQ(cardTexts(), (QStringList{"nvr_Camera 04", "nvr_Camera 30", "_Camera 01"}));

    // 28 channels and 10 more: the first 4 of the 10 are kept.
    addPlan(QStringLiteral("full"));
    QVector<SELECTED_CHANNEL> first, more;
    // Cameras 31 to 58 are 28 channels, and none of them is held by "a" or "b", so no refusal
    // disturbs the count.
    for (int c = 31; c < 59; ++c)
        first << picked(0, c, "nvr");
    for (int c = 11; c < 21; ++c)
        more << picked(0, c, "nvr");
    pick(first);
    pick(more);
    // A plan holds 32 channels: 28 plus cameras 11 to 14. The other six of the second pick are
    // left out.
    EXPECT_EQ(pairs(3).size(), 32);
    // Five rows a line.
    EXPECT_EQ(grid->GetItemWidget(6, 1), m_page->channelCards()[31]);
    // The later pick has the lower camera numbers and is sorted to the front, so cameras 11 to 14
    // take places 0 to 3.
    EXPECT_EQ(pairs(3).first(), QStringLiteral("0,11"));
    EXPECT_EQ(pairs(3)[3], QStringLiteral("0,14"));
    auto *add = m_page->findChild<QPushButton *>(QStringLiteral("addChannelBtn"));
    auto *del = m_page->findChild<QPushButton *>(QStringLiteral("delChannelBtn"));
    EXPECT_FALSE(add->isEnabled());
    EXPECT_TRUE(del->isEnabled());

    // A new plan has no channel yet: it can take some, and has none to remove.
    addPlan(QStringLiteral("after the full one"));
    EXPECT_TRUE(m_page->channelCards().isEmpty());
    EXPECT_TRUE(add->isEnabled());
    EXPECT_FALSE(del->isEnabled());
}

TEST_F(PlanPage, WithoutAFreeSlotANewNameIsRefusedAndThePopupStays)
{
    // Slot 0 keeps the unnamed sample plan: 31 named plans fill the store.
    for (int slot = 1; slot < MAX_GROUP_NUM; ++slot) {
        // The plans are put straight into the store and not into the database; open() then shows
        // them, because the page copies the store.
        GROUP_INFO &plan = g_dataCenter->m_groups[slot];
        plan = GROUP_INFO();
        plan.IsUsed = 1;
        copyTextCut(plan.GroupName, QStringLiteral("plan %1").arg(slot).toStdString());
    }
    open();
    ASSERT_EQ(list()->planCount(), 31);
    SetPlanNameWidget *popup = list()->addNamePopup();
    // Tries a name and reports whether the pop-up stayed open with the typed text, its warning and
    // the right message. It hides the pop-up afterwards, so that the next try opens it anew.
    const auto refused = [&](const QString &name) {
        addPlan(name);
        const bool kept = popup->isVisible() && popup->lineEdit()->text() == name && popup->isWarningShown() &&
                          popup->errorText() == QStringLiteral("No more plans can be added.");
        popup->hide();
        return kept;
    };
    EXPECT_TRUE(refused(QStringLiteral("one more")));
    EXPECT_EQ(list()->planCount(), 31);

    // A plan removed and not yet saved still holds its slot in the store.
    selectRow(0);
    clickIcon(rowWidget(list(), 0), false);
    ASSERT_EQ(list()->planCount(), 30);
    EXPECT_TRUE(refused(QStringLiteral("one more")));
    EXPECT_EQ(list()->planCount(), 30);

    // Saved, the removal frees the slot for the name.
    ok();
    // The same frame is shown again instead of calling open(), so the page goes on with the copy
    // it has just saved.
    m_frame->show();
    addPlan(QStringLiteral("one more"));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(list()->planCount(), 31);
    // Row 0 was "plan 1", so its removal freed slot 1, and the new plan takes that slot although
    // its row is the last one.
    EXPECT_EQ(m_page->currentPlan(), 1);
}

// Through the main window: the channel picker and the channel details panel
// work on what the plan page holds now, saved or not.
TEST_F(PlanPage, TheMainWindowsPanelsFollowThePlanPagesCopy)
{
    // Plan "A" (slot 1) holding cameras 1 and 2 of "nvr", stored.
    open();
    addPlan(QStringLiteral("A"));
    pick({picked(0, 1, "nvr"), picked(0, 2, "nvr")});
    ok();
    // Counts the channel marks of slot 1 in the database, to tell what is stored from what the
    // page merely holds.
    const char *held = "SELECT COUNT(*) FROM Camera_Table WHERE IsAddToGroup <> 0 AND GroupID = 1";
    ASSERT_EQ(count(held), 2);
    // The fixture's own frame goes before the main window makes its pages. From here on m_frame is
    // null, so ok(), pick() and open() are not for use in this test.
    m_frame.reset();

    // Held by a pointer so that the window can be destroyed before the end of the test, ahead of
    // the KVX_Init() call that must follow it.
    std::unique_ptr<Harbrook> owner(new Harbrook);
    Harbrook &window = *owner;
    window.resize(1280, 800);
    window.show();
    auto *plans = static_cast<PlanBackupWidget *>(window.page(Harbrook::PlanBackupPage));
    // The page slides in, so the helper waits up to five seconds until it is visible and rests at
    // x = 1. It returns false when that does not happen in time.
    const auto openPlans = [&] {
        window.findChild<QAbstractButton *>(QStringLiteral("m_planBackupBtn"))->click();
        return QTest::qWaitFor([&] { return plans->isVisible() && plans->pos().x() == 1; }, 5000);
    };
    ASSERT_TRUE(openPlans());
    // Pointing m_page at the window's page lets cardTexts() work on it as in the other tests.
    m_page = plans->mainPage();
    ASSERT_EQ(cardTexts(), (QStringList{"nvr_Camera 01", "nvr_Camera 02"}));

    // Camera 1 removed in the details panel, then Cancel: the removal stays
    // in the page's copy, and the page lists what the plan holds.
    m_page->findChild<QPushButton *>(QStringLiteral("showMoreBtn"))->click();
    ASSERT_EQ(window.planChannels()->cards().size(), 2);
    window.planChannels()->cards()[0]->findChild<QCheckBox *>(QStringLiteral("checkBox"))->click();
    window.planChannels()->findChild<QPushButton *>(QStringLiteral("delChannelBtn"))->click();
    // Cancel closes the panel but does not bring the camera back: the removal was already made in
    // the page's copy when the delete button was pressed.
    window.planChannelsPanel()->findChild<QPushButton *>(QStringLiteral("m_cancelBtn"))->click();
    EXPECT_EQ(cardTexts(), QStringList{"nvr_Camera 02"});

    // OK stores it; on the page opened again the picker offers camera 1 and
    // still refuses camera 2.
    plans->findChild<QPushButton *>(QStringLiteral("m_okBtn"))->click();
    EXPECT_EQ(count(held), 1);
    ASSERT_TRUE(openPlans());
    AddChannelWidget *picker = window.channelPicker();
    // Opens the picker from the page and selects "nvr", so its marks are worked out from what the
    // plans hold at that moment. The items belong to panels that the picker drops once confirmed,
    // so they have to be fetched again after that.
    const auto nvrCards = [&] {
        m_page->findChild<QPushButton *>(QStringLiteral("addChannelBtn"))->click();
        picker->deviceList()->listWidget()->setCurrentRow(1);
        return picker->devicePanels().value(0)->channelItems();
    };
    QVector<ChannelItem *> nvr = nvrCards();
    // Item i stands for camera i + 1. Camera 1 was released by the save and can be ticked; camera
    // 2 is still in plan "A", and its tool tip names that plan.
    EXPECT_TRUE(nvr[0]->isCheckable());
    EXPECT_EQ(nvr[0]->toolTip(), QString());
    EXPECT_FALSE(nvr[1]->isCheckable());
    EXPECT_EQ(nvr[1]->toolTip(), QStringLiteral("this channel have been add to plan A"));

    // Camera 3 taken now, not yet stored: the next slide marks it as well.
    nvr[2]->findChild<QCheckBox *>(QStringLiteral("checkBox"))->click();
    window.channelPanel()->findChild<QPushButton *>(QStringLiteral("m_okBtn"))->click();
    EXPECT_EQ(cardTexts(), (QStringList{"nvr_Camera 02", "nvr_Camera 03"}));
    EXPECT_TRUE(picker->devicePanels().isEmpty()) << "a confirmed picker lets go of its panels";
    nvr = nvrCards();
    // Camera 3 is held by the page's copy alone, since no OK on the plan page followed. It must be
    // barred all the same, and must not keep its tick from the last time.
    EXPECT_FALSE(nvr[2]->isCheckable());
    EXPECT_FALSE(nvr[2]->isChecked());
    EXPECT_EQ(velui::testing::texts(velui::testing::Kind::Warning), QStringList());

    // The page goes with the window, so the fixture's pointer is cleared first and cannot be left
    // dangling.
    m_page = nullptr;
    owner.reset();
    // The window released the device SDK; the other tests go on with it.
    ASSERT_EQ(KVX_Init(), 1);
}

TEST_F(PlanPage, CopyTimeTakesAnotherPlansScheduleAndSavesItUnderThisPlan)
{
    open();
    addPlan(QStringLiteral("source"));
    // Row 0 off and row 5 on is the opposite of a new plan's defaults, so the copied schedule
    // cannot be mistaken for the target's own.
    box(0)->click();
    setRow(5, true, QTime(1, 0), QTime(2, 0), 3, QTime(7, 0), QTime(9, 0), 4);
    addPlan(QStringLiteral("target"));
    m_page->findChild<QPushButton *>(QStringLiteral("copyBtn"))->click();
    CopyBackupTimeWidget *popup = m_page->copyPopup();
    ASSERT_TRUE(popup->isVisible());
    // The pop-up offers the other plans only: "target" is current and is not in its list.
    ASSERT_EQ(popup->planButtons().size(), 1);
    EXPECT_EQ(popup->planButtons()[0]->text(), QStringLiteral("source"));
    popup->planButtons()[0]->click();
    popup->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    EXPECT_FALSE(popup->isVisible());
    // The copy replaces the whole schedule, rows that are off included, so the target loses its
    // default row 0.
    EXPECT_FALSE(box(0)->isChecked());
    EXPECT_TRUE(box(5)->isChecked());
    EXPECT_EQ(times(5, 3)->startTime(), QTime(7, 0));
    EXPECT_EQ(times(5, 3)->endTime(), QTime(9, 0));

    ok();
    // The rows must be stored under the target's slot 2, not the source's slot 1. The start is
    // written without leading zeros, '7:0:0', and the two hours as 7200 seconds.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ScheduleWeekday_Table WHERE GroupID = 2 AND Weekday = 5 AND IsEanbel = 1 "
                    "AND TaskStartTime = '7:0:0' AND Duration = 7200 AND FileDate = 4"),
              1);
    // The source keeps its full set of eight rows, so the schedule was copied and not moved.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ScheduleWeekday_Table WHERE GroupID = 1"), 8);
}

TEST(EarlierPlanWindow, TheMainWindowHasBothPlanPages)
{
    // This test has no fixture, so it brings the store to a known state itself before the main
    // window reads it.
    earlier_device_test::resetStore();
    Harbrook window;
    // qobject_cast gives null for a page of another class, so this checks that the right widget
    // sits behind each page number, not just that there is one.
    EXPECT_NE(qobject_cast<PlanBackupWidget *>(window.page(Harbrook::PlanBackupPage)), nullptr);
    EXPECT_NE(qobject_cast<ImmediateBackupWidget *>(window.page(Harbrook::ImmediateBackupPage)), nullptr);
    EXPECT_EQ(window.page(Harbrook::PlanBackupPage)->findChild<QLabel *>(QStringLiteral("m_titleLabel"))->text(),
              QStringLiteral("Plan Backup"));
}

} // namespace
