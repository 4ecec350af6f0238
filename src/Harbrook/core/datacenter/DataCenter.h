#pragma once
// The in-memory data store: every device, scheduled plan and manual plan, and
// the work lists of all plans with one mutex per list. One store exists,
// created on the heap before main and reached through g_dataCenter.
//
// Only the GUI thread changes devices and plans; the exceptions are the
// channel thumbnail thread, which records picture paths with setChannelText,
// and the plan runs, which set their plan's state (setGroupState,
// setManualPlanState) from the scheduler's threads.
// The device table has a lock: every operation below that reads or changes
// m_devices takes it, so the thumbnail thread (and any other thread that
// reads devices) uses those operations (findDevice, copyDevice, usedDevices,
// channelName, setChannelText, ...) and never device() or m_devices itself,
// whose records the GUI thread may change at any time. The GUI thread may
// read m_devices directly.
// The plans have a lock of their own, in the same way: every operation below
// that changes m_groups or m_manualPlans, or copies or reads whole records,
// takes it; threads other than the GUI thread read plans only through
// copies taken under it (copyGroup, copyManualPlan, channelNameOfSlot, ...).
// The GUI thread may read single fields of m_groups and m_manualPlans
// directly, except State, which other threads write (manualPlanState).
// The two locks are never held together.
// Changing operations write the database first and memory only after
// success. Every slot, plan and channel index is range-checked; an index
// outside the arrays is refused.
//
// Work lists: each of the 96 lists has its own non-recursive QMutex, which
// the callers take (the store never does) before they read or change the list
// and before they save it. Take a list's mutex before any database
// transaction, never inside one.

#include <vector>

#include <QMutex>
#include <QString>

#include "records/records.h"
#include "records/task_info.h"

// Result codes of the changing operations.
enum DataCenterResult : int {
    DC_OK = 0,
    DC_DATABASE_FAILED = 1,       // a database step failed
    DC_NO_FREE_SLOT = 2,          // all 1024 device slots are used
    DC_NO_SUCH_DEVICE = 3,        // no device has the given name
    DC_REMOVE_OLD_FAILED = 4,     // modifying: removing the old device failed
    DC_ADD_NEW_FAILED = 5,        // modifying: adding the new device failed
    DC_UNNAMED_MANUAL_PLAN = 6,   // the manual plan slot has no name
    DC_PLAN_OUT_OF_RANGE = 8,     // plan slot above 31
};

class DataCenter
{
public:
    DataCenter();
    ~DataCenter();

    DataCenter(const DataCenter &) = delete;
    DataCenter &operator=(const DataCenter &) = delete;

    // ---- Devices (slots 0..1023) -----------------------------------------

    // Stores a copy in the first free slot: 0, 1 (database) or 2 (no slot).
    // The rows are written in one transaction that a failure rolls back, so
    // nothing of a failed add stays (inside a caller's transaction that
    // dooms the caller's transaction, see beginTransaction).
    int addDevice(const DEVICE_INFO &device);
    // Deletes the named device's rows in one transaction, then frees its slot
    // and optionally removes its channels from the plans in memory: 0, 1 or
    // 3. On 1 nothing changed, in the database or in memory.
    int deleteDevice(const char *name, bool removeFromPlans);
    // Deletes the named device and adds the new record, in one transaction:
    // 0, 3, 4 or 5. On 4 or 5 the transaction is rolled back, so the stored
    // device stays exactly as it was, and the old device and the plans'
    // entries are put back in memory.
    int modifyDevice(const char *oldName, const DEVICE_INFO &device, bool removeFromPlans);
    // Slot of the device with that name (the last match); -1 for none, for
    // an empty name and for a null one.
    int findDevice(const char *name) const;
    // The stored device; null when the slot is out of range or free. For the
    // GUI thread only: the record is not guarded.
    DEVICE_INFO *device(unsigned slot);
    // A copy of the stored device, taken under the lock; false, out left as
    // it was, when the slot is out of range or free.
    bool copyDevice(int slot, DEVICE_INFO &out) const;
    void usedDevices(std::vector<DEVICE_INFO> &out) const;
    // Whether any slot holds a device (copies nothing).
    bool hasUsedDevice() const;
    // Copies every used device into the same index of a 1024-entry array.
    void copyUsedDevices(DEVICE_INFO *out) const;
    bool deviceName(int slot, char out[33]) const;
    // Display name of a channel: "<name>_Camera NN" or "<name>_IPCamera NN".
    QString channelName(int slot, int cameraIndex) const;
    // Display name of entry 0..31 of plan 0..31; kind 0 scheduled, 1 manual.
    // Empty for anything out of range and for a free plan slot.
    QString channelNameOfSlot(int plan, int kind, int entry) const;
    QString osdChannelName(int slot, int cameraIndex) const;
    void setChannelText(int slot, int cameraIndex, const char *text);
    bool channelText(int slot, int entry, char out[256]) const;
    int firstFreeDeviceSlot() const;
    bool isDeviceInGroup(const char *name) const;
    bool isDeviceInManualPlan(const char *name) const;
    // Replaces the named device by the record (a modification that keeps
    // the device's place in the plans): the channels that the record still
    // has (by camera index) keep their plan marks and the plans' entries,
    // which follow the device to its new slot (the first free one, the old
    // slot unless a lower one is free); entries of channels it no longer has
    // leave the plans. The database change is one transaction and memory
    // changes only after its commit: 0, or 3, 4, 5 as modifyDevice, with the
    // store and the database left as they were.
    int replaceDevice(const char *oldName, const DEVICE_INFO &device);

    // ---- Scheduled plans (slots 0..31) -----------------------------------

    // Plan changes write their rows in one transaction: 0, or 1 with nothing
    // written and memory unchanged when any row (the plan's, a schedule row,
    // a channel mark) fails; inside a caller's transaction a failure dooms
    // it (see beginTransaction).
    int addGroup(const GROUP_INFO &plan, int slot);
    int deleteGroup(int slot);
    // The stored plan when its IsUsed is set; else null.
    GROUP_INFO *group(int slot);
    void namedGroups(std::vector<GROUP_INFO> &out) const;
    void copyGroups(GROUP_INFO *out) const;
    void groupsOfDevice(int slot, std::vector<int> &out) const;
    // A copy of the plan taken under the plans' lock; false, out left as it
    // was, when the slot is out of range or its IsUsed is not set.
    bool copyGroup(int slot, GROUP_INFO &out) const;
    int setGroupState(unsigned plan, int state);
    int setGroupOrderIndex(unsigned plan, int value);

    // ---- Manual plans (slots 0..31) --------------------------------------

    // Like addGroup and deleteGroup: all rows or none, 0 or 1.
    int addManualPlan(const MANUAL_PLAN_INFO &plan, int slot);
    int deleteManualPlan(int slot);
    void namedManualPlans(std::vector<MANUAL_PLAN_INFO> &out) const;
    void copyManualPlans(MANUAL_PLAN_INFO *out) const;
    void manualPlansOfDevice(int slot, std::vector<int> &out) const;
    // A copy of the manual plan taken under the plans' lock; false, out left
    // as it was, when the slot is out of range or the plan has no name.
    bool copyManualPlan(int slot, MANUAL_PLAN_INFO &out) const;
    // The manual plan's State; 0 for a slot out of range.
    int manualPlanState(int slot) const;
    int setManualPlanState(unsigned plan, int state);
    int setManualPlanOrderIndex(unsigned plan, int value);

    // Transactions of the calling thread around several changes. A begin or
    // commit inside another transaction of the same thread joins it; so do
    // the transactions of the operations above and of the settings saves.
    // A part that fails and rolls back (a failed device add or modify, a
    // failed settings save, rollbackTransaction inside) dooms the whole
    // transaction: the outermost commitTransaction then rolls everything back
    // and returns false, and nothing of the transaction is stored. Memory
    // changes made by the operations inside are not undone by that: a caller
    // whose commit fails puts back or reloads what it changed.
    bool beginTransaction();
    bool commitTransaction();
    bool rollbackTransaction();

    // ---- Loading and work lists ------------------------------------------

    // Loads devices, then scheduled plans, then manual plans: 0, or 1 when
    // any read failed (no database open, a damaged one), so that an empty
    // store can be told from an unreadable database. A slot whose rows could
    // not be read is not taken; the others are loaded all the same.
    // A device whose stored user name or password does not decipher is
    // marked as having no usable login (setPasswordUnreadable,
    // backup/DeviceLogin.h); the mark stays with its slot until the device
    // leaves it (deleteDevice, and so modifyDevice and replaceDevice) or a
    // new device is added there.
    int loadFromDatabase();
    // Empties and loads all 96 work lists; false when any read failed (the
    // lists that could not be read stay empty or partly filled).
    bool loadTaskLists();
    // Kind 0: the scheduled plan's two lists; kind 1: the manual plan's list;
    // other kinds: nothing, true. Plan outside 0..31: false, nothing changed.
    bool reloadTaskLists(int plan, int kind);
    // Rewrites one list in the database (kind 0 the scheduled list
    // [plan][isPast], kind 1 the manual list), in one transaction. False
    // when the arguments are out of range or any row cannot be deleted or
    // written; the list's stored rows then stay as they were.
    bool saveTaskList(int plan, int kind, int isPast);
    // Rewrites every list in one transaction; false, with the stored rows as
    // they were, when any row cannot be deleted or written.
    bool saveAllTaskLists();
    void appendTask(const TASK_INFO &item, unsigned plan, unsigned isPast);
    // A copy of the item; a fresh TASK_INFO for anything out of range.
    TASK_INFO taskAt(unsigned plan, unsigned isPast, unsigned index) const;
    void removeTask(unsigned plan, unsigned isPast, unsigned index);

    // ---- Members ---------------------------------------------------------

    DEVICE_INFO m_devices[MAX_DEVICE_NUM];
    GROUP_INFO m_groups[MAX_GROUP_NUM];
    MANUAL_PLAN_INFO m_manualPlans[MAX_MANUAL_PLAN_NUM];
    ScheduledTaskLists m_taskLists;
    ManualTaskLists m_manualTaskLists;
    // Declared last so they are destroyed first.
    QMutex m_taskListMutex[TASK_LIST_PLAN_NUM][TASK_LIST_DAY_NUM];
    QMutex m_manualTaskListMutex[TASK_LIST_PLAN_NUM];

private:
    void removeDeviceFromPlans(int slot);
    // Puts a device back into its slot after a failed change, with its
    // password mark, and frees the slot the change had added to (-1: none).
    void restoreDevice(int slot, const DEVICE_INFO &device, bool passwordUnreadable, int added);

    // Guards m_devices against readers on other threads (see above). Never
    // held while calling another operation of the store or the database.
    mutable QMutex m_deviceMutex;
    // The same for m_groups and m_manualPlans; never held with m_deviceMutex.
    mutable QMutex m_planMutex;
};

// The one store, created before main and never destroyed.
extern DataCenter *g_dataCenter;
