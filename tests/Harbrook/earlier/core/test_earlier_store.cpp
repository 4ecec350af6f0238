// The earlier data store and its database functions on the shared database.
#include "earlier_core_support.h"

#include "datacenter/DataCenter.h"
#include "database/DaoSupport.h"
#include "database/DeviceDao.h"
#include "utils/utils.h"

#include <functional>
#include <memory>
#include <string>

using earlier_test::column;
using earlier_test::count;
using earlier_test::sql;

namespace {

// Checks DataCenter and the database functions under it by writing on one side and reading back on
// the other. Rows put in with SQL or the insert functions are loaded into a store and compared
// field by field; changes made through the store are looked up again in the tables. Where
// loadedStore() is used, the rows it should see have to be written before it is called. Other
// tests edit a new store's arrays directly or run the database functions alone. Row counts after
// refused calls show that nothing was written.
class EarlierStore : public earlier_test::EarlierDatabase
{
protected:
    // A store as the program makes it, then loaded from the database.
    std::unique_ptr<DataCenter> loadedStore()
    {
        std::unique_ptr<DataCenter> store(new DataCenter);
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not
        // compile in a function that returns the store. A failed load is therefore reported and
        // the test runs on.
        EXPECT_EQ(store->loadFromDatabase(), 0);
        return store;
    }
};

// A device record for slot with cameras 1..cameras (the last ipCameras of them
// IP channels counted from StartIP 33).
std::unique_ptr<DEVICE_INFO> makeDevice(int slot, const char *name, int cameras, int ipCameras = 0)
{
    std::unique_ptr<DEVICE_INFO> d(new DEVICE_INFO);
    d->IsUsed = 1;
    copyTextCut(d->DeviceName, name);
    copyTextCut(d->DeviceIP, "192.0.2.7");
    copyTextCut(d->Username, "operator");
    // The quotes and the space are there to break any statement that pastes the text in unescaped;
    // the password has to come back from the table unchanged.
    copyTextCut(d->Password, "p'w \"x\"");
    d->Port = 8000;
    // Not capped, unlike the loop below: a caller asking for more than MAX_CHANNEL_NUM gets a
    // record whose count exceeds its entries.
    d->ChannelCount = static_cast<int16_t>(cameras);
    d->StartIP = 33;
    for (int i = 0; i < std::min(cameras, int(MAX_CHANNEL_NUM)); ++i) {
        CHANNEL_INFO &c = d->Channels[i];
        // With 4 cameras of which 2 are IP, entries 0 and 1 are analog cameras 1 and 2, while
        // entries 2 and 3 are IP cameras 33 and 34.
        const bool ip = i >= cameras - ipCameras;
        c.DeviceID = static_cast<int16_t>(slot);
        c.CameraIndex = static_cast<int16_t>(ip ? 33 + (i - (cameras - ipCameras)) : i + 1);
        c.IsIP = ip ? 1 : 0;
    }
    return d;
}

TEST_F(EarlierStore, EmptyDatabaseKeepsTheSampleDeviceAndPlan)
{
    std::unique_ptr<DataCenter> store = loadedStore();
    const DEVICE_INFO *sample = store->device(0);
    ASSERT_NE(sample, nullptr);
    EXPECT_STREQ(sample->DeviceName, "test");
    EXPECT_EQ(sample->Port, 8000);
    // The sample device is marked by its values: neither its own ID nor its channel count is set,
    // yet device(0) returns it.
    EXPECT_EQ(sample->DeviceID, -1);
    EXPECT_EQ(sample->ChannelCount, -1);
    EXPECT_STREQ(sample->Username, "admin");
    // The sample password is a setting of the program folder, not a constant.
    EXPECT_STREQ(sample->Password, "abc12345");
    EXPECT_EQ(store->device(1), nullptr);

    EXPECT_EQ(store->m_groups[0].IsUsed, 1);
    EXPECT_STREQ(store->m_groups[0].GroupName, "");
    EXPECT_EQ(store->m_groups[0].Schedule[0].TaskStartTime.Hour, 9);
    EXPECT_EQ(store->m_groups[0].Schedule[0].Duration, 14);
    // The sample device has no channel entries: camera 10 counts as analog.
    EXPECT_EQ(store->channelName(0, 10), QStringLiteral("test_Camera 10"));
    EXPECT_EQ(store->channelNameOfSlot(0, 0, 1), QStringLiteral("test_Camera 11"));

    // Asking for a plan slot also takes it. Slot 0 belongs to the sample plan, so the first call
    // gives 1 and the next gives 2, although no plan was added in between.
    EXPECT_EQ(store->getValidGroupID(), 1);
    EXPECT_EQ(store->getValidGroupID(), 2);
    EXPECT_EQ(store->getValidManualID(), 0);
}

TEST_F(EarlierStore, DevicesLoadWithTheirChannelsAndSecrets)
{
    ASSERT_TRUE(insertDevice(5, *makeDevice(5, "nvr", 4, 2)));
    // A stored row without a port is no device.
    ASSERT_TRUE(sql("INSERT INTO Device_Table (DeviceID, IsUsed, DeviceName, Port) VALUES (7, 1, 'ghost', 0)"));

    // The secrets are enciphered in the table.
    EXPECT_NE(column("SELECT Password FROM Device_Table WHERE DeviceID = 5"),
              std::vector<std::string>{"p'w \"x\""});

    std::unique_ptr<DataCenter> store = loadedStore();
    const DEVICE_INFO *d = store->device(5);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->DeviceID, 5);
    EXPECT_STREQ(d->Username, "operator");
    EXPECT_STREQ(d->Password, "p'w \"x\"");
    EXPECT_EQ(d->ChannelCount, 4);
    EXPECT_EQ(d->Channels[3].DeviceID, 5);
    EXPECT_EQ(store->channelName(5, 2), QStringLiteral("nvr_Camera 02"));
    // IP channels are numbered from the device's StartIP: camera 34 with StartIP 33 is the second
    // one, hence 02. Camera 2 above lies below StartIP and keeps its own number.
    EXPECT_EQ(store->channelName(5, 34), QStringLiteral("nvr_IPCamera 02"));
    EXPECT_EQ(store->device(7), nullptr);
    // The row without a port is missing from the name search too, not just from its slot.
    EXPECT_EQ(store->findDevice("ghost"), -1);
}

TEST_F(EarlierStore, ChannelsAreReadInCameraOrderUpTo64)
{
    ASSERT_TRUE(sql("INSERT INTO Device_Table (DeviceID, IsUsed, DeviceName, Port) VALUES (2, 1, 'big', 8000)"));
    // Inserted from 70 down to 1, so reading the rows in insertion order would put camera 70 first
    // and fail the checks below.
    for (int camera = 70; camera >= 1; --camera)
        ASSERT_TRUE(sql("INSERT INTO Camera_Table (DeviceID, CameraIndex, IsIP) VALUES (2, ?, 0)", {camera}));
    std::unique_ptr<DEVICE_INFO> d(new DEVICE_INFO);
    ASSERT_TRUE(loadDevice(2, *d));
    // The count is that of the entries kept, not of the 70 rows stored, so a loop up to
    // ChannelCount stays inside Channels.
    EXPECT_EQ(d->ChannelCount, 64);
    EXPECT_EQ(d->Channels[0].CameraIndex, 1);
    EXPECT_EQ(d->Channels[63].CameraIndex, 64);
}

TEST_F(EarlierStore, PlansLoadTheirRowsAndPairs)
{
    ASSERT_TRUE(insertGroup(3, 1, "week plan", "/backup"));
    WEEKDAY_SCHEDULE row;
    row.GroupID = 3;
    row.IsEanbel = 1;
    row.Weekday = 0;
    row.TaskStartTime = {9, 0, 0};
    row.Duration = 3600;
    row.FileType = 2;
    ASSERT_TRUE(insertScheduleRow(row));
    // The time is stored as text without leading zeros; the load below has to read this form back
    // as 9:00.
    EXPECT_EQ(column("SELECT TaskStartTime FROM ScheduleWeekday_Table"), std::vector<std::string>{"9:0:0"});
    // 40 channels in the plan: 32 pairs are taken.
    for (int camera = 1; camera <= 40; ++camera)
        ASSERT_TRUE(sql("INSERT INTO Camera_Table (DeviceID, CameraIndex, IsAddToGroup, GroupID) "
                        "VALUES (1, ?, 1, 3)", {camera}));
    // A manual plan whose name is longer than the field.
    ASSERT_TRUE(sql("INSERT INTO ScheduleManul_Table (ManualPlanId, GroupName, FileStartTime, FileEndTime, "
                    "FileType) VALUES (4, ?, '2019-03-01 08:00:00', 'bad', 1)",
                    {std::string(40, 'm')}));

    std::unique_ptr<DataCenter> store = loadedStore();
    const GROUP_INFO &plan = store->m_groups[3];
    EXPECT_STREQ(plan.GroupName, "week plan");
    EXPECT_STREQ(plan.FilePath, "/backup");
    EXPECT_EQ(plan.Schedule[0].TaskStartTime.Hour, 9);
    EXPECT_EQ(plan.Schedule[0].TaskStartTime.Minute, 0);
    EXPECT_EQ(plan.Schedule[0].Duration, 3600);
    EXPECT_EQ(plan.Schedule[0].GroupID, 3);
    EXPECT_EQ(plan.Schedule[1].GroupID, -1); // a row not stored keeps its defaults
    // The defaults differ from row to row: row 1 starts at 18, whereas row 0 of the sample plan
    // starts at 9.
    EXPECT_EQ(plan.Schedule[1].TaskStartTime.Hour, 18);
    // Entry 31 is the last one taken, and cameras 33 to 40 are left out. The channels come from
    // Camera_Table alone, as no device row was stored for device 1.
    EXPECT_EQ(plan.Channels[31].CameraIndex, 32);

    const MANUAL_PLAN_INFO &manual = store->m_manualPlans[4];
    // The 40 characters are cut to 32, not refused, and the rest of the plan is still loaded.
    EXPECT_EQ(std::string(manual.GroupName), std::string(32, 'm'));
    EXPECT_EQ(manual.FileStartTime.dwHour, 8);
    EXPECT_EQ(manual.FileStartTime.dwDay, 1);
    // A date-time that is not 19 characters long reads as the epoch, local time.
    const KVX_TIME epoch = dao::localParts(0);
    EXPECT_EQ(manual.FileEndTime.dwYear, epoch.dwYear);
    // The lowest free slot is given, not the one after the highest in use: plan 4 is stored, but 0
    // is still free.
    EXPECT_EQ(store->getValidManualID(), 0);
}

TEST_F(EarlierStore, PlanWritesFollowTheSlots)
{
    // The device has to be stored first, because adding a plan marks the camera rows that already
    // exist.
    ASSERT_TRUE(insertDevice(1, *makeDevice(1, "cam", 2)));
    std::unique_ptr<DataCenter> store = loadedStore();

    const int slot = store->getValidGroupID();
    ASSERT_EQ(slot, 1);
    GROUP_INFO plan;
    plan.IsUsed = 1;
    copyTextCut(plan.GroupName, "nightly");
    plan.Channels[0] = PLAN_CHANNEL(1, 2);
    for (int r = 0; r < WEEKDAY_SCHEDULE_NUM; ++r) {
        // A new row has GroupID -1, so the slot is filled in here for the rows to be found under
        // plan 1 below.
        plan.Schedule[r].GroupID = static_cast<int16_t>(slot);
        plan.Schedule[r].Weekday = static_cast<int16_t>(r);
    }
    ASSERT_EQ(store->addGroup(plan, slot), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ScheduleWeekday_Table WHERE GroupID = 1"), 8);
    // Adding the plan also writes its number into the camera row of its channel, device 1 camera
    // 2. Deleting the plan has to set that back to -1, or the camera would point to a plan that is
    // gone.
    EXPECT_EQ(column("SELECT GroupID FROM Camera_Table WHERE CameraIndex = 2"), std::vector<std::string>{"1"});

    ASSERT_EQ(store->deleteGroup(slot), 0);
    // Zero rows, although the store still has its sample plan in slot 0: that one exists in memory
    // only.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Group_Table"), 0);
    EXPECT_EQ(column("SELECT GroupID FROM Camera_Table WHERE CameraIndex = 2"), std::vector<std::string>{"-1"});
    // Deleting gives the slot back, so the number taken at the start is offered again.
    EXPECT_EQ(store->getValidGroupID(), slot);

    // A plan the page removed is stored with its mark and held unused.
    plan.IsUsed = 0;
    plan.Removed = 1;
    ASSERT_EQ(store->addGroup(plan, slot), 0);
    // The write succeeds, but the slot in memory follows the record's IsUsed of 0.
    EXPECT_EQ(store->m_groups[slot].IsUsed, 0);
    // Without a name nothing is written or kept.
    GROUP_INFO unnamed = plan;
    ASSERT_EQ(store->addGroup(unnamed, MAX_GROUP_NUM), 1);
}

TEST_F(EarlierStore, DeviceLookupsAndChannelTexts)
{
    std::unique_ptr<DataCenter> store(new DataCenter);
    copyTextCut(store->m_devices[4].DeviceName, "dup");
    copyTextCut(store->m_devices[9].DeviceName, "dup");
    // With two devices of one name the higher slot wins: 4 and 9 both match, and 9 is returned.
    EXPECT_EQ(store->findDevice("dup"), 9);
    // An empty name is compared like any other, so it matches the unnamed slots and the last of
    // them is returned. Only a null name gives -1.
    EXPECT_EQ(store->findDevice(""), MAX_DEVICE_NUM - 1);
    EXPECT_EQ(store->findDevice(nullptr), -1);

    DEVICE_INFO &d = store->m_devices[4];
    d.ChannelCount = 2;
    d.Channels[0].CameraIndex = 1;
    d.Channels[1].CameraIndex = 2;
    // The second argument is a camera number, not an index: camera 2 is found in entry 1. The text
    // of 300 characters is cut to 255.
    store->setChannelText(4, 2, std::string(300, 'x').c_str());
    EXPECT_EQ(std::string(d.Channels[1].PicturePath), std::string(255, 'x'));
    store->setChannelText(4, 3, "nowhere");
    EXPECT_STREQ(d.Channels[0].PicturePath, "");
    d.Channels[2].CameraIndex = 3; // beyond ChannelCount: not a channel of the device
    store->setChannelText(4, 3, "nowhere");
    EXPECT_STREQ(d.Channels[2].PicturePath, "");
}

// Every writer and reader refuses what lies outside its range, without a
// statement.
TEST_F(EarlierStore, RangeTable)
{
    // One valid row is stored beforehand, so that the check after the table also notices a refused
    // call that changed or removed existing data.
    ASSERT_TRUE(insertGroup(0, 1, "kept", ""));
    std::unique_ptr<DataCenter> store(new DataCenter);
    std::unique_ptr<DEVICE_INFO> device(new DEVICE_INFO);
    std::vector<CHANNEL_INFO> channels;
    std::vector<WEEKDAY_SCHEDULE> rows;
    GROUP_INFO plan;
    MANUAL_PLAN_INFO manual;
    char name[33];

    struct Case {
        const char *what;
        // True means the call was accepted. The lambdas turn return codes, pointers and texts into
        // that one meaning, so each case has to give false.
        std::function<bool()> call;
    };
    // The cases sit just outside the ranges: -1 and 1024 for device slots, -1 and 32 for plans and
    // their channel slots.
    const Case refused[] = {
        {"insertDevice -1", [&] { return insertDevice(-1, *makeDevice(0, "a", 1)); }},
        {"insertDevice 1024", [&] { return insertDevice(1024, *makeDevice(0, "a", 1)); }},
        {"updateCameraGroup -1", [] { return updateCameraGroup(-1, 1, 1, 0); }},
        {"updateCameraGroup 1024", [] { return updateCameraGroup(1024, 1, 1, 0); }},
        {"insertGroup -1", [] { return insertGroup(-1, 1, "x", ""); }},
        {"insertGroup 32", [] { return insertGroup(32, 1, "x", ""); }},
        {"insertGroup null name", [] { return insertGroup(1, 1, nullptr, ""); }},
        {"loadDevice -1", [&] { return loadDevice(-1, *device); }},
        {"loadDevice 1024", [&] { return loadDevice(1024, *device); }},
        {"loadDeviceChannels 1024", [&] { return loadDeviceChannels(1024, channels); }},
        {"loadGroup 32", [&] { return loadGroup(32, plan); }},
        {"loadGroupSchedule -1", [&] { return loadGroupSchedule(-1, rows); }},
        {"loadManualPlan 32", [&] { return loadManualPlan(32, manual); }},
        {"deleteGroup -1", [&] { return store->deleteGroup(-1) == 0; }},
        {"deleteGroup 32", [&] { return store->deleteGroup(32) == 0; }},
        {"addGroup -1", [&] { return store->addGroup(plan, -1) == 0; }},
        {"device -1", [&] { return store->device(-1) != nullptr; }},
        {"device 1024", [&] { return store->device(1024) != nullptr; }},
        {"deviceName -1", [&] { return store->deviceName(-1, name); }},
        {"channelNameOfSlot plan -1", [&] { return !store->channelNameOfSlot(-1, 0, 0).isEmpty(); }},
        {"channelNameOfSlot slot -1", [&] { return !store->channelNameOfSlot(0, 0, -1).isEmpty(); }},
        {"channelNameOfSlot plan 32", [&] { return !store->channelNameOfSlot(32, 0, 0).isEmpty(); }},
        {"channelNameOfSlot slot 32", [&] { return !store->channelNameOfSlot(0, 1, 32).isEmpty(); }},
        {"channelNameOfSlot kind 2", [&] { return !store->channelNameOfSlot(0, 2, 0).isEmpty(); }},
    };
    for (const Case &c : refused)
        EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(count("SELECT COUNT(*) FROM Device_Table"), 0);
    EXPECT_EQ(column("SELECT GroupName FROM Group_Table"), std::vector<std::string>{"kept"});

    // Channel counts: at most 64 rows; a count above 64 is refused and
    // nothing of the device stays.
    struct Channels {
        int slot;
        int channelCount;
        bool result;
        int rows;
    };
    // A count of 65 is refused whole, 64 is the largest stored, and -1, the count of a record
    // never filled, stores the device with no camera rows.
    const Channels counts[] = {{3, 65, false, 0}, {4, 64, true, 64}, {6, -1, true, 0}, {0, 1, true, 1}};
    for (const Channels &c : counts) {
        // The record has 64 filled entries in each case, so the number of rows written can come
        // only from the count set next: count 1 gives one row.
        std::unique_ptr<DEVICE_INFO> d = makeDevice(c.slot, "c", 64);
        d->ChannelCount = static_cast<int16_t>(c.channelCount);
        EXPECT_EQ(insertDevice(c.slot, *d), c.result) << c.channelCount;
        EXPECT_EQ(count("SELECT COUNT(*) FROM Camera_Table WHERE DeviceID = ?", {c.slot}), c.rows) << c.channelCount;
    }
    // Of the four devices only the one with 65 channels was refused, leaving slots 0, 4 and 6.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Device_Table"), 3);
}

TEST_F(EarlierStore, WorkListsLoadThroughTheSharedFunctions)
{
    // These inserts name no columns, so the values have to follow the table's column order and
    // number; a changed table needs changed rows here.
    ASSERT_TRUE(sql("INSERT INTO TaskInfo_Table VALUES ('2019-03-01 00:00:00', 2, 5, 0, 1000, 1, 0)"));
    ASSERT_TRUE(sql("INSERT INTO FileInfo_Table VALUES ('2019-03-01 01:00:00', '2019-03-01 02:00:00', "
                    "1, 2, 1000, 2, 5, 1, 0)"));
    ASSERT_TRUE(sql("INSERT INTO TaskInfo_Table VALUES ('2019-03-02 00:00:00', 3, 1, 0, 10, 0, 1)"));
    std::unique_ptr<DataCenter> store(new DataCenter);
    store->loadTaskLists();
    ASSERT_EQ(store->m_taskLists[2][1].size(), 1);
    const TASK_INFO &item = store->m_taskLists[2][1].front();
    EXPECT_EQ(item.CameraIndex, 5);
    // The file row is hung under the task it belongs to, and does not become a task of its own.
    ASSERT_EQ(item.FileList.size(), 1);
    EXPECT_EQ(item.FileList.front()->DownloadState, FILE_STATE_DONE);
    EXPECT_EQ(store->m_manualTaskLists[3].size(), 1);
    // The lists under one number are separate: the task found in list 1 must not turn up in list 0
    // as well.
    EXPECT_TRUE(store->m_taskLists[2][0].isEmpty());
}

} // namespace
