#pragma once
// Date-and-time record of the device SDK: six signed 32-bit integers.
#include <cstdint>

struct KVX_TIME {
    int32_t dwYear;
    int32_t dwMonth;
    int32_t dwDay;
    int32_t dwHour;
    int32_t dwMinute;
    int32_t dwSecond;
};
static_assert(sizeof(KVX_TIME) == 24, "KVX_TIME is six 32-bit integers");
