#include "device/ChannelPickModel.h"

#include "datacenter/DataCenter.h"
#include "device/DeviceFields.h"
#include "device/SingleDeviceChannelWidget.h"
#include "utils/utils.h"

#include <algorithm>

ChannelPickModel::ChannelPickModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void ChannelPickModel::reset(const std::vector<DEVICE_INFO>* devices)
{
    beginResetModel();
    m_devices = devices;
    m_rows.clear();
    m_slots.clear();
    if (devices) {
        m_rows.resize(devices->size());
        m_slots.resize(devices->size(), -2);
        for (size_t i = 0; i < devices->size(); ++i) {
            const DEVICE_INFO& record = (*devices)[i];
            m_rows[i].id = record.DeviceID;
            m_rows[i].channels.resize(std::min<int>(std::max<int>(record.ChannelCount, 0), MAX_CHANNEL_NUM));
        }
    }
    endResetModel();
}

void ChannelPickModel::clear()
{
    reset(nullptr);
    m_rows.shrink_to_fit();
    m_slots.shrink_to_fit();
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

int ChannelPickModel::rowOf(int deviceId) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id == deviceId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

QString ChannelPickModel::deviceName(int row) const
{
    return DeviceFields::local(record(row).DeviceName);
}

QString ChannelPickModel::channelName(int row, int position) const
{
    int& slot = m_slots[static_cast<size_t>(row)];
    if (slot == -2) {
        slot = g_dataCenter->findDevice(fieldText(record(row).DeviceName).c_str());
    }
    return g_dataCenter->channelName(slot, record(row).Channels[position].CameraIndex);
}

QString ChannelPickModel::picturePath(int row, int position) const
{
    return SingleDeviceChannelWidget::picturePath(record(row), record(row).Channels[position].CameraIndex);
}

Qt::CheckState ChannelPickModel::allState(int row) const
{
    const Device& d = device(row);
    if (!d.allEnabled || d.channels.isEmpty()) {
        return Qt::Unchecked;
    }
    const auto checked = std::count_if(d.channels.cbegin(), d.channels.cend(),
                                       [](const Channel& c) { return c.checked; });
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
