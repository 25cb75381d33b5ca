// DateTime: a calendar date and clock time as the log and the formatter see it (local or UTC,
// 100-ns fraction). Only what formatting and the daily log file name need: no arithmetic beyond
// the day of the week, no time zones beyond "local" and "UTC".
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>

namespace angler {

struct DateTime {
    int32_t year = 1;
    int32_t month = 1;   // 1..12
    int32_t day = 1;     // 1..31
    int32_t hour = 0;    // 0..23
    int32_t minute = 0;  // 0..59
    int32_t second = 0;  // 0..59
    int32_t ticks = 0;   // 100-ns units within the second, 0..9,999,999

    static DateTime Now();     // local time
    static DateTime UtcNow();
    static DateTime FromTimePoint(std::chrono::system_clock::time_point tp, bool local);
    static DateTime Make(int32_t y, int32_t mo, int32_t d, int32_t h = 0, int32_t mi = 0, int32_t s = 0,
                         int32_t ms = 0) {
        return DateTime{y, mo, d, h, mi, s, ms * 10000};
    }

    int32_t Millisecond() const { return ticks / 10000; }
    // 0 = Sunday .. 6 = Saturday.
    int32_t DayOfWeek() const;

    auto operator<=>(const DateTime&) const = default;
};

}  // namespace angler
