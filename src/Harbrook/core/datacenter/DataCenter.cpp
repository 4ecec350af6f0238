/*
 * Keeps devices, scheduled plans and manual plans in fixed arrays that mirror the database, where
 * an array index is the slot number stored in the rows. A change checks its slot, writes the rows
 * in a transaction and then copies the result into the array under that array's mutex; readers
 * hand out copies taken under the same mutex. Replacing a device is layered: replaceDevice calls
 * modifyDevice, which calls deleteDevice and addDevice, and their transactions join the outermost
 * one. Because memory already changes during those inner steps, the outer ones take a snapshot
 * first and write it back on failure. Code that needs both arrays finishes with one mutex before
 * it takes the other.
 */
#include "datacenter/DataCenter.h"

#include "backup/DeviceLogin.h"
#include "database/DeviceDao.h"
#include "utils/utils.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

// This is initialised at run time, and C++ sets no order between source files, so constructors of
// static objects elsewhere can't count on the pointer being set yet.
DataCenter *g_dataCenter = new DataCenter;

namespace {

// The full size of the name field, terminator included. It limits both the comparison in
// findDevice and the copy in deviceName, so neither reads past the field.
constexpr size_t kNameWidth = sizeof(DEVICE_INFO::DeviceName);

bool validDeviceSlot(int slot)
{
    return slot >= 0 && slot < MAX_DEVICE_NUM;
}

// Also used for manual plan slots, which index m_manualPlans. MAX_MANUAL_PLAN_NUM must therefore
// not be smaller than MAX_GROUP_NUM.
bool validPlanSlot(int slot)
{
    return slot >= 0 && slot < MAX_GROUP_NUM;
}

// Number of valid channel entries of a device (ChannelCount clamped to the array).
int channelCount(const DEVICE_INFO &device)
{
    return std::min<int>(std::max<int>(device.ChannelCount, 0), MAX_CHANNEL_NUM);
}

// A plan's entries of the device: each one is taken out and the entries
// behind it, up to the first free one, move one place forward.
void removeDeviceEntries(PLAN_CHANNEL (&channels)[MAX_GROUP_CHANNEL_NUM], int slot)
{
    int i = 0;
    // The index advances only past entries that stay, because a removal pulls the next entry into
    // place i and that one may belong to the same device. With slot 3 and device IDs 3, 3, 5,
    // free, the first pass gives 3, 5, free and the second gives 5, free. The loop ends only if a
    // default PLAN_CHANNEL does not carry the slot being removed, so slot must be a real device
    // slot.
    while (i < MAX_GROUP_CHANNEL_NUM) {
        if (channels[i].DeviceID != slot) {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 < MAX_GROUP_CHANNEL_NUM && !channels[j + 1].isFree()) {
            channels[j] = channels[j + 1];
            ++j;
        }
        // The last place of the moved run now holds a duplicate, or the removed entry itself when
        // nothing followed it, so it is cleared. Entries beyond a free one are not pulled forward,
        // but the outer loop still visits them.
        channels[j] = PLAN_CHANNEL();
    }
}

// Entry of the device's channel with that camera index; -1 when it has none.
int channelEntry(const DEVICE_INFO &device, int cameraIndex)
{
    const int count = channelCount(device);
    for (int i = 0; i < count; ++i)
        if (device.Channels[i].CameraIndex == cameraIndex)
            return i;
    return -1;
}

// Moves a plan's entries of oldSlot to newSlot, or drops them when the device
// has no such channel; later entries move up over a dropped one.
void moveDeviceEntries(PLAN_CHANNEL (&channels)[MAX_GROUP_CHANNEL_NUM], int oldSlot, int newSlot,
                       const DEVICE_INFO &device)
{
    int kept = 0;
    // Starts with default entries, so the places left over at the end after a drop come out free.
    // For oldSlot 4, newSlot 2 and a device with only camera 1, the device/camera pairs 4/1, 7/1,
    // 4/9 become 2/1, 7/1 and a free entry.
    PLAN_CHANNEL out[MAX_GROUP_CHANNEL_NUM];
    for (const PLAN_CHANNEL &c : channels) {
        if (c.DeviceID == oldSlot && channelEntry(device, c.CameraIndex) < 0)
            continue;
        // Free entries and those of other devices are copied unchanged and count as kept, so a gap
        // inside the list stays a gap.
        out[kept] = c;
        if (c.DeviceID == oldSlot)
            out[kept].DeviceID = static_cast<int16_t>(newSlot);
        ++kept;
    }
    std::copy(std::begin(out), std::end(out), std::begin(channels));
}

// A zeroed plan slot reads as holding device 0 in each entry, so callers check that the plan is in
// use before they ask.
bool holdsDevice(const PLAN_CHANNEL (&channels)[MAX_GROUP_CHANNEL_NUM], int slot)
{
    for (const PLAN_CHANNEL &c : channels)
        if (c.DeviceID == slot)
            return true;
    return false;
}

// An empty name is what marks a plan slot as free; deleting a plan zeroes the slot and so its
// name.
bool named(const char *name)
{
    return name[0] != '\0';
}

// An entry is unused as soon as either half is -1; both are needed to address a channel row.
bool usedPair(const PLAN_CHANNEL &c)
{
    return c.DeviceID != -1 && c.CameraIndex != -1;
}

void resetDevice(DEVICE_INFO &device)
{
    // Constructs a default record directly in the array element, without a temporary of the same
    // size. The old record's destructor is not run, so DEVICE_INFO must not own anything that
    // needs releasing.
    new (&device) DEVICE_INFO;
}

// What modifyDevice puts back in memory after a failed change; the database
// is put back by rolling the change's transaction back.
struct DeviceSnapshot {
    // The initial -1 is no valid slot; modifyDevice and replaceDevice set the real one before the
    // snapshot is used.
    int slot = -1;
    DEVICE_INFO device;
    bool passwordUnreadable = false;
    GROUP_INFO groups[MAX_GROUP_NUM];
    MANUAL_PLAN_INFO manualPlans[MAX_MANUAL_PLAN_NUM];
};

} // namespace

DataCenter::DataCenter() = default;

DataCenter::~DataCenter() = default;

// ---------------------------------------------------------------------------
// Devices

int DataCenter::addDevice(const DEVICE_INFO &device)
{
    // Works on a copy because the channels' DeviceID must name the new slot before the rows are
    // written, while the caller's record is const.
    std::unique_ptr<DEVICE_INFO> copy(new DEVICE_INFO(device));
    // The slot is only looked up, not reserved: the lock is released again before the insert. This
    // holds because a single thread adds and removes devices.
    const int slot = firstFreeDeviceSlot();
    if (slot < 0)
        return DC_NO_FREE_SLOT;
    const int count = channelCount(*copy);
    for (int i = 0; i < count; ++i)
        copy->Channels[i].DeviceID = static_cast<int16_t>(slot);
    // A failed insert is rolled back, which takes exactly the rows it wrote
    // and never the rows of a device stored before.
    if (!::beginTransaction())
        return DC_DATABASE_FAILED;
    if (!insertDevice(slot, *copy)) {
        ::rollbackTransaction();
        return DC_DATABASE_FAILED;
    }
    if (!::commitTransaction())
        return DC_DATABASE_FAILED;
    // The insert gets the slot as an argument; the record itself takes it only once the commit has
    // succeeded. IsUsed is not set in this method, and a record stored with 0 there would leave
    // the slot counting as free.
    copy->DeviceID = slot;
    QMutexLocker lock(&m_deviceMutex);
    m_devices[slot] = *copy;
    // A new device in the slot: its login is the one it was given.
    setPasswordUnreadable(slot, false);
    return DC_OK;
}

int DataCenter::deleteDevice(const char *name, bool removeFromPlans)
{
    const int slot = findDevice(name);
    if (slot < 0)
        return DC_NO_SUCH_DEVICE;
    // The device row and its channel rows go together, and memory follows
    // only what the database committed: a failed delete leaves both as they
    // were, so the slot is not handed out again while its rows are stored.
    if (!inOneTransaction([slot] { return deleteDeviceRows(slot); }))
        return DC_DATABASE_FAILED;
    {
        QMutexLocker lock(&m_deviceMutex);
        resetDevice(m_devices[slot]);
        // Only once the device has left the slot (see setPasswordUnreadable).
        setPasswordUnreadable(slot, false);
    }
    // Runs after the block above has released the device mutex, since this call takes the plan
    // mutex. Without it, plan entries keep the slot number and would refer to whichever device is
    // stored there next; replaceDevice uses that gap to move them itself.
    if (removeFromPlans)
        removeDeviceFromPlans(slot);
    return DC_OK;
}

void DataCenter::removeDeviceFromPlans(int slot)
{
    QMutexLocker lock(&m_planMutex);
    // Deleted plans are skipped because their zeroed entries would match device 0.
    for (GROUP_INFO &plan : m_groups)
        if (plan.IsUsed == 1)
            removeDeviceEntries(plan.Channels, slot);
    for (MANUAL_PLAN_INFO &plan : m_manualPlans)
        if (named(plan.GroupName))
            removeDeviceEntries(plan.Channels, slot);
}

// The record passed in must not be a reference to the stored one: deleteDevice resets that slot
// before addDevice reads the record. replaceDevice meets this by passing its own copy.
int DataCenter::modifyDevice(const char *oldName, const DEVICE_INFO &device, bool removeFromPlans)
{
    const int slot = findDevice(oldName);
    if (slot < 0)
        return DC_NO_SUCH_DEVICE;

    // The snapshot is complete before the first change. It covers all plans, not just those naming
    // the device, so putting them back is a plain array copy.
    std::unique_ptr<DeviceSnapshot> saved(new DeviceSnapshot);
    saved->slot = slot;
    {
        QMutexLocker lock(&m_deviceMutex);
        saved->device = m_devices[slot];
        saved->passwordUnreadable = isPasswordUnreadable(slot);
    }
    {
        QMutexLocker lock(&m_planMutex);
        std::copy(std::begin(m_groups), std::end(m_groups), saved->groups);
        std::copy(std::begin(m_manualPlans), std::end(m_manualPlans), saved->manualPlans);
    }

    // The delete and the add are one transaction: a failure rolls the
    // database back to the stored device, and memory is put back here.
    if (!::beginTransaction())
        return DC_REMOVE_OLD_FAILED;
    // Stays -1 until the add has succeeded, so a failure before that restores the old slot without
    // clearing another one.
    int added = -1;
    auto fail = [&](int code, bool rollBack) {
        if (rollBack)
            ::rollbackTransaction();
        // restoreDevice takes and releases the device mutex itself, so the plan mutex is locked
        // only after it returns.
        restoreDevice(saved->slot, saved->device, saved->passwordUnreadable, added);
        QMutexLocker lock(&m_planMutex);
        std::copy(std::begin(saved->groups), std::end(saved->groups), m_groups);
        std::copy(std::begin(saved->manualPlans), std::end(saved->manualPlans), m_manualPlans);
        return code;
    };
    // The delete's own transaction joins the one begun above, so its rows are not final yet,
    // although the slot in memory is already free.
    if (deleteDevice(oldName, removeFromPlans) != DC_OK)
        return fail(DC_REMOVE_OLD_FAILED, true);
    // addDevice returns only a code, so the slot it will pick is worked out beforehand, after the
    // delete has freed the old one. With slots 0, 1 and 3 used, modifying the device in 3 stores
    // it in 2; with 0, 1 and 2 used, the device in 2 stays in 2.
    const int target = firstFreeDeviceSlot(); // where the add stores the new record
    if (addDevice(device) != DC_OK)
        return fail(DC_ADD_NEW_FAILED, true);
    added = target;
    if (!::commitTransaction())
        return fail(DC_ADD_NEW_FAILED, false); // the failed commit rolled back
    return DC_OK;
}

int DataCenter::replaceDevice(const char *oldName, const DEVICE_INFO &device)
{
    const int oldSlot = findDevice(oldName);
    if (oldSlot < 0)
        return DC_NO_SUCH_DEVICE;
    // The copy takes the plan marks and also keeps the data intact if the caller passed the stored
    // record, whose slot is reset during the change.
    std::unique_ptr<DEVICE_INFO> record(new DEVICE_INFO(device));
    // The new record starts without a shared login: a record taken from the
    // store while runs were logged in still names their session.
    record->LoginHandle = -1;
    record->LoginShareCount = 0;
    std::unique_ptr<DeviceSnapshot> saved(new DeviceSnapshot);
    {
        // The channels it keeps carry the plans' marks into its new rows.
        QMutexLocker lock(&m_planMutex);
        // A channel listed in several scheduled plans ends up with the GroupID of the highest plan
        // slot, since later rounds overwrite earlier ones. The marks have to be in the record
        // before modifyDevice, because the add writes the channel rows from it.
        for (int plan = 0; plan < MAX_GROUP_NUM; ++plan) {
            if (!named(m_groups[plan].GroupName))
                continue;
            for (const PLAN_CHANNEL &c : m_groups[plan].Channels) {
                const int entry = c.DeviceID == oldSlot ? channelEntry(*record, c.CameraIndex) : -1;
                if (entry >= 0) {
                    record->Channels[entry].IsAddToGroup = 1;
                    record->Channels[entry].GroupID = static_cast<int16_t>(plan);
                }
            }
        }
        // Manual plans have no separate flag here: the field takes the plan's index itself.
        for (int plan = 0; plan < MAX_MANUAL_PLAN_NUM; ++plan) {
            if (!named(m_manualPlans[plan].GroupName))
                continue;
            for (const PLAN_CHANNEL &c : m_manualPlans[plan].Channels) {
                const int entry = c.DeviceID == oldSlot ? channelEntry(*record, c.CameraIndex) : -1;
                if (entry >= 0)
                    record->Channels[entry].IsAddToManual = plan;
            }
        }
        // Setting the marks changed only the record, so this still saves the plans as they were
        // before the replacement.
        std::copy(std::begin(m_groups), std::end(m_groups), saved->groups);
        std::copy(std::begin(m_manualPlans), std::end(m_manualPlans), saved->manualPlans);
    }
    {
        QMutexLocker lock(&m_deviceMutex);
        saved->slot = oldSlot;
        saved->device = m_devices[oldSlot];
        saved->passwordUnreadable = isPasswordUnreadable(oldSlot);
    }

    // The delete, the add and the move of the plans' entries are one change.
    if (!::beginTransaction())
        return DC_REMOVE_OLD_FAILED;
    // False keeps the plans' entries in place under the old slot number, which moveDeviceEntries
    // needs to find them below.
    const int code = modifyDevice(oldName, *record, false);
    if (code != DC_OK) {
        // modifyDevice has put memory back; its rollback doomed this transaction.
        ::rollbackTransaction();
        return code;
    }
    // modifyDevice does not report the slot, so it is looked up by name. As findDevice returns the
    // last match, this relies on no higher slot having the same name.
    const int newSlot = findDevice(record->DeviceName);
    {
        QMutexLocker lock(&m_planMutex);
        for (GROUP_INFO &plan : m_groups)
            if (named(plan.GroupName))
                moveDeviceEntries(plan.Channels, oldSlot, newSlot, *record);
        for (MANUAL_PLAN_INFO &plan : m_manualPlans)
            if (named(plan.GroupName))
                moveDeviceEntries(plan.Channels, oldSlot, newSlot, *record);
    }
    // modifyDevice's commit only joined this transaction, so the rows become final here. By now
    // memory holds the new device and the moved entries, which is why a failure has to undo both.
    if (!::commitTransaction()) {
        // The failed commit rolled the database back: memory follows it.
        restoreDevice(saved->slot, saved->device, saved->passwordUnreadable, newSlot);
        QMutexLocker lock(&m_planMutex);
        std::copy(std::begin(saved->groups), std::end(saved->groups), m_groups);
        std::copy(std::begin(saved->manualPlans), std::end(saved->manualPlans), m_manualPlans);
        return DC_ADD_NEW_FAILED;
    }
    return DC_OK;
}

void DataCenter::restoreDevice(int slot, const DEVICE_INFO &device, bool passwordUnreadable, int added)
{
    QMutexLocker lock(&m_deviceMutex);
    // The added slot is cleared before the old record is written. When both are the same slot, the
    // other order would wipe the record just restored.
    if (added >= 0) {
        resetDevice(m_devices[added]);
        setPasswordUnreadable(added, false);
    }
    // The mark comes back before the record it belongs to.
    setPasswordUnreadable(slot, passwordUnreadable);
    m_devices[slot] = device;
}

int DataCenter::findDevice(const char *name) const
{
    if (!name || name[0] == '\0')
        return -1;
    QMutexLocker lock(&m_deviceMutex);
    int found = -1;
    // The scan doesn't stop at the first match, so with duplicate names the highest slot wins.
    // Free slots are not skipped by IsUsed; they fail to match only while their name is empty, as
    // an empty search name is refused above.
    for (int slot = 0; slot < MAX_DEVICE_NUM; ++slot)
        if (std::strncmp(m_devices[slot].DeviceName, name, kNameWidth) == 0)
            found = slot;
    return found;
}

DEVICE_INFO *DataCenter::device(unsigned slot)
{
    // A negative slot turns into a very large unsigned value and is refused by the same
    // comparison: -1 becomes 4294967295 with a 32-bit unsigned.
    if (slot >= static_cast<unsigned>(MAX_DEVICE_NUM) || m_devices[slot].IsUsed == 0)
        return nullptr;
    return &m_devices[slot];
}

bool DataCenter::copyDevice(int slot, DEVICE_INFO &out) const
{
    if (!validDeviceSlot(slot))
        return false;
    QMutexLocker lock(&m_deviceMutex);
    if (m_devices[slot].IsUsed == 0)
        return false;
    out = m_devices[slot];
    return true;
}

void DataCenter::usedDevices(std::vector<DEVICE_INFO> &out) const
{
    QMutexLocker lock(&m_deviceMutex);
    // Appends to what the caller's vector already holds and leaves out free slots, so a position
    // in the vector is not a slot number.
    for (const DEVICE_INFO &d : m_devices)
        if (d.IsUsed == 1)
            out.push_back(d);
}

bool DataCenter::hasUsedDevice() const
{
    QMutexLocker lock(&m_deviceMutex);
    for (const DEVICE_INFO &d : m_devices)
        if (d.IsUsed == 1)
            return true;
    return false;
}

void DataCenter::copyUsedDevices(DEVICE_INFO *out) const
{
    if (!out)
        return;
    QMutexLocker lock(&m_deviceMutex);
    // Keeps the slot numbers as indexes. Entries of free slots are not written, so the caller must
    // have initialised the array to tell them apart.
    for (int slot = 0; slot < MAX_DEVICE_NUM; ++slot)
        if (m_devices[slot].IsUsed == 1)
            out[slot] = m_devices[slot];
}

bool DataCenter::deviceName(int slot, char out[33]) const
{
    if (!validDeviceSlot(slot) || !out)
        return false;
    QMutexLocker lock(&m_deviceMutex);
    // Copies the whole field, so the caller's buffer must be at least that large. A free slot is
    // not refused: it returns true with whatever name the record holds.
    std::memcpy(out, m_devices[slot].DeviceName, kNameWidth);
    return true;
}

QString DataCenter::channelName(int slot, int cameraIndex) const
{
    if (!validDeviceSlot(slot) || cameraIndex < 0)
        return QString();
    QMutexLocker lock(&m_deviceMutex);
    const DEVICE_INFO &d = m_devices[slot];
    const QString name = fieldQString(d.DeviceName);

    const int count = channelCount(d);
    for (int i = 0; i < count; ++i) {
        if (d.Channels[i].CameraIndex != cameraIndex)
            continue;
        // IP channels are numbered from StartIP: with StartIP 33, camera index 34 gives 34 - 33 +
        // 1 = 2 and so "_IPCamera 02". Others show the camera index itself, so 5 gives "_Camera
        // 05".
        if (d.Channels[i].IsIP)
            return name + QCoreApplication::translate("QObject", "_IPCamera") +
                   QString::asprintf(" %02d", cameraIndex - d.StartIP + 1);
        break;
    }
    // Reached for a channel that is not IP and also for a camera index the device doesn't list, so
    // an unknown channel still gets a name.
    return name + QCoreApplication::translate("QObject", "_Camera") +
           QString::asprintf(" %02d", cameraIndex);
}

QString DataCenter::channelNameOfSlot(int plan, int kind, int entry) const
{
    if (!validPlanSlot(plan) || entry < 0 || entry >= MAX_GROUP_CHANNEL_NUM)
        return QString();
    if (kind != 0 && kind != 1)
        return QString();
    // The entry is copied under the plans' lock, the name read under the
    // devices' lock. A free plan slot is zeroed; its entries would read as
    // device 0.
    PLAN_CHANNEL pair;
    {
        QMutexLocker lock(&m_planMutex);
        const bool isNamed = kind == 0 ? named(m_groups[plan].GroupName) : named(m_manualPlans[plan].GroupName);
        if (!isNamed)
            return QString();
        pair = kind == 0 ? m_groups[plan].Channels[entry] : m_manualPlans[plan].Channels[entry];
    }
    // The plan mutex is released by now, as channelName locks the devices. An unused entry with
    // DeviceID -1 fails its slot check and gives an empty string.
    return channelName(pair.DeviceID, pair.CameraIndex);
}

QString DataCenter::osdChannelName(int slot, int cameraIndex) const
{
    if (!validDeviceSlot(slot))
        return QString();
    QMutexLocker lock(&m_deviceMutex);
    const DEVICE_INFO &d = m_devices[slot];
    const int count = channelCount(d);
    for (int i = 0; i < count; ++i)
        if (d.Channels[i].CameraIndex == cameraIndex)
            return fieldQString(d.Channels[i].OsdChannelName);
    return QString();
}

void DataCenter::setChannelText(int slot, int cameraIndex, const char *text)
{
    if (!validDeviceSlot(slot))
        return;
    QMutexLocker lock(&m_deviceMutex);
    // Thumbnails are kept for the first 32 channel entries.
    for (CHANNEL_INFO &c : m_devices[slot].Channels) {
        // The range loop has no index, so the position comes from the address difference.
        // ChannelCount does not limit this search, unlike the one in osdChannelName.
        if (&c - m_devices[slot].Channels >= MAX_GROUP_CHANNEL_NUM)
            break;
        if (c.CameraIndex == cameraIndex) {
            copyTextCut(c.PicturePath, text);
            return;
        }
    }
}

bool DataCenter::channelText(int slot, int entry, char out[256]) const
{
    // Here entry is the position in the channel array, while setChannelText looks the channel up
    // by camera index.
    if (!validDeviceSlot(slot) || entry < 0 || entry >= MAX_CHANNEL_NUM || !out)
        return false;
    QMutexLocker lock(&m_deviceMutex);
    std::memcpy(out, m_devices[slot].Channels[entry].PicturePath,
                sizeof m_devices[slot].Channels[entry].PicturePath);
    return true;
}

int DataCenter::firstFreeDeviceSlot() const
{
    QMutexLocker lock(&m_deviceMutex);
    for (int slot = 0; slot < MAX_DEVICE_NUM; ++slot)
        if (m_devices[slot].IsUsed == 0)
            return slot;
    return -1;
}

bool DataCenter::isDeviceInGroup(const char *name) const
{
    // The name is resolved first, with the device mutex taken and released inside findDevice, and
    // only then are the plans locked.
    const int slot = findDevice(name);
    if (slot < 0)
        return false;
    QMutexLocker lock(&m_planMutex);
    for (const GROUP_INFO &g : m_groups)
        if (g.IsUsed == 1 && holdsDevice(g.Channels, slot))
            return true;
    return false;
}

bool DataCenter::isDeviceInManualPlan(const char *name) const
{
    const int slot = findDevice(name);
    if (slot < 0)
        return false;
    QMutexLocker lock(&m_planMutex);
    for (const MANUAL_PLAN_INFO &m : m_manualPlans)
        if (named(m.GroupName) && holdsDevice(m.Channels, slot))
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Scheduled plans

int DataCenter::addGroup(const GROUP_INFO &plan, int slot)
{
    if (!validPlanSlot(slot))
        return DC_DATABASE_FAILED;
    // The plan row, its schedule rows and its channel marks: all or nothing.
    const bool stored = inOneTransaction([&] {
        // Returning false at the first failing row ends the work inside the transaction, so the
        // rows already written for this plan are dropped with it.
        if (!insertGroup(slot, plan.IsUsed, plan.GroupName, plan.FilePath, plan.OrderIndex, plan.State,
                         plan.StreamType))
            return false;
        // The schedule rows are written as the caller filled them; the slot is not passed along
        // with them.
        for (const WEEKDAY_SCHEDULE &row : plan.Schedule)
            if (!insertWeekdaySchedule(row))
                return false;
        for (const PLAN_CHANNEL &c : plan.Channels)
            if (usedPair(c) && !updateCameraGroup(c.DeviceID, c.CameraIndex, 1, slot))
                return false;
        return true;
    });
    if (!stored)
        return DC_DATABASE_FAILED;
    QMutexLocker lock(&m_planMutex);
    m_groups[slot] = plan;
    return DC_OK;
}

int DataCenter::deleteGroup(int slot)
{
    if (!validPlanSlot(slot))
        return DC_DATABASE_FAILED;
    if (!inOneTransaction([slot] { return deleteGroupRows(slot); }))
        return DC_DATABASE_FAILED;
    QMutexLocker lock(&m_planMutex);
    // Zeroing clears both IsUsed and the name, so the slot reads as free by either test. It also
    // leaves each entry with device 0 and camera 0 rather than -1, which is why readers test the
    // plan before its entries.
    std::memset(static_cast<void *>(&m_groups[slot]), 0, sizeof m_groups[slot]);
    return DC_OK;
}

GROUP_INFO *DataCenter::group(int slot)
{
    if (!validPlanSlot(slot) || m_groups[slot].IsUsed == 0)
        return nullptr;
    return &m_groups[slot];
}

void DataCenter::namedGroups(std::vector<GROUP_INFO> &out) const
{
    QMutexLocker lock(&m_planMutex);
    // Selects by name, whereas group and copyGroup go by IsUsed, so a named plan with IsUsed 0 is
    // listed here but refused there.
    for (const GROUP_INFO &g : m_groups)
        if (named(g.GroupName))
            out.push_back(g);
}

void DataCenter::copyGroups(GROUP_INFO *out) const
{
    if (!out)
        return;
    QMutexLocker lock(&m_planMutex);
    // Copies free slots too, so out needs room for MAX_GROUP_NUM records and each index remains
    // the plan's slot.
    std::copy(std::begin(m_groups), std::end(m_groups), out);
}

bool DataCenter::copyGroup(int slot, GROUP_INFO &out) const
{
    if (!validPlanSlot(slot))
        return false;
    QMutexLocker lock(&m_planMutex);
    if (m_groups[slot].IsUsed == 0)
        return false;
    out = m_groups[slot];
    return true;
}

void DataCenter::groupsOfDevice(int slot, std::vector<int> &out) const
{
    if (!validDeviceSlot(slot))
        return;
    QMutexLocker lock(&m_planMutex);
    for (int plan = 0; plan < MAX_GROUP_NUM; ++plan)
        if (m_groups[plan].IsUsed != 0 && holdsDevice(m_groups[plan].Channels, slot))
            out.push_back(plan);
}

int DataCenter::setGroupState(unsigned plan, int state)
{
    if (plan >= static_cast<unsigned>(MAX_GROUP_NUM))
        return DC_PLAN_OUT_OF_RANGE;
    // The database is updated before the mutex is taken, so threads reading plans don't wait for
    // it, and a failed update leaves the State in memory alone.
    if (!updateGroupState(static_cast<int>(plan), state))
        return DC_DATABASE_FAILED;
    QMutexLocker lock(&m_planMutex);
    m_groups[plan].State = state;
    return DC_OK;
}

int DataCenter::setGroupOrderIndex(unsigned plan, int value)
{
    if (plan >= static_cast<unsigned>(MAX_GROUP_NUM))
        return DC_PLAN_OUT_OF_RANGE;
    if (!updateGroupOrderIndex(static_cast<int>(plan), value))
        return DC_DATABASE_FAILED;
    QMutexLocker lock(&m_planMutex);
    m_groups[plan].OrderIndex = value;
    return DC_OK;
}

// ---------------------------------------------------------------------------
// Manual plans

int DataCenter::addManualPlan(const MANUAL_PLAN_INFO &plan, int slot)
{
    if (!validPlanSlot(slot))
        return DC_DATABASE_FAILED;
    // The plan row and its channel marks: all or nothing.
    if (!inOneTransaction([&] { return insertManualPlan(plan, slot); }))
        return DC_DATABASE_FAILED;
    QMutexLocker lock(&m_planMutex);
    m_manualPlans[slot] = plan;
    return DC_OK;
}

int DataCenter::deleteManualPlan(int slot)
{
    if (!validPlanSlot(slot))
        return DC_DATABASE_FAILED;
    if (!inOneTransaction([slot] { return deleteManualPlanRows(slot); }))
        return DC_DATABASE_FAILED;
    QMutexLocker lock(&m_planMutex);
    // As with scheduled plans, the zeroed name frees the slot, and the zeroed entries must not be
    // read as device 0.
    std::memset(static_cast<void *>(&m_manualPlans[slot]), 0, sizeof m_manualPlans[slot]);
    return DC_OK;
}

void DataCenter::namedManualPlans(std::vector<MANUAL_PLAN_INFO> &out) const
{
    QMutexLocker lock(&m_planMutex);
    for (const MANUAL_PLAN_INFO &m : m_manualPlans)
        if (named(m.GroupName))
            out.push_back(m);
}

void DataCenter::copyManualPlans(MANUAL_PLAN_INFO *out) const
{
    if (!out)
        return;
    QMutexLocker lock(&m_planMutex);
    std::copy(std::begin(m_manualPlans), std::end(m_manualPlans), out);
}

bool DataCenter::copyManualPlan(int slot, MANUAL_PLAN_INFO &out) const
{
    if (!validPlanSlot(slot))
        return false;
    QMutexLocker lock(&m_planMutex);
    if (!named(m_manualPlans[slot].GroupName))
        return false;
    out = m_manualPlans[slot];
    return true;
}

int DataCenter::manualPlanState(int slot) const
{
    if (!validPlanSlot(slot))
        return 0;
    QMutexLocker lock(&m_planMutex);
    // A free slot is not told apart: its State is returned as stored, which is 0 after a delete.
    return m_manualPlans[slot].State;
}

void DataCenter::manualPlansOfDevice(int slot, std::vector<int> &out) const
{
    if (!validDeviceSlot(slot))
        return;
    QMutexLocker lock(&m_planMutex);
    for (int plan = 0; plan < MAX_MANUAL_PLAN_NUM; ++plan)
        if (named(m_manualPlans[plan].GroupName) && holdsDevice(m_manualPlans[plan].Channels, slot))
            out.push_back(plan);
}

int DataCenter::setManualPlanState(unsigned plan, int state)
{
    if (plan >= static_cast<unsigned>(MAX_MANUAL_PLAN_NUM))
        return DC_PLAN_OUT_OF_RANGE;
    if (!updateManualPlanState(static_cast<int>(plan), state))
        return DC_DATABASE_FAILED;
    QMutexLocker lock(&m_planMutex);
    // The name is tested under the same lock as the write, so the slot can't be emptied between
    // the two. By this point the database update has already run; only memory is left unchanged.
    if (!named(m_manualPlans[plan].GroupName))
        return DC_UNNAMED_MANUAL_PLAN;
    m_manualPlans[plan].State = state;
    return DC_OK;
}

int DataCenter::setManualPlanOrderIndex(unsigned plan, int value)
{
    if (plan >= static_cast<unsigned>(MAX_MANUAL_PLAN_NUM))
        return DC_PLAN_OUT_OF_RANGE;
    if (!updateManualPlanOrderIndex(static_cast<int>(plan), value))
        return DC_DATABASE_FAILED;
    QMutexLocker lock(&m_planMutex);
    if (!named(m_manualPlans[plan].GroupName))
        return DC_UNNAMED_MANUAL_PLAN;
    m_manualPlans[plan].OrderIndex = value;
    return DC_OK;
}

bool DataCenter::beginTransaction()
{
    // The leading colons select the free function. Without them the name would resolve to this
    // method, which would call itself without end.
    return ::beginTransaction();
}

bool DataCenter::commitTransaction()
{
    return ::commitTransaction();
}

bool DataCenter::rollbackTransaction()
{
    return ::rollbackTransaction();
}
