// CacheData: the record of which application version the cached (persistent) resources belong to,
// kept as {"CacheAppVersion":N} in "Sandbox/CacheData.bytes" of the persistent data folder.
// SandboxHelper: the paths under that "Sandbox" folder and its deletion helpers.
// The record is replaced atomically (AtomicFile: temporary file, flush, rename), so a kill during the write
// leaves the previous record. A missing or unreadable record reads as a new one (-1).
// Main thread (the background write runs on ListSaveWorker). Does not: decide what a version change means (the update mode does).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace angler {

struct CacheData {
    int32_t CacheAppVersion = -1;

    static std::string GetCacheDataFilePath();
    // Waits (bounded) for a background write of the record first, so it reads the latest record.
    static CacheData LoadCache();
    // The reason (also logged) when the file could not be written; the old record then stays.
    // Waits (bounded) for a background write of the record first.
    static std::optional<std::string> UpdateCache(int32_t appVersion);
    // The same write on the list-save worker; a failure is logged at the tick that collects it
    // (the next start then finds the old record and writes it again).
    static void UpdateCacheInBackground(int32_t appVersion);
};

class SandboxHelper {
public:
    static constexpr const char* SandboxFolderName = "Sandbox";
    static constexpr const char* CacheFolderName = "CacheFiles";
    static std::string GetSandboxPath();
    static std::string GetCacheFolderPath();
    static std::string MakeCacheFilePath(const std::string& fileName);
    static void DeleteCacheFolder();
    static void DeleteSandbox();
};

}  // namespace angler
