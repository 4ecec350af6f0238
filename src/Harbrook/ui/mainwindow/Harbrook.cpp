// The main window's start-up, shut-down, user interface and window events.
#include "mainwindow/Harbrook.h"

#include "ui_Harbrook.h"

#include "cipher/KeyFileConfig.h"
#include "config/ConfigWidget.h"
#include "config/ConfigureManager.h"
#include "database/DeviceDao.h"
#include "datacenter/DataCenter.h"
#include "db/CSQLite3DB.h"
#include "device/AddDeviceWidget.h"
#include "device/AddPlanChannel.h"
#include "device/DeviceManagementWidget.h"
#include "device/ModifyDeviceWidget.h"
#include "frame/AboutDialog.h"
#include "frame/ToolBar.h"
#include "guide/GuideWidget.h"
#include "log/LogThreads.h"
#include "log/OperationLog.h"
#include "plan/ImmediateBackupWidget.h"
#include "plan/PlanBackupWidget.h"
#include "records/ErrorMessageWidget.h"
#include "records/LogSearchWidget.h"
#include "records/VideoRetrievalWidget.h"
#include "running/ChannelShowMoreWidget.h"
#include "running/PlanWidget.h"
#include "settings/settings.h"
#include "storage/StorageSetup.h"
#include "utils/utils.h"
#include "watchdog/CWatchDogModel.h"
#include "widgets/StartFailure.h"

#include <core/velui_core.h>
#include <korvaux.h>
#include <korvex.h>
#include <velui_dialogs.h>

#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QResizeEvent>

namespace {

const char kWindowIcon[] = ":/Tapestra/Harbrook/Images/Harbrook/logo.png";
const char kStyleFolder[] = ":/Quayhold/Qss/Quayhold/";

} // namespace

QString Harbrook::iconPath(const char* name)
{
    return QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/") + QLatin1String(name);
}

// ---------------------------------------------------------------------------
// Start-up

Harbrook::Harbrook(QWidget* parent)
    : velui::ToolMainWindow(parent)
    , m_logSearchThread(nullptr)
    , m_ui(new Ui::Harbrook)
{
    m_logSearchThread = new LogSearchToShowThread(this);
    // The form names and titles the window; the content goes into the
    // toolkit's content widget (initUi).
    m_ui->setupUi(this);

    KVU_Init();
    KVX_Init();

    // The database is checked before anything is written: a start that
    // stops here leaves every file as it was.
    if (!checkDatabase() || !initKeyFile() || !initManagers())
        return;

    // The set-up reads each backup folder and its journal of temporary files,
    // never the camera folders, so its time does not grow with the disk's
    // recordings. It runs while the pages are built (none of them uses the
    // storage) and is waited for before the first run starts (initUi).
    m_storageSetup = std::async(std::launch::async, [] { return createStorage(onStorageWriteError); });
    m_storageMade = true;

    initUi();
    initConnection();

    m_watchDog = new CWatchDogModel;
    m_watchDog->start();
}

void Harbrook::failStart(const QString& message)
{
    m_startError = message;
    showStartFailure(message);
}

bool Harbrook::checkDatabase()
{
    const QString error = databaseStartError();
    if (error.isEmpty())
        return true;
    failStart(error);
    return false;
}

bool Harbrook::initKeyFile()
{
    // What the key-file start-up reports for the operation log is held back
    // until the outcome is known: a start that stops writes nothing.
    QStringList reports;
    setKeyFileExceptionLogger([&reports](const QString& text) { reports << text; });
    // The secrets already stored decide whether a missing key file may be
    // made anew and whether the key file fits them.
    std::vector<std::string> storedSecrets;
    selectStoredSecrets(storedSecrets);
    const KeyFileStartup startup = initCipherKeyFile(*KeyFileConfig::instance(), storedSecrets);
    setKeyFileExceptionLogger(
        [](const QString& text) { writeLog(LOG_TYPE_EXCEPTION, LOG_SUB_KEY_FILE, text); });

    if (startup.status == KeyFileStatus::Unreadable) {
        failStart(tr("The key file %1 cannot be read, so the stored passwords cannot be used. Restore it from a "
                     "copy, then start the program again.")
                      .arg(QDir::toNativeSeparators(startup.failedFile)));
        return false;
    }
    if (startup.status == KeyFileStatus::Missing) {
        failStart(tr("The key file %1 is missing, but the stored passwords need it. Restore it from a copy, then "
                     "start the program again.")
                      .arg(QDir::toNativeSeparators(startup.failedFile)));
        return false;
    }
    if (startup.status == KeyFileStatus::NotMatching) {
        failStart(tr("The key file %1 does not fit the stored passwords. Restore it from a copy, then start the "
                     "program again.")
                      .arg(QDir::toNativeSeparators(startup.failedFile)));
        return false;
    }
    // A key file that could not be made leaves the default key in force; the
    // program runs on and the log says why.
    for (const QString& text : reports)
        writeLog(LOG_TYPE_EXCEPTION, LOG_SUB_KEY_FILE, text);
    return true;
}

bool Harbrook::initManagers()
{
    // The program folder, through which the database layer found its file.
    getExeDir();
    const bool listsRead = g_dataCenter->loadTaskLists();
    const bool storeRead = g_dataCenter->loadFromDatabase() == 0;
    const bool settingsRead = g_systemConfig->load() && g_mailConfig->load();
    if (listsRead && storeRead && settingsRead)
        return true;
    const QString path = QString::fromStdString(CSQLite3DB::instance()->path());
    failStart(tr("The database %1 cannot be read completely. Restore it from a copy, then start the program "
                 "again.")
                  .arg(QDir::toNativeSeparators(path)));
    return false;
}

void Harbrook::initUi()
{
    setAppTitle(tr("Harbrook Tool"));
    setAppIcon(QLatin1String(kWindowIcon));

    m_toolBar = new ToolBar(this);
    m_toolBar->setFixedHeight(kToolBarHeight);
    m_planWidget = new PlanWidget(this);

    m_posAnimation = new QPropertyAnimation(this);
    m_posAnimation->setPropertyName("pos");

    m_planBackupWidget = new PlanBackupWidget(this);
    m_videoRetrievalWidget = new VideoRetrievalWidget(this);
    m_deviceManagementWidget = new DeviceManagementWidget(this);
    m_logSearchWidget = new LogSearchWidget(this);
    m_immediateBackupWidget = new ImmediateBackupWidget(this);
    m_configWidget = new ConfigWidget(this);
    m_pageWidgets = {m_planBackupWidget, m_videoRetrievalWidget, m_deviceManagementWidget,
                     m_logSearchWidget,  m_immediateBackupWidget, m_configWidget};
    for (QWidget* page : m_pageWidgets)
        page->hide();

    m_errorMessageWidget = new ErrorMessageWidget(this);
    m_errorMessageWidget->hide();

    m_bottomLine = new QWidget(this);
    m_bottomLine->setStyleSheet(QStringLiteral("background: #000000"));
    m_bottomLine->setFixedSize(width(), 1);
    m_bottomLine->move(0, height() - 1);
    m_bottomLine->raise();

    QWidget* content = getSetupUiWidget();
    content->setContentsMargins(0, 0, 0, 0);
    m_centralLayout = new QGridLayout(content);
    m_centralLayout->setSpacing(0);
    m_centralLayout->setContentsMargins(0, 0, 0, 0);
    m_centralLayout->addWidget(m_toolBar, 0, 0);
    m_centralLayout->addWidget(m_planWidget, 1, 0);

    m_addDeviceWidget = new AddDeviceWidget(this);
    m_modifyDeviceWidget = new ModifyDeviceWidget(this);
    m_addPlanChannel = new AddPlanChannel(this);
    m_channelShowMoreWidget = new ChannelShowMoreWidget(this);
    m_rightPushWidgets = {m_addDeviceWidget, m_modifyDeviceWidget, m_addPlanChannel, m_channelShowMoreWidget};
    for (QWidget* panel : m_rightPushWidgets)
        panel->hide();

    m_aboutDialog = new AboutDialog(this);

    // Every sheet of the program's style folder, in the resource system's order.
    QString styleSheet;
    const QDir styles(QString::fromLatin1(kStyleFolder));
    for (const QString& name : styles.entryList(QDir::Files, QDir::Unsorted))
        styleSheet += velui::File::ReadAll(styles.filePath(name));
    setStyleSheet(styleSheet);

    finishStorageSetup();
    m_planWidget->startBackup();

    // The first-run guide, once: "FirstStart" 0 shows it and is set to 1; a
    // missing key shows nothing and writes nothing.
    vel::ConfigureManager* config = vel::ConfigureManager::instance();
    config->loadXML(velui::GetTargetPathFile(QStringLiteral("setup.xml")));
    const vel::Configure* firstStart = config->findConfigure(vel::ConfigureManager::FirstStart);
    if (firstStart && firstStart->value().trimmed().toInt() == 0) {
        showGuideWidget();
        config->setValue(vel::ConfigureManager::FirstStart, QStringLiteral("1"));
    }

    setMinimumSize(1024, 720);
}

void Harbrook::finishStorageSetup()
{
    if (!m_storageSetup.valid())
        return;
    if (m_storageSetup.get() != 0)
        velui::TipDialogWithButtom::showWarnMessageInfo(iconPath("tip.png"), tr("Create Storage Error!"), this);
}

void Harbrook::showGuideWidget()
{
    if (!m_guideWidget)
        m_guideWidget = new GuideWidget;
    // Below the home view in the content widget, which becomes its parent.
    m_centralLayout->addWidget(m_guideWidget, m_centralLayout->rowCount(), 0);
    m_guideWidget->show();
    m_toolBar->hide();
    m_planWidget->hide();
    m_isHomePage = false;
}

// ---------------------------------------------------------------------------
// Shut-down

Harbrook::~Harbrook()
{
    if (isStarted()) {
        // Nothing may reach the window's slots while its parts go.
        const QObject* senders[] = {m_toolBar,         m_planWidget,           m_planBackupWidget,
                                    m_videoRetrievalWidget, m_deviceManagementWidget, m_logSearchWidget,
                                    m_immediateBackupWidget, m_configWidget,
                                    m_addDeviceWidget, m_modifyDeviceWidget,   m_errorMessageWidget,
                                    m_addPlanChannel,  m_channelShowMoreWidget, m_aboutDialog,
                                    m_guideWidget,     m_logSearchThread,       winTitle()};
        for (const QObject* sender : senders) {
            if (sender)
                QObject::disconnect(sender, nullptr, this, nullptr);
        }
        m_posAnimation->stop();
        // The thumbnail loaders of the channel panels end before anything
        // else, so that no picture request uses a device on the way down.
        m_addPlanChannel->stopLoading();
        m_channelShowMoreWidget->stopLoading();

        // The running-backup panel stops its schedulers, runs and control
        // threads; then the guide, the pages and the panels go, and with them
        // their threads (device imports, thumbnails, log export, copies).
        const auto drop = [](auto*& part) {
            delete part;
            part = nullptr;
        };
        drop(m_planWidget);
        drop(m_guideWidget);
        m_pageWidgets.clear();
        m_rightPushWidgets.clear();
        drop(m_planBackupWidget);
        drop(m_videoRetrievalWidget);
        drop(m_deviceManagementWidget);
        drop(m_logSearchWidget);
        drop(m_immediateBackupWidget);
        drop(m_configWidget);
        drop(m_addDeviceWidget);
        drop(m_modifyDeviceWidget);
        drop(m_addPlanChannel);
        drop(m_channelShowMoreWidget);
        drop(m_errorMessageWidget);
        drop(m_aboutDialog);
    }
    if (m_logSearchThread)
        m_logSearchThread->wait();

    if (m_storageMade)
        releaseStorage();
    if (m_watchDog) {
        m_watchDog->stop();
        delete m_watchDog;
        m_watchDog = nullptr;
    }
    KVX_Cleanup();
    KVU_Fini();
    delete m_ui;
}

// ---------------------------------------------------------------------------
// Window events

QString Harbrook::versionText() const
{
    return m_aboutDialog ? m_aboutDialog->versionText() : QString();
}

QWidget* Harbrook::page(int type) const
{
    switch (type) {
    case ImmediateBackupPage:
        return m_immediateBackupWidget;
    case PlanBackupPage:
        return m_planBackupWidget;
    case RecordSearchPage:
        return m_videoRetrievalWidget;
    case LogSearchPage:
        return m_logSearchWidget;
    case DeviceManagementPage:
        return m_deviceManagementWidget;
    case ConfigurationPage:
        return m_configWidget;
    default:
        return nullptr;
    }
}

int Harbrook::titleHeight() const
{
    return winTitle() ? winTitle()->height() : 0;
}

void Harbrook::closeEvent(QCloseEvent* event)
{
    if (m_isClosing) {
        event->accept();
        return;
    }
    if (velui::TipDialogWithButtom::showMessageInfo(iconPath("confrim.png"), tr("Exit the Harbrook software?"),
                                                    this)
        == 1)
        event->accept();
    else
        event->ignore();
}

void Harbrook::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && m_aboutDialog)
        m_aboutDialog->onUserManual();
}

void Harbrook::resizeEvent(QResizeEvent* event)
{
    const int w = event->size().width();
    const int h = event->size().height();
    const int t = titleHeight();
    for (QWidget* page : m_pageWidgets)
        page->setFixedSize(w - 2, h - t);

    if (m_errorMessageWidget && m_toolBar) {
        const int half = (h - t - m_toolBar->height()) / 2;
        m_errorMessageWidget->resize(w - 2, half);
        int y = h + 2;
        if (m_errorMessageWidget->isSpread())
            y = h - half;
        else if (m_errorMessageWidget->hasError())
            y = h - kErrorStripHeight;
        m_errorMessageWidget->move(1, y);
    }

    const bool cover = covered();
    for (QWidget* panel : m_rightPushWidgets) {
        if (panel->isHidden())
            continue;
        if (cover) {
            panel->resize(kPanelWidth - 1, h - t - 1);
            panel->move(w - kPanelWidth, t);
        } else {
            panel->hide();
        }
    }

    if (m_bottomLine) {
        m_bottomLine->setFixedSize(w, 1);
        m_bottomLine->move(0, h - 1);
        m_bottomLine->setStyleSheet(QStringLiteral("background-color: black;"));
        m_bottomLine->raise();
    }
    velui::ToolMainWindow::resizeEvent(event);
}
