#pragma once
// Data access of the earlier build for devices, channels and plans.
//
// The earlier build reads and writes the current build's "Quayhold.db" with an
// older set of columns:
//
//   Device_Table           DeviceID, IsUsed, DeviceIP, DeviceName, Username,
//                          Password, Port, ConnectMode, Domain, FlowCtrlValue,
//                          StartIP, ServerAddr, DeviceAddr, ServerPort
//   Camera_Table           DeviceID, CameraIndex, IsAddToGroup, GroupID,
//                          IsAddToManual, IsIP
//   Group_Table            GroupID, IsUsed, GroupName, FilePath
//   ScheduleWeekday_Table  GroupID, IsEanbel, Weekday, TaskStartTime, Duration,
//                          FileDate, FileStartTime, FileEndTime, FileType
//   ScheduleManul_Table    ManualPlanId, GroupName, FileStartTime, FileEndTime,
//                          FileType, FilePath, OrderIndex, State
//
// Columns it does not name keep what the database holds. It never writes
// manual plans, work lists or the operation log; the work lists are read and
// their states updated through the shared functions of database/TaskListDao.h.
//
// Rules shared by every function here:
// - Slots (0..1023) and plan numbers (0..31) are checked first where a range
//   is given; out of range the function returns false without a statement.
// - Statements are fixed texts with bound values only. A database error is
//   caught in the function and returned as false; nothing here throws.
// - A loader whose query finds no row returns true and leaves the record as
//   passed in.
// - User names and passwords are plain in the records and enciphered in
//   Device_Table with the earlier build's key pair (cipher/EarlierCipher.h).
//   A writer that cannot encipher them stores nothing and returns false; a
//   stored secret that does not decipher loads empty.
// - Transactions belong to the calling thread and nest (db/CSQLite3DB.h).

#include <cstdint>
#include <vector>

#include "records/records.h"

// The transaction statements, updateCameraGroup, deleteGroupRows and the pair
// readers selectGroupCameras and selectManualPlanCameras are the same in both
// builds: database/CommonDao.cpp, which each build compiles.

// "begin transaction;" / "commit transaction;" / "rollback transaction;" of
// the calling thread (see db/CSQLite3DB.h for nesting).
bool beginTransaction();
bool commitTransaction();
bool rollbackTransaction();

// ---- Devices and channels -------------------------------------------------

// Inserts the Device_Table row of slot (0..1023; the record's own DeviceID is
// not used) and one Camera_Table row for each of the first ChannelCount
// channels, at most 64 (a count above 64 writes 64 and gives false). One
// transaction under a process-wide lock; it stops at the first row that
// fails, rolls back what was written before and returns false.
bool insertDevice(int slot, const DEVICE_INFO &device);
// Inserts the channel's Camera_Table row (six columns).
bool insertCamera(const CHANNEL_INFO &channel);
// Sets IsAddToGroup and GroupID of the channel (device 0..1023).
bool updateCameraGroup(int slot, int cameraIndex, uint8_t inGroup, int plan);

// Fills device from the Device_Table row of slot (0..1023), then its channels
// (ordered by CameraIndex, at most 64; ChannelCount is the number read, 0 when
// the channel read fails, which also gives false). loginReadable, when given,
// tells whether the stored user name and password deciphered (a row written
// under another key, as the current build's, reads empty and is no login).
bool loadDevice(int slot, DEVICE_INFO &device, bool *loginReadable = nullptr);
// Appends the channels of slot (0..1023) ordered by CameraIndex; the
// channels' texts stay empty.
bool loadDeviceChannels(int slot, std::vector<CHANNEL_INFO> &channels);

// What a device list shows of a stored device and keeps its slot by.
struct DeviceRow {
    int slot = -1;
    uint8_t isUsed = 0;
    char address[sizeof(DEVICE_INFO::DeviceIP)] = {};
    char name[sizeof(DEVICE_INFO::DeviceName)] = {};
    uint16_t port = 0;
};
// Every slot's Device_Table row in one statement (the first row of a slot,
// as loadDevice takes it), in slot order; rows of slots out of range are
// left out. No secrets, no channels.
bool selectDeviceRows(std::vector<DeviceRow> &rows);

// ---- Scheduled plans ------------------------------------------------------

// Plan columns that only the current build reads and writes. The earlier
// build rewrites a plan as a delete followed by an insert; it reads these
// before the delete and writes them again with the insert, so an edit in the
// earlier build keeps the current build's order, state and stream types.
struct CurrentPlanColumns {
    bool held = false;            // a Group_Table row was read
    int orderIndex = 0;
    int state = 0;
    int streamType = 0;
    int rowCount = 0;             // schedule rows read, at most 8, in stored order
    int rowStreamType[WEEKDAY_SCHEDULE_NUM] = {};
};
// Reads them for plan slot (0..31). False (held false) when the slot is out of
// range, the database lacks the columns or an error occurs; true with held
// false when the plan has no row.
bool selectCurrentPlanColumns(int slot, CurrentPlanColumns &out);

// Inserts the Group_Table row of plan slot (0..31); a null name gives false.
// With kept columns that were read, they are written with the row.
bool insertGroup(int slot, uint8_t isUsed, const char *name, const char *path,
                 const CurrentPlanColumns *kept = nullptr);
// Inserts one ScheduleWeekday_Table row, times as "%d:%d:%d"; with
// streamType given, the current build's StreamType column is written too.
bool insertScheduleRow(const WEEKDAY_SCHEDULE &row, const int *streamType = nullptr);
// Deletes the plan's Group_Table and ScheduleWeekday_Table rows and clears
// the plan marks of its channels, in this order, stopping at the first
// failure; no transaction.
bool deleteGroupRows(int plan);

// Fills plan from the Group_Table row of slot (0..31), then its schedule rows
// (the first eight replace the record's rows from the front) and its channel
// pairs (the first 32 replace the record's pairs from the front).
bool loadGroup(int slot, GROUP_INFO &plan);
// Appends the plan's schedule rows in stored order, GroupID set to slot.
bool loadGroupSchedule(int slot, std::vector<WEEKDAY_SCHEDULE> &rows);
// Appends the (DeviceID, CameraIndex) pairs of the channels of plan.
bool selectGroupCameras(int plan, std::vector<PLAN_CHANNEL> &pairs);

// ---- Manual plans (read only) ---------------------------------------------

// Fills plan from the ScheduleManul_Table row of planNumber (0..31) and its
// channel pairs (at most 32). IsChange is not read.
bool loadManualPlan(int planNumber, MANUAL_PLAN_INFO &plan);
bool selectManualPlanCameras(int planNumber, std::vector<PLAN_CHANNEL> &pairs);
