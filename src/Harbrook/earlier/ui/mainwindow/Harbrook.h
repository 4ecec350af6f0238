#pragma once
// The earlier build's main window: the toolkit's title bar, the tool bar
// under it and the home page below that; the full pages slide in from the
// right over the home page, panels slide in over the right 640 pixels with
// the rest covered, and the error panel rises from the bottom edge.
//
// Start-up (constructor): the utility library and the device SDK, the program
// folder, the work lists and the data store, the system and mail settings,
// then the user interface and its connections. Shut-down (destructor): the
// device SDK and the utility library are released; the pages and panels go
// with the window. The earlier window has no storage, watchdog, key file,
// first-run guide, about box, upgrade check or close confirmation, and writes
// nothing to the operation log.
//
// Pages: each full page is a ToolWidget kept under the number of the tool
// bar button that opens it (Page). initUi creates the pages and hands each to
// setPage, in the order PlanBackup, RecordSearch, DeviceManagement, LogSearch,
// ImmediateBackup, Configuration; a number without a page opens nothing.
//
// The window's connections are the only ones that cross pages: the tool bar
// opens pages; the device page and the plan page slide their panels in; the
// confirmed add-device panel hands its device to the device page, the
// confirmed channel picker its channels to the plan page and the confirmed
// channel details panel the plan back to the plan page; the log page's
// search runs on the window's log thread and the rows come back to the page;
// the error panel's toggle raises and lowers it.
//
// Geometry: W and H are the window's width and height, T the height of the
// toolkit's title bar and B the tool bar's height (57). Every slide lasts
// 50 ms and uses the window's one animation.

#include <window/velui_mainwindow.h>

#include "device/SelectedChannel.h"
#include "log/OperationLog.h"

#include <QList>
#include <QPoint>
#include <QVector>

#include <ctime>

class AddChannelWidget;
class AddDeviceWidget;
class BaseRightPushWidget;
class ChannelShowMoreInfo;
class DeviceManagementWidget;
class ErrorMessageWidget;
class LogSearchToShowThread;
class LogSearchWidget;
class PlanBackupWidget;
class PlanWidget;
class QGridLayout;
class QPropertyAnimation;
class ToolBar;
class ToolWidget;

namespace Ui {
class Harbrook;
}

class Harbrook : public velui::ToolMainWindow {
    Q_OBJECT
public:
    // The full pages, by the number the tool bar reports.
    enum Page {
        ImmediateBackupPage = 0,
        PlanBackupPage = 1,
        RecordSearchPage = 2,
        LogSearchPage = 3,
        DeviceManagementPage = 4,
        ConfigurationPage = 5,
        PageCount = 6,
    };

    static constexpr int kToolBarHeight = 57;
    static constexpr int kSlideDuration = 50;
    static constexpr int kPanelWidth = 640;
    // Height of the error panel's strip that shows while it is collapsed.
    static constexpr int kCollapsedErrorHeight = 48;

    explicit Harbrook(QWidget* parent = nullptr);
    ~Harbrook() override;

    // ---- Page set-up ------------------------------------------------------

    // Keeps page (a child of the window) as the page of number type and hides
    // it; its signalHomePage brings the home page back. Null or a number out
    // of range: nothing.
    void setPage(Page type, ToolWidget* page);
    ToolWidget* page(Page type) const;

    // The slide-in panels: the add-device panel, and the frames of the
    // channel picker and of the plan's channel details with their contents.
    AddDeviceWidget* addDevicePanel() const { return m_addDevicePanel; }
    BaseRightPushWidget* channelPanel() const { return m_channelPanel; }
    AddChannelWidget* channelPicker() const { return m_channelPicker; }
    BaseRightPushWidget* planChannelsPanel() const { return m_planChannelsPanel; }
    ChannelShowMoreInfo* planChannels() const { return m_planChannels; }
    // The error panel (a child of the window): hidden while a page is shown,
    // shown again on the way home, raised and lowered by onPopupErrWidget.
    // initUi makes an ErrorMessageWidget, 1278 x 356 at (1, 752).
    void setErrorPanel(QWidget* panel);
    QWidget* errorPanel() const { return m_errorPanel; }
    PlanWidget* homePage() const { return m_homePage; }
    LogSearchToShowThread* logThread() const { return m_logThread; }
    // The widget of row 1 of the content layout, under the tool bar.
    void setHomePage(QWidget* home);

    // ---- Slides -----------------------------------------------------------

    // Moves target from start to end over duration ms. Nothing for a null
    // target or a negative duration. A slide started while another runs
    // stops that one where it is and takes the animation over.
    void slide(const QPoint& start, const QPoint& end, QWidget* target, int duration);
    // Page in: sized (W - 2, H - T), shown, from (W, T) to (1, T).
    void slidePageIn(QWidget* page);
    // Page out: sized (W - 2, H - T), from (1, T) to (W, T).
    void slidePageOut(QWidget* page);
    // Panel in: sized (640, H - T), the cover on, shown and raised, from
    // (W, T) to (W - 640, T).
    void slidePanelIn(QWidget* panel);
    // Panel out: sized (640, H - T), the cover off, shown and raised, from
    // (W - 640, T) to (W, T); it stays outside the window.
    void slidePanelOut(QWidget* panel);
    // Error panel up (shown first) or down: sized (W - 2, E) with
    // E = (H - T - B) / 2, between (1, H - 48) and (1, H - E).
    void slideErrorPanel(bool up);

signals:
    // The channels confirmed in the channel picker, for the plan page.
    void signalSelectedChannel(QVector<SELECTED_CHANNEL> channels);

public slots:
    // Hides the pages and the error panel, then slides in the page of the
    // tool bar's number: 0 immediate backup, 1 plan backup, 2 record search,
    // 3 log search, 4 device management, 5 configuration; any other number
    // shows no page.
    void onShowWidget(int type);
    // Slides the sending page out and shows the error panel again.
    void onHomePage();
    // Slides the sending panel out; called from another slot, the panel
    // that sent that slot's signal.
    void onHideRightPushWidget();
    // Does nothing.
    void onShowPlanInfo(int id);
    void onShowAddDeviceWidget();
    // The plan page asks for the channel picker: the picker opens, marking
    // the channels that the plan page's working copy holds, and slides in.
    void onShowAddChannelWidget();
    // The plan page asks for its current plan's channels: the details panel
    // slides in, working on the plan page's copy of the plans.
    void onShowChannelMoreInfo();
    // The error panel up (true) or down (false).
    void onPopupErrWidget(bool flag);
    // The channel picker confirmed: while the plan page shows, the ticked
    // channels go to it (signalSelectedChannel); the picker lets go of what
    // it built and slides out.
    void onAddChannelConfirm();
    // The channel picker closed or cancelled: it lets go of what it built
    // and slides out.
    void onCloseAddChannel();
    // The channel details panel confirmed or cancelled: its removals are
    // already in the plan page's working copy, so the plan page shows the
    // plan's channels again either way; the panel lets go of its cards and
    // pictures and slides out.
    void onShowMoreOKBtnClicked();
    void onShowMoreCancelled();
    // The add-device panel confirmed: its device goes to the device page
    // and the panel slides out; without a device the panel stays.
    void onAddDevice();
    // Stores the condition in the log thread and starts it, once a search
    // that still runs has ended.
    void onAcceptSearchMessage(int type, time_t startTime, time_t stopTime);
    // The log thread's rows, for the log page.
    void slotGetLogData(QList<LogToShow> log);

private:
    void initUi();
    void initConnection();

    Ui::Harbrook* m_ui = nullptr;
    LogSearchToShowThread* m_logThread = nullptr;
    ToolBar* m_toolBar = nullptr;
    PlanWidget* m_homePage = nullptr;
    QPropertyAnimation* m_slideAnimation = nullptr;
    QGridLayout* m_layout = nullptr;
    ToolWidget* m_pages[PageCount] = {};
    // The pages whose own functions the window calls.
    PlanBackupWidget* m_planPage = nullptr;
    DeviceManagementWidget* m_devicePage = nullptr;
    LogSearchWidget* m_logPage = nullptr;
    QWidget* m_errorPanel = nullptr;
    AddDeviceWidget* m_addDevicePanel = nullptr;
    BaseRightPushWidget* m_channelPanel = nullptr;
    AddChannelWidget* m_channelPicker = nullptr;
    BaseRightPushWidget* m_planChannelsPanel = nullptr;
    ChannelShowMoreInfo* m_planChannels = nullptr;
};
