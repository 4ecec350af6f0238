// The main window as the switchboard of the user interface: the connections
// between pages, panels and the running-backup panel, the page switch with
// its checks, the home view, the slide-in panels, the error panel, the about
// box, the log search and the exit question.
#include "mainwindow/Harbrook.h"

#include "config/ConfigWidget.h"
#include "datacenter/DataCenter.h"
#include "device/AddDeviceWidget.h"
#include "device/AddPlanChannel.h"
#include "device/DeviceManagementWidget.h"
#include "device/ModifyDeviceWidget.h"
#include "frame/AboutDialog.h"
#include "frame/ToolBar.h"
#include "guide/GuidePlanRouting.h"
#include "guide/GuideWidget.h"
#include "log/LogThreads.h"
#include "plan/ImmediateBackupWidget.h"
#include "plan/PlanBackupWidget.h"
#include "records/ErrorMessageWidget.h"
#include "records/LogSearchWidget.h"
#include "records/VideoRetrievalWidget.h"
#include "running/ChannelShowMoreWidget.h"
#include "running/PlanWidget.h"
#include "settings/settings.h"
#include "storage/StorageSetup.h"

#include <framework/ToolApplicationHull.h>
#include <velui_dialogs.h>
#include <widgets/ConnectReport.h>

#include <QMetaType>
#include <QPointer>
#include <QPropertyAnimation>

namespace {

// The most channels one plan holds.
constexpr int kMaxPlanChannels = 32;

} // namespace

// Most connections here use the SIGNAL and SLOT macros, which Qt matches as text at run time. A
// renamed or retyped signal or slot therefore still compiles and shows only when this method runs,
// which is why each connect() goes through HARBROOK_CHECK_CONNECT. The pages, panels and the
// search thread must exist before the call; only the guide and the window title are tested for
// null.
void Harbrook::initConnection()
{
    HARBROOK_CHECK_CONNECT(connect(m_aboutDialog, SIGNAL(signalCheckUpdate()), this, SIGNAL(signalCheckUpdate())));
    HARBROOK_CHECK_CONNECT(connect(m_toolBar, SIGNAL(signalShowWidget(int)), this, SLOT(onShowWidget(int))));
    // The page's own home signal first goes back to the page, to onBtnClickedClose(). Only
    // signalConfirmHomePage() reaches onHomePage(), so the page can settle its own closing before
    // the main window slides it out. The manual backup page below is wired the same way, while the
    // other pages go straight to onHomePage().
    HARBROOK_CHECK_CONNECT(
        connect(m_planBackupWidget, SIGNAL(signalHomePage()), m_planBackupWidget, SLOT(onBtnClickedClose())));
    HARBROOK_CHECK_CONNECT(connect(m_planBackupWidget, SIGNAL(signalConfirmHomePage()), this, SLOT(onHomePage())));
    HARBROOK_CHECK_CONNECT(connect(m_videoRetrievalWidget, SIGNAL(signalHomePage()), this, SLOT(onHomePage())));
    HARBROOK_CHECK_CONNECT(connect(m_deviceManagementWidget, SIGNAL(signalHomePage()), this, SLOT(onHomePage())));
    HARBROOK_CHECK_CONNECT(connect(m_logSearchWidget, SIGNAL(signalHomePage()), this, SLOT(onHomePage())));
    HARBROOK_CHECK_CONNECT(connect(m_immediateBackupWidget, SIGNAL(signalHomePage()), m_immediateBackupWidget,
                                   SLOT(onBtnClickedClose())));
    HARBROOK_CHECK_CONNECT(
        connect(m_immediateBackupWidget, SIGNAL(signalConfirmHomePage()), this, SLOT(onHomePage())));
    HARBROOK_CHECK_CONNECT(connect(m_configWidget, SIGNAL(signalHomePage()), this, SLOT(onHomePage())));
    HARBROOK_CHECK_CONNECT(
        connect(m_configWidget, SIGNAL(signalParaNumChanged(int)), m_planWidget, SLOT(onResetManualParaNum(int))));
    HARBROOK_CHECK_CONNECT(
        connect(m_deviceManagementWidget, SIGNAL(signalAddDevice()), this, SLOT(onShowAddDeviceWidget())));
    HARBROOK_CHECK_CONNECT(connect(m_deviceManagementWidget, SIGNAL(signalModifyDevice(const DEVICE_INFO&)), this,
                                   SLOT(onShowModifyDeviceWidget(const DEVICE_INFO&))));

    // The registered name must match the type's text in the signal signatures. The signals carry
    // the vector by non-const reference, so in a direct call the slot works on the sender's own
    // vector. Qt cannot queue such an argument, so these connections have to stay within one
    // thread.
    qRegisterMetaType<std::vector<GROUP_CHANGED>>("std::vector<GROUP_CHANGED>");
    HARBROOK_CHECK_CONNECT(connect(m_deviceManagementWidget,
                                   SIGNAL(signalPlanIdOfDelDevice(std::vector<GROUP_CHANGED>&)), m_planWidget,
                                   SLOT(onResetPlanBackup(std::vector<GROUP_CHANGED>&))));
    HARBROOK_CHECK_CONNECT(connect(m_deviceManagementWidget,
                                   SIGNAL(signalManualIdOfDelDevice(std::vector<GROUP_CHANGED>&)), m_planWidget,
                                   SLOT(onResetManualBackup(std::vector<GROUP_CHANGED>&))));
    HARBROOK_CHECK_CONNECT(connect(m_deviceManagementWidget, SIGNAL(signalHoldPlanStarts(bool)), m_planWidget,
                                   SLOT(onHoldPlanStarts(bool))));
    HARBROOK_CHECK_CONNECT(connect(m_planBackupWidget, SIGNAL(signalAddChannel()), this, SLOT(onShowAddChannelWidget())));
    HARBROOK_CHECK_CONNECT(connect(m_planBackupWidget, SIGNAL(signalShowMore()), this, SLOT(onShowChannelMoreInfo())));
    HARBROOK_CHECK_CONNECT(connect(m_planBackupWidget, SIGNAL(signalPlanChanged(std::vector<GROUP_CHANGED>&)),
                                   m_planWidget, SLOT(onResetPlanBackup(std::vector<GROUP_CHANGED>&))));
    HARBROOK_CHECK_CONNECT(connect(m_immediateBackupWidget, SIGNAL(signalPlanChanged(std::vector<GROUP_CHANGED>&)),
                                   m_planWidget, SLOT(onResetManualBackup(std::vector<GROUP_CHANGED>&))));
    HARBROOK_CHECK_CONNECT(
        connect(m_immediateBackupWidget, SIGNAL(signalAddChannel()), this, SLOT(onShowAddChannelWidget())));
    HARBROOK_CHECK_CONNECT(
        connect(m_immediateBackupWidget, SIGNAL(signalShowMore()), this, SLOT(onShowChannelMoreInfo())));
    HARBROOK_CHECK_CONNECT(connect(m_addDeviceWidget, SIGNAL(signalHideWidget()), this, SLOT(onHideRightPushWidget())));
    HARBROOK_CHECK_CONNECT(connect(m_addDeviceWidget, SIGNAL(signalImportDevice()), this, SLOT(onAddDevice())));
    HARBROOK_CHECK_CONNECT(
        connect(m_modifyDeviceWidget, SIGNAL(signalHideWidget()), this, SLOT(onHideRightPushWidget())));
    HARBROOK_CHECK_CONNECT(connect(m_modifyDeviceWidget, SIGNAL(signalUpdateDevice()), this, SLOT(onUpdateDevice())));
    HARBROOK_CHECK_CONNECT(connect(m_addPlanChannel, SIGNAL(signalHideWidget()), this, SLOT(onCloseAddChannel())));
    HARBROOK_CHECK_CONNECT(
        connect(m_errorMessageWidget, SIGNAL(signalPopupErrWidget(bool)), this, SLOT(onPopupErrWidget(bool))));
    HARBROOK_CHECK_CONNECT(
        connect(m_errorMessageWidget, SIGNAL(signalShowSimple()), this, SLOT(onShowSimpleErrWidget())));
    HARBROOK_CHECK_CONNECT(connect(m_planWidget, SIGNAL(signalConnectDeviceFail(int, int, int, int, QString)),
                                   m_errorMessageWidget, SLOT(onError(int, int, int, int, QString))));
    HARBROOK_CHECK_CONNECT(connect(m_addPlanChannel, SIGNAL(signalOkWidget()), this, SLOT(onAddChannelConfirm())));
    HARBROOK_CHECK_CONNECT(
        connect(m_channelShowMoreWidget, SIGNAL(signalHideWidget()), this, SLOT(onCloseMoreInfoWidget())));
    HARBROOK_CHECK_CONNECT(
        connect(m_channelShowMoreWidget, SIGNAL(signalOkWidget()), this, SLOT(onShowMoreOKBtnClicked())));

    qRegisterMetaType<QVector<SELECTED_CHANNEL>>("QVector<SELECTED_CHANNEL>");
    // This joins a signal to a signal: when onAddChannelConfirm() emits, the page emits its own
    // signalSelectedChannel() with the same vector, and whatever the page has connected to that
    // receives the channels. The manual page and the guide are fed in the same way.
    HARBROOK_CHECK_CONNECT(connect(this, SIGNAL(signalSelectedChannelPlan(QVector<SELECTED_CHANNEL>&)),
                                   m_planBackupWidget, SIGNAL(signalSelectedChannel(QVector<SELECTED_CHANNEL>&))));
    HARBROOK_CHECK_CONNECT(connect(this, SIGNAL(signalSelectedChannelImm(QVector<SELECTED_CHANNEL>&)),
                                   m_immediateBackupWidget, SIGNAL(signalSelectedChannel(QVector<SELECTED_CHANNEL>&))));

    qRegisterMetaType<time_t>("time_t");
    HARBROOK_CHECK_CONNECT(connect(m_logSearchWidget, SIGNAL(signalSearchBtnClickedInWidget(int, time_t, time_t)),
                                   this, SLOT(onAcceptSearchMessage(int, time_t, time_t))));
    // The default connection type queues a signal emitted outside the receiver's thread, and Qt
    // can only store the list for that if its type is registered under this name. Without the
    // registration, results emitted from a worker thread would not arrive.
    qRegisterMetaType<QList<LogToShow>>("QList<LogToShow>");
    HARBROOK_CHECK_CONNECT(connect(m_logSearchThread, SIGNAL(signalSendLogData(QList<LogToShow>)), m_logSearchWidget,
                                   SLOT(onGetLogData(QList<LogToShow>))));
    HARBROOK_CHECK_CONNECT(
        connect(m_logSearchThread, SIGNAL(signalSearchFailed()), m_logSearchWidget, SLOT(onSearchFailed())));
    HARBROOK_CHECK_CONNECT(connect(m_configWidget, SIGNAL(signalDiskChanged()), m_planWidget, SLOT(onResetStorage())));

    // The guide may be absent, so its connections depend on the pointer. It shares the device and
    // channel slots with the normal pages; those slots find out for themselves whether the guide
    // is the one in use.
    if (m_guideWidget) {
        HARBROOK_CHECK_CONNECT(
            connect(m_guideWidget, SIGNAL(signalDiskChanged()), m_planWidget, SLOT(onResetStorage())));
        HARBROOK_CHECK_CONNECT(connect(m_guideWidget, SIGNAL(signalExitGuid()), this, SLOT(onExitGuid())));
        HARBROOK_CHECK_CONNECT(connect(m_guideWidget, SIGNAL(signalAddDevice()), this, SLOT(onShowAddDeviceWidget())));
        HARBROOK_CHECK_CONNECT(connect(m_guideWidget, SIGNAL(signalModifyDevice(const DEVICE_INFO&)), this,
                                       SLOT(onShowModifyDeviceWidget(const DEVICE_INFO&))));
        HARBROOK_CHECK_CONNECT(connect(m_guideWidget, SIGNAL(signalAddChannel()), this, SLOT(onShowAddChannelWidget())));
        HARBROOK_CHECK_CONNECT(connect(this, SIGNAL(signalSelectedChannelGuide(QVector<SELECTED_CHANNEL>&)),
                                       m_guideWidget, SIGNAL(signalSelectedChannelGuide(QVector<SELECTED_CHANNEL>&))));
        // Each kind of plan to the reset of its kind (direct: the guide's plan
        // type still names the editor that saved while the signal is delivered).
        connectGuidePlanChanges(m_guideWidget, m_planWidget);
        HARBROOK_CHECK_CONNECT(connect(m_guideWidget, SIGNAL(signalShowDetails()), this, SLOT(onShowChannelMoreInfo())));
    }

    // Passing this as the context object ends the connection when the main window is destroyed, so
    // the lambda cannot run on a dead window.
    HARBROOK_CHECK_CONNECT(
        connect(m_videoRetrievalWidget, &VideoRetrievalWidget::signalCover, this, [this](bool on) { setCover(on); }));

    if (velui::WindowTitle* title = winTitle()) {
        HARBROOK_CHECK_CONNECT(connect(title, SIGNAL(signalCloseApp()), this, SLOT(onClose())));
        HARBROOK_CHECK_CONNECT(connect(title, SIGNAL(signalSystemMenu()), this, SLOT(onShowAboutDialog())));
    }
}

// ---------------------------------------------------------------------------
// Motion

void Harbrook::startPosAnimation(const QPoint& start, const QPoint& end, QWidget* target, int duration)
{
    // The test stands before stop(), so a call with no target or a negative duration leaves a
    // running motion undisturbed.
    if (!target || duration < 0)
        return;
    // The one animation serves every motion: a new one ends the running one
    // where it is.
    m_posAnimation->stop();
    m_posAnimation->setStartValue(start);
    m_posAnimation->setEndValue(end);
    // QPropertyAnimation refuses a new target while it is running, so the stop above must come
    // before this line. Without it the old widget would go on moving, towards the new end point.
    m_posAnimation->setTargetObject(target);
    m_posAnimation->setDuration(duration);
    m_posAnimation->start();
    raiseStatusBar();
}

// Slides a panel in from the right over the covered window. In a window 1280 wide it starts at x =
// 3280, well outside, and stops with its left edge kPanelWidth from the window's right edge. The
// cover is switched on before the panel is raised, so that the panel ends up in front of it.
// hideRightPushWidget() is the counterpart and takes the cover off again.
void Harbrook::showRightPushWidget(QWidget* panel)
{
    if (!panel)
        return;
    const int t = titleHeight();
    setCover(true);
    panel->resize(kPanelWidth - 1, height() - t - 1);
    panel->show();
    panel->raise();
    startPosAnimation(QPoint(width() + 2000, t), QPoint(width() - kPanelWidth, t), panel, kSlideDuration);
}

// Closes a panel at once, without a motion. The cover goes off in either case. A null panel means
// that the caller does not know which one is open, and then every panel in m_rightPushWidgets is
// hidden.
void Harbrook::hideRightPushWidget(QWidget* panel)
{
    setCover(false);
    if (panel) {
        panel->hide();
        return;
    }
    for (QWidget* shown : m_rightPushWidgets)
        shown->hide();
}

// The precondition of the two plan pages: a storage and at least one used device. The storage is
// tested first and the first unmet condition returns, so the user sees one tip at a time.
bool Harbrook::canOpenPlanPage()
{
    if (!g_storage) {
        // An empty first disk entry in the saved configuration selects the text that points to the
        // configuration page. When a disk is named there but no storage exists, the shorter text
        // appears.
        SYSTEM_CONFIG config;
        g_systemConfig->get(&config);
        const bool noDisk = config.Disk[0] == '\0';
        velui::LightTipDialogManager::showLightTipInfo(
            iconPath("alarm.png"),
            noDisk ? tr("Select the storage disks from the system configuration page.")
                   : tr("Please select disk first."),
            this);
        return false;
    }
    if (!g_dataCenter->hasUsedDevice()) {
        velui::LightTipDialogManager::showLightTipInfo(iconPath("tip.png"), tr("Please add device first."), this);
        return false;
    }
    return true;
}

// Slides a page in from the right edge to x = 1. In a window 1280 wide the page becomes 1278 wide
// and travels from x = 1280 to x = 1, which leaves one pixel free on either side.
void Harbrook::showPageWidget(QWidget* page)
{
    if (!page)
        return;
    // Only the two plan pages have a condition. A refusal leaves the page hidden, and because
    // onShowWidget() has already hidden the others, no page is in front afterwards.
    if ((page == m_immediateBackupWidget || page == m_planBackupWidget) && !canOpenPlanPage())
        return;
    const int t = titleHeight();
    page->show();
    page->resize(width() - 2, height() - t);
    startPosAnimation(QPoint(width(), t), QPoint(1, t), page, kSlideDuration);
}

// The page is moved out of sight but not hidden, so isVisible() stays true for it until
// hideAllPages() runs at the next switch. Code that looks for the page in front must therefore
// also look at its position, as onHomePage() does.
void Harbrook::slideOutPage(QWidget* page)
{
    if (!page)
        return;
    const int t = titleHeight();
    page->resize(width() - 2, height() - t);
    startPosAnimation(QPoint(1, t), QPoint(width() + 2000, t), page, kSlideDuration);
}

// Opens the error panel over the lower half of the space left by the title and the tool bar. With
// a height of 800 and 200 for those two together, half is 300: the panel slides from the strip's
// position at the bottom up to y = 500 and ends at the lower edge.
void Harbrook::spreadErrWidget()
{
    const int half = (height() - titleHeight() - m_toolBar->height()) / 2;
    m_errorMessageWidget->show();
    m_errorMessageWidget->resize(width() - 2, half);
    startPosAnimation(QPoint(1, height() - kErrorStripHeight), QPoint(1, height() - half), m_errorMessageWidget,
                      kSlideDuration);
}

void Harbrook::foldErrWidget()
{
    const int half = (height() - titleHeight() - m_toolBar->height()) / 2;
    m_errorMessageWidget->resize(width() - 2, half);
    // With errors held, the panel folds down to a strip of kErrorStripHeight that stays visible.
    // Without errors it goes one pixel below the lower edge, out of sight; onShowSimpleErrWidget()
    // lifts it from there when needed.
    const int end = m_errorMessageWidget->hasError() ? height() - kErrorStripHeight : height() + 1;
    startPosAnimation(QPoint(1, height() - half), QPoint(1, end), m_errorMessageWidget, kSlideDuration);
}

void Harbrook::hideAllPages()
{
    for (QWidget* page : m_pageWidgets)
        page->hide();
    // The error panel disappears with the pages. It returns through onHomePage() when it holds
    // errors, or through onShowSimpleErrWidget() while the home view is showing.
    if (m_errorMessageWidget)
        m_errorMessageWidget->hide();
}

// Tells the shared channel panels which editor they work for, so that no caller has to be
// remembered. It tests visibility alone, and a page that slid out still counts as visible. The
// answer therefore relies on onShowWidget() hiding all pages before it shows another.
Harbrook::Editor Harbrook::editorInFront() const
{
    if (m_planBackupWidget && m_planBackupWidget->isVisible())
        return Editor::PlanPage;
    if (m_immediateBackupWidget && m_immediateBackupWidget->isVisible())
        return Editor::ManualPage;
    if (m_guideWidget && m_guideWidget->isVisible())
        return Editor::Guide;
    return Editor::None;
}

// ---------------------------------------------------------------------------
// Pages

void Harbrook::onShowWidget(int type)
{
    // Everything is hidden first, so that no earlier page stays visible to editorInFront(). A type
    // without a case ends with all pages hidden and none shown.
    hideAllPages();
    switch (type) {
    case ImmediateBackupPage:
        // The plans are read again before the page slides in, so it never arrives with old
        // contents. This also happens when showPageWidget() then refuses the page.
        m_immediateBackupWidget->reloadPlans();
        showPageWidget(m_immediateBackupWidget);
        break;
    case PlanBackupPage:
        m_planBackupWidget->reloadPlans();
        showPageWidget(m_planBackupWidget);
        break;
    case RecordSearchPage:
        m_videoRetrievalWidget->initChannelTree();
        showPageWidget(m_videoRetrievalWidget);
        break;
    case LogSearchPage:
        showPageWidget(m_logSearchWidget);
        break;
    case DeviceManagementPage:
        showPageWidget(m_deviceManagementWidget);
        break;
    case ConfigurationPage:
        m_configWidget->onSetFocus();
        m_configWidget->showConfig();
        showPageWidget(m_configWidget);
        break;
    default:
        break;
    }
    // Also after a refused switch: the error strip waits for the next visit
    // of the home view.
    m_isHomePage = false;
}

void Harbrook::onHomePage()
{
    // sender() names the page whose signal started this slot and is null in a plain call from
    // outside any slot. The list test keeps a sender that is not a page from being slid out.
    QWidget* page = qobject_cast<QWidget*>(sender());
    if (page && m_pageWidgets.contains(page)) {
        slideOutPage(page);
    } else {
        // Called directly: the page in front leaves.
        for (QWidget* shown : m_pageWidgets) {
            // Pages that slid out earlier are still visible but lie at or beyond x = width(), so
            // the position test passes over them. The loop stops at the first page found inside
            // the window.
            if (shown->isVisible() && shown->x() < width()) {
                slideOutPage(shown);
                break;
            }
        }
    }
    if (m_errorMessageWidget->hasError())
        m_errorMessageWidget->show();
    // Set as soon as the slide begins, not when it ends, so an error that arrives during the
    // motion can already show the strip.
    m_isHomePage = true;
}

// Leaves the guide for the normal home view and shows the tool bar and the running-backup panel.
// The device page is refreshed because devices added in the guide went through the guide's own
// device page, not through this one.
void Harbrook::onExitGuid()
{
    if (m_guideWidget)
        m_guideWidget->hide();
    m_toolBar->show();
    m_planWidget->show();
    m_deviceManagementWidget->refresh();
    m_isHomePage = true;
}

void Harbrook::onShowPlanInfo(int)
{
}

// ---------------------------------------------------------------------------
// Panels

void Harbrook::onHideRightPushWidget()
{
    // Each device panel sends its own signalHideWidget(), so the sender is the panel to close. If
    // the sender is not a widget the cast gives null, and all panels are closed.
    hideRightPushWidget(qobject_cast<QWidget*>(sender()));
}

void Harbrook::onShowAddDeviceWidget()
{
    m_addDeviceWidget->reset();
    showRightPushWidget(m_addDeviceWidget);
}

void Harbrook::onShowModifyDeviceWidget(const DEVICE_INFO& deviceInfo)
{
    m_modifyDeviceWidget->setDevice(deviceInfo);
    showRightPushWidget(m_modifyDeviceWidget);
}

// Takes the typed devices out of the panel, closes it and has them imported by the guide's device
// page or the normal one. An empty list ends after the panel has closed, without an import.
void Harbrook::onAddDevice()
{
    QVector<ADD_DEVICE_INFO> devices;
    int mode = 0;
    m_addDeviceWidget->getDevices(devices, mode);
    hideRightPushWidget(m_addDeviceWidget);
    if (devices.isEmpty())
        return;
    // The add runs behind a busy dialog that processes events.
    QPointer<DeviceManagementWidget> page = m_deviceManagementWidget;
    if (m_guideWidget && m_guideWidget->isVisible()) {
        // The page that runs the import is also the one asked for its count afterwards, so it is
        // picked before the import starts. If it is destroyed while events are processed, the
        // QPointer turns null and the count is skipped.
        page = m_guideWidget->devicePage();
        m_guideWidget->importDevice(devices, mode);
    } else {
        m_deviceManagementWidget->importDevice(devices, mode);
    }
    // Nothing added: the panel opens again with what was typed.
    if (page && page->addedByLastImport() == 0)
        m_addDeviceWidget->keepEntries();
}

void Harbrook::onUpdateDevice()
{
    DEVICE_INFO device;
    // The edited device is copied out before the panel closes. It then goes to the guide while
    // that is visible, otherwise to the device page, by the same rule as in onAddDevice().
    m_modifyDeviceWidget->getDevice(device);
    hideRightPushWidget(m_modifyDeviceWidget);
    if (m_guideWidget && m_guideWidget->isVisible())
        m_guideWidget->updateDevice(device);
    else
        m_deviceManagementWidget->updateDevice(device);
}

// Prepares the channel panel for the editor in front. The plans, the current index and the plan
// type (1 for groups, 0 for manual plans) are all handed over before initAllState(), so that it
// starts from this editor's data and not from that of the previous one.
void Harbrook::onShowAddChannelWidget()
{
    switch (editorInFront()) {
    case Editor::PlanPage:
        m_addPlanChannel->setGroups(m_planBackupWidget->groups());
        m_addPlanChannel->setCurrentPlanIndex(m_planBackupWidget->currentPlanIndex());
        m_addPlanChannel->setPlanType(1);
        break;
    case Editor::ManualPage:
        m_addPlanChannel->setManualPlans(m_immediateBackupWidget->manualPlans());
        m_addPlanChannel->setCurrentPlanIndex(m_immediateBackupWidget->currentPlanIndex());
        m_addPlanChannel->setPlanType(0);
        break;
    case Editor::Guide: {
        const int type = m_guideWidget->planType();
        // The guide can edit either kind, so its plan type chooses which list is handed over. For
        // another type neither list is set, and only the index and the type are passed on.
        if (type == 0)
            m_addPlanChannel->setManualPlans(m_guideWidget->manualPlans());
        else if (type == 1)
            m_addPlanChannel->setGroups(m_guideWidget->groups());
        m_addPlanChannel->setCurrentPlanIndex(m_guideWidget->currentPlanIndex());
        m_addPlanChannel->setPlanType(type);
        break;
    }
    case Editor::None:
        break;
    }
    m_addPlanChannel->initAllState();
    showRightPushWidget(m_addPlanChannel);
}

// Follows the pattern of onShowAddChannelWidget() for the details panel. showChannels() comes last
// in each case, because it shows the plan that the two calls before it have set.
void Harbrook::onShowChannelMoreInfo()
{
    switch (editorInFront()) {
    case Editor::PlanPage:
        m_channelShowMoreWidget->setPlanData(m_planBackupWidget->groups());
        m_channelShowMoreWidget->setCurrentPlan(m_planBackupWidget->currentPlanIndex());
        m_channelShowMoreWidget->showChannels(1);
        break;
    case Editor::ManualPage:
        m_channelShowMoreWidget->setManualPlanData(m_immediateBackupWidget->manualPlans());
        m_channelShowMoreWidget->setCurrentPlan(m_immediateBackupWidget->currentPlanIndex());
        m_channelShowMoreWidget->showChannels(0);
        break;
    case Editor::Guide: {
        const int type = m_guideWidget->planType();
        if (type == 0)
            m_channelShowMoreWidget->setManualPlanData(m_guideWidget->manualPlans());
        else if (type == 1)
            m_channelShowMoreWidget->setPlanData(m_guideWidget->groups());
        m_channelShowMoreWidget->setCurrentPlan(m_guideWidget->currentPlanIndex());
        m_channelShowMoreWidget->showChannels(type);
        break;
    }
    case Editor::None:
        break;
    }
    showRightPushWidget(m_channelShowMoreWidget);
}

// Delivers the chosen channels to the editor in front and closes the panel. Without an editor
// nothing is collected or sent, and the panel just closes.
void Harbrook::onAddChannelConfirm()
{
    const Editor editor = editorInFront();
    if (editor != Editor::None) {
        m_addPlanChannel->collectSelectedChannels();
        QVector<SELECTED_CHANNEL> selected = m_addPlanChannel->selectedChannels();
        // 32 channels pass and 33 do not. The return comes before the panel is hidden, so it stays
        // open with its selection and the user can take channels out and confirm again.
        if (selected.size() > kMaxPlanChannels) {
            const QString text = tr("Channel number must less than 32");
            if (editor == Editor::Guide)
                velui::TipDialogWithButtom::showWarnMessageInfo(iconPath("tip.png"), text, this);
            else
                velui::LightTipDialogManager::showLightTipInfo(iconPath("tip.png"), text, this);
            return;
        }
        // The vector is a local passed by reference through directly connected signals, so the
        // editor has dealt with it before emit returns. Only then is the panel stopped and hidden.
        if (editor == Editor::PlanPage)
            emit signalSelectedChannelPlan(selected);
        else if (editor == Editor::ManualPage)
            emit signalSelectedChannelImm(selected);
        else
            emit signalSelectedChannelGuide(selected);
    }
    m_addPlanChannel->stopLoading();
    hideRightPushWidget(m_addPlanChannel);
}

void Harbrook::onShowMoreOKBtnClicked()
{
    const Editor editor = editorInFront();
    // The changes are applied before displayPlanChannel() below, so that the page redraws the plan
    // with the edits in it. The plan index comes from the panel, which may have moved on from the
    // plan it was opened with.
    if (editor != Editor::None)
        m_channelShowMoreWidget->applyChanges();
    const int plan = m_channelShowMoreWidget->getCurrentPlan();
    if (editor == Editor::PlanPage)
        m_planBackupWidget->displayPlanChannel(plan);
    else if (editor == Editor::ManualPage)
        m_immediateBackupWidget->displayPlanChannel(plan);
    else if (editor == Editor::Guide)
        m_guideWidget->displayPlanChannel(plan);
    m_channelShowMoreWidget->stopLoading();
    hideRightPushWidget(m_channelShowMoreWidget);
}

// Closes the panel without collecting or emitting anything, so the editor keeps the channels it
// had.
void Harbrook::onCloseAddChannel()
{
    m_addPlanChannel->stopLoading();
    hideRightPushWidget(m_addPlanChannel);
}

// Closes the details panel without applyChanges(), which is what sets it apart from the OK button.
void Harbrook::onCloseMoreInfoWidget()
{
    m_channelShowMoreWidget->stopLoading();
    hideRightPushWidget(m_channelShowMoreWidget);
}

// ---------------------------------------------------------------------------
// Error panel

void Harbrook::onPopupErrWidget(bool flag)
{
    if (flag)
        spreadErrWidget();
    else
        foldErrWidget();
}

void Harbrook::onShowSimpleErrWidget()
{
    // Only a panel below the strip's position is moved, such as one folded away at height() + 1. A
    // spread panel has a smaller y and stays as it is.
    if (m_errorMessageWidget->y() > height() - kErrorStripHeight)
        m_errorMessageWidget->move(1, height() - kErrorStripHeight);
    // On other pages the panel is only put in place; onHomePage() shows it later if it still holds
    // errors.
    if (m_isHomePage)
        m_errorMessageWidget->show();
}

// ---------------------------------------------------------------------------
// About box, log search, exit

void Harbrook::onShowAboutDialog()
{
    m_aboutDialog->show();
    const QPoint at = pos();
    if (vel::ToolApplicationHull::instance()->language() == 0) {
        m_aboutDialog->move(at.x() + width() - 334, at.y() + 26);
    } else {
        // 128 pixels, or what the entries' texts need in the font at hand;
        // the right edge stays where it is at 128.
        const int boxWidth = qMax(128, m_aboutDialog->sizeHint().width());
        // With the window at x = 100 and 1280 wide, a box of 128 starts at x = 1143 and one of 160
        // at x = 1111. Both end at 1271, because the width is subtracted from a fixed right edge.
        m_aboutDialog->setFixedWidth(boxWidth);
        m_aboutDialog->move(at.x() + width() - 109 - boxWidth, at.y() + 26);
    }
}

void Harbrook::onAcceptSearchMessage(int type, time_t startTime, time_t stopTime)
{
    // Nothing comes back from this call. The found entries or the failure reach the search page
    // through the thread's signals connected in initConnection().
    LogSearchWidget::runSearch(this, m_logSearchThread, type, startTime, stopTime);
}

void Harbrook::onClose()
{
    // Only the answer 1 goes on to close; any other result leaves the program running.
    if (velui::TipDialogWithButtom::showMessageInfo(iconPath("confrim.png"), tr("Exit the Harbrook software?"), this)
        != 1)
        return;
    // close() delivers the close event before it returns, so the flag has to be set first for the
    // event's handler to see it.
    m_isClosing = true;
    close();
}
