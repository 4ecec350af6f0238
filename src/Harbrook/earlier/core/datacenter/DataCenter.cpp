/*
 * Keeps fixed arrays of devices, scheduled plans and manual plans in memory, indexed by slot, and
 * fills them from the database through the Dao functions. The constructor puts sample records in
 * slot 0, and loadFromDatabase then replaces the slots for which it finds usable rows. A plan is
 * edited by deleteGroup followed by addGroup: the first saves the current build's columns in
 * m_currentColumns, the second writes them back with the new rows. Device operations take
 * m_deviceMutex themselves and it is not recursive, so none of them may be called with it held.
 */
#include "datacenter/DataCenter.h"

#include "backup/DeviceLogin.h"
#include "cipher/CipherKeySettings.h"
#include "database/TaskListDao.h"
#include "utils/utils.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include <QMutexLocker>

DataCenter *g_dataCenter = new DataCenter;

namespace {

constexpr size_t kNameWidth = sizeof(DEVICE_INFO::DeviceName);

// The sample device's address, a LAN address.
const char kSampleDeviceAddress[] = "192.168.1.64";

// Number of valid channel entries of a device (ChannelCount held to the array).
int channelCount(const DEVICE_INFO &device)
{
    // Clamps the stored count before it bounds a loop: -3 gives 0, and a count above
    // MAX_CHANNEL_NUM gives MAX_CHANNEL_NUM.
    return std::min<int>(std::max<int>(device.ChannelCount, 0), MAX_CHANNEL_NUM);
}

} // namespace

DataCenter::DataCenter()
{
    DEVICE_INFO &sample = m_devices[0];
    sample.IsUsed = 1;
    sample.ConnectMode = CONNECT_MODE_IP;
    copyTextCut(sample.DeviceIP, kSampleDeviceAddress);
    sample.Port = 8000;
    copyTextCut(sample.Username, "admin");
    std::string password = earlierSampleDevicePassword();
    copyTextCut(sample.Password, password);
    std::fill(password.begin(), password.end(), '\0');
    copyTextCut(sample.DeviceName, "test");

    GROUP_INFO &plan = m_groups[0];
    plan.IsUsed = 1;
    plan.Channels[0] = PLAN_CHANNEL(0, 10);
    plan.Channels[1] = PLAN_CHANNEL(0, 11);
    WEEKDAY_SCHEDULE &week = plan.Schedule[0];
    week.IsEanbel = 1;
    week.TaskStartTime = {9, 0, 0};
    week.Duration = 14;
    week.FileDate = 1;
    week.FileStartTime = {0, 0, 0};
    week.FileEndTime = {2, 0, 0};
}

DataCenter::~DataCenter() = default;

// ---------------------------------------------------------------------------
// Devices

int DataCenter::findDevice(const char *name) const
{
    if (!name)
        return -1;
    QMutexLocker lock(&m_deviceMutex);
    int found = -1;
    // The scan goes on after a match, so with the same name in slots 3 and 7 the result is 7. The
    // comparison stops at the field width, so a name filling the whole field is not read past its
    // end.
    for (int slot = 0; slot < MAX_DEVICE_NUM; ++slot)
        if (std::strncmp(m_devices[slot].DeviceName, name, kNameWidth) == 0)
            found = slot;
    return found;
}

DEVICE_INFO *DataCenter::device(int index)
{
    if (!isDeviceSlot(index) || m_devices[index].IsUsed == 0)
        return nullptr;
    return &m_devices[index];
}

bool DataCenter::copyDevice(int index, DEVICE_INFO &out) const
{
    if (!isDeviceSlot(index))
        return false;
    QMutexLocker lock(&m_deviceMutex);
    if (m_devices[index].IsUsed == 0)
        return false;
    out = m_devices[index];
    return true;
}

void DataCenter::usedDevices(std::vector<DEVICE_INFO> &out) const
{
    QMutexLocker lock(&m_deviceMutex);
    for (const DEVICE_INFO &d : m_devices)
        if (d.IsUsed != 0)
            out.push_back(d);
}

// Free slots are not refused: the caller gets whatever name the record holds, and true.
bool DataCenter::deviceName(int index, char out[33]) const
{
    if (!isDeviceSlot(index) || !out)
        return false;
    QMutexLocker lock(&m_deviceMutex);
    std::memcpy(out, m_devices[index].DeviceName, kNameWidth);
    return true;
}

QString DataCenter::channelName(int deviceIndex, int cameraIndex) const
{
    QString name;
    bool ip = false;
    int startIP = 0;
    if (isDeviceSlot(deviceIndex)) {
        QMutexLocker lock(&m_deviceMutex);
        const DEVICE_INFO &d = m_devices[deviceIndex];
        name = fieldQString(d.DeviceName);
        const int count = channelCount(d);
        for (int i = 0; i < count; ++i) {
            // The first entry with this camera index decides; a camera without an entry is named
            // as an ordinary one.
            if (d.Channels[i].CameraIndex == cameraIndex) {
                ip = d.Channels[i].IsIP == 1;
                break;
            }
        }
        startIP = d.StartIP;
    }
    // IP channels are numbered from 1 at StartIP: with StartIP 33, camera index 35 becomes
    // "_IPCamera 03". A device index out of range leaves the name empty, so only the suffix is
    // returned.
    if (ip)
        return name + tr("_IPCamera") + QString::asprintf(" %02d", cameraIndex - startIP + 1);
    return name + tr("_Camera") + QString::asprintf(" %02d", cameraIndex);
}

QString DataCenter::channelNameOfSlot(int plan, int kind, int slot) const
{
    if (!isPlanSlot(plan) || slot < 0 || slot >= MAX_GROUP_CHANNEL_NUM)
        return QString();
    const PLAN_CHANNEL *pair = nullptr;
    if (kind == 0)
        pair = &m_groups[plan].Channels[slot];
    else if (kind == 1)
        pair = &m_manualPlans[plan].Channels[slot];
    else
        return QString();
    return channelName(pair->DeviceID, pair->CameraIndex);
}

void DataCenter::setChannelText(int deviceIndex, int cameraIndex, const char *text)
{
    if (!isDeviceSlot(deviceIndex))
        return;
    QMutexLocker lock(&m_deviceMutex);
    DEVICE_INFO &d = m_devices[deviceIndex];
    const int count = channelCount(d);
    for (int i = 0; i < count; ++i) {
        if (d.Channels[i].CameraIndex == cameraIndex) {
            copyTextCut(d.Channels[i].PicturePath, text);
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Scheduled plans

int DataCenter::addGroup(const GROUP_INFO &plan, int index, bool *rowsWritten)
{
    if (rowsWritten)
        *rowsWritten = false;
    if (!isPlanSlot(index))
        return 1;
    const CurrentPlanColumns &kept = m_currentColumns[index];
    // The plan row goes first because its failure must leave the slot in memory and the other
    // tables as they were.
    if (!insertGroup(index, plan.IsUsed, plan.GroupName, plan.FilePath, &kept))
        return 1;
    m_groups[index] = plan;
    // Only the copy in memory is marked free; the row just inserted carries the plan's own IsUsed.
    if (plan.Removed == 1)
        m_groups[index].IsUsed = 0;
    bool written = true;
    // The insert stands left of the &&, so the remaining rows are still tried after one fails.
    // With three kept rows, rows 0 to 2 get their old stream type back and later rows pass null.
    // No slot is passed, so each row must already carry its GroupID.
    for (int row = 0; row < WEEKDAY_SCHEDULE_NUM; ++row)
        written = insertScheduleRow(plan.Schedule[row],
                                    kept.held && row < kept.rowCount ? &kept.rowStreamType[row] : nullptr) &&
                  written;
    for (const PLAN_CHANNEL &c : plan.Channels)
        if (!c.isFree())
            written = updateCameraGroup(c.DeviceID, c.CameraIndex, 1, index) && written;
    if (rowsWritten)
        *rowsWritten = written;
    return 0;
}

int DataCenter::deleteGroup(int index)
{
    if (!isPlanSlot(index))
        return 1;
    CurrentPlanColumns kept;
    // This must come before the delete, which removes the rows it reads. A failed read does not
    // stop the delete; the plan is then written again without kept columns.
    if (!selectCurrentPlanColumns(index, kept))
        kept = CurrentPlanColumns();
    if (!deleteGroupRows(index))
        return 1;
    // Stored only after the delete succeeded, so a failure leaves both the slot and its earlier
    // kept columns unchanged.
    m_currentColumns[index] = kept;
    std::memset(static_cast<void *>(&m_groups[index]), 0, sizeof m_groups[index]);
    return 0;
}

// Reserves the slot in memory only, so two calls in a row give different slots before either plan
// is written.
int DataCenter::getValidGroupID()
{
    for (int slot = 0; slot < MAX_GROUP_NUM; ++slot) {
        if (m_groups[slot].IsUsed == 0) {
            m_groups[slot].IsUsed = 1;
            // A new plan takes the slot: nothing of an earlier one is kept.
            m_currentColumns[slot] = CurrentPlanColumns();
            return slot;
        }
    }
    return -1;
}

// Nothing is reserved here: until a name is stored in the slot, repeated calls return the same
// one.
int DataCenter::getValidManualID() const
{
    for (int slot = 0; slot < MAX_MANUAL_PLAN_NUM; ++slot)
        if (m_manualPlans[slot].GroupName[0] == '\0')
            return slot;
    return -1;
}

void DataCenter::copyGroups(GROUP_INFO *out) const
{
    if (out)
        std::copy(std::begin(m_groups), std::end(m_groups), out);
}

void DataCenter::copyManualPlans(MANUAL_PLAN_INFO *out) const
{
    if (out)
        std::copy(std::begin(m_manualPlans), std::end(m_manualPlans), out);
}

// ---------------------------------------------------------------------------
// Loading

int DataCenter::loadFromDatabase()
{
    std::unique_ptr<DEVICE_INFO> device(new DEVICE_INFO);
    for (int slot = 0; slot < MAX_DEVICE_NUM; ++slot) {
        // loadDevice returns true and leaves the record alone when a slot has no row, so without
        // this reset the previous slot's device would be copied into this one.
        new (device.get()) DEVICE_INFO;
        bool loginReadable = true;
        if (!loadDevice(slot, *device, &loginReadable))
            continue;
        if (device->Port != 0) {
            device->DeviceID = slot;
            // Taken for each slot after the database read, so other threads wait for one record
            // copy and not for a query.
            QMutexLocker lock(&m_deviceMutex);
            m_devices[slot] = *device;
            // A user name or password stored under another key (the current
            // build's key file) is not the device's: it is never sent.
            setPasswordUnreadable(slot, !loginReadable);
        }
    }
    for (int slot = 0; slot < MAX_GROUP_NUM; ++slot) {
        // A fresh record in each pass keeps one plan's data out of the next. The name test passes
        // over slots without a stored plan, which is how the unnamed sample can stay in slot 0.
        GROUP_INFO plan;
        if (loadGroup(slot, plan) && plan.GroupName[0] != '\0')
            m_groups[slot] = plan;
    }
    for (int slot = 0; slot < MAX_MANUAL_PLAN_NUM; ++slot) {
        MANUAL_PLAN_INFO plan;
        if (loadManualPlan(slot, plan) && plan.GroupName[0] != '\0')
            m_manualPlans[slot] = plan;
    }
    return 0;
}

// loadFromDatabase does not touch the work lists, so filling the whole store takes both calls.
void DataCenter::loadTaskLists()
{
    loadAllTaskLists(m_taskLists, m_manualTaskLists);
}
