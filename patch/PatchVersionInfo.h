// PatchVersionInfo and BundleInfo: one resource list of the patch system (the server's version list,
// the in-package and the persistent resource list) and one entry of it, with the three file forms:
//   V0  envelope (VERSION_PASS) > LZMA container > 32-bit LE byte count > tab-separated UTF-8 text
//   V1  7-bit binary; MD5 and hash only as their StringHash integers
//   V2  V1 plus a format number, a 4-byte name key, XOR-scrambled names and a resource type
//
// Reading is defensive: every count, length and size is checked against the bytes that remain, a
// 32-bit 7-bit integer ends after 5 bytes, nothing is pre-sized from a count in the file, a V0
// container that declares more than 64 MiB of text is refused before unpacking, and a resource name
// that is empty, absolute, has an empty, "." or ".." segment, '\', ':' or a control character is
// skipped with a log line (a list from a server cannot name a file outside the resource root).
// Writing goes to a temporary file in the same folder, flushed and renamed over the old file, so a
// failed or interrupted save always leaves the previous list whole.
// Main thread, except the pure byte forms (ToBytes*, ParseBytes on a list nobody else touches) and
// the finishing step of a snapshot (SnapshotFor), which owns its copy.
// Does not: download, compare lists with the server (the update mode does).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace angler {

// The 32-bit hash behind IntMd5 and IntHash, over the text's UTF-16 code units (to the first 0).
int32_t StringHash(std::string_view utf8);

struct BundleInfo {
    int64_t SizeBytes = 0;
    std::string Hash;
    int32_t IntHash = 0;
    std::string CRC;
    std::string Md5;
    int32_t IntMd5 = 0;
    std::string ResourceName;
    int32_t ResourceType = 0;
    int32_t BranchVersion = 0;
    int32_t BranchPackage = 0;
    int32_t LoadType = 0;
    int32_t PackByApp = 0;
    bool IsDone = true;

    // "{base}{major}.{branch}/{name}" (with "?{ticks}" when DownloadSystem::IsAddNowTick).
    std::string ResourceDownloadUrl() const;
    // StreamingSrcPath + "/" + name and LocalSrcPath + "/" + name, computed once and kept.
    const std::string& GetStreamingLoadPath() const;
    const std::string& GetCacheLoadPath() const;

private:
    mutable std::optional<std::string> streamingPath_;
    mutable std::optional<std::string> cachePath_;
};

using BundleInfoPtr = std::shared_ptr<BundleInfo>;

// Entries by trimmed name, iterated in insertion order (a replaced entry keeps its place).
class BundleInfoMap {
public:
    BundleInfoMap() { index_.reserve(4096); }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    BundleInfoPtr Find(std::string_view key) const;
    const BundleInfo* Peek(std::string_view key) const;  // no reference count traffic
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    bool TryAdd(const std::string& key, BundleInfoPtr info);  // false for a name already listed
    void Set(const std::string& key, BundleInfoPtr info);     // replace in place, or append
    bool Remove(std::string_view key);
    void Clear();
    // Calls fn(key, entry) in order.
    template <class Fn>
    void ForEach(Fn&& fn) const {
        for (const auto& slot : slots_)
            if (slot.second) fn(slot.first, slot.second);
    }
    std::vector<std::string> Keys() const;
    // Changes with every add, replace, removal and clear, and differs between any two maps that
    // were changed apart: equal stamps mean the same entries (work done on a copy of them is valid).
    uint64_t Stamp() const { return stamp_; }
    // Room for `entries` without growing (a growing index rehashes every name at once).
    void Reserve(size_t entries);

private:
    void Touch();
    // Lookups by string_view without building a string (GetLoadType runs for every resource load).
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::vector<std::pair<std::string, BundleInfoPtr>> slots_;  // removed slots hold null
    std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> index_;
    size_t count_ = 0;
    uint64_t stamp_ = 0;
};

class PatchVersionInfo {
public:
    static constexpr std::string_view VERSION_PASS = "verlist";
    static constexpr size_t KeyLength = 4;

    int32_t VersionFileFormat = 0;
    int32_t Version = 0;
    int32_t BranchVersion = 0;
    int64_t TotalSize = 0;
    int32_t SoVersion = 0;
    BundleInfoMap BundleInfoDict;

    bool IsDirty() const { return dirty_; }
    void SetIsDirty(bool dirty) { dirty_ = dirty; }
    std::string ToString() const;  // "{Version}.{BranchVersion}"

    const std::optional<std::array<uint8_t, KeyLength>>& KeyBytes() const { return keyBytes_; }
    void SetKeyBytes(std::optional<std::array<uint8_t, KeyLength>> key) { keyBytes_ = key; }

    // forceVerNo 2: V2, 1: V1, -1: the format of DovAsset::VersionFileFormat, anything else: V0.
    bool ParseBytes(std::span<const uint8_t> bytes, int forceVerNo);
    bool ParseBytes_V0(std::span<const uint8_t> bytes);
    bool ParseBytes_V1(std::span<const uint8_t> bytes);
    bool ParseBytes_V2(std::span<const uint8_t> bytes);

    // Whole-file byte forms (the writers below use them). Throw std::runtime_error on a list that
    // cannot be written (a V2 name over 255 bytes). ToBytes_V2 creates the key when there is none.
    std::vector<uint8_t> ToBytes_V0() const;
    static std::vector<uint8_t> SealText_V0(std::string_view text);  // layers 1 to 3 around the text
    std::string ToText_V0() const;  // layer 4 of V0, already trimmed
    std::vector<uint8_t> ToBytes_V1() const;
    std::vector<uint8_t> ToBytes_V2();

    // A copy of the list in the file form of a format (V0: its text; V1, V2: the bytes), taken now,
    // and the step that turns it into the file's bytes, to run on any thread (V0: LZMA and envelope).
    // Throws like ToBytes_*; does not look at or change IsDirty.
    std::function<std::vector<uint8_t>()> SnapshotFor(int versionFileType);

    // The writers' log lines: info after a save, error (followed by the reason) after a failed one.
    static constexpr const char* kSavedLine = "本地版本最新信息已保存到文件";
    static constexpr const char* kSaveFailedLine = "保存版本信息失败：";

    // Write when IsDirty; IsDirty cleared on success. The reason of a failed write (also logged),
    // none when saved or when there was nothing to save.
    std::optional<std::string> SaveFile(const std::string& savePath);
    std::optional<std::string> SaveFile_V1(const std::string& savePath);
    std::optional<std::string> SaveFile_V2(const std::string& savePath);
    // The writer of a format (Default/other: V0).
    std::optional<std::string> SaveFileAs(int versionFileType, const std::string& savePath);

    // Marks local entries for refresh after a major version change of the server list.
    void FoundMajorVersionLocalClear(const PatchVersionInfo& serVersionInfo);

    // A readable dump of any list (header and one tab-separated line per entry).
    std::string DumpText() const;

private:
    bool AddParsed(BundleInfoPtr info, std::string* error);
    bool ParseBinary(std::span<const uint8_t> bytes, bool v2);
    std::vector<uint8_t> ToBytesBinary(bool v2, const std::array<uint8_t, KeyLength>* key) const;
    std::optional<std::string> WriteWith(const std::string& savePath, int form);

    bool dirty_ = false;
    std::optional<std::array<uint8_t, KeyLength>> keyBytes_;
};

// Whitespace trim used for names and V0 lines.
std::string_view TrimView(std::string_view text);

}  // namespace angler
