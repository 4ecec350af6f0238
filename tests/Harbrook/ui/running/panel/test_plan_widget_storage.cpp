// The running-backup panel when the backup disks change while runs are
// active, and its report of storage write errors.
#include "panel_support.h"

#include <QPointer>
#include <QSignalSpy>

namespace paneltest {
namespace {

::testing::Environment *const g_folder = ::testing::AddGlobalTestEnvironment(new ProgramFolder);

using Kind = velui::testing::Kind;

class StorageResetTest : public PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        const std::string text = "device slow password=pw analog=4\n"
                                 "record slow ch=1 stream=main start=" + simTime(m_day, "08:00:00") +
                                 " end=" + simTime(m_day, "08:10:00") + " size=400000\n"
                                 "fault slow stall_at=50\n";
        m_sim.reset(new harbrook_test::RecorderSim(text));
        ASSERT_TRUE(m_sim->ok()) << m_sim->error();
        m_slow = addDevice(*m_sim, "slow");
        addManualPlan(0, {PLAN_CHANNEL(static_cast<int16_t>(m_slow), 1)});
    }

    void TearDown() override
    {
        PanelTest::TearDown();
        m_sim.reset();
    }

    // Starts the manual plan and waits until its stream stalls half-way.
    void startStalledRun()
    {
        panel().startBackup();
        ASSERT_TRUE(waitUntil([&] { return m_sim->counters("slow").bytes > 0; }));
    }

    std::unique_ptr<harbrook_test::RecorderSim> m_sim;
    int m_slow = -1;
};

TEST_F(StorageResetTest, RunsEndBeforeTheStorageAndTheDeviceSdkAreReplaced)
{
    startStalledRun();
    PlanWidget &p = panel();
    QPointer<BackupTaskExecute> old = static_cast<BackupTaskExecute *>(p.manualRun(0));
    ASSERT_TRUE(old);
    const std::shared_ptr<CellarixStorage> oldStorage = g_storage.get();
    QSignalSpy failures(&p, &PlanWidget::signalConnectDeviceFail);

    // The stream flows again for playbacks that start from now on.
    m_sim->command("fault slow stall_at=-1");
    p.onResetStorage();

    // The old run had ended before the new storage and SDK session came.
    EXPECT_TRUE(old.isNull() || old->isFinished());
    EXPECT_NE(g_storage.get(), nullptr);
    EXPECT_NE(g_storage.get(), oldStorage);
    EXPECT_TRUE(velui::testing::texts(Kind::Warning).isEmpty());
    EXPECT_EQ(p.backupMode(), PlanWidget::ModeManual);
    ASSERT_NE(p.manualRun(0), nullptr);
    EXPECT_NE(p.manualRun(0), old.data());

    // The new run logs in afresh (no handle of the old SDK session is kept)
    // and backs the recording up completely.
    ASSERT_TRUE(waitUntil([&] { return !manualPlanStored(0); }, 60000));
    const KVX_TIME start = kvxAt(m_day, 8, 0, 0);
    const KVX_TIME end = kvxAt(m_day, 8, 10, 0);
    EXPECT_EQ(storedFile(*m_sim, "slow", 1, start, end), served(*m_sim, "slow", 1, start, end));
    for (const QList<QVariant> &failure : failures)
        ADD_FAILURE() << failure.at(4).toString().toStdString();
    EXPECT_EQ(g_dataCenter->m_devices[m_slow].LoginHandle, -1);
    EXPECT_EQ(g_dataCenter->m_devices[m_slow].LoginShareCount, 0);
}

TEST_F(StorageResetTest, BackupStartsAgainWhenTheNewStorageCannotBeMade)
{
    startStalledRun();
    PlanWidget &p = panel();
    // A disk letter that stands for no folder.
    setSettings([](SYSTEM_CONFIG &c) { c.Disk[0] = 'Q'; });
    p.onResetStorage();
    EXPECT_EQ(velui::testing::texts(Kind::Warning), QStringList{"Create Storage Error!"});
    EXPECT_EQ(g_storage.get(), nullptr);
    EXPECT_NE(p.manualRun(0), nullptr);
    EXPECT_EQ(p.backupMode(), PlanWidget::ModeManual);
}

TEST_F(StorageResetTest, OneWriteErrorIsReportedPerStorageSetUp)
{
    PlanWidget &p = panel();
    QSignalSpy failures(&p, &PlanWidget::signalConnectDeviceFail);
    auto writeErrors = [] {
        onStorageWriteError(3, "x", nullptr, 0); // not a kind that is reported
        onStorageWriteError(6, "x", nullptr, 0);
        onStorageWriteError(6, "x", nullptr, 0);
    };
    writeErrors();
    p.onResetStorage();
    writeErrors();
    ASSERT_EQ(failures.count(), 2);
    EXPECT_EQ(failures.at(0), (QList<QVariant>{-1, -1, -1, -1, QStringLiteral("Write File Error.")}));
    EXPECT_EQ(logTexts().count("Write File Error."), 2);

    // Once the panel is gone, a write error reaches nobody.
    m_panel.reset();
    EXPECT_EQ(onStorageWriteError(1, "x", nullptr, 0), 0);
}

} // namespace
} // namespace paneltest
