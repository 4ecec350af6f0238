// The manual backup page and its window against a copy of the shipped
// database: the slot and defaults of a new plan, the span check, channels
// held by other manual plans, a failed write, OK, Cancel and the home link,
// and a manual plan made here downloaded by a real running-backup panel
// from recorder-sim.
#include "plan_test_support.h"

#include "plan/ImmediateBackupMainPage.h"
#include "plan/ImmediateBackupWidget.h"
#include "plan/PlanRecords.h"

#include <velui_inputs.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>

namespace plantest {
namespace {

::testing::Environment *const g_folder = ::testing::AddGlobalTestEnvironment(new paneltest::ProgramFolder);

using Entries = std::vector<std::pair<int, std::string>>;

class ManualPageTest : public WindowTest<ImmediateBackupWidget>
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        m_gate = storeDevice("gate");
        m_yard = storeDevice("yard");
    }

    QDateTime at(int h, int m = 0, int s = 0) const { return QDateTime(m_day, QTime(h, m, s)); }

    void storeManual(int slot, const char *name, const std::vector<PLAN_CHANNEL> &channels)
    {
        MANUAL_PLAN_INFO p;
        copyTextCut(p.GroupName, name);
        p.FileStartTime = paneltest::kvxAt(m_day, 7, 0, 0);
        p.FileEndTime = paneltest::kvxAt(m_day, 9, 0, 0);
        p.FileType = 0;
        p.StreamType = 2;
        for (size_t i = 0; i < channels.size(); ++i)
            p.Channels[i] = channels[i];
        ASSERT_EQ(g_dataCenter->addManualPlan(p, slot), DC_OK);
    }
    PLAN_CHANNEL pair(int device, int camera) const
    {
        return PLAN_CHANNEL(static_cast<int16_t>(device), static_cast<int16_t>(camera));
    }
    void setSpan(const QDateTime &start, const QDateTime &end)
    {
        page().fileTimeEdit()->startEdit()->setDateTime(start);
        page().fileTimeEdit()->endEdit()->setDateTime(end);
    }
    static QStringList storedNames()
    {
        return columnTexts("SELECT GroupName FROM ScheduleManul_Table ORDER BY ManualPlanId");
    }

    int m_gate = -1;
    int m_yard = -1;
};

TEST_F(ManualPageTest, NewPlansTakeTheFirstUnnamedSlotWithTheDefaults)
{
    storeManual(0, "M0", {pair(m_gate, 1)});
    storeManual(2, "M2", {pair(m_gate, 2)});
    EXPECT_EQ(page().getValidManualID(), 1);

    ASSERT_TRUE(addPlan(&list(), QStringLiteral("New")));
    EXPECT_EQ(page().currentPlanIndex(), 1);
    EXPECT_TRUE(page().fileTypeButton(0)->isChecked());
    EXPECT_EQ(page().streamTypeBox()->currentText(), QStringLiteral("Adaptive"));
    QDateTime start;
    QDateTime end;
    page().fileTimeEdit()->getDateTimeRange(start, end);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(qrm::nowSeconds());
    EXPECT_EQ(start, QDateTime(now.date(), QTime(0, 0)));
    EXPECT_LE(end, now);
    EXPECT_GT(end.secsTo(now), -1);
    EXPECT_LT(end.secsTo(now), 600);

    pick({picked("gate", 3)});
    ASSERT_TRUE(pressOk(1));
    EXPECT_EQ(shown(Kind::Question), QStringList{"Modify Schedule need to reboot Backup,Are you sure?"});
    const MANUAL_PLAN_INFO &stored = g_dataCenter->m_manualPlans[1];
    EXPECT_STREQ(stored.GroupName, "New");
    EXPECT_EQ(stored.FileType, 0);
    EXPECT_EQ(stored.StreamType, 2);
    EXPECT_EQ(stored.FileStartTime.dwHour, 0);
    EXPECT_EQ(stored.FileEndTime.dwDay, end.date().day());
    EXPECT_EQ(storedNames(), (QStringList{"M0", "New", "M2"}));
    EXPECT_EQ(rowCount("SELECT * FROM Camera_Table WHERE IsAddToManual = 1"), 1);
    ASSERT_EQ(m_changes.lists.size(), 1u);
    EXPECT_EQ(entries(m_changes.lists[0]), (Entries{{1, ""}}));

    // Removing M2 and adding a plan reuses slot 2: it is named twice.
    removePlan(&list(), 1);
    EXPECT_EQ(rowTexts(), (QStringList{"M0", "New"}));
    ASSERT_TRUE(addPlan(&list(), QStringLiteral("Next")));
    EXPECT_EQ(page().currentPlanIndex(), 2);
    pick({picked("gate", 2)}); // M2's channel is free again
    ASSERT_TRUE(pressOk(1));
    ASSERT_EQ(m_changes.lists.size(), 2u);
    EXPECT_EQ(entries(m_changes.lists[1]), (Entries{{2, "M2"}, {2, ""}}));
    EXPECT_EQ(storedNames(), (QStringList{"M0", "New", "Next"}));
}

TEST_F(ManualPageTest, TheSpanMustStartBeforeItEnds)
{
    storeManual(0, "P", {pair(m_gate, 1)});
    const struct {
        const char *what;
        QDateTime start, end;
        bool passes;
    } cases[] = {
        {"equal", at(8), at(8), false},
        {"reversed", at(9), at(8), false},
        {"reversed by a day", at(8).addDays(1), at(9), false},
        {"one second", at(8), at(8, 0, 1), true},
        {"over midnight", at(22), at(2).addDays(1), true},
        {"ending tomorrow", at(8), at(8).addDays(1), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        setSpan(c.start, c.end);
        page().storeCurrentPlan();
        velui::testing::clearRecords();
        EXPECT_EQ(page().checkTimes(), c.passes);
        EXPECT_EQ(shown(Kind::Warning), c.passes ? QStringList() : QStringList{"starttime must before endtime in P."});
    }

    // The spans of every named plan are checked before any channel: a plan
    // without channels does not hide P's span.
    setSpan(at(9), at(8));
    ASSERT_TRUE(addPlan(&list(), QStringLiteral("Q")));
    velui::testing::clearRecords();
    EXPECT_FALSE(pressOk());
    EXPECT_EQ(shown(Kind::Warning), QStringList{"starttime must before endtime in P."});
    EXPECT_FALSE(page().isNoChannelShown());
    EXPECT_EQ(g_dataCenter->m_manualPlans[0].FileStartTime.dwHour, 7);
}

TEST_F(ManualPageTest, ChannelsOfOtherManualPlansAreRefused)
{
    storeManual(0, "M0", {pair(m_gate, 1)});
    GROUP_INFO scheduled;
    copyTextCut(scheduled.GroupName, "S");
    scheduled.IsUsed = 1;
    scheduled.Channels[0] = pair(m_gate, 2);
    ASSERT_EQ(g_dataCenter->addGroup(scheduled, 0), DC_OK);

    ASSERT_TRUE(addPlan(&list(), QStringLiteral("X")));
    pick({picked("yard", 3), picked("gate", 1), picked("gate", 2)});
    EXPECT_EQ(shown(Kind::Warning), QStringList{"gate_Camera 01 had been added other Schedule."});
    EXPECT_EQ(channelTexts(), (QStringList{"gate_Camera 02", "yard_Camera 03"}));

    // Picking nothing leaves X without channels; with Y as bare, the save
    // shows the first of them and marks both.
    pick({});
    EXPECT_TRUE(channelTexts().isEmpty());
    ASSERT_TRUE(addPlan(&list(), QStringLiteral("Y")));
    EXPECT_FALSE(pressOk());
    EXPECT_EQ(page().currentPlanIndex(), 1);
    EXPECT_EQ(list().currentRow(), 1);
    EXPECT_TRUE(page().isNoChannelShown());
    EXPECT_FALSE(list().rowWidget(0)->isNoChannelTipVisible());
    EXPECT_TRUE(list().rowWidget(1)->isNoChannelTipVisible());
    EXPECT_TRUE(list().rowWidget(2)->isNoChannelTipVisible());
    EXPECT_TRUE(shown(Kind::Question).isEmpty());
    EXPECT_EQ(storedNames(), QStringList{"M0"});
}

TEST_F(ManualPageTest, AFailedSaveLosesNothing)
{
    storeManual(0, "M0", {pair(m_gate, 1)});
    storeManual(1, "M1", {pair(m_gate, 2)});
    failToSaveABrokenPlan("ScheduleManul_Table", g_dataCenter->m_manualPlans, QStringLiteral("M1b"),
                          picked("gate", 1));
    EXPECT_EQ(storedNames(), (QStringList{"M0", "M1"}));
    EXPECT_EQ(rowCount("SELECT * FROM Camera_Table WHERE IsAddToManual = 0"), 1);
    EXPECT_EQ(rowCount("SELECT * FROM Camera_Table WHERE IsAddToManual = 1"), 1);
    EXPECT_EQ(entries(page().changedPlans()), (Entries{{0, "M0"}}));

    allowInserts();
    ASSERT_TRUE(pressOk(1));
    ASSERT_EQ(m_changes.lists.size(), 1u);
    EXPECT_EQ(entries(m_changes.lists[0]), (Entries{{0, "M0"}, {1, "M1"}, {0, ""}}));
    EXPECT_EQ(storedNames(), (QStringList{"Broken", "M1b"}));
}

TEST_F(ManualPageTest, OkCancelAndTheHomeLink)
{
    storeManual(0, "M0", {pair(m_gate, 1)});
    QObject::connect(&window(), SIGNAL(signalHomePage()), &window(), SLOT(onBtnClickedClose()));
    EXPECT_TRUE(pressCancel());
    EXPECT_TRUE(shown(Kind::Question).isEmpty());

    // OK with the reboot question declined stays with the edit.
    page().fileTypeButton(3)->click();
    EXPECT_FALSE(pressOk(0));
    EXPECT_TRUE(page().fileTypeButton(3)->isChecked());
    EXPECT_EQ(g_dataCenter->m_manualPlans[0].FileType, 0);

    // The home link with a new plan without channels, saving confirmed:
    // the no-channel tip and the window stays.
    ASSERT_TRUE(addPlan(&list(), QStringLiteral("Bare")));
    velui::testing::clearRecords();
    velui::testing::pushAnswer(1);
    const int before = m_wentHome;
    emit window().signalHomePage();
    EXPECT_EQ(m_wentHome, before);
    EXPECT_EQ(shown(Kind::Question), QStringList{"Do you want to save the modified settings?"});
    EXPECT_TRUE(page().isNoChannelShown());

    // Declined: the window is left and the next showing has the stored plans.
    velui::testing::pushAnswer(0);
    EXPECT_TRUE(pressCancel());
    window().reloadPlans();
    EXPECT_EQ(rowTexts(), QStringList{"M0"});
    EXPECT_TRUE(page().fileTypeButton(0)->isChecked());
    EXPECT_TRUE(m_changes.lists.empty());
}

// The running-backup panel deletes a finished manual plan from the store
// while the page is open: that is not the user's change. Cancel asks
// nothing, and saving another plan neither writes it back nor names it.
TEST_F(ManualPageTest, APlanThePanelDeletedIsNeitherAskedAboutNorWrittenBack)
{
    storeManual(0, "Done", {pair(m_gate, 1)});
    EXPECT_EQ(rowTexts(), QStringList{"Done"});
    ASSERT_EQ(g_dataCenter->deleteManualPlan(0), DC_OK);

    EXPECT_TRUE(pressCancel());
    EXPECT_TRUE(shown(Kind::Question).isEmpty());

    ASSERT_TRUE(addPlan(&list(), QStringLiteral("Next")));
    EXPECT_EQ(page().currentPlanIndex(), 1);
    pick({picked("gate", 2)});
    ASSERT_TRUE(pressOk(1));
    EXPECT_EQ(storedNames(), QStringList{"Next"});
    EXPECT_FALSE(PlanRecords::isNamed(g_dataCenter->m_manualPlans[0].GroupName));
    EXPECT_EQ(rowCount("SELECT * FROM Camera_Table WHERE IsAddToManual = 0"), 0);
    ASSERT_EQ(m_changes.lists.size(), 1u);
    EXPECT_EQ(entries(m_changes.lists[0]), (Entries{{1, ""}}));

    // Saved: nothing is left to ask about.
    velui::testing::clearRecords();
    EXPECT_TRUE(pressCancel());
    EXPECT_TRUE(shown(Kind::Question).isEmpty());
}

// A manual plan made on the page is picked up by the running-backup panel,
// wired as the main window wires it, downloaded from recorder-sim into
// storage and deleted at 100 %.
TEST_F(ManualPageTest, ASavedPlanIsDownloadedAndThenDeleted)
{
    auto sim = startRecorderAndPanel(2, SLOT(onResetManualBackup(std::vector<GROUP_CHANGED> &)));
    ASSERT_TRUE(sim->ok()) << sim->error();

    ASSERT_TRUE(addPlan(&list(), QStringLiteral("Now")));
    pick({picked("nvr1", 2)});
    setSpan(at(7), at(9));
    ASSERT_TRUE(pressOk(1));
    EXPECT_EQ(panel().backupMode(), PlanWidget::ModeManual);

    ASSERT_TRUE(waitUntil([&] { return !manualPlanStored(0); }));
    EXPECT_TRUE(recordingStored(*sim, 2));
    EXPECT_EQ(storedNames(), QStringList());
    const QStringList log = paneltest::logTexts();
    EXPECT_TRUE(log.contains("Start to download manual Plan Now."));
    EXPECT_TRUE(log.contains("Delete manual plan Now."));
}

} // namespace
} // namespace plantest
