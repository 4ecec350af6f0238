#pragma once
// One device's page in the channel picker: a header with an open/close button
// and the device's name, an "All" check box, and the device's channels as
// thumbnail cards, three to a row, in the order of its channel records. Every
// card's check change is passed on (signalCheckChannel) and keeps the "All"
// box in step: checked when every card is, partly checked when some are.

#include <QString>
#include <QVector>
#include <QWidget>

#include "records/records.h"

class ChannelItem;
class QGridLayout;

namespace Ui {
class SingleDeviceChannelWidget;
}

class SingleDeviceChannelWidget : public QWidget {
    Q_OBJECT
public:
    explicit SingleDeviceChannelWidget(QWidget* parent = nullptr);
    ~SingleDeviceChannelWidget() override;

    // Builds one card per channel of the device; called once on a new page.
    void setDeviceChannels(const DEVICE_INFO& device);
    // false unchecks and disables the "All" box (a channel of the device is
    // held by another plan); no card changes.
    void setAllCheckBtnState(bool enabled);
    const QVector<ChannelItem*>& channelItems() const { return m_items; }

    // Path of a channel's thumbnail file; empty for a device whose address
    // cannot name a file.
    static QString picturePath(const DEVICE_INFO& device, int cameraIndex);

signals:
    void signalCheckChannel(int state);

public slots:
    void onOpenDevice();
    void onSelectAllChannel(int state);
    void onSetSelectAllBtnState(int state);

private:
    void initConnect();
    bool connectAllBox();
    void disconnectAllBox();

    Ui::SingleDeviceChannelWidget* m_ui;
    QGridLayout* m_cardGrid;
    QVector<ChannelItem*> m_items;
};
