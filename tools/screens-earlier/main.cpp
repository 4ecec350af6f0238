// screens-earlier: renders the earlier build's main window, each of its pages
// and panels, with sample devices, a sample plan, log rows and error rows,
// into PNG files for review.
//
//   screens-earlier [--chinese] [--store FOLDER] [output folder]
//                   (default output: "screens-earlier", with --chinese
//                   "screens-earlier/zh")
//
// --chinese sets "Translator" 1 in the copy of "setup.xml", so the pages come
// up in Chinese as the program does (a CJK font must be installed).
// --store takes a copy of that program folder (for example one that
// tools/scale-fill filled) instead of the sample data.
//
// It works on a temporary copy of the program folder it lies in (the shipped
// database, the key settings, "setup.xml", the skin plug-in), with drive D in
// a temporary folder, so nothing of the build or of the machine changes. The
// sample devices lie on loopback ports where nothing listens: their logins
// fail at once and the channel cards show no thumbnail (unless something of
// the machine listens on port 8000 there).
#include "config/ConfigMainPage.h"
#include "config/ConfigWidget.h"
#include "datacenter/DataCenter.h"
#include "database/DeviceDao.h"
#include "device/AddChannelWidget.h"
#include "device/AddDeviceWidget.h"
#include "device/BaseRightPushWidget.h"
#include "device/ChannelShowMoreInfo.h"
#include "device/DeviceListWidget.h"
#include "device/DeviceListView.h"
#include "frame/ToolWidget.h"
#include "log/LogTable.h"
#include "mainwindow/Harbrook.h"
#include "records/ErrorMessageWidget.h"
#include "records/LogSearchMainPage.h"
#include "records/LogSearchWidget.h"
#include "utils/utils.h"

#include <velui_inputs.h>

#include <QAbstractButton>
#include <framework/ToolApplicationHull.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

QTextStream out(stdout);

// Runs the event loop until done() holds or the time is up.
bool waitFor(const std::function<bool()> &done, int ms = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void settle(int ms = 300)
{
    waitFor([] { return false; }, ms);
}

bool copyInto(const QString &from, const QString &folder, const QString &name)
{
    const QString target = folder + QLatin1Char('/') + name;
    if (!QFile::copy(from + QLatin1Char('/') + name, target))
        return false;
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

// Two recorders and a camera on loopback, a scheduled plan over three of
// their channels, and log rows of both kinds.
bool writeSampleData()
{
    struct Sample {
        const char *name, *address;
        int port, analog, ip;
    };
    const Sample samples[] = {
        {"Gate NVR", "127.0.0.1", 8000, 4, 2},
        {"Store room", "127.0.0.2", 8000, 8, 0},
        {"Yard camera", "127.0.0.3", 8000, 1, 0},
    };
    bool ok = true;
    int slot = 0;
    for (const Sample &s : samples) {
        DEVICE_INFO device;
        device.DeviceID = slot;
        device.IsUsed = 1;
        copyTextCut(device.DeviceIP, s.address);
        copyTextCut(device.DeviceName, s.name);
        copyTextCut(device.Username, "admin");
        copyTextCut(device.Password, "sample");
        device.Port = static_cast<uint16_t>(s.port);
        device.ChannelCount = static_cast<int16_t>(s.analog + s.ip);
        device.StartIP = s.ip ? static_cast<int16_t>(33) : static_cast<int16_t>(-1);
        for (int i = 0; i < device.ChannelCount; ++i) {
            CHANNEL_INFO &channel = device.Channels[i];
            channel.DeviceID = static_cast<int16_t>(slot);
            channel.IsIP = i >= s.analog;
            channel.CameraIndex = static_cast<int16_t>(channel.IsIP ? 33 + i - s.analog : i + 1);
        }
        ok = insertDevice(slot, device) && ok;
        ++slot;
    }

    struct Row {
        int minutes, type, subType;
        const char *contents;
    };
    const Row rows[] = {
        {0, 1, 1, "Open Software"},
        {2, 1, 5, "Plan Night copy started"},
        {9, 2, 10, "Login to 127.0.0.2:8000 failed"},
        {15, 2, 8, "Device Gate NVR reconnected"},
        {31, 1, 3, "Start Backup"},
        {47, 2, 9, "Writing to drive D failed"},
    };
    const QDateTime base(QDate::currentDate(), QTime(8, 0));
    for (const Row &r : rows) {
        LOG_INFO info;
        info.LogTime = base.addSecs(60 * r.minutes).toSecsSinceEpoch();
        info.LogType = r.type;
        info.LogSubType = r.subType;
        copyTextCut(info.LogContents, r.contents);
        ok = insertLogRow(info) && ok;
    }
    return ok;
}

// The plan, written through the data store as the plan page writes it.
bool addSamplePlan()
{
    GROUP_INFO plan;
    plan.IsUsed = 1;
    copyTextCut(plan.GroupName, "Night copy");
    const int pairs[][2] = {{0, 1}, {0, 2}, {1, 3}};
    int n = 0;
    for (const auto &pair : pairs) {
        plan.Channels[n].DeviceID = static_cast<int16_t>(pair[0]);
        plan.Channels[n].CameraIndex = static_cast<int16_t>(pair[1]);
        ++n;
    }
    for (int day = 0; day < WEEKDAY_SCHEDULE_NUM; ++day) {
        WEEKDAY_SCHEDULE &row = plan.Schedule[day];
        row.GroupID = 0;
        row.Weekday = static_cast<int16_t>(day);
        row.IsEanbel = day == 0 ? 1 : 0;
        row.TaskStartTime = {1, 30, 0};
        row.Duration = 7200;
    }
    return g_dataCenter->addGroup(plan, 0) == 0;
}

class Shooter
{
public:
    Shooter(Harbrook &window, const QString &folder) : m_window(window), m_folder(folder) {}

    void shoot(const QString &name)
    {
        settle();
        const QString path = m_folder + QLatin1Char('/') + name + QStringLiteral(".png");
        if (m_window.grab().save(path))
            out << path << "\n";
        else
            out << "cannot write " << path << "\n", m_failed = true;
        out.flush();
    }
    bool failed() const { return m_failed; }

private:
    Harbrook &m_window;
    QString m_folder;
    bool m_failed = false;
};

void clickChild(QWidget *root, const char *name)
{
    if (auto *button = root->findChild<QAbstractButton *>(QString::fromLatin1(name)))
        button->click();
}

int run(const QString &folder)
{
    Harbrook window;
    window.resize(1280, 800);
    window.show();
    Shooter shooter(window, folder);
    shooter.shoot(QStringLiteral("earlier-home"));

    // The error panel, raised, with rows of both kinds.
    if (auto *errors = qobject_cast<ErrorMessageWidget *>(window.errorPanel())) {
        errors->onError(QStringLiteral("127.0.0.1"), 8000, 1, 2, 3, 7);
        errors->onError(QStringLiteral("127.0.0.10"), 8001, 1, 2, -1, 7);
        errors->onOstrandError(QStringLiteral("127.0.0.2"), 8000, 1, 1, 4);
        clickChild(errors, "m_ctrlBtn");
        shooter.shoot(QStringLiteral("earlier-error-panel"));
        clickChild(errors, "m_ctrlBtn");
        settle();
    }

    const struct {
        Harbrook::Page page;
        const char *name;
    } pages[] = {
        {Harbrook::ImmediateBackupPage, "earlier-immediate-backup"},
        {Harbrook::PlanBackupPage, "earlier-plan-backup"},
        {Harbrook::RecordSearchPage, "earlier-record-search"},
        {Harbrook::LogSearchPage, "earlier-log-search"},
        {Harbrook::DeviceManagementPage, "earlier-device-management"},
        {Harbrook::ConfigurationPage, "earlier-config-basic"},
    };
    for (const auto &p : pages) {
        ToolWidget *page = window.page(p.page);
        if (!page) {
            out << "no page " << p.name << "\n";
            continue;
        }
        window.onShowWidget(p.page);
        if (auto *log = qobject_cast<LogSearchWidget *>(page)) {
            // Today's rows, through the log thread as a user's search.
            page->findChild<velui::RangeDateTimeEdit *>(QStringLiteral("m_dateEdit"))
                ->setDateTimeRange(QDateTime(QDate::currentDate(), QTime(0, 0)),
                                   QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
            clickChild(page, "searchBtn");
            QAbstractItemModel *rows = log->mainPage()->view()->model();
            waitFor([rows] { return rows->rowCount() > 0; });
        }
        shooter.shoot(QString::fromLatin1(p.name));
        if (auto *config = qobject_cast<ConfigWidget *>(page)) {
            for (const char *name : {"earlier-config-disk", "earlier-config-email"}) {
                config->mainPage()->showNextPage();
                settle(600);
                shooter.shoot(QString::fromLatin1(name));
            }
        }
        if (p.page == Harbrook::DeviceManagementPage) {
            clickChild(page, "m_addBtn");
            shooter.shoot(QStringLiteral("earlier-add-device-panel"));
            window.slidePanelOut(window.addDevicePanel());
            settle();
        }
        clickChild(page, "m_homeBtn");
        settle();
    }

    // The two panels of the plan page, opened over the home page.
    // The picker with the first device's channels, then with every device's.
    window.onShowAddChannelWidget();
    window.channelPicker()->deviceList()->listWidget()->setCurrentRow(1);
    shooter.shoot(QStringLiteral("earlier-channel-picker"));
    window.channelPicker()->deviceList()->listWidget()->setCurrentRow(0);
    shooter.shoot(QStringLiteral("earlier-channel-picker-all"));
    window.onCloseAddChannel();
    settle();

    GROUP_INFO plans[MAX_GROUP_NUM];
    g_dataCenter->copyGroups(plans);
    window.planChannels()->setPlanData(plans);
    window.planChannels()->setCurrentPlan(0);
    window.planChannels()->showChannels();
    window.slidePanelIn(window.planChannelsPanel());
    shooter.shoot(QStringLiteral("earlier-plan-channels"));
    window.slidePanelOut(window.planChannelsPanel());
    settle();
    window.planChannels()->setPlanData(nullptr);
    return shooter.failed() ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir root;
    if (!root.isValid()) {
        std::fprintf(stderr, "screens-earlier: no temporary folder\n");
        return 1;
    }
    // The program folder and the drives before anything reads them.
    const QString binDir = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
    const QString programFolder = root.filePath(QStringLiteral("program"));
    const QString drive = root.filePath(QStringLiteral("drive D"));
    QDir().mkpath(programFolder);
    QDir().mkpath(drive);
    bool chinese = false;
    QString folder = QStringLiteral("screens-earlier");
    QString store;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--chinese") == 0) {
            chinese = true;
            folder = QStringLiteral("screens-earlier/zh");
        }
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--store") == 0 && i + 1 < argc)
            store = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--chinese") != 0)
            folder = QString::fromLocal8Bit(argv[i]);
    }
    const QString from = store.isEmpty() ? binDir : store;
    for (const char *name : {"Quayhold.db", "CipherKeys.ini", "setup.xml"}) {
        if (!copyInto(from, programFolder, QString::fromLatin1(name))) {
            std::fprintf(stderr, "screens-earlier: %s not found in %s\n", name, qPrintable(from));
            return 1;
        }
    }
    if (chinese) {
        QFile setup(programFolder + QStringLiteral("/setup.xml"));
        QByteArray text;
        if (setup.open(QIODevice::ReadOnly))
            text = setup.readAll();
        setup.close();
        const int from = text.indexOf("<Translator>");
        const int start = text.indexOf("<Value>", from);
        const int end = text.indexOf("</Value>", start);
        if (from < 0 || start < from || end < start || !setup.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "screens-earlier: setup.xml holds no language setting\n");
            return 1;
        }
        setup.write(text.replace(start + 7, end - start - 7, "1"));
        setup.close();
    }
    QFile::link(binDir + QStringLiteral("/translations"), programFolder + QStringLiteral("/translations"));
    ::setenv("HARBROOK_APP_DIR", programFolder.toUtf8().constData(), 1);
    ::setenv("HARBROOK_DRIVES", ("D=" + drive).toUtf8().constData(), 1);
    ::setenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toUtf8().constData(), 1);

    QApplication app(argc, argv);
    QPluginLoader skin(binDir + QStringLiteral("/libTapestra.so"));
    if (!skin.load()) {
        std::fprintf(stderr, "screens-earlier: %s\n", qPrintable(skin.errorString()));
        return 1;
    }
    // The language of "setup.xml", installed as the program's start does it.
    vel::ToolApplicationHull::instance()->initialize(argc, argv, QStringLiteral("setup.xml"),
                                                     QStringLiteral("Quayhold"), false);
    QDir().mkpath(folder);

    if (store.isEmpty() && (!writeSampleData() || !addSamplePlan())) {
        std::fprintf(stderr, "screens-earlier: the sample data could not be written\n");
        return 1;
    }
    return run(folder);
}
