// DownloadDef: the settings of the multi-channel downloader (read at every use, writable by the host)
// and its two small helpers, the MD5 of a stream and the size text. DownloadLog: the downloader's
// log lines. Worker threads of the downloader (one ordered chunk writer, a few MD5 hashers).
// Does not: download anything itself (DownloaderManager does).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace angler::DownloadUtils {

struct DownloadDef {
    static inline int32_t MAX_CHANNEL_COUNT_LIMIT = 8;
    static inline float STATISTICS_DOWNLOAD_SPEED_INTERVAL = 1.0f;
    static inline float TASK_HYSTERESIS_CHECK_INTERVAL = 6.0f;
    static inline int32_t TASK_HYSTERESIS_CHECK_BYTES = 10240;
    // A running transfer that receives nothing for this long fails as a connection error.
    static inline float IDLE_TIMEOUT_SECONDS = 30.0f;
    // Watchdog restarts one transfer may take in a row before it fails instead.
    static inline int32_t MAX_STALL_RESTARTS = 3;

    // Real time in seconds since start-up (unscaled, unpaused); the engine's clock unless replaced.
    static double Now();
    static void SetClock(std::function<double()> clock);  // empty: the engine's clock again

    // 32 lower-case hex digits of the MD5 of the whole file, read from position 0. Throws
    // std::runtime_error on a read error.
    static std::string GetMD5HashFromStream(std::FILE* stream);
    static std::string GetMD5HashFromBytes(const uint8_t* data, size_t size);
    static std::string FormatDateSize(float size, int decimals = 2);
};

struct DownloadLog {
    static void LogInfo(std::string_view message);
    static void LogWarn(std::string_view message);
    static void LogError(std::string_view message);
};

// Background work of the downloader. Writes run on one thread in queue order; hashes on a few
// threads. Each job's follow-up is posted to the main thread by the job itself.
class DownloadWorkers {
public:
    static void Write(std::function<void()> job);
    static void Hash(std::function<void()> job);
};

}  // namespace angler::DownloadUtils
