// The whole job through the real window, as a user does it: a recorder of
// recorder-sim added on the device page, four of its channels picked for a
// plan, the plan saved, and the running-backup panel backing yesterday's
// recordings up. The recordings are then on the disk with the device's bytes,
// the log tells the story, and the record search page lists them. Once with a
// manual plan, once with a scheduled plan whose window opens a minute after
// the start (the clock runs 50 times faster).
#include "window_fixture.h"

#include "device/AddChannelWidget.h"
#include "device/AddDeviceWidget.h"
#include "device/AddModeWidget.h"
#include "device/AddPlanChannel.h"
#include "device/DeviceManagementMainPage.h"
#include "device/DeviceManagementWidget.h"
#include "device/SingleDeviceChannelWidget.h"
#include "device/SingleIPWidget.h"
#include "frame/ToolBar.h"
#include "plan/BackupTimeTable.h"
#include "plan/ImmediateBackupMainPage.h"
#include "plan/ImmediateBackupWidget.h"
#include "plan/PlanBackupMainPage.h"
#include "plan/PlanBackupWidget.h"
#include "plan/PlanListWidget.h"
#include "plan/SetPlanNameWidget.h"
#include "records/RetrievalViews.h"
#include "records/VideoRetrievalMainPage.h"
#include "records/VideoRetrievalWidget.h"
#include "running/PlanWidget.h"

#include <velui_controls.h>
#include <velui_inputs.h>
#include <widgets/TimeWidget.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

namespace windowtest {
namespace {

::testing::Environment *const g_env = ::testing::AddGlobalTestEnvironment(new ProgramFolder);

constexpr int kChannels = 4;

class WholeJob : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        m_today = QDateTime::currentDateTime().date();
        useFastClock(QDateTime(m_today, QTime(12, 0)));
        m_yesterday = m_today.addDays(-1);
        const std::string day = m_yesterday.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        std::string scenario = "device nvr1 user=admin password=Gate2468 analog=4\n";
        for (int ch = 1; ch <= kChannels; ++ch)
            scenario += "record nvr1 ch=" + std::to_string(ch) + " stream=main start=" + day + "T08:00:00 end=" + day
                        + "T08:10:00 size=" + std::to_string(262144 * ch) + "\n";
        m_sim.reset(new harbrook_test::RecorderSim(scenario));
        ASSERT_TRUE(m_sim->ok()) << m_sim->error();
    }

    void TearDown() override
    {
        WindowTest::TearDown();
        m_sim.reset();
    }

    void clickToolBar(const char *button)
    {
        child<QAbstractButton>(window().toolBar(), button)->click();
        settle();
    }

    // The title's "Home Page" of a page.
    void goHome(QWidget *page)
    {
        child<QAbstractButton>(page, "m_homeBtn")->click();
        settle();
    }

    // Device page, "Add", the address form filled in, OK: the device is stored.
    void addDeviceOnTheDevicePage()
    {
        Harbrook &w = window();
        clickToolBar("m_deviceManagerBtn");
        child<QPushButton>(w.deviceManagementWidget(), "m_addBtn")->click();
        settle();
        AddDeviceWidget *panel = w.addDeviceWidget();
        ASSERT_TRUE(panel->isVisible());
        enterDevice(panel, QStringLiteral("nvr1"), QString::fromStdString(m_sim->address("nvr1")),
                    m_sim->port("nvr1"), QStringLiteral("Gate2468"));
        child<QPushButton>(panel, "m_okBtn")->click();
        EXPECT_FALSE(panel->isVisible());
        EXPECT_FALSE(w.covered());
        ASSERT_GE(g_dataCenter->findDevice("nvr1"), 0);
        EXPECT_EQ(w.deviceManagementWidget()->deviceCount(), 1);
        EXPECT_EQ(rowCount("SELECT * FROM Device_Table"), 1);
        goHome(w.deviceManagementWidget());
    }

    // The page's "add channel": the picker opens over it; every channel of
    // the device is ticked and confirmed.
    void pickAllChannels(PlanEditorPage *page)
    {
        Harbrook &w = window();
        child<QAbstractButton>(page, "addChannelBtn")->click();
        settle();
        AddPlanChannel *picker = w.addPlanChannel();
        ASSERT_TRUE(picker->isVisible());
        picker->channelWidget()->onShowDeviceChannel(g_dataCenter->findDevice("nvr1"));
        SingleDeviceChannelWidget *cards = picker->channelWidget()->pages().value(g_dataCenter->findDevice("nvr1"));
        ASSERT_NE(cards, nullptr);
        ASSERT_EQ(cards->channelItems().size(), kChannels);
        child<QCheckBox>(cards, "allCheckBox")->click();
        child<QPushButton>(picker, "m_okBtn")->click();
        EXPECT_FALSE(picker->isVisible());
    }

    // The recording of yesterday 08:00 of the channel is on the disk, byte
    // for byte as the device served it.
    bool recordingStored(int channel)
    {
        const KVX_TIME start = paneltest::kvxAt(m_yesterday, 8, 0, 0);
        const KVX_TIME end = paneltest::kvxAt(m_yesterday, 8, 10, 0);
        const QByteArray bytes = Recordings::storedFile(*m_sim, "nvr1", channel, start, end);
        return !bytes.isEmpty() && bytes == Recordings::served(*m_sim, "nvr1", channel, start, end);
    }
    bool allRecordingsStored()
    {
        for (int ch = 1; ch <= kChannels; ++ch)
            if (!recordingStored(ch))
                return false;
        return true;
    }

    // The record search page, every camera of the device ticked, yesterday's
    // range: the rows' channel names.
    QStringList searchRecordings()
    {
        Harbrook &w = window();
        clickToolBar("m_recordSearchBtn");
        VideoRetrievalWidget *page = w.videoRetrievalWidget();
        EXPECT_TRUE(page->isVisible());
        auto *tree = page->findChild<DeviceTreeView *>();
        auto *results = page->findChild<RetrievalResultView *>();
        auto *treeModel = qobject_cast<QStandardItemModel *>(tree->model());
        QAbstractItemModel *resultModel = results->model();
        QStandardItem *device = treeModel->item(0);
        for (int r = 0; r < device->rowCount(); ++r)
            device->child(r)->setCheckState(Qt::Checked);
        auto *range = child<velui::RangeDateTimeEdit>(page, "m_dateEdit");
        range->startEdit()->setDateTime(QDateTime(m_yesterday, QTime(0, 0)));
        range->endEdit()->setDateTime(QDateTime(m_yesterday, QTime(23, 59, 59)));
        child<QPushButton>(page, "searchBtn")->click();
        // The search runs on a worker; its rows come when it ends.
        auto *main = page->findChild<VideoRetrievalMainPage *>();
        EXPECT_TRUE(QTest::qWaitFor([main] { return !main->isSearching(); }, 30000));
        QCoreApplication::processEvents();
        QStringList rows;
        for (int r = 0; r < resultModel->rowCount(); ++r)
            rows << resultModel->index(r, 2).data().toString() + QLatin1Char(' ') + resultModel->index(r, 4).data().toString();
        goHome(page);
        return rows;
    }

    QStringList expectedRows() const
    {
        QStringList rows;
        const QString start = m_yesterday.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 08:00:00");
        for (int ch = 1; ch <= kChannels; ++ch)
            rows << QStringLiteral("nvr1_Camera %1 ").arg(ch, 2, 10, QLatin1Char('0')) + start;
        return rows;
    }

    std::unique_ptr<harbrook_test::RecorderSim> m_sim;
    QDate m_today;
    QDate m_yesterday;
};

TEST_F(WholeJob, AManualPlanForYesterdayIsBackedUpAndFound)
{
    Harbrook &w = window();
    addDeviceOnTheDevicePage();

    clickToolBar("m_immediateBackupBtn");
    ImmediateBackupWidget *manual = w.immediateBackupWidget();
    ASSERT_TRUE(manual->isVisible());
    ImmediateBackupMainPage *page = manual->mainPage();
    addPlan(page, QStringLiteral("Yesterday"));
    pickAllChannels(page);
    page->fileTimeEdit()->startEdit()->setDateTime(QDateTime(m_yesterday, QTime(0, 0)));
    page->fileTimeEdit()->endEdit()->setDateTime(QDateTime(m_yesterday, QTime(23, 59, 59)));
    velui::testing::pushAnswer(1);  // "Modify Schedule need to reboot Backup,Are you sure?"
    QTest::mouseClick(manual->okButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(w.isHomePage());
    EXPECT_EQ(w.planWidget()->backupMode(), PlanWidget::ModeManual);

    // At 100 % the run and the manual plan are gone.
    ASSERT_TRUE(waitUntil([] { return g_dataCenter->m_manualPlans[0].GroupName[0] == '\0'; }, 60000));
    EXPECT_TRUE(allRecordingsStored());
    const QStringList log = logTexts();
    EXPECT_TRUE(log.contains(QStringLiteral("Start to download manual Plan Yesterday."))) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Delete manual plan Yesterday.")));
    EXPECT_EQ(rowCount("SELECT * FROM ScheduleManul_Table"), 0);
    EXPECT_EQ(searchRecordings(), expectedRows());
    EXPECT_TRUE(velui::testing::texts(Kind::Warning).isEmpty());
}

TEST_F(WholeJob, AScheduledPlanBacksUpYesterdayInItsWindow)
{
    Harbrook &w = window();
    addDeviceOnTheDevicePage();

    clickToolBar("m_planBackupBtn");
    PlanBackupWidget *plans = w.planBackupWidget();
    ASSERT_TRUE(plans->isVisible());
    PlanBackupMainPage *page = plans->mainPage();
    addPlan(page, QStringLiteral("Nightly"));
    pickAllChannels(page);
    // Every day: the window opens at 12:01 for two hours and fetches
    // yesterday's 07:00 to 09:00.
    BackupTimeTable *table = page->timeTable();
    for (int row = WEEKDAY_SCHEDULE_NUM - 1; row >= 0; --row)
        table->rowCheckBox(row)->setChecked(false);
    table->rowCheckBox(0)->setChecked(true);
    table->timeEditor(0, BackupTimeTable::FileTimeColumn)->setTime(QTime(7, 0), QTime(9, 0));
    table->timeEditor(0, BackupTimeTable::BackupTimeColumn)->setTime(QTime(12, 1), QTime(14, 1));
    table->comboBox(0, BackupTimeTable::BackupDateColumn)->setCurrentIndex(1);
    velui::testing::pushAnswer(1);
    QTest::mouseClick(plans->okButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(w.isHomePage());
    EXPECT_EQ(rowCount("SELECT * FROM Group_Table WHERE GroupName = 'Nightly'"), 1);

    ASSERT_TRUE(waitUntil([&] { return allRecordingsStored(); }, 90000));
    EXPECT_TRUE(logTexts().contains(QStringLiteral("Start to download scheduled Plan Nightly.")));
    EXPECT_EQ(searchRecordings(), expectedRows());
    EXPECT_TRUE(velui::testing::texts(Kind::Warning).isEmpty());
}

} // namespace
} // namespace windowtest
