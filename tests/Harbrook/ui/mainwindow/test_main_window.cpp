// The main window against a program folder laid out like the build's: the
// start-up with its key file and first-run setting, the home view and the
// page switch with its refusals, the slide-in panels, the error panel, the
// close question, resizing, and the shut-down with a backup running.
#include "window_fixture.h"

#include "config/EmailNotifyThread.h"
#include "device/AddChannelWidget.h"
#include "device/AddDeviceWidget.h"
#include "device/AddPlanChannel.h"
#include "device/ChannelItem.h"
#include "device/DeviceManagementWidget.h"
#include "device/ModifyDeviceWidget.h"
#include "device/SingleDeviceChannelWidget.h"
#include "frame/ToolBar.h"
#include "guide/BackupConfigWidget.h"
#include "guide/GuideFinishWidget.h"
#include "guide/GuideWidget.h"
#include "plan/ImmediateBackupMainPage.h"
#include "plan/PlanBackupMainPage.h"
#include "plan/ImmediateBackupWidget.h"
#include "plan/PlanBackupWidget.h"
#include "records/ErrorMessageWidget.h"
#include "records/LogListModel.h"
#include "records/LogSearchMainPage.h"
#include "records/LogSearchWidget.h"
#include "running/ChannelShowMoreWidget.h"
#include "running/PlanWidget.h"

#include <widgets/AnimationGroupWidget.h>

#include "cipher/CipherKeySettings.h"
#include "cipher/StringCipher.h"
#include "db/CSQLite3DB.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include "smtp_test_server.h"
#include "unanswered_test_mail.h"

#include <sys/stat.h>

namespace windowtest {
namespace {

::testing::Environment *const g_env = ::testing::AddGlobalTestEnvironment(new ProgramFolder);

const QString kIcons = QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/");

QAbstractButton *toolBarButton(Harbrook &w, const char *name)
{
    return w.toolBar()->findChild<QAbstractButton *>(QLatin1String(name));
}

// The tool bar's button of a page number.
const char *const kToolBarButtons[] = {"m_immediateBackupBtn", "m_planBackupBtn", "m_recordSearchBtn",
                                       "m_logSearchBtn",       "m_deviceManagerBtn", "m_configBtn"};

QStringList shown(Kind kind)
{
    return velui::testing::texts(kind);
}

// The secret fields of the store, as stored.
QStringList storedSecrets()
{
    QStringList texts;
    CSQLite3Recordset rows;
    CSQLite3DB::instance()->query("SELECT Username, Password FROM Device_Table UNION ALL SELECT OSUsername, "
                                  "OSPassword FROM SystemConfig_Table UNION ALL SELECT MailName, MailPassword "
                                  "FROM Mail_Table",
                                  rows);
    for (; !rows.eof(); rows.nextRow())
        texts << QString::fromStdString(rows.getStringField(0)) << QString::fromStdString(rows.getStringField(1));
    return texts;
}

// Nothing stored with a key file (the fixture's settings hold enciphered
// log-on fields; its store holds no device).
void forgetSecrets()
{
    CSQLite3DB::instance()->execDML("DELETE FROM SystemConfig_Table");
    CSQLite3DB::instance()->execDML("DELETE FROM Mail_Table");
}

// A first start: no key file and nothing stored with one.
void forgetKeyFileAndSecrets()
{
    QFile::remove(folderFile("DESetup.xml"));
    forgetSecrets();
}

TEST_F(WindowTest, StartUpBuildsTheHomeViewAndTheToolBarOpensEveryPage)
{
    forgetKeyFileAndSecrets();
    Harbrook &w = window();
    ASSERT_TRUE(w.isStarted());
    EXPECT_EQ(w.objectName(), QStringLiteral("Harbrook"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Harbrook Tool"));
    EXPECT_EQ(w.minimumSize(), QSize(1024, 720));
    EXPECT_TRUE(w.toolBar()->isVisible());
    EXPECT_EQ(w.toolBar()->height(), Harbrook::kToolBarHeight);
    EXPECT_TRUE(w.planWidget()->isVisible());
    EXPECT_EQ(w.guideWidget(), nullptr);
    EXPECT_TRUE(w.isHomePage());
    EXPECT_TRUE(g_storage);
    for (int type = 0; type < 6; ++type)
        EXPECT_TRUE(w.page(type)->isHidden()) << type;
    const QWidget *const panels[] = {w.addDeviceWidget(), w.modifyDeviceWidget(), w.addPlanChannel(),
                                     w.channelShowMoreWidget()};
    for (const QWidget *panel : panels)
        EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(w.errorMessageWidget()->isHidden());
    EXPECT_TRUE(w.versionText().startsWith(QStringLiteral("v3.0.1.1 build")));
    EXPECT_TRUE(shown(Kind::Warning).isEmpty());

    // The key file was made from the template, for the user alone.
    struct stat info {};
    ASSERT_EQ(::stat(folderFile("DESetup.xml").toUtf8().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The program's sheets, in the resource system's order.
    QString sheets;
    const QDir folder(QStringLiteral(":/Quayhold/Qss/Quayhold/"));
    for (const QString &name : folder.entryList(QDir::Files, QDir::Unsorted))
        sheets += QString::fromUtf8(readFile(folder.filePath(name)));
    EXPECT_FALSE(sheets.isEmpty());
    EXPECT_EQ(w.styleSheet(), sheets);

    // Each tool bar button opens its page, sized to the window below the
    // title bar; pages 2 to 5 need neither storage nor devices.
    storeDevice("gate");
    const int t = w.winTitle()->height();
    for (int type = 0; type < 6; ++type) {
        SCOPED_TRACE(type);
        toolBarButton(w, kToolBarButtons[type])->click();
        settle();
        for (int other = 0; other < 6; ++other)
            EXPECT_EQ(w.page(other)->isVisible(), other == type) << other;
        EXPECT_EQ(w.page(type)->geometry(), QRect(1, t, 1278, 800 - t));
        EXPECT_FALSE(w.isHomePage());
        if (type == Harbrook::ImmediateBackupPage || type == Harbrook::PlanBackupPage) {
            // The plan pages leave through their own close step.
            static_cast<PlanEditorWindow *>(w.page(type))->onBtnClickedClose();
        } else {
            emit static_cast<ToolWidget *>(w.page(type))->signalHomePage();
        }
        settle();
        EXPECT_TRUE(w.isHomePage());
        EXPECT_GE(w.page(type)->x(), 1280);
    }
    EXPECT_TRUE(shown(Kind::Tip).isEmpty());
}

// The start does not look through the backup disk's camera folders: the
// file a killed download left in the disk's open-files folder (no process
// holds it) goes during the start, and nothing looks for an older build's
// left-over in a camera folder on a disk that was looked through before.
TEST_F(WindowTest, TheStartReadsTheBackupDisksOpenFilesNotItsCameraFolders)
{
    const QString root = folderFile("disk/QuayholdBackup");
    const QString killed = root + "/..open-files/10.0.0.7_8000_5.20240501010000_20240501020000_1.mp4.999999.1.part";
    const QString older = root + "/10.0.0.7_8000_6/.20240501010000_20240501020000_1.mp4.999999.2.part";
    ASSERT_TRUE(QDir().mkpath(root + "/..open-files/swept")); // looked through before
    ASSERT_TRUE(QDir().mkpath(root + "/10.0.0.7_8000_6"));
    ASSERT_TRUE(writeFile(killed, "partial"));
    ASSERT_TRUE(writeFile(older, "partial"));

    Harbrook &w = window();
    ASSERT_TRUE(w.isStarted());
    EXPECT_TRUE(g_storage);
    EXPECT_FALSE(QFile::exists(killed));
    EXPECT_TRUE(QFile::exists(older)) << "the start looked through the camera folders";
    EXPECT_TRUE(shown(Kind::Warning).isEmpty());
}

TEST_F(WindowTest, KeyFileAtStart)
{
    const QString target = folderFile("DESetup.xml");
    const QString templ = folderFile("maintain/DESetup.xml.benchmark");
    const QByteArray shippedTemplate = readFile(templ);
    const QByteArray damaged("not a key file");
    const struct {
        const char *what;
        bool keyFile;           // a key file exists before the start
        QByteArray keyContent;  // ... with this content (empty: a working one)
        QByteArray templ;       // the template (empty: none)
        bool starts;
        bool keyFileAfter;
    } cases[] = {
        {"fresh template", false, {}, shippedTemplate, true, true},
        {"working key file", true, {}, shippedTemplate, true, true},
        {"no template", false, {}, {}, true, false},
        {"template that cannot be used", false, {}, damaged, true, false},
        {"key file that cannot be read", true, damaged, shippedTemplate, false, true},
    };
    // A working key file, made by a first start; every start here begins
    // with an empty store.
    forgetKeyFileAndSecrets();
    window();
    m_window.reset();
    const QByteArray working = readFile(target);
    ASSERT_FALSE(working.isEmpty());

    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(target);
        if (c.keyFile) {
            ASSERT_TRUE(writeFile(target, c.keyContent.isEmpty() ? working : c.keyContent));
        }
        QFile::remove(templ);
        if (!c.templ.isEmpty()) {
            ASSERT_TRUE(writeFile(templ, c.templ));
        }
        ASSERT_TRUE(writeFile(folderFile("setup.xml"), setupXml("0")));
        const QByteArray keyBefore = readFile(target);
        sql("DELETE FROM Log_Table");
        forgetSecrets();
        velui::testing::clearRecords();

        std::unique_ptr<Harbrook> w(new Harbrook);
        EXPECT_EQ(w->isStarted(), c.starts);
        EXPECT_EQ(QFile::exists(target), c.keyFileAfter);
        if (c.starts) {
            EXPECT_TRUE(shown(Kind::Warning).isEmpty());
            EXPECT_NE(w->planWidget(), nullptr);
        } else {
            // One message naming the file and what to do; nothing written:
            // no log entry, the key file and "setup.xml" as they were.
            ASSERT_EQ(shown(Kind::Warning).size(), 1);
            EXPECT_TRUE(shown(Kind::Warning)[0].contains(QDir::toNativeSeparators(target)));
            EXPECT_TRUE(shown(Kind::Warning)[0].contains(QStringLiteral("Restore it from a copy")));
            EXPECT_EQ(w->startError(), shown(Kind::Warning)[0]);
            EXPECT_EQ(w->planWidget(), nullptr);
            EXPECT_EQ(rowCount("SELECT * FROM Log_Table"), 0);
            EXPECT_EQ(readFile(target), keyBefore);
            EXPECT_EQ(readFile(folderFile("setup.xml")), setupXml("0"));
        }
        w.reset();
        // The stored key file is the one used by every later start.
        if (c.keyFile && c.starts) {
            EXPECT_EQ(readFile(target), working);
        }
    }
    ASSERT_TRUE(writeFile(templ, shippedTemplate));
    ASSERT_TRUE(writeFile(target, working));
    // A refused start leaves no key in force; the next start brings it back.
    ASSERT_TRUE(writeFile(folderFile("setup.xml"), setupXml("1")));
    ASSERT_TRUE(window().isStarted());
}

// Passwords stored with a key file need that key file: a start without it,
// or with another installation's, stops before anything is written (a new
// key would read them empty and the next save would store the empty values
// over them); the restored key file reads them again. Secrets of the earlier
// build, which has no key file, do not hold a first start up.
TEST_F(WindowTest, StoredPasswordsNeedTheKeyFileTheyWereStoredWith)
{
    const QString target = folderFile("DESetup.xml");
    const QByteArray working = readFile(target);
    ASSERT_FALSE(working.isEmpty());
    const int slot = storeDevice("gate", 1, "127.0.0.1", 9000, "Gate2468");
    ASSERT_GE(slot, 0);
    const QStringList secretsBefore = storedSecrets();
    ASSERT_FALSE(secretsBefore.isEmpty());

    // Another installation's key file: the template filled anew elsewhere.
    QTemporaryDir elsewhere;
    const QString foreignPath = elsewhere.filePath("DESetup.xml");
    ASSERT_TRUE(QFile::copy(folderFile("maintain/DESetup.xml.benchmark"), foreignPath));
    KeyFileConfig foreignConfig;
    ASSERT_TRUE(foreignConfig.writeNewKeyFile(foreignPath));
    const QByteArray foreign = readFile(foreignPath);

    const struct {
        const char *what;
        QByteArray keyFile; // empty: none
    } cases[] = {
        {"missing key file", {}},
        {"another installation's key file", foreign},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(target);
        if (!c.keyFile.isEmpty()) {
            ASSERT_TRUE(writeFile(target, c.keyFile));
        }
        sql("DELETE FROM Log_Table");
        velui::testing::clearRecords();
        std::unique_ptr<Harbrook> w(new Harbrook);
        EXPECT_FALSE(w->isStarted());
        ASSERT_EQ(shown(Kind::Warning).size(), 1);
        EXPECT_TRUE(shown(Kind::Warning)[0].contains(QDir::toNativeSeparators(target)));
        EXPECT_TRUE(shown(Kind::Warning)[0].contains(QStringLiteral("Restore it from a copy")));
        EXPECT_EQ(w->planWidget(), nullptr);
        w.reset();
        // Nothing written: no key file made, the secrets and the log as they were.
        EXPECT_EQ(readFile(target), c.keyFile);
        EXPECT_EQ(storedSecrets(), secretsBefore);
        EXPECT_EQ(rowCount("SELECT * FROM Log_Table"), 0);
    }

    // The key file restored: the password reads again.
    ASSERT_TRUE(writeFile(target, working));
    velui::testing::clearRecords();
    g_dataCenter->m_devices[slot] = DEVICE_INFO();
    ASSERT_TRUE(window().isStarted());
    EXPECT_STREQ(g_dataCenter->m_devices[slot].Password, "Gate2468");
    EXPECT_TRUE(shown(Kind::Warning).isEmpty());
    m_window.reset();

    // Only the earlier build's secrets: a missing key file is made anew.
    forgetKeyFileAndSecrets();
    std::string earlierStored;
    {
        ScopedCipherKey earlier(earlierCipherKey());
        ASSERT_TRUE(encryptString(earlierStored, "Gate2468"));
    }
    CSQLite3DB::instance()->execDML("UPDATE Device_Table SET Username = ?, Password = ?",
                                    {earlierStored, earlierStored});
    ASSERT_TRUE(window().isStarted());
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_NE(readFile(target), working);
    m_window.reset();

    // The fixture's key again for the tests that follow.
    ASSERT_TRUE(writeFile(target, working));
    ASSERT_EQ(initCipherKeyFile().status, KeyFileStatus::Installed);
}

TEST_F(WindowTest, FirstStartSetting)
{
    const struct {
        const char *value;  // empty: no FirstStart element
        bool guide;
        QByteArray after;
    } cases[] = {
        {"0", true, setupXml("1")},
        {"1", false, setupXml("1")},
        {"", false, setupXml("")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(writeFile(folderFile("setup.xml"), setupXml(c.value)));
        Harbrook &w = window();
        EXPECT_EQ(w.guideWidget() != nullptr, c.guide);
        EXPECT_EQ(w.toolBar()->isVisible(), !c.guide);
        EXPECT_EQ(w.planWidget()->isVisible(), !c.guide);
        EXPECT_EQ(w.isHomePage(), !c.guide);
        EXPECT_EQ(readFile(folderFile("setup.xml")), c.after);
        m_window.reset();
    }

    // A cut file: no guide and no word from the window (the framework named
    // the file at its start), and the file stays as it is.
    const QByteArray cut = setupXml("0").left(60);
    ASSERT_TRUE(writeFile(folderFile("setup.xml"), cut));
    velui::testing::clearRecords();
    Harbrook &w = window();
    EXPECT_EQ(w.guideWidget(), nullptr);
    EXPECT_TRUE(shown(Kind::Warning).isEmpty());
    EXPECT_EQ(readFile(folderFile("setup.xml")), cut);
}

// The first-run guide over its four steps, served by the window: a device
// added through the window's add-device panel goes to the guide's device
// page, the channel picker serves the guide's editor (33 channels: a modal
// warning, 32 pass), and the plans it saves go to the running-backup panel's
// reset of their kind. The guide's end brings the home view back with the
// device page refreshed.
TEST_F(WindowTest, TheGuideIsServedByTheWindowAndItsPlansGoToTheirKind)
{
    // "big" has more channels than a plan may hold and no recordings, so
    // the plan's search ends at once.
    harbrook_test::RecorderSim sim("device nvr1 password=Gate2468 analog=4\n"
                                   "device big password=Gate2468 analog=33 ip_support=0\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    useFastClock(QDateTime::currentDateTime());
    const struct {
        const char *what;
        const char *choice;  // the button of the backup-type step
        int planType;
        int backupMode;
    } cases[] = {
        {"manual plan", "immediateBackupToolButton", GuideFinishWidget::ManualEditor, PlanWidget::ModeManual},
        {"scheduled plan", "scheduleBackupToolButton", GuideFinishWidget::ScheduleEditor, PlanWidget::ModeScheduled},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        clearStore();
        const int big = storeDevice("big", 33, sim.address("big"), sim.port("big"), "Gate2468");
        ASSERT_TRUE(writeFile(folderFile("setup.xml"), setupXml("0")));
        Harbrook &w = window();
        GuideWidget *guide = w.guideWidget();
        ASSERT_NE(guide, nullptr);
        ASSERT_TRUE(guide->isVisible());
        QPushButton *next = child<QPushButton>(guide, "m_nextBtn");
        // A step slides in for a while; the next one waits for it.
        auto settleStep = [] { runEvents(AnimationGroupWidget::kDuration + 100); };

        next->click();  // the disk step keeps drive D
        settleStep();
        ASSERT_EQ(guide->currentPage(), GuideWidget::DevicePage);
        if (c.planType == GuideFinishWidget::ManualEditor) {
            child<QPushButton>(guide->devicePage(), "m_addBtn")->click();
            settle();
            ASSERT_TRUE(w.addDeviceWidget()->isVisible());
            enterDevice(w.addDeviceWidget(), QStringLiteral("nvr1"), QString::fromStdString(sim.address("nvr1")),
                        sim.port("nvr1"), QStringLiteral("Gate2468"));
            child<QPushButton>(w.addDeviceWidget(), "m_okBtn")->click();
            EXPECT_FALSE(w.addDeviceWidget()->isVisible());
            EXPECT_EQ(guide->devicePage()->deviceCount(), 2);
            EXPECT_EQ(w.deviceManagementWidget()->deviceCount(), 1) << "refreshed when the guide ends";
        }
        next->click();
        settleStep();
        ASSERT_EQ(guide->currentPage(), GuideWidget::BackupTypePage);
        child<QAbstractButton>(guide->backupConfigPage(), c.choice)->click();
        settleStep();
        ASSERT_EQ(guide->currentPage(), GuideWidget::FinishPage);
        ASSERT_EQ(guide->planType(), c.planType);

        PlanEditorPage *editor = c.planType == GuideFinishWidget::ManualEditor
                                     ? static_cast<PlanEditorPage *>(guide->finishPage()->manualEditor())
                                     : static_cast<PlanEditorPage *>(guide->finishPage()->scheduleEditor());
        addPlan(editor, QStringLiteral("Guided"));
        child<QAbstractButton>(editor, "addChannelBtn")->click();
        settle();
        AddPlanChannel *picker = w.addPlanChannel();
        ASSERT_TRUE(picker->isVisible());
        picker->channelWidget()->onShowDeviceChannel(big);
        SingleDeviceChannelWidget *cards = picker->channelWidget()->pages().value(big);
        ASSERT_NE(cards, nullptr);
        child<QCheckBox>(cards, "allCheckBox")->click();
        velui::testing::clearRecords();
        child<QPushButton>(picker, "m_okBtn")->click();
        EXPECT_EQ(shown(Kind::Warning), QStringList{"Channel number must less than 32"});
        EXPECT_EQ(velui::testing::icons(Kind::Warning), QStringList{kIcons + "tip.png"});
        EXPECT_TRUE(shown(Kind::Tip).isEmpty());
        EXPECT_TRUE(picker->isVisible());
        QTest::mouseClick(cards->channelItems().last()->findChild<QLabel *>(QStringLiteral("pictureLabel")),
                          Qt::LeftButton);
        child<QPushButton>(picker, "m_okBtn")->click();
        EXPECT_FALSE(picker->isVisible());
        const int plan = guide->currentPlanIndex();
        ASSERT_GE(plan, 0);
        const PLAN_CHANNEL *channels = c.planType == GuideFinishWidget::ManualEditor
                                           ? guide->manualPlans()[plan].Channels
                                           : guide->groups()[plan].Channels;
        int picked = 0;
        for (int i = 0; i < MAX_GROUP_CHANNEL_NUM; ++i)
            picked += channels[i].DeviceID == big ? 1 : 0;
        EXPECT_EQ(picked, 32);

        sql("DELETE FROM Log_Table");
        next->click();  // "OK": the editor saves
        if (c.planType == GuideFinishWidget::ManualEditor) {
            EXPECT_STREQ(g_dataCenter->m_manualPlans[plan].GroupName, "Guided");
            EXPECT_NE(w.planWidget()->manualRun(plan), nullptr);
        } else {
            EXPECT_STREQ(g_dataCenter->m_groups[plan].GroupName, "Guided");
            EXPECT_NE(w.planWidget()->controlThread(plan), nullptr);
            // Not through the manual reset, which would have restarted the
            // scheduled backup as a whole.
            EXPECT_FALSE(logTexts().contains(QStringLiteral("Start scheduled backup.")));
        }
        EXPECT_EQ(w.planWidget()->backupMode(), c.backupMode);

        // "Configuration complete." and, a moment later, the home view.
        ASSERT_TRUE(waitUntil([&] { return w.isHomePage(); }, 2 * GuideFinishWidget::kCompletionDelayMs + 1000));
        EXPECT_FALSE(guide->isVisible());
        EXPECT_TRUE(w.toolBar()->isVisible());
        EXPECT_TRUE(w.planWidget()->isVisible());
        if (c.planType == GuideFinishWidget::ManualEditor) {
            EXPECT_EQ(w.deviceManagementWidget()->deviceCount(), 2);
        }
        m_window.reset();
    }
}

TEST_F(WindowTest, PlanPagesOpenOnlyWithStorageAndADevice)
{
    const QString alarm = kIcons + "alarm.png";
    const QString tip = kIcons + "tip.png";
    const struct {
        const char *what;
        const char *disks;
        bool device;
        QString icon;
        QString text;  // empty: the pages open
    } cases[] = {
        {"no disk", "", true, alarm, "Select the storage disks from the system configuration page."},
        {"a disk the storage cannot use", "Q", true, alarm, "Please select disk first."},
        {"no device", "D", false, tip, "Please add device first."},
        {"storage and a device", "D", true, QString(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        clearStore();
        setSettings([&](SYSTEM_CONFIG &config) {
            std::memset(config.Disk, 0, sizeof config.Disk);
            std::strcpy(config.Disk, c.disks);
        });
        if (c.device)
            storeDevice("gate");
        Harbrook &w = window();
        velui::testing::clearRecords();
        // An error is listed, so the strip shows on the home view.
        w.errorMessageWidget()->onError(0, 0, 0, 0, QStringLiteral("Login failed."));
        w.onShowSimpleErrWidget();
        EXPECT_TRUE(w.errorMessageWidget()->isVisible());

        for (int type : {Harbrook::ImmediateBackupPage, Harbrook::PlanBackupPage}) {
            toolBarButton(w, kToolBarButtons[type])->click();
            settle();
            EXPECT_FALSE(w.isHomePage());
            EXPECT_FALSE(w.errorMessageWidget()->isVisible());
            EXPECT_EQ(w.page(type)->isVisible(), c.text.isEmpty()) << type;
        }
        if (c.text.isEmpty()) {
            EXPECT_TRUE(shown(Kind::Tip).isEmpty());
        } else {
            EXPECT_EQ(shown(Kind::Tip), (QStringList{c.text, c.text}));
            EXPECT_EQ(velui::testing::icons(Kind::Tip), (QStringList{c.icon, c.icon}));
            // After a refused switch the strip stays hidden until the next
            // visit of the home view.
            w.onShowSimpleErrWidget();
            EXPECT_FALSE(w.errorMessageWidget()->isVisible());
            toolBarButton(w, "m_logSearchBtn")->click();
            emit w.logSearchWidget()->signalHomePage();
            EXPECT_TRUE(w.errorMessageWidget()->isVisible());
        }
        m_window.reset();
    }
}

TEST_F(WindowTest, ThePickerPassesAtMost32ChannelsToThePageInFront)
{
    const int slot = storeDevice("big", 33);
    Harbrook &w = window();
    toolBarButton(w, "m_planBackupBtn")->click();
    settle();
    ASSERT_TRUE(w.planBackupWidget()->isVisible());
    QVector<SELECTED_CHANNEL> received;
    QObject::connect(w.planBackupWidget(), &PlanEditorWindow::signalSelectedChannel,
                     [&](QVector<SELECTED_CHANNEL> &channels) { received = channels; });

    emit w.planBackupWidget()->signalAddChannel();
    settle();
    AddPlanChannel *picker = w.addPlanChannel();
    ASSERT_TRUE(picker->isVisible());
    EXPECT_TRUE(w.covered());
    EXPECT_EQ(picker->geometry(), QRect(1280 - 640, 36, 639, 800 - 36 - 1));
    picker->channelWidget()->onShowDeviceChannel(slot);
    SingleDeviceChannelWidget *cards = picker->channelWidget()->pages().value(slot);
    ASSERT_NE(cards, nullptr);
    ASSERT_EQ(cards->channelItems().size(), 33);
    cards->findChild<QCheckBox *>(QStringLiteral("allCheckBox"))->click();
    QPushButton *ok = picker->findChild<QPushButton *>(QStringLiteral("m_okBtn"));

    ok->click();
    EXPECT_EQ(shown(Kind::Tip), QStringList{"Channel number must less than 32"});
    EXPECT_EQ(velui::testing::icons(Kind::Tip), QStringList{kIcons + "tip.png"});
    EXPECT_TRUE(picker->isVisible());
    EXPECT_TRUE(received.isEmpty());

    QTest::mouseClick(cards->channelItems().last()->findChild<QLabel *>(QStringLiteral("pictureLabel")),
                      Qt::LeftButton);
    ok->click();
    EXPECT_EQ(received.size(), 32);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_FALSE(w.covered());
    EXPECT_FALSE(picker->channelWidget()->pictureLoader() && picker->channelWidget()->pictureLoader()->isRunning());
    EXPECT_EQ(shown(Kind::Tip).size(), 1);
}

TEST_F(WindowTest, ClosingAsksOnceAndOnlyYesCloses)
{
    Harbrook &w = window();
    const QString icon = kIcons + "confrim.png";

    // The title bar's close button, answered no: the window stays.
    velui::testing::pushAnswer(0);
    w.winTitle()->closeButton()->click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isClosing());
    EXPECT_EQ(shown(Kind::Question), QStringList{"Exit the Harbrook software?"});
    EXPECT_EQ(velui::testing::icons(Kind::Question), QStringList{icon});

    // A close from the system asks once too.
    velui::testing::clearRecords();
    velui::testing::pushAnswer(0);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(shown(Kind::Question).size(), 1);

    // Yes through the title bar closes without a second question.
    velui::testing::clearRecords();
    velui::testing::pushAnswer(1);
    w.winTitle()->closeButton()->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.isClosing());
    EXPECT_EQ(shown(Kind::Question).size(), 1);
}

TEST_F(WindowTest, ResizingKeepsPagesPanelsAndTheErrorPanelInPlace)
{
    Harbrook &w = window();
    ErrorMessageWidget *errors = w.errorMessageWidget();
    const int t = w.winTitle()->height();
    auto resizeTo = [&](int width, int height) {
        w.resize(width, height);
        QCoreApplication::processEvents();
        ASSERT_EQ(w.size(), QSize(width, height));
    };

    resizeTo(1100, 760);
    for (int type = 0; type < 6; ++type)
        EXPECT_EQ(w.page(type)->size(), QSize(1098, 760 - t)) << type;
    const int half = (760 - t - Harbrook::kToolBarHeight) / 2;
    EXPECT_EQ(errors->geometry(), QRect(1, 762, 1098, half)) << "no error: below the window";

    // A new error counts as spread open: the panel takes half the height.
    errors->onError(-1, -1, -1, -1, QStringLiteral("Disk cannot be writen."));
    resizeTo(1100, 750);
    const int half2 = (750 - t - Harbrook::kToolBarHeight) / 2;
    EXPECT_EQ(errors->geometry(), QRect(1, 750 - half2, 1098, half2));
    // Raised and folded again through its button: the strip at the bottom.
    QAbstractButton *raise = errors->findChild<QAbstractButton *>(QStringLiteral("m_ctrlBtn"));
    ASSERT_NE(raise, nullptr);
    raise->click();
    settle();
    EXPECT_EQ(errors->pos(), QPoint(1, 750 - half2));
    raise->click();
    settle();
    EXPECT_EQ(errors->pos(), QPoint(1, 750 - Harbrook::kErrorStripHeight));
    resizeTo(1100, 745);
    EXPECT_EQ(errors->pos(), QPoint(1, 745 - Harbrook::kErrorStripHeight));

    // An open panel stays 639 wide at the right edge while the cover is on.
    w.onShowAddDeviceWidget();
    settle();
    resizeTo(1050, 740);
    EXPECT_TRUE(w.addDeviceWidget()->isVisible());
    EXPECT_EQ(w.addDeviceWidget()->geometry(), QRect(1050 - 640, t, 639, 740 - t - 1));
    // Without the cover a panel does not stay open.
    w.setCover(false);
    resizeTo(1040, 730);
    EXPECT_FALSE(w.addDeviceWidget()->isVisible());
}

TEST_F(WindowTest, PanelsAndPagesWithoutASenderAreHandledToo)
{
    storeDevice("gate");
    Harbrook &w = window();
    w.onShowAddDeviceWidget();
    settle();
    ASSERT_TRUE(w.addDeviceWidget()->isVisible());
    w.onHideRightPushWidget();
    EXPECT_FALSE(w.addDeviceWidget()->isVisible());
    EXPECT_FALSE(w.covered());

    toolBarButton(w, "m_deviceManagerBtn")->click();
    settle();
    w.onHomePage();
    settle();
    EXPECT_TRUE(w.isHomePage());
    EXPECT_GE(w.deviceManagementWidget()->x(), w.width());

    // Import with nothing entered closes the panel and imports nothing.
    w.onShowAddDeviceWidget();
    w.onAddDevice();
    EXPECT_FALSE(w.addDeviceWidget()->isVisible());
    EXPECT_TRUE(shown(Kind::Busy).isEmpty());
}

// A failed add (here a name already stored) opens the panel again with what
// was typed; after an add that stored a device it opens empty.
TEST_F(WindowTest, AFailedAddKeepsWhatWasTyped)
{
    storeDevice("gate");
    Harbrook &w = window();
    toolBarButton(w, "m_deviceManagerBtn")->click();
    settle();
    QWidget *form = w.addDeviceWidget()->modeWidget()->addressForm();
    const auto text = [&](const char *name) { return child<QLineEdit>(form, name)->text(); };

    w.onShowAddDeviceWidget();
    settle();
    enterDevice(w.addDeviceWidget(), QStringLiteral("gate"), QStringLiteral("127.0.0.2"), 9001, QStringLiteral("pw"));
    child<QPushButton>(w.addDeviceWidget(), "m_okBtn")->click();
    settle();
    EXPECT_FALSE(w.addDeviceWidget()->isVisible());
    EXPECT_EQ(w.deviceManagementWidget()->deviceCount(), 1);
    w.onShowAddDeviceWidget();
    settle();
    EXPECT_EQ(text("editDeviceName"), QStringLiteral("gate"));
    EXPECT_EQ(text("editIP"), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(text("editPassword"), QStringLiteral("pw"));
    EXPECT_TRUE(child<QPushButton>(w.addDeviceWidget(), "m_okBtn")->isEnabled());

    // Closing without an add: the next showing starts empty as usual.
    w.onHideRightPushWidget();
    w.onShowAddDeviceWidget();
    settle();
    EXPECT_EQ(text("editDeviceName"), QString());
    EXPECT_EQ(text("editIP"), QString());
}

TEST_F(WindowTest, LogSearchRunsBehindTheBusyDialog)
{
    Harbrook &w = window();
    writeLog(LOG_TYPE_OPERATION, LOG_SUB_PROGRAM_START, QStringLiteral("Open Software"));
    toolBarButton(w, "m_logSearchBtn")->click();
    settle();
    LogSearchMainPage *page = w.logSearchWidget()->mainPage();
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("searchBtn")), Qt::LeftButton);
    EXPECT_EQ(shown(Kind::Busy), QStringList{"Searching..."});
    ASSERT_TRUE(waitUntil([&] { return page->model()->rowCount() > 0; }));
    EXPECT_EQ(page->model()->index(0, LogListModel::ContentColumn).data().toString(), QStringLiteral("Open Software"));
}

// A window closed while a manual backup downloads: the run ends, its login
// is given back, the plan stays stored for the next start, and the database
// is intact.
TEST_F(WindowTest, ShutDownWithABackupRunningEndsPromptly)
{
    const QDate day = QDate::currentDate().addDays(-1);
    const std::string d = day.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    harbrook_test::RecorderSim sim("device nvr1 password=pw analog=4\nrecord nvr1 ch=1 stream=main start=" + d
                                   + "T08:00:00 end=" + d + "T09:00:00 size=4194304\nfault nvr1 stall_at=40\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    const int slot = storeDevice("nvr1", 4, sim.address("nvr1"), sim.port("nvr1"));
    MANUAL_PLAN_INFO plan;
    copyTextCut(plan.GroupName, "Yesterday");
    plan.FileStartTime = paneltest::kvxAt(day, 7, 0, 0);
    plan.FileEndTime = paneltest::kvxAt(day, 10, 0, 0);
    plan.FileType = 255;
    plan.Channels[0] = PLAN_CHANNEL(static_cast<int16_t>(slot), 1);
    ASSERT_EQ(g_dataCenter->addManualPlan(plan, 0), DC_OK);

    window();
    EXPECT_EQ(window().planWidget()->backupMode(), PlanWidget::ModeManual);
    ASSERT_TRUE(waitUntil([&] { return sim.counters("nvr1").bytes > 0 && sim.counters("nvr1").playbacks > 0; }));

    QElapsedTimer timer;
    timer.start();
    m_window.reset();
    EXPECT_LT(timer.elapsed(), 10000);

    EXPECT_TRUE(waitUntil([&] { return sim.counters("nvr1").sessions == 0; }, 5000));
    EXPECT_TRUE(logTexts().contains(QStringLiteral("Stop Immediate Backup.")));
    CSQLite3Recordset rows;
    ASSERT_TRUE(CSQLite3DB::instance()->query("PRAGMA integrity_check", rows));
    EXPECT_EQ(rows.getStringField(0), "ok");
    rows.finalize();
    EXPECT_EQ(rowCount("SELECT * FROM ScheduleManul_Table WHERE GroupName = 'Yesterday'"), 1);
    EXPECT_FALSE(g_storage);
    // The device SDK is released: nothing logs in any more.
    KVX_LOGIN_INFO info{};
    EXPECT_LT(KVX_Login_V30(sim.address("nvr1").c_str(), sim.port("nvr1"), "admin", "pw", &info), 0);
}

// A window closed while a test mail waits for a server that accepted the
// connection and never answers: the mail ends with the window, before the
// mail library is cleaned up.
TEST_F(WindowTest, ClosingDuringATestMailEndsTheMailFirst)
{
    SmtpServerOptions options;
    options.silent = true;
    SmtpTestServer server(options);
    EmailNotifyThread *thread = startUnansweredTestMail(window(), server);
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(thread->isRunning());
    expectEndEndsTheMail(thread, [&] { m_window.reset(); });
}

} // namespace
} // namespace windowtest
