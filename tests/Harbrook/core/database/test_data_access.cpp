// Data-access functions for devices, plans and work lists, against a copy of
// the shipped database.
#include "database/DeviceDao.h"
#include "database/TaskListDao.h"

#include "cipher/StringCipher.h"
#include "program_folder_env.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using testenv::count;
using testenv::sql;

namespace {

::testing::Environment *const g_folder =
    ::testing::AddGlobalTestEnvironment(new testenv::ProgramFolder);

// A device for slot; its channels carry the slot as the store sets it.
std::unique_ptr<DEVICE_INFO> sampleDevice(int slot, int channels)
{
    std::unique_ptr<DEVICE_INFO> d(new DEVICE_INFO);
    d->IsUsed = 1;
    std::strcpy(d->DeviceIP, "127.0.0.1");
    // The apostrophe would break a statement that pasted the name between quotes, and the two-byte
    // character must come back byte for byte. The password below carries an apostrophe for the
    // same reason.
    std::strcpy(d->DeviceName, "Gate's \xc3\xa9 recorder");
    std::strcpy(d->Username, "admin");
    std::strcpy(d->Password, "s3cret'pass");
    d->Port = 8000;
    d->ConnectMode = 2;
    std::strcpy(d->Domain, "nvr.example");
    std::strcpy(d->ServerAddr, "resolve.example");
    std::strcpy(d->DeviceAddr, "nvr-1");
    d->ServerPort = 7071;
    d->FlowCtrlValue = 512;
    d->StartIP = 33;
    std::strcpy(d->OsdUpdateTime, "2019-03-01 08:05:09");
    // The count is stored as asked, while the loop below fills at most MAX_CHANNEL_NUM entries. A
    // caller that wants a count beyond the array sets ChannelCount itself afterwards.
    d->ChannelCount = static_cast<int16_t>(channels);
    for (int i = 0; i < channels && i < MAX_CHANNEL_NUM; ++i) {
        CHANNEL_INFO &c = d->Channels[i];
        c.DeviceID = static_cast<int16_t>(slot);
        c.CameraIndex = static_cast<int16_t>(i + 1);
        // Odd i gives a channel marked for group 3, even i an unmarked one with -1. Every third
        // channel, from i = 0, carries manual plan 4. So camera 1 (i = 0) has group -1 and manual
        // 4, camera 2 (i = 1) has group 3 and manual -1. Tests that count marks must allow for
        // these values or reset them first.
        c.IsAddToGroup = i % 2;
        c.GroupID = static_cast<int16_t>(i % 2 ? 3 : -1);
        c.IsAddToManual = i % 3 ? -1 : 4;
        // True from camera 33 on, so a device needs more than 32 channels to hold both kinds.
        c.IsIP = i >= 32;
        std::snprintf(c.OsdChannelName, sizeof c.OsdChannelName, "Osd %d", i + 1);
    }
    return d;
}

// The 96 lists, on the heap.
struct Lists {
    // Indexed by plan and then by day list, 0 or 1, where 1 is stored as IsPast = 1. The manual
    // lists are indexed by plan alone. With 32 plans that makes 64 + 32 = 96.
    ScheduledTaskLists scheduled;
    ManualTaskLists manual;
};

// Reads a column as it lies in the table, without the deciphering that selectDevice does. SQL
// cannot bind a column name, so it is pasted into the text and must be a literal of the test. A
// missing row and an empty field both give an empty string.
std::string storedText(const char *column, int slot)
{
    CSQLite3Recordset rows;
    CSQLite3DB::instance()->query(
        (std::string("SELECT ") + column + " FROM Device_Table WHERE DeviceID = ?").c_str(), {slot}, rows);
    return rows.eof() ? std::string() : rows.getStringField(0);
}

class DataAccessTest : public ::testing::Test
{
protected:
    // The tests share one database through CSQLite3DB::instance(), so rows and refusing triggers
    // left by an earlier test, even one that stopped at an ASSERT, have to go before the next one
    // starts.
    void SetUp() override { testenv::clearStore(); }
};

// Writes a device with 64 channels, the most that selectDevice loads, and compares it field by
// field after reading. A field added to the stored device needs a value in sampleDevice and a
// check here.
TEST_F(DataAccessTest, DeviceWith64ChannelsRoundTripsWithSecretsEnciphered)
{
    std::unique_ptr<DEVICE_INFO> d = sampleDevice(7, 64);
    ASSERT_TRUE(insertDevice(7, *d));
    EXPECT_EQ(count("Camera_Table"), 64);

    // Secrets are stored enciphered, never in the clear.
    const std::string storedPassword = storedText("Password", 7);
    // The searched part ends before the apostrophe, so a clear password would be found even if its
    // quote had been doubled on the way in.
    EXPECT_EQ(storedPassword.find("s3cret"), std::string::npos);
    std::string plain;
    ASSERT_TRUE(decryptString(plain, storedPassword));
    EXPECT_EQ(plain, "s3cret'pass");

    // A fresh record, so a field that selectDevice fails to fill shows its default instead of the
    // value written.
    std::unique_ptr<DEVICE_INFO> back(new DEVICE_INFO);
    ASSERT_TRUE(selectDevice(7, *back));
    EXPECT_EQ(back->DeviceID, 7);
    EXPECT_EQ(back->IsUsed, 1);
    EXPECT_STREQ(back->DeviceName, d->DeviceName);
    EXPECT_STREQ(back->Username, "admin");
    EXPECT_STREQ(back->Password, "s3cret'pass");
    EXPECT_STREQ(back->DeviceIP, "127.0.0.1");
    EXPECT_STREQ(back->Domain, "nvr.example");
    EXPECT_STREQ(back->ServerAddr, "resolve.example");
    EXPECT_STREQ(back->DeviceAddr, "nvr-1");
    EXPECT_STREQ(back->OsdUpdateTime, "2019-03-01 08:05:09");
    EXPECT_EQ(back->Port, 8000);
    EXPECT_EQ(back->ConnectMode, 2);
    EXPECT_EQ(back->ServerPort, 7071);
    EXPECT_EQ(back->FlowCtrlValue, 512);
    EXPECT_EQ(back->StartIP, 33);
    // sampleDevice does not set the handle; a device read from the store has to come back with -1.
    EXPECT_EQ(back->LoginHandle, -1);
    ASSERT_EQ(back->ChannelCount, 64);
    for (int i = 0; i < 64; ++i) {
        const CHANNEL_INFO &a = d->Channels[i], &b = back->Channels[i];
        // ASSERT, because with a different CameraIndex the remaining comparisons of this pair
        // would be between unrelated channels.
        ASSERT_EQ(b.CameraIndex, a.CameraIndex) << i;
        EXPECT_EQ(b.DeviceID, 7);
        EXPECT_EQ(b.IsAddToGroup, a.IsAddToGroup);
        EXPECT_EQ(b.GroupID, a.GroupID);
        EXPECT_EQ(b.IsAddToManual, a.IsAddToManual);
        EXPECT_EQ(b.IsIP, a.IsIP);
        EXPECT_STREQ(b.OsdChannelName, a.OsdChannelName);
    }
}

TEST_F(DataAccessTest, ChannelCountLimitsAndOrdering)
{
    // No channels: one device row, no channel rows.
    ASSERT_TRUE(insertDevice(1, *sampleDevice(1, 0)));
    EXPECT_EQ(count("Device_Table"), 1);
    EXPECT_EQ(count("Camera_Table"), 0);

    // 70 stored rows in reverse order load as the first 64 by CameraIndex.
    testenv::clearStore();
    // Stored without channels, so the channel rows read back are just those inserted by hand
    // below.
    ASSERT_TRUE(insertDevice(3, *sampleDevice(3, 0)));
    // Rows in table order would run 70, 69, 68 and so on, and a load that took the first 64 of
    // them would end at camera 7. Sorting by CameraIndex before cutting gives 1 to 64 and drops 65
    // to 70.
    for (int cam = 70; cam >= 1; --cam)
        ASSERT_TRUE(sql("INSERT INTO Camera_Table (DeviceID, CameraIndex, IsAddToGroup, GroupID, "
                        "IsAddToManual, IsIP, OsdChannelName) VALUES (3, ?, 0, -1, -1, 0, '')",
                        {cam}));
    std::unique_ptr<DEVICE_INFO> back(new DEVICE_INFO);
    ASSERT_TRUE(selectDevice(3, *back));
    ASSERT_EQ(back->ChannelCount, 64);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(back->Channels[i].CameraIndex, i + 1);

    // A slot without a row leaves the record as passed.
    std::unique_ptr<DEVICE_INFO> none(new DEVICE_INFO);
    // A missing row is not a failure: the call returns true. A caller tells the two apart by
    // DeviceID, which keeps its default of -1.
    ASSERT_TRUE(selectDevice(9, *none));
    EXPECT_EQ(none->DeviceID, -1);
    EXPECT_EQ(none->ChannelCount, -1);
}

TEST_F(DataAccessTest, LongTextsAreCutAtCharacterBoundaries)
{
    // A 33-byte name stored by another writer loads as its first 32 bytes;
    // a two-byte character across the cut is dropped whole.
    std::unique_ptr<DEVICE_INFO> d = sampleDevice(4, 0);
    ASSERT_TRUE(insertDevice(4, *d));
    // 31 letters and a two-byte character make 33 bytes. A plain cut at 32 would keep half of the
    // character, so the loaded name is the 31 letters. The address of 20 digits is cut to 15.
    // Direct SQL puts the long texts in the table without passing through the device writers.
    ASSERT_TRUE(sql("UPDATE Device_Table SET DeviceName = ?, DeviceIP = ? WHERE DeviceID = 4",
                    {std::string(31, 'n') + "\xc3\xa9", std::string(20, '1')}));
    std::unique_ptr<DEVICE_INFO> back(new DEVICE_INFO);
    ASSERT_TRUE(selectDevice(4, *back));
    EXPECT_EQ(std::string(back->DeviceName), std::string(31, 'n'));
    EXPECT_EQ(std::string(back->DeviceIP), std::string(15, '1'));
}

TEST_F(DataAccessTest, OutOfRangeArgumentsAreRefusedWithoutWriting)
{
    // A valid device with two channels, so a refused insert or update can only be due to the slot
    // number.
    std::unique_ptr<DEVICE_INFO> d = sampleDevice(0, 2);
    GROUP_INFO g;
    MANUAL_PLAN_INFO m;
    std::vector<CHANNEL_INFO> channels;
    std::vector<WEEKDAY_SCHEDULE> rows;
    std::unique_ptr<Lists> lists(new Lists);
    ScheduledTaskLists &scheduled = lists->scheduled;
    ManualTaskLists &manual = lists->manual;
    // One item in a list that the refused reload must not touch; the size check at the end would
    // show 0 if the lists were emptied before the plan number was checked.
    scheduled[0][0].append(TASK_INFO());

    // Each entry makes one call with an argument out of range: -1 or 1024 for a device, -1, 32 or
    // 40 for a plan, 2 for a day list, or a null name. The lambdas capture by reference, so the
    // objects above must outlive the table. A new data-access function with a range check belongs
    // here too.
    const std::vector<std::pair<const char *, std::function<bool()>>> cases = {
        {"insertDevice 1024", [&] { return insertDevice(1024, *d); }},
        {"insertDevice -1", [&] { return insertDevice(-1, *d); }},
        {"updateDevice 1024", [&] { return updateDevice(1024, *d); }},
        {"deleteDeviceRows 1024", [&] { return deleteDeviceRows(1024); }},
        {"selectDevice 1024", [&] { return selectDevice(1024, *d); }},
        {"selectDeviceCameras -1", [&] { return selectDeviceCameras(-1, channels); }},
        {"updateCameraGroup device -1", [&] { return updateCameraGroup(-1, 1, 1, 0); }},
        {"updateCameraManualPlan device 1024", [&] { return updateCameraManualPlan(1024, 1, 0); }},
        {"insertGroup 32", [&] { return insertGroup(32, 1, "P", "", 0, 0, 0); }},
        {"insertGroup null name", [&] { return insertGroup(0, 1, nullptr, "", 0, 0, 0); }},
        {"updateGroupName null name", [&] { return updateGroupName(0, nullptr); }},
        {"updateGroupState 32", [&] { return updateGroupState(32, 1); }},
        {"selectGroup 32", [&] { return selectGroup(32, g); }},
        {"selectWeekdaySchedules -1", [&] { return selectWeekdaySchedules(-1, rows); }},
        {"selectManualPlan 32", [&] { return selectManualPlan(32, m); }},
        {"updateManualPlanState 32", [&] { return updateManualPlanState(32, 1); }},
        {"insertPlanTaskList 40", [&] { return insertPlanTaskList(scheduled, manual, 40, 0, 0); }},
        {"insertPlanTaskList day list 2", [&] { return insertPlanTaskList(scheduled, manual, 0, 0, 2); }},
        {"reloadPlanTaskLists 32", [&] { return reloadPlanTaskLists(scheduled, manual, 32, 0); }},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(c.second()) << c.first;
    // A call that wrote first and checked afterwards could still return false, so the tables are
    // counted as well.
    for (const char *table : {"Device_Table", "Camera_Table", "Group_Table", "TaskInfo_Table"})
        EXPECT_EQ(count(table), 0) << table;
    EXPECT_EQ(scheduled[0][0].size(), 1) << "a refused reload leaves the lists alone";
    // A refusal that left a transaction open would make later writers join it, and their rows
    // would stay uncommitted.
    EXPECT_EQ(CSQLite3DB::instance()->transactionDepth(), 0);
}

TEST_F(DataAccessTest, WritersStoreNothingWhenEncipheringFails)
{
    std::unique_ptr<DEVICE_INFO> d = sampleDevice(5, 3);
    ASSERT_TRUE(insertDevice(5, *d));
    // Kept in its enciphered form, so the later comparison shows that the stored text itself was
    // not rewritten.
    const std::string before = storedText("Password", 5);
    {
        // The inner block bounds the life of this key. Later tests encipher and decipher in the
        // same process and need the key from the settings file again.
        ScopedCipherKey broken(CipherKey{});
        EXPECT_FALSE(insertDevice(6, *d));
        EXPECT_FALSE(updateDevice(5, *d));
    }
    EXPECT_EQ(count("Device_Table"), 1);
    // An update that removed the old channel rows before finding out that it cannot encipher would
    // show 0 here.
    EXPECT_EQ(count("Camera_Table WHERE DeviceID = 5"), 3) << "update left the channels in place";
    EXPECT_EQ(storedText("Password", 5), before);
    EXPECT_EQ(CSQLite3DB::instance()->transactionDepth(), 0);
}

TEST_F(DataAccessTest, SecretThatDoesNotDecipherLoadsEmpty)
{
    ASSERT_TRUE(insertDevice(5, *sampleDevice(5, 0)));
    // Bypasses the writer, which would encipher the text.
    ASSERT_TRUE(sql("UPDATE Device_Table SET Password = 'not enciphered' WHERE DeviceID = 5"));
    std::unique_ptr<DEVICE_INFO> back(new DEVICE_INFO);
    // One unreadable secret does not fail the load: its own field comes back empty and the others,
    // such as Username, are still filled.
    ASSERT_TRUE(selectDevice(5, *back));
    EXPECT_STREQ(back->Password, "");
    EXPECT_STREQ(back->Username, "admin");
}

// A device insert that fails part-way leaves nothing of the device: not its
// row, not the channel rows written before the failure; a device stored
// before stays.
TEST_F(DataAccessTest, AFailedDeviceInsertLeavesNothingOfTheDevice)
{
    // The device stored before; its two channel rows must survive both failures.
    ASSERT_TRUE(insertDevice(1, *sampleDevice(1, 2)));
    // The table of cases holds plain pointers, so these owners have to stay alive until the loop
    // is over.
    const std::unique_ptr<DEVICE_INFO> four = sampleDevice(2, 4);
    const std::unique_ptr<DEVICE_INFO> big = sampleDevice(2, 64);
    big->ChannelCount = 65; // 64 rows written, then refused
    // A null refusedWhen means that no trigger is set and insertDevice has to refuse by itself.
    const struct {
        const char *what;
        const DEVICE_INFO *device;
        const char *refusedWhen;
    } cases[] = {
        {"the third of four channel rows refused", four.get(), "NEW.CameraIndex = 3"},
        {"more than 64 channels", big.get(), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.refusedWhen) {
            ASSERT_TRUE(testenv::refuse("refuse_camera", "INSERT", "Camera_Table", c.refusedWhen));
        }
        EXPECT_FALSE(insertDevice(2, *c.device));
        // Must go before the next case, since a trigger left behind would refuse that case's third
        // channel row and hide the failure it is meant to show. IF EXISTS covers the case that set
        // none.
        sql("DROP TRIGGER IF EXISTS refuse_camera");
        EXPECT_EQ(count("Device_Table WHERE DeviceID = 2"), 0);
        EXPECT_EQ(count("Camera_Table WHERE DeviceID = 2"), 0);
        EXPECT_EQ(count("Camera_Table WHERE DeviceID = 1"), 2);
        // Depth 0 shows that the failed insert closed its own transaction rather than leaving it
        // to the caller.
        EXPECT_EQ(CSQLite3DB::instance()->transactionDepth(), 0);
    }
}

TEST_F(DataAccessTest, DeleteDeviceRowsStopsAtTheFirstRefusal)
{
    ASSERT_TRUE(insertDevice(2, *sampleDevice(2, 4)));
    // RAISE(ABORT) undoes only the refused statement, not earlier ones. Channel rows deleted
    // before the device row would therefore be missing below unless the function put them back.
    ASSERT_TRUE(testenv::refuse("keep_device", "DELETE", "Device_Table"));
    EXPECT_FALSE(deleteDeviceRows(2));
    EXPECT_EQ(count("Device_Table"), 1);
    EXPECT_EQ(count("Camera_Table"), 4);
}

TEST_F(DataAccessTest, ScheduledPlanRoundTripsWithEightRowsAndPairs)
{
    // The sample marks group 3 on even cameras only and never group 6, so the pairs found for plan
    // 6 come from the two updateCameraGroup calls alone.
    ASSERT_TRUE(insertDevice(2, *sampleDevice(2, 40)));
    GROUP_INFO plan;
    plan.IsUsed = 1;
    std::strcpy(plan.GroupName, "Night's plan");
    std::strcpy(plan.FilePath, "D:/backup");
    plan.OrderIndex = 3;
    plan.State = 1;
    plan.StreamType = 2;
    ASSERT_TRUE(insertGroup(6, plan.IsUsed, plan.GroupName, plan.FilePath, plan.OrderIndex, plan.State,
                            plan.StreamType));
    // Most values depend on r, so swapped rows or columns show up. For r = 2 the row has weekday
    // 2, start 3:5:9, duration 3602, file date 2 and file end 23:59:52.
    for (int r = 0; r < 8; ++r) {
        WEEKDAY_SCHEDULE &row = plan.Schedule[r];
        row.GroupID = 6;
        row.IsEanbel = r == 0;
        row.Weekday = static_cast<int16_t>(r);
        row.TaskStartTime = {static_cast<int16_t>(r + 1), 5, 9};
        row.Duration = 3600 + r;
        row.FileDate = static_cast<int16_t>(r % 3);
        row.FileStartTime = {0, static_cast<int16_t>(r), 0};
        row.FileEndTime = {23, 59, static_cast<int16_t>(50 + r)};
        row.FileType = r;
        row.StreamType = 1;
        ASSERT_TRUE(insertWeekdaySchedule(row));
    }
    // Row 0 starts at {1, 5, 9}. The comparison is by text, so '01:05:09' would not match.
    EXPECT_EQ(count("ScheduleWeekday_Table WHERE TaskStartTime = '1:5:9'"), 1) << "times of day unpadded";
    // Camera 40 is marked before camera 3, so the order in which they load cannot be mistaken for
    // the order of marking.
    ASSERT_TRUE(updateCameraGroup(2, 40, 1, 6));
    ASSERT_TRUE(updateCameraGroup(2, 3, 1, 6));

    GROUP_INFO back;
    ASSERT_TRUE(selectGroup(6, back));
    EXPECT_EQ(back.IsUsed, 1);
    EXPECT_STREQ(back.GroupName, "Night's plan");
    EXPECT_STREQ(back.FilePath, "D:/backup");
    EXPECT_EQ(back.OrderIndex, 3);
    EXPECT_EQ(back.State, 1);
    EXPECT_EQ(back.StreamType, 2);
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(std::memcmp(&back.Schedule[r], &plan.Schedule[r], sizeof(WEEKDAY_SCHEDULE)), 0) << r;
    // Pairs come in table order: camera 3's row was written before camera 40's.
    EXPECT_EQ(back.Channels[0].DeviceID, 2);
    EXPECT_EQ(back.Channels[0].CameraIndex, 3);
    EXPECT_EQ(back.Channels[1].CameraIndex, 40);
    // The first free entry ends the list of pairs.
    EXPECT_TRUE(back.Channels[2].isFree());

    // Deleting the plan removes its rows and clears its channels' marks.
    ASSERT_TRUE(deleteGroupRows(6));
    EXPECT_EQ(count("Group_Table"), 0);
    EXPECT_EQ(count("ScheduleWeekday_Table"), 0);
    // AND binds tighter than OR: no channel may hold group 6, and cameras 3 and 40 of device 2 may
    // not be marked at all. The mark is checked for these two only, because the other even cameras
    // still belong to group 3.
    EXPECT_EQ(count("Camera_Table WHERE GroupID = 6 OR IsAddToGroup = 1 AND DeviceID = 2 AND "
                    "CameraIndex IN (3, 40)"),
              0);
}

TEST_F(DataAccessTest, PlanWithFewerRowsKeepsTheRestAndMoreThan32PairsKeepsFirst32)
{
    ASSERT_TRUE(insertDevice(1, *sampleDevice(1, 40)));
    ASSERT_TRUE(insertGroup(2, 1, "P", "", 0, 0, 0));
    WEEKDAY_SCHEDULE row;
    row.GroupID = 2;
    row.Duration = 99;
    ASSERT_TRUE(insertWeekdaySchedule(row));
    // Marks all 40 channels for plan 2, eight more than a plan has room for.
    ASSERT_TRUE(sql("UPDATE Camera_Table SET GroupID = 2, IsAddToGroup = 1"));

    GROUP_INFO back;
    // Neither the seven missing schedule rows nor the surplus pairs make the load fail.
    ASSERT_TRUE(selectGroup(2, back));
    EXPECT_EQ(back.Schedule[0].Duration, 99);
    EXPECT_EQ(back.Schedule[1].Duration, 6) << "unread rows keep their defaults";
    // Entry 31 is the last one and holds camera 32; cameras 33 to 40 are left out without notice
    // to the caller.
    EXPECT_EQ(back.Channels[31].CameraIndex, 32);
}

TEST_F(DataAccessTest, ManualPlanRoundTripAndMarks)
{
    ASSERT_TRUE(insertDevice(5, *sampleDevice(5, 6)));
    // sampleDevice gives cameras 1 and 4 the manual mark 4. Clearing it makes the counts below
    // depend on this test's plans alone.
    ASSERT_TRUE(sql("UPDATE Camera_Table SET IsAddToManual = -1"));
    MANUAL_PLAN_INFO plan;
    std::strcpy(plan.GroupName, "Once");
    std::strcpy(plan.FilePath, "E:/x");
    plan.FileStartTime = {2019, 3, 1, 8, 5, 9};
    plan.FileEndTime = {2019, 3, 2, 23, 59, 59};
    plan.FileType = 2;
    plan.StreamType = 1;
    plan.OrderIndex = 4;
    plan.State = 1;
    plan.Channels[0] = PLAN_CHANNEL(5, 2);
    plan.Channels[1] = PLAN_CHANNEL(5, -1); // skipped
    plan.Channels[2] = PLAN_CHANNEL(5, 4);
    // Writes the plan's row and also marks its channels in Camera_Table. The loaded pairs are
    // built from those marks, which is why the count of marked channels matters below.
    ASSERT_TRUE(insertManualPlan(plan, 3));
    // Dates with times are stored zero-padded, unlike the times of day in the weekday schedule.
    EXPECT_EQ(count("ScheduleManul_Table WHERE FileStartTime = '2019-03-01 08:05:09'"), 1);
    EXPECT_EQ(count("Camera_Table WHERE IsAddToManual = 3"), 2);

    MANUAL_PLAN_INFO back;
    ASSERT_TRUE(selectManualPlan(3, back));
    EXPECT_STREQ(back.GroupName, "Once");
    EXPECT_STREQ(back.FilePath, "E:/x");
    EXPECT_EQ(std::memcmp(&back.FileStartTime, &plan.FileStartTime, sizeof(KVX_TIME)), 0);
    EXPECT_EQ(std::memcmp(&back.FileEndTime, &plan.FileEndTime, sizeof(KVX_TIME)), 0);
    EXPECT_EQ(back.FileType, 2);
    EXPECT_EQ(back.StreamType, 1);
    EXPECT_EQ(back.OrderIndex, 4);
    EXPECT_EQ(back.State, 1);
    // Entries 0 and 2 were usable and 1 was not, so the pairs come back without the gap, as
    // entries 0 and 1.
    EXPECT_EQ(back.Channels[0].CameraIndex, 2);
    EXPECT_EQ(back.Channels[1].CameraIndex, 4);
    EXPECT_TRUE(back.Channels[2].isFree());

    // Deleting plan 3 clears exactly the marks that held 3.
    ASSERT_TRUE(updateCameraManualPlan(5, 6, 7));
    ASSERT_TRUE(deleteManualPlanRows(3));
    EXPECT_EQ(count("ScheduleManul_Table"), 0);
    EXPECT_EQ(count("Camera_Table WHERE IsAddToManual = -1"), 5);
    EXPECT_EQ(count("Camera_Table WHERE IsAddToManual = 7"), 1);
}

// ---- Work lists ------------------------------------------------------------

FILE_INFO file(int hour, int64_t size, uint16_t state = 0)
{
    // A recording that fills one hour, from hour:00:00 to hour:59:59. State 2 is the one the store
    // counts as done.
    FILE_INFO f;
    f.FileStartTime = {2019, 3, 1, hour, 0, 0};
    f.FileStopTime = {2019, 3, 1, hour, 59, 59};
    f.FileType = 3;
    f.DownloadState = state;
    f.FileSize = size;
    return f;
}

TASK_INFO item(int plan, int channel, std::initializer_list<FILE_INFO> files)
{
    TASK_INFO t;
    t.TaskTime = QDate(2019, 3, 1);
    t.GroupID = static_cast<int16_t>(plan);
    t.CameraIndex = static_cast<int16_t>(channel);
    // The total is summed here because appendFile leaves it alone: files of 5000000000 and 10
    // bytes have to give 5000000010, as the round-trip test expects. An item without files has a
    // total of 0.
    t.TotalChannelSize = 0;
    for (const FILE_INFO &f : files) {
        t.appendFile(f);
        t.TotalChannelSize += f.FileSize;
    }
    return t;
}

TEST_F(DataAccessTest, WorkItemsRoundTripInOrder)
{
    // 5000000000 is above the 32-bit limit of 4294967295, so a size narrowed anywhere on the way
    // to the table and back would be noticed.
    const TASK_INFO a = item(4, 2, {file(1, 5000000000LL), file(2, 10, 2)});
    const TASK_INFO b = item(4, 0, {file(9, 7)});
    ASSERT_TRUE(insertTaskInfo(a, 1, 0));
    // Channel 0 is stored after channel 2 and has to load after it: items keep the order of
    // writing and are not sorted by channel.
    ASSERT_TRUE(insertTaskInfo(b, 1, 0));
    ASSERT_TRUE(insertTaskInfo(item(4, 2, {}), 0, 0)) << "same plan, other kind";
    EXPECT_EQ(count("TaskInfo_Table WHERE TaskTime = '2019-03-01 00:00:00'"), 3);

    TaskInfoList loaded;
    // The arguments after the list are plan, kind and day list. Kind 1 is a manual plan and 0 a
    // scheduled one, so the third item stored above must not appear.
    ASSERT_TRUE(selectTaskInfos(loaded, 4, 1, 0));
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[0].CameraIndex, 2);
    EXPECT_EQ(loaded[1].CameraIndex, 0);
    EXPECT_EQ(loaded[0].TaskTime, QDate(2019, 3, 1));
    EXPECT_EQ(loaded[0].GroupID, 4);
    EXPECT_EQ(loaded[0].TotalChannelSize, 5000000010LL);
    ASSERT_EQ(loaded[0].FileList.size(), 2);
    const FILE_INFO &f0 = *loaded[0].FileList[0];
    // Compares the start and stop times in one go, which relies on FileStopTime following
    // FileStartTime directly in FILE_INFO.
    EXPECT_EQ(std::memcmp(&f0.FileStartTime, &a.FileList[0]->FileStartTime, 2 * sizeof(KVX_TIME)), 0);
    EXPECT_EQ(f0.FileSize, 5000000000LL);
    EXPECT_EQ(f0.FileType, 3);
    EXPECT_EQ(loaded[0].FileList[1]->DownloadState, 2);
    EXPECT_EQ(loaded[1].FileList.size(), 1);
}

TEST_F(DataAccessTest, FailedFileRowDoesNotStopTheOthers)
{
    ASSERT_TRUE(testenv::refuse("no_666", "INSERT", "FileInfo_Table", "NEW.FileSize = 666"));
    // The refused file comes first, so the two rows found below were written after the failure.
    // The result is false although the item and two files stay stored; unlike insertDevice, this
    // is not all or nothing.
    EXPECT_FALSE(insertTaskInfo(item(1, 1, {file(1, 666), file(2, 1), file(3, 1)}), 0, 0));
    EXPECT_EQ(count("TaskInfo_Table"), 1);
    EXPECT_EQ(count("FileInfo_Table"), 2);

    // A failed item row writes none of its files.
    ASSERT_TRUE(testenv::refuse("no_item", "INSERT", "TaskInfo_Table", "NEW.CameraIndex = 9"));
    EXPECT_FALSE(insertTaskInfo(item(1, 9, {file(1, 1)}), 0, 0));
    // Still the two rows from before: files are written only once their item's row is in place.
    EXPECT_EQ(count("FileInfo_Table"), 2);
}

TEST_F(DataAccessTest, FileDoneMatchesExactTextsOfItsList)
{
    const FILE_INFO f = file(5, 100);
    ASSERT_TRUE(insertFileInfo(f, 2, 1, 0, 0));
    ASSERT_TRUE(insertFileInfo(f, 2, 1, 0, 1)); // same file in the past list
    // Written by hand without zero padding: never matched.
    ASSERT_TRUE(sql("INSERT INTO FileInfo_Table VALUES ('2019-3-1 5:0:0', '2019-03-01 05:59:59', 3, 0, "
                    "100, 2, 1, 0, 0)"));

    ASSERT_TRUE(updateFileInfoDone(nullptr, f.FileStartTime, f.FileStopTime, 2, 1, 0, 0));
    // Three rows describe this recording for the same plan and channel, but the past list and the
    // unpadded text must keep their state.
    EXPECT_EQ(count("FileInfo_Table WHERE DownloadState = 2"), 1);
    EXPECT_EQ(count("FileInfo_Table WHERE DownloadState = 2 AND IsPast = 0 AND "
                    "FileStartTime = '2019-03-01 05:00:00'"),
              1);

    TASK_INFO t = item(2, 1, {});
    // Here the arguments after the item are kind and day list, so this stores an item of the
    // scheduled past list. The state update must be given the same pair to find the row.
    ASSERT_TRUE(insertTaskInfo(t, 0, 1));
    t.DownloadState = 2;
    ASSERT_TRUE(updateTaskInfoState(t, 0, 1));
    EXPECT_EQ(count("TaskInfo_Table WHERE DownloadState = 2 AND IsPast = 1"), 1);
}

TEST_F(DataAccessTest, DayTextOfAnotherLengthLoadsAsTheEpochDay)
{
    // The day is stored as 19 characters, '2019-03-01 00:00:00', and this text has 8. The item is
    // still loaded, only its day is replaced.
    ASSERT_TRUE(sql("INSERT INTO TaskInfo_Table VALUES ('2019-3-1', 0, 1, 0, 0, 0, 0)"));
    TaskInfoList loaded;
    ASSERT_TRUE(selectTaskInfos(loaded, 0, 0, 0));
    ASSERT_EQ(loaded.size(), 1);
    // Worked out rather than written as 1970-01-01, because the conversion uses local time and the
    // day is 1969-12-31 west of Greenwich.
    EXPECT_EQ(loaded[0].TaskTime, QDateTime::fromSecsSinceEpoch(0).date());
}

TEST_F(DataAccessTest, PlanListsSaveLoadAndReload)
{
    // Two sets, so what is read from the database cannot be confused with what was written to it.
    std::unique_ptr<Lists> written(new Lists), loaded(new Lists);
    ScheduledTaskLists &s = written->scheduled;
    ManualTaskLists &m = written->manual;
    ScheduledTaskLists &ls = loaded->scheduled;
    ManualTaskLists &lm = loaded->manual;
    s[0][0] << item(0, 0, {file(1, 1)}) << item(0, 1, {});
    s[0][1] << item(0, 5, {file(2, 2), file(3, 3)});
    m[5] << item(5, 3, {file(4, 4)});

    // The three calls store 2 + 1 + 1 items with four files in all. The day list matters for the
    // scheduled kind, where each list is saved by its own call.
    ASSERT_TRUE(insertPlanTaskList(s, m, 0, 0, 0));
    ASSERT_TRUE(insertPlanTaskList(s, m, 0, 0, 1));
    ASSERT_TRUE(insertPlanTaskList(s, m, 5, 1, 0));
    // An unknown kind counts as nothing to do and returns true, whereas a day list of 2 is refused
    // with false.
    EXPECT_TRUE(insertPlanTaskList(s, m, 5, 7, 0)) << "other kinds write nothing";
    EXPECT_EQ(count("TaskInfo_Table"), 4);

    ls[9][0] << item(9, 9, {}); // cleared by the load
    loadAllTaskLists(ls, lm);
    EXPECT_EQ(ls[9][0].size(), 0);
    ASSERT_EQ(ls[0][0].size(), 2);
    ASSERT_EQ(ls[0][1].size(), 1);
    EXPECT_EQ(ls[0][1][0].FileList.size(), 2);
    ASSERT_EQ(lm[5].size(), 1);

    // Runs twice, because a reload that appended instead of replacing would make the lists grow
    // with each round.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(reloadPlanTaskLists(ls, lm, 0, 0));
        EXPECT_TRUE(reloadPlanTaskLists(ls, lm, 5, 1));
    }
    EXPECT_EQ(ls[0][0].size(), 2);
    EXPECT_EQ(ls[0][1].size(), 1);
    EXPECT_EQ(lm[5].size(), 1);
    EXPECT_EQ(lm[5][0].FileList.size(), 1);
    EXPECT_TRUE(reloadPlanTaskLists(ls, lm, 0, 3));

    // Deleting one list leaves the others.
    ASSERT_TRUE(deletePlanTasks(0, 0, 1));
    // The deleted list held one item with two files, which leaves three of four items and two of
    // four files.
    EXPECT_EQ(count("TaskInfo_Table"), 3);
    EXPECT_EQ(count("FileInfo_Table"), 2);
    ASSERT_TRUE(deleteAllTasks());
    EXPECT_EQ(count("TaskInfo_Table") + count("FileInfo_Table"), 0);

    // The deletions touched only the tables, so the lists in memory still hold everything and can
    // be stored again.
    ASSERT_TRUE(insertAllTaskLists(s, m));
    EXPECT_EQ(count("TaskInfo_Table"), 4);
    EXPECT_EQ(count("FileInfo_Table"), 4);
}

// Lists read back after the program ended in the middle of a run: an item
// stored as done counts its whole size as done, any other item the sizes of
// its files stored as done, and goes on at its first file not done. Every
// way of reading lists gives the same.
TEST_F(DataAccessTest, ReadListsCountWhatWasStoredAsDone)
{
    std::unique_ptr<Lists> written(new Lists);
    TASK_INFO done = item(3, 0, {file(1, 239866666, 2)});
    done.DownloadState = 2;
    // The second item has files 0 and 2 done, which gives 100 + 300 = 400 bytes, yet it goes on at
    // file 1, the first one not done. The third has nothing done and starts at 0.
    written->manual[3] << done << item(3, 1, {file(1, 100, 2), file(2, 200), file(3, 300, 2), file(4, 400)})
                       << item(3, 2, {file(1, 50), file(2, 60)});
    // The same items go into a manual and a scheduled past list, so both kinds can be checked
    // against one set of expected values.
    written->scheduled[3][1] = written->manual[3];
    ASSERT_TRUE(insertPlanTaskList(written->scheduled, written->manual, 3, 1, 0));
    ASSERT_TRUE(insertPlanTaskList(written->scheduled, written->manual, 3, 0, 1));

    const struct {
        int64_t downloaded;
        int current;
    } expected[] = {{239866666, 0}, {400, 1}, {0, 0}};
    // An ASSERT inside a lambda leaves only the lambda, which must return void. The caller goes
    // on, and SCOPED_TRACE tells which way of reading failed.
    auto check = [&](const TaskInfoList &list) {
        ASSERT_EQ(list.size(), 3);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(list[i].DownloadedSize, expected[i].downloaded);
            EXPECT_EQ(list[i].CurrentFile, expected[i].current);
        }
    };
    std::unique_ptr<Lists> loaded(new Lists);
    loadAllTaskLists(loaded->scheduled, loaded->manual);
    {
        SCOPED_TRACE("loaded at start");
        check(loaded->manual[3]);
        check(loaded->scheduled[3][1]);
    }
    // Starts from empty lists, so the checks cannot pass on what the load at start left behind.
    loaded.reset(new Lists);
    ASSERT_TRUE(reloadPlanTaskLists(loaded->scheduled, loaded->manual, 3, 0));
    ASSERT_TRUE(reloadPlanTaskLists(loaded->scheduled, loaded->manual, 3, 1));
    {
        SCOPED_TRACE("reloaded at a window start");
        check(loaded->scheduled[3][1]);
        check(loaded->manual[3]);
    }
}

TEST_F(DataAccessTest, WriterJoinsAnOuterTransactionOfItsThread)
{
    ASSERT_TRUE(beginTransaction());
    // EXPECT, so that a failed insert still reaches the commit below and does not leave the
    // transaction open for the next test.
    EXPECT_TRUE(insertDevice(1, *sampleDevice(1, 1)));
    // The insert neither closes the outer transaction nor leaves a level of its own. The depth
    // stays at 1, and the caller's commit is what ends it.
    EXPECT_EQ(CSQLite3DB::instance()->transactionDepth(), 1);
    ASSERT_TRUE(commitTransaction());
    EXPECT_EQ(CSQLite3DB::instance()->transactionDepth(), 0);
    EXPECT_EQ(count("Device_Table"), 1);
}

} // namespace
