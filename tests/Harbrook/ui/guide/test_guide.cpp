// The first-run guide against a copy of the shipped database and
// recorder-sim: choosing the disks, adding a device, choosing the kind of
// backup and saving a scheduled plan and a manual plan in two runs, each
// ending in the store, the database and the running-backup panel's reset of
// its kind (wired as the main window wires it); the refusals of every step;
// "Exit Wizard"; and an "OK" with nothing entered.
//
// With HARBROOK_TEST_SHOTS set to a folder, the walks save a picture of every
// step there (guide-*.png), styled as in the main window.
#include "../plan/plan_test_support.h"

#include "config/DiskParametersWidget.h"
#include "device/DeviceManagementMainPage.h"
#include "device/DeviceManagementWidget.h"
#include "guide/BackupConfigWidget.h"
#include "guide/GuideFinishWidget.h"
#include "guide/GuidePlanRouting.h"
#include "guide/GuideTitle.h"
#include "guide/GuideWidget.h"
#include "plan/BackupTimeTable.h"
#include "plan/ImmediateBackupMainPage.h"
#include "plan/PlanBackupMainPage.h"
#include "running/PlanWidget.h"
#include "widget_input.h"

#include <core/velui_core.h>
#include <velui_controls.h>
#include <velui_inputs.h>
#include <widgets/AnimationGroupWidget.h>
#include <widgets/TimeWidget.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QPluginLoader>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

// Texts in failure messages as text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace guidetest {
namespace {

using plantest::Kind;
using plantest::shown;
using paneltest::waitUntil;
using Entries = std::vector<std::pair<int, std::string>>;

// The panel tests' program folder with a second drive E beside D, and the
// skin (the guide's pictures and style sheets).
class GuideFolder : public paneltest::ProgramFolder
{
public:
    void SetUp() override
    {
        paneltest::ProgramFolder::SetUp();
        s_second = QDir(s_disk).absoluteFilePath(QStringLiteral("../second"));
        ASSERT_TRUE(QDir().mkpath(s_second));
        setenv("HARBROOK_DRIVES", ("D=" + s_disk + ";E=" + s_second).toUtf8().constData(), 1);
        m_skin.setFileName(QStringLiteral(HARBROOK_BIN_DIR "/libTapestra.so"));
        ASSERT_TRUE(m_skin.load()) << qPrintable(m_skin.errorString());
    }

    static QString s_second;

private:
    QPluginLoader m_skin;
};

QString GuideFolder::s_second;

::testing::Environment *const g_folder = ::testing::AddGlobalTestEnvironment(new GuideFolder);

Entries entriesOf(const std::vector<GROUP_CHANGED> &changed)
{
    Entries out;
    for (const GROUP_CHANGED &c : changed)
        out.emplace_back(c.index, std::string(c.name));
    return out;
}

// Counts and keeps what the guide sends.
struct GuideSignals {
    explicit GuideSignals(GuideWidget &guide)
    {
        QObject::connect(&guide, &GuideWidget::signalDiskChanged, [this] { ++diskChanged; });
        QObject::connect(&guide, &GuideWidget::signalExitGuid, [this] {
            ++exits;
            exitAtMs = clock.elapsed();
        });
        QObject::connect(&guide, &GuideWidget::signalAddDevice, [this] { ++addDevice; });
        QObject::connect(&guide, &GuideWidget::signalAddChannel, [this] { ++addChannel; });
        // The kind the guide names while the list is on its way.
        QObject::connect(&guide, &GuideWidget::signalPlanChanged,
                         [this, &guide](std::vector<GROUP_CHANGED> &changed) {
                             planTypes.push_back(guide.planType());
                             lists.push_back(entriesOf(changed));
                         });
        clock.start();
    }
    int diskChanged = 0;
    int exits = 0;
    int addDevice = 0;
    int addChannel = 0;
    qint64 exitAtMs = -1;
    std::vector<int> planTypes;
    std::vector<Entries> lists;
    QElapsedTimer clock;
};

class GuideTest : public plantest::PlanPageTest
{
protected:
    void TearDown() override
    {
        m_host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        plantest::PlanPageTest::TearDown();
    }

    // The guide as the main window shows it: created without a parent, then
    // put in place of the home page of a window that carries the program's
    // style sheets.
    GuideWidget &guide()
    {
        if (!m_guide) {
            m_host.reset(new QWidget);
            m_guide = new GuideWidget;
            auto *layout = new QVBoxLayout(m_host.get());
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(m_guide);
            if (shotsWanted()) {
                // The toolkit's sheets on the application, the program's on the window.
                qApp->setStyleSheet(folderSheets(QStringLiteral(":/Tavrix/Qss/Tavrix/")));
                m_host->setStyleSheet(folderSheets(QStringLiteral(":/Quayhold/Qss/Quayhold/")));
            }
            m_host->resize(1280, 860);
            m_host->show();
            m_signals.reset(new GuideSignals(*m_guide));
        }
        return *m_guide;
    }
    GuideSignals &sent() { return *m_signals; }

    static QString folderSheets(const QString &path)
    {
        QStringList sheets;
        const QDir folder(path);
        for (const QString &name : folder.entryList(QDir::Files, QDir::Name))
            sheets << velui::File::ReadAll(folder.filePath(name));
        return sheets.join(QLatin1Char('\n'));
    }
    static bool shotsWanted() { return !qEnvironmentVariableIsEmpty("HARBROOK_TEST_SHOTS"); }
    // A picture of the guide as it stands, once no page slides.
    void shot(const char *name)
    {
        if (!shotsWanted())
            return;
        waitUntil([this] { return !guide().pageSwitcher()->isSliding(); }, 2000);
        paneltest::runEvents(50);
        const QString dir = qEnvironmentVariable("HARBROOK_TEST_SHOTS");
        QDir().mkpath(dir);
        EXPECT_TRUE(m_host->grab().save(dir + QStringLiteral("/guide-%1.png").arg(QLatin1String(name))));
    }

    // ---- The buttons and pages ------------------------------------------------

    QPushButton *button(const char *name) { return guide().findChild<QPushButton *>(QLatin1String(name)); }
    QPushButton *next() { return button("m_nextBtn"); }
    QPushButton *previous() { return button("m_previousBtn"); }
    void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Clicks and lets the slide end.
    void clickAndSettle(QAbstractButton *b)
    {
        click(b);
        EXPECT_TRUE(waitUntil([this] { return !guide().pageSwitcher()->isSliding(); }, 5000));
    }
    int page() { return guide().currentPage(); }
    QString styleOf(const char *titleWidget)
    {
        return guide().title()->findChild<QWidget *>(QLatin1String(titleWidget))->styleSheet();
    }

    // The check box of the disk row whose text names the letter.
    QCheckBox *diskBox(QChar letter)
    {
        auto *table = guide().diskPage()->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
        for (int row = 0; row < table->rowCount(); ++row) {
            if (DiskParametersWidget::driveLetter(table->item(row, 2)->text()) == letter)
                return table->cellWidget(row, 1)->findChild<QCheckBox *>();
        }
        return nullptr;
    }
    static QString storedDisks()
    {
        SYSTEM_CONFIG c;
        g_systemConfig->get(&c);
        return QString::fromLatin1(c.Disk);
    }
    static int storedDiskMode()
    {
        SYSTEM_CONFIG c;
        g_systemConfig->get(&c);
        return c.DiskMode;
    }

    // The device confirmed in the add-device panel, as the main window hands it on.
    void addDevice(harbrook_test::RecorderSim &sim, const char *name)
    {
        ADD_DEVICE_INFO e;
        e.DeviceName = QString::fromLatin1(name);
        e.DeviceIP = QString::fromStdString(sim.address(name));
        e.Port = sim.port(name);
        e.Username = QStringLiteral("admin");
        e.Password = QStringLiteral("pw");
        e.FlowCtrlValue = -1;
        guide().importDevice({e}, 0);
    }
    // The channels confirmed in the channel picker, as the main window hands them on.
    void pick(const std::vector<SELECTED_CHANNEL> &channels)
    {
        QVector<SELECTED_CHANNEL> picked(channels.begin(), channels.end());
        emit guide().signalSelectedChannelGuide(picked);
    }

    // Disks as stored, the simulator's device added: the guide on step 2.
    void walkToBackupType(harbrook_test::RecorderSim &sim)
    {
        clickAndSettle(next());
        addDevice(sim, "nvr1");
        clickAndSettle(next());
        ASSERT_EQ(page(), GuideWidget::BackupTypePage);
    }

    // The 08:00 recording of the channel is in storage, byte for byte as served.
    bool recordingStored(harbrook_test::RecorderSim &sim, int channel)
    {
        const KVX_TIME start = paneltest::kvxAt(m_day, 8, 0, 0);
        const KVX_TIME end = paneltest::kvxAt(m_day, 8, 10, 0);
        const QByteArray bytes = storedFile(sim, "nvr1", channel, start, end);
        return !bytes.isEmpty() && bytes == served(sim, "nvr1", channel, start, end);
    }

    std::unique_ptr<QWidget> m_host;
    GuideWidget *m_guide = nullptr;
    std::unique_ptr<GuideSignals> m_signals;
};

// recorder-sim's "nvr1" with a ten-minute recording at 08:00 today on the
// channels 1 and 2.
std::unique_ptr<harbrook_test::RecorderSim> startRecorder(const QDate &day)
{
    const std::string d = day.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    std::string scenario = "device nvr1 password=pw analog=4\n";
    for (int channel : {1, 2})
        scenario += "record nvr1 ch=" + std::to_string(channel) + " stream=main start=" + d + "T08:00:00 end=" + d
                    + "T08:10:00 size=1048576\n";
    return std::unique_ptr<harbrook_test::RecorderSim>(new harbrook_test::RecorderSim(scenario));
}


// First run: two disks, the simulator's device and a weekly plan whose window
// is open now. Every step first refuses what it must refuse.
TEST_F(GuideTest, AScheduledPlanWalkEndsInTheStoreAndStartsItsWeeklyControl)
{
    auto sim = startRecorder(m_day);
    ASSERT_TRUE(sim->ok()) << sim->error();
    panel().startBackup();
    ASSERT_TRUE(connectGuidePlanChanges(&guide(), &panel()));

    // Step 0: the stored disk D is checked; no disk refuses the step.
    EXPECT_EQ(page(), GuideWidget::DiskPage);
    EXPECT_FALSE(previous()->isVisible());
    EXPECT_EQ(next()->text(), QStringLiteral("Save and Next"));
    ASSERT_NE(diskBox('D'), nullptr);
    ASSERT_NE(diskBox('E'), nullptr);
    EXPECT_TRUE(diskBox('D')->isChecked());
    EXPECT_FALSE(diskBox('E')->isChecked());
    shot("0-disks");
    click(diskBox('D'));
    clickAndSettle(next());
    EXPECT_EQ(shown(Kind::Tip), QStringList{"Select at least one disk."});
    EXPECT_EQ(page(), GuideWidget::DiskPage);
    EXPECT_EQ(storedDisks(), QStringLiteral("D"));
    EXPECT_EQ(sent().diskChanged, 0);

    // Both disks and the other policy; a second click during the slide
    // neither stores again nor checks the device step.
    velui::testing::clearRecords();
    click(diskBox('E'));
    click(diskBox('D'));
    harbrook_test::clickIndicator(guide().diskPage()->findChild<QRadioButton *>(QStringLiteral("overwriteRadioButton")));
    click(next());
    click(next());
    EXPECT_TRUE(waitUntil([this] { return !guide().pageSwitcher()->isSliding(); }));
    EXPECT_EQ(page(), GuideWidget::DevicePage);
    EXPECT_EQ(sent().diskChanged, 1);
    EXPECT_TRUE(shown(Kind::Tip).isEmpty());
    EXPECT_EQ(storedDisks(), QStringLiteral("DE"));
    EXPECT_EQ(storedDiskMode(), 0);
    EXPECT_EQ(plantest::columnTexts("SELECT Disk || ' ' || DiskMode FROM SystemConfig_Table"),
              QStringList{"DE 0"});
    EXPECT_TRUE(styleOf("firstLabel").contains("title_success.png"));
    EXPECT_TRUE(styleOf("secondeLabel").contains("2_click.png"));

    // Step 1: no device refuses it; the device page's Add asks the main window
    // for its panel, whose device lands in the store and the database.
    EXPECT_TRUE(previous()->isVisible());
    shot("1-no-device");
    clickAndSettle(next());
    EXPECT_EQ(shown(Kind::Tip), QStringList{"Please add at least one device."});
    EXPECT_EQ(page(), GuideWidget::DevicePage);
    click(guide().devicePage()->findChild<QAbstractButton *>(QStringLiteral("m_addBtn")));
    EXPECT_EQ(sent().addDevice, 1);
    velui::testing::clearRecords();
    addDevice(*sim, "nvr1");
    EXPECT_EQ(shown(Kind::Tip), QStringList{"Add successful."});
    const int device = g_dataCenter->findDevice("nvr1");
    ASSERT_GE(device, 0);
    EXPECT_EQ(g_dataCenter->device(static_cast<unsigned>(device))->ChannelCount, 4);
    EXPECT_EQ(plantest::columnTexts("SELECT DeviceName FROM Device_Table"), QStringList{"nvr1"});
    shot("1-device");

    // Back to the disks and on again: nothing changed, so nothing is announced.
    clickAndSettle(previous());
    EXPECT_EQ(page(), GuideWidget::DiskPage);
    EXPECT_TRUE(styleOf("firstLabel").contains("1_click.png"));
    clickAndSettle(next());
    EXPECT_EQ(page(), GuideWidget::DevicePage);
    EXPECT_EQ(sent().diskChanged, 1);
    EXPECT_EQ(storedDisks(), QStringLiteral("DE"));
    clickAndSettle(next());

    // Step 2: only the two choices move on; a press on a frame does nothing.
    EXPECT_EQ(page(), GuideWidget::BackupTypePage);
    EXPECT_TRUE(previous()->isVisible());
    EXPECT_FALSE(next()->isVisible());
    shot("2-backup-type");
    QTest::mousePress(guide().backupConfigPage()->findChild<QWidget *>(QStringLiteral("planFrame")), Qt::LeftButton,
                      Qt::NoModifier, QPoint(2, 2));
    paneltest::runEvents(20);
    EXPECT_EQ(page(), GuideWidget::BackupTypePage);
    clickAndSettle(guide().backupConfigPage()->findChild<QToolButton *>(QStringLiteral("scheduleBackupToolButton")));

    // Step 3: the schedule editor; the main window reads its working copy.
    ASSERT_EQ(page(), GuideWidget::FinishPage);
    EXPECT_EQ(guide().planType(), 1);
    PlanBackupMainPage *editor = guide().finishPage()->scheduleEditor();
    EXPECT_EQ(guide().groups(), editor->groups());
    EXPECT_EQ(guide().manualPlans(), nullptr);
    EXPECT_EQ(next()->text(), QStringLiteral("OK"));
    EXPECT_TRUE(previous()->isVisible());
    EXPECT_TRUE(styleOf("fouthLabel").contains("4_click.png"));
    EXPECT_TRUE(styleOf("thirdLabel").contains("title_success.png"));

    // A plan without channels is refused by the editor; the guide stays.
    ASSERT_TRUE(addPlan(editor->planList(), QStringLiteral("Day")));
    EXPECT_EQ(guide().currentPlanIndex(), 0);
    click(next());
    EXPECT_TRUE(editor->isNoChannelShown());
    EXPECT_EQ(page(), GuideWidget::FinishPage);
    EXPECT_TRUE(next()->isVisible());
    EXPECT_TRUE(previous()->isVisible());
    EXPECT_EQ(g_dataCenter->m_groups[0].GroupName[0], '\0');
    EXPECT_TRUE(sent().lists.empty());
    shot("3-schedule-refused");

    // The editor's Add asks for the channel picker; its channels come back
    // through the guide. The window opens before noon, the clock's start.
    click(editor->findChild<QAbstractButton *>(QStringLiteral("addChannelBtn")));
    EXPECT_EQ(sent().addChannel, 1);
    pick({picked("nvr1", 1)});
    EXPECT_EQ(editor->channelRows().size(), 1);
    BackupTimeTable *table = editor->timeTable();
    table->timeEditor(0, BackupTimeTable::FileTimeColumn)->setTime(QTime(7, 0), QTime(9, 0));
    table->timeEditor(0, BackupTimeTable::BackupTimeColumn)->setTime(QTime(11, 59), QTime(13, 59));
    table->comboBox(0, BackupTimeTable::BackupDateColumn)->setCurrentIndex(0);
    shot("3-schedule");
    velui::testing::clearRecords();
    const qint64 okAtMs = sent().clock.elapsed();
    click(next());

    // Saved without the reboot question, sent as a scheduled plan's list.
    EXPECT_TRUE(shown(Kind::Question).isEmpty());
    EXPECT_STREQ(g_dataCenter->m_groups[0].GroupName, "Day");
    EXPECT_EQ(g_dataCenter->m_groups[0].Channels[0].DeviceID, device);
    EXPECT_EQ(plantest::columnTexts("SELECT GroupName FROM Group_Table"), QStringList{"Day"});
    EXPECT_EQ(paneltest::rowCount("SELECT * FROM Camera_Table WHERE GroupID = 0 AND IsAddToGroup = 1"), 1);
    EXPECT_EQ(sent().planTypes, std::vector<int>{1});
    EXPECT_EQ(sent().lists, (std::vector<Entries>{Entries{{0, ""}}}));
    EXPECT_TRUE(editor->changedPlans().empty());

    // The completion view, without buttons.
    EXPECT_EQ(guide().planType(), 2);
    EXPECT_EQ(guide().finishPage()->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))->currentIndex(), 2);
    EXPECT_FALSE(next()->isVisible());
    EXPECT_FALSE(previous()->isVisible());
    EXPECT_EQ(guide().groups(), nullptr);
    EXPECT_EQ(guide().currentPlanIndex(), 0);
    shot("4-complete");

    // The panel's scheduled reset took it: its weekly control runs today's
    // window and backs the recording up. The manual reset would have stopped
    // every scheduled run and started scheduled backup again.
    EXPECT_NE(panel().controlThread(0), nullptr);
    EXPECT_EQ(panel().backupMode(), PlanWidget::ModeScheduled);
    EXPECT_FALSE(paneltest::logTexts().contains("Start scheduled backup."));
    ASSERT_TRUE(waitUntil([&] { return panel().currentRun(0) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return recordingStored(*sim, 1); }));

    // The guide ends 2000 ms after the completion view was shown.
    ASSERT_TRUE(waitUntil([this] { return sent().exits > 0; }, 10000));
    EXPECT_EQ(sent().exits, 1);
    EXPECT_GE(sent().exitAtMs - okAtMs, 1800);
}

// Second run: the schedule editor first, then back to the manual one; only
// the manual backup is saved, and it reaches the manual reset.
TEST_F(GuideTest, AManualPlanWalkSavesOnlyTheManualEditorAndStartsTheBackup)
{
    auto sim = startRecorder(m_day);
    ASSERT_TRUE(sim->ok()) << sim->error();
    panel().startBackup();
    ASSERT_TRUE(connectGuidePlanChanges(&guide(), &panel()));

    // A refused step keeps the page's values as stored: choosing the stored
    // disk again stores it again and announces nothing.
    click(diskBox('D'));
    clickAndSettle(next());
    EXPECT_EQ(page(), GuideWidget::DiskPage);
    click(diskBox('D'));
    walkToBackupType(*sim);
    EXPECT_EQ(sent().diskChanged, 0);
    EXPECT_EQ(storedDisks(), QStringLiteral("D"));

    clickAndSettle(guide().backupConfigPage()->findChild<QToolButton *>(QStringLiteral("scheduleBackupToolButton")));
    ASSERT_TRUE(addPlan(guide().finishPage()->scheduleEditor()->planList(),
                                                QStringLiteral("Weekly")));
    pick({picked("nvr1", 1)});
    clickAndSettle(previous());
    EXPECT_EQ(page(), GuideWidget::BackupTypePage);
    EXPECT_TRUE(styleOf("thirdLabel").contains("3_click.png"));
    clickAndSettle(guide().backupConfigPage()->findChild<QToolButton *>(QStringLiteral("immediateBackupToolButton")));

    ASSERT_EQ(page(), GuideWidget::FinishPage);
    EXPECT_EQ(guide().planType(), 0);
    ImmediateBackupMainPage *editor = guide().finishPage()->manualEditor();
    EXPECT_EQ(guide().manualPlans(), editor->manualPlans());
    EXPECT_EQ(guide().groups(), nullptr);
    ASSERT_TRUE(addPlan(editor->planList(), QStringLiteral("Now")));
    pick({picked("nvr1", 2)});
    EXPECT_EQ(editor->channelRows().size(), 1);

    // A span that ends before it starts is refused by the editor.
    editor->fileTimeEdit()->startEdit()->setDateTime(QDateTime(m_day, QTime(9, 0)));
    editor->fileTimeEdit()->endEdit()->setDateTime(QDateTime(m_day, QTime(7, 0)));
    click(next());
    EXPECT_EQ(shown(Kind::Warning), QStringList{"starttime must before endtime in Now."});
    EXPECT_EQ(page(), GuideWidget::FinishPage);
    EXPECT_TRUE(next()->isVisible());
    EXPECT_TRUE(sent().lists.empty());

    editor->fileTimeEdit()->startEdit()->setDateTime(QDateTime(m_day, QTime(7, 0)));
    editor->fileTimeEdit()->endEdit()->setDateTime(QDateTime(m_day, QTime(9, 0)));
    shot("3-manual");
    click(next());

    // Only the manual backup is stored; the schedule editor's plan is not.
    EXPECT_STREQ(g_dataCenter->m_manualPlans[0].GroupName, "Now");
    EXPECT_EQ(plantest::columnTexts("SELECT GroupName FROM ScheduleManul_Table"), QStringList{"Now"});
    EXPECT_EQ(g_dataCenter->m_groups[0].GroupName[0], '\0');
    EXPECT_EQ(paneltest::rowCount("SELECT * FROM Group_Table"), 0);
    EXPECT_EQ(sent().planTypes, std::vector<int>{0});
    EXPECT_EQ(sent().lists, (std::vector<Entries>{Entries{{0, ""}}}));
    EXPECT_FALSE(next()->isVisible());
    EXPECT_FALSE(previous()->isVisible());

    // The panel's manual reset took it: manual mode, the recording backed up.
    EXPECT_EQ(panel().backupMode(), PlanWidget::ModeManual);
    ASSERT_TRUE(waitUntil([&] { return recordingStored(*sim, 2); }));
    EXPECT_EQ(panel().controlThread(0), nullptr);

    ASSERT_TRUE(waitUntil([this] { return sent().exits > 0; }, 10000));
}

// The database refuses the disk settings: "Save failed.", the step stays and
// the settings in memory stay as stored; the next try stores and announces
// the change.
TEST_F(GuideTest, AFailedDiskStoreKeepsTheStep)
{
    sql("CREATE TEMP TRIGGER refuse_settings BEFORE INSERT ON SystemConfig_Table "
        "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    click(diskBox('E'));
    clickAndSettle(next());
    sql("DROP TRIGGER IF EXISTS refuse_settings");
    EXPECT_EQ(shown(Kind::Tip), QStringList{"Save failed."});
    EXPECT_EQ(page(), GuideWidget::DiskPage);
    EXPECT_EQ(sent().diskChanged, 0);
    EXPECT_EQ(storedDisks(), QStringLiteral("D"));
    EXPECT_EQ(plantest::columnTexts("SELECT Disk FROM SystemConfig_Table"), QStringList{"D"});

    clickAndSettle(next());
    EXPECT_EQ(page(), GuideWidget::DevicePage);
    EXPECT_EQ(sent().diskChanged, 1);
    EXPECT_EQ(storedDisks(), QStringLiteral("DE"));
    EXPECT_EQ(plantest::columnTexts("SELECT Disk FROM SystemConfig_Table"), QStringList{"DE"});
}

// "Exit Wizard" leaves at once; what the earlier steps stored stays, and no
// plan is made.
TEST_F(GuideTest, ExitWizardKeepsWhatEarlierStepsStored)
{
    auto sim = startRecorder(m_day);
    ASSERT_TRUE(sim->ok()) << sim->error();
    click(diskBox('E'));
    walkToBackupType(*sim);
    click(guide().title()->findChild<QPushButton *>(QStringLiteral("exitPushButton")));
    EXPECT_EQ(sent().exits, 1);
    EXPECT_EQ(storedDisks(), QStringLiteral("DE"));
    EXPECT_GE(g_dataCenter->findDevice("nvr1"), 0);
    EXPECT_EQ(paneltest::rowCount("SELECT * FROM Group_Table"), 0);
    EXPECT_EQ(paneltest::rowCount("SELECT * FROM ScheduleManul_Table"), 0);
    EXPECT_TRUE(sent().lists.empty());
}

// "OK" with nothing entered: no plan, no change list, the completion view and
// then the end of the guide.
TEST_F(GuideTest, AnEmptyOkEndsTheGuideWithoutAPlan)
{
    auto sim = startRecorder(m_day);
    ASSERT_TRUE(sim->ok()) << sim->error();
    walkToBackupType(*sim);
    clickAndSettle(guide().backupConfigPage()->findChild<QToolButton *>(QStringLiteral("immediateBackupToolButton")));
    shot("3-manual-empty");
    click(next());
    EXPECT_EQ(guide().planType(), 2);
    EXPECT_FALSE(next()->isVisible());
    EXPECT_TRUE(sent().lists.empty());
    EXPECT_EQ(paneltest::rowCount("SELECT * FROM ScheduleManul_Table"), 0);
    ASSERT_NE(guide().finishPage()->completionTimer(), nullptr);
    EXPECT_EQ(guide().finishPage()->completionTimer()->interval(), GuideFinishWidget::kCompletionDelayMs);
    ASSERT_TRUE(waitUntil([this] { return sent().exits > 0; }, 10000));
    EXPECT_FALSE(guide().finishPage()->completionTimer()->isActive());
}

// "Exit Wizard" while the completion view waits ends the guide once: the
// completion timer stops with it.
TEST_F(GuideTest, ExitWizardDuringTheCompletionViewEndsTheGuideOnce)
{
    auto sim = startRecorder(m_day);
    ASSERT_TRUE(sim->ok()) << sim->error();
    walkToBackupType(*sim);
    clickAndSettle(guide().backupConfigPage()->findChild<QToolButton *>(QStringLiteral("immediateBackupToolButton")));
    click(next());
    ASSERT_NE(guide().finishPage()->completionTimer(), nullptr);
    ASSERT_TRUE(guide().finishPage()->completionTimer()->isActive());
    click(guide().title()->findChild<QPushButton *>(QStringLiteral("exitPushButton")));
    EXPECT_EQ(sent().exits, 1);
    EXPECT_FALSE(guide().finishPage()->completionTimer()->isActive());
    QTest::qWait(GuideFinishWidget::kCompletionDelayMs + 300);
    EXPECT_EQ(sent().exits, 1);
}

} // namespace
} // namespace guidetest
