// Defaults of the shared records and their byte-block behaviour.
#include "records/records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Unset ids are -1. The two membership fields differ: IsAddToGroup starts at 0, IsAddToManual at
// -1.
void expectFreshChannel(const CHANNEL_INFO &c)
{
    EXPECT_EQ(c.DeviceID, -1);
    EXPECT_EQ(c.CameraIndex, -1);
    EXPECT_EQ(c.IsAddToGroup, 0);
    EXPECT_EQ(c.GroupID, -1);
    EXPECT_EQ(c.IsAddToManual, -1);
    EXPECT_STREQ(c.PicturePath, "");
    EXPECT_EQ(c.IsIP, 0);
    EXPECT_STREQ(c.OsdChannelName, "");
}

// The default file range spans the whole day, 00:00:00 to 23:59:59, while the task itself starts
// at 18:00:00.
void expectFreshScheduleRow(const WEEKDAY_SCHEDULE &s)
{
    EXPECT_EQ(s.GroupID, -1);
    EXPECT_EQ(s.IsEanbel, 0);
    EXPECT_EQ(s.Weekday, -1);
    EXPECT_EQ(s.TaskStartTime.Hour, 18);
    EXPECT_EQ(s.TaskStartTime.Minute, 0);
    EXPECT_EQ(s.TaskStartTime.Second, 0);
    EXPECT_EQ(s.Duration, 6);
    EXPECT_EQ(s.FileDate, 1);
    EXPECT_EQ(s.FileStartTime.Hour, 0);
    EXPECT_EQ(s.FileStartTime.Minute, 0);
    EXPECT_EQ(s.FileStartTime.Second, 0);
    EXPECT_EQ(s.FileEndTime.Hour, 23);
    EXPECT_EQ(s.FileEndTime.Minute, 59);
    EXPECT_EQ(s.FileEndTime.Second, 59);
    EXPECT_EQ(s.FileType, 255);
    EXPECT_EQ(s.StreamType, 0);
}

// A slot is free when both ids are -1. Taking the array by reference keeps its size, so the loop
// covers all MAX_GROUP_CHANNEL_NUM slots and an array of another length does not compile.
void expectFreePlanChannels(const PLAN_CHANNEL (&channels)[MAX_GROUP_CHANNEL_NUM])
{
    for (const PLAN_CHANNEL &c : channels) {
        EXPECT_EQ(c.DeviceID, -1);
        EXPECT_EQ(c.CameraIndex, -1);
    }
}

} // namespace

TEST(Records, FreshDeviceHasDefaultsInEveryChannel)
{
    // Built on the heap because the record embeds its whole channel array.
    auto d = std::make_unique<DEVICE_INFO>();
    EXPECT_EQ(d->DeviceID, -1);
    EXPECT_EQ(d->IsUsed, 0);
    EXPECT_EQ(d->LoginHandle, -1);
    EXPECT_EQ(d->Port, 0);
    EXPECT_EQ(d->ChannelCount, -1);
    EXPECT_EQ(d->ConnectMode, 0);
    EXPECT_EQ(d->ServerPort, 0);
    EXPECT_EQ(d->FlowCtrlValue, -1);
    EXPECT_EQ(d->StartIP, -1);
    EXPECT_EQ(d->LoginShareCount, 0);
    for (const char *text : {d->DeviceIP, d->DeviceName, d->Username, d->Password, d->Domain,
                             d->ServerAddr, d->DeviceAddr, d->SerialNumber, d->OsdUpdateTime})
        EXPECT_STREQ(text, "");
    for (const CHANNEL_INFO &c : d->Channels)
        expectFreshChannel(c);
}

TEST(Records, FreshPlansHaveDefaultRowsAndFreeChannels)
{
    GROUP_INFO g;
    EXPECT_EQ(g.IsUsed, 0);
    EXPECT_EQ(g.Reserved, 0);
    EXPECT_STREQ(g.GroupName, "");
    EXPECT_STREQ(g.FilePath, "");
    EXPECT_EQ(g.OrderIndex, 0);
    EXPECT_EQ(g.State, 0);
    EXPECT_EQ(g.StreamType, 0);
    expectFreePlanChannels(g.Channels);
    for (const WEEKDAY_SCHEDULE &s : g.Schedule)
        expectFreshScheduleRow(s);

    // Unlike a group, a manual plan has a FileType of its own, with the same default of 255 as a
    // schedule row.
    MANUAL_PLAN_INFO m;
    EXPECT_STREQ(m.GroupName, "");
    EXPECT_EQ(m.FileType, 255);
    EXPECT_EQ(m.StreamType, 0);
    EXPECT_EQ(m.IsChange, 0);
    EXPECT_EQ(m.OrderIndex, 0);
    EXPECT_EQ(m.State, 0);
    expectFreePlanChannels(m.Channels);
}

TEST(Records, AddDeviceAndLogDefaults)
{
    ADD_DEVICE_INFO a;
    EXPECT_TRUE(a.DeviceName.isEmpty());
    EXPECT_EQ(a.Port, 8000);
    EXPECT_EQ(a.SecondPort, 80);
    EXPECT_EQ(a.FlowCtrlValue, -1);
    EXPECT_TRUE(a.Domain.isEmpty());

    LOG_INFO l;
    EXPECT_EQ(l.Id, -1);
    EXPECT_EQ(l.LogTime, 0);
    EXPECT_EQ(l.LogType, -1);
    EXPECT_EQ(l.LogSubType, -1);
    EXPECT_STREQ(l.LogContents, "");
}

// Records are compared as whole byte blocks: fresh records built over dirty
// memory (padding included) must compare equal.
template <typename T>
bool freshOverDirtyMemoryIsEqual()
{
    auto a = std::make_unique<unsigned char[]>(sizeof(T));
    auto b = std::make_unique<unsigned char[]>(sizeof(T));
    std::memset(a.get(), 0xA5, sizeof(T));
    std::memset(b.get(), 0x5A, sizeof(T));
    // Placement new constructs in the prepared buffer without clearing it first. The buffers are
    // later freed as plain bytes and no destructor of T runs, so T must own no resources.
    T *ra = new (a.get()) T();
    T *rb = new (b.get()) T();
    return std::memcmp(ra, rb, sizeof(T)) == 0;
}

// ADD_DEVICE_INFO is not in this list: its DeviceName and Domain are string objects, not character
// arrays, so comparing bytes would not tell whether two records are equal. A new record that is
// compared with memcmp belongs here.
TEST(Records, FreshRecordsAreEqualByteBlocks)
{
    EXPECT_TRUE(freshOverDirtyMemoryIsEqual<CHANNEL_INFO>());
    EXPECT_TRUE(freshOverDirtyMemoryIsEqual<DEVICE_INFO>());
    EXPECT_TRUE(freshOverDirtyMemoryIsEqual<WEEKDAY_SCHEDULE>());
    EXPECT_TRUE(freshOverDirtyMemoryIsEqual<GROUP_INFO>());
    EXPECT_TRUE(freshOverDirtyMemoryIsEqual<MANUAL_PLAN_INFO>());
    EXPECT_TRUE(freshOverDirtyMemoryIsEqual<LOG_INFO>());
}
