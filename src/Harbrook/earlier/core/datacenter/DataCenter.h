#pragma once
// The earlier build's in-memory store: every device, scheduled plan and
// manual plan, and the work lists of all plans. One store exists, created on
// the heap before main and reached through g_dataCenter.
//
// Until the database replaces them, device slot 0 holds a sample device
// ("test", a LAN address, port 8000, user "admin" and the sample password of
// the key settings file) and plan slot 0 an unnamed sample plan with two
// channels and a whole-week row from 09:00:00.
//
// The store writes scheduled plans only (addGroup, deleteGroup); devices
// added at run time are written by the device page and reach the store at
// the next start; manual plans are only read. Results are 0 for success and
// 1 for a failure where an integer is returned. Every slot, plan and channel
// index is range-checked.
//
// The GUI thread loads the store and writes plans, the picture thread writes
// channel texts (setChannelText), the backup task reads records and replaces
// work lists. The device table has a lock, taken by every operation below
// that reads or changes m_devices; the picture thread uses those operations
// (findDevice, copyDevice, setChannelText) and never device() or m_devices
// itself. Plans and work lists take no lock.

#include <vector>

#include <QCoreApplication>
#include <QMutex>
#include <QString>

#include "database/DeviceDao.h"
#include "records/records.h"
#include "records/task_info.h"

class DataCenter
{
    Q_DECLARE_TR_FUNCTIONS(DataCenter)

public:
    // Defaults everywhere, then the sample device and the sample plan.
    DataCenter();
    ~DataCenter();

    DataCenter(const DataCenter &) = delete;
    DataCenter &operator=(const DataCenter &) = delete;

    // ---- Devices (slots 0..1023) -----------------------------------------

    // The highest slot whose 33-byte DeviceName equals name (an empty name
    // matches the free slots too); -1 for none and for a null name.
    int findDevice(const char *name) const;
    // The slot when it is in range and used; else null. The record is not
    // guarded: not for the picture thread.
    DEVICE_INFO *device(int index);
    // A copy of the slot taken under the lock; false, out left as it was,
    // when the slot is out of range or not used.
    bool copyDevice(int index, DEVICE_INFO &out) const;
    // Appends a copy of every used device, in slot order.
    void usedDevices(std::vector<DEVICE_INFO> &out) const;
    // Copies the 33-byte name; false when index is out of range.
    bool deviceName(int index, char out[33]) const;
    // "<name>_Camera NN", or "<name>_IPCamera NN" counted from StartIP for an
    // IP channel among the device's first ChannelCount entries.
    QString channelName(int deviceIndex, int cameraIndex) const;
    // channelName of pair slot (0..31) of plan (0..31); kind 0 scheduled, 1
    // manual. Empty for -1 and anything else out of range.
    QString channelNameOfSlot(int plan, int kind, int slot) const;
    // Writes text (at most 255 bytes) into the channel text of the first of
    // the device's first ChannelCount entries that has cameraIndex.
    void setChannelText(int deviceIndex, int cameraIndex, const char *text);

    // ---- Scheduled plans (slots 0..31) -----------------------------------

    // Inserts the plan's Group_Table row; when that fails returns 1 and
    // changes nothing. Then copies the plan into the slot (IsUsed 0 when the
    // plan's removal mark is set), inserts its eight schedule rows and marks
    // its channels, and returns 0 whatever those statements gave; rowsWritten
    // (when given) tells whether all of them succeeded, so that a caller
    // inside a transaction can roll a partly written plan back. The current
    // build's plan columns read by the deleteGroup before it are written
    // again.
    int addGroup(const GROUP_INFO &plan, int index, bool *rowsWritten = nullptr);
    // Deletes the plan's rows (deleteGroupRows); 1 when that fails or the
    // index is out of range, else clears every byte of the slot and returns 0.
    int deleteGroup(int index);
    // First slot whose IsUsed is 0: marks it used and returns it; -1 when all
    // 32 are used.
    int getValidGroupID();
    // First manual slot without a name; -1 when none.
    int getValidManualID() const;
    // Copies all 32 slots; nothing for null.
    void copyGroups(GROUP_INFO *out) const;
    void copyManualPlans(MANUAL_PLAN_INFO *out) const;

    // ---- Loading ----------------------------------------------------------

    // Devices (a stored row with a port other than 0 replaces the slot), then
    // scheduled plans and manual plans (a stored one with a name replaces the
    // slot). A slot whose rows cannot be read whole keeps what it held. A
    // device whose user name or password does not decipher is marked as
    // having no usable login (setPasswordUnreadable, backup/DeviceLogin.h):
    // nothing logs in to it, and the stored texts stay as they are.
    // Returns 0.
    int loadFromDatabase();
    // Empties and reloads all 96 work lists.
    void loadTaskLists();

    // ---- Members ---------------------------------------------------------

    DEVICE_INFO m_devices[MAX_DEVICE_NUM];
    GROUP_INFO m_groups[MAX_GROUP_NUM];
    MANUAL_PLAN_INFO m_manualPlans[MAX_MANUAL_PLAN_NUM];
    ScheduledTaskLists m_taskLists;
    ManualTaskLists m_manualTaskLists;

private:
    // The current build's columns of each plan slot, read before its rows are
    // deleted; dropped when the slot is handed to a new plan.
    CurrentPlanColumns m_currentColumns[MAX_GROUP_NUM];
    // Guards m_devices against the picture thread; never held while calling
    // another operation of the store.
    mutable QMutex m_deviceMutex;
};

// The one store, created before main and never destroyed.
extern DataCenter *g_dataCenter;
