#pragma once
// Harbrook: the program's main window and the owner of almost everything the
// user sees.
//
// Start-up (constructor): the utility library and the device SDK; the
// database, which must be there and readable; the key file of the string
// cipher; the work lists, the data store and the settings; the storage
// object; the user interface (tool bar, the running-backup panel as home page,
// six hidden pages, the error panel, four slide-in panels, the about box, the
// style sheets, and the first-run guide when "setup.xml" asks for it); the
// connections; the watchdog. A missing or unreadable database, or a key file
// that exists but cannot be read, stops the start before anything is written:
// one message names the file and says to restore it, and isStarted() is false
// (the program then ends without showing the window).
//
// Shut-down (destructor): signals into the window are cut, the thumbnail
// loaders of the channel panels stopped, the running-backup panel deleted
// (its schedulers, runs and control threads end), then the guide, the pages
// and the panels (their threads end); only then are the storage object, the
// watchdog, the device SDK and the utility library released.
//
// Layout: the toolkit's title bar (height T), under it the content widget
// with the tool bar (height B, 57) and the home page. Full pages slide in from
// the right over the home view and out again; panels slide in over the right
// 640 pixels with the rest covered; the error panel rises from the bottom
// edge. W and H are the window's width and height; every slide lasts 50 ms
// and uses the window's one animation.
//
// Page numbers (the tool bar's): 0 manual plans, 1 scheduled plans, 2 record
// search, 3 log, 4 devices, 5 configuration. The page list keeps another
// order (see m_pageWidgets), so a page is always reached by its member.
//
// GUI thread only.

#include "device/SelectedChannel.h"
#include "records/group_changed.h"
#include "records/records.h"

#include <window/velui_mainwindow.h>

#include <QPoint>
#include <QString>
#include <QVector>

#include <ctime>
#include <future>
#include <vector>

class AboutDialog;
class AddDeviceWidget;
class AddPlanChannel;
class CWatchDogModel;
class ChannelShowMoreWidget;
class ConfigWidget;
class DeviceManagementWidget;
class ErrorMessageWidget;
class GuideWidget;
class ImmediateBackupWidget;
class LogSearchToShowThread;
class LogSearchWidget;
class ModifyDeviceWidget;
class PlanBackupWidget;
class PlanWidget;
class QGridLayout;
class QPropertyAnimation;
class ToolBar;
class VideoRetrievalWidget;

namespace Ui {
class Harbrook;
}

class Harbrook : public velui::ToolMainWindow {
    Q_OBJECT
public:
    enum Page {
        ImmediateBackupPage = 0,
        PlanBackupPage = 1,
        RecordSearchPage = 2,
        LogSearchPage = 3,
        DeviceManagementPage = 4,
        ConfigurationPage = 5,
    };

    static constexpr int kToolBarHeight = 57;
    static constexpr int kSlideDuration = 50;
    static constexpr int kPanelWidth = 640;
    // Height of the error panel's folded strip at the bottom edge.
    static constexpr int kErrorStripHeight = 48;

    explicit Harbrook(QWidget* parent = nullptr);
    ~Harbrook() override;

    // False when the start stopped on a missing or damaged file; startError()
    // then holds the message that was shown.
    bool isStarted() const { return m_startError.isEmpty(); }
    QString startError() const { return m_startError; }

    // The about box's version text ("v3.0.1.1 build20190305"); empty when the
    // start stopped before the about box was made.
    QString versionText() const;

    // The parts of the window (null when the start stopped before them; the
    // guide is null unless it was shown).
    QWidget* page(int type) const;
    ToolBar* toolBar() const { return m_toolBar; }
    PlanWidget* planWidget() const { return m_planWidget; }
    PlanBackupWidget* planBackupWidget() const { return m_planBackupWidget; }
    VideoRetrievalWidget* videoRetrievalWidget() const { return m_videoRetrievalWidget; }
    DeviceManagementWidget* deviceManagementWidget() const { return m_deviceManagementWidget; }
    LogSearchWidget* logSearchWidget() const { return m_logSearchWidget; }
    ImmediateBackupWidget* immediateBackupWidget() const { return m_immediateBackupWidget; }
    ConfigWidget* configWidget() const { return m_configWidget; }
    GuideWidget* guideWidget() const { return m_guideWidget; }
    AddDeviceWidget* addDeviceWidget() const { return m_addDeviceWidget; }
    ModifyDeviceWidget* modifyDeviceWidget() const { return m_modifyDeviceWidget; }
    ErrorMessageWidget* errorMessageWidget() const { return m_errorMessageWidget; }
    AddPlanChannel* addPlanChannel() const { return m_addPlanChannel; }
    ChannelShowMoreWidget* channelShowMoreWidget() const { return m_channelShowMoreWidget; }
    AboutDialog* aboutDialog() const { return m_aboutDialog; }
    bool isClosing() const { return m_isClosing; }
    bool isHomePage() const { return m_isHomePage; }

signals:
    void signalSelectedChannelPlan(QVector<SELECTED_CHANNEL>& channels);
    void signalSelectedChannelImm(QVector<SELECTED_CHANNEL>& channels);
    void signalSelectedChannelGuide(QVector<SELECTED_CHANNEL>& channels);
    void signalCheckUpdate();

public slots:
    // Hides the pages and the error panel and slides in the page of the tool
    // bar's number; the two plan pages need a storage object and a stored
    // device (otherwise a tip says what is missing and no page opens).
    void onShowWidget(int type);
    // Slides the sending page out (every page in front when there is no
    // sender) and brings the error strip back when it holds errors.
    void onHomePage();
    // Hides the sending panel and turns the cover off.
    void onHideRightPushWidget();
    void onShowPlanInfo(int id);
    void onShowAddDeviceWidget();
    void onShowModifyDeviceWidget(const DEVICE_INFO& deviceInfo);
    // Spreads the error panel open (true) or folds it (false).
    void onPopupErrWidget(bool flag);
    void onShowAddChannelWidget();
    void onShowChannelMoreInfo();
    void onAddChannelConfirm();
    void onShowMoreOKBtnClicked();
    void onAddDevice();
    void onUpdateDevice();
    void onAcceptSearchMessage(int type, time_t startTime, time_t stopTime);
    // The title bar's close request: asks "Exit the Harbrook software?".
    void onClose();
    void onCloseAddChannel();
    void onCloseMoreInfoWidget();
    void onShowAboutDialog();
    void onExitGuid();
    void onShowSimpleErrWidget();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The editor in front that the channel panels serve.
    enum class Editor { None, PlanPage, ManualPage, Guide };

    // A skin icon of the program by file name.
    static QString iconPath(const char* name);

    bool checkDatabase();
    bool initKeyFile();
    bool initManagers();
    void initUi();
    // Waits for the storage set-up the start began and warns when it failed.
    void finishStorageSetup();
    void initConnection();
    void showGuideWidget();
    // Stops the start with the message (shown once, also on the error output).
    void failStart(const QString& message);

    int titleHeight() const;
    Editor editorInFront() const;
    void startPosAnimation(const QPoint& start, const QPoint& end, QWidget* target, int duration);
    void showRightPushWidget(QWidget* panel);
    void hideRightPushWidget(QWidget* panel);
    void showPageWidget(QWidget* page);
    void slideOutPage(QWidget* page);
    void spreadErrWidget();
    void foldErrWidget();
    void hideAllPages();
    // True when the page may open; otherwise shows the tip that says why.
    bool canOpenPlanPage();

    LogSearchToShowThread* m_logSearchThread = nullptr;
    Ui::Harbrook* m_ui = nullptr;
    ToolBar* m_toolBar = nullptr;
    QGridLayout* m_centralLayout = nullptr;
    QPropertyAnimation* m_posAnimation = nullptr;
    PlanWidget* m_planWidget = nullptr;
    PlanBackupWidget* m_planBackupWidget = nullptr;
    VideoRetrievalWidget* m_videoRetrievalWidget = nullptr;
    DeviceManagementWidget* m_deviceManagementWidget = nullptr;
    LogSearchWidget* m_logSearchWidget = nullptr;
    ImmediateBackupWidget* m_immediateBackupWidget = nullptr;
    ConfigWidget* m_configWidget = nullptr;
    GuideWidget* m_guideWidget = nullptr;
    AddDeviceWidget* m_addDeviceWidget = nullptr;
    ModifyDeviceWidget* m_modifyDeviceWidget = nullptr;
    ErrorMessageWidget* m_errorMessageWidget = nullptr;
    AddPlanChannel* m_addPlanChannel = nullptr;
    ChannelShowMoreWidget* m_channelShowMoreWidget = nullptr;
    bool m_isClosing = false;
    bool m_isHomePage = true;
    // The four panels: add device, modify device, channel picker, channel list.
    QVector<QWidget*> m_rightPushWidgets;
    // The six pages: scheduled plans, record search, devices, log, manual
    // plans, configuration (not the tool bar's order).
    QVector<QWidget*> m_pageWidgets;
    CWatchDogModel* m_watchDog = nullptr;
    QWidget* m_bottomLine = nullptr;
    AboutDialog* m_aboutDialog = nullptr;
    QString m_startError;
    // The storage object was made by this window's start.
    bool m_storageMade = false;
    // The storage set-up of the start, running while the pages are built.
    std::future<int> m_storageSetup;
};
