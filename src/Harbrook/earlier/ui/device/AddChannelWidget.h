#pragma once
// The earlier channel picker: the device list on the left and, on the right,
// the panel of thumbnail cards of the device chosen in the list, or, for
// "All", every device's panel one below the other. The main window keeps one
// picker in a panel frame; it opens the picker when the frame slides in
// (open, with the plan page's working copy of the plans), asks it for the
// ticked channels (collectSelectedChannels, then selectedChannels) when the
// frame is confirmed, and lets it go when the frame slides out (release).
//
// Nothing is built before the first opening. An opening reads the devices of
// the data store once (their names, addresses, ports and channel numbers,
// one record at a time) and holds one set of marks for all their channels:
// ticked, held by a plan (with the plan's name as tip) and folded panels. A
// device's panel with its cards is built when the device is first chosen in
// the list; "All" is an item view that draws every device's panel from the
// same marks, only what is on screen. A tick given in either shows in the
// other. release drops the panels, the marks, the device copy, the queued
// pictures and the timer: ticks and the list's choice last one opening.
//
// A channel that a named plan holds cannot be ticked: its card is disabled
// and names the plan in its tooltip. The device list counts the ticked
// cards; each device panel's header names its device.
//
// Thumbnails: the first opening of a run deletes every thumbnail file, as
// Refresh does. A device's missing thumbnails are queued on the picker's
// picture thread when its panel is first shown in an opening (in the list or
// in "All"). A 500 ms timer looks for the files and brings the shown cards up
// to date; it stops once the thread has ended and the cards show what it
// left.
//
// Device index: a device's position in the copies (slot order), which keys
// the panels, the device list's entries and the queued captures.

#include "device/SelectedChannel.h"
#include "records/records.h"
#include "thumbnail/LoadPicThread.h"

#include <QMap>
#include <QSet>
#include <QVector>
#include <QWidget>

#include <memory>

class AllDeviceChannelView;
class ChannelPickModel;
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

    // The picker is about to show: reads the devices and lists them (first
    // call of an opening), then marks the channels that the caller's 32
    // plan records hold (null: the data store's).
    void open(const GROUP_INFO* plans = nullptr);
    // The picker has gone: everything open built is let go.
    void release();
    bool isOpen() const { return m_open; }

    // Rebuilds the result from the ticks: device index, then channel order.
    // Ticks stay.
    void collectSelectedChannels();
    // The result of the last collectSelectedChannels.
    QVector<SELECTED_CHANNEL> selectedChannels() const { return m_selected; }

    // Copies the caller's 32 plan records (null: the data store's) and
    // disables the cards of the channels that the named ones hold.
    void setPlanData(const GROUP_INFO* plans);

    // The device's panel, built when missing; null for no such device.
    SingleDeviceChannelWidget* loadDevice(int deviceIndex);
    // Takes every device panel and the "All" view out of the column and
    // hides them.
    void hideDevicePanels();

    DeviceListWidget* deviceList() const { return m_deviceList; }
    // The panels built in this opening, by device index.
    const QMap<int, SingleDeviceChannelWidget*>& devicePanels() const { return m_panels; }
    AllDeviceChannelView* allView() const { return m_allView; }
    ChannelPickModel* pickModel() const { return m_model; }
    CLoadPicThread* pictureThread() const { return m_pictureThread; }
    QTimer* pictureTimer() const { return m_pictureTimer; }
    QVBoxLayout* columnLayout() const { return m_columnLayout; }
    // The devices whose pictures were queued in this opening.
    const QSet<int>& queuedDevices() const { return m_queued; }

public slots:
    // Brings the shown cards of the devices with queued captures up to date.
    void onLoadPicture();
    // Deletes every thumbnail file, drops the built panels and the ticks,
    // and shows the list's current choice again (its pictures taken anew).
    void onBtnRefresh();
    // Shows the device's panel alone, or the "All" view for -1.
    void onShowDeviceChannel(int deviceIndex);

private:
    void initConnect();
    void applyPlanRule();
    // Queues the device's missing pictures, once an opening.
    void queuePictures(int deviceIndex);
    // A tick given on a card or in the "All" view.
    void setTick(int deviceIndex, int position, bool checked);
    // Stops the pictures in hand, deletes the built panels and lets go of
    // the pictures "All" read.
    void dropPanels();
    // The number of ticked channels, above the device list.
    void showTickCount();

    ChannelPickModel* m_model;
    QMap<int, SingleDeviceChannelWidget*> m_panels;
    QVector<SELECTED_CHANNEL> m_selected;
    Ui::AddChannelWidget* m_ui;
    DeviceListWidget* m_deviceList = nullptr;
    QVBoxLayout* m_columnLayout = nullptr;
    AllDeviceChannelView* m_allView = nullptr;
    CLoadPicThread* m_pictureThread = nullptr;
    QTimer* m_pictureTimer = nullptr;
    QSet<int> m_queued;
    std::unique_ptr<GROUP_INFO[]> m_plans;
    int m_ticked = 0;
    bool m_open = false;
    // The first opening of a run deletes the old pictures.
    bool m_picturesCleared = false;
};
