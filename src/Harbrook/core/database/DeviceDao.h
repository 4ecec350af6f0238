#pragma once
// Data access for devices, channels and plans (Device_Table, Camera_Table,
// Group_Table, ScheduleWeekday_Table, ScheduleManul_Table) and the two
// transaction statements.
//
// Rules shared by every function here and in TaskListDao.h:
// - Slots and plan numbers are checked first where a range is given below;
//   out of range the function returns false without touching the database.
// - Statements are fixed texts with bound values only. Texts are bound from
//   the records' arrays up to their terminator, never beyond the field.
// - A database error is caught in the function, which then returns false and
//   runs none of its remaining statements unless stated otherwise. Nothing
//   here throws and nothing logs.
// - A loader whose query finds no row returns true and leaves the record as
//   passed in.
// - User names and passwords are plain in the records and enciphered in
//   Device_Table. A writer that cannot encipher them stores nothing and
//   returns false; a stored secret that cannot be deciphered loads empty
//   (selectDevice tells the caller so).
// - Transactions belong to the calling thread and nest (db/CSQLite3DB.h).
//   The writers here roll nothing back: one that begins a transaction
//   commits it also after a failed step, so the steps that succeeded stay.
//   A caller that wants all or nothing puts them in its own transaction and
//   rolls that back.

#include <cstdint>
#include <string>
#include <vector>

#include "records/records.h"

// The transaction statements, updateCameraGroup, deleteGroupRows and the pair
// readers selectGroupCameras and selectManualPlanCameras are the same in both
// builds: database/CommonDao.cpp, which each build compiles.

// "begin transaction;" / "commit transaction;" / "rollback transaction;" of
// the calling thread. Inside an outer transaction of the same thread begin
// and commit join it and a rollback dooms it: the outermost commit then
// rolls everything back and returns false. False also when SQLite refuses
// the statement or no database is open.
bool beginTransaction();
bool commitTransaction();
bool rollbackTransaction();

// Runs the database steps in one transaction: when a step fails, the
// transaction is rolled back and nothing of them stays (inside a caller's
// transaction that dooms the caller's transaction, see beginTransaction).
template <class Steps>
bool inOneTransaction(Steps steps)
{
    if (!beginTransaction())
        return false;
    if (!steps()) {
        rollbackTransaction();
        return false;
    }
    return commitTransaction();
}

// ---- Devices and channels -------------------------------------------------

// Inserts the Device_Table row of slot (0..1023; the record's own DeviceID is
// not used) and one Camera_Table row for each of the first ChannelCount
// channels, at most 64 (a count above 64 writes 64 and gives false). One
// transaction; false when any row failed, and then the transaction is rolled
// back, so nothing of the device stays.
bool insertDevice(int slot, const DEVICE_INFO &device);
// Replaces the Camera_Table rows of slot and updates its Device_Table row.
bool updateDevice(int slot, const DEVICE_INFO &device);
// Deletes the Device_Table row, then the Camera_Table rows of slot
// (0..1023); false at the first that fails. The caller runs it in a
// transaction, so that a failure leaves neither deleted.
bool deleteDeviceRows(int slot);
// Deletes the Camera_Table rows of slot (0..1023).
bool deleteDeviceCameras(int slot);
bool insertCamera(const CHANNEL_INFO &channel);
// Sets IsAddToGroup and GroupID of the channel (device 0..1023).
bool updateCameraGroup(int slot, int cameraIndex, uint8_t inGroup, int plan);
// Sets IsAddToManual of the channel (device 0..1023).
bool updateCameraManualPlan(int slot, int cameraIndex, int manualPlan);

// Fills device from the Device_Table row of slot (0..1023) and its channels
// (ordered by CameraIndex, at most 64; ChannelCount is the number read).
// loginReadable, when given, tells whether the stored user name and password
// both deciphered: one stored under another key (the earlier build's, or
// another installation's key file) loads empty and is not the device's
// login. True when there is no row.
bool selectDevice(int slot, DEVICE_INFO &device, bool *loginReadable = nullptr);
// Appends the channels of slot (0..1023) ordered by CameraIndex.
bool selectDeviceCameras(int slot, std::vector<CHANNEL_INFO> &channels);

// Every non-empty enciphered text the database holds, as stored: the user
// names and passwords of Device_Table, SystemConfig_Table and Mail_Table
// (the start-up checks them against the key file). False on a database
// error.
bool selectStoredSecrets(std::vector<std::string> &stored);

// ---- Scheduled plans ------------------------------------------------------

// Inserts the Group_Table row of plan slot (0..31); a null name gives false.
bool insertGroup(int slot, uint8_t isUsed, const char *name, const char *path,
                 int orderIndex, int state, int streamType);
// Inserts one ScheduleWeekday_Table row as the record holds it.
bool insertWeekdaySchedule(const WEEKDAY_SCHEDULE &row);
// Deletes the plan's Group_Table and ScheduleWeekday_Table rows and clears
// the plan marks of its channels, in this order.
bool deleteGroupRows(int plan);
bool deleteWeekdaySchedules(int slot);
bool updateGroupState(int slot, int state);
bool updateGroupOrderIndex(int slot, int orderIndex);
bool updateGroupName(int slot, const char *name);

// Fills plan from the Group_Table row of slot (0..31), its schedule rows (the
// first eight replace the record's rows) and its channels (the first 32
// replace the record's pairs from the front).
bool selectGroup(int slot, GROUP_INFO &plan);
bool selectWeekdaySchedules(int slot, std::vector<WEEKDAY_SCHEDULE> &rows);
bool selectGroupCameras(int plan, std::vector<PLAN_CHANNEL> &pairs);

// ---- Manual plans ---------------------------------------------------------

// Inserts the ScheduleManul_Table row of the plan, then marks each used pair
// (neither value -1) with the plan number; the first failed mark gives false.
bool insertManualPlan(const MANUAL_PLAN_INFO &plan, int planNumber);
// Deletes the plan's row and clears IsAddToManual where it held the plan.
bool deleteManualPlanRows(int planNumber);
bool updateManualPlanState(int planNumber, int state);
bool updateManualPlanOrderIndex(int planNumber, int orderIndex);

// Fills plan from the ScheduleManul_Table row of planNumber (0..31) and its
// channel pairs (at most 32).
bool selectManualPlan(int planNumber, MANUAL_PLAN_INFO &plan);
bool selectManualPlanCameras(int planNumber, std::vector<PLAN_CHANNEL> &pairs);
