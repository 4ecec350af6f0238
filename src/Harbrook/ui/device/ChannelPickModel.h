#pragma once
// What the channel picker knows of every device and channel while it is open:
// the picker's copy of the devices (only what it shows and hands on: name,
// address, port and the channels' numbers, not the whole record), and per
// channel whether it is checked, enabled and the tip of the plan that holds
// it; one row per device, in slot order. The per-device
// pages and the "All Device" view both show and change these marks, so a
// choice made in one shows in the other, and a device's page can be built
// only when it is first shown.

#include <QAbstractListModel>
#include <QHash>
#include <QString>
#include <QVector>

#include <cstdint>
#include <vector>

#include "records/records.h"

class ChannelPickModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Channel {
        // From the device's channel record at this position.
        int16_t camera = -1;
        int16_t deviceId = -1;
        uint8_t isIp = 0;
        bool checked = false;
        bool enabled = true;
        QString tip;
    };
    struct Device {
        int id = -1;
        char name[sizeof(DEVICE_INFO::DeviceName)] = {};
        char address[sizeof(DEVICE_INFO::DeviceIP)] = {};
        unsigned port = 0;
        QVector<Channel> channels;
        // The "All" box may be used (no channel held by another plan).
        bool allEnabled = true;
        // The page's cards are folded away by its open button.
        bool folded = false;
    };

    explicit ChannelPickModel(QObject* parent = nullptr);

    // Copies the used devices of the data store, every channel unchecked and
    // free.
    void readDevices();
    // The same devices, every channel unchecked and free again.
    void clearMarks();
    // No devices; the memory is given back.
    void clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    Device& device(int row) { return m_rows[static_cast<size_t>(row)]; }
    const Device& device(int row) const { return m_rows[static_cast<size_t>(row)]; }
    // Row of the device with that DeviceID, -1 when there is none.
    int rowOf(int deviceId) const { return m_rowOfId.value(deviceId, -1); }
    int channelCount(int row) const { return device(row).channels.size(); }
    // The device as a record, with the fields the picker copied, for its page.
    DEVICE_INFO record(int row) const;
    // A channel's record as the thumbnail thread takes it.
    CHANNEL_INFO channelRecord(int row, int position) const;

    // The device's name and a channel's name and picture file, as its page
    // shows them.
    QString deviceName(int row) const;
    QString channelName(int row, int position) const;
    QString picturePath(int row, int position) const;
    // "All" box state: unchecked when disabled, else by the checked channels.
    Qt::CheckState allState(int row) const;

    // Tells the views that the row's marks changed.
    void touch(int row);

private:
    std::vector<Device> m_rows;
    QHash<int, int> m_rowOfId;
    // Data-store slot of each row's device, for channel names (-2 not asked).
    mutable std::vector<int> m_slots;
};
