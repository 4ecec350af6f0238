#pragma once
// The content of the channel picker: the device tree on the left, one page of
// thumbnail cards per stored device on the right.
//
// Each opening (initAllState) reads the devices again, checks the channels of
// the plan being edited and disables those that another plan of the same
// kind holds. The marks of every channel live in a ChannelPickModel; a
// device's page (SingleDeviceChannelWidget) is built from them when the
// device is first shown, and the "All Device" row shows every device through
// an AllDeviceChannelView, which draws the pages without a widget per card.
// Hiding the picker drops the pages, the pictures and the device copy.
// Missing thumbnails are taken by a CLoadPicThread in the background; a timer
// looks for the picture files every two seconds while loading.
// collectSelectedChannels turns the checked channels into the result, ordered
// by device slot, then camera index.

#include <QList>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "device/SelectedChannel.h"
#include "records/records.h"
#include "thumbnail/LoadPicThread.h"

class AllDeviceChannelView;
class ChannelItem;
class ChannelPickModel;
class DeviceListWidget;
class QMovie;
class QTimer;
class QVBoxLayout;
class SingleDeviceChannelWidget;

namespace Ui {
class AddChannelWidget;
}

class AddChannelWidget : public QWidget {
    Q_OBJECT
public:
    explicit AddChannelWidget(QWidget* parent = nullptr);
    // Stops the picture thread and waits for it.
    ~AddChannelWidget() override;

    // Copy the caller's 32 records; a null pointer keeps the previous copy.
    void setGroups(const GROUP_INFO* groups);
    void setManualPlans(const MANUAL_PLAN_INFO* plans);
    // The plan being edited, -1 none.
    void setCurrentPlanIndex(int index) { m_currentPlanIndex = index; }
    // 0 manual plans, 1 scheduled plans, any other value: no plan rule.
    void setPlanType(int type) { m_planType = type; }

    // Fills the tree and the marks for the plans handed in, shows the first
    // row's device (or all) and starts taking the missing thumbnails.
    void initAllState();
    // The checked channels into selectedChannels().
    void collectSelectedChannels();
    QVector<SELECTED_CHANNEL>& selectedChannels() { return m_selected; }
    // Ends the loading display, drops the queued thumbnail requests and waits
    // for the picture thread to end (at once: it lets go of a capture in hand).
    void stopLoading();

    DeviceListWidget* deviceTree() const { return m_deviceTree; }
    // The pages built so far in this opening, by DeviceID: a device's page is
    // built when it is first shown.
    const QMap<int, SingleDeviceChannelWidget*>& pages() const { return m_pages; }
    AllDeviceChannelView* allDeviceView() const { return m_allView; }
    ChannelPickModel* marks() const { return m_model; }
    CLoadPicThread* pictureLoader() const { return m_loader; }
    int selectedCount() const { return m_selectedCount; }

public slots:
    void onLoadPicture();
    void onBtnRefresh();
    void onShowDeviceChannel(int id);
    void onSetChannelNum(int state);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void initUi();
    void initConnect();
    // Builds the page of the model's row index from its marks and files it
    // under the device's slot.
    SingleDeviceChannelWidget* loadDevice(int index);
    // New marks for the device copy (every page dropped) and the thumbnail
    // requests: the missing ones, or every one.
    void resetMarks(bool everyPicture);
    // Queues the requests of the next devices for a short while; the rest in
    // the next turn of the event loop, so that thousands of requests never
    // hold the window.
    void queuePictures();
    void stopQueueing();
    void applyPlanRule();
    // A check asked for from the "All Device" view, or set by the picker:
    // through the card when the device's page is built, else on the marks.
    // withLook also gives the card the frame of its new state.
    void setChannelChecked(int row, int position, bool checked, bool withLook);
    void setAllChecked(int row, bool checked);
    // Queues a thumbnail request of the channel; its camera is kept.
    void requestPicture(int row, int position, QVector<int>& requests);
    void setLoadingDisplay(bool on);
    void deletePage(SingleDeviceChannelWidget* page);
    void deletePages();
    // Drops everything a closed picker no longer shows.
    void release();

    Ui::AddChannelWidget* m_ui;
    // The device copy and every channel's marks.
    ChannelPickModel* m_model = nullptr;
    AllDeviceChannelView* m_allView = nullptr;
    QMap<int, SingleDeviceChannelWidget*> m_pages;
    QVector<SELECTED_CHANNEL> m_selected;
    std::unique_ptr<GROUP_INFO[]> m_groups;
    std::unique_ptr<MANUAL_PLAN_INFO[]> m_manualPlans;
    int m_currentPlanIndex = -1;
    int m_planType = 2;
    int m_selectedCount = 0;
    DeviceListWidget* m_deviceTree = nullptr;
    QVBoxLayout* m_pageLayout = nullptr;
    CLoadPicThread* m_loader = nullptr;
    QTimer* m_pictureTimer = nullptr;
    // Per device slot, the cameras whose thumbnails were asked for.
    QMap<int, QVector<int>> m_pending;
    // Row of the next device whose requests are to be queued, -1 none; with
    // every picture or the missing ones, and the picture folders as read.
    int m_queueRow = -1;
    bool m_queueEvery = false;
    QHash<QString, QSet<QString>> m_filesOnDisk;
    QTimer* m_queueTimer = nullptr;
    QMovie* m_movie = nullptr;
};
