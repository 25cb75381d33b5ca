// ProfilerUtils: the scripts' stopwatches for measuring the game while it runs. Named watches
// (BeginWatch / EndWatch) measure whole milliseconds and how the heap and the young collection
// count moved; a result comes back as a UWatchResult, optionally as an info line in the log
// (EndWatchPrint) or in the profiling log "<key>.log" of the log folder. WatchPerformance times one
// callback into "callback.log". A stack of up to 10 time records on real time (BeginRecordTime /
// EndRecordTime) closes newest first. Dump lists every loaded object by type with its memory
// (shown on the engine console in the editor only).
// The profiling files go through Log::LogToFile: a line reaches a file only when the scripts have
// set that file up as a log file; otherwise it is dropped.
// Guarded cases: EndRecordTime with no open record answers an empty text, keeps the position at
// 0 and warns; a watch key that would name a file outside the log folder (a path separator or
// "..") writes no file and warns (the result still comes back).
// Main thread only; the tables are process-wide (Clear drops them, for tests).
// Does not: force a collection, or sample anything between Begin and End.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/util/EnumUtils.h"

namespace angler {

struct UWatchInfo {
    int64_t memoryBefore = 0;
    int64_t memoryAfter = 0;
    int genBefore = 0;
    int genAfter = 0;
    void Reset() { *this = UWatchInfo{}; }
};

struct UWatchResult {
    float costMemory = 0;  // bytes
    float gcMemory = 0;    // young collections
    double costTime = 0;   // whole milliseconds
};

class ProfilerUtils {
public:
    static constexpr int kRecordCapacity = 10;
    static constexpr std::string_view kDefaultPerformanceLabel = "执行耗费时间:{0}s";

    static void BeginWatch(std::string_view key);
    template <NamedEnum E>
    static void BeginWatch(E key) {
        BeginWatch(Vmx::EnumUtils::ToText(key));
    }
    static void BeginRestart(std::string_view key);
    // customLogInfo: the line's label in the file (null or empty: the key).
    static UWatchResult EndWatch(std::string_view key,
                                 const std::optional<std::string>& customLogInfo = std::nullopt,
                                 bool writeToFile = false);
    template <NamedEnum E>
    static UWatchResult EndWatch(E key) {
        return EndWatch(Vmx::EnumUtils::ToText(key));
    }
    static UWatchResult EndWatchPrint(std::string_view key, std::string_view styleStr = {},
                                      const std::optional<std::string>& customLogInfo = std::nullopt,
                                      bool writeToFile = false);
    static void WatchPerformance(std::string_view outputStr, const std::function<void()>& callback);
    static void WatchPerformance(const std::function<void()>& callback) {
        WatchPerformance(kDefaultPerformanceLabel, callback);
    }

    static void BeginRecordTime(std::string_view key);
    static std::string EndRecordTime(bool printLog = true);
    static int recordPos();

    static void BeginSample(std::string_view /*strName*/) {}
    // The listing text (also written to the engine console when running in the editor).
    static std::string Dump();

    // "HH:MM:SS.mmm" of a span in milliseconds (whole hours, not limited to 24).
    static std::string ConvertMillisecondsToTimeString(double milliseconds);
    // True when `key` can name a file in the log folder (no separator, no "..", not empty).
    static bool IsSafeWatchFileKey(std::string_view key);

    // Tests: every watch and record dropped.
    static void Clear();
};

}  // namespace angler
