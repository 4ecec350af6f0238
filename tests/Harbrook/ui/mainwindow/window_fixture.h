#pragma once
// Support of the main window tests: a temporary program folder laid out as
// the build lays out its own (a copy of the shipped database, the build's key
// settings and key-file template, "setup.xml"), one backup drive, the skin,
// the toolkit's hook, and the real window, made and destroyed per test.
#include "file_content.h"
#include "../running/panel/panel_support.h"

#include "cipher/KeyFileConfig.h"
#include "config/ConfigureManager.h"
#include "device/AddDeviceWidget.h"
#include "device/AddModeWidget.h"
#include "device/SingleIPWidget.h"
#include "mainwindow/Harbrook.h"
#include "plan/PlanEditorPage.h"
#include "plan/PlanListWidget.h"
#include "plan/SetPlanNameWidget.h"
#include "utils/utils.h"
#include "widget_input.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QPluginLoader>
#include <QPropertyAnimation>
#include <QTest>

namespace windowtest {

using Kind = velui::testing::Kind;
using paneltest::logTexts;
using paneltest::rowCount;
using paneltest::runEvents;
using paneltest::waitUntil;

inline QString g_folder;

inline QString folderFile(const QString &name)
{
    return g_folder + QLatin1Char('/') + name;
}


// "setup.xml" as shipped, with FirstStart set to value (no FirstStart element
// at all for an empty value).
inline QByteArray setupXml(const char *firstStart)
{
    QByteArray text = readFile(QStringLiteral(HARBROOK_SOURCE_DIR "/src/common/config/setup.xml"));
    const int from = text.indexOf("    <FirstStart>");
    const int to = text.indexOf("</FirstStart>") + int(qstrlen("</FirstStart>\n"));
    if (from < 0 || to < from)
        return QByteArray();
    const QByteArray element =
        *firstStart ? QByteArray("    <FirstStart>\n        <Value>") + firstStart + "</Value>\n    </FirstStart>\n"
                    : QByteArray();
    return text.left(from) + element + text.mid(to);
}

template <class T>
T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The add-device panel's address form filled in as a user types it.
inline void enterDevice(AddDeviceWidget *panel, const QString &name, const QString &address, int port,
                        const QString &password)
{
    QWidget *form = panel->modeWidget()->addressForm();
    harbrook_test::typeInto(child<QLineEdit>(form, "editDeviceName"), name);
    harbrook_test::typeInto(child<QLineEdit>(form, "editIP"), address);
    harbrook_test::typeInto(child<QLineEdit>(form, "editPort"), QString::number(port));
    harbrook_test::typeInto(child<QLineEdit>(form, "editUserName"), QStringLiteral("admin"));
    harbrook_test::typeInto(child<QLineEdit>(form, "editPassword"), password);
}

// "Add Plan" on a plan editor's list, the name typed into the popup, OK.
inline void addPlan(PlanEditorPage *page, const QString &name)
{
    QTest::mouseClick(page->planList()->addButton(), Qt::LeftButton);
    SetPlanNameWidget *popup = page->planList()->addPopup();
    ASSERT_TRUE(popup->isVisible());
    QTest::keyClicks(popup->lineEdit(), name);
    QTest::mouseClick(child<QPushButton>(popup, "m_confirmBtn"), Qt::LeftButton);
    ASSERT_FALSE(popup->isVisible());
}

// The program folder of the whole executable. The window is made against it
// again and again; the database is opened once, here.
class ProgramFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_dir.reset(new QTemporaryDir);
        ASSERT_TRUE(m_dir->isValid());
        g_folder = m_dir->path();
        ASSERT_TRUE(harbrook_test::setUpProgramFolder(g_folder));
        ASSERT_TRUE(QFile::copy(QStringLiteral(HARBROOK_BIN_DIR "/CipherKeys.ini"), folderFile("CipherKeys.ini")));
        ASSERT_TRUE(QDir().mkpath(folderFile("maintain")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(HARBROOK_BIN_DIR "/maintain/DESetup.xml.benchmark"),
                                folderFile("maintain/DESetup.xml.benchmark")));
        ASSERT_TRUE(writeFile(folderFile("setup.xml"), setupXml("1")));
        ASSERT_TRUE(QDir().mkpath(folderFile("disk")));
        paneltest::ProgramFolder::s_disk = folderFile("disk");
        setenv("HARBROOK_DRIVES", ("D=" + folderFile("disk")).toUtf8().constData(), 1);
        setenv("HARBROOK_STORAGE_RESERVE_MB", "0", 1);
        setenv("HARBROOK_KVX_CONNECT_TIMEOUT_MS", "2000", 1);
        ASSERT_TRUE(CSQLite3DB::instance()->isOpen());
        CSQLite3DB::instance()->execDML("PRAGMA synchronous = OFF");
        ASSERT_TRUE(m_skin.load()) << qPrintable(m_skin.errorString());
        // The key of the key file, as every start installs it, so that the
        // passwords stored before a window is made read back the same.
        ASSERT_EQ(initCipherKeyFile().status, KeyFileStatus::Installed);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QPluginLoader m_skin{QStringLiteral(HARBROOK_BIN_DIR "/libTapestra.so")};
};

// The running-backup panel tests' readers of a stored recording and of what
// the simulator serves for it (drive D of the program folder).
struct Recordings : paneltest::PanelTest {
    using PanelTest::clearStore;
    using PanelTest::served;
    using PanelTest::setSettings;
    using PanelTest::sql;
    using PanelTest::storedFile;
};

class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearStore();
        setSettings([](SYSTEM_CONFIG &c) {
            std::memset(c.Disk, 0, sizeof c.Disk);
            c.Disk[0] = 'D';
            c.DiskMode = 1;
            c.ReconnetNum = 3;
            c.IsEnableEmail = 0;
            c.BackupParallelNumber = 4;
        });
        QDir(folderFile("disk/QuayholdBackup")).removeRecursively();
        ASSERT_TRUE(writeFile(folderFile("setup.xml"), setupXml("1")));
        velui::testing::enable(true);
        velui::testing::reset();
        velui::testing::setBusyTimeout(60000);
    }

    void TearDown() override
    {
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qrm::setClock(nullptr);
        velui::testing::reset();
        velui::testing::enable(false);
        clearStore();
    }

    // The store, the database and the settings, as the running-backup panel
    // tests set them.
    static void sql(const char *text) { Recordings::sql(text); }
    static void clearStore() { Recordings::clearStore(); }
    static void setSettings(const std::function<void(SYSTEM_CONFIG &)> &change) { Recordings::setSettings(change); }

    // The window, made (the whole start-up) and shown at 1280 x 800 on first use.
    Harbrook &window()
    {
        if (!m_window) {
            m_window.reset(new Harbrook);
            m_window->resize(1280, 800);
            m_window->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        }
        return *m_window;
    }

    // A clock 50 times faster than real time from the moment given, for the
    // engine's fixed waits and the schedules.
    void useFastClock(const QDateTime &from)
    {
        m_clock.reset(new qrm::FastClock(from.toMSecsSinceEpoch(), 50.0));
        qrm::setClock(m_clock.get());
    }

    // Waits until the window's slides have ended (a busy machine may take
    // longer than their 50 ms).
    void settle()
    {
        runEvents(60);
        if (!m_window)
            return;
        waitUntil([this] {
            for (const QPropertyAnimation *a : m_window->findChildren<QPropertyAnimation *>()) {
                if (a->state() == QAbstractAnimation::Running)
                    return false;
            }
            return true;
        }, 5000);
    }

    // A device of the data store at 127.0.0.1 (port 9000, nothing listens)
    // with cameras 1..cameras, stored in the database as the device page would.
    static int storeDevice(const char *name, int cameras = 4, const std::string &address = "127.0.0.1",
                           uint16_t port = 9000, const char *password = "pw")
    {
        DEVICE_INFO d;
        d.IsUsed = 1;
        copyTextCut(d.DeviceName, name);
        copyTextCut(d.DeviceIP, address.c_str());
        copyTextCut(d.Username, "admin");
        copyTextCut(d.Password, password);
        d.Port = port;
        d.ConnectMode = CONNECT_MODE_IP;
        d.ChannelCount = static_cast<int16_t>(cameras);
        for (int i = 0; i < cameras; ++i)
            d.Channels[i].CameraIndex = static_cast<int16_t>(i + 1);
        EXPECT_EQ(g_dataCenter->addDevice(d), DC_OK);
        return g_dataCenter->findDevice(name);
    }

    std::unique_ptr<qrm::FastClock> m_clock;
    std::unique_ptr<Harbrook> m_window;
};

} // namespace windowtest
