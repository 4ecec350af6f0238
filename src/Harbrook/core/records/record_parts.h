#pragma once
// Parts that the records of both builds share: the capacities of the data
// store, the address modes, a plan's channel pair and a schedule time, the
// operation-log row, and the clearing of a record. Each build's records
// header includes this one and lays its own records out around these parts.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace records_detail {
template <typename T>
inline void clearRecord(T *record)
{
    static_assert(std::is_trivially_copyable<T>::value, "records are plain byte blocks");
    std::memset(static_cast<void *>(record), 0, sizeof(T));
}
} // namespace records_detail

// Capacities of the data store.
enum : int {
    MAX_DEVICE_NUM = 1024,
    MAX_CHANNEL_NUM = 64,
    MAX_GROUP_NUM = 32,
    MAX_MANUAL_PLAN_NUM = 32,
    MAX_GROUP_CHANNEL_NUM = 32,
    WEEKDAY_SCHEDULE_NUM = 8,
};

// True for a device slot (0..1023) and a plan slot (0..31).
inline bool isDeviceSlot(int slot)
{
    return slot >= 0 && slot < MAX_DEVICE_NUM;
}
inline bool isPlanSlot(int slot)
{
    return slot >= 0 && slot < MAX_GROUP_NUM;
}

// Address modes of DEVICE_INFO::ConnectMode.
enum : uint16_t {
    CONNECT_MODE_IP = 0,
    CONNECT_MODE_DOMAIN = 1,
    CONNECT_MODE_RESOLVE_SERVER = 2,
};

// One channel of a plan; (-1, -1) marks a free entry.
struct PLAN_CHANNEL {
    int16_t DeviceID;
    int16_t CameraIndex;

    PLAN_CHANNEL() : DeviceID(-1), CameraIndex(-1) {}
    PLAN_CHANNEL(int16_t device, int16_t camera) : DeviceID(device), CameraIndex(camera) {}
    bool isFree() const { return DeviceID == -1 && CameraIndex == -1; }
};

// A time of day inside a schedule row.
struct SCHEDULE_TIME {
    int16_t Hour;
    int16_t Minute;
    int16_t Second;
};

static_assert(sizeof(PLAN_CHANNEL) == 4, "PLAN_CHANNEL layout");
static_assert(sizeof(SCHEDULE_TIME) == 6, "SCHEDULE_TIME layout");

// One operation-log row.
struct LOG_INFO {
    int32_t Id;                   // not stored; -1
    int64_t LogTime;              // seconds since 1970
    int32_t LogType;              // 1 operation, 2 exception
    int32_t LogSubType;
    char LogContents[200];        // local 8-bit

    LOG_INFO()
    {
        records_detail::clearRecord(this);
        Id = -1;
        LogTime = 0;
        LogType = -1;
        LogSubType = -1;
    }
};

static_assert(offsetof(LOG_INFO, LogTime) == 8, "LOG_INFO layout");
static_assert(offsetof(LOG_INFO, LogContents) == 24, "LOG_INFO layout");
static_assert(sizeof(LOG_INFO) == 224, "LOG_INFO layout");
