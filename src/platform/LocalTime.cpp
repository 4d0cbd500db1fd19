/*
 * Converts the current time to local time; tm counts years from 1900 and months from 0, so both
 * are shifted.
 */
#include "platform/LocalTime.h"

#include <ctime>

SystemTime GetLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    SystemTime t;
    t.Year = local.tm_year + 1900;
    t.Month = local.tm_mon + 1;
    t.Day = local.tm_mday;
    t.Hour = local.tm_hour;
    t.Minute = local.tm_min;
    t.Second = local.tm_sec;
    return t;
}
