#pragma once
// The earlier channel picker: the device list on the left and, on the right,
// one panel of thumbnail cards per device. The main window keeps one picker
// in a panel frame from start-up on and asks it for the ticked channels
// (collectSelectedChannels, then selectedChannels) when the frame is
// confirmed.
//
// The picker works on copies of the devices that the data store held when it
// was built; only Refresh rebuilds the panels (from the same copies) after
// deleting every thumbnail file. Thumbnails are taken by the picker's picture
// thread; a 500 ms timer looks for the files and brings the cards of the
// devices with queued captures up to date.
//
// A channel that a named plan holds cannot be ticked: its card is disabled
// and names the plan in its tooltip. The plans are the data store's until
// setPlanData hands in others (the main window hands in the plan page's
// working copy each time the picker slides in). The device list counts the
// ticked cards; each device panel's header names its device.
//
// Device index: a device's position in the copies, which keys the panels,
// the device list's entries and the queued captures.

#include "device/SelectedChannel.h"
#include "records/records.h"
#include "thumbnail/LoadPicThread.h"

#include <QList>
#include <QMap>
#include <QVector>
#include <QWidget>

#include <memory>
#include <vector>

class DeviceListWidget;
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
    // Stops the timer and the picture thread and waits for the thread (it
    // ends after the capture in hand).
    ~AddChannelWidget() override;

    // Rebuilds the result from the ticked cards: device index, then channel
    // order. Ticks stay.
    void collectSelectedChannels();
    // The result of the last collectSelectedChannels.
    QVector<SELECTED_CHANNEL> selectedChannels() const { return m_selected; }

    // Copies the caller's 32 plan records (null: the data store's) and
    // disables the cards of the channels that the named ones hold.
    void setPlanData(const GROUP_INFO* plans);

    // loadDevice for every device copy, in order.
    void loadDevices();
    // Builds the device's panel and list entry and queues its thumbnails.
    void loadDevice(const DEVICE_INFO& device, int deviceIndex);
    // Takes every device panel out of the column and hides it.
    void hideDevicePanels();

    DeviceListWidget* deviceList() const { return m_deviceList; }
    const QMap<int, SingleDeviceChannelWidget*>& devicePanels() const { return m_panels; }
    CLoadPicThread* pictureThread() const { return m_pictureThread; }
    QTimer* pictureTimer() const { return m_pictureTimer; }
    QVBoxLayout* columnLayout() const { return m_columnLayout; }

public slots:
    // Brings the cards of the devices with queued captures up to date.
    void onLoadPicture();
    // Deletes every thumbnail file, rebuilds the panels, queues every
    // capture again and shows the list's current choice.
    void onBtnRefresh();
    // Shows the device's panel alone, or every panel for -1 ("All").
    void onShowDeviceChannel(int deviceIndex);

private:
    void initConnect();
    void applyPlanRule();
    // The number of ticked cards, above the device list.
    void countTicks();

    QMap<int, SingleDeviceChannelWidget*> m_panels;
    QVector<SELECTED_CHANNEL> m_selected;
    Ui::AddChannelWidget* m_ui;
    DeviceListWidget* m_deviceList = nullptr;
    QVBoxLayout* m_columnLayout = nullptr;
    std::vector<DEVICE_INFO> m_devices;
    CLoadPicThread* m_pictureThread = nullptr;
    QTimer* m_pictureTimer = nullptr;
    QMap<int, QList<PICTURE_REQUEST>> m_pending;
    std::unique_ptr<GROUP_INFO[]> m_plans;
};
