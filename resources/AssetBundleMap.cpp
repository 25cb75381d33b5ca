// Asset catalogue reader, lookups, merge and writer (see AssetBundleMap.h).
#include "resources/AssetBundleMap.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/AsciiText.h"
#include "engine/core/Debug.h"
#include "foundation/binary/BinaryErrors.h"
#include "foundation/log/Log.h"

namespace angler {

// Converts catalogue bytes to a path-keyed hash map and back. The map's Read takes the row count,
// reads the rows one at a time through the entity's Read and files each with AddAssetEntity.
// Standard exceptions are caught and logged at both levels, so a caller sees a null pointer
// instead. Reading and both Write methods share one field order (path, asset name, bundle name)
// and must change together.
std::pair<std::shared_ptr<AssetEntity>, std::string> AssetEntity::Read(BinaryReader& reader) {
    try {
        std::string path = reader.ReadString();
        auto entity = std::make_shared<AssetEntity>();
        entity->AssetName = reader.ReadString();
        entity->AssetBundleName = reader.ReadString();
        return {entity, path};
    } catch (const std::exception& e) {
        engine::Debug::LogException(e);
        return {nullptr, std::string()};
    }
}

// Writes the entity's own Path. The map's Write does not come through here, because a row may be
// filed under a key that differs from Path.
void AssetEntity::Write(BinaryWriter& writer) const {
    writer.WriteString(Path);
    writer.WriteString(AssetName);
    writer.WriteString(AssetBundleName);
}

std::shared_ptr<AssetBundleMap> AssetBundleMap::Read(std::span<const uint8_t> plaintext) {
    BinaryReader reader(plaintext);
    return Read(reader);
}

std::shared_ptr<AssetBundleMap> AssetBundleMap::Read(BinaryReader& reader) {
    try {
        auto map = std::make_shared<AssetBundleMap>();
        // With 10 bytes left after the count, 10 / 3 = 3, so a count of 3 passes and 4 is refused.
        // A count of zero gives an empty map, not null.
        const int32_t count = reader.ReadInt32();
        // A row is at least three one-byte strings; a larger count cannot be real.
        if (count > 0 && static_cast<size_t>(count) > reader.Remaining() / 3)
            throw IOError("AssetBundleMap: row count " + std::to_string(count) + " exceeds the data that remains");
        for (int32_t i = 0; i < count; ++i) {
            auto [entity, path] = AssetEntity::Read(reader);
            // One bad row discards the whole map: the throw ends in the catch below and the rows
            // already added go with it.
            if (!entity) throw IOError("AssetBundleMap: row " + std::to_string(i) + " is damaged");
            // The entity's Read returns the path separately and leaves Path unset; filling it here
            // makes Path and the key agree.
            entity->Path = path;
            // The result is ignored on purpose of the loop going on: a repeated path logs a
            // warning and the first row stays.
            map->AddAssetEntity(entity, path);
        }
        return map;
    } catch (const std::exception& e) {
        engine::Debug::LogException(e);
        return nullptr;
    }
}

std::shared_ptr<AssetEntity> AssetBundleMap::GetEntity(std::string_view path) const {
    // Lower-cased into a reused buffer: a lookup allocates nothing once the buffer has grown.
    thread_local std::string key;
    key.assign(path);
    // Only the query is folded, not the stored keys, so a key added with ASCII capitals is not
    // found here.
    for (char& c : key) c = engine::ToLowerAscii(c);
    auto it = dict_.find(key);
    return it == dict_.end() ? nullptr : it->second;
}

bool AssetBundleMap::AddAssetEntity(std::shared_ptr<AssetEntity> entity, const std::string& path) {
    if (!entity) return false;
    const std::string& key = path.empty() ? entity->Path : path;
    if (dict_.count(key)) {
        Log::Warn("AddAssetEntity has exists " + key);
        return false;
    }
    // key may refer to the Path inside the entity. The move hands over the pointer and not the
    // object, so that string stays valid.
    dict_.emplace(key, std::move(entity));
    return true;
}

void AssetBundleMap::MergeFrom(const AssetBundleMap* other) {
    if (!other) {
        Log::Warn("AssetBundleMap:can't merge from others");
        return;
    }
    for (const auto& [key, value] : other->dict_) {
        if (dict_.count(key)) {
            Log::Warn("AssetBundleMap:other.AssetNameDict has same key:" + key);
            continue;
        }
        // Copies the shared pointer, so both maps then hold the same entity and a change through
        // one shows in the other.
        dict_.emplace(key, value);
    }
}

void AssetBundleMap::Write(BinaryWriter& writer) const {
    // Pointers avoid copying the strings; they hold because the map is not changed while writing.
    std::vector<const std::string*> keys;
    keys.reserve(dict_.size());
    for (const auto& kv : dict_) keys.push_back(&kv.first);
    std::sort(keys.begin(), keys.end(), [](auto a, auto b) { return *a < *b; });
    writer.WriteInt32(static_cast<int32_t>(keys.size()));
    for (const std::string* key : keys) {
        // The row's key is what a reader looks up: write it as the path.
        const AssetEntity& e = *dict_.at(*key);
        writer.WriteString(*key);
        writer.WriteString(e.AssetName);
        writer.WriteString(e.AssetBundleName);
    }
}

std::vector<uint8_t> AssetBundleMap::ToBytes() const {
    BinaryWriter w;
    Write(w);
    return w.Take();
}

}  // namespace angler
