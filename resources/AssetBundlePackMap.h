// The pack map ("<game>/res/pak/AbPackMap.bytes", plain): which pack file holds a bundle and at
// which byte offset. Form: 4-byte name key; pack count (7-bit) and pack names (scrambled strings);
// entry count (7-bit) and entries: pack number (7-bit), offset (7-bit 64-bit), bundle name
// (scrambled). Counts are checked against the bytes that remain (each element takes at least one
// byte) and nothing is pre-sized from them. Load reads the file through the load-type question and
// WebRequestUtility::GetBytes; ParseBytes keeps whatever it filled before a failure.
// Write is our own writer for respack (the reader's exact inverse). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace angler {

struct AbPackInfo {
    std::string Name;
    std::vector<std::string> AbNames;
};

struct PackAbInfo {
    int32_t PackNo = 0;
    int64_t Offset = 0;
};

class AssetBundlePackMap {
public:
    // An empty map; the bool form loads at once when asked. Two constructors, so a program that only
    // parses and writes maps (respack) links no loading code.
    AssetBundlePackMap() = default;
    explicit AssetBundlePackMap(bool isAutoLoad);

    void Load();
    bool ParseBytes(std::span<const uint8_t> bytes);

    const PackAbInfo* GetPackAbInfo(const std::string& bundleName) const;
    std::string GetAbPackName(int32_t packNo) const;
    const AbPackInfo* GetAbPackInfo(const std::string& bundleName) const;
    const std::vector<std::string>* GetAbNamesByAb(const std::string& bundleName) const;
    const std::vector<std::string>* GetAbNamesByPack(const std::string& packName) const;
    // Resource type 1: every bundle of the pack named in name; otherwise the one bundle.
    void UnloadAssetBundle(const std::string& name, int resourceType, bool release);
    // The text listing, written through AtomicFile into an existing folder. False with *error (when
    // given) on a failure; an empty map is also logged.
    bool SaveToTxtFile(const std::string& path, std::string* error = nullptr) const;

    // Our writer: packs in number order, entries in the order given (AbNames of each pack first to
    // last, pack by pack). key is the 4-byte name key.
    std::vector<uint8_t> Write(std::array<uint8_t, 4> key) const;
    // Builder for the writer: adds a pack (returns its number) and a bundle entry.
    int32_t AddPack(const std::string& name);
    bool AddEntry(const std::string& bundleName, int32_t packNo, int64_t offset);

    bool loaded() const { return hasPacks_; }
    std::vector<AbPackInfo>& AbPackInfos() { return packs_; }
    const std::vector<AbPackInfo>& AbPackInfos() const { return packs_; }
    std::unordered_map<std::string, PackAbInfo>& PackAbInfosDic() { return entries_; }
    const std::unordered_map<std::string, PackAbInfo>& PackAbInfosDic() const { return entries_; }

    static std::string RelativePath();  // game folder + "/res/pak/AbPackMap.bytes"

private:
    std::vector<AbPackInfo> packs_;
    std::unordered_map<std::string, PackAbInfo> entries_;
    bool hasPacks_ = false;
};

}  // namespace angler
