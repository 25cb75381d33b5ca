// DateTime: conversion from the system clock through the C library's local/UTC calendars.
#include "foundation/util/DateTime.h"

#include <ctime>

namespace angler {

DateTime DateTime::FromTimePoint(std::chrono::system_clock::time_point tp, bool local) {
    using namespace std::chrono;
    auto since = tp.time_since_epoch();
    auto secs = floor<seconds>(since);
    auto frac = duration_cast<nanoseconds>(since - secs).count() / 100;
    std::time_t t = static_cast<std::time_t>(secs.count());
    // The calendar of the last second seen is kept per thread: log entries are stamped at high
    // rates, and the C library's local-time conversion takes a process-wide lock.
    struct Cache {
        std::time_t t = -1;
        std::tm tm{};
    };
    thread_local Cache localCache, utcCache;
    Cache& cache = local ? localCache : utcCache;
    if (cache.t != t) {
        if (local) {
            localtime_r(&t, &cache.tm);
        } else {
            gmtime_r(&t, &cache.tm);
        }
        cache.t = t;
    }
    const std::tm& tm = cache.tm;
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,   tm.tm_hour,
                    tm.tm_min,         tm.tm_sec,     static_cast<int32_t>(frac)};
}

DateTime DateTime::Now() { return FromTimePoint(std::chrono::system_clock::now(), true); }
DateTime DateTime::UtcNow() { return FromTimePoint(std::chrono::system_clock::now(), false); }

int32_t DateTime::DayOfWeek() const {
    // Sakamoto's method on the proleptic Gregorian calendar.
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    int y = year;
    if (month < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[(month - 1) % 12] + day) % 7;
}

}  // namespace angler
