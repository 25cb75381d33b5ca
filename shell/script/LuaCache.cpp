// LuaCache: lookup, the load-type question, reading and splitting a packed Lua file.
#include "shell/script/LuaCache.h"

#include <unordered_map>

#include "engine/core/Debug.h"
#include "foundation/binary/LzmaContainer.h"
#include "foundation/crypto/Envelope.h"
#include "foundation/net/WebRequestUtility.h"
#include "shell/config/ResourceLoaderConfig.h"
#include "shell/script/PackedLuaFile.h"
#include "shell/script/ResourceLoadType.h"

namespace angler {

namespace {

struct FolderState {
    std::string fullPath;
    std::string firstKey;  // empty when the file held no records
};

struct CacheState {
    CacheState() { dictCustomCache.reserve(1024); }
    std::unordered_map<std::string, std::vector<uint8_t>> dictCustomCache;
    std::unordered_map<std::string, FolderState> unpacked;  // folder -> what its split found
    LuaCache::FileReader reader;
    uint64_t maxPackedSize = LuaCache::kDefaultMaxPackedSize;
    size_t fileReads = 0;
};

CacheState& S() {
    static CacheState s;
    return s;
}

// The default reader: the web-request utility's synchronous byte read, which reads package files
// too (a plain path becomes a "file://" address).
bool ReadWithWebRequest(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    WebRequestUtility::BytesResult r = WebRequestUtility::GetBytes(path);
    if (r.error) {
        error = r.error->empty() ? std::string("unknown error") : *r.error;
        return false;
    }
    if (r.bytes) bytes = std::move(*r.bytes);
    return true;
}

const std::vector<uint8_t>* Find(const std::string& key) {
    auto it = S().dictCustomCache.find(key);
    return it == S().dictCustomCache.end() ? nullptr : &it->second;
}

}  // namespace

const std::vector<uint8_t>* LuaCache::Get(const std::string& strLuaName) {
    CacheState& s = S();
    if (const auto* hit = Find(strLuaName)) return hit;

    size_t dot = strLuaName.find('.');
    if (dot == std::string::npos || dot == 0) return nullptr;  // no folder: the packed files cannot hold it
    const std::string folder = strLuaName.substr(0, dot);

    // Already split: the file does not hold the module. Answer as a second split would.
    if (auto it = s.unpacked.find(folder); it != s.unpacked.end()) {
        if (!it->second.firstKey.empty()) {
            engine::Debug::LogWarning("[LuaCache:Get] Parse " + it->second.fullPath + " error, key:" +
                                      it->second.firstKey + " already exists!!!");
        }
        return nullptr;
    }

    const std::string relative = folder + "/" + std::string(PackedLuaFile::kFileName);
    int loadType = ResourceLoadType::Get(relative);
    if (loadType == -1) {
        engine::Debug::LogWarning("Lua File " + relative + " not exists!!!");
        return nullptr;
    }
    const std::string& root =
        loadType == 0 ? ResourceLoaderConfig::StreamingSrcPath() : ResourceLoaderConfig::LocalSrcPath();
    const std::string fullPath = root + "/" + relative;

    std::vector<uint8_t> file;
    std::string error;
    ++s.fileReads;
    bool read = s.reader ? s.reader(fullPath, file, error) : ReadWithWebRequest(fullPath, file, error);
    if (!read || !error.empty()) {
        engine::Debug::LogWarning("[LuaCache:Get] can't find " + strLuaName + ", load " + fullPath + " error!!! " +
                                  (error.empty() ? std::string("unknown error") : error));
        return nullptr;
    }
    if (file.empty()) {
        engine::Debug::LogWarning("[LuaCache:Get] load " + fullPath + " error 1!!!");
        return nullptr;
    }
    if (file.size() > s.maxPackedSize) {
        engine::Debug::LogWarning("[LuaCache:Get] load " + fullPath + " error!!! file of " +
                                  std::to_string(file.size()) + " bytes is above the limit");
        return nullptr;
    }

    auto plain = Envelope::Open(file, PackedLuaFile::kKeyName, true);
    file.clear();
    file.shrink_to_fit();
    if (!plain) {
        engine::Debug::LogWarning("[LuaCache:Get] Decrypt " + fullPath + " error!!! (wrong key or damaged data)");
        return nullptr;
    }
    if (plain->size() >= Utility::kLzmaHeaderSize) {
        uint64_t declared = 0;
        for (int i = 0; i < 8; ++i) declared |= uint64_t((*plain)[5 + i]) << (8 * i);
        if (declared > s.maxPackedSize) {
            engine::Debug::LogWarning("[LuaCache:Get] Decompress " + fullPath + " error!!!");
            engine::Debug::LogWarning("[LuaCache:Get] declared size " + std::to_string(declared) +
                                      " is above the limit of " + std::to_string(s.maxPackedSize));
            return nullptr;
        }
    }
    std::vector<uint8_t> data;
    bool decompressed = false;
    try {
        decompressed = Utility::Decompress(*plain, data);
    } catch (const std::exception& e) {
        engine::Debug::LogWarning("[LuaCache:Get] Decompress " + fullPath + " error!!!");
        engine::Debug::LogWarning(std::string("[LuaCache:Get] ") + e.what());
        return nullptr;
    }
    if (!decompressed) {
        engine::Debug::LogWarning("[LuaCache:Get] Decompress " + fullPath + " error!!!");
        return nullptr;
    }

    std::string firstKey;
    bool duplicate = false;
    auto result = PackedLuaFile::ParseRecords(data, [&](std::string_view name, std::span<const uint8_t> content) {
        std::string key = folder + "." + std::string(name);
        if (firstKey.empty()) firstKey = key;
        if (s.dictCustomCache.count(key) != 0) {
            engine::Debug::LogWarning("[LuaCache:Get] Parse " + fullPath + " error, key:" + key + " already exists!!!");
            duplicate = true;
            return false;
        }
        s.dictCustomCache.emplace(std::move(key), std::vector<uint8_t>(content.begin(), content.end()));
        return true;
    });
    if (result.status == PackedLuaFile::ParseStatus::Truncated) {
        engine::Debug::LogWarning("[LuaCache:Get] Parse " + fullPath + " error!!! truncated record at byte " +
                                  std::to_string(result.offset));
        // With records cached, reading the file again could only stop at its first record.
        if (!firstKey.empty()) s.unpacked[folder] = FolderState{fullPath, firstKey};
        return Find(strLuaName);
    }
    s.unpacked[folder] = FolderState{fullPath, firstKey};
    if (duplicate) return nullptr;
    return Find(strLuaName);
}

bool LuaCache::ContainsKey(const std::string& strLuaName) { return S().dictCustomCache.count(strLuaName) != 0; }

void LuaCache::Clear() {
    S().dictCustomCache.clear();
    S().unpacked.clear();
}

void LuaCache::SetFileReader(FileReader reader) { S().reader = std::move(reader); }
uint64_t LuaCache::MaxPackedSize() { return S().maxPackedSize; }
void LuaCache::SetMaxPackedSize(uint64_t bytes) { S().maxPackedSize = bytes; }
size_t LuaCache::Count() { return S().dictCustomCache.size(); }
size_t LuaCache::FileReads() { return S().fileReads; }

}  // namespace angler
