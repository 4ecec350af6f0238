#pragma once
// What the channel picker knows of every channel while it is open: checked,
// enabled, its frame look and the tip of the plan that holds it, one row per
// device of the picker's device copy. The per-device pages and the
// "All Device" view both show and change these marks, so a choice made in
// one shows in the other, and a device's page can be built only when it is
// first shown.

#include <QAbstractListModel>
#include <QString>
#include <QVector>

#include <vector>

#include "records/records.h"

class ChannelPickModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Channel {
        bool checked = false;
        bool enabled = true;
        // The card's frame: hovered/checked look or plain.
        bool look = false;
        // Set and cleared by clicks on the card, as ChannelItem does.
        bool selected = false;
        QString tip;
    };
    struct Device {
        int id = -1;
        QVector<Channel> channels;
        // The "All" box may be used (no channel held by another plan).
        bool allEnabled = true;
        // The page's cards are folded away by its open button.
        bool folded = false;
    };

    explicit ChannelPickModel(QObject* parent = nullptr);

    // One row per device record, every channel unchecked and free. The
    // records must outlive the model's use of them (the picker's copy).
    void reset(const std::vector<DEVICE_INFO>* devices);
    void clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    Device& device(int row) { return m_rows[static_cast<size_t>(row)]; }
    const Device& device(int row) const { return m_rows[static_cast<size_t>(row)]; }
    const DEVICE_INFO& record(int row) const { return (*m_devices)[static_cast<size_t>(row)]; }
    // Row of the device with that DeviceID, -1 when there is none.
    int rowOf(int deviceId) const;
    int channelCount(int row) const { return device(row).channels.size(); }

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
    const std::vector<DEVICE_INFO>* m_devices = nullptr;
    std::vector<Device> m_rows;
    // Data-store slot of each row's device, for channel names.
    mutable std::vector<int> m_slots;
};
