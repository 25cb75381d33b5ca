// LuaCache: Lua modules served out of the packed Lua files, one "config.bytes" per top-level
// resource folder (format in PackedLuaFile.h). The first request for a module of a folder reads,
// deciphers, decompresses and splits that folder's whole file; every module of it is then a map
// lookup. Entries are only added by unpacking and only removed all at once by Clear (the launch
// stage and a soft restart), so modules unpacked in the updater stage serve the game stage.
//
// Where the file lies comes from the load-type question (ResourceLoadType): 0 under
// ResourceLoaderConfig::StreamingSrcPath, any other value under LocalSrcPath, -1 not listed.
// Every failure is a warning in the engine log and a none result; the module loaders then try their
// other source. Beyond the plain lookup:
//   - a file or a declared decompressed size above MaxPackedSize() is refused with a warning;
//   - a truncated or malformed record stops the split with a warning (records before it stay);
//   - a folder whose file was split is remembered, so asking for a module the file does not hold
//     answers none (with the same "already exists!!!" warning a second split would give) without
//     reading and deciphering the whole file again.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace angler {

class LuaCache {
public:
    // The module's bytes, or nullptr. The pointer stays valid until Clear; callers must not change
    // the bytes. strLuaName is dotted: "folder.sub.module".
    static const std::vector<uint8_t>* Get(const std::string& strLuaName);
    static bool ContainsKey(const std::string& strLuaName);
    static void Clear();

    // Reads a whole file: true with the bytes, or false with an error text.
    using FileReader = std::function<bool(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)>;
    // The reader the cache uses (default: WebRequestUtility::GetBytes, synchronous).
    static void SetFileReader(FileReader reader);

    static constexpr uint64_t kDefaultMaxPackedSize = uint64_t{256} << 20;
    static uint64_t MaxPackedSize();
    static void SetMaxPackedSize(uint64_t bytes);

    static size_t Count();
    static size_t FileReads();  // packed files read since the process started (diagnostics, tests)
};

}  // namespace angler
