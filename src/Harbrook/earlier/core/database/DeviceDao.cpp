/*
 * Moves device, camera, scheduled plan and manual plan records to and from their SQLite tables.
 * Loading a device or plan checks the slot, reads the parent row, and only then reads the child
 * rows into vectors that are copied to the record's fixed arrays. A missing parent row counts as
 * success and leaves the record as the caller passed it, while a failed read gives false. Device
 * logins go through the earlier cipher in both directions. insertDevice groups its statements in a
 * transaction; the other inserts run one statement each.
 */
#include "database/DeviceDao.h"

#include "cipher/EarlierCipher.h"
#include "database/DaoSupport.h"
#include "utils/utils.h"

#include <algorithm>

using dao::exec;

namespace {

// Any nonzero column value becomes 1; a plain cast to uint8_t would turn 256 into 0.
uint8_t flag(int value)
{
    return value != 0 ? 1 : 0;
}

// Keeps the hour, minute and second of the column's local time and drops its date.
SCHEDULE_TIME timeOfDay(const CSQLite3Recordset &rows, int column)
{
    const KVX_TIME t = dao::localParts(rows.getTimeField(column));
    return SCHEDULE_TIME{static_cast<int16_t>(t.dwHour), static_cast<int16_t>(t.dwMinute),
                         static_cast<int16_t>(t.dwSecond)};
}

std::string timeText(const SCHEDULE_TIME &t)
{
    return dao::timeOfDayText(t.Hour, t.Minute, t.Second);
}

// Placeholders are bound by position, so these fourteen columns must stay in the order of the
// values list in insertDevice.
const char *const kInsertDevice =
    "INSERT INTO Device_Table (DeviceID, IsUsed, DeviceIP, DeviceName, Username, Password, Port, "
    "ConnectMode, Domain, FlowCtrlValue, StartIP, ServerAddr, DeviceAddr, ServerPort) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// loadDevice reads these columns by number, from IsUsed at 0 to ServerPort at 12, so a column
// added in the middle shifts the later ones. With several rows for one slot, the lowest rowid
// comes first and is the one used.
const char *const kSelectDevice =
    "SELECT IsUsed, DeviceIP, DeviceName, Username, Password, Port, ConnectMode, Domain, "
    "FlowCtrlValue, StartIP, ServerAddr, DeviceAddr, ServerPort "
    "FROM Device_Table WHERE DeviceID = ? ORDER BY rowid";

} // namespace

// ---------------------------------------------------------------------------
// Devices and channels

bool insertDevice(int slot, const DEVICE_INFO &device)
{
    // The device row and its camera rows form one unit of work under this mutex, which all calls
    // share; the first step that fails ends it with false.
    static QMutex mutex;
    return dao::inTransaction(mutex, [&]() {
        if (!isDeviceSlot(slot))
            return false;
        // Both secrets are enciphered before anything is written. If either cannot be, the insert
        // fails instead of storing the login as plain text.
        std::string user, password;
        if (!encipherSecret(user, device.Username) || !encipherSecret(password, device.Password))
            return false;
        const CSQLite3Values values = {
            slot, int(device.IsUsed), fieldText(device.DeviceIP), fieldText(device.DeviceName),
            user, password, int(device.Port), int(device.ConnectMode), fieldText(device.Domain),
            int(device.FlowCtrlValue), int(device.StartIP), fieldText(device.ServerAddr),
            fieldText(device.DeviceAddr), int(device.ServerPort)};
        if (!exec(kInsertDevice, values))
            return false;
        const int count = device.ChannelCount;
        // ChannelCount is not trusted as an array bound: a count of -1 writes no camera, and one
        // above MAX_CHANNEL_NUM stops at the end of Channels.
        const int written = std::min<int>(std::max(count, 0), MAX_CHANNEL_NUM);
        for (int i = 0; i < written; ++i)
            if (!insertCamera(device.Channels[i]))
                return false;
        // A count above the limit makes the whole insert fail, even though every camera that fits
        // was inserted; a negative count still succeeds.
        return count <= MAX_CHANNEL_NUM;
    });
}

// The row is stored under the channel's own DeviceID, not under the slot given to insertDevice, so
// the two must agree for loadDeviceChannels to find it again.
bool insertCamera(const CHANNEL_INFO &c)
{
    return exec("INSERT INTO Camera_Table (DeviceID, CameraIndex, IsAddToGroup, GroupID, "
                "IsAddToManual, IsIP) VALUES (?, ?, ?, ?, ?, ?)",
                {int(c.DeviceID), int(c.CameraIndex), int(c.IsAddToGroup), int(c.GroupID),
                 int(c.IsAddToManual), int(c.IsIP)});
}

// Whether the login could be deciphered is reported apart from the result: a device with an
// unreadable name or password still loads, with that field empty, and can return true.
bool loadDevice(int slot, DEVICE_INFO &device, bool *loginReadable)
{
    // Set before the checks, so a bad slot or a missing row is not reported as an unreadable
    // login.
    if (loginReadable)
        *loginReadable = true;
    if (!isDeviceSlot(slot))
        return false;
    const dao::FirstRow row = dao::readFirstRow(kSelectDevice, {slot}, [&](CSQLite3Recordset &rows) {
        device.IsUsed = flag(rows.getIntField(0));
        copyTextCut(device.DeviceIP, rows.getStringField(1));
        copyTextCut(device.DeviceName, rows.getStringField(2));
        // Two separate results, so that a name that does not decipher cannot skip the password and
        // leave its old text in the record.
        const bool user = decipherSecret(device.Username, rows.getStringField(3));
        const bool password = decipherSecret(device.Password, rows.getStringField(4));
        if (loginReadable)
            *loginReadable = user && password;
        device.Port = static_cast<uint16_t>(rows.getIntField(5));
        device.ConnectMode = static_cast<uint16_t>(rows.getIntField(6));
        copyTextCut(device.Domain, rows.getStringField(7));
        device.FlowCtrlValue = rows.getIntField(8);
        device.StartIP = static_cast<int16_t>(rows.getIntField(9));
        copyTextCut(device.ServerAddr, rows.getStringField(10));
        copyTextCut(device.DeviceAddr, rows.getStringField(11));
        device.ServerPort = static_cast<uint16_t>(rows.getIntField(12));
    });
    // Without a device row the cameras are not read either, so the channels and their count also
    // stay as they were.
    if (row != dao::FirstRow::Read)
        return row == dao::FirstRow::None;

    std::vector<CHANNEL_INFO> channels;
    if (!loadDeviceChannels(slot, channels)) {
        // The device columns are already replaced here; a count of 0 keeps channels left from
        // before from passing as this device's.
        device.ChannelCount = 0;
        return false;
    }
    // The count follows what copyFirst reports, not the number of rows read, which can exceed the
    // array.
    device.ChannelCount = static_cast<int16_t>(dao::copyFirst(channels, device.Channels));
    return true;
}

// Appends without clearing, so a caller wanting just this device's cameras passes an empty vector,
// as loadDevice does. A read that fails part way can leave some rows in it.
bool loadDeviceChannels(int slot, std::vector<CHANNEL_INFO> &channels)
{
    if (!isDeviceSlot(slot))
        return false;
    return dao::readEachRow(
        "SELECT DeviceID, CameraIndex, IsAddToGroup, GroupID, IsAddToManual, IsIP "
        "FROM Camera_Table WHERE DeviceID = ? ORDER BY CameraIndex, rowid",
        {slot}, [&](CSQLite3Recordset &rows) {
            CHANNEL_INFO c;
            c.DeviceID = static_cast<int16_t>(rows.getIntField(0));
            c.CameraIndex = static_cast<int16_t>(rows.getIntField(1));
            c.IsAddToGroup = flag(rows.getIntField(2));
            c.GroupID = static_cast<int16_t>(rows.getIntField(3));
            // Keeps its stored number, unlike the two flags, which are folded to 0 or 1.
            c.IsAddToManual = rows.getIntField(4);
            c.IsIP = flag(rows.getIntField(5));
            channels.push_back(c);
        });
}

// Gathers the rows in a table indexed by slot, so the result comes out in slot order and the
// caller's vector is touched only after a complete read. Rows for slots 5, 2 and 5 give slot 2,
// then slot 5 from its first row.
bool selectDeviceRows(std::vector<DeviceRow> &rows)
{
    std::vector<DeviceRow> read(MAX_DEVICE_NUM);
    if (!dao::readEachRow("SELECT DeviceID, IsUsed, DeviceIP, DeviceName, Port FROM Device_Table ORDER BY rowid", {},
                          [&](CSQLite3Recordset &row) {
                              const int slot = row.getIntField(0);
                              // The range check must come first, as it guards the index. An entry
                              // whose slot is 0 or more is already taken, and later duplicates are
                              // ignored.
                              if (!isDeviceSlot(slot) || read[slot].slot >= 0)
                                  return;
                              DeviceRow &device = read[slot];
                              device.slot = slot;
                              device.isUsed = flag(row.getIntField(1));
                              copyTextCut(device.address, row.getStringField(2));
                              copyTextCut(device.name, row.getStringField(3));
                              device.port = static_cast<uint16_t>(row.getIntField(4));
                          }))
        return false;
    for (const DeviceRow &device : read)
        if (device.slot >= 0)
            rows.push_back(device);
    return true;
}

// ---------------------------------------------------------------------------
// Scheduled plans

bool selectCurrentPlanColumns(int slot, CurrentPlanColumns &out)
{
    // Cleared first and filled only after both reads succeed, so a bad slot, a missing plan or a
    // failed read leaves defaults. These are columns that loadGroup does not read; insertGroup can
    // take them back when a plan is written again.
    out = CurrentPlanColumns();
    if (!isPlanSlot(slot))
        return false;
    CurrentPlanColumns read;
    const dao::FirstRow row = dao::readFirstRow(
        "SELECT OrderIndex, State, StreamType FROM Group_Table WHERE GroupID = ? ORDER BY rowid",
        {slot}, [&](CSQLite3Recordset &rows) {
            read.orderIndex = rows.getIntField(0);
            read.state = rows.getIntField(1);
            read.streamType = rows.getIntField(2);
        });
    if (row != dao::FirstRow::Read)
        return row == dao::FirstRow::None;
    if (!dao::readEachRow("SELECT StreamType FROM ScheduleWeekday_Table WHERE GroupID = ? ORDER BY rowid",
                          {slot}, [&](CSQLite3Recordset &rows) {
                              // Entry n belongs to the nth schedule row by rowid, the order
                              // loadGroupSchedule uses too; rows past the array's end are dropped.
                              if (read.rowCount < WEEKDAY_SCHEDULE_NUM)
                                  read.rowStreamType[read.rowCount++] = rows.getIntField(0);
                          }))
        return false;
    // Tells a plan that was read from a missing one, since both return true.
    read.held = true;
    out = read;
    return true;
}

bool insertGroup(int slot, uint8_t isUsed, const char *name, const char *path,
                 const CurrentPlanColumns *kept)
{
    if (!isPlanSlot(slot) || !name)
        return false;
    // The read is bounded by the record field's width, so name must be terminated or at least that
    // wide. A null name was refused above, while a null path is stored as empty text.
    const std::string nameText = fieldText(name, sizeof(GROUP_INFO::GroupName));
    const std::string pathText = fieldText(path ? path : "", sizeof(GROUP_INFO::FilePath));
    if (kept && kept->held)
        return exec("INSERT INTO Group_Table (GroupID, IsUsed, GroupName, FilePath, OrderIndex, State, "
                    "StreamType) VALUES (?, ?, ?, ?, ?, ?, ?)",
                    {slot, int(isUsed), nameText, pathText, kept->orderIndex, kept->state,
                     kept->streamType});
    // With nothing held, the three columns are left out and take the table's own defaults.
    return exec("INSERT INTO Group_Table (GroupID, IsUsed, GroupName, FilePath) VALUES (?, ?, ?, ?)",
                {slot, int(isUsed), nameText, pathText});
}

bool insertScheduleRow(const WEEKDAY_SCHEDULE &r, const int *streamType)
{
    // Both statements share these nine values in this order; the stream type comes last so that it
    // can be appended without moving the others.
    CSQLite3Values values = {int(r.GroupID), int(r.IsEanbel), int(r.Weekday), timeText(r.TaskStartTime),
                             int(r.Duration), int(r.FileDate), timeText(r.FileStartTime),
                             timeText(r.FileEndTime), int(r.FileType)};
    if (streamType) {
        values.push_back(*streamType);
        return exec("INSERT INTO ScheduleWeekday_Table (GroupID, IsEanbel, Weekday, TaskStartTime, "
                    "Duration, FileDate, FileStartTime, FileEndTime, FileType, StreamType) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    values);
    }
    return exec("INSERT INTO ScheduleWeekday_Table (GroupID, IsEanbel, Weekday, TaskStartTime, "
                "Duration, FileDate, FileStartTime, FileEndTime, FileType) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                values);
}

// On false the name and path may already be replaced while the schedule or cameras are old, so the
// record is usable only after true.
bool loadGroup(int slot, GROUP_INFO &plan)
{
    if (!isPlanSlot(slot))
        return false;
    const dao::FirstRow row = dao::readFirstRow(
        "SELECT GroupID, IsUsed, GroupName, FilePath FROM Group_Table WHERE GroupID = ? ORDER BY rowid",
        {slot}, [&](CSQLite3Recordset &rows) {
            plan.IsUsed = flag(rows.getIntField(1));
            copyTextCut(plan.GroupName, rows.getStringField(2));
            copyTextCut(plan.FilePath, rows.getStringField(3));
        });
    if (row != dao::FirstRow::Read)
        return row == dao::FirstRow::None;

    // Read into a vector first, so that a failed read does not touch the plan's own array.
    std::vector<WEEKDAY_SCHEDULE> schedule;
    if (!loadGroupSchedule(slot, schedule))
        return false;
    dao::copyFirst(schedule, plan.Schedule);
    std::vector<PLAN_CHANNEL> pairs;
    if (!selectGroupCameras(slot, pairs))
        return false;
    dao::copyFirst(pairs, plan.Channels);
    return true;
}

bool loadGroupSchedule(int slot, std::vector<WEEKDAY_SCHEDULE> &out)
{
    if (!isPlanSlot(slot))
        return false;
    return dao::readEachRow(
        "SELECT GroupID, IsEanbel, Weekday, TaskStartTime, Duration, FileDate, FileStartTime, "
        "FileEndTime, FileType FROM ScheduleWeekday_Table WHERE GroupID = ? ORDER BY rowid",
        {slot}, [&](CSQLite3Recordset &rows) {
            WEEKDAY_SCHEDULE r;
            // The WHERE clause makes column 0 equal to the slot, so the slot is used directly.
            r.GroupID = static_cast<int16_t>(slot);
            r.IsEanbel = flag(rows.getIntField(1));
            r.Weekday = static_cast<int16_t>(rows.getIntField(2));
            r.TaskStartTime = timeOfDay(rows, 3);
            r.Duration = rows.getIntField(4);
            r.FileDate = static_cast<int16_t>(rows.getIntField(5));
            r.FileStartTime = timeOfDay(rows, 6);
            r.FileEndTime = timeOfDay(rows, 7);
            r.FileType = rows.getIntField(8);
            out.push_back(r);
        });
}

// ---------------------------------------------------------------------------
// Manual plans

bool loadManualPlan(int planNumber, MANUAL_PLAN_INFO &plan)
{
    if (!isPlanSlot(planNumber))
        return false;
    const dao::FirstRow row = dao::readFirstRow(
        "SELECT ManualPlanId, GroupName, FileStartTime, FileEndTime, FileType, FilePath, OrderIndex, "
        "State FROM ScheduleManul_Table WHERE ManualPlanId = ? ORDER BY rowid",
        {planNumber}, [&](CSQLite3Recordset &rows) {
            copyTextCut(plan.GroupName, rows.getStringField(1));
            // A manual plan covers one span between two full dates, so the date parts are kept
            // here, unlike the times of day in a schedule row.
            plan.FileStartTime = dao::localParts(rows.getDateTimeField(2));
            plan.FileEndTime = dao::localParts(rows.getDateTimeField(3));
            plan.FileType = rows.getIntField(4);
            copyTextCut(plan.FilePath, rows.getStringField(5));
            plan.OrderIndex = rows.getIntField(6);
            plan.State = rows.getIntField(7);
        });
    if (row != dao::FirstRow::Read)
        return row == dao::FirstRow::None;
    // Reached only for an existing plan. If the cameras cannot be read, the columns above are
    // already in the record and the result is false.
    std::vector<PLAN_CHANNEL> pairs;
    if (!selectManualPlanCameras(planNumber, pairs))
        return false;
    dao::copyFirst(pairs, plan.Channels);
    return true;
}

