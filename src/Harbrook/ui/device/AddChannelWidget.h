#pragma once
// The content of the channel picker: the device tree on the left, one page of
// thumbnail cards per stored device on the right.
//
// Each opening (initAllState) rebuilds the pages from the data store, checks
// the channels of the plan being edited and disables those that another plan
// of the same kind holds. Missing thumbnails are taken by a CLoadPicThread in
// the background; a timer looks for the picture files every two seconds while
// loading. collectSelectedChannels turns the checked cards into the result,
// ordered by device slot, then camera index.

#include <QList>
#include <QMap>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "device/SelectedChannel.h"
#include "records/records.h"
#include "thumbnail/LoadPicThread.h"

class ChannelItem;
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

    // Rebuilds the tree and the pages for the plans handed in and starts
    // taking the missing thumbnails.
    void initAllState();
    // The checked cards into selectedChannels().
    void collectSelectedChannels();
    QVector<SELECTED_CHANNEL>& selectedChannels() { return m_selected; }
    // Ends the loading display, drops the queued thumbnail requests and waits
    // for the picture thread to end (it finishes the request in hand first).
    void stopLoading();

    DeviceListWidget* deviceTree() const { return m_deviceTree; }
    const QMap<int, SingleDeviceChannelWidget*>& pages() const { return m_pages; }
    CLoadPicThread* pictureLoader() const { return m_loader; }
    int selectedCount() const { return m_selectedCount; }

public slots:
    void onLoadPicture();
    void onBtnRefresh();
    void onShowDeviceChannel(int id);
    void onSetChannelNum(int state);

private:
    void initUi();
    void initConnect();
    // Builds the page of m_devices[index] and files it under the device's slot.
    void loadDevice(int index);
    void addDeviceRows();
    // Replaces every page with a new one (with a tree row each when asked)
    // and queues the thumbnails: the missing ones, or every one.
    void buildPages(bool withRows, bool everyPicture);
    // The device of that slot in the copy; null when there is none.
    const DEVICE_INFO* copiedDevice(int deviceId) const;
    // Visits every card of the pages of devices in the copy, in ascending
    // slot, with the channel record at the card's position.
    void forEachCard(const std::function<void(const DEVICE_INFO&, const CHANNEL_INFO&, ChannelItem*)>& visit);
    void applyPlanRule();
    // Queues a thumbnail request of the channel; the request is also kept.
    void requestPicture(const DEVICE_INFO& device, const CHANNEL_INFO& channel,
                        QList<PICTURE_REQUEST>& requests);
    void setLoadingDisplay(bool on);
    void deletePage(SingleDeviceChannelWidget* page);

    Ui::AddChannelWidget* m_ui;
    std::vector<DEVICE_INFO> m_devices;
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
    // Per device slot, the thumbnail requests queued for its channels.
    QMap<int, QList<PICTURE_REQUEST>> m_pending;
    QMovie* m_movie = nullptr;
};
