/*
 * Formats dates and times as text for the database and splits moments in seconds into local
 * calendar parts, with localDate built on localParts so that both follow the same time zone.
 */
#include "database/DaoSupport.h"

#include <cstdio>
#include <ctime>

namespace dao {

std::string dateTimeText(const KVX_TIME &t)
{
    char text[96];
    std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", t.dwYear, t.dwMonth, t.dwDay,
                  t.dwHour, t.dwMinute, t.dwSecond);
    return text;
}

std::string dayText(const QDate &day)
{
    char text[64];
    std::snprintf(text, sizeof text, "%d-%02d-%02d 00:00:00", day.year(), day.month(), day.day());
    return text;
}

std::string timeOfDayText(int hour, int minute, int second)
{
    char text[48];
    std::snprintf(text, sizeof text, "%d:%d:%d", hour, minute, second);
    return text;
}

KVX_TIME localParts(int64_t seconds)
{
    KVX_TIME parts{};
    const std::time_t moment = static_cast<std::time_t>(seconds);
    std::tm local{};
    // A moment that cannot be converted gives parts that are all zero, which localDate turns into
    // an invalid QDate.
    if (!localtime_r(&moment, &local))
        return parts;
    // tm_year counts from 1900 and tm_mon from 0: 124 and 0 become 2024 and 1.
    parts.dwYear = local.tm_year + 1900;
    parts.dwMonth = local.tm_mon + 1;
    parts.dwDay = local.tm_mday;
    parts.dwHour = local.tm_hour;
    parts.dwMinute = local.tm_min;
    parts.dwSecond = local.tm_sec;
    return parts;
}

QDate localDate(int64_t seconds)
{
    const KVX_TIME parts = localParts(seconds);
    return QDate(parts.dwYear, parts.dwMonth, parts.dwDay);
}

} // namespace dao
