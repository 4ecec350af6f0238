/*
 * Stores and loads devices with their channels, scheduled plans and manual plans, each as rows
 * keyed by a slot or plan number. Saving a device runs in one transaction that covers its row and
 * its channel rows; the other writers run bare statements and rely on a caller's transaction when
 * several must hold together. Login texts are enciphered on the way in and deciphered on the way
 * out, and the plain copies made here are wiped. The loaders fill a record the caller provides and
 * treat a slot without a row as success, leaving the record as it was.
 */
#include "database/DeviceDao.h"

#include "cipher/StringCipher.h"
#include "database/DaoSupport.h"
#include "utils/utils.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <exception>
#include <string>

using dao::exec;
using dao::inTransaction;

namespace {

bool validDeviceSlot(int slot)
{
    return slot >= 0 && slot < MAX_DEVICE_NUM;
}

// Manual plan numbers are checked against this same range by the functions that update or load a
// manual plan.
bool validPlanSlot(int slot)
{
    return slot >= 0 && slot < MAX_GROUP_NUM;
}

// OPENSSL_cleanse is used because a plain memset on memory that is not read again may be optimised
// away. It has to run before clear(), while size() still covers the text.
void wipe(std::string &text)
{
    if (!text.empty())
        OPENSSL_cleanse(&text[0], text.size());
    text.clear();
}

// Stored (enciphered) text of a secret field; false when it cannot be made.
template <size_t N>
bool encipherField(std::string &stored, const char (&field)[N])
{
    std::string plain = fieldText(field);
    // The result is kept so that the plain copy is wiped whether or not enciphering worked.
    const bool ok = encryptString(stored, plain);
    wipe(plain);
    return ok;
}

// Deciphers a stored secret into its field; one that does not decipher
// (stored under another key, or no stored secret at all) loads empty and
// gives false. An empty value stored as such deciphers.
template <size_t N>
bool decipherField(char (&field)[N], const std::string &stored)
{
    std::string plain;
    const bool ok = decryptString(plain, stored);
    // Whatever a failed decipher left in plain must not reach the field.
    if (!ok)
        plain.clear();
    copyTextCut(field, plain);
    wipe(plain);
    return ok;
}

// Maps every nonzero value to 1. A plain cast to uint8_t would keep just the low byte, so a stored
// 256 would read as 0.
uint8_t flag(int value)
{
    return value != 0 ? 1 : 0;
}

// The 15 placeholders are filled by position: the value list in insertDevice must keep the order
// of these columns.
const char *const kInsertDevice =
    "INSERT INTO Device_Table (DeviceID, IsUsed, DeviceIP, DeviceName, Username, Password, Port, "
    "ConnectMode, Domain, FlowCtrlValue, StartIP, ServerAddr, DeviceAddr, ServerPort, OsdUpdateTime) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// DeviceID is the last placeholder here, so the slot ends the value list in updateDevice. IsUsed
// is not among the columns: an update leaves the stored flag as it is.
const char *const kUpdateDevice =
    "UPDATE Device_Table SET DeviceIP = ?, DeviceName = ?, Username = ?, Password = ?, Port = ?, "
    "ConnectMode = ?, Domain = ?, FlowCtrlValue = ?, StartIP = ?, ServerAddr = ?, DeviceAddr = ?, "
    "ServerPort = ?, OsdUpdateTime = ? WHERE DeviceID = ?";

// selectDevice reads these columns by position, from IsUsed at 0 to OsdUpdateTime at 13; adding or
// moving one shifts the indexes there.
const char *const kSelectDevice =
    "SELECT IsUsed, DeviceIP, DeviceName, Username, Password, Port, ConnectMode, Domain, "
    "FlowCtrlValue, StartIP, ServerAddr, DeviceAddr, ServerPort, OsdUpdateTime "
    "FROM Device_Table WHERE DeviceID = ? ORDER BY rowid";

// Inserts the first ChannelCount channels (at most 64); false at the first
// failure, or after the 64th channel when the count is above 64.
bool insertChannels(const DEVICE_INFO &device)
{
    const int count = device.ChannelCount;
    // Keeps the loop inside the Channels array: a count of -3 writes nothing, a count of 70 writes
    // 64.
    const int written = std::min<int>(std::max(count, 0), MAX_CHANNEL_NUM);
    for (int i = 0; i < written; ++i)
        if (!insertCamera(device.Channels[i]))
            return false;
    // With a count of 70 the 64 rows are written and then refused here; the false makes the
    // caller's inTransaction roll them back, so a device is not stored with part of its channels.
    return count <= MAX_CHANNEL_NUM;
}

} // namespace

// ---------------------------------------------------------------------------
// Devices and channels

bool insertDevice(int slot, const DEVICE_INFO &device)
{
    // One mutex for all callers of insertDevice; updateDevice has its own. inTransaction takes it
    // after the transaction has begun.
    static QMutex mutex;
    return inTransaction(mutex, [&]() {
        if (!validDeviceSlot(slot))
            return false;
        std::string user, password;
        // Both texts are enciphered before the first statement, so a failure here ends the
        // transaction with nothing written.
        if (!encipherField(user, device.Username) || !encipherField(password, device.Password))
            return false;
        const CSQLite3Values values = {
            slot, int(device.IsUsed), fieldText(device.DeviceIP), fieldText(device.DeviceName),
            user, password, int(device.Port), int(device.ConnectMode), fieldText(device.Domain),
            int(device.FlowCtrlValue), int(device.StartIP), fieldText(device.ServerAddr),
            fieldText(device.DeviceAddr), int(device.ServerPort), fieldText(device.OsdUpdateTime)};
        if (!exec(kInsertDevice, values))
            return false;
        // Each channel row is stored under the DeviceID inside its own record, not under slot, so
        // the caller must have set the two alike.
        return insertChannels(device);
    });
}

bool updateDevice(int slot, const DEVICE_INFO &device)
{
    static QMutex mutex;
    return inTransaction(mutex, [&]() {
        if (!validDeviceSlot(slot))
            return false;
        std::string user, password;
        if (!encipherField(user, device.Username) || !encipherField(password, device.Password))
            return false;
        // The channel rows are replaced, not merged: the old ones go here and those in
        // device.Channels are inserted at the end. Their plan marks are replaced with them, so the
        // caller must pass channels that carry the current marks. If a later step fails, the
        // rollback brings the old rows back.
        if (!deleteDeviceCameras(slot))
            return false;
        const CSQLite3Values values = {
            fieldText(device.DeviceIP), fieldText(device.DeviceName), user, password,
            int(device.Port), int(device.ConnectMode), fieldText(device.Domain),
            int(device.FlowCtrlValue), int(device.StartIP), fieldText(device.ServerAddr),
            fieldText(device.DeviceAddr), int(device.ServerPort), fieldText(device.OsdUpdateTime),
            slot};
        if (!exec(kUpdateDevice, values))
            return false;
        return insertChannels(device);
    });
}

bool deleteDeviceRows(int slot)
{
    if (!validDeviceSlot(slot))
        return false;
    // The channel rows are deleted only when the device row's statement succeeded. No transaction
    // is begun here, so a caller that needs both or neither must open one.
    return exec("DELETE FROM Device_Table WHERE DeviceID = ?", {slot})
           && exec("DELETE FROM Camera_Table WHERE DeviceID = ?", {slot});
}

bool deleteDeviceCameras(int slot)
{
    if (!validDeviceSlot(slot))
        return false;
    return exec("DELETE FROM Camera_Table WHERE DeviceID = ?", {slot});
}

// Nothing is checked here, neither the device slot nor the camera index; the record is stored as
// it stands.
bool insertCamera(const CHANNEL_INFO &c)
{
    return exec("INSERT INTO Camera_Table (DeviceID, CameraIndex, IsAddToGroup, GroupID, "
                "IsAddToManual, IsIP, OsdChannelName) VALUES (?, ?, ?, ?, ?, ?, ?)",
                {int(c.DeviceID), int(c.CameraIndex), int(c.IsAddToGroup), int(c.GroupID),
                 int(c.IsAddToManual), int(c.IsIP), fieldText(c.OsdChannelName)});
}

bool updateCameraManualPlan(int slot, int cameraIndex, int manualPlan)
{
    if (!validDeviceSlot(slot))
        return false;
    return exec("UPDATE Camera_Table SET IsAddToManual = ? WHERE DeviceID = ? AND CameraIndex = ?",
                {manualPlan, slot, cameraIndex});
}

// Loads the device row and then its channels. True also when the slot has no row: device is then
// untouched, so the caller should pass a record already set to its empty state. A login that does
// not decipher is no failure of the load; it is reported through loginReadable alone, with the
// field left empty.
bool selectDevice(int slot, DEVICE_INFO &device, bool *loginReadable)
{
    // Set before the first return, so the caller finds a defined value on every path; it stays
    // true when no row is read.
    if (loginReadable)
        *loginReadable = true;
    if (!validDeviceSlot(slot))
        return false;
    const dao::FirstRow row = dao::readFirstRow(kSelectDevice, {slot}, [&](CSQLite3Recordset &rows) {
        device.DeviceID = slot;
        device.IsUsed = flag(rows.getIntField(0));
        copyTextCut(device.DeviceIP, rows.getStringField(1));
        copyTextCut(device.DeviceName, rows.getStringField(2));
        // Two separate statements, so that an unreadable user name does not keep the password from
        // being loaded, as a short-circuited && would.
        const bool user = decipherField(device.Username, rows.getStringField(3));
        const bool password = decipherField(device.Password, rows.getStringField(4));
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
        copyTextCut(device.OsdUpdateTime, rows.getStringField(13));
    });
    // No row counts as success, a failed query does not; in both cases the channels are not read.
    if (row != dao::FirstRow::Read)
        return row == dao::FirstRow::None;

    std::vector<CHANNEL_INFO> channels;
    if (!selectDeviceCameras(slot, channels)) {
        // The fields of the device row are already loaded at this point; the zero count keeps
        // channels left in the record from being taken for this device's.
        device.ChannelCount = 0;
        return false;
    }
    // copyFirst stops at the size of the Channels array, so the count never exceeds what the array
    // holds; rows beyond it are dropped.
    device.ChannelCount = static_cast<int16_t>(dao::copyFirst(channels, device.Channels));
    return true;
}

// Appends to channels without clearing it, and rows read before a failure stay in it. The order is
// by camera index, with rowid deciding between rows of the same index, so repeated loads agree.
bool selectDeviceCameras(int slot, std::vector<CHANNEL_INFO> &channels)
{
    if (!validDeviceSlot(slot))
        return false;
    return dao::readEachRow(
        "SELECT DeviceID, CameraIndex, IsAddToGroup, GroupID, IsAddToManual, IsIP, "
        "OsdChannelName FROM Camera_Table WHERE DeviceID = ? ORDER BY CameraIndex, rowid",
        {slot}, [&](CSQLite3Recordset &rows) {
            CHANNEL_INFO c;
            c.DeviceID = static_cast<int16_t>(rows.getIntField(0));
            c.CameraIndex = static_cast<int16_t>(rows.getIntField(1));
            c.IsAddToGroup = flag(rows.getIntField(2));
            c.GroupID = static_cast<int16_t>(rows.getIntField(3));
            c.IsAddToManual = rows.getIntField(4);
            c.IsIP = flag(rows.getIntField(5));
            copyTextCut(c.OsdChannelName, rows.getStringField(6));
            channels.push_back(c);
        });
}

// Collects the login texts of three tables as they are stored, still enciphered. UNION ALL keeps
// repeated values, so the same text can appear more than once; empty ones are left out. Each part
// of the query must supply exactly two columns, which the loop below reads as 0 and 1.
bool selectStoredSecrets(std::vector<std::string> &stored)
{
    return dao::readEachRow("SELECT Username, Password FROM Device_Table "
                            "UNION ALL SELECT OSUsername, OSPassword FROM SystemConfig_Table "
                            "UNION ALL SELECT MailName, MailPassword FROM Mail_Table",
                            {}, [&](CSQLite3Recordset &rows) {
                                for (int column = 0; column < 2; ++column) {
                                    std::string text = rows.getStringField(column);
                                    if (!text.empty())
                                        stored.push_back(std::move(text));
                                }
                            });
}

// ---------------------------------------------------------------------------
// Scheduled plans

bool insertGroup(int slot, uint8_t isUsed, const char *name, const char *path,
                 int orderIndex, int state, int streamType)
{
    // A name is required, while a null path is stored as an empty text.
    if (!validPlanSlot(slot) || !name)
        return false;
    return exec("INSERT INTO Group_Table (GroupID, IsUsed, GroupName, FilePath, OrderIndex, State, "
                "StreamType) VALUES (?, ?, ?, ?, ?, ?, ?)",
                {slot, int(isUsed), fieldText(name, 33), fieldText(path ? path : "", 128),
                 orderIndex, state, streamType});
}

// Times of day are stored as text without leading zeros, so 8 hours, 5 minutes and 0 seconds
// become "8:5:0". GroupID is taken from the record unchecked. The column name IsEanbel also stands
// in the query of selectWeekdaySchedules, so the two must change together.
bool insertWeekdaySchedule(const WEEKDAY_SCHEDULE &r)
{
    return exec("INSERT INTO ScheduleWeekday_Table (GroupID, IsEanbel, Weekday, TaskStartTime, "
                "Duration, FileDate, FileStartTime, FileEndTime, FileType, StreamType) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {int(r.GroupID), int(r.IsEanbel), int(r.Weekday),
                 dao::timeOfDayText(r.TaskStartTime.Hour, r.TaskStartTime.Minute, r.TaskStartTime.Second),
                 int(r.Duration), int(r.FileDate),
                 dao::timeOfDayText(r.FileStartTime.Hour, r.FileStartTime.Minute, r.FileStartTime.Second),
                 dao::timeOfDayText(r.FileEndTime.Hour, r.FileEndTime.Minute, r.FileEndTime.Second),
                 int(r.FileType), int(r.StreamType)});
}

bool deleteWeekdaySchedules(int slot)
{
    if (!validPlanSlot(slot))
        return false;
    return exec("DELETE FROM ScheduleWeekday_Table WHERE GroupID = ?", {slot});
}

bool updateGroupState(int slot, int state)
{
    if (!validPlanSlot(slot))
        return false;
    return exec("UPDATE Group_Table SET State = ? WHERE GroupID = ?", {state, slot});
}

bool updateGroupOrderIndex(int slot, int orderIndex)
{
    if (!validPlanSlot(slot))
        return false;
    return exec("UPDATE Group_Table SET OrderIndex = ? WHERE GroupID = ?", {orderIndex, slot});
}

bool updateGroupName(int slot, const char *name)
{
    if (!validPlanSlot(slot) || !name)
        return false;
    return exec("UPDATE Group_Table SET GroupName = ? WHERE GroupID = ?", {fieldText(name, 33), slot});
}

// Loads the plan row, then its weekday schedule and its cameras. As with selectDevice, a slot
// without a row gives true and leaves plan untouched.
bool selectGroup(int slot, GROUP_INFO &plan)
{
    if (!validPlanSlot(slot))
        return false;
    const dao::FirstRow row = dao::readFirstRow(
        "SELECT GroupID, IsUsed, GroupName, FilePath, OrderIndex, State, StreamType "
        "FROM Group_Table WHERE GroupID = ? ORDER BY rowid",
        {slot}, [&](CSQLite3Recordset &rows) {
            plan.IsUsed = flag(rows.getIntField(1));
            copyTextCut(plan.GroupName, rows.getStringField(2));
            copyTextCut(plan.FilePath, rows.getStringField(3));
            plan.OrderIndex = rows.getIntField(4);
            plan.State = rows.getIntField(5);
            plan.StreamType = rows.getIntField(6);
        });
    if (row != dao::FirstRow::Read)
        return row == dao::FirstRow::None;

    // The two lists are read independently: when the schedule fails, the cameras are still loaded,
    // and the result is false all the same.
    bool ok = true;
    std::vector<WEEKDAY_SCHEDULE> schedule;
    if (selectWeekdaySchedules(slot, schedule))
        dao::copyFirst(schedule, plan.Schedule);
    else
        ok = false;
    std::vector<PLAN_CHANNEL> pairs;
    if (selectGroupCameras(slot, pairs))
        dao::copyFirst(pairs, plan.Channels);
    else
        ok = false;
    return ok;
}

bool selectWeekdaySchedules(int slot, std::vector<WEEKDAY_SCHEDULE> &out)
{
    if (!validPlanSlot(slot))
        return false;
    return dao::readEachRow(
        "SELECT IsEanbel, Weekday, TaskStartTime, Duration, FileDate, FileStartTime, "
        "FileEndTime, FileType, StreamType FROM ScheduleWeekday_Table "
        "WHERE GroupID = ? ORDER BY rowid",
        {slot}, [&](CSQLite3Recordset &rows) {
            // Reads a time column as a moment in seconds and keeps the local hour, minute and
            // second; the date part is dropped.
            auto timeOfDay = [&rows](int column) {
                const KVX_TIME t = dao::localParts(rows.getTimeField(column));
                return SCHEDULE_TIME{static_cast<int16_t>(t.dwHour), static_cast<int16_t>(t.dwMinute),
                                     static_cast<int16_t>(t.dwSecond)};
            };
            WEEKDAY_SCHEDULE r;
            // The query does not select GroupID, so it is filled from the slot the rows were
            // chosen by.
            r.GroupID = static_cast<int16_t>(slot);
            r.IsEanbel = flag(rows.getIntField(0));
            r.Weekday = static_cast<int16_t>(rows.getIntField(1));
            r.TaskStartTime = timeOfDay(2);
            r.Duration = rows.getIntField(3);
            r.FileDate = static_cast<int16_t>(rows.getIntField(4));
            r.FileStartTime = timeOfDay(5);
            r.FileEndTime = timeOfDay(6);
            r.FileType = rows.getIntField(7);
            r.StreamType = rows.getIntField(8);
            out.push_back(r);
        });
}

// ---------------------------------------------------------------------------
// Manual plans

bool insertManualPlan(const MANUAL_PLAN_INFO &plan, int planNumber)
{
    // The plan row goes first, then each of its cameras is marked with the plan number. A failure
    // on the way returns at once and leaves the earlier writes to the caller's transaction.
    if (!exec("INSERT INTO ScheduleManul_Table (ManualPlanId, GroupName, FileStartTime, FileEndTime, "
              "FileType, StreamType, IsChange, FilePath, OrderIndex, State) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
              {planNumber, fieldText(plan.GroupName), dao::dateTimeText(plan.FileStartTime),
               dao::dateTimeText(plan.FileEndTime), int(plan.FileType), int(plan.StreamType),
               int(plan.IsChange), fieldText(plan.FilePath), int(plan.OrderIndex), int(plan.State)}))
        return false;
    for (const PLAN_CHANNEL &pair : plan.Channels) {
        // An entry with -1 in either part is an empty place. It is skipped and does not end the
        // loop, so used entries may follow it.
        if (pair.DeviceID == -1 || pair.CameraIndex == -1)
            continue;
        if (!updateCameraManualPlan(pair.DeviceID, pair.CameraIndex, planNumber))
            return false;
    }
    return true;
}

// The cameras stay in their table; the ones marked with this plan go back to -1, the value for no
// manual plan.
bool deleteManualPlanRows(int planNumber)
{
    return exec("DELETE FROM ScheduleManul_Table WHERE ManualPlanId = ?", {planNumber}) &&
           exec("UPDATE Camera_Table SET IsAddToManual = -1 WHERE IsAddToManual = ?", {planNumber});
}

bool updateManualPlanState(int planNumber, int state)
{
    if (!validPlanSlot(planNumber))
        return false;
    return exec("UPDATE ScheduleManul_Table SET State = ? WHERE ManualPlanId = ?", {state, planNumber});
}

bool updateManualPlanOrderIndex(int planNumber, int orderIndex)
{
    if (!validPlanSlot(planNumber))
        return false;
    return exec("UPDATE ScheduleManul_Table SET OrderIndex = ? WHERE ManualPlanId = ?",
                {orderIndex, planNumber});
}

// Works like selectGroup for a manual plan, with true and an untouched record when there is no
// row. IsChange is not selected, so it keeps the value the caller gave it.
bool selectManualPlan(int planNumber, MANUAL_PLAN_INFO &plan)
{
    if (!validPlanSlot(planNumber))
        return false;
    const dao::FirstRow row = dao::readFirstRow(
        "SELECT ManualPlanId, GroupName, FileStartTime, FileEndTime, FileType, StreamType, "
        "FilePath, OrderIndex, State FROM ScheduleManul_Table WHERE ManualPlanId = ? "
        "ORDER BY rowid",
        {planNumber}, [&](CSQLite3Recordset &rows) {
            copyTextCut(plan.GroupName, rows.getStringField(1));
            // The stored text was made by dateTimeText; it is read as a moment in seconds and
            // split into local parts again.
            plan.FileStartTime = dao::localParts(rows.getDateTimeField(2));
            plan.FileEndTime = dao::localParts(rows.getDateTimeField(3));
            plan.FileType = rows.getIntField(4);
            plan.StreamType = rows.getIntField(5);
            copyTextCut(plan.FilePath, rows.getStringField(6));
            plan.OrderIndex = rows.getIntField(7);
            plan.State = rows.getIntField(8);
        });
    if (row != dao::FirstRow::Read)
        return row == dao::FirstRow::None;
    std::vector<PLAN_CHANNEL> pairs;
    // A failure here gives false although the plan's own fields are already filled in.
    if (!selectManualPlanCameras(planNumber, pairs))
        return false;
    dao::copyFirst(pairs, plan.Channels);
    return true;
}

