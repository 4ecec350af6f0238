/*
 * Holds a reduced copy of the used devices with the picker's marks, and answers names, picture
 * paths and the "All" state from it. readDevices fills the rows, the id lookup and the slot cache
 * together, and they must stay in step, because the cache is indexed by row. Marks are changed
 * through the reference device() returns, which notifies nobody; touch tells the views afterwards.
 */
#include "device/ChannelPickModel.h"

#include "datacenter/DataCenter.h"
#include "device/DeviceFields.h"
#include "thumbnail/LoadPicThread.h"
#include "utils/utils.h"

#include <algorithm>
#include <cstring>
#include <memory>

ChannelPickModel::ChannelPickModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void ChannelPickModel::readDevices()
{
    beginResetModel();
    m_rows.clear();
    m_rowOfId.clear();
    // One record at a time through one buffer: a whole copy of a thousand
    // devices would be 35 MB.
    std::unique_ptr<DEVICE_INFO> record(new DEVICE_INFO);
    for (int slot = 0; slot < MAX_DEVICE_NUM; ++slot) {
        // Empty or unreadable slots are skipped, so row numbers differ from slots: used devices in
        // slots 0 and 5 become rows 0 and 1.
        if (!g_dataCenter->copyDevice(slot, *record) || record->IsUsed != 1) {
            continue;
        }
        Device device;
        device.id = record->DeviceID;
        std::memcpy(device.name, record->DeviceName, sizeof device.name);
        std::memcpy(device.address, record->DeviceIP, sizeof device.address);
        device.port = record->Port;
        // Limits the stored count to 0..MAX_CHANNEL_NUM: a negative count gives no channels, and a
        // larger one cannot lead past the Channels array here or in record().
        const int count = std::min<int>(std::max<int>(record->ChannelCount, 0), MAX_CHANNEL_NUM);
        device.channels.resize(count);
        for (int k = 0; k < count; ++k) {
            device.channels[k].camera = record->Channels[k].CameraIndex;
            device.channels[k].deviceId = record->Channels[k].DeviceID;
            device.channels[k].isIp = record->Channels[k].IsIP;
        }
        // Runs before push_back, so the current size is the row this device is about to get. If an
        // id occurs twice, the later row replaces the earlier one in the lookup.
        m_rowOfId.insert(device.id, static_cast<int>(m_rows.size()));
        m_rows.push_back(std::move(device));
    }
    m_slots.assign(m_rows.size(), -2);
    endResetModel();
}

// Folding is cleared along with the ticks and tips. Since that changes page heights as well, the
// views get a full reset.
void ChannelPickModel::clearMarks()
{
    beginResetModel();
    for (Device& device : m_rows) {
        device.allEnabled = true;
        device.folded = false;
        for (Channel& channel : device.channels) {
            channel.checked = false;
            channel.enabled = true;
            channel.tip.clear();
        }
    }
    endResetModel();
}

void ChannelPickModel::clear()
{
    beginResetModel();
    // Swapping with an empty vector frees the memory, whereas clear() would keep the capacity.
    std::vector<Device>().swap(m_rows);
    std::vector<int>().swap(m_slots);
    m_rowOfId = QHash<int, int>();
    endResetModel();
}

int ChannelPickModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ChannelPickModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return QVariant();
    }
    if (role == Qt::DisplayRole) {
        return deviceName(index.row());
    }
    return QVariant();
}

// Only the fields set here carry the device's values. The channel count was limited when the rows
// were read, so the loop stays inside Channels.
DEVICE_INFO ChannelPickModel::record(int row) const
{
    const Device& d = device(row);
    DEVICE_INFO out;
    out.DeviceID = d.id;
    out.IsUsed = 1;
    std::memcpy(out.DeviceName, d.name, sizeof d.name);
    std::memcpy(out.DeviceIP, d.address, sizeof d.address);
    out.Port = static_cast<decltype(out.Port)>(d.port);
    out.ChannelCount = static_cast<decltype(out.ChannelCount)>(d.channels.size());
    for (int k = 0; k < d.channels.size(); ++k) {
        out.Channels[k] = channelRecord(row, k);
    }
    return out;
}

CHANNEL_INFO ChannelPickModel::channelRecord(int row, int position) const
{
    const Channel& c = device(row).channels[position];
    CHANNEL_INFO out;
    // This is the id from the channel's own record, kept apart from the device's id.
    out.DeviceID = c.deviceId;
    out.CameraIndex = c.camera;
    out.IsIP = c.isIp;
    return out;
}

QString ChannelPickModel::deviceName(int row) const
{
    return DeviceFields::local(device(row).name);
}

QString ChannelPickModel::channelName(int row, int position) const
{
    int& slot = m_slots[static_cast<size_t>(row)];
    // The store is searched by device name on the first request only. Any other result is kept for
    // the row until readDevices fills the cache with -2 again.
    if (slot == -2) {
        slot = g_dataCenter->findDevice(fieldText(device(row).name).c_str());
    }
    return g_dataCenter->channelName(slot, device(row).channels[position].camera);
}

// Builds the path from the address, port and camera number without checking that the file exists.
QString ChannelPickModel::picturePath(int row, int position) const
{
    const Device& d = device(row);
    const std::string path = thumbnailPath(fieldText(d.address).c_str(), d.port, d.channels[position].camera);
    return QString::fromLocal8Bit(path.c_str());
}

Qt::CheckState ChannelPickModel::allState(int row) const
{
    const Device& d = device(row);
    // The empty test matters: with no channels, 0 checked would equal a size of 0 and count as
    // Checked.
    if (!d.allEnabled || d.channels.isEmpty()) {
        return Qt::Unchecked;
    }
    const auto checked = std::count_if(d.channels.cbegin(), d.channels.cend(),
                                       [](const Channel& c) { return c.checked; });
    // With 64 channels, 64 ticks give Checked, 10 give PartiallyChecked and none gives Unchecked.
    // Disabled channels count like the others.
    if (checked == d.channels.size()) {
        return Qt::Checked;
    }
    return checked > 0 ? Qt::PartiallyChecked : Qt::Unchecked;
}

void ChannelPickModel::touch(int row)
{
    const QModelIndex at = index(row);
    emit dataChanged(at, at);
}
