// Pack map reader, lookups, text listing and our writer (see AssetBundlePackMap.h).
#include "resources/AssetBundlePackMap.h"

#include <sstream>

#include "foundation/binary/BinaryErrors.h"
#include "foundation/binary/BinaryExtension.h"
#include "foundation/log/Log.h"
#include "foundation/net/WebRequestUtility.h"
#include "foundation/util/AtomicFile.h"
#include "foundation/util/WholeFile.h"
#include "resources/AssetBundleLoader.h"
#include "resources/ResourceLoaderConfig.h"
#include "shell/EnvHelper.h"
#include "shell/script/ResourceLoadType.h"

namespace angler {

// Keeps two linked views of the pack map: a list of packs, each with its bundle names, and a hash
// from bundle name to pack number and offset. Load feeds ParseBytes, which fills both views, as
// AddPack and AddEntry do for a map built by hand. Lookups go from a bundle name to its entry and
// from there to the pack by index, while Write walks the pack lists and fetches each entry from
// the hash. The two views must therefore agree: a name in a pack's list needs an entry carrying
// that pack's number. A separate flag tells a map that was never filled from one that has no
// packs.
AssetBundlePackMap::AssetBundlePackMap(bool isAutoLoad) {
    if (isAutoLoad) Load();
}

std::string AssetBundlePackMap::RelativePath() { return EnvHelper::GameName() + "/res/pak/AbPackMap.bytes"; }

void AssetBundlePackMap::Load() {
    const std::string relative = RelativePath();
    const int loadType = ResourceLoadType::Get(relative);
    // Each early return in this method comes before ParseBytes, so the map keeps whatever it held.
    if (loadType == -1) {
        Log::Warn("AbPackMap File " + relative + " not exists!!!");
        return;
    }
    const std::string address = AssetBundleLoader::FileFor(loadType, relative);
    Log::Info("AssetBundlePackMap:" + address);
    // The size is checked before the read because GetBytes delivers the file as one buffer in
    // memory.
    if (auto tooLarge = WholeFile::CheckSize(address, WholeFile::CapBytes(WholeFile::Cap::List))) {
        Log::Error("AbPackMap File " + *tooLarge);
        return;
    }
    auto result = WebRequestUtility::GetBytes(address);
    if (result.error && !result.error->empty()) return;
    // Missing bytes become an empty span, so ParseBytes logs that case along with a file of zero
    // length.
    ParseBytes(result.bytes ? std::span<const uint8_t>(*result.bytes) : std::span<const uint8_t>());
}

bool AssetBundlePackMap::ParseBytes(std::span<const uint8_t> bytes) {
    if (bytes.empty()) {
        Log::Error("[AbPackMap.Load] bytes is null or empty!!!");
        return false;
    }
    try {
        BinaryReader reader(bytes);
        // The key comes first because both the pack names and the bundle names below are decoded
        // with it.
        auto keySpan = reader.ReadSpan(4);
        std::array<uint8_t, 4> key{keySpan[0], keySpan[1], keySpan[2], keySpan[3]};
        const int32_t packCount = BinaryExtension::Read7BitEncodedInt32(reader);
        if (packCount < 0) throw IOError("negative pack count " + std::to_string(packCount));
        // Each pack name takes at least its length byte.
        if (static_cast<size_t>(packCount) > reader.Remaining())
            throw IOError("pack count " + std::to_string(packCount) + " exceeds the data that remains");
        // The old contents go only after the key and pack count have been accepted. A failure
        // before this point keeps the previous map; a later one leaves a partly filled map, with
        // loaded() true although the result is false.
        packs_.clear();
        entries_.clear();
        hasPacks_ = true;
        for (int32_t i = 0; i < packCount; ++i) {
            AbPackInfo info;
            info.Name = BinaryExtension::ReadEncryptedString(reader, key);
            packs_.push_back(std::move(info));
        }
        const int32_t entryCount = BinaryExtension::Read7BitEncodedInt32(reader);
        // With 100 bytes left, 100 / 3 = 33, so at most 33 entries pass the check below.
        if (entryCount < 0) throw IOError("negative entry count " + std::to_string(entryCount));
        // An entry is at least a pack number, an offset and a length byte.
        if (static_cast<size_t>(entryCount) > reader.Remaining() / 3)
            throw IOError("entry count " + std::to_string(entryCount) + " exceeds the data that remains");
        for (int32_t i = 0; i < entryCount; ++i) {
            PackAbInfo entry;
            entry.PackNo = BinaryExtension::Read7BitEncodedInt32(reader);
            entry.Offset = BinaryExtension::Read7BitEncodedInt64(reader);
            std::string name = BinaryExtension::ReadEncryptedString(reader, key);
            // Must come before the insert: emplace would ignore the second entry, yet the name
            // would still be added to a pack's list, and the two views would no longer match.
            if (entries_.count(name)) throw IOError("the bundle " + name + " is listed twice");
            // The number is used as an index into packs_ a few lines down. With 3 packs, 0 to 2
            // pass.
            if (entry.PackNo < 0 || static_cast<size_t>(entry.PackNo) >= packs_.size())
                throw IOError("pack number " + std::to_string(entry.PackNo) + " of " + name + " is out of range");
            if (entry.Offset < 0) throw IOError("negative offset of " + name);
            // emplace copies the name, which is why the move into the pack's list has to come
            // after it.
            entries_.emplace(name, entry);
            packs_[static_cast<size_t>(entry.PackNo)].AbNames.push_back(std::move(name));
        }
        return true;
    } catch (const std::exception& e) {
        Log::Error("[AbPackMap.Load] " + std::string(e.what()));
        return false;
    }
}

// The result points into the hash. Adding entries leaves it valid, but a new parse that clears the
// map does not.
const PackAbInfo* AssetBundlePackMap::GetPackAbInfo(const std::string& bundleName) const {
    if (bundleName.empty() || !hasPacks_) return nullptr;
    auto it = entries_.find(bundleName);
    return it == entries_.end() ? nullptr : &it->second;
}

std::string AssetBundlePackMap::GetAbPackName(int32_t packNo) const {
    if (!hasPacks_) {
        Log::Error("[AbPackMap.GetAbPackName] AbPackInfos is null!!!");
        return {};
    }
    if (packNo < 0 || static_cast<size_t>(packNo) >= packs_.size()) {
        Log::Error("[AbPackMap.GetAbPackName] packNo {0} out of range!!!", packNo);
        return {};
    }
    return packs_[static_cast<size_t>(packNo)].Name;
}

const AbPackInfo* AssetBundlePackMap::GetAbPackInfo(const std::string& bundleName) const {
    const PackAbInfo* e = GetPackAbInfo(bundleName);
    // The range is tested again because the non-const accessors let other code change the packs
    // and entries independently.
    if (!e || e->PackNo < 0 || static_cast<size_t>(e->PackNo) >= packs_.size()) return nullptr;
    // Points into a vector, so a later AddPack may move the packs and end the pointer's validity;
    // the name lists returned by the two methods below are bound by the same rule.
    return &packs_[static_cast<size_t>(e->PackNo)];
}

const std::vector<std::string>* AssetBundlePackMap::GetAbNamesByAb(const std::string& bundleName) const {
    const AbPackInfo* p = GetAbPackInfo(bundleName);
    return p ? &p->AbNames : nullptr;
}

const std::vector<std::string>* AssetBundlePackMap::GetAbNamesByPack(const std::string& packName) const {
    for (const auto& p : packs_) {
        // The test asks whether packName contains the pack's name, so a full path to a pack file
        // matches too. The first match in pack order wins. Empty names are skipped because an
        // empty string is found in every string.
        if (!p.Name.empty() && packName.find(p.Name) != std::string::npos) return &p.AbNames;
    }
    return nullptr;
}

void AssetBundlePackMap::UnloadAssetBundle(const std::string& name, int resourceType, bool release) {
    auto* loader = AssetBundleLoader::Instance();
    if (resourceType == 1) {
        const auto* names = GetAbNamesByPack(name);
        if (!names) return;
        // The loop runs over a copy, so it does not depend on packs_ staying unchanged during the
        // unload calls.
        const std::vector<std::string> copy = *names;
        for (const auto& b : copy) loader->UnloadAssetBundle(b, release);
        return;
    }
    loader->UnloadAssetBundle(name, release);
}

bool AssetBundlePackMap::SaveToTxtFile(const std::string& path, std::string* error) const {
    if (!hasPacks_ || packs_.empty()) {
        Log::Error("[AbPackMap.SaveTxt] AbPackInfos is null or empty!!!");
        if (error) *error = "the pack map holds no packs";
        return false;
    }
    std::ostringstream text;
    // One pack "p" holding bundle "b" at offset 128 gives three lines: "1", then "p", a tab and
    // "1", then a tab, "b", a tab and "128".
    text << packs_.size() << "\n";
    for (const auto& p : packs_) {
        text << p.Name << "\t" << p.AbNames.size() << "\n";
        for (const auto& b : p.AbNames) {
            auto it = entries_.find(b);
            // A listed name that has no entry is written with offset 0 instead of stopping the
            // listing.
            text << "\t" << b << "\t" << (it == entries_.end() ? 0 : it->second.Offset) << "\n";
        }
    }
    AtomicFile::Error e = AtomicFile::Write(path, text.str(), AtomicFile::Folders::MustExist);
    // e holds a value only when the write failed, hence the negated result below.
    if (e && error) *error = std::move(*e);
    return !e;
}

int32_t AssetBundlePackMap::AddPack(const std::string& name) {
    hasPacks_ = true;
    packs_.push_back(AbPackInfo{name, {}});
    // A pack's number is its index: the first pack added to an empty map gets 0, the next 1.
    return static_cast<int32_t>(packs_.size() - 1);
}

bool AssetBundlePackMap::AddEntry(const std::string& bundleName, int32_t packNo, int64_t offset) {
    // The pack must be added before its entries. A refused call changes neither view, so a
    // repeated bundle name keeps its first pack and offset.
    if (packNo < 0 || static_cast<size_t>(packNo) >= packs_.size() || entries_.count(bundleName)) return false;
    entries_.emplace(bundleName, PackAbInfo{packNo, offset});
    packs_[static_cast<size_t>(packNo)].AbNames.push_back(bundleName);
    return true;
}

std::vector<uint8_t> AssetBundlePackMap::Write(std::array<uint8_t, 4> key) const {
    BinaryWriter w;
    // The key goes out unscrambled at the head, where ParseBytes picks it up before decoding any
    // name.
    w.WriteBytes(key);
    BinaryExtension::Write7BitEncodedInt32(w, static_cast<int32_t>(packs_.size()));
    for (const auto& p : packs_) BinaryExtension::WriteEncryptedString(w, p.Name, key);
    // This count comes from the hash while the rows below come from the pack lists. They agree
    // only if each entry is listed exactly once, in one pack.
    BinaryExtension::Write7BitEncodedInt32(w, static_cast<int32_t>(entries_.size()));
    for (size_t i = 0; i < packs_.size(); ++i) {
        for (const auto& b : packs_[i].AbNames) {
            // at throws std::out_of_range if a listed name has no entry, so no bytes are returned
            // in that case.
            const auto& e = entries_.at(b);
            BinaryExtension::Write7BitEncodedInt32(w, e.PackNo);
            BinaryExtension::Write7BitEncodedInt64(w, e.Offset);
            BinaryExtension::WriteEncryptedString(w, b, key);
        }
    }
    return w.Take();
}

}  // namespace angler
