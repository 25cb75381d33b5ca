// Fuzz target: the cache record reader ("Sandbox/CacheData.bytes", CacheData::LoadCache). Any bytes
// must read as a record or as a new one (-1), never a crash or an exception out of the reader.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/core/Application.h"
#include "fuzz/FuzzSupport.h"
#include "patch/CacheData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLogs();
    static const bool pointed = (engine::Application::SetPersistentDataPath(fuzz::Folder().string()), true);
    (void)pointed;
    fuzz::WriteFile(angler::CacheData::GetCacheDataFilePath(), std::span<const uint8_t>(data, size));
    (void)angler::CacheData::LoadCache();
    return 0;
}
