// The scheduled plan page and its window against a copy of the shipped
// database: creating, naming, changing and deleting plans with the store,
// the database and the change list that reaches the running-backup panel;
// a failed write; the weekly time rules; the copy-time popup; OK, Cancel and
// the home link; the channel rows; and a plan made here running in a real
// running-backup panel against recorder-sim.
#include "plan_test_support.h"

#include "device/ChannelItem.h"
#include "device/ChannelListItem.h"
#include "device/ChannelWidget.h"
#include "plan/BackupTimeTable.h"
#include "plan/CopyBackupTimeWidget.h"
#include "plan/PlanBackupMainPage.h"
#include "plan/PlanBackupWidget.h"
#include "plan/PlanItemWidget.h"
#include "plan/PlanRecords.h"
#include "plan/SetPlanNameWidget.h"
#include <widgets/TipMessageItem.h>
#include "running/ChannelShowMoreInfo.h"
#include "running/ChannelShowMoreWidget.h"

#include <velui_controls.h>
#include <widgets/TimeWidget.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QSet>
#include <QStackedWidget>

namespace plantest {
namespace {

::testing::Environment *const g_folder = ::testing::AddGlobalTestEnvironment(new paneltest::ProgramFolder);

using Entries = std::vector<std::pair<int, std::string>>;

// One row of the weekly table as a test sets it.
struct RowTimes {
    int row;
    QTime fileStart, fileEnd, backupStart, backupEnd;
    int daysBack;
};

class ScheduledPageTest : public WindowTest<PlanBackupWidget>
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        m_gate = storeDevice("gate");
        m_yard = storeDevice("yard");
    }

    // A plan as the page writes it: whole week 18:00:00 for 21599 s, one day
    // back, 18:00:00 to 23:59:59, all file types.
    static GROUP_INFO planRecord(int slot, const char *name, const std::vector<PLAN_CHANNEL> &channels)
    {
        GROUP_INFO g;
        g.IsUsed = 1;
        copyTextCut(g.GroupName, name);
        g.StreamType = 2;
        for (size_t i = 0; i < channels.size(); ++i)
            g.Channels[i] = channels[i];
        for (int r = 0; r < WEEKDAY_SCHEDULE_NUM; ++r) {
            WEEKDAY_SCHEDULE &row = g.Schedule[r];
            row.GroupID = static_cast<int16_t>(slot);
            row.Weekday = static_cast<int16_t>(r);
            row.IsEanbel = r == 0;
            row.Duration = 21599;
            row.FileStartTime = {18, 0, 0};
            row.FileType = 0;
        }
        return g;
    }
    void storePlan(int slot, const char *name, const std::vector<PLAN_CHANNEL> &channels)
    {
        ASSERT_EQ(g_dataCenter->addGroup(planRecord(slot, name, channels), slot), DC_OK);
    }
    static PLAN_CHANNEL pair(int device, int camera)
    {
        return PLAN_CHANNEL(static_cast<int16_t>(device), static_cast<int16_t>(camera));
    }

    BackupTimeTable &table() { return *page().timeTable(); }

    void setRow(const RowTimes &t)
    {
        table().rowCheckBox(t.row)->setChecked(true);
        table().timeEditor(t.row, BackupTimeTable::FileTimeColumn)->setTime(t.fileStart, t.fileEnd);
        table().timeEditor(t.row, BackupTimeTable::BackupTimeColumn)->setTime(t.backupStart, t.backupEnd);
        table().comboBox(t.row, BackupTimeTable::BackupDateColumn)->setCurrentIndex(t.daysBack);
    }
    void uncheckAllRows()
    {
        for (int r = WEEKDAY_SCHEDULE_NUM - 1; r >= 0; --r)
            table().rowCheckBox(r)->setChecked(false);
    }
    static QStringList storedNames() { return columnTexts("SELECT GroupName FROM Group_Table ORDER BY GroupID"); }

    int m_gate = -1;
    int m_yard = -1;
};

TEST_F(ScheduledPageTest, FirstPlanStartsWithTheDefaultsAndIsSavedOnlyWithChannels)
{
    EXPECT_EQ(page().findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))->currentIndex(), 0);
    EXPECT_EQ(page().findChild<QLabel *>(QStringLiteral("m_noDataText"))->text(),
              QStringLiteral("No data, please add a plan"));

    ASSERT_TRUE(addPlan(&list(), QStringLiteral("Morning")));
    EXPECT_EQ(page().currentPlanIndex(), 0);
    EXPECT_EQ(page().findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))->currentIndex(), 1);
    EXPECT_TRUE(table().rowCheckBox(0)->isChecked());
    EXPECT_EQ(table().timeEditor(0, BackupTimeTable::BackupTimeColumn)->startTime(), QTime(18, 0));
    EXPECT_EQ(table().timeEditor(0, BackupTimeTable::BackupTimeColumn)->endTime(), QTime(23, 59, 59));
    EXPECT_EQ(table().timeEditor(0, BackupTimeTable::FileTimeColumn)->startTime(), QTime(18, 0));
    EXPECT_EQ(table().timeEditor(0, BackupTimeTable::FileTimeColumn)->endTime(), QTime(23, 59, 59));
    EXPECT_EQ(table().comboBox(0, BackupTimeTable::FileTypeColumn)->currentText(), QStringLiteral("all"));
    EXPECT_EQ(table().comboBox(0, BackupTimeTable::BackupDateColumn)->currentText(), QStringLiteral("1days ago"));
    EXPECT_EQ(page().streamTypeBox()->currentText(), QStringLiteral("Adaptive"));
    EXPECT_TRUE(page().channelRows().isEmpty());
    EXPECT_FALSE(page().isNoChannelShown());
    EXPECT_FALSE(page().copyButton()->isEnabled()); // one plan

    // Without channels the save stops at "No channel"; nothing is written.
    EXPECT_FALSE(pressOk());
    EXPECT_TRUE(page().isNoChannelShown());
    EXPECT_TRUE(list().rowWidget(0)->isNoChannelTipVisible());
    EXPECT_TRUE(shown(Kind::Question).isEmpty());
    EXPECT_EQ(g_dataCenter->m_groups[0].GroupName[0], '\0');

    // Picked in any order, the channels are kept sorted by device, then camera.
    pick({picked("yard", 1), picked("gate", 3), picked("gate", 1)});
    EXPECT_EQ(channelTexts(), (QStringList{"gate_Camera 01", "gate_Camera 03", "yard_Camera 01"}));
    EXPECT_FALSE(page().isNoChannelShown());
    EXPECT_FALSE(list().rowWidget(0)->isNoChannelTipVisible());

    ASSERT_TRUE(pressOk(1));
    EXPECT_EQ(shown(Kind::Question), QStringList{"Modify Schedule need to reboot Backup,Are you sure?"});
    const GROUP_INFO &stored = g_dataCenter->m_groups[0];
    EXPECT_STREQ(stored.GroupName, "Morning");
    EXPECT_EQ(stored.IsUsed, 1);
    EXPECT_EQ(stored.StreamType, 2);
    EXPECT_EQ(stored.Schedule[0].Duration, 21599);
    EXPECT_EQ(stored.Schedule[0].GroupID, 0);
    EXPECT_EQ(stored.Schedule[3].Weekday, 3);
    EXPECT_EQ(stored.Channels[1].DeviceID, m_gate);
    EXPECT_EQ(stored.Channels[1].CameraIndex, 3);
    EXPECT_EQ(storedNames(), QStringList{"Morning"});
    EXPECT_EQ(rowCount("SELECT * FROM ScheduleWeekday_Table WHERE GroupID = 0"), 8);
    EXPECT_EQ(rowCount("SELECT * FROM Camera_Table WHERE GroupID = 0 AND IsAddToGroup = 1"), 3);
    ASSERT_EQ(m_changes.lists.size(), 1u);
    EXPECT_EQ(entries(m_changes.lists[0]), (Entries{{0, ""}}));
    EXPECT_TRUE(page().changedPlans().empty());

    // Nothing changed since: OK leaves at once, without a question or a signal.
    window().reloadPlans();
    velui::testing::clearRecords();
    EXPECT_TRUE(pressOk());
    EXPECT_TRUE(shown(Kind::Question).isEmpty());
    EXPECT_EQ(m_changes.lists.size(), 1u);
}

TEST_F(ScheduledPageTest, CreateRenameChangeAndDeleteInOneSave)
{
    storePlan(0, "A", {pair(m_gate, 1)});
    storePlan(1, "B", {pair(m_gate, 2)});
    storePlan(2, "C", {pair(m_gate, 3)});
    EXPECT_EQ(rowTexts(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(page().currentPlanIndex(), 0);

    removePlan(&list(), 0);
    EXPECT_EQ(rowTexts(), (QStringList{"B", "C"}));
    EXPECT_EQ(page().currentPlanIndex(), 1);
    ASSERT_TRUE(renamePlan(&list(), 0, QStringLiteral("B2")));
    list().setCurrentRow(1);
    EXPECT_EQ(page().currentPlanIndex(), 2);
    page().streamTypeBox()->setCurrentIndex(0);

    // The new plan takes A's slot; A's channel is free again, B's is not.
    ASSERT_TRUE(addPlan(&list(), QStringLiteral("D")));
    EXPECT_EQ(page().currentPlanIndex(), 0);
    EXPECT_EQ(rowTexts(), (QStringList{"B2", "C", "D"}));
    pick({picked("gate", 2), picked("gate", 1)});
    EXPECT_EQ(shown(Kind::Warning), QStringList{"gate_Camera 02 had been added other Schedule"});
    EXPECT_EQ(channelTexts(), QStringList{"gate_Camera 01"});

    ASSERT_TRUE(pressOk(1));
    ASSERT_EQ(m_changes.lists.size(), 1u);
    // Removed plans first, then the written ones in list order with the
    // names stored before the save.
    EXPECT_EQ(entries(m_changes.lists[0]), (Entries{{0, "A"}, {1, "B"}, {2, "C"}, {0, ""}}));
    EXPECT_EQ(storedNames(), (QStringList{"D", "B2", "C"}));
    EXPECT_STREQ(g_dataCenter->m_groups[0].GroupName, "D");
    EXPECT_EQ(g_dataCenter->m_groups[0].Channels[0].CameraIndex, 1);
    EXPECT_EQ(g_dataCenter->m_groups[2].StreamType, 0);
    EXPECT_EQ(rowCount("SELECT * FROM Camera_Table WHERE GroupID = 0 AND IsAddToGroup = 1"), 1);
    EXPECT_EQ(rowCount("SELECT * FROM ScheduleWeekday_Table"), 24);
}

TEST_F(ScheduledPageTest, AFailedWriteLeavesStoreAndDatabaseAsTheyWere)
{
    storePlan(0, "A", {pair(m_gate, 1)});
    storePlan(1, "B", {pair(m_gate, 2)});
    failToSaveABrokenPlan("Group_Table", g_dataCenter->m_groups, QStringLiteral("B2"), picked("gate", 1));
    EXPECT_EQ(storedNames(), (QStringList{"A", "B"}));
    EXPECT_EQ(rowCount("SELECT * FROM ScheduleWeekday_Table"), 16);
    EXPECT_EQ(rowCount("SELECT * FROM Camera_Table WHERE IsAddToGroup = 1"), 2);
    // The page keeps every edit and the pending removal.
    EXPECT_EQ(entries(page().changedPlans()), (Entries{{0, "A"}}));
    EXPECT_EQ(page().currentPlanIndex(), 0);

    // Still editable: once the database takes the plan, the same save goes through.
    allowInserts();
    ASSERT_TRUE(pressOk(1));
    ASSERT_EQ(m_changes.lists.size(), 1u);
    EXPECT_EQ(entries(m_changes.lists[0]), (Entries{{0, "A"}, {1, "B"}, {0, ""}}));
    EXPECT_EQ(storedNames(), (QStringList{"Broken", "B2"}));
}

TEST_F(ScheduledPageTest, WeeklyTimeRules)
{
    storePlan(0, "P", {pair(m_gate, 1)});
    const QTime h = QTime(0, 0);
    auto t = [](int hh, int mm = 0, int ss = 0) { return QTime(hh, mm, ss); };
    const struct {
        const char *what;
        std::vector<RowTimes> rows;
        QString message; // empty: the plan passes
    } cases[] = {
        {"overnight window", {{0, h, t(23, 59, 59), t(18), t(6), 1}}, QString()},
        {"window of zero length", {{0, h, t(23, 59, 59), t(18), t(18), 1}},
         "Schedule starttime and Schedule endtime conflict at plan P on WholeWeek."},
        {"file time of zero length", {{0, t(8), t(8), t(18), t(19), 1}},
         "file starttime and file endtime conflict at Plan P on WholeWeek."},
        {"file time into the next day", {{0, t(9), t(8), t(18), t(19), 1}},
         "file starttime and file endtime conflict at Plan P on WholeWeek."},
        {"one day back", {{0, h, t(23, 59, 59), t(1), t(2), 1}}, QString()},
        {"same day before the file end", {{0, h, t(23, 59, 59), t(1), t(2), 0}},
         "Schedule starttime and file endtime conflict at plan P on WholeWeek."},
        {"same day after the file end", {{0, h, t(23, 59, 58), t(23, 59, 59), t(1), 0}}, QString()},
        {"no row enabled", {}, "At plan P ,schedule time must be config."},
        {"Monday into Tuesday's window",
         {{1, h, t(23, 59, 59), t(22), t(2), 1}, {2, h, t(23, 59, 59), t(1), t(3), 1}},
         "At plan P ,the schedule end time of Monday is earlier than the Schedule start time of Tuesday."},
        {"Monday up to Tuesday's start",
         {{1, h, t(23, 59, 59), t(22), t(2), 1}, {2, h, t(23, 59, 59), t(2), t(3), 1}}, QString()},
        {"Sunday into Monday is not checked",
         {{7, h, t(23, 59, 59), t(22), t(2), 1}, {1, h, t(23, 59, 59), t(1), t(3), 1}}, QString()},
        {"Thursday by its full name", {{4, h, t(23, 59, 59), t(18), t(18), 1}},
         "Schedule starttime and Schedule endtime conflict at plan P on Thursday."},
        {"a disabled row is not checked", {{2, h, t(23, 59, 59), t(18), t(19), 1}}, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        uncheckAllRows();
        // Rubbish in a row that stays disabled.
        table().timeEditor(3, BackupTimeTable::FileTimeColumn)->setTime(t(8), t(8));
        table().timeEditor(3, BackupTimeTable::BackupTimeColumn)->setTime(t(5), t(5));
        for (const RowTimes &row : c.rows)
            setRow(row);
        page().storeCurrentPlan();
        velui::testing::clearRecords();
        EXPECT_EQ(page().checkTimes(), c.message.isEmpty());
        EXPECT_EQ(shown(Kind::Warning), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        if (!c.message.isEmpty()) {
            EXPECT_EQ(velui::testing::icons(Kind::Warning),
                      QStringList{":/Tapestra/Harbrook/Images/Harbrook/icon/error.png"});
        }
    }
    // The overnight window is stored as 12 hours.
    uncheckAllRows();
    setRow({0, h, t(23, 59, 59), t(18), t(6), 1});
    page().storeCurrentPlan();
    EXPECT_EQ(page().groups()[0].Schedule[0].Duration, 43200);
    // A rule failing at OK keeps the window and the store.
    setRow({0, h, t(23, 59, 59), t(18), t(18), 1});
    EXPECT_FALSE(pressOk());
    EXPECT_EQ(g_dataCenter->m_groups[0].Schedule[0].Duration, 21599);
}

TEST_F(ScheduledPageTest, CopyTimeGivesTheWeekToOtherPlans)
{
    storePlan(1, "B", {pair(m_gate, 2)});
    storePlan(2, "C", {pair(m_gate, 3)});
    ASSERT_TRUE(addPlan(&list(), QStringLiteral("A"))); // slot 0, last in the list
    pick({picked("gate", 1)});
    EXPECT_TRUE(page().copyButton()->isEnabled());

    // A time error in C keeps the popup shut while B is shown.
    list().setCurrentRow(1);
    table().timeEditor(0, BackupTimeTable::BackupTimeColumn)->setTime(QTime(18, 0), QTime(18, 0));
    list().setCurrentRow(0);
    ASSERT_EQ(page().currentPlanIndex(), 1);
    QTest::mouseClick(page().copyButton(), Qt::LeftButton);
    EXPECT_EQ(shown(Kind::Warning), QStringList{"Schedule starttime and Schedule endtime conflict at plan C on WholeWeek."});
    EXPECT_FALSE(page().copyDialog()->isVisible());
    list().setCurrentRow(1);
    table().timeEditor(0, BackupTimeTable::BackupTimeColumn)->setTime(QTime(18, 0), QTime(19, 0));
    list().setCurrentRow(0);

    // B's week: Monday 20:00 to 22:00, 08:00 to 09:00 two days back, alarms.
    uncheckAllRows();
    setRow({1, QTime(8, 0), QTime(9, 0), QTime(20, 0), QTime(22, 0), 2});
    table().comboBox(1, BackupTimeTable::FileTypeColumn)->setCurrentIndex(3);
    velui::testing::clearRecords();
    QTest::mouseClick(page().copyButton(), Qt::LeftButton);
    CopyBackupTimeWidget *popup = page().copyDialog();
    ASSERT_TRUE(popup->isVisible());
    QStringList offered;
    for (QAbstractButton *box : popup->planBoxes())
        offered << box->text();
    EXPECT_EQ(offered, (QStringList{"A", "C"})); // slot order, not list order

    // OK with nothing checked warns and stays.
    QPushButton *ok = popup->findChild<QPushButton *>(QStringLiteral("okButton"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(shown(Kind::Warning), QStringList{"Please select one or more plan."});
    EXPECT_TRUE(popup->isVisible());

    for (QAbstractButton *box : popup->planBoxes())
        box->setChecked(true);
    velui::testing::clearRecords();
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(shown(Kind::Warning), QStringList{"backup schedule success."});
    const GROUP_INFO *plans = page().groups();
    for (int target : {0, 2}) {
        SCOPED_TRACE(target);
        const WEEKDAY_SCHEDULE &monday = plans[target].Schedule[1];
        EXPECT_EQ(plans[target].Schedule[0].IsEanbel, 0);
        EXPECT_EQ(monday.IsEanbel, 1);
        EXPECT_EQ(monday.Weekday, 1);
        EXPECT_EQ(monday.TaskStartTime.Hour, 20);
        EXPECT_EQ(monday.Duration, 7200);
        EXPECT_EQ(monday.FileDate, 2);
        EXPECT_EQ(monday.FileStartTime.Hour, 8);
        EXPECT_EQ(monday.FileEndTime.Hour, 9);
        EXPECT_EQ(monday.FileType, 3);
        EXPECT_EQ(monday.GroupID, plans[target].Schedule[0].GroupID); // its own
        EXPECT_EQ(plans[target].StreamType, 2);
    }
    EXPECT_STREQ(plans[2].GroupName, "C");
    EXPECT_EQ(plans[2].Channels[0].CameraIndex, 3);

    // The save writes every target.
    ASSERT_TRUE(pressOk(1));
    ASSERT_EQ(m_changes.lists.size(), 1u);
    EXPECT_EQ(entries(m_changes.lists[0]), (Entries{{1, "B"}, {2, "C"}, {0, ""}}));
    for (int slot : {0, 1, 2}) {
        EXPECT_EQ(g_dataCenter->m_groups[slot].Schedule[1].IsEanbel, 1) << slot;
        EXPECT_EQ(g_dataCenter->m_groups[slot].Schedule[1].FileDate, 2) << slot;
    }
    EXPECT_EQ(rowCount("SELECT * FROM ScheduleWeekday_Table WHERE IsEanbel = 1 AND FileType = 3"), 3);
}

TEST_F(ScheduledPageTest, OkCancelAndTheHomeLink)
{
    storePlan(0, "A", {pair(m_gate, 1)});
    // Wired as the main window wires it: the home link acts as Cancel.
    QObject::connect(&window(), SIGNAL(signalHomePage()), &window(), SLOT(onBtnClickedClose()));

    EXPECT_TRUE(pressCancel());
    EXPECT_TRUE(shown(Kind::Question).isEmpty());

    // Declined: nothing saved; showing the window again shows the stored plan.
    page().streamTypeBox()->setCurrentIndex(0);
    velui::testing::pushAnswer(0);
    EXPECT_TRUE(pressCancel());
    EXPECT_EQ(shown(Kind::Question), QStringList{"Do you want to save the modified settings?"});
    EXPECT_EQ(g_dataCenter->m_groups[0].StreamType, 2);
    window().reloadPlans();
    EXPECT_EQ(page().streamTypeBox()->currentIndex(), 2);

    // Saving confirmed, the reboot question declined: the window stays with the edit.
    page().streamTypeBox()->setCurrentIndex(0);
    velui::testing::pushAnswer(1);
    velui::testing::pushAnswer(0);
    EXPECT_FALSE(pressCancel());
    EXPECT_EQ(page().streamTypeBox()->currentIndex(), 0);
    EXPECT_EQ(g_dataCenter->m_groups[0].StreamType, 2);

    // The home link asks about the deletion and forgets it when declined.
    window().reloadPlans();
    removePlan(&list(), 0);
    ASSERT_EQ(page().changedPlans().size(), 1u);
    velui::testing::clearRecords();
    velui::testing::pushAnswer(0);
    const int before = m_wentHome;
    emit window().signalHomePage();
    EXPECT_EQ(m_wentHome, before + 1);
    EXPECT_EQ(shown(Kind::Question), QStringList{"Do you want to save the modified settings?"});
    EXPECT_TRUE(page().changedPlans().empty());
    EXPECT_STREQ(g_dataCenter->m_groups[0].GroupName, "A");
    window().reloadPlans();
    EXPECT_EQ(rowTexts(), QStringList{"A"});
    EXPECT_TRUE(m_changes.lists.empty());
}

TEST_F(ScheduledPageTest, ChannelRowsAndTheDeleteButton)
{
    storePlan(0, "P", {pair(m_gate, 2), pair(m_yard, 2)});
    storePlan(1, "Q", {pair(m_gate, 1)});
    QAbstractButton *del = page().findChild<QAbstractButton *>(QStringLiteral("delChannelBtn"));
    ASSERT_EQ(channelTexts(), (QStringList{"gate_Camera 02", "yard_Camera 02"}));
    EXPECT_FALSE(del->isEnabled());

    // Nothing checked: the question, then the warning.
    velui::testing::pushAnswer(1);
    page().onDelChannel();
    EXPECT_EQ(shown(Kind::Warning), QStringList{"Please select an channel."});

    // Checking a row enables the button; another plan's rows start unchecked.
    QTest::mouseClick(page().channelRows()[1], Qt::LeftButton);
    EXPECT_TRUE(del->isEnabled());
    list().setCurrentRow(1);
    EXPECT_FALSE(del->isEnabled());
    QTest::mouseClick(page().channelRows()[0], Qt::LeftButton);
    EXPECT_TRUE(del->isEnabled());
    list().setCurrentRow(0);
    EXPECT_FALSE(del->isEnabled());

    // Same camera on two devices: only the checked device's pair goes.
    QTest::mouseClick(page().channelRows()[1], Qt::LeftButton);
    velui::testing::pushAnswer(1);
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(channelTexts(), QStringList{"gate_Camera 02"});
    EXPECT_EQ(page().groups()[0].Channels[0].DeviceID, m_gate);
    EXPECT_EQ(page().groups()[0].Channels[1].DeviceID, -1);
    EXPECT_FALSE(del->isEnabled());

    // The last channel gone: the tip and the row's mark.
    QTest::mouseClick(page().channelRows()[0], Qt::LeftButton);
    velui::testing::pushAnswer(1);
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_TRUE(page().channelRows().isEmpty());
    EXPECT_TRUE(page().isNoChannelShown());
    EXPECT_TRUE(list().rowWidget(0)->isNoChannelTipVisible());
    EXPECT_FALSE(page().findChild<QAbstractButton *>(QStringLiteral("showMoreBtn"))->isEnabled());
}

// A plan of many recorders named alike: each chip keeps its recorder's
// number, the whole name as tool tip.
TEST_F(ScheduledPageTest, ChipsOfManyRecordersKeepTheRecordersNumbers)
{
    const QStringList numbers{"0001", "0011", "1021"};
    std::vector<PLAN_CHANNEL> channels;
    for (const QString &number : numbers)
        channels.push_back(pair(storeDevice(qPrintable("Recorder at the north gate " + number)), 2));
    storePlan(0, "P", channels);
    window().reloadPlans();
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    ASSERT_EQ(page().channelRows().size(), 3);
    QSet<QString> shown;
    for (int i = 0; i < 3; ++i) {
        const QLabel *name = page().channelRows()[i]->findChild<QLabel *>(QStringLiteral("channelName"));
        EXPECT_TRUE(name->text().contains(numbers[i])) << name->text().toStdString();
        EXPECT_EQ(name->toolTip(), "Recorder at the north gate " + numbers[i] + "_Camera 02");
        shown.insert(name->text());
    }
    EXPECT_EQ(shown.size(), 3);
}

// Opened again, the page shows the plans as stored: the first one current
// and alone in the selected look, no mark left from the last visit, and a
// plan renamed in the store under its new name.
TEST_F(ScheduledPageTest, OpenedAgainThePageShowsThePlansAsStored)
{
    storePlan(0, "P", {pair(m_gate, 1)});
    storePlan(1, "Q", {pair(m_gate, 2)});
    const auto nameColour = [&](int row) {
        return list().rowWidget(row)->findChild<QLabel *>(QStringLiteral("nameLabel"))->styleSheet();
    };
    // Q loses its only channel (not saved): the tip and the row's mark.
    list().setCurrentRow(1);
    QTest::mouseClick(page().channelRows()[0], Qt::LeftButton);
    velui::testing::pushAnswer(1);
    QTest::mouseClick(page().findChild<QAbstractButton *>(QStringLiteral("delChannelBtn")), Qt::LeftButton);
    ASSERT_TRUE(list().rowWidget(1)->isNoChannelTipVisible());
    ASSERT_TRUE(page().isNoChannelShown());

    window().reloadPlans();
    EXPECT_EQ(rowTexts(), (QStringList{"P", "Q"}));
    EXPECT_EQ(list().currentRow(), 0);
    EXPECT_EQ(page().currentPlanIndex(), 0);
    EXPECT_EQ(channelTexts(), QStringList{"gate_Camera 01"});
    EXPECT_FALSE(page().isNoChannelShown());
    for (int row : {0, 1})
        EXPECT_FALSE(list().rowWidget(row)->isNoChannelTipVisible()) << row;
    EXPECT_EQ(nameColour(0), QStringLiteral("color:#FFFFFF;"));
    EXPECT_EQ(nameColour(1), QStringLiteral("color:#666666;"));
    list().setCurrentRow(1);
    EXPECT_EQ(channelTexts(), QStringList{"gate_Camera 02"});

    ASSERT_EQ(g_dataCenter->deleteGroup(1), DC_OK);
    storePlan(1, "R", {pair(m_gate, 2)});
    window().reloadPlans();
    EXPECT_EQ(rowTexts(), (QStringList{"P", "R"}));
    EXPECT_EQ(page().currentPlanIndex(), 0);
}

// The panel shows the rows of the current plan, and no others, after a
// delete in the middle, a switch to a shorter plan and back, and a reload:
// each row with its plan's name and camera, unchecked.
TEST_F(ScheduledPageTest, ChannelRowsFollowThePlanAfterDeletesAndSwitches)
{
    storePlan(0, "P", {pair(m_gate, 1), pair(m_gate, 2), pair(m_gate, 3), pair(m_yard, 4)});
    storePlan(1, "Q", {pair(m_yard, 1), pair(m_yard, 3)});
    window().reloadPlans();
    auto *panel = page().findChild<ChannelWidget *>(QStringLiteral("channelWidget"));
    ASSERT_NE(panel, nullptr);
    QAbstractButton *del = page().findChild<QAbstractButton *>(QStringLiteral("delChannelBtn"));
    const auto shownRows = [&] {
        QStringList out;
        for (ChannelListItem *row : page().channelRows()) {
            out << QStringLiteral("%1 #%2%3")
                       .arg(row->findChild<QLabel *>(QStringLiteral("channelName"))->text())
                       .arg(row->channelId())
                       .arg(row->isChecked() ? QStringLiteral(" checked") : QString());
        }
        // The panel holds exactly these rows, in this order.
        EXPECT_EQ(panel->items(), page().channelRows());
        EXPECT_EQ(panel->layout()->count(), page().channelRows().size());
        EXPECT_EQ(panel->findChildren<ChannelListItem *>().size(), page().channelRows().size());
        return out;
    };
    ASSERT_EQ(shownRows(), (QStringList{"gate_Camera 01 #1", "gate_Camera 02 #2", "gate_Camera 03 #3",
                                        "yard_Camera 04 #4"}));

    QTest::mouseClick(page().channelRows()[1], Qt::LeftButton);
    QTest::mouseClick(page().channelRows()[2], Qt::LeftButton);
    velui::testing::pushAnswer(1);
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(shownRows(), (QStringList{"gate_Camera 01 #1", "yard_Camera 04 #4"}));
    EXPECT_FALSE(del->isEnabled());

    // A checked row does not stay checked into the next plan.
    QTest::mouseClick(page().channelRows()[0], Qt::LeftButton);
    list().setCurrentRow(1);
    EXPECT_EQ(shownRows(), (QStringList{"yard_Camera 01 #1", "yard_Camera 03 #3"}));
    EXPECT_FALSE(del->isEnabled());
    QTest::mouseClick(page().channelRows()[1], Qt::LeftButton);
    EXPECT_TRUE(del->isEnabled());
    list().setCurrentRow(0);
    EXPECT_EQ(shownRows(), (QStringList{"gate_Camera 01 #1", "yard_Camera 04 #4"}));
    EXPECT_FALSE(del->isEnabled());
    // One check enables the button, its uncheck disables it again.
    QTest::mouseClick(page().channelRows()[1], Qt::LeftButton);
    EXPECT_TRUE(del->isEnabled());
    QTest::mouseClick(page().channelRows()[1], Qt::LeftButton);
    EXPECT_FALSE(del->isEnabled());

    // A reload shows the stored plan again.
    window().reloadPlans();
    EXPECT_EQ(shownRows(), (QStringList{"gate_Camera 01 #1", "gate_Camera 02 #2", "gate_Camera 03 #3",
                                        "yard_Camera 04 #4"}));
}

// Names are compared and stored in their stored form: at most 32 bytes of
// local 8-bit text, cut between characters.
TEST_F(ScheduledPageTest, LongNamesAreComparedAsStored)
{
    const QString twenty = QString(20, QChar(0x00FC)); // 40 bytes in UTF-8
    const QString stored = QString(16, QChar(0x00FC));  // what fits into 32 bytes
    storePlan(0, stored.toUtf8().constData(), {pair(m_gate, 1)});

    // Cut to the field, a longer name is the same name as the stored one.
    EXPECT_FALSE(addPlan(&list(), twenty));
    EXPECT_EQ(list().addPopup()->errorFrame()->text(), QStringLiteral("Nick name is repeat."));
    list().addPopup()->hide();

    ASSERT_TRUE(addPlan(&list(), QStringLiteral("New")));
    ASSERT_TRUE(renamePlan(&list(), 1, QString(17, QChar(0x00E9)) + QStringLiteral("s")));
    EXPECT_EQ(list().rowWidget(1)->planName(), QString(17, QChar(0x00E9)) + QStringLiteral("s")); // as typed
    pick({picked("gate", 2)});
    ASSERT_TRUE(pressOk(1));
    EXPECT_EQ(QByteArray(g_dataCenter->m_groups[1].GroupName), QString(16, QChar(0x00E9)).toUtf8());
    window().reloadPlans();
    EXPECT_EQ(rowTexts(), (QStringList{stored, QString(16, QChar(0x00E9))}));
}

// A slot freed in the store reads as zeros, not as free pairs: it holds no
// channel, so device 0's camera 0 can still be picked for another plan.
TEST_F(ScheduledPageTest, FreedSlotsHoldNoChannels)
{
    g_dataCenter->m_devices[m_gate].Channels[3].CameraIndex = 0;
    ASSERT_EQ(m_gate, 0);
    storePlan(0, "Kept", {pair(m_gate, 1)});
    storePlan(1, "Gone", {pair(m_gate, 0)});
    ASSERT_EQ(g_dataCenter->deleteGroup(1), DC_OK);
    ASSERT_EQ(g_dataCenter->m_groups[1].Channels[0].DeviceID, 0);
    ASSERT_EQ(g_dataCenter->m_groups[1].Channels[0].CameraIndex, 0);
    EXPECT_EQ(page().currentPlanIndex(), 0);
    pick({picked("gate", 0), picked("gate", 1)});
    EXPECT_TRUE(shown(Kind::Warning).isEmpty());
    EXPECT_EQ(channelTexts(), (QStringList{"gate_Camera 00", "gate_Camera 01"}));
}

// The channel details panel edits the window's working copy; the window
// redraws the plan's rows and the next save writes the change. Inside the
// first-run guide that save asks nothing.
TEST_F(ScheduledPageTest, TheChannelDetailsPanelEditsTheWorkingCopy)
{
    storePlan(0, "P", {pair(m_gate, 1), pair(m_gate, 2)});
    ChannelShowMoreWidget details;
    details.setPlanData(window().groups());
    details.setCurrentPlan(window().currentPlanIndex());
    details.showChannels(1);
    ASSERT_EQ(details.info()->cards().size(), 2);
    details.info()->cards()[0]->setChecked(true);
    velui::testing::pushAnswer(1);
    details.info()->onDelChannel();
    details.applyChanges();
    details.stopLoading();
    window().displayPlanChannel(details.getCurrentPlan());
    EXPECT_EQ(channelTexts(), QStringList{"gate_Camera 02"});

    page().setInGuide(true);
    velui::testing::clearRecords();
    ASSERT_TRUE(pressOk());
    EXPECT_TRUE(shown(Kind::Question).isEmpty());
    EXPECT_EQ(rowCount("SELECT * FROM Camera_Table WHERE GroupID = 0 AND IsAddToGroup = 1"), 1);
    EXPECT_EQ(g_dataCenter->m_groups[0].Channels[1].CameraIndex, 2);
    ASSERT_EQ(m_changes.lists.size(), 1u);
    EXPECT_EQ(entries(m_changes.lists[0]), (Entries{{0, "P"}}));
}

// A run of a stored plan sets the plan's State in the store while the page
// is open: not the user's change. Cancel asks nothing; saving another plan
// writes only that one, so the running plan is not reset.
TEST_F(ScheduledPageTest, AStateTheRunningPanelSetIsNotTheUsersChange)
{
    storePlan(0, "A", {pair(m_gate, 1)});
    EXPECT_EQ(rowTexts(), QStringList{"A"});
    ASSERT_EQ(g_dataCenter->setGroupState(0, 1), DC_OK);

    EXPECT_TRUE(pressCancel());
    EXPECT_TRUE(shown(Kind::Question).isEmpty());

    ASSERT_TRUE(addPlan(&list(), QStringLiteral("B")));
    pick({picked("gate", 2)});
    ASSERT_TRUE(pressOk(1));
    ASSERT_EQ(m_changes.lists.size(), 1u);
    EXPECT_EQ(entries(m_changes.lists[0]), (Entries{{1, ""}}));
    EXPECT_EQ(g_dataCenter->m_groups[0].State, 1);
    EXPECT_EQ(rowCount("SELECT * FROM Group_Table WHERE GroupID = 0 AND State = 1"), 1);
    EXPECT_EQ(storedNames(), (QStringList{"A", "B"}));
}

// A plan made on the page runs in the running-backup panel, wired as the
// main window wires it, and backs its window up from recorder-sim.
TEST_F(ScheduledPageTest, ASavedPlanRunsItsWindowInTheRunningPanel)
{
    auto sim = startRecorderAndPanel(1, SLOT(onResetPlanBackup(std::vector<GROUP_CHANGED> &)));
    ASSERT_TRUE(sim->ok()) << sim->error();

    ASSERT_TRUE(addPlan(&list(), QStringLiteral("Day")));
    pick({picked("nvr1", 1)});
    setRow({0, QTime(7, 0), QTime(9, 0), QTime(11, 59), QTime(13, 59), 0});
    ASSERT_TRUE(pressOk(1));

    ASSERT_TRUE(waitUntil([&] { return panel().currentRun(0) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return recordingStored(*sim, 1); }));
    EXPECT_TRUE(paneltest::logTexts().contains("Start to download scheduled Plan Day."));
}

} // namespace
} // namespace plantest

