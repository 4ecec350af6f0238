// The data store: devices, plans and work lists, against a copy of the
// shipped database.
#include "datacenter/DataCenter.h"

#include "backup/DeviceLogin.h"
#include "cipher/StringCipher.h"

#include "database/DeviceDao.h"
#include "database/TaskListDao.h"
#include "../database/program_folder_env.h"
#include "latin1_locale.h"
#include "utils/utils.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using testenv::count;
using testenv::sql;

namespace {

::testing::Environment *const g_folder =
    ::testing::AddGlobalTestEnvironment(new testenv::ProgramFolder);

// Builds a device with cameras numbered from 1 and OSD names "Osd 1", "Osd 2" and so on. DeviceID
// is not set here, because addDevice assigns the slot. The name must fit the fixed DeviceName
// array with its terminator.
std::unique_ptr<DEVICE_INFO> makeDevice(const char *name, int channels = 4)
{
    std::unique_ptr<DEVICE_INFO> d(new DEVICE_INFO);
    d->IsUsed = 1;
    std::strcpy(d->DeviceIP, "127.0.0.1");
    std::strcpy(d->DeviceName, name);
    std::strcpy(d->Username, "admin");
    std::strcpy(d->Password, "pw");
    d->Port = 8000;
    // StartIP is the first camera number that counts as an IP channel, and the IsIP test below
    // uses the same 33. A device with 40 channels therefore has IP cameras 33 to 40, and the
    // default of 4 channels has none.
    d->StartIP = 33;
    d->ChannelCount = static_cast<int16_t>(channels);
    for (int i = 0; i < channels; ++i) {
        d->Channels[i].CameraIndex = static_cast<int16_t>(i + 1);
        d->Channels[i].IsIP = i + 1 >= 33;
        std::snprintf(d->Channels[i].OsdChannelName, 256, "Osd %d", i + 1);
    }
    return d;
}

// Fills the first entries in the order given and leaves the rest at GROUP_INFO's defaults, which
// read (-1, -1). The list may hold at most MAX_GROUP_CHANNEL_NUM pairs, since the index is not
// checked. The plan's slot is chosen later, by the argument of addGroup.
GROUP_INFO makeGroup(const char *name, std::initializer_list<PLAN_CHANNEL> pairs)
{
    GROUP_INFO g;
    g.IsUsed = 1;
    std::strcpy(g.GroupName, name);
    int i = 0;
    for (const PLAN_CHANNEL &p : pairs)
        g.Channels[i++] = p;
    return g;
}

// Builds a manual plan covering the whole of one day, from 00:00:00 to 23:59:59. Unlike makeGroup
// it sets no IsUsed: what marks a manual slot as taken is its name, as the DC_UNNAMED_MANUAL_PLAN
// cases show. The same limit on the number of pairs applies.
MANUAL_PLAN_INFO makeManual(const char *name, std::initializer_list<PLAN_CHANNEL> pairs)
{
    MANUAL_PLAN_INFO m;
    std::strcpy(m.GroupName, name);
    m.FileStartTime = {2019, 3, 1, 0, 0, 0};
    m.FileEndTime = {2019, 3, 1, 23, 59, 59};
    int i = 0;
    for (const PLAN_CHANNEL &p : pairs)
        m.Channels[i++] = p;
    return m;
}

// Every row of a table in stored order, as one text.
std::string rowsOf(const char *table)
{
    // Sorting by rowid makes the text sensitive to rows that were deleted and inserted again. Such
    // a row normally returns behind the others, so a device from the middle of the table would
    // change the text even with equal values.
    std::string text;
    CSQLite3Recordset rows;
    CSQLite3DB::instance()->query((std::string("SELECT * FROM ") + table + " ORDER BY rowid").c_str(), rows);
    for (; !rows.eof(); rows.nextRow()) {
        // A separator after each field keeps neighbouring values apart: the fields "ab", "c" and
        // the fields "a", "bc" give different texts.
        for (int i = 0; i < rows.numFields(); ++i)
            text += rows.getStringField(i) + "|";
        text += "\n";
    }
    return text;
}

// Takes the array by reference with its exact size, so an array of another length does not
// compile. Unused entries are included, which lets a comparison also see what stands behind the
// used ones.
std::vector<std::pair<int, int>> pairsOf(const PLAN_CHANNEL (&channels)[MAX_GROUP_CHANNEL_NUM])
{
    std::vector<std::pair<int, int>> out;
    for (const PLAN_CHANNEL &c : channels)
        out.emplace_back(c.DeviceID, c.CameraIndex);
    return out;
}

// Pads the used pairs with (-1, -1) up to the full array length. expectedPairs({{7, 2}, {9, 4}})
// therefore demands that these two come first, without a gap, and that the entries behind them are
// free.
std::vector<std::pair<int, int>> expectedPairs(std::initializer_list<std::pair<int, int>> used)
{
    std::vector<std::pair<int, int>> out(used);
    out.resize(MAX_GROUP_CHANNEL_NUM, {-1, -1});
    return out;
}

// Gives each test an emptied database and a DataCenter that has loaded nothing. Tests reach into
// the m_ arrays to see memory apart from the database, and build a further DataCenter followed by
// loadFromDatabase when they want to see what a restart would find.
class DataCenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testenv::clearStore();
        store.reset(new DataCenter);
        // The marks are reached by slot number through free functions and not through the store,
        // so one set by an earlier test could otherwise show up in the next.
        for (int slot = 0; slot < MAX_DEVICE_NUM; ++slot)
            setPasswordUnreadable(slot, false);
    }

    std::unique_ptr<DataCenter> store;
};

// ---- Devices ---------------------------------------------------------------

TEST_F(DataCenterTest, AddFindAndDeleteDevices)
{
    EXPECT_FALSE(store->hasUsedDevice());
    ASSERT_EQ(store->addDevice(*makeDevice("Gate")), DC_OK);
    EXPECT_TRUE(store->hasUsedDevice());
    ASSERT_EQ(store->addDevice(*makeDevice("Yard")), DC_OK);
    // Slots are handed out from the lowest free one: "Gate" got 0, so "Yard" has 1.
    ASSERT_EQ(store->findDevice("Yard"), 1);
    const DEVICE_INFO *yard = store->device(1);
    ASSERT_NE(yard, nullptr);
    EXPECT_EQ(yard->DeviceID, 1);
    EXPECT_EQ(yard->Channels[3].DeviceID, 1) << "channels take the slot";
    EXPECT_EQ(count("Camera_Table WHERE DeviceID = 1"), 4);

    // A duplicate name is stored (the pages check names); finding gives the last.
    ASSERT_EQ(store->addDevice(*makeDevice("Gate")), DC_OK);
    // The names by slot are now Gate, Yard, Gate, and the search answers 2 and not 0.
    EXPECT_EQ(store->findDevice("Gate"), 2);

    // Free slots have empty names, but an empty name finds nothing.
    EXPECT_EQ(store->findDevice(""), -1);
    EXPECT_EQ(store->findDevice(nullptr), -1);
    EXPECT_EQ(store->findDevice("Nobody"), -1);

    ASSERT_EQ(store->deleteDevice("Yard", false), DC_OK);
    EXPECT_EQ(store->device(1), nullptr);
    // device() hides a free slot behind a null pointer, while the array element still exists and
    // has its DeviceID set back to -1.
    EXPECT_EQ(store->m_devices[1].DeviceID, -1);
    EXPECT_EQ(count("Device_Table WHERE DeviceID = 1"), 0);
    EXPECT_EQ(count("Camera_Table WHERE DeviceID = 1"), 0);
    EXPECT_EQ(store->firstFreeDeviceSlot(), 1);

    std::vector<DEVICE_INFO> used;
    store->usedDevices(used);
    ASSERT_EQ(used.size(), 2u);
    // The list is packed, so a position in it is not a slot number: entry 1 is the device in slot
    // 2, because slot 1 was freed above.
    EXPECT_EQ(used[1].DeviceID, 2);

    ASSERT_EQ(store->deleteDevice("Gate", false), DC_OK); // the last of that name, slot 2
    // The "Gate" in slot 0 is still there, and the second delete by the same name reaches it.
    EXPECT_TRUE(store->hasUsedDevice());
    ASSERT_EQ(store->deleteDevice("Gate", false), DC_OK);
    EXPECT_FALSE(store->hasUsedDevice());
}

// Pins which code belongs to which kind of refusal. The setters answer a bad plan index with
// DC_PLAN_OUT_OF_RANGE, whereas adding to or deleting from such an index gives DC_DATABASE_FAILED,
// so callers cannot treat the two alike.
TEST_F(DataCenterTest, ResultCodes)
{
    ASSERT_EQ(store->addDevice(*makeDevice("Gate")), DC_OK);
    ASSERT_EQ(store->addManualPlan(makeManual("M", {}), 0), DC_OK);

    // Each case is a function, so the calls happen in the loop below and in listed order. Plan
    // slots run from 0 to 31, which makes 32 the first bad index. unsigned(-1) is the largest
    // unsigned value and is refused as too high. Manual slot 0 holds "M" and slot 1 has no name,
    // which separates the named from the unnamed cases.
    const std::vector<std::pair<const char *, std::function<int()>>> cases = {
        {"delete missing", [&] { return store->deleteDevice("Nobody", true) == DC_NO_SUCH_DEVICE; }},
        {"modify missing", [&] { return store->modifyDevice("Nobody", *makeDevice("X"), true) == DC_NO_SUCH_DEVICE; }},
        {"group state 32", [&] { return store->setGroupState(32, 1) == DC_PLAN_OUT_OF_RANGE; }},
        {"group order 32", [&] { return store->setGroupOrderIndex(32, 1) == DC_PLAN_OUT_OF_RANGE; }},
        {"manual state 32", [&] { return store->setManualPlanState(32, 1) == DC_PLAN_OUT_OF_RANGE; }},
        {"manual order -1", [&] { return store->setManualPlanOrderIndex(unsigned(-1), 1) == DC_PLAN_OUT_OF_RANGE; }},
        {"unnamed manual state", [&] { return store->setManualPlanState(1, 1) == DC_UNNAMED_MANUAL_PLAN; }},
        {"unnamed manual order", [&] { return store->setManualPlanOrderIndex(1, 1) == DC_UNNAMED_MANUAL_PLAN; }},
        {"named manual state", [&] { return store->setManualPlanState(0, 1) == DC_OK; }},
        {"add group 32", [&] { return store->addGroup(makeGroup("G", {}), 32) == DC_DATABASE_FAILED; }},
        {"add manual -1", [&] { return store->addManualPlan(makeManual("M", {}), -1) == DC_DATABASE_FAILED; }},
        {"delete group 32", [&] { return store->deleteGroup(32) == DC_DATABASE_FAILED; }},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(c.second()) << c.first;
    // Only the case on slot 0 succeeded, so State is 1 there and still 0 in slot 1.
    EXPECT_EQ(store->m_manualPlans[1].State, 0) << "an unnamed slot is not changed";
    EXPECT_EQ(store->m_manualPlans[0].State, 1);
    EXPECT_EQ(store->findDevice("Gate"), 0);
    EXPECT_EQ(count("Device_Table"), 1);
}

TEST_F(DataCenterTest, FullDeviceTableRefusesTheNextDevice)
{
    // The slots are filled in memory only. Whether a slot is free is decided by IsUsed in the
    // store and not by counting rows, so the add is refused although Device_Table is empty.
    for (DEVICE_INFO &d : store->m_devices)
        d.IsUsed = 1;
    EXPECT_EQ(store->addDevice(*makeDevice("Late")), DC_NO_FREE_SLOT);
    EXPECT_EQ(count("Device_Table"), 0);
    EXPECT_EQ(store->firstFreeDeviceSlot(), -1);
}

TEST_F(DataCenterTest, FailedAddLeavesNoRowsBehind)
{
    // The device row goes in, a channel row is refused: nothing stays.
    ASSERT_TRUE(testenv::refuse("no_camera", "INSERT", "Camera_Table", "NEW.CameraIndex = 3"));
    // Of the channels 1 to 4 just number 3 is refused, so the add breaks off part way and there is
    // something to take back.
    EXPECT_EQ(store->addDevice(*makeDevice("Gate")), DC_DATABASE_FAILED);
    EXPECT_EQ(store->device(0), nullptr);
    EXPECT_EQ(count("Device_Table"), 0);
    EXPECT_EQ(count("Camera_Table"), 0);
}

TEST_F(DataCenterTest, FailedAddNeverTouchesTheRowsOfAStoredDevice)
{
    // The database holds a device in slot 0 that this store has not loaded,
    // so the add takes slot 0 too and fails on a channel row.
    ASSERT_EQ(store->addDevice(*makeDevice("Stored")), DC_OK);
    // The new store has not called loadFromDatabase, so it regards slot 0 as free while the row of
    // "Stored" is in the table.
    store.reset(new DataCenter);
    const std::string before = rowsOf("Device_Table") + rowsOf("Camera_Table");
    ASSERT_TRUE(testenv::refuse("no_camera", "INSERT", "Camera_Table", "NEW.CameraIndex = 3"));
    EXPECT_EQ(store->addDevice(*makeDevice("New")), DC_DATABASE_FAILED);
    EXPECT_EQ(store->device(0), nullptr);
    // Cleaning up by deleting the rows with DeviceID 0 would also remove those of "Stored".
    // Comparing the complete text catches that, where a count of the new device's rows would not.
    EXPECT_EQ(rowsOf("Device_Table") + rowsOf("Camera_Table"), before);
}

TEST_F(DataCenterTest, DeletingWithRemoveFromPlansSqueezesTheEntries)
{
    // The ten names land in slots 0 to 9, so the digit in a name is also its DeviceID in the pairs
    // below.
    for (const char *name : {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8", "D9"})
        ASSERT_EQ(store->addDevice(*makeDevice(name)), DC_OK);
    // Device 5 stands both at the front and between two other devices, so its removal has to close
    // gaps in both places.
    const std::initializer_list<PLAN_CHANNEL> pairs = {{5, 1}, {7, 2}, {5, 3}, {9, 4}};
    ASSERT_EQ(store->addGroup(makeGroup("Used", pairs), 0), DC_OK);
    GROUP_INFO idle = makeGroup("Idle", pairs);
    idle.IsUsed = 0;
    ASSERT_EQ(store->addGroup(idle, 1), DC_OK);
    ASSERT_EQ(store->addManualPlan(makeManual("Once", {{7, 1}, {5, 2}, {5, 3}}), 2), DC_OK);

    ASSERT_EQ(store->deleteDevice("D5", true), DC_OK);
    // {5, 1} and {5, 3} are gone, {7, 2} and {9, 4} have moved up in their old order, and the two
    // entries set free at the end read (-1, -1).
    EXPECT_EQ(pairsOf(store->m_groups[0].Channels), expectedPairs({{7, 2}, {9, 4}}));
    EXPECT_EQ(pairsOf(store->m_groups[1].Channels), pairsOf(idle.Channels)) << "plans not in use stay";
    EXPECT_EQ(pairsOf(store->m_manualPlans[2].Channels), expectedPairs({{7, 1}}));

    // Without the flag the plans keep their entries.
    ASSERT_EQ(store->deleteDevice("D7", false), DC_OK);
    // The entry {7, 2} now names a slot without a device, so code that reads plan entries has to
    // cope with that.
    EXPECT_EQ(pairsOf(store->m_groups[0].Channels), expectedPairs({{7, 2}, {9, 4}}));
}

TEST_F(DataCenterTest, ModifyReplacesTheDeviceInItsSlot)
{
    ASSERT_EQ(store->addDevice(*makeDevice("Gate")), DC_OK);
    ASSERT_EQ(store->addDevice(*makeDevice("Yard")), DC_OK);
    // The new record has two channels where the old one had four. A count of 2 at the end shows
    // that the old channel rows were removed and not just overwritten.
    std::unique_ptr<DEVICE_INFO> changed = makeDevice("Front gate", 2);
    ASSERT_EQ(store->modifyDevice("Gate", *changed, false), DC_OK);
    EXPECT_EQ(store->findDevice("Front gate"), 0);
    EXPECT_EQ(store->findDevice("Gate"), -1);
    EXPECT_EQ(count("Camera_Table WHERE DeviceID = 0"), 2);
}

TEST_F(DataCenterTest, FailedModifyRestoresTheOldDevice)
{
    for (const char *name : {"D0", "D1", "D2"})
        ASSERT_EQ(store->addDevice(*makeDevice(name)), DC_OK);
    // The entry of device 0 stands between the two of device 1. A restore that merely appended the
    // removed entries would give {0, 1}, {1, 2}, {1, 4} and fail the comparison further down.
    ASSERT_EQ(store->addGroup(makeGroup("Plan", {{1, 2}, {0, 1}, {1, 4}}), 3), DC_OK);
    ASSERT_EQ(store->addManualPlan(makeManual("Once", {{1, 3}}), 4), DC_OK);
    // The channel marks live in the database; the store's copy does not carry them.
    ASSERT_EQ(count("Camera_Table WHERE DeviceID = 1 AND GroupID = 3"), 2);
    // A full copy taken before the change, because the pointer from device() refers to the slot
    // that is about to be rewritten.
    const std::unique_ptr<DEVICE_INFO> before(new DEVICE_INFO(*store->device(1)));

    // The condition matches the new name alone, so the old device is gone from memory and plans,
    // or about to be, when the failure comes, and rows named 'D1' would still be accepted.
    ASSERT_TRUE(testenv::refuse("no_new", "INSERT", "Device_Table", "NEW.DeviceName = 'Renamed'"));
    EXPECT_EQ(store->modifyDevice("D1", *makeDevice("Renamed"), true), DC_ADD_NEW_FAILED);

    // Memory: the device and the plans' entries are back.
    ASSERT_NE(store->device(1), nullptr);
    // Compares the record byte for byte, so a field that was not put back shows even if no other
    // check names it.
    EXPECT_EQ(std::memcmp(store->device(1), before.get(), sizeof(DEVICE_INFO)), 0);
    EXPECT_EQ(pairsOf(store->m_groups[3].Channels), expectedPairs({{1, 2}, {0, 1}, {1, 4}}));
    EXPECT_EQ(pairsOf(store->m_manualPlans[4].Channels), expectedPairs({{1, 3}}));

    // Database: one row for the device, its channels with their plan marks.
    EXPECT_EQ(count("Device_Table WHERE DeviceID = 1 AND DeviceName = 'D1'"), 1);
    EXPECT_EQ(count("Device_Table"), 3);
    EXPECT_EQ(count("Camera_Table WHERE DeviceID = 1"), 4);
    // Group plans mark a channel with two columns, the flag IsAddToGroup and the plan's slot in
    // GroupID. Manual plans use one: IsAddToManual holds the slot number itself, here 4.
    EXPECT_EQ(count("Camera_Table WHERE DeviceID = 1 AND GroupID = 3 AND IsAddToGroup = 1"), 2);
    EXPECT_EQ(count("Camera_Table WHERE DeviceID = 1 AND IsAddToManual = 4"), 1);

    // A second store sees only what reached the database, which separates a restored row from a
    // device restored in memory alone.
    std::unique_ptr<DataCenter> reloaded(new DataCenter);
    reloaded->loadFromDatabase();
    ASSERT_NE(reloaded->device(1), nullptr);
    EXPECT_STREQ(reloaded->device(1)->DeviceName, "D1");
    EXPECT_STREQ(reloaded->device(1)->Password, "pw");
}

TEST_F(DataCenterTest, ModifyWhoseAddFailsLeavesTheStoredDeviceExactlyAsItWas)
{
    // Every way of failing here also stops any second insert of the old rows.
    struct Case
    {
        const char *what;
        std::function<void()> fault;
        std::function<void()> undo;
    };
    // Declared outside the table because the fault and undo functions hold a reference to it. The
    // replaced key is in force for as long as the object lives, and reset() ends that.
    std::unique_ptr<ScopedCipherKey> noPair;
    const Case cases[] = {
        {"every device row refused",
         [] { ASSERT_TRUE(testenv::refuse("no_device", "INSERT", "Device_Table")); },
         [] { ASSERT_TRUE(sql("DROP TRIGGER no_device")); }},
        {"no usable key pair", [&] { noPair.reset(new ScopedCipherKey(CipherKey())); },
         [&] { noPair.reset(); }},
        {"the database ends the transaction",
         [] {
             // RAISE(ROLLBACK) ends the whole transaction inside SQLite, where RAISE(ABORT) undoes
             // just the one statement. The store then has to cope with a transaction that is
             // already gone when it wants to take its changes back.
             ASSERT_TRUE(sql("CREATE TRIGGER end_all BEFORE INSERT ON Device_Table BEGIN "
                             "SELECT RAISE(ROLLBACK, 'refused by test'); END"));
         },
         [] { ASSERT_TRUE(sql("DROP TRIGGER end_all")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an emptied database and a new store, so what one fault leaves
        // behind cannot hide or cause a failure in the next.
        testenv::clearStore();
        store.reset(new DataCenter);
        for (const char *name : {"D0", "D1"})
            ASSERT_EQ(store->addDevice(*makeDevice(name)), DC_OK);
        ASSERT_EQ(store->addGroup(makeGroup("Plan", {{1, 2}, {0, 1}}), 3), DC_OK);
        const std::string before = rowsOf("Device_Table") + rowsOf("Camera_Table");
        const std::unique_ptr<DEVICE_INFO> old(new DEVICE_INFO(*store->device(1)));

        // The fault comes after the setup, which itself inserts device rows and enciphers logins
        // and would be refused too.
        c.fault();
        EXPECT_EQ(store->modifyDevice("D1", *makeDevice("Renamed"), true), DC_ADD_NEW_FAILED);
        // Lifted before the checks, because the load at the end of the round needs the normal key
        // to read the password.
        c.undo();

        EXPECT_EQ(rowsOf("Device_Table") + rowsOf("Camera_Table"), before);
        ASSERT_NE(store->device(1), nullptr);
        EXPECT_EQ(std::memcmp(store->device(1), old.get(), sizeof(DEVICE_INFO)), 0);
        EXPECT_EQ(pairsOf(store->m_groups[3].Channels), expectedPairs({{1, 2}, {0, 1}}));
        // The wrapper's own count must return to 0 even when SQLite has ended the transaction by
        // itself.
        EXPECT_EQ(CSQLite3DB::instance()->transactionDepth(), 0);
        // The next start finds it.
        std::unique_ptr<DataCenter> next(new DataCenter);
        ASSERT_EQ(next->loadFromDatabase(), DC_OK);
        ASSERT_NE(next->device(1), nullptr);
        EXPECT_STREQ(next->device(1)->DeviceName, "D1");
        EXPECT_STREQ(next->device(1)->Password, "pw");
    }
}

// The first half of a modify fails here, and it has its own code, DC_REMOVE_OLD_FAILED. The new
// record must not have been added, and the four channel rows must be present whatever the order in
// which rows are deleted.
TEST_F(DataCenterTest, ModifyWhoseDeleteFailsKeepsTheDevice)
{
    ASSERT_EQ(store->addDevice(*makeDevice("Gate")), DC_OK);
    ASSERT_TRUE(testenv::refuse("keep", "DELETE", "Device_Table"));
    EXPECT_EQ(store->modifyDevice("Gate", *makeDevice("New"), false), DC_REMOVE_OLD_FAILED);
    EXPECT_EQ(store->findDevice("Gate"), 0);
    EXPECT_EQ(store->findDevice("New"), -1);
    EXPECT_EQ(count("Device_Table WHERE DeviceName = 'Gate'"), 1);
    EXPECT_EQ(count("Camera_Table WHERE DeviceID = 0"), 4);
}

// replaceDevice differs from modifyDevice with the removal flag: on success the plans keep their
// entries, rewritten to the slot the new record gets. On failure nothing may have moved, in memory
// or in the tables.
TEST_F(DataCenterTest, ReplaceTakesThePlansEntriesAlongOrLeavesEverythingAsItWas)
{
    for (const char *name : {"D0", "D1"})
        ASSERT_EQ(store->addDevice(*makeDevice(name)), DC_OK);
    ASSERT_EQ(store->addGroup(makeGroup("Plan", {{1, 2}, {0, 1}, {1, 4}}), 3), DC_OK);
    ASSERT_EQ(store->addManualPlan(makeManual("Once", {{1, 3}}), 4), DC_OK);
    // Removing D0 with the flag also drops its entry {0, 1}, which leaves the group plan with {1,
    // 2} and {1, 4}.
    ASSERT_EQ(store->deleteDevice("D0", true), DC_OK); // a lower slot is free now
    const std::string before = rowsOf("Device_Table") + rowsOf("Camera_Table");

    // The new record (one channel less) cannot be stored: nothing changes.
    ASSERT_TRUE(testenv::refuse("no_new", "INSERT", "Device_Table", "NEW.DeviceName = 'Renamed'"));
    EXPECT_EQ(store->replaceDevice("D1", *makeDevice("Renamed", 3)), DC_ADD_NEW_FAILED);
    // The same call is repeated below and has to succeed this time, so the refusal must go first.
    ASSERT_TRUE(sql("DROP TRIGGER no_new"));
    EXPECT_EQ(rowsOf("Device_Table") + rowsOf("Camera_Table"), before);
    EXPECT_EQ(store->findDevice("D1"), 1);
    EXPECT_EQ(pairsOf(store->m_groups[3].Channels), expectedPairs({{1, 2}, {1, 4}}));
    EXPECT_EQ(pairsOf(store->m_manualPlans[4].Channels), expectedPairs({{1, 3}}));
    EXPECT_EQ(CSQLite3DB::instance()->transactionDepth(), 0);

    // Stored: the device moves to slot 0 and the entries of the channels it
    // still has follow it, in memory and in the database.
    ASSERT_EQ(store->replaceDevice("D1", *makeDevice("Renamed", 3)), DC_OK);
    EXPECT_EQ(store->findDevice("Renamed"), 0);
    EXPECT_EQ(store->findDevice("D1"), -1);
    // The new record has cameras 1 to 3. {1, 2} becomes {0, 2}, {1, 4} is dropped because camera 4
    // no longer exists, and the manual entry {1, 3} becomes {0, 3}.
    EXPECT_EQ(pairsOf(store->m_groups[3].Channels), expectedPairs({{0, 2}}));
    EXPECT_EQ(pairsOf(store->m_manualPlans[4].Channels), expectedPairs({{0, 3}}));
    // Plan entries are rebuilt from the marks on the channel rows, so this also shows that the
    // marks were written for the new slot.
    std::unique_ptr<DataCenter> reloaded(new DataCenter);
    ASSERT_EQ(reloaded->loadFromDatabase(), DC_OK);
    EXPECT_EQ(reloaded->findDevice("Renamed"), 0);
    EXPECT_EQ(pairsOf(reloaded->m_groups[3].Channels), expectedPairs({{0, 2}}));
    EXPECT_EQ(pairsOf(reloaded->m_manualPlans[4].Channels), expectedPairs({{0, 3}}));
}

TEST_F(DataCenterTest, ChannelNames)
{
    // With 40 channels and a StartIP of 33 the device has both local and IP cameras.
    ASSERT_EQ(store->addDevice(*makeDevice("Gate", 40)), DC_OK);
    ASSERT_EQ(store->addGroup(makeGroup("Plan", {{0, 34}, {0, 3}}), 2), DC_OK);
    ASSERT_EQ(store->addManualPlan(makeManual("Once", {{0, 5}}), 1), DC_OK);
    // Deleting a plan zeroes its slot, so its pairs read (0, 0) and seem to name the device in
    // slot 0. The "deleted plan" case checks that no name is made from them.
    ASSERT_EQ(store->addGroup(makeGroup("Gone", {{0, 0}}), 6), DC_OK);
    ASSERT_EQ(store->deleteGroup(6), DC_OK);

    // IP cameras are numbered from StartIP: camera 34 gives 34 - 33 + 1 = 2, hence "IPCamera 02",
    // while local camera 3 keeps its number. channelNameOfSlot takes the plan, then the kind (0
    // for group, 1 for manual), then the entry. A valid slot without a device yields just the
    // empty name and the suffix, whereas indices out of range yield an empty text.
    const struct {
        const char *what;
        QString name;
        QString expected;
    } cases[] = {
        {"IP channel", store->channelName(0, 34), "Gate_IPCamera 02"},
        {"local channel", store->channelName(0, 3), "Gate_Camera 03"},
        {"unknown camera", store->channelName(0, 99), "Gate_Camera 99"},
        {"free device slot", store->channelName(5, 2), "_Camera 02"},
        {"device -1", store->channelName(-1, 2), ""},
        {"device 1024", store->channelName(1024, 2), ""},
        {"camera -1", store->channelName(0, -1), ""},
        {"plan entry", store->channelNameOfSlot(2, 0, 0), "Gate_IPCamera 02"},
        {"manual entry", store->channelNameOfSlot(1, 1, 0), "Gate_Camera 05"},
        {"free entry", store->channelNameOfSlot(2, 0, 5), ""},
        {"plan -1", store->channelNameOfSlot(-1, 0, 3), ""},
        {"plan 32", store->channelNameOfSlot(32, 0, 0), ""},
        {"entry -1", store->channelNameOfSlot(2, 0, -1), ""},
        {"entry 32", store->channelNameOfSlot(2, 0, 32), ""},
        {"kind 2", store->channelNameOfSlot(2, 2, 0), ""},
        {"deleted plan", store->channelNameOfSlot(6, 0, 0), ""},
        {"osd name", store->osdChannelName(0, 7), "Osd 7"},
        {"osd unknown", store->osdChannelName(0, 99), ""},
        {"osd device 1024", store->osdChannelName(1024, 1), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.name, c.expected) << c.what;
}

// Stored names are UTF-8: they come back whole whatever the locale's codec.
TEST_F(DataCenterTest, NonAsciiNamesSurviveALatin1Locale)
{
    // Under Latin-1 each of the six UTF-8 bytes of the name would be read as a character of its
    // own, so a conversion through the locale shows as a changed name. The guard lasts to the end
    // of the test and therefore covers the reload too.
    const harbrook_test::ScopedLatin1Locale latin1;
    const QString gate = QString::fromUtf8("\xE4\xB8\x9C\xE9\x97\xA8"); // "east gate"
    std::unique_ptr<DEVICE_INFO> d = makeDevice(gate.toUtf8().constData());
    copyTextCut(d->Channels[0].OsdChannelName, gate.toUtf8());
    ASSERT_EQ(store->addDevice(*d), DC_OK);
    EXPECT_EQ(store->channelName(0, 2), gate + QStringLiteral("_Camera 02"));
    EXPECT_EQ(store->osdChannelName(0, 1), gate);

    std::unique_ptr<DataCenter> loaded(new DataCenter);
    ASSERT_EQ(loaded->loadFromDatabase(), DC_OK);
    EXPECT_EQ(loaded->channelName(0, 2), gate + QStringLiteral("_Camera 02"));
}

TEST_F(DataCenterTest, ChannelTextsAndNamesStayInsideTheArrays)
{
    ASSERT_EQ(store->addDevice(*makeDevice("Gate", 40)), DC_OK);
    // setChannelText takes the camera number, channelText the position in the array. Camera 3 sits
    // at position 2, which is where the text is read back.
    store->setChannelText(0, 3, "ChannelPicture/0_3.jpg");
    store->setChannelText(0, 40, "beyond the first 32 entries");
    store->setChannelText(1024, 3, "refused");
    char text[256];
    ASSERT_TRUE(store->channelText(0, 2, text));
    EXPECT_STREQ(text, "ChannelPicture/0_3.jpg");
    // Position 39 is camera 40. The call succeeds because the position is valid, but the text is
    // empty: setting looks through the first 32 entries only.
    ASSERT_TRUE(store->channelText(0, 39, text));
    EXPECT_STREQ(text, "");
    // Position 64 is one past the last channel, as 1024 is for devices and 32 for plans further
    // down.
    EXPECT_FALSE(store->channelText(0, 64, text));
    EXPECT_FALSE(store->channelText(-1, 0, text));

    char name[33];
    ASSERT_TRUE(store->deviceName(0, name));
    EXPECT_STREQ(name, "Gate");
    EXPECT_FALSE(store->deviceName(1024, name));
    EXPECT_EQ(store->device(1024), nullptr);
    EXPECT_EQ(store->group(32), nullptr);
    EXPECT_EQ(store->group(-1), nullptr);
}

// The thumbnail thread finds devices, copies them and records picture paths
// while the GUI thread adds, changes and deletes devices. Each copy it gets is
// one whole device (the thread sanitizer build also checks the locking).
TEST_F(DataCenterTest, ReadersOnAnotherThreadSeeWholeDevices)
{
    ASSERT_EQ(store->addDevice(*makeDevice("Gate")), DC_OK);
    // The three counters are the only data the threads share outside the store. The reader counts
    // bad copies instead of asserting, and the result is checked once it has been joined.
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::atomic<int> seen{0};
    std::thread reader([&] {
        std::unique_ptr<DEVICE_INFO> copy(new DEVICE_INFO);
        std::vector<DEVICE_INFO> used;
        while (!stop) {
            for (const char *name : {"Gate", "Yard"}) {
                const int slot = store->findDevice(name);
                // Finding and copying are two separate calls, so the slot may be emptied or given
                // to the other device in between. A failed copy is normal here and is skipped. For
                // the same reason the check below goes by the name inside the copy and not by the
                // one searched for.
                if (slot < 0 || !store->copyDevice(slot, *copy))
                    continue;
                ++seen;
                // Each name comes with its own channel count.
                const int expected = std::strcmp(copy->DeviceName, "Gate") == 0 ? 4 : 2;
                // "Gate" always has 4 channels and "Yard" 2. A name together with the other's
                // count means the copy was taken in the middle of a change.
                if (copy->ChannelCount != expected)
                    ++torn;
                store->setChannelText(slot, 1, "ChannelPicture/127.0.0.1_8000_0.jpg");
            }
            used.clear();
            store->usedDevices(used);
            (void)store->channelName(0, 1);
        }
    });
    // Without this wait the loop below could finish before the reader has copied a single device,
    // and the test would pass without testing anything.
    while (seen == 0) // the reader is under way
        std::this_thread::yield();
    for (int i = 0; i < 20; ++i) {
        // Each round goes from Gate to Yard, back to Gate, then deletes and adds it, so the next
        // round finds the same start. EXPECT is used and not ASSERT: a return from here would
        // destroy a thread that is still joinable, which ends the program.
        EXPECT_EQ(store->modifyDevice("Gate", *makeDevice("Yard", 2), false), DC_OK);
        EXPECT_EQ(store->modifyDevice("Yard", *makeDevice("Gate"), false), DC_OK);
        EXPECT_EQ(store->deleteDevice("Gate", false), DC_OK);
        EXPECT_EQ(store->addDevice(*makeDevice("Gate")), DC_OK);
    }
    // The reader loops until it sees this flag, so it has to be set before the join.
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

// ---- Plans -------------------------------------------------------------------

TEST_F(DataCenterTest, PlansOfADeviceSkipFreedSlots)
{
    for (const char *name : {"D0", "D1"})
        ASSERT_EQ(store->addDevice(*makeDevice(name)), DC_OK);
    // D0 is in group 5 and in manual plans 4 and 6, D1 in groups 3 and 5. Once 5, 4 and 6 are
    // deleted, D0 belongs to no plan and D1 to group 3 alone.
    ASSERT_EQ(store->addGroup(makeGroup("A", {{1, 1}}), 3), DC_OK);
    ASSERT_EQ(store->addGroup(makeGroup("B", {{0, 1}, {1, 2}}), 5), DC_OK);
    ASSERT_EQ(store->addManualPlan(makeManual("M", {{0, 2}}), 4), DC_OK);
    ASSERT_EQ(store->addManualPlan(makeManual("N", {{0, 3}}), 6), DC_OK);
    EXPECT_TRUE(store->isDeviceInManualPlan("D0"));

    // Deleting zeroes the slot: its pairs read (0, 0) yet belong to no one.
    ASSERT_EQ(store->deleteGroup(5), DC_OK);
    ASSERT_EQ(store->deleteManualPlan(4), DC_OK);
    ASSERT_EQ(store->deleteManualPlan(6), DC_OK);
    // 0 is the real DeviceID of D0. A search that compared pairs without first checking that the
    // slot is in use would report D0 in each deleted plan.
    EXPECT_EQ(store->m_groups[5].Channels[0].DeviceID, 0);
    EXPECT_EQ(store->group(5), nullptr);

    std::vector<int> plans;
    store->groupsOfDevice(0, plans);
    EXPECT_TRUE(plans.empty());
    store->groupsOfDevice(1, plans);
    EXPECT_EQ(plans, std::vector<int>{3});
    plans.clear();
    store->manualPlansOfDevice(0, plans);
    EXPECT_TRUE(plans.empty());
    EXPECT_FALSE(store->isDeviceInGroup("D0"));
    EXPECT_TRUE(store->isDeviceInGroup("D1"));
    EXPECT_FALSE(store->isDeviceInManualPlan("D0"));
    EXPECT_FALSE(store->isDeviceInGroup("Nobody"));

    std::vector<GROUP_INFO> named;
    store->namedGroups(named);
    ASSERT_EQ(named.size(), 1u);
    EXPECT_STREQ(named[0].GroupName, "A") << "slot 3 is listed although 0..2 are free";
    // Deleting a plan also has to clear its marks on the channel rows, since loading rebuilds the
    // plans' entries from them.
    EXPECT_EQ(count("Camera_Table WHERE GroupID = 5 OR IsAddToManual IN (4, 6)"), 0);
}

// A plan change whose later rows fail (a schedule row, a channel mark) is
// reported and leaves the database and memory as they were.
TEST_F(DataCenterTest, PlanChangesThatFailPartWayStoreNothing)
{
    GROUP_INFO weekly = makeGroup("Weekly", {{0, 1}, {0, 3}});
    for (int r = 0; r < WEEKDAY_SCHEDULE_NUM; ++r) {
        // The schedule rows carry the plan's number themselves, and it has to match the slot 2
        // passed to addGroup.
        weekly.Schedule[r].GroupID = 2;
        weekly.Schedule[r].Weekday = static_cast<int16_t>(r);
    }
    const MANUAL_PLAN_INFO once = makeManual("Once", {{0, 1}, {0, 3}});
    // kind, table and when describe the statement that is refused. Weekdays count from 0, so the
    // value 5 hits the sixth schedule row, after five were accepted. The plans use cameras 1 and
    // 3, so refusing camera 3 lets the first mark through. The condition "1" is true for any row.
    // The adds go to the free slot 2, the deletes to the "Kept" plans in slot 1.
    const struct {
        const char *what;
        const char *kind, *table, *when;
        std::function<int(DataCenter &)> change;
    } cases[] = {
        {"add: sixth schedule row refused", "INSERT", "ScheduleWeekday_Table", "NEW.Weekday = 5",
         [&](DataCenter &dc) { return dc.addGroup(weekly, 2); }},
        {"add: second channel mark refused", "UPDATE", "Camera_Table", "NEW.CameraIndex = 3",
         [&](DataCenter &dc) { return dc.addGroup(weekly, 2); }},
        {"add manual: second channel mark refused", "UPDATE", "Camera_Table", "NEW.CameraIndex = 3",
         [&](DataCenter &dc) { return dc.addManualPlan(once, 2); }},
        {"delete: channel marks refused", "UPDATE", "Camera_Table", "1",
         [&](DataCenter &dc) { return dc.deleteGroup(1); }},
        {"delete manual: channel marks refused", "UPDATE", "Camera_Table", "1",
         [&](DataCenter &dc) { return dc.deleteManualPlan(1); }},
    };
    // Covers the four tables a plan change can write to: both kinds of plan, the weekly schedule
    // and the channel marks.
    auto everything = [] {
        return rowsOf("Group_Table") + rowsOf("ScheduleWeekday_Table") + rowsOf("ScheduleManul_Table") +
               rowsOf("Camera_Table");
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        testenv::clearStore();
        store.reset(new DataCenter);
        ASSERT_EQ(store->addDevice(*makeDevice("D0")), DC_OK);
        ASSERT_EQ(store->addGroup(makeGroup("Kept", {{0, 2}}), 1), DC_OK);
        ASSERT_EQ(store->addManualPlan(makeManual("Kept", {{0, 4}}), 1), DC_OK);
        const std::string before = everything();
        std::unique_ptr<GROUP_INFO[]> groups(new GROUP_INFO[MAX_GROUP_NUM]);
        std::unique_ptr<MANUAL_PLAN_INFO[]> manuals(new MANUAL_PLAN_INFO[MAX_MANUAL_PLAN_NUM]);
        // Copies of the complete plan arrays, taken before the fault, so that the comparison below
        // also notices changes in slots the call had no business with.
        store->copyGroups(groups.get());
        store->copyManualPlans(manuals.get());

        ASSERT_TRUE(testenv::refuse("fault", c.kind, c.table, c.when));
        EXPECT_EQ(c.change(*store), DC_DATABASE_FAILED);
        // The name is used again for the next case, and a trigger of the same name cannot be
        // created twice.
        ASSERT_TRUE(sql("DROP TRIGGER fault"));

        EXPECT_EQ(everything(), before);
        EXPECT_EQ(CSQLite3DB::instance()->transactionDepth(), 0);
        // sizeof applied to the member array gives the size of all its slots, so the whole array
        // is compared and not just one plan.
        EXPECT_EQ(std::memcmp(store->m_groups, groups.get(), sizeof store->m_groups), 0);
        EXPECT_EQ(std::memcmp(store->m_manualPlans, manuals.get(), sizeof store->m_manualPlans), 0);
    }
}

TEST_F(DataCenterTest, PlanStateIsWrittenThroughAndGroupChangesCanShareATransaction)
{
    // Add, delete and add again use the same slot within one transaction, so each step must see
    // the uncommitted result of the one before. After the commit a single row is left, that of
    // "A2".
    ASSERT_TRUE(store->beginTransaction());
    ASSERT_EQ(store->addGroup(makeGroup("A", {}), 0), DC_OK);
    ASSERT_EQ(store->deleteGroup(0), DC_OK);
    ASSERT_EQ(store->addGroup(makeGroup("A2", {}), 0), DC_OK);
    ASSERT_TRUE(store->commitTransaction());
    EXPECT_EQ(count("Group_Table"), 1);
    EXPECT_EQ(CSQLite3DB::instance()->transactionDepth(), 0);

    ASSERT_EQ(store->setGroupState(0, 1), DC_OK);
    ASSERT_EQ(store->setGroupOrderIndex(0, 9), DC_OK);
    EXPECT_EQ(store->m_groups[0].State, 1);
    // Both values are looked up in the table, because the setters have to change the row as well
    // as the copy in memory.
    EXPECT_EQ(count("Group_Table WHERE State = 1 AND OrderIndex = 9"), 1);
}

// ---- Loading -------------------------------------------------------------------

TEST_F(DataCenterTest, LoadingRestoresDevicesAndPlans)
{
    std::unique_ptr<DEVICE_INFO> big = makeDevice("Big", 64);
    ASSERT_EQ(store->addDevice(*makeDevice("Small")), DC_OK);
    ASSERT_EQ(store->addDevice(*big), DC_OK);
    // The entry of device 1 is given before that of device 0. After loading they stand the other
    // way round, which shows that the order is taken from the channel rows and is not stored with
    // the plan.
    GROUP_INFO plan = makeGroup("Weekly", {{1, 64}, {0, 2}});
    // The rows differ from each other on purpose: row 3 starts at 3:30 with a duration of 300, and
    // row 2 alone is enabled. Rows loaded in the wrong order or into the wrong place cannot
    // compare equal.
    for (int r = 0; r < WEEKDAY_SCHEDULE_NUM; ++r) {
        plan.Schedule[r].GroupID = 7;
        plan.Schedule[r].Weekday = static_cast<int16_t>(r);
        plan.Schedule[r].IsEanbel = r == 2;
        plan.Schedule[r].TaskStartTime = {static_cast<int16_t>(r), 30, 0};
        plan.Schedule[r].Duration = 100 * r;
    }
    plan.StreamType = 2;
    ASSERT_EQ(store->addGroup(plan, 7), DC_OK);
    MANUAL_PLAN_INFO manual = makeManual("Once", {{1, 5}});
    ASSERT_EQ(store->addManualPlan(manual, 3), DC_OK);
    // Rows that are not loaded: a device with port 0, a plan without a name.
    std::unique_ptr<DEVICE_INFO> portless = makeDevice("Portless");
    portless->Port = 0;
    ASSERT_EQ(store->addDevice(*portless), DC_OK);
    // Written straight to the table, past addGroup, to get a row for slot 9 that has no name.
    ASSERT_TRUE(insertGroup(9, 1, "", "", 0, 0, 0));

    std::unique_ptr<DataCenter> loaded(new DataCenter);
    loaded->loadTaskLists();
    EXPECT_EQ(loaded->loadFromDatabase(), 0);

    const DEVICE_INFO *d = loaded->device(1);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->DeviceName, "Big");
    EXPECT_STREQ(d->Username, "admin");
    EXPECT_STREQ(d->Password, "pw");
    ASSERT_EQ(d->ChannelCount, 64);
    EXPECT_EQ(d->Channels[63].CameraIndex, 64);
    EXPECT_EQ(d->Channels[63].DeviceID, 1);
    EXPECT_STREQ(d->Channels[63].OsdChannelName, "Osd 64");
    // Camera 64 is entry 63 and was put into group 7. The store that saved it does not carry these
    // marks in its own copy, so they can only come from the rows.
    EXPECT_EQ(d->Channels[63].IsAddToGroup, 1) << "plan marks come back from the database";
    EXPECT_EQ(d->Channels[63].GroupID, 7);
    // Entry 4 is camera 5, which the manual plan in slot 3 uses. The field holds that slot number.
    EXPECT_EQ(d->Channels[4].IsAddToManual, 3);
    EXPECT_EQ(loaded->device(2), nullptr) << "port 0 is not loaded";

    const GROUP_INFO *g = loaded->group(7);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->GroupName, "Weekly");
    EXPECT_EQ(g->StreamType, 2);
    for (int r = 0; r < WEEKDAY_SCHEDULE_NUM; ++r)
        EXPECT_EQ(std::memcmp(&g->Schedule[r], &plan.Schedule[r], sizeof(WEEKDAY_SCHEDULE)), 0) << r;
    // Pairs come back in the table order of the channel rows.
    EXPECT_EQ(pairsOf(g->Channels), expectedPairs({{0, 2}, {1, 64}}));
    EXPECT_EQ(loaded->m_groups[9].GroupName[0], '\0');

    std::vector<MANUAL_PLAN_INFO> manuals;
    loaded->namedManualPlans(manuals);
    ASSERT_EQ(manuals.size(), 1u);
    EXPECT_STREQ(loaded->m_manualPlans[3].GroupName, "Once");
    EXPECT_EQ(std::memcmp(&loaded->m_manualPlans[3].FileEndTime, &manual.FileEndTime, sizeof(KVX_TIME)), 0);
    EXPECT_EQ(pairsOf(loaded->m_manualPlans[3].Channels), expectedPairs({{1, 5}}));
}

// A device whose stored user name or password does not decipher (stored
// under another key, as the earlier build does) loads empty and is marked as
// having no usable login; a stored empty password is no such device. The
// mark stays with the device: a failed modify puts it back, and it goes when
// the device leaves its slot (a modify with the password typed again, a
// delete). Loading writes nothing over the stored texts.
TEST_F(DataCenterTest, LoadingMarksDevicesWhoseLoginDoesNotDecipher)
{
    const CipherKey otherPair{"another key 16b.", "another iv 16 b."};
    std::string otherUser, otherPassword;
    {
        // While this object lives, encryptString works with the other key. The block ends it
        // before any device is stored, so the store's own writes use the normal key again.
        ScopedCipherKey other(otherPair);
        ASSERT_TRUE(encryptString(otherUser, "admin"));
        ASSERT_TRUE(encryptString(otherPassword, "pw"));
    }
    const struct {
        const char *name;
        const char *column;     // stored text replaced; null: as written
        std::string stored;
        const char *password;   // written by the store
        bool marked;
    } cases[] = {
        {"Readable", nullptr, "", "pw", false},
        {"EmptyPassword", nullptr, "", "", false},
        {"OtherKeyPassword", "Password", otherPassword, "pw", true},
        {"OtherKeyUser", "Username", otherUser, "pw", true},
        {"NotEnciphered", "Password", "pw", "pw", true},
        {"NothingStored", "Password", "", "pw", true},
    };
    for (const auto &c : cases) {
        std::unique_ptr<DEVICE_INFO> d = makeDevice(c.name, 2);
        std::strcpy(d->Password, c.password);
        ASSERT_EQ(store->addDevice(*d), DC_OK);
        if (c.column) {
            // Changes the stored text behind the store's back, since addDevice would encipher
            // whatever it is given with the current key.
            ASSERT_TRUE(sql((std::string("UPDATE Device_Table SET ") + c.column + " = ? WHERE DeviceName = ?").c_str(),
                            {c.stored, std::string(c.name)}));
        }
    }
    // Taken after the replacements above. Comparing with it after loading shows that unreadable
    // texts were not overwritten with empty ones.
    const std::string rowsBefore = rowsOf("Device_Table");

    std::unique_ptr<DataCenter> loaded(new DataCenter);
    ASSERT_EQ(loaded->loadFromDatabase(), DC_OK);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int slot = loaded->findDevice(c.name);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(isPasswordUnreadable(slot), c.marked);
        if (c.marked) {
            // Just one of the two texts was replaced in each marked case, so it is enough that one
            // of them came back empty.
            EXPECT_TRUE(loaded->device(slot)->Password[0] == '\0' || loaded->device(slot)->Username[0] == '\0');
        }
    }
    EXPECT_EQ(rowsOf("Device_Table"), rowsBefore);

    // A modify that fails keeps the device, and its mark, in its slot.
    const int other = loaded->findDevice("OtherKeyPassword");
    ASSERT_TRUE(testenv::refuse("no_new", "INSERT", "Device_Table", "NEW.DeviceName = 'Typed'"));
    std::unique_ptr<DEVICE_INFO> typed = makeDevice("Typed", 2);
    EXPECT_EQ(loaded->replaceDevice("OtherKeyPassword", *typed), DC_ADD_NEW_FAILED);
    EXPECT_EQ(loaded->findDevice("OtherKeyPassword"), other);
    EXPECT_TRUE(isPasswordUnreadable(other));
    EXPECT_EQ(rowsOf("Device_Table"), rowsBefore);

    // With the password typed again it is stored and readable.
    ASSERT_TRUE(sql("DROP TRIGGER no_new"));
    ASSERT_EQ(loaded->replaceDevice("OtherKeyPassword", *typed), DC_OK);
    const int typedSlot = loaded->findDevice("Typed");
    ASSERT_GE(typedSlot, 0);
    // Both slots are checked, so the result holds whether the new record stays in the old slot or
    // moves to another.
    EXPECT_FALSE(isPasswordUnreadable(typedSlot));
    EXPECT_FALSE(isPasswordUnreadable(other));

    // A device leaving its slot takes the mark along: a new one there has none.
    const int notEnciphered = loaded->findDevice("NotEnciphered");
    ASSERT_EQ(loaded->deleteDevice("NotEnciphered", true), DC_OK);
    ASSERT_EQ(loaded->addDevice(*makeDevice("New")), DC_OK);
    // The freed slot is the lowest free one, so the new device lands exactly where the marked one
    // was, the case in which a mark left behind would do harm.
    EXPECT_EQ(loaded->findDevice("New"), notEnciphered);
    EXPECT_FALSE(isPasswordUnreadable(notEnciphered));

    std::unique_ptr<DataCenter> reloaded(new DataCenter);
    ASSERT_EQ(reloaded->loadFromDatabase(), DC_OK);
    EXPECT_STREQ(reloaded->device(static_cast<unsigned>(reloaded->findDevice("Typed")))->Password, "pw");
    EXPECT_FALSE(isPasswordUnreadable(reloaded->findDevice("Typed")));
    // This device was never changed, so its text still does not decipher and loading marks it
    // again.
    EXPECT_TRUE(isPasswordUnreadable(reloaded->findDevice("OtherKeyUser")));
}

TEST_F(DataCenterTest, AnUnreadableDatabaseLoadsAsAFailureNotAsAnEmptyStore)
{
    CSQLite3DB *db = CSQLite3DB::instance();
    // The connection is shared by the whole process, so its path is remembered and opened again at
    // the end for the tests that follow.
    const std::string good = db->path();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A database without one of its tables, and a file that is no database.
    const QString noPlans = dir.filePath("no-plans.db");
    ASSERT_TRUE(QFile::copy(QStringLiteral(HARBROOK_SHIPPED_DB), noPlans));
    // QFile::copy takes over the permissions of the source. If that file is read-only, the copy
    // has to be made writable before a table can be dropped from it.
    QFile::setPermissions(noPlans, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(noPlans.toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "DROP TABLE Group_Table", nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed before CSQLite3DB opens the same file, so no second handle is left on it.
    sqlite3_close(raw);
    const QString text = dir.filePath("text.db");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a database\n");
    file.close();

    db->open(noPlans.toStdString());
    ASSERT_TRUE(db->isOpen());
    std::unique_ptr<DataCenter> loaded(new DataCenter);
    // The tables with the work lists are still there, so this part loads. Only the load that needs
    // Group_Table fails, and it must say so instead of returning a store without plans.
    EXPECT_TRUE(loaded->loadTaskLists());
    EXPECT_EQ(loaded->loadFromDatabase(), DC_DATABASE_FAILED);

    EXPECT_THROW(db->open(text.toStdString()), CSQlite3Error);
    loaded.reset(new DataCenter);
    // After the failed open both loads have to report failure, although there is nothing in memory
    // that would look wrong.
    EXPECT_FALSE(loaded->loadTaskLists());
    EXPECT_EQ(loaded->loadFromDatabase(), DC_DATABASE_FAILED);

    db->open(good);
    loaded.reset(new DataCenter);
    EXPECT_TRUE(loaded->loadTaskLists());
    EXPECT_EQ(loaded->loadFromDatabase(), DC_OK) << "an empty store is no failure";
}

// ---- Work lists ----------------------------------------------------------------

TASK_INFO workItem(int plan, int channel, int files)
{
    // File i runs from i:00 to i:30 with a size of 1000 + i, and the total is their sum: two files
    // give 1000 + 1001 = 2001. Since i is used as the hour, files must stay at 24 or below.
    TASK_INFO t;
    t.TaskTime = QDate(2019, 3, 1);
    t.GroupID = static_cast<int16_t>(plan);
    t.CameraIndex = static_cast<int16_t>(channel);
    for (int i = 0; i < files; ++i) {
        FILE_INFO f;
        f.FileStartTime = {2019, 3, 1, i, 0, 0};
        f.FileStopTime = {2019, 3, 1, i, 30, 0};
        f.FileSize = 1000 + i;
        t.appendFile(f);
        t.TotalChannelSize += f.FileSize;
    }
    return t;
}

TEST(TaskInfoRecord, CopiesOwnTheirFiles)
{
    TASK_INFO fresh;
    EXPECT_TRUE(fresh.TaskTime.isNull());
    EXPECT_EQ(fresh.GroupID, -1);
    EXPECT_EQ(fresh.CameraIndex, -1);
    EXPECT_EQ(fresh.DownloadState, 0);
    EXPECT_TRUE(fresh.FileList.isEmpty());

    TASK_INFO original = workItem(2, 3, 2);
    // Given values other than the defaults, so that a copy which leaves out the plain fields
    // shows.
    original.DownloadedSize = 77;
    original.CurrentFile = 1;
    TASK_INFO copy(original);
    ASSERT_EQ(copy.FileList.size(), 2);
    EXPECT_NE(copy.FileList[0], original.FileList[0]) << "nodes are not shared";
    EXPECT_EQ(copy.FileList[1]->FileSize, 1001);
    EXPECT_EQ(copy.DownloadedSize, 77);
    EXPECT_EQ(copy.CurrentFile, 1);
    copy.FileList[0]->DownloadState = FILE_STATE_DONE;
    EXPECT_EQ(original.FileList[0]->DownloadState, FILE_STATE_NEW);

    FILE_INFO *kept = original.FileList[0];
    // The target starts with five files. Assigning has to drop them and take over two, not add to
    // them.
    TASK_INFO assigned = workItem(0, 0, 5);
    assigned = original;
    EXPECT_EQ(assigned.FileList.size(), 2);
    EXPECT_NE(assigned.FileList[0], kept);
    // Self-assignment must not release the target's files before copying them, because here they
    // are the source as well.
    assigned = assigned;
    EXPECT_EQ(assigned.FileList.size(), 2);

    // An item held in a list keeps its nodes when the list is copied and changed.
    TaskInfoList list;
    list.append(original);
    FILE_INFO *node = list[0].FileList[0];
    // The change is made through the second list. If the two shared their file nodes, the first
    // would then show a size of 1 instead of 1000.
    TaskInfoList other = list;
    other[0].FileList[0]->FileSize = 1;
    EXPECT_EQ(node->FileSize, 1000);
    EXPECT_EQ(list[0].FileList[0], node);
}

// Lists are addressed by plan and a 0 or 1 for current or past. In saveTaskList the second
// argument is the kind of plan, 0 for group and 1 for manual, and the third selects current or
// past. Indices out of range are ignored by appending and removing, and refused by saving.
TEST_F(DataCenterTest, WorkListsSaveReloadAndEdit)
{
    store->appendTask(workItem(0, 0, 2), 0, 0);
    store->appendTask(workItem(0, 1, 1), 0, 0);
    store->appendTask(workItem(0, 4, 3), 0, 1);
    store->appendTask(workItem(0, 4, 3), 32, 0);
    store->appendTask(workItem(0, 4, 3), 0, 2);
    store->m_manualTaskLists[5] << workItem(5, 2, 1);
    EXPECT_EQ(store->m_taskLists[0][0].size(), 2);

    ASSERT_TRUE(store->saveTaskList(0, 0, 0));
    ASSERT_TRUE(store->saveTaskList(0, 0, 1));
    ASSERT_TRUE(store->saveTaskList(5, 1, 0));
    // Saving again replaces the rows instead of adding to them.
    ASSERT_TRUE(store->saveTaskList(0, 0, 0));
    // Two items in the current list, one in the past list and one in the manual list make 4. Their
    // files are 2 + 1, 3 and 1, together 7.
    EXPECT_EQ(count("TaskInfo_Table"), 4);
    EXPECT_EQ(count("FileInfo_Table"), 7);

    // Reloading twice shows that a list is emptied before it is filled, as the sizes below would
    // otherwise double.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(store->reloadTaskLists(0, 0));
        EXPECT_TRUE(store->reloadTaskLists(5, 1));
    }
    EXPECT_EQ(store->m_taskLists[0][0].size(), 2);
    EXPECT_EQ(store->m_taskLists[0][1].size(), 1);
    ASSERT_EQ(store->m_manualTaskLists[5].size(), 1);
    EXPECT_EQ(store->m_manualTaskLists[5][0].FileList.size(), 1);
    EXPECT_TRUE(store->reloadTaskLists(0, 2));

    // Plan 32 and other out-of-range indices are refused.
    store->m_taskLists[3][0] << workItem(3, 0, 0);
    EXPECT_FALSE(store->reloadTaskLists(32, 0));
    EXPECT_FALSE(store->reloadTaskLists(-1, 1));
    EXPECT_FALSE(store->saveTaskList(32, 0, 0));
    EXPECT_FALSE(store->saveTaskList(0, 0, 2));
    // The item put into plan 3 was not saved, so it would be lost if a refused reload had emptied
    // lists on its way.
    EXPECT_EQ(store->m_taskLists[3][0].size(), 1);

    // taskAt returns a copy. For a bad index it returns a fresh record instead of failing, which
    // callers can tell by the GroupID of -1.
    const TASK_INFO second = store->taskAt(0, 0, 1);
    EXPECT_EQ(second.CameraIndex, 1);
    EXPECT_EQ(second.FileList.size(), 1);
    const int size = store->m_taskLists[0][0].size();
    EXPECT_EQ(store->taskAt(0, 0, size).GroupID, -1) << "index equal to the size";
    EXPECT_EQ(store->taskAt(32, 0, 0).GroupID, -1);
    EXPECT_EQ(store->taskAt(0, 2, 0).GroupID, -1);

    store->removeTask(0, 0, size);
    store->removeTask(0, 2, 0);
    EXPECT_EQ(store->m_taskLists[0][0].size(), 2);
    store->removeTask(0, 0, 0);
    ASSERT_EQ(store->m_taskLists[0][0].size(), 1);
    EXPECT_EQ(store->m_taskLists[0][0][0].CameraIndex, 1);

    // The full rewrite holds every list once.
    ASSERT_TRUE(store->saveAllTaskLists());
    // One item is left in the current list of plan 0, one in its past list, one in plan 3 and one
    // in manual plan 5.
    EXPECT_EQ(count("TaskInfo_Table"), 4);

    store->m_taskLists[3][0] << workItem(3, 1, 0);
    store->loadTaskLists();
    EXPECT_EQ(store->m_taskLists[3][0].size(), 1) << "emptied before loading";
    EXPECT_EQ(store->m_taskLists[0][0].size(), 1);
}

// A save that cannot delete the old rows or write one of the new ones
// leaves the stored list exactly as it was.
TEST_F(DataCenterTest, ASaveThatFailsLeavesTheStoredListAsItWas)
{
    store->appendTask(workItem(1, 0, 2), 1, 0);
    ASSERT_TRUE(store->saveTaskList(1, 0, 0));
    // These two items exist in memory only. The stored state to be preserved is the first item
    // with its two files.
    store->appendTask(workItem(1, 1, 2), 1, 0);
    store->appendTask(workItem(1, 2, 2), 1, 0);
    for (const char *refusal : {"DELETE ON TaskInfo_Table", "DELETE ON FileInfo_Table",
                                "INSERT ON TaskInfo_Table WHEN NEW.CameraIndex = 2"}) {
        SCOPED_TRACE(refusal);
        // RAISE(ABORT) undoes the refused statement but leaves the transaction open, so the store
        // itself has to roll back what it deleted or wrote before. In the last case the refused
        // item is the third one, after the old rows are gone and two new items are written.
        ASSERT_TRUE(testenv::sql((std::string("CREATE TRIGGER refuse BEFORE ") + refusal
                                  + " BEGIN SELECT RAISE(ABORT, 'refused by test'); END")
                                     .c_str()));
        EXPECT_FALSE(store->saveTaskList(1, 0, 0));
        EXPECT_FALSE(store->saveAllTaskLists());
        ASSERT_TRUE(testenv::sql("DROP TRIGGER refuse"));
        EXPECT_EQ(count("TaskInfo_Table"), 1);
        EXPECT_EQ(count("TaskInfo_Table WHERE CameraIndex = 0"), 1);
        EXPECT_EQ(count("FileInfo_Table"), 2);
    }
}

// Callers hold a list's mutex while they save it, so saveTaskList must not lock it again: the
// mutex is not recursive, and the second lock on the same thread would wait forever.
TEST_F(DataCenterTest, ListMutexesAreOnePerListAndNotRecursive)
{
    QMutex &current = store->m_taskListMutex[4][0];
    QMutex &past = store->m_taskListMutex[4][1];
    ASSERT_TRUE(current.tryLock());
    EXPECT_FALSE(current.tryLock()) << "not recursive";
    // Past and manual lists have mutexes of their own, so they can be locked while the current
    // list of the same plan is held.
    EXPECT_TRUE(past.tryLock());
    EXPECT_TRUE(store->m_manualTaskListMutex[4].tryLock());
    // A list is saved under its mutex, outside any transaction.
    store->appendTask(workItem(4, 0, 1), 4, 0);
    EXPECT_TRUE(store->saveTaskList(4, 0, 0));
    EXPECT_EQ(CSQLite3DB::instance()->transactionDepth(), 0);
    // Unlocked before the fixture destroys the store, since destroying a locked QMutex is
    // undefined behaviour.
    current.unlock();
    past.unlock();
    store->m_manualTaskListMutex[4].unlock();
}

TEST(GlobalDataCenter, CreatedBeforeMainWithDefaults)
{
    ASSERT_NE(g_dataCenter, nullptr);
    // Looks at the last slot of the device and group arrays and at the last schedule row, so
    // defaults that were set for just part of an array would be noticed. The tests above work on
    // DataCenter objects of their own, which leaves the global one with its initial values.
    EXPECT_EQ(g_dataCenter->m_devices[1023].DeviceID, -1);
    EXPECT_EQ(g_dataCenter->m_groups[31].Schedule[7].Duration, 6);
    EXPECT_EQ(g_dataCenter->m_manualPlans[0].FileType, 255);
}

} // namespace
