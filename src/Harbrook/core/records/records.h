#pragma once
// Shared records of the current build: devices with their channels, scheduled
// and manual plans, devices to add and operation-log rows.
//
// All records except ADD_DEVICE_INFO are plain fixed-size blocks: no pointers,
// texts as zero-terminated byte arrays (a field of N bytes holds at most N-1
// bytes of text), copied whole and compared byte for byte. Their constructors
// clear every byte first (padding included) so two records with the same
// values compare equal as byte blocks, then set the documented defaults.
//
// DEVICE_INFO is about 35 KB: keep it on the heap or pass it by reference;
// never put arrays of it on a stack.

#include <cstdint>
#include <cstring>
#include <cstddef>
#include <type_traits>

#include <QString>

#include "korvex_time.h"
#include "records/record_parts.h"

// One channel of a device (64 inside each DEVICE_INFO).
struct CHANNEL_INFO {
    int16_t DeviceID;             // owning device's slot, -1 until stored
    int16_t CameraIndex;          // the device's channel number
    uint8_t IsAddToGroup;         // 1 when in a scheduled plan
    int16_t GroupID;              // that plan's slot, -1 none
    int32_t IsAddToManual;        // manual plan holding the channel, -1 none
    char PicturePath[256];        // run time only: thumbnail path, never saved
    uint8_t IsIP;                 // 1 for an IP channel, 0 for an analog one
    char OsdChannelName[256];     // channel name read from the device (local 8-bit)

    CHANNEL_INFO()
    {
        records_detail::clearRecord(this);
        DeviceID = -1;
        CameraIndex = -1;
        GroupID = -1;
        IsAddToManual = -1;
    }
};

// One device (1024 slots in the data store).
struct DEVICE_INFO {
    int32_t DeviceID;             // slot 0..1023, -1 when free
    uint8_t IsUsed;               // 1 when the slot holds a device
    char DeviceIP[16];            // dotted IPv4 address (Latin-1)
    char DeviceName[33];          // the device's key (local 8-bit)
    char Username[32];            // login user (Latin-1, plain in memory)
    char Password[256];           // login password (Latin-1, plain in memory)
    int32_t LoginHandle;          // run time only: shared SDK login id, -1 none
    uint16_t Port;                // device port
    int16_t ChannelCount;         // valid entries at the front of Channels, -1 fresh
    uint16_t ConnectMode;         // CONNECT_MODE_*
    char Domain[128];             // host name for mode 1
    char ServerAddr[128];         // resolve server for mode 2
    char DeviceAddr[65];          // the device's name on the resolve server
    uint16_t ServerPort;          // resolve server port
    char SerialNumber[66];        // handed to the resolve server; always empty
    int32_t FlowCtrlValue;        // speed limit, -1 none
    CHANNEL_INFO Channels[MAX_CHANNEL_NUM];
    int16_t StartIP;              // channel number of the first IP channel, -1 none
    int32_t LoginShareCount;      // run time only: items sharing LoginHandle
    char OsdUpdateTime[65];       // "yyyy-MM-dd HH:mm:ss" of the last name refresh

    DEVICE_INFO()
    {
        records_detail::clearRecord(this);
        DeviceID = -1;
        LoginHandle = -1;
        ChannelCount = -1;
        FlowCtrlValue = -1;
        StartIP = -1;
        for (CHANNEL_INFO &c : Channels)
            c = CHANNEL_INFO();
    }
};

// One day row of a weekly schedule (eight inside each GROUP_INFO).
struct WEEKDAY_SCHEDULE {
    int16_t GroupID;              // owning plan's slot
    uint8_t IsEanbel;             // 1 when the row is enabled
    int16_t Weekday;              // the day the row stands for (informational)
    SCHEDULE_TIME TaskStartTime;  // when the backup window opens
    int32_t Duration;             // window length in seconds
    int16_t FileDate;             // days back the recordings lie
    SCHEDULE_TIME FileStartTime;  // start of the span to fetch
    SCHEDULE_TIME FileEndTime;    // end of the span to fetch
    int32_t FileType;             // recording type code, 255 all
    int32_t StreamType;           // stream of the row

    WEEKDAY_SCHEDULE()
    {
        records_detail::clearRecord(this);
        GroupID = -1;
        Weekday = -1;
        TaskStartTime = {18, 0, 0};
        Duration = 6;
        FileDate = 1;
        FileStartTime = {0, 0, 0};
        FileEndTime = {23, 59, 59};
        FileType = 255;
        StreamType = 0;
    }
};

// One scheduled (weekly) plan (32 slots). A slot with an empty name is free.
struct GROUP_INFO {
    uint8_t IsUsed;               // 1 when the schedule control runs the plan
    uint8_t Reserved;             // flag byte nothing sets
    char GroupName[33];           // plan name (local 8-bit)
    char FilePath[128];           // path text stored with the plan
    PLAN_CHANNEL Channels[MAX_GROUP_CHANNEL_NUM];
    WEEKDAY_SCHEDULE Schedule[WEEKDAY_SCHEDULE_NUM]; // 0 whole week, 1..7 Monday..Sunday
    int32_t OrderIndex;
    int32_t State;                // 1 after the running task was stopped, 0 after reset
    int32_t StreamType;           // 0 main, 1 sub, 2 adaptive

    GROUP_INFO()
    {
        records_detail::clearRecord(this);
        for (PLAN_CHANNEL &c : Channels)
            c = PLAN_CHANNEL();
        for (WEEKDAY_SCHEDULE &s : Schedule)
            s = WEEKDAY_SCHEDULE();
    }
};

// One manual plan over an absolute time range (32 slots).
struct MANUAL_PLAN_INFO {
    char GroupName[33];           // plan name (local 8-bit); empty = free slot
    char FilePath[128];
    KVX_TIME FileStartTime;       // start of the span (cleared; producers set it)
    KVX_TIME FileEndTime;         // end of the span (cleared; producers set it)
    int32_t FileType;             // recording type code, 255 all
    int32_t StreamType;           // 0 main, 1 sub, 2 adaptive
    uint8_t IsChange;
    int32_t OrderIndex;
    int32_t State;
    PLAN_CHANNEL Channels[MAX_GROUP_CHANNEL_NUM];

    MANUAL_PLAN_INFO()
    {
        records_detail::clearRecord(this);
        FileType = 255;
        for (PLAN_CHANNEL &c : Channels)
            c = PLAN_CHANNEL();
    }
};

// One device to add, as entered on the add pages or read from a CSV file.
struct ADD_DEVICE_INFO {
    QString DeviceName;
    QString DeviceIP;
    int Port = 8000;
    int SecondPort = 80;          // nothing reads it
    QString Username;
    QString Password;
    int FlowCtrlValue = -1;
    QString Domain;
};

// Layouts: field order and widths with natural alignment.
static_assert(sizeof(CHANNEL_INFO) == 528, "CHANNEL_INFO layout");
static_assert(offsetof(CHANNEL_INFO, GroupID) == 6, "CHANNEL_INFO layout");
static_assert(offsetof(CHANNEL_INFO, IsAddToManual) == 8, "CHANNEL_INFO layout");
static_assert(offsetof(CHANNEL_INFO, PicturePath) == 12, "CHANNEL_INFO layout");
static_assert(offsetof(CHANNEL_INFO, IsIP) == 268, "CHANNEL_INFO layout");
static_assert(offsetof(CHANNEL_INFO, OsdChannelName) == 269, "CHANNEL_INFO layout");

static_assert(offsetof(DEVICE_INFO, DeviceIP) == 5, "DEVICE_INFO layout");
static_assert(offsetof(DEVICE_INFO, DeviceName) == 21, "DEVICE_INFO layout");
static_assert(offsetof(DEVICE_INFO, Username) == 54, "DEVICE_INFO layout");
static_assert(offsetof(DEVICE_INFO, Password) == 86, "DEVICE_INFO layout");
static_assert(offsetof(DEVICE_INFO, LoginHandle) == 344, "DEVICE_INFO layout");
static_assert(offsetof(DEVICE_INFO, Port) == 348, "DEVICE_INFO layout");
static_assert(offsetof(DEVICE_INFO, Domain) == 354, "DEVICE_INFO layout");
static_assert(offsetof(DEVICE_INFO, ServerPort) == 676, "DEVICE_INFO layout");
static_assert(offsetof(DEVICE_INFO, FlowCtrlValue) - offsetof(DEVICE_INFO, SerialNumber) == 66,
              "SerialNumber spans 66 bytes before FlowCtrlValue");
static_assert(offsetof(DEVICE_INFO, Channels) == 748, "DEVICE_INFO layout");
static_assert(offsetof(DEVICE_INFO, StartIP) == 34540, "DEVICE_INFO layout");
static_assert(offsetof(DEVICE_INFO, OsdUpdateTime) == 34548, "DEVICE_INFO layout");
static_assert(sizeof(DEVICE_INFO) == 34616, "DEVICE_INFO layout");

static_assert(offsetof(WEEKDAY_SCHEDULE, Weekday) == 4, "WEEKDAY_SCHEDULE layout");
static_assert(offsetof(WEEKDAY_SCHEDULE, TaskStartTime) == 6, "WEEKDAY_SCHEDULE layout");
static_assert(offsetof(WEEKDAY_SCHEDULE, Duration) == 12, "WEEKDAY_SCHEDULE layout");
static_assert(offsetof(WEEKDAY_SCHEDULE, FileStartTime) == 18, "WEEKDAY_SCHEDULE layout");
static_assert(offsetof(WEEKDAY_SCHEDULE, FileType) == 32, "WEEKDAY_SCHEDULE layout");
static_assert(sizeof(WEEKDAY_SCHEDULE) == 40, "WEEKDAY_SCHEDULE layout");

static_assert(offsetof(GROUP_INFO, GroupName) == 2, "GROUP_INFO layout");
static_assert(offsetof(GROUP_INFO, FilePath) == 35, "GROUP_INFO layout");
static_assert(offsetof(GROUP_INFO, Channels) == 164, "GROUP_INFO layout");
static_assert(offsetof(GROUP_INFO, Schedule) == 292, "GROUP_INFO layout");
static_assert(offsetof(GROUP_INFO, OrderIndex) == 612, "GROUP_INFO layout");
static_assert(sizeof(GROUP_INFO) == 624, "GROUP_INFO layout");

static_assert(offsetof(MANUAL_PLAN_INFO, FileStartTime) == 164, "MANUAL_PLAN_INFO layout");
static_assert(offsetof(MANUAL_PLAN_INFO, FileType) == 212, "MANUAL_PLAN_INFO layout");
static_assert(offsetof(MANUAL_PLAN_INFO, IsChange) == 220, "MANUAL_PLAN_INFO layout");
static_assert(offsetof(MANUAL_PLAN_INFO, OrderIndex) == 224, "MANUAL_PLAN_INFO layout");
static_assert(offsetof(MANUAL_PLAN_INFO, Channels) == 232, "MANUAL_PLAN_INFO layout");
static_assert(sizeof(MANUAL_PLAN_INFO) == 360, "MANUAL_PLAN_INFO layout");

static_assert(std::is_trivially_copyable<DEVICE_INFO>::value, "DEVICE_INFO is copied byte for byte");
static_assert(std::is_trivially_copyable<GROUP_INFO>::value, "GROUP_INFO is copied byte for byte");
static_assert(std::is_trivially_copyable<MANUAL_PLAN_INFO>::value, "MANUAL_PLAN_INFO is copied byte for byte");
static_assert(std::is_standard_layout<DEVICE_INFO>::value, "DEVICE_INFO has a fixed layout");
