#pragma once
// A schedule row's times of day as QTime and back, and the length of a
// backup window, for the schedule tables of both builds.

#include "records/record_parts.h"

#include <QTime>

#include <cstdint>

inline QTime timeOf(const SCHEDULE_TIME& t)
{
    return QTime(t.Hour, t.Minute, t.Second);
}

inline SCHEDULE_TIME scheduleTime(const QTime& t)
{
    return SCHEDULE_TIME{static_cast<int16_t>(t.hour()), static_cast<int16_t>(t.minute()),
                         static_cast<int16_t>(t.second())};
}

// The seconds from start to end, 0 to 86399: an end earlier on the clock
// lies on the next day.
inline int32_t windowSeconds(const QTime& start, const QTime& end)
{
    const int seconds = start.secsTo(end);
    return seconds < 0 ? seconds + 86400 : seconds;
}
