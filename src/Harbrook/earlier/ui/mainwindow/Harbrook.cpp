/*
 * Sets up the main window with its full pages and side panels, and moves them with one shared
 * animation. The constructor starts the libraries, loads the stored data, builds the widgets and
 * then connects them. Pages are kept by number and slide in over the home page; a page asks to
 * leave through signalHomePage, a side panel through its hide or OK signal. Channel edits work on
 * the plan page's own copy of the plans. Log searches run on a thread whose rows come back through
 * a queued signal.
 */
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
#include "records/ErrorMessageWidget.h"
#include "records/LogSearchToShowThread.h"
#include "records/LogSearchWidget.h"
#include "records/VideoRetrievalWidget.h"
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
    , m_logThread(new LogSearchToShowThread(this))
{
    // The form's layout is the content layout under the toolkit's title bar
    // (a main window keeps a layout of its own); the window itself takes the
    // form's name, size and title.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Harbrook"));
    resize(785, 368);
    m_ui->setupUi(getSetupUiWidget());
    setWindowTitle(tr("Harbrook"));

    // The destructor closes the two libraries in the reverse order.
    KVU_Init();
    KVX_Init();

    // The program folder first: the database is found through it.
    getExeDir();
    g_dataCenter->loadTaskLists();
    g_dataCenter->loadFromDatabase();
    g_systemConfig->load();
    g_mailConfig->load();

    // initUi creates the widgets that initConnection connects, so the two cannot be swapped.
    initUi();
    initConnection();
}

Harbrook::~Harbrook()
{
    // A search still running ends before its thread object goes.
    m_logThread->wait();
    // The pages and panels are children of the window and are deleted after this body, by the base
    // class's destructor, so their own destructors run with both libraries already closed.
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
    m_homePage = new PlanWidget(this);

    // One animation serves all the slides. It moves only the position, so each slide function sets
    // the size of its widget first, and slide sets the target.
    m_slideAnimation = new QPropertyAnimation(this);
    m_slideAnimation->setPropertyName("pos");

    m_planPage = new PlanBackupWidget(this);
    // The pages are put into no layout: slidePageIn gives them their size and place above the home
    // page.
    setPage(PlanBackupPage, m_planPage);
    setPage(RecordSearchPage, new VideoRetrievalWidget(this));
    m_devicePage = new DeviceManagementWidget(this);
    setPage(DeviceManagementPage, m_devicePage);
    m_logPage = new LogSearchWidget(this);
    setPage(LogSearchPage, m_logPage);
    setPage(ImmediateBackupPage, new ImmediateBackupWidget(this));
    setPage(ConfigurationPage, new ConfigWidget(this));

    // Collapsed in an 800-high window: 48 pixels of it show.
    auto *errorPanel = new ErrorMessageWidget(this);
    // Only a starting size and place: slideErrorPanel works both out again from the window's real
    // height.
    errorPanel->resize(1278, 356);
    errorPanel->move(1, 752);
    setErrorPanel(errorPanel);

    // Row 0 the tool bar, row 1 the home page, which takes the height left.
    m_layout = m_ui->gridLayout_3;
    m_layout->addWidget(m_toolBar, 0, 0);
    m_layout->setRowStretch(1, 1);
    setHomePage(m_homePage);

    m_addDevicePanel = new AddDeviceWidget(this);
    m_addDevicePanel->hide();
    // The push panel around the picker sends the OK and hide signals, and the window answers them,
    // not the picker.
    m_channelPanel = new BaseRightPushWidget(this);
    m_channelPicker = new AddChannelWidget(m_channelPanel);
    m_channelPanel->addMainWidget(m_channelPicker);
    m_channelPanel->setTitle(tr("Add Channel"));
    m_channelPanel->hide();
    m_planChannelsPanel = new BaseRightPushWidget(this);
    m_planChannels = new ChannelShowMoreInfo(m_planChannelsPanel);
    m_planChannelsPanel->addMainWidget(m_planChannels);
    m_planChannelsPanel->setTitle(tr("Channel Information"));
    m_planChannelsPanel->hide();

    QString styleSheet;
    const QDir styles(QString::fromLatin1(kStyleFolder));
    // The files are joined in the order the folder lists them, unsorted. Where two rules weigh the
    // same the later one wins, so no rule should count on its file's place.
    for (const QString& name : styles.entryList(QDir::Files, QDir::Unsorted))
        styleSheet += velui::File::ReadAll(styles.filePath(name));
    setStyleSheet(styleSheet);
    m_homePage->startBackup();
}

void Harbrook::initConnection()
{
    // The pages' signalHomePage are joined by setPage.
    HARBROOK_CHECK_CONNECT(connect(m_toolBar, SIGNAL(signalShowWidget(int)), this, SLOT(onShowWidget(int))));
    HARBROOK_CHECK_CONNECT(connect(m_devicePage, SIGNAL(signalAddDevice()), this, SLOT(onShowAddDeviceWidget())));
    HARBROOK_CHECK_CONNECT(connect(m_planPage, SIGNAL(signalAddChannel()), this, SLOT(onShowAddChannelWidget())));
    HARBROOK_CHECK_CONNECT(connect(m_planPage, SIGNAL(signalShowMore()), this, SLOT(onShowChannelMoreInfo())));
    HARBROOK_CHECK_CONNECT(
        connect(m_addDevicePanel, SIGNAL(signalHideWidget()), this, SLOT(onHideRightPushWidget())));
    HARBROOK_CHECK_CONNECT(connect(m_addDevicePanel, SIGNAL(signalImportDevice()), this, SLOT(onAddDevice())));
    HARBROOK_CHECK_CONNECT(connect(m_channelPanel, SIGNAL(signalHideWidget()), this, SLOT(onCloseAddChannel())));
    // m_errorPanel is held as a plain QWidget. The SIGNAL form finds the signal by name in the
    // object's real class at run time, which a member pointer could not do here.
    HARBROOK_CHECK_CONNECT(
        connect(m_errorPanel, SIGNAL(signalPopupErrWidget(bool)), this, SLOT(onPopupErrWidget(bool))));
    HARBROOK_CHECK_CONNECT(connect(m_channelPanel, SIGNAL(signalOkWidget()), this, SLOT(onAddChannelConfirm())));
    HARBROOK_CHECK_CONNECT(
        connect(m_planChannelsPanel, SIGNAL(signalHideWidget()), this, SLOT(onShowMoreCancelled())));
    HARBROOK_CHECK_CONNECT(
        connect(m_planChannelsPanel, SIGNAL(signalOkWidget()), this, SLOT(onShowMoreOKBtnClicked())));

    qRegisterMetaType<QVector<SELECTED_CHANNEL>>("QVector<SELECTED_CHANNEL>");
    // Signal to signal: the plan page sends the list on to whatever is connected to its own
    // signal.
    HARBROOK_CHECK_CONNECT(connect(this, SIGNAL(signalSelectedChannel(QVector<SELECTED_CHANNEL>)), m_planPage,
                                   SIGNAL(signalSelectedChannel(QVector<SELECTED_CHANNEL>))));
    qRegisterMetaType<time_t>("time_t");
    HARBROOK_CHECK_CONNECT(connect(m_logPage, SIGNAL(sigSearchBtnClickedInWidget(int, time_t, time_t)), this,
                                   SLOT(onAcceptSearchMessage(int, time_t, time_t))));
    // The rows come from the log thread: queued to this thread.
    qRegisterMetaType<QList<LogToShow>>("QList<LogToShow>");
    // A queued call copies its argument by the type name in SIGNAL; without the registration above
    // Qt would print a warning and drop the rows.
    HARBROOK_CHECK_CONNECT(
        connect(m_logThread, SIGNAL(sigSendLogData(QList<LogToShow>)), this, SLOT(slotGetLogData(QList<LogToShow>))));

    // The toolkit's close button leaves closing to the window: the earlier
    // window closes without asking.
    HARBROOK_CHECK_CONNECT(connect(winTitle(), SIGNAL(signalCloseApp()), this, SLOT(close())));
}

// ---------------------------------------------------------------------------
// Page set-up

void Harbrook::setPage(Page type, ToolWidget* page)
{
    // The bounds test keeps a wrong number from writing outside m_pages.
    if (!page || type < 0 || type >= PageCount)
        return;
    m_pages[type] = page;
    page->hide();
    // onHomePage learns from sender() which page to slide out, so the page itself has to be the
    // one that emits.
    HARBROOK_CHECK_CONNECT(connect(page, SIGNAL(signalHomePage()), this, SLOT(onHomePage())));
}

ToolWidget* Harbrook::page(Page type) const
{
    return type >= 0 && type < PageCount ? m_pages[type] : nullptr;
}

void Harbrook::setErrorPanel(QWidget* panel)
{
    // Has to be set before initConnection, which connects the panel's signal.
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
    // A duration of 0 is allowed and puts the target at its end position at once.
    if (!target || duration < 0)
        return;
    // The one animation cannot change its target while it runs: stop it,
    // which leaves the widget it moved where it is.
    m_slideAnimation->stop();
    m_slideAnimation->setTargetObject(target);
    // The start is given outright, so a widget stopped halfway through an earlier slide jumps here
    // first.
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
    // One pixel stays free at each side: in a window 785 wide the page is 783 wide, starts at x =
    // 785, just outside the right edge, and stops at x = 1.
    page->resize(width() - 2, height() - t);
    page->show();
    slide(QPoint(width(), t), QPoint(1, t), page, kSlideDuration);
}

void Harbrook::slidePageOut(QWidget* page)
{
    if (!page)
        return;
    const int t = winTitle()->height();
    // Sized again because the window may have changed since the page came in.
    page->resize(width() - 2, height() - t);
    // Nothing hides the page when the slide ends: it rests outside the right edge, and isVisible
    // stays true for it until onShowWidget hides it.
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
    // Raised after setCover and show, so that the panel ends up above its siblings.
    panel->raise();
    slide(QPoint(width(), t), QPoint(width() - kPanelWidth, t), panel, kSlideDuration);
}

void Harbrook::slidePanelOut(QWidget* panel)
{
    if (!panel)
        return;
    const int t = winTitle()->height();
    panel->resize(kPanelWidth, height() - t);
    // Nothing here waits for the animation to finish: the cover is switched as the slide begins,
    // and the panel is left shown outside the right edge.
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
    // Half of the height below the two bars. If the window is 800 high and the bars take 88, this
    // is (800 - 88) / 2 = 356, and the raised panel starts at y = 444.
    const int expanded = (h - winTitle()->height() - m_toolBar->height()) / 2;
    // The collapsed panel has the full height too; all but kCollapsedErrorHeight pixels of it lie
    // below the window's lower edge.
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
    // Hides the page shown last as well as those resting outside the edge, so that only the new
    // one is visible.
    for (ToolWidget* page : m_pages)
        if (page)
            page->hide();
    // The error panel goes with the home page: hidden here, shown again by onHomePage.
    if (m_errorPanel)
        m_errorPanel->hide();
    if (type >= 0 && type < PageCount)
        slidePageIn(m_pages[type]);
}

void Harbrook::onHomePage()
{
    // Called other than through a signal, sender() is null and slidePageOut does nothing.
    slidePageOut(qobject_cast<QWidget*>(sender()));
    if (m_errorPanel)
        m_errorPanel->show();
}

void Harbrook::onHideRightPushWidget()
{
    slidePanelOut(qobject_cast<QWidget*>(sender()));
}

void Harbrook::onShowPlanInfo(int)
{
}

void Harbrook::onShowAddDeviceWidget()
{
    slidePanelIn(m_addDevicePanel);
}

void Harbrook::onShowAddChannelWidget()
{
    // Plans edited since the last slide (channels added, removed, plans
    // dropped) are not saved yet: the marks follow the plan page's copy.
    m_channelPicker->open(m_planPage->groups());
    slidePanelIn(m_channelPanel);
}

void Harbrook::onShowChannelMoreInfo()
{
    // This only starts the animation and returns, so the panel is filled by the calls below before
    // the event loop moves it on.
    slidePanelIn(m_planChannelsPanel);
    // The panel removes channels straight in the plan page's working copy.
    m_planChannels->setPlanData(m_planPage->groups());
    m_planChannels->setCurrentPlan(m_planPage->currentPlanIndex());
    m_planChannels->showChannels();
}

void Harbrook::onAddChannelConfirm()
{
    if (m_planPage->isVisible()) {
        // The selection is collected and sent before onCloseAddChannel releases the picker. The
        // emit calls the plan page directly, since both live in one thread.
        m_channelPicker->collectSelectedChannels();
        emit signalSelectedChannel(m_channelPicker->selectedChannels());
    }
    onCloseAddChannel();
}

void Harbrook::onCloseAddChannel()
{
    // Ends both ways out of the picker, OK and cancel, so it names its panel instead of asking
    // sender().
    m_channelPicker->release();
    slidePanelOut(m_channelPanel);
}

void Harbrook::onShowMoreOKBtnClicked()
{
    // The plan last chosen in the panel becomes the one the page displays; it is read before
    // release.
    m_planPage->displayPlanChannel(m_planChannels->getCurrentPlan());
    m_planChannels->release();
    slidePanelOut(m_planChannelsPanel);
}

void Harbrook::onShowMoreCancelled()
{
    // Cancel takes nothing back: the panel removed the channels in the
    // plan page's copy already.
    onShowMoreOKBtnClicked();
}

void Harbrook::onAddDevice()
{
    QVector<ADD_DEVICE_INFO> devices;
    m_addDevicePanel->getDevices(devices);
    // With no devices the panel stays open and nothing is imported.
    if (devices.isEmpty())
        return;
    // Though called as a plain function, it still finds the add-device panel through sender(),
    // because that panel's signal started this slot. Calling onAddDevice directly would leave the
    // panel where it is.
    onHideRightPushWidget();
    m_devicePage->importDevice(devices);
}

void Harbrook::onAcceptSearchMessage(int type, time_t startTime, time_t stopTime)
{
    // A running search keeps its condition; this one follows it.
    m_logThread->wait();
    // The thread is at rest here, so its condition can change; start would do nothing on a thread
    // still running.
    m_logThread->setSearchCondition(type, startTime, stopTime);
    m_logThread->start(QThread::InheritPriority);
}

void Harbrook::slotGetLogData(QList<LogToShow> log)
{
    // The rows arrive through the event loop, so this runs in the window's thread, where widgets
    // may be touched.
    m_logPage->onGetLogData(log);
}

void Harbrook::onPopupErrWidget(bool flag)
{
    // True raises the panel, false lowers it to its strip at the bottom.
    slideErrorPanel(flag);
}
