#include "Harbrook.h"

#include "config/ConfigWidget.h"
#include "datacenter/DataCenter.h"
#include "device/AddChannelWidget.h"
#include "device/AddDeviceWidget.h"
#include "device/BaseRightPushWidget.h"
#include "device/ChannelShowMoreInfo.h"
#include "device/DeviceManagementWidget.h"
#include "frame/ToolBar.h"
#include "frame/ToolWidget.h"
#include "plan/ImmediateBackupWidget.h"
#include "plan/PlanBackupWidget.h"
#include "running/PlanWidget.h"
#include "settings/settings.h"
#include "ui_Harbrook.h"
#include "utils/utils.h"

#include <korvaux.h>
#include <korvex.h>
#include <core/velui_core.h>
#include <widgets/ConnectReport.h>

#include <QDir>
#include <QGridLayout>
#include <QPropertyAnimation>

namespace {

const char kStyleFolder[] = ":/Quayhold/Qss/Quayhold/";
const char kWindowIcon[] = ":/Tapestra/Harbrook/Images/Harbrook/logo.png";

} // namespace

Harbrook::Harbrook(QWidget* parent)
    : velui::ToolMainWindow(parent)
    , m_ui(new Ui::Harbrook)
{
    // The form's layout is the content layout under the toolkit's title bar
    // (a main window keeps a layout of its own); the window itself takes the
    // form's name, size and title.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Harbrook"));
    resize(785, 368);
    m_ui->setupUi(getSetupUiWidget());
    setWindowTitle(tr("Harbrook"));

    KVU_Init();
    KVX_Init();

    // The program folder first: the database is found through it.
    getExeDir();
    g_dataCenter->loadTaskLists();
    g_dataCenter->loadFromDatabase();
    g_systemConfig->load();
    g_mailConfig->load();

    initUi();
    initConnection();
}

Harbrook::~Harbrook()
{
    KVX_Cleanup();
    KVU_Fini();
    delete m_ui;
}

void Harbrook::initUi()
{
    setAppTitle(tr("Harbrook Tool"));
    setAppIcon(QString::fromLatin1(kWindowIcon));

    m_toolBar = new ToolBar(this);
    m_toolBar->setFixedHeight(kToolBarHeight);
    auto *home = new PlanWidget(this);

    m_slideAnimation = new QPropertyAnimation(this);
    m_slideAnimation->setPropertyName("pos");

    setPage(PlanBackupPage, new PlanBackupWidget(this));
    setPage(DeviceManagementPage, new DeviceManagementWidget(this));
    setPage(ImmediateBackupPage, new ImmediateBackupWidget(this));

    // Row 0 the tool bar, row 1 the home page, which takes the height left.
    m_layout = m_ui->gridLayout_3;
    m_layout->addWidget(m_toolBar, 0, 0);
    m_layout->setRowStretch(1, 1);
    setHomePage(home);

    m_addDevicePanel = new AddDeviceWidget(this);
    m_addDevicePanel->hide();
    m_channelPanel = new BaseRightPushWidget(this);
    m_channelPicker = new AddChannelWidget(m_channelPanel);
    m_channelPanel->addMainWidget(m_channelPicker);
    m_channelPanel->hide();
    m_planChannelsPanel = new BaseRightPushWidget(this);
    m_planChannels = new ChannelShowMoreInfo(m_planChannelsPanel);
    m_planChannelsPanel->addMainWidget(m_planChannels);
    m_planChannelsPanel->hide();

    QString styleSheet;
    const QDir styles(QString::fromLatin1(kStyleFolder));
    for (const QString& name : styles.entryList(QDir::Files, QDir::Unsorted))
        styleSheet += velui::File::ReadAll(styles.filePath(name));
    setStyleSheet(styleSheet);
    home->startBackup();

    setPage(ConfigurationPage, new ConfigWidget(this));
}

void Harbrook::initConnection()
{
    HARBROOK_CHECK_CONNECT(connect(m_toolBar, SIGNAL(signalShowWidget(int)), this, SLOT(onShowWidget(int))));
    // The toolkit's close button leaves closing to the window: the earlier
    // window closes without asking.
    HARBROOK_CHECK_CONNECT(connect(winTitle(), SIGNAL(signalCloseApp()), this, SLOT(close())));
}

// ---------------------------------------------------------------------------
// Page set-up

void Harbrook::setPage(Page type, ToolWidget* page)
{
    if (!page || type < 0 || type >= PageCount)
        return;
    m_pages[type] = page;
    page->hide();
    HARBROOK_CHECK_CONNECT(connect(page, SIGNAL(signalHomePage()), this, SLOT(onHomePage())));
}

ToolWidget* Harbrook::page(Page type) const
{
    return type >= 0 && type < PageCount ? m_pages[type] : nullptr;
}

void Harbrook::setErrorPanel(QWidget* panel)
{
    m_errorPanel = panel;
}

void Harbrook::setHomePage(QWidget* home)
{
    if (home)
        m_layout->addWidget(home, 1, 0);
}

// ---------------------------------------------------------------------------
// Slides

void Harbrook::slide(const QPoint& start, const QPoint& end, QWidget* target, int duration)
{
    if (!target || duration < 0)
        return;
    // The one animation cannot change its target while it runs: stop it,
    // which leaves the widget it moved where it is.
    m_slideAnimation->stop();
    m_slideAnimation->setTargetObject(target);
    m_slideAnimation->setStartValue(start);
    m_slideAnimation->setEndValue(end);
    m_slideAnimation->setDuration(duration);
    m_slideAnimation->start();
}

void Harbrook::slidePageIn(QWidget* page)
{
    if (!page)
        return;
    const int t = winTitle()->height();
    page->resize(width() - 2, height() - t);
    page->show();
    slide(QPoint(width(), t), QPoint(1, t), page, kSlideDuration);
}

void Harbrook::slidePageOut(QWidget* page)
{
    if (!page)
        return;
    const int t = winTitle()->height();
    page->resize(width() - 2, height() - t);
    slide(QPoint(1, t), QPoint(width(), t), page, kSlideDuration);
}

void Harbrook::slidePanelIn(QWidget* panel)
{
    if (!panel)
        return;
    const int t = winTitle()->height();
    panel->resize(kPanelWidth, height() - t);
    setCover(true);
    panel->show();
    panel->raise();
    slide(QPoint(width(), t), QPoint(width() - kPanelWidth, t), panel, kSlideDuration);
}

void Harbrook::slidePanelOut(QWidget* panel)
{
    if (!panel)
        return;
    const int t = winTitle()->height();
    panel->resize(kPanelWidth, height() - t);
    setCover(false);
    panel->show();
    panel->raise();
    slide(QPoint(width() - kPanelWidth, t), QPoint(width(), t), panel, kSlideDuration);
}

void Harbrook::slideErrorPanel(bool up)
{
    if (!m_errorPanel)
        return;
    const int h = height();
    const int expanded = (h - winTitle()->height() - m_toolBar->height()) / 2;
    m_errorPanel->resize(width() - 2, expanded);
    const QPoint collapsed(1, h - kCollapsedErrorHeight);
    const QPoint raised(1, h - expanded);
    if (up) {
        m_errorPanel->show();
        slide(collapsed, raised, m_errorPanel, kSlideDuration);
    } else {
        slide(raised, collapsed, m_errorPanel, kSlideDuration);
    }
}

// ---------------------------------------------------------------------------
// Slots

void Harbrook::onShowWidget(int type)
{
    for (ToolWidget* page : m_pages)
        if (page)
            page->hide();
    if (m_errorPanel)
        m_errorPanel->hide();
    if (type >= 0 && type < PageCount)
        slidePageIn(m_pages[type]);
}

void Harbrook::onHomePage()
{
    slidePageOut(qobject_cast<QWidget*>(sender()));
    if (m_errorPanel)
        m_errorPanel->show();
}

void Harbrook::onHideRightPushWidget()
{
    slidePanelOut(qobject_cast<QWidget*>(sender()));
}

void Harbrook::onPopupErrWidget(bool flag)
{
    slideErrorPanel(flag);
}
