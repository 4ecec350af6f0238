/*
 * Compares plan records field by field, moves names in and out of their fixed-width field through
 * DeviceFields, and searches and sorts a plan's channel pairs. The helpers in the unnamed
 * namespace serve the two samePlan overloads. Each PLAN_CHANNEL pointer taken here must point at a
 * full array of MAX_GROUP_CHANNEL_NUM pairs, because the functions run up to that bound without
 * being given a length.
 */
#include "plan/PlanRecords.h"

#include "device/DeviceFields.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace PlanRecords {

namespace {

bool sameTime(const SCHEDULE_TIME &a, const SCHEDULE_TIME &b)
{
    return a.Hour == b.Hour && a.Minute == b.Minute && a.Second == b.Second;
}

bool sameTime(const KVX_TIME &a, const KVX_TIME &b)
{
    return a.dwYear == b.dwYear && a.dwMonth == b.dwMonth && a.dwDay == b.dwDay && a.dwHour == b.dwHour
           && a.dwMinute == b.dwMinute && a.dwSecond == b.dwSecond;
}

bool sameRow(const WEEKDAY_SCHEDULE &a, const WEEKDAY_SCHEDULE &b)
{
    return a.GroupID == b.GroupID && a.IsEanbel == b.IsEanbel && a.Weekday == b.Weekday
           && sameTime(a.TaskStartTime, b.TaskStartTime) && a.Duration == b.Duration && a.FileDate == b.FileDate
           && sameTime(a.FileStartTime, b.FileStartTime) && sameTime(a.FileEndTime, b.FileEndTime)
           && a.FileType == b.FileType && a.StreamType == b.StreamType;
}

// The whole width is compared, including bytes after the terminator, so two fields with equal text
// but different leftovers count as different. The array reference keeps N; a plain pointer would
// lose the width.
template <size_t N>
bool sameField(const char (&a)[N], const char (&b)[N])
{
    return std::memcmp(a, b, N) == 0;
}

// Position matters: the same channels held in another order count as a difference.
bool samePairs(const PLAN_CHANNEL *a, const PLAN_CHANNEL *b)
{
    for (int i = 0; i < MAX_GROUP_CHANNEL_NUM; ++i)
        if (a[i].DeviceID != b[i].DeviceID || a[i].CameraIndex != b[i].CameraIndex)
            return false;
    return true;
}

} // namespace

QByteArray storedName(const QString &name)
{
    return DeviceFields::localBytes(name, kNameWidth);
}

void setName(char *field, const QString &name)
{
    DeviceFields::setLocal(field, kNameWidth, name);
}

QString nameText(const char *field)
{
    return DeviceFields::local(field, kNameWidth);
}

bool samePlan(const GROUP_INFO &a, const GROUP_INFO &b)
{
    if (a.IsUsed != b.IsUsed || a.Reserved != b.Reserved || !sameField(a.GroupName, b.GroupName)
        || !sameField(a.FilePath, b.FilePath) || !samePairs(a.Channels, b.Channels) || a.OrderIndex != b.OrderIndex
        || a.State != b.State || a.StreamType != b.StreamType)
        return false;
    for (int r = 0; r < WEEKDAY_SCHEDULE_NUM; ++r)
        if (!sameRow(a.Schedule[r], b.Schedule[r]))
            return false;
    return true;
}

bool samePlan(const MANUAL_PLAN_INFO &a, const MANUAL_PLAN_INFO &b)
{
    return sameField(a.GroupName, b.GroupName) && sameField(a.FilePath, b.FilePath)
           && sameTime(a.FileStartTime, b.FileStartTime) && sameTime(a.FileEndTime, b.FileEndTime)
           && a.FileType == b.FileType && a.StreamType == b.StreamType && a.IsChange == b.IsChange
           && a.OrderIndex == b.OrderIndex && a.State == b.State && samePairs(a.Channels, b.Channels);
}

bool hasChannel(const PLAN_CHANNEL *pairs)
{
    return std::any_of(pairs, pairs + MAX_GROUP_CHANNEL_NUM, holdsChannel);
}

// Only the device slot decides. A pair (3, -1) is therefore not free here, yet holdsChannel does
// not count it as a channel either.
int firstFreePair(const PLAN_CHANNEL *pairs)
{
    for (int i = 0; i < MAX_GROUP_CHANNEL_NUM; ++i)
        if (pairs[i].DeviceID == -1)
            return i;
    return -1;
}

void sortChannels(PLAN_CHANNEL *pairs)
{
    const int end = firstFreePair(pairs);
    // Without a free pair the whole array is sorted. With device slots 5, 2, -1, 1 the end is 2,
    // giving 2, 5, -1, 1: the pair behind the gap stays where it is.
    std::sort(pairs, pairs + (end < 0 ? MAX_GROUP_CHANNEL_NUM : end), [](const PLAN_CHANNEL &a, const PLAN_CHANNEL &b) {
        return std::tie(a.DeviceID, a.CameraIndex) < std::tie(b.DeviceID, b.CameraIndex);
    });
}

} // namespace PlanRecords
