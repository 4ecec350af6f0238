// screens: starts the program's main window with sample data against
// recorder-sim and saves a PNG of every page and panel, so that the look of
// the program can be reviewed at a glance.
//
//   xvfb-run -a -s '-screen 0 1600x1000x24' build/tools-bin/screens [--chinese] [--out DIR]
//
// --chinese takes the Chinese set ("Translator" 1 in setup.xml) into the
// folder "zh" of the screens folder (a CJK font must be installed); without
// it the English set is taken.
//
// --store FOLDER takes the database of a program folder that tools/scale-fill
// filled (1024 recorders named alike, weekly plans of channels of many
// recorders) instead of the sample, adds a manual plan of four of its
// recorders' channels, and skips the first-run guide, so that names among
// many recorders can be looked at (their logins fail: nothing listens).
//
// The program runs in a temporary copy of the build's program folder, with
// one backup drive in it, so nothing of a real installation is touched. The
// sample: the demo recorder of run.sh (four named channels with recordings of
// yesterday and today), a second recorder with two channels, a recorder
// that does not answer, a recorder that has locked the account, a device
// whose login the earlier build stored (its "Refresh OSD" asks for the
// password), and one that is never added (the add panel tries it with a
// wrong password); a
// manual plan for yesterday that is running when the home page is taken (its
// unreachable channel fills the error panel), a manual plan over the locked
// recorder (its card waits to retry) and a weekly plan. The warnings that
// stay until closed (a refused add, a recording that cannot be played) are
// taken with the window behind them. The first window opens on the first-run guide; the second on
// the home page, from which every page and panel is opened in turn.
#include "cipher/CipherKeySettings.h"
#include "cipher/KeyFileConfig.h"
#include "config/ConfigWidget.h"
#include "datacenter/DataCenter.h"
#include "device/AddDeviceWidget.h"
#include "device/DeviceAddTask.h"
#include "device/DeviceListModel.h"
#include "device/DeviceManagementMainPage.h"
#include "device/DeviceManagementWidget.h"
#include "device/ModifyDeviceWidget.h"
#include "frame/AboutDialog.h"
#include "frame/AboutPopupDialog.h"
#include "guide/GuideWidget.h"
#include "mainwindow/Harbrook.h"
#include "records/ErrorMessageWidget.h"
#include "records/LogSearchWidget.h"
#include "records/RetrievalResultModel.h"
#include "records/RetrievalViews.h"
#include "records/VideoRetrievalWidget.h"
#include "recorder_sim_fixture.h"
#include "running/PlanDetailWidget.h"
#include "running/PlanWidget.h"
#include "settings/settings.h"
#include "utils/utils.h"

#include <framework/ToolApplicationHull.h>
#include <korvex.h>
#include <velui_inputs.h>
#include <velui_testing.h>

#include <QStandardItemModel>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

QString g_out;
int g_saved = 0;
// A recorder of the sample that is not added (none with --store).
QString g_spareAddress;
int g_sparePort = 0;

// Processes events for a while (slides last 50 to 200 ms).
void pump(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// Saves the next warning the program shows (the toolkit's modal tip
// dialog) with the screen behind it, then closes it as its OK would.
void saveNextWarning(const char *name)
{
    auto *timer = new QTimer;
    auto *waited = new QElapsedTimer;
    waited->start();
    const QString path = g_out + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    QObject::connect(timer, &QTimer::timeout, [timer, waited, path] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog && dialog->objectName() == QLatin1String("TipDialogWithButtom") && dialog->isVisible()) {
            pump(200);
            if (QGuiApplication::primaryScreen()->grabWindow(0).save(path)) {
                ++g_saved;
                std::printf("%s\n", qPrintable(path));
            }
            dialog->accept();
        } else if (waited->elapsed() < 20000) {
            return;
        } else {
            std::fprintf(stderr, "screens: no warning for %s\n", qPrintable(path));
        }
        timer->stop();
        timer->deleteLater();
        delete waited;
    });
    timer->start(100);
}

void save(QWidget *widget, const char *name)
{
    const QString path = g_out + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    if (!widget || !widget->grab().save(path)) {
        std::fprintf(stderr, "screens: cannot save %s\n", qPrintable(path));
        return;
    }
    ++g_saved;
    std::printf("%s\n", qPrintable(path));
}

QAbstractButton *button(QWidget *parent, const char *name)
{
    QAbstractButton *found = parent ? parent->findChild<QAbstractButton *>(QLatin1String(name)) : nullptr;
    if (!found)
        std::fprintf(stderr, "screens: no button %s\n", name);
    return found;
}

void click(QWidget *parent, const char *name, int settleMs = 400)
{
    if (QAbstractButton *b = button(parent, name))
        b->click();
    pump(settleMs);
}

// Types the text into the named field key by key, as a hand would.
void type(QWidget *parent, const char *name, const QString &text)
{
    QWidget *field = parent ? parent->findChild<QWidget *>(QLatin1String(name)) : nullptr;
    if (!field) {
        std::fprintf(stderr, "screens: no field %s\n", name);
        return;
    }
    field->setFocus();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
        QCoreApplication::sendEvent(field, &release);
    }
    pump(100);
}

// Clicks the header's tick box of a table (the box sits in the middle of
// section 0).
void clickHeaderBox(QWidget *page)
{
    QTreeView *view = page ? page->findChild<QTreeView *>() : nullptr;
    if (!view || !view->header()) {
        std::fprintf(stderr, "screens: no table with a header\n");
        return;
    }
    QHeaderView *header = view->header();
    const QPoint at(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(header->viewport(), &press);
    QCoreApplication::sendEvent(header->viewport(), &release);
    pump(200);
}

bool copyFolder(const QString &from, const QString &to)
{
    QDir source(from);
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            if (!copyFolder(entry.filePath(), target))
                return false;
        } else if (!entry.isExecutable() || entry.suffix() == QLatin1String("so")
                   || entry.fileName() == QLatin1String("Player.exe")) {
            if (!QFile::copy(entry.filePath(), target))
                return false;
        }
    }
    return true;
}

// Sets the "Value" of the setting key in the text of setup.xml.
void setSetting(QByteArray &text, const char *key, const char *value)
{
    const int from = text.indexOf(QByteArray("<") + key + ">");
    const int start = text.indexOf("<Value>", from);
    const int end = text.indexOf("</Value>", start);
    if (from >= 0 && start > from && end > start)
        text.replace(start + 7, end - start - 7, value);
}

// The demo recorder on free ports, a second recorder beside it.
std::string scenario()
{
    QFile file(QStringLiteral(HARBROOK_DEMO_SCENARIO));
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("port=8000"), QStringLiteral("port=0"));
    text += QStringLiteral(
        "\ndevice yard address=127.0.0.1 port=0 user=admin password=Yard2468 analog=2 first=1 ip_support=0\n"
        "channel yard 1 name=\"Gate north\"\n"
        "channel yard 2 name=\"Gate south\"\n"
        "records yard ch=1 stream=main start=today-1T06:00:00 count=12 length=3600 gap=0 type=0 rate=1000\n"
        "records yard ch=2 stream=main start=today-1T06:00:00 count=12 length=3600 gap=0 type=1 rate=1000\n"
        "device lobby address=127.0.0.1 port=0 user=admin password=Lobby2468 analog=1 first=1 ip_support=0\n"
        "records lobby ch=1 stream=main start=today-1T06:00:00 count=4 length=3600 gap=0 type=0 rate=1000\n"
        "device spare address=127.0.0.1 port=0 user=admin password=Spare2468 analog=1 first=1 ip_support=0\n");
    return text.toStdString();
}

// A device's record as the device page fills it in, with the user "admin".
DEVICE_INFO deviceRecord(const char *name, const char *address, uint16_t port, const char *password, int flowKBs)
{
    DEVICE_INFO device;
    copyTextCut(device.DeviceName, name);
    copyTextCut(device.DeviceIP, address);
    copyTextCut(device.Username, "admin");
    copyTextCut(device.Password, password);
    device.Port = port;
    device.FlowCtrlValue = flowKBs;
    return device;
}

// A device logged in to as the device page does it, then stored.
int addDevice(const char *name, const std::string &address, uint16_t port, const char *password, int flowKBs)
{
    const DEVICE_INFO device = deviceRecord(name, address.c_str(), port, password, flowKBs);
    DeviceAddTask task;
    task.setDevice(device);
    task.login();
    if (task.errorCode() != 0) {
        std::fprintf(stderr, "screens: login to %s failed (%d)\n", name, task.errorCode());
        return -1;
    }
    g_dataCenter->addDevice(task.device());
    return g_dataCenter->findDevice(name);
}

// A device that does not answer (nothing listens on its port).
int addSilentDevice(const char *name)
{
    DEVICE_INFO device = deviceRecord(name, "127.0.0.1", 1, "none", -1);
    device.IsUsed = 1;
    device.ConnectMode = CONNECT_MODE_IP;
    device.ChannelCount = 2;
    device.StartIP = 33;
    for (int i = 0; i < 2; ++i) {
        device.Channels[i].CameraIndex = static_cast<int16_t>(i + 1);
        copyTextCut(device.Channels[i].OsdChannelName, i == 0 ? "Loading bay" : "Back door");
    }
    g_dataCenter->addDevice(device);
    return g_dataCenter->findDevice(name);
}

// A device whose user name and password the earlier build stored, under its
// own key: the current build cannot read them (nothing listens on its port).
void addEarlierDevice(const char *name)
{
    DEVICE_INFO device = deviceRecord(name, "127.0.0.1", 2, "Side2468", -1);
    device.IsUsed = 1;
    device.ChannelCount = 1;
    device.Channels[0].CameraIndex = 1;
    ScopedCipherKey earlier(earlierCipherKey());
    g_dataCenter->addDevice(device);
}

KVX_TIME at(const QDate &day, int h, int m, int s)
{
    return KVX_TIME{day.year(), day.month(), day.day(), h, m, s};
}

// The camera number of the device's entry i (the demo recorder's cameras are
// IP cameras from 33 on).
int16_t cameraOf(int slot, int i)
{
    const DEVICE_INFO *device = g_dataCenter->device(static_cast<unsigned>(slot));
    return device ? device->Channels[i].CameraIndex : static_cast<int16_t>(i + 1);
}

// A manual plan of the name over the whole of yesterday, without channels.
MANUAL_PLAN_INFO yesterdayPlan(const char *name)
{
    const QDate yesterday = QDate::currentDate().addDays(-1);
    MANUAL_PLAN_INFO manual;
    copyTextCut(manual.GroupName, name);
    manual.FileStartTime = at(yesterday, 0, 0, 0);
    manual.FileEndTime = at(yesterday, 23, 59, 59);
    return manual;
}

void addPlans(int gate, int yard, int silent)
{
    MANUAL_PLAN_INFO manual = yesterdayPlan("Yesterday");
    manual.FileType = 255;
    int n = 0;
    for (int i = 0; i < 4 && gate >= 0; ++i)
        manual.Channels[n++] = PLAN_CHANNEL(static_cast<int16_t>(gate), cameraOf(gate, i));
    if (silent >= 0)
        manual.Channels[n++] = PLAN_CHANNEL(static_cast<int16_t>(silent), 1);
    g_dataCenter->addManualPlan(manual, 0);

    GROUP_INFO weekly;
    weekly.IsUsed = 1;
    copyTextCut(weekly.GroupName, "Nightly backup of both gates");
    n = 0;
    for (int i = 0; i < 2; ++i) {
        if (gate >= 0)
            weekly.Channels[n++] = PLAN_CHANNEL(static_cast<int16_t>(gate), cameraOf(gate, i));
        if (yard >= 0)
            weekly.Channels[n++] = PLAN_CHANNEL(static_cast<int16_t>(yard), cameraOf(yard, i));
    }
    for (int row = 0; row < WEEKDAY_SCHEDULE_NUM; ++row) {
        WEEKDAY_SCHEDULE &s = weekly.Schedule[row];
        s.GroupID = 0;
        s.Weekday = static_cast<int16_t>(row);
        s.IsEanbel = row == 0 ? 1 : 0;
        s.TaskStartTime = {1, 0, 0};
        s.Duration = 4 * 3600;
        s.FileDate = 1;
        s.FileType = 0; // all recordings, as the plan page stores it
    }
    g_dataCenter->addGroup(weekly, 0);
}

// A manual plan over the recorder that refuses the account.
void addLockedPlan(int lobby)
{
    if (lobby < 0)
        return;
    MANUAL_PLAN_INFO manual = yesterdayPlan("Lobby");
    manual.FileType = 255;
    manual.Channels[0] = PLAN_CHANNEL(static_cast<int16_t>(lobby), 1);
    g_dataCenter->addManualPlan(manual, 1);
}

// A manual plan for yesterday of channel 2 of four recorders of a filled
// store, named alike but for their numbers.
void addStorePlan()
{
    g_dataCenter->loadFromDatabase();
    MANUAL_PLAN_INFO manual = yesterdayPlan("Four recorders");
    int n = 0;
    for (const char *name : {"Recorder 0001", "Recorder 0011", "Recorder 0021", "Recorder 1021"}) {
        const int slot = g_dataCenter->findDevice(name);
        if (slot >= 0)
            manual.Channels[n++] = PLAN_CHANNEL(static_cast<int16_t>(slot), cameraOf(slot, 1));
    }
    for (int slot = 0; slot < MAX_MANUAL_PLAN_NUM; ++slot) {
        MANUAL_PLAN_INFO stored;
        if (!g_dataCenter->copyManualPlan(slot, stored)) {
            g_dataCenter->addManualPlan(manual, slot);
            return;
        }
    }
}

void guideScreens()
{
    Harbrook window;
    if (!window.isStarted())
        return;
    window.resize(1280, 800);
    window.show();
    pump(800);
    GuideWidget *guide = window.guideWidget();
    if (!guide) {
        std::fprintf(stderr, "screens: the first-run guide did not open\n");
        return;
    }
    save(&window, "guide-1-disks");
    click(guide, "m_nextBtn");
    save(&window, "guide-2-devices");
    click(guide, "m_nextBtn");
    save(&window, "guide-3-backup-type");
    click(guide, "immediateBackupToolButton");
    save(&window, "guide-4-manual-plan");
    click(guide, "m_previousBtn");
    click(guide, "scheduleBackupToolButton");
    save(&window, "guide-5-weekly-plan");
}

void windowScreens()
{
    Harbrook window;
    if (!window.isStarted())
        return;
    window.resize(1280, 800);
    window.show();
    // The cards as they start, before their runs' first figures.
    pump(1500);
    save(&window, "home-start");
    // The manual plan runs for a while: cards with progress and speed.
    pump(8500);
    save(&window, "home");
    window.planWidget()->onDetails();
    pump(300);
    save(&window, "home-plan-details");
    window.planWidget()->detailWidget()->hide();

    ErrorMessageWidget *errors = window.errorMessageWidget();
    if (errors->hasError()) {
        save(&window, "home-error-strip");
        click(errors, "m_ctrlBtn");
        save(&window, "home-error-panel");
        click(errors, "m_ctrlBtn");
    }

    window.onShowWidget(Harbrook::ImmediateBackupPage);
    pump(600);
    save(&window, "page-manual-plans");
    window.onShowAddChannelWidget();
    pump(2500);
    save(&window, "panel-channel-picker");
    window.onCloseAddChannel();
    window.onShowChannelMoreInfo();
    pump(2500);
    save(&window, "panel-channel-list");
    window.onCloseMoreInfoWidget();

    window.onShowWidget(Harbrook::PlanBackupPage);
    pump(600);
    save(&window, "page-weekly-plans");
    window.onShowChannelMoreInfo();
    pump(2500);
    save(&window, "panel-channel-list-weekly");
    window.onCloseMoreInfoWidget();

    window.onShowWidget(Harbrook::RecordSearchPage);
    pump(600);
    // Every camera of the first recorder, yesterday and today.
    if (auto *tree = window.videoRetrievalWidget()->findChild<DeviceTreeView *>()) {
        if (auto *model = qobject_cast<QStandardItemModel *>(tree->model())) {
            if (QStandardItem *device = model->item(0)) {
                for (int r = 0; r < device->rowCount(); ++r)
                    device->child(r)->setCheckState(Qt::Checked);
            }
        }
    }
    if (auto *range = window.videoRetrievalWidget()->findChild<velui::RangeDateTimeEdit *>(QStringLiteral("m_dateEdit")))
        range->startEdit()->setDateTime(QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)));
    click(window.videoRetrievalWidget(), "searchBtn", 800);
    save(&window, "page-record-search");
    // Play without the player launcher: the warning that stays.
    auto *results = window.videoRetrievalWidget()->findChild<RetrievalResultView *>();
    if (!g_spareAddress.isEmpty() && results && results->model() && results->model()->rowCount() > 0) {
        const QString launcher = QString::fromStdString(getExeDir()) + QStringLiteral("Player.exe");
        QFile::rename(launcher, launcher + QStringLiteral(".away"));
        velui::testing::enable(false);
        saveNextWarning("page-record-search-no-player");
        QMetaObject::invokeMethod(results, "signalClicked", Q_ARG(QModelIndex, results->model()->index(0, RetrievalResultModel::OperatorColumn)),
                                  Q_ARG(int, velui::FirstPixmapRole));
        pump(3000);
        velui::testing::enable(true);
        QFile::rename(launcher + QStringLiteral(".away"), launcher);
    }

    window.onShowWidget(Harbrook::LogSearchPage);
    pump(600);
    click(window.logSearchWidget(), "searchBtn", 800);
    save(&window, "page-log");
    clickHeaderBox(window.logSearchWidget());
    save(&window, "page-log-all-ticked");

    window.onShowWidget(Harbrook::DeviceManagementPage);
    pump(600);
    save(&window, "page-devices");
    // "Refresh OSD" of the device whose password cannot be read: the warning
    // that stays.
    DeviceManagementMainPage *devices = window.deviceManagementWidget()->mainPage();
    for (int r = 0; r < devices->deviceCount(); ++r) {
        if (devices->model()->item(r, DeviceListModel::NameColumn)->text() != QLatin1String("Side door"))
            continue;
        velui::testing::enable(false);
        saveNextWarning("page-devices-refresh-password-unreadable");
        emit devices->signalUpdateOsd(devices->model()->device(r));
        pump(500);
        velui::testing::enable(true);
    }
    window.onShowAddDeviceWidget();
    pump(400);
    save(&window, "panel-add-device");
    // An address typed with a number that no address has, then OK.
    type(window.addDeviceWidget(), "editDeviceName", QStringLiteral("North gate"));
    type(window.addDeviceWidget(), "editIP", QStringLiteral("300.1.2.3"));
    click(window.addDeviceWidget(), "m_okBtn");
    save(&window, "panel-add-device-bad-address");
    // A recorder not added yet, with a wrong password: the warning that stays.
    if (!g_spareAddress.isEmpty()) {
        for (const char *field : {"editIP", "editPort", "editPassword"}) {
            if (auto *edit = window.addDeviceWidget()->findChild<QLineEdit *>(QLatin1String(field)))
                edit->clear();
        }
        type(window.addDeviceWidget(), "editIP", g_spareAddress);
        type(window.addDeviceWidget(), "editPort", QString::number(g_sparePort));
        type(window.addDeviceWidget(), "editPassword", QStringLiteral("wrong"));
        velui::testing::enable(false);
        saveNextWarning("panel-add-device-wrong-password");
        click(window.addDeviceWidget(), "m_okBtn", 5000);
        velui::testing::enable(true);
    }
    // A CSV file with an unclosed quote: the longest message of the form (in
    // the panel opened again: a refused add closes it).
    window.onHideRightPushWidget();
    window.onShowAddDeviceWidget();
    pump(400);
    click(window.addDeviceWidget(), "radioBatchImport");
    {
        QFile bad(QDir::tempPath() + QStringLiteral("/screens-bad-devices.csv"));
        if (bad.open(QIODevice::WriteOnly))
            bad.write("DeviceName,Ip,Port,Admin,Password,FlowControl(KB/S)\n\"North,127.0.0.1,8000,admin,pw,\n");
        bad.close();
        if (auto *path = window.addDeviceWidget()->findChild<velui::PathComboBox *>(QStringLiteral("pathComboBox")))
            path->setEditText(bad.fileName());
        click(window.addDeviceWidget(), "m_okBtn");
        save(&window, "panel-add-device-csv-error");
        // A row whose flow control the form would not take: the longest
        // message that names a row and a field.
        if (bad.open(QIODevice::WriteOnly | QIODevice::Truncate))
            bad.write("DeviceName,Ip,Port,Admin,Password,FlowControl(KB/S)\nNorth,127.0.0.1,8000,admin,pw,64\n"
                      "South,127.0.0.2,8000,admin,pw,31\n");
        bad.close();
        click(window.addDeviceWidget(), "m_okBtn");
        save(&window, "panel-add-device-csv-row-error");
        bad.remove();
    }
    // A password that is not Latin-1: refused under its field.
    window.onHideRightPushWidget();
    window.onShowAddDeviceWidget();
    pump(400);
    click(window.addDeviceWidget(), "radioIP");
    for (const char *field : {"editDeviceName", "editIP", "editPassword"}) {
        if (auto *edit = window.addDeviceWidget()->findChild<QLineEdit *>(QLatin1String(field)))
            edit->clear();
    }
    type(window.addDeviceWidget(), "editDeviceName", QStringLiteral("North gate"));
    type(window.addDeviceWidget(), "editIP", QStringLiteral("192.0.2.10"));
    type(window.addDeviceWidget(), "editPassword", QStringLiteral("门禁2468"));
    click(window.addDeviceWidget(), "m_okBtn");
    save(&window, "panel-add-device-password-not-latin1");
    window.onHideRightPushWidget();
    const int gate = g_dataCenter->findDevice("Gate NVR");
    if (gate >= 0) {
        window.onShowModifyDeviceWidget(g_dataCenter->m_devices[gate]);
        pump(400);
        save(&window, "panel-modify-device");
        window.onHideRightPushWidget();
    }

    window.onShowWidget(Harbrook::ConfigurationPage);
    pump(600);
    save(&window, "page-config-disks");
    click(window.configWidget(), "emailToolButton", 600);
    save(&window, "page-config-email");
    click(window.configWidget(), "baseToolButton", 600);
    save(&window, "page-config-other");

    window.onShowWidget(-1);
    window.onHomePage();
    pump(400);
    window.onShowAboutDialog();
    pump(400);
    save(window.aboutDialog(), "about");
    window.aboutDialog()->hide();
    if (AboutPopupDialog *popup = window.aboutDialog()->aboutPopupDialog()) {
        popup->show();
        pump(300);
        save(popup, "about-popup");
        popup->hide();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    bool chinese = false;
    QString store;
    g_out = QString();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--chinese") == 0)
            chinese = true;
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            g_out = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--store") == 0 && i + 1 < argc)
            store = QString::fromLocal8Bit(argv[++i]);
    }
    if (g_out.isEmpty())
        g_out = QStringLiteral(HARBROOK_SCREENS_DIR) + (chinese ? QStringLiteral("/zh") : QString());

    QTemporaryDir folder;
    if (!folder.isValid() || !copyFolder(QStringLiteral(HARBROOK_BIN_DIR), folder.path())
        || !QDir().mkpath(folder.path() + QStringLiteral("/disk"))) {
        std::fprintf(stderr, "screens: cannot lay out a program folder from %s\n", HARBROOK_BIN_DIR);
        return 1;
    }
    // A filled store: its database, with the key file and key settings its
    // passwords were stored under.
    for (const char *file : {"Quayhold.db", "DESetup.xml", "CipherKeys.ini"}) {
        if (store.isEmpty())
            break;
        const QString from = store + QLatin1Char('/') + QLatin1String(file);
        const QString to = folder.path() + QLatin1Char('/') + QLatin1String(file);
        if (QFile::exists(from) && ((!QFile::remove(to) && QFile::exists(to)) || !QFile::copy(from, to))) {
            std::fprintf(stderr, "screens: cannot take %s\n", qPrintable(from));
            return 1;
        }
    }
    // The first window opens on the first-run guide, in the chosen language.
    QFile setup(folder.path() + QStringLiteral("/setup.xml"));
    if (setup.open(QIODevice::ReadWrite)) {
        QByteArray text = setup.readAll();
        setSetting(text, "FirstStart", store.isEmpty() ? "0" : "1");
        setSetting(text, "Translator", chinese ? "1" : "0");
        setup.resize(0);
        setup.write(text);
        setup.close();
    }
    setenv("HARBROOK_APP_DIR", folder.path().toUtf8().constData(), 1);
    setenv("HARBROOK_DRIVES", ("D=" + folder.path() + "/disk").toUtf8().constData(), 1);
    setenv("HARBROOK_STORAGE_RESERVE_MB", "0", 1);
    setenv("HARBROOK_SINGLE_INSTANCE", "0", 1);
    setenv("HARBROOK_BIN_DIR", HARBROOK_BIN_DIR, 1);
    if (!QDir().mkpath(g_out)) {
        std::fprintf(stderr, "screens: cannot create %s\n", qPrintable(g_out));
        return 1;
    }

    vel::ToolApplicationHull *hull = vel::ToolApplicationHull::instance();
    hull->initialize(argc, argv, QStringLiteral("setup.xml"), QStringLiteral("Quayhold"), true);
    if (!hull->startApp()) {
        std::fprintf(stderr, "screens: the framework refused to start\n");
        hull->endApplication();
        return 1;
    }
    // Questions and busy dialogs answer themselves, so nothing waits for a hand.
    velui::testing::enable(true);
    velui::testing::setBusyTimeout(20000);

    harbrook_test::RecorderSim sim(scenario());
    if (!sim.ok()) {
        std::fprintf(stderr, "screens: recorder-sim did not start: %s\n", sim.error().c_str());
        hull->endApplication();
        return 1;
    }

    // The sample, stored under the key file's key as the window reads it.
    initCipherKeyFile();
    SYSTEM_CONFIG config;
    g_systemConfig->load();
    g_systemConfig->get(&config);
    std::memset(config.Disk, 0, sizeof config.Disk);
    config.Disk[0] = 'D';
    config.DiskMode = 1;
    config.ReconnetNum = 1;
    g_systemConfig->set(config);
    if (store.isEmpty()) {
        KVX_Init();
        const int gate = addDevice("Gate NVR", sim.address("demo-nvr"), sim.port("demo-nvr"), "Demo2468", 1024);
        const int yard = addDevice("Yard", sim.address("yard"), sim.port("yard"), "Yard2468", -1);
        const int lobby = addDevice("Lobby", sim.address("lobby"), sim.port("lobby"), "Lobby2468", -1);
        KVX_Cleanup();
        // From now on the lobby recorder refuses the account.
        sim.command("fault lobby locked=1");
        const int silent = addSilentDevice("Old recorder");
        addEarlierDevice("Side door");
        addPlans(gate, yard, silent);
        addLockedPlan(lobby);
        g_spareAddress = QString::fromStdString(sim.address("spare"));
        g_sparePort = sim.port("spare");
        guideScreens();
    } else {
        addStorePlan();
    }
    windowScreens();

    velui::testing::enable(false);
    hull->distory();
    // The application goes before main returns, as in the program.
    hull->endApplication();
    std::printf("%d screens in %s\n", g_saved, qPrintable(g_out));
    return g_saved > 0 ? 0 : 1;
}
