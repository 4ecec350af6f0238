// The earlier main window as a user meets it: the tool bar opens every page,
// the device page and the plan page slide their panels in, the panels hand
// their results back, the log page searches on the window's log thread and
// the error panel rises and falls. What the walk stores is then read by the
// current build from the shared database.
#include "current_build_peer_run.h"
#include "earlier_program_folder.h"
#include "recorder_sim_fixture.h"
#include "smtp_test_server.h"
#include "unanswered_test_mail.h"
#include "widget_input.h"

#include "config/BasicParametersWidget.h"
#include "config/ConfigMainPage.h"
#include "config/ConfigWidget.h"
#include "config/EmailNotifyThread.h"
#include "config/EmailParametersWidget.h"
#include "datacenter/DataCenter.h"
#include "db/CSQLite3DB.h"
#include "device/AddDeviceWidget.h"
#include "device/AddChannelWidget.h"
#include "device/BaseRightPushWidget.h"
#include "device/ChannelItem.h"
#include "device/ChannelShowMoreInfo.h"
#include "device/DeviceListWidget.h"
#include "device/DeviceListModel.h"
#include "device/DeviceManagementMainPage.h"
#include "device/DeviceManagementWidget.h"
#include "frame/ToolWidget.h"
#include "mainwindow/Harbrook.h"
#include "plan/ImmediateBackupWidget.h"
#include "plan/PlanBackupMainPage.h"
#include "plan/PlanBackupWidget.h"
#include "plan/PlanListWidget.h"
#include "plan/SetPlanNameWidget.h"
#include "qrm_clock.h"
#include "records/ErrorMessageWidget.h"
#include "records/LogListModel.h"
#include "records/LogSearchMainPage.h"
#include "records/LogSearchToShowThread.h"
#include "records/LogSearchWidget.h"
#include "records/VideoRetrievalMainPage.h"
#include "records/VideoRetrievalWidget.h"

#include <korvex.h>
#include <velui_inputs.h>
#include <velui_testing.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPluginLoader>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <memory>

using harbrook_test::RecorderSim;

namespace {

class Environment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_root.reset(new QTemporaryDir);
        ASSERT_TRUE(m_root->isValid());
        const QString folder = m_root->filePath(QStringLiteral("Program Folder"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(harbrook_test::setUpProgramFolder(folder, harbrook_test::earlierTestKeySettings().constData()));
        // One drive and a private configuration home: nothing of the machine
        // is listed or changed.
        const QString drive = m_root->filePath(QStringLiteral("drive D"));
        ASSERT_TRUE(QDir().mkpath(drive));
        ::setenv("HARBROOK_DRIVES", (QStringLiteral("D=") + drive).toUtf8().constData(), 1);
        ::setenv("XDG_CONFIG_HOME", m_root->filePath(QStringLiteral("config home")).toUtf8().constData(), 1);
        ::setenv("HARBROOK_KVX_CONNECT_TIMEOUT_MS", "3000", 1);
        ::setenv("HARBROOK_KVX_RECV_TIMEOUT_MS", "5000", 1);
        qrm::setClock(&m_clock);
        ASSERT_TRUE(m_skin.load()) << m_skin.errorString().toStdString();
    }
    void TearDown() override { qrm::setClock(nullptr); }

private:
    std::unique_ptr<QTemporaryDir> m_root;
    qrm::FastClock m_clock{0};
    QPluginLoader m_skin{QStringLiteral(HARBROOK_BIN_DIR "/libTapestra.so")};
};

::testing::Environment *const g_environment = ::testing::AddGlobalTestEnvironment(new Environment);

// The current build's log rows, and no others.
void writeCurrentBuildLog()
{
    CSQLite3DB::instance()->execDML("DELETE FROM Log_Table");
    harbrook_test::runCurrentBuild("log");
}

template <class T>
T *child(const QObject *root, const char *name)
{
    T *found = root->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The window as main shows it: 1280 x 800.
class Session
{
public:
    Session() : window(new Harbrook)
    {
        window->resize(1280, 800);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        t = window->winTitle()->height();
    }
    ~Session()
    {
        window.reset();
        // The window released the device SDK; the next session starts it again.
    }

    void click(const QObject *root, const char *button)
    {
        QTest::mouseClick(child<QAbstractButton>(root, button), Qt::LeftButton);
    }
    void toolBar(const char *button) { click(window.get(), button); }
    // Waits until the widget has slid to the point.
    bool at(QWidget *widget, QPoint point) { return QTest::qWaitFor([&] { return widget->pos() == point; }, 5000); }
    bool pageShown(Harbrook::Page type) { return at(window->page(type), QPoint(1, t)); }
    bool pageGone(Harbrook::Page type) { return at(window->page(type), QPoint(1280, t)); }
    bool panelIn(QWidget *panel) { return at(panel, QPoint(1280 - 640, t)); }
    bool panelOut(QWidget *panel) { return at(panel, QPoint(1280, t)); }
    void home(Harbrook::Page type)
    {
        click(window->page(type), "m_homeBtn");
        EXPECT_TRUE(pageGone(type));
        EXPECT_TRUE(window->errorPanel()->isVisible());
    }

    std::unique_ptr<Harbrook> window;
    int t = 0;
};

TEST(EarlierMainWindow, HoldsSixPagesTheErrorPanelAndThreePanels)
{
    Session s;
    Harbrook &w = *s.window;
    EXPECT_NE(qobject_cast<ImmediateBackupWidget *>(w.page(Harbrook::ImmediateBackupPage)), nullptr);
    EXPECT_NE(qobject_cast<PlanBackupWidget *>(w.page(Harbrook::PlanBackupPage)), nullptr);
    EXPECT_NE(qobject_cast<VideoRetrievalWidget *>(w.page(Harbrook::RecordSearchPage)), nullptr);
    EXPECT_NE(qobject_cast<DeviceManagementWidget *>(w.page(Harbrook::DeviceManagementPage)), nullptr);
    EXPECT_NE(qobject_cast<LogSearchWidget *>(w.page(Harbrook::LogSearchPage)), nullptr);
    EXPECT_NE(qobject_cast<ConfigWidget *>(w.page(Harbrook::ConfigurationPage)), nullptr);
    for (int type = 0; type < Harbrook::PageCount; ++type) {
        ASSERT_NE(w.page(Harbrook::Page(type)), nullptr) << type;
        EXPECT_TRUE(w.page(Harbrook::Page(type))->isHidden()) << type;
    }
    auto *errors = qobject_cast<ErrorMessageWidget *>(w.errorPanel());
    ASSERT_NE(errors, nullptr);
    EXPECT_TRUE(errors->isVisible());
    EXPECT_EQ(errors->geometry(), QRect(1, 752, 1278, 356));
    EXPECT_EQ(w.logThread()->parent(), &w);

    // A number outside the tool bar hides every page and the error panel.
    s.toolBar("m_recordSearchBtn");
    EXPECT_TRUE(s.pageShown(Harbrook::RecordSearchPage));
    w.onShowWidget(6);
    for (int type = 0; type < Harbrook::PageCount; ++type) {
        ASSERT_NE(w.page(Harbrook::Page(type)), nullptr) << type;
        EXPECT_TRUE(w.page(Harbrook::Page(type))->isHidden()) << type;
    }
    EXPECT_TRUE(errors->isHidden());
}

TEST(EarlierMainWindow, ErrorPanelRisesAndFallsWithItsToggle)
{
    Session s;
    QWidget *errors = s.window->errorPanel();
    const int expanded = (800 - s.t - Harbrook::kToolBarHeight) / 2;
    s.click(errors, "m_ctrlBtn");
    EXPECT_TRUE(s.at(errors, QPoint(1, 800 - expanded)));
    EXPECT_EQ(errors->size(), QSize(1278, expanded));
    s.click(errors, "m_ctrlBtn");
    EXPECT_TRUE(s.at(errors, QPoint(1, 800 - 48)));
}

TEST(EarlierMainWindow, PanelsConfirmedWithoutAResultSlideOutOrStay)
{
    Session s;
    Harbrook &w = *s.window;
    velui::testing::ScopedHook hook;

    // The add-device panel with nothing entered: its check fails, it stays.
    s.toolBar("m_deviceManagerBtn");
    ASSERT_TRUE(s.pageShown(Harbrook::DeviceManagementPage));
    s.click(w.page(Harbrook::DeviceManagementPage), "m_addBtn");
    AddDeviceWidget *add = w.addDevicePanel();
    ASSERT_TRUE(s.panelIn(add));
    EXPECT_TRUE(w.covered());
    harbrook_test::typeInto(child<QLineEdit>(add, "editIP"), QString());
    s.click(add, "m_okBtn");
    QTest::qWait(100);
    EXPECT_EQ(add->pos(), QPoint(1280 - 640, s.t));
    EXPECT_TRUE(w.covered());
    w.onAddDevice();
    EXPECT_EQ(add->pos(), QPoint(1280 - 640, s.t)) << "no device collected: the panel stays";
    s.click(add, "m_cancelBtn");
    EXPECT_TRUE(s.panelOut(add));
    EXPECT_FALSE(w.covered());

    // The channel picker confirmed while the plan page is not shown: no
    // channels go out, the panel slides out all the same.
    QSignalSpy selected(&w, &Harbrook::signalSelectedChannel);
    w.slidePanelIn(w.channelPanel());
    ASSERT_TRUE(s.panelIn(w.channelPanel()));
    s.click(w.channelPanel(), "m_okBtn");
    EXPECT_TRUE(s.panelOut(w.channelPanel()));
    EXPECT_EQ(selected.count(), 0);

    w.slidePanelIn(w.planChannelsPanel());
    ASSERT_TRUE(s.panelIn(w.planChannelsPanel()));
    s.click(w.planChannelsPanel(), "m_okBtn");
    EXPECT_TRUE(s.panelOut(w.planChannelsPanel()));
}

// Two searches asked for at once each find their own rows, in order: the
// table ends with the rows of the second.
TEST(EarlierMainWindow, SearchesAskedForTogetherBothArrive)
{
    writeCurrentBuildLog();
    Session s;
    auto *page = static_cast<LogSearchWidget *>(s.window->page(Harbrook::LogSearchPage));
    const time_t start = QDateTime(QDate(2019, 3, 1), QTime(10, 0)).toTime_t();
    QList<int> found;
    QObject::connect(s.window->logThread(), &LogSearchToShowThread::sigSendLogData, page,
                     [&found](const QList<LogToShow> &logs) { found << logs.size(); });
    s.window->onAcceptSearchMessage(1, start, start + 240);
    s.window->onAcceptSearchMessage(2, start, start + 240);
    ASSERT_TRUE(QTest::qWaitFor([&] { return found.size() == 2; }, 10000)) << found.size();
    EXPECT_EQ(found, QList<int>({3, 2}));
    LogListModel *rows = page->mainPage()->model();
    QStringList types;
    for (int r = 0; r < rows->rowCount(); ++r)
        types << rows->index(r, LogListModel::TypeColumn).data().toString();
    EXPECT_EQ(types, QStringList({"Exception", "Exception"}));
}

// The walk: a device added from recorder-sim, settings changed, the log
// searched; after a restart (the data store reads added devices at start) a
// scheduled plan made over two of the device's channels. The current build
// reads all of it.
TEST(EarlierMainWindow, AUsersWalkIsReadByTheCurrentBuild)
{
    RecorderSim sim("device nvr password=pw analog=4\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    writeCurrentBuildLog();

    {
        Session s;
        Harbrook &w = *s.window;

        // Device Management: Add, the form, OK.
        s.toolBar("m_deviceManagerBtn");
        ASSERT_TRUE(s.pageShown(Harbrook::DeviceManagementPage));
        EXPECT_TRUE(w.errorPanel()->isHidden());
        auto *devices = static_cast<DeviceManagementWidget *>(w.page(Harbrook::DeviceManagementPage));
        s.click(devices, "m_addBtn");
        AddDeviceWidget *add = w.addDevicePanel();
        ASSERT_TRUE(s.panelIn(add));
        harbrook_test::typeInto(child<QLineEdit>(add, "editIP"), QString::fromStdString(sim.address("nvr")));
        harbrook_test::typeInto(child<QLineEdit>(add, "editPort"), QString::number(sim.port("nvr")));
        harbrook_test::typeInto(child<QLineEdit>(add, "editUserName"), QStringLiteral("admin"));
        harbrook_test::typeInto(child<QLineEdit>(add, "editPassword"), QStringLiteral("pw"));
        s.click(add, "m_okBtn");
        EXPECT_TRUE(s.panelOut(add));
        EXPECT_FALSE(w.covered());
        ASSERT_TRUE(QTest::qWaitFor([&] { return devices->mainPage()->model()->rowCount() == 1; }, 30000));
        EXPECT_EQ(devices->mainPage()->model()->item(0, DeviceListModel::AddressColumn)->text(),
                  QString::fromStdString(sim.address("nvr")));
        EXPECT_EQ(child<QLabel>(devices, "m_deviceNumLabel")->text(), QStringLiteral("1"));
        s.home(Harbrook::DeviceManagementPage);

        // Configuration: reconnections, the mail server and its user, OK.
        s.toolBar("m_configBtn");
        ASSERT_TRUE(s.pageShown(Harbrook::ConfigurationPage));
        auto *config = static_cast<ConfigWidget *>(w.page(Harbrook::ConfigurationPage));
        child<QSpinBox>(config->mainPage()->basicPage(), "m_maxReconnSpinBox")->setValue(9);
        // The e-mail step (the step buttons carry their state in their names).
        for (QPushButton *step : config->findChildren<QPushButton *>())
            if (step->objectName().startsWith(QStringLiteral("m_emailBtn")))
                QTest::mouseClick(step, Qt::LeftButton);
        harbrook_test::clickIndicator(child<QCheckBox>(config->mainPage()->emailPage(), "notifyCheckBox"));
        harbrook_test::typeInto(child<QLineEdit>(config->mainPage()->emailPage(), "smtpServerEdit"),
                                QStringLiteral("smtp.walk.example"));
        harbrook_test::typeInto(child<QLineEdit>(config->mainPage()->emailPage(), "userNameEdit"),
                                QStringLiteral("walk-user"));
        QTest::mouseClick(config->okButton(), Qt::LeftButton);
        EXPECT_TRUE(s.pageGone(Harbrook::ConfigurationPage));

        // Log Retrieval: "Continuous" over the day of the current build's rows.
        s.toolBar("m_logSearchBtn");
        ASSERT_TRUE(s.pageShown(Harbrook::LogSearchPage));
        auto *log = static_cast<LogSearchWidget *>(w.page(Harbrook::LogSearchPage));
        harbrook_test::clickIndicator(child<QRadioButton>(log, "operationTypeRadBtn"));
        child<velui::RangeDateTimeEdit>(log, "m_dateEdit")
            ->setDateTimeRange(QDateTime(QDate(2019, 3, 1), QTime(0, 0)), QDateTime(QDate(2019, 3, 1), QTime(23, 59, 59)));
        s.click(log, "searchBtn");
        LogListModel *rows = log->mainPage()->model();
        ASSERT_TRUE(QTest::qWaitFor([&] { return rows->rowCount() == 3; }, 10000));
        EXPECT_EQ(rows->index(0, LogListModel::ContentColumn).data().toString(), QStringLiteral("Open Software"));
        EXPECT_EQ(rows->index(0, LogListModel::TypeColumn).data().toString(), QStringLiteral("Operation"));
        EXPECT_EQ(child<QLabel>(log, "m_logSearchNumLabel")->text(), QStringLiteral("3"));
        s.home(Harbrook::LogSearchPage);
    }

    {
        Session s;
        Harbrook &w = *s.window;

        // Plan Backup: a new plan, two channels from the picker, OK.
        s.toolBar("m_planBackupBtn");
        ASSERT_TRUE(s.pageShown(Harbrook::PlanBackupPage));
        auto *plans = static_cast<PlanBackupWidget *>(w.page(Harbrook::PlanBackupPage));
        plans->mainPage()->planList()->addPlanButton()->click();
        SetPlanNameWidget *name = plans->mainPage()->planList()->addNamePopup();
        name->lineEdit()->clear();
        QTest::keyClicks(name->lineEdit(), QStringLiteral("walk plan"));
        s.click(name, "m_confirmBtn");
        s.click(plans, "addChannelBtn");
        ASSERT_TRUE(s.panelIn(w.channelPanel()));
        // Row 0 is "All"; row 1 the device.
        w.channelPicker()->deviceList()->listWidget()->setCurrentRow(1);
        QList<ChannelItem *> cards;
        for (ChannelItem *card : w.channelPicker()->findChildren<ChannelItem *>())
            if (card->isVisible())
                cards << card;
        ASSERT_EQ(cards.size(), 4);
        for (int i : {1, 3}) {
            auto *tick = cards[i]->findChild<QCheckBox *>(QStringLiteral("checkBox"));
            QTest::mouseClick(tick, Qt::LeftButton, Qt::NoModifier, QPoint(6, tick->height() / 2));
        }
        s.click(w.channelPanel(), "m_okBtn");
        EXPECT_TRUE(s.panelOut(w.channelPanel()));
        ASSERT_EQ(plans->mainPage()->channelCards().size(), 2);

        // The plan's channels in the details panel, then back.
        s.click(plans, "showMoreBtn");
        ASSERT_TRUE(s.panelIn(w.planChannelsPanel()));
        EXPECT_EQ(w.planChannels()->cards().size(), 2);
        s.click(w.planChannelsPanel(), "m_okBtn");
        EXPECT_TRUE(s.panelOut(w.planChannelsPanel()));
        EXPECT_EQ(plans->mainPage()->channelCards().size(), 2);

        s.click(plans, "m_okBtn");
        EXPECT_TRUE(QTest::qWaitFor([&] { return plans->isHidden(); }, 5000));
    }

    const QMap<QString, QString> current = harbrook_test::runCurrentBuild("dump");
    QString slot;
    for (auto it = current.cbegin(); it != current.cend(); ++it)
        if (it.key().endsWith(".channels") && it.value() == "4")
            slot = it.key().section('.', 1, 1);
    ASSERT_FALSE(slot.isEmpty()) << "the current build finds the added device with its 4 channels";
    QString plan;
    for (auto it = current.cbegin(); it != current.cend(); ++it)
        if (it.key().endsWith(".name") && it.key().startsWith("group.") && it.value() == "walk plan")
            plan = it.key().section('.', 1, 1);
    ASSERT_FALSE(plan.isEmpty()) << "the current build finds the plan";
    EXPECT_EQ(current.value("group." + plan + ".pair.0"), slot + ",2");
    EXPECT_EQ(current.value("group." + plan + ".pair.1"), slot + ",4");
    EXPECT_FALSE(current.contains("group." + plan + ".pair.2"));
    // The channels know their plan.
    EXPECT_EQ(current.value("device." + slot + ".channel.0"), QStringLiteral("1,0,0,-1,-1"));
    EXPECT_EQ(current.value("device." + slot + ".channel.3"), "4,0,1," + plan + ",-1");
    // The settings, read by the current build's settings layer holding the
    // earlier key pair (the builds encipher secrets with different pairs).
    const QMap<QString, QString> settings =
        harbrook_test::runPeer(QStringLiteral(HARBROOK_CURRENT_SETTINGS_PEER), "dump");
    EXPECT_EQ(settings.value("ReconnetNum"), QStringLiteral("9"));
    EXPECT_EQ(settings.value("IsEnableEmail"), QStringLiteral("1"));
    EXPECT_EQ(settings.value("SMTPAddr"), QStringLiteral("smtp.walk.example"));
    EXPECT_EQ(settings.value("MailName"), QStringLiteral("walk-user"));
}

// A window closed while a test mail waits for a server that accepted the
// connection and never answers: the mail ends with the window, before the
// mail library is cleaned up.
TEST(EarlierMainWindow, ClosingDuringATestMailEndsTheMailFirst)
{
    SmtpServerOptions options;
    options.silent = true;
    SmtpTestServer server(options);
    auto session = std::make_unique<Session>();
    EmailNotifyThread *thread = startUnansweredTestMail(*session->window, server);
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(thread->isRunning());
    expectEndEndsTheMail(thread, [&] { session.reset(); });
}

} // namespace
