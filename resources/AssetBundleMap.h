// The asset catalogue ("assetbundle_map.bytes", enveloped under ResourcesIni::kAssetBundleMapKey):
// which bundle holds an asset path and under which name. Plaintext form: row count (i32), then per
// row the lower-case path, the asset name and the bundle name as plain strings. Keys are compared
// exactly; GetEntity lower-cases its query. Read gives none (logged) for any damaged input; counts
// are checked against the bytes that remain. Writing and merging serve the tools. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/binary/BinaryStream.h"

namespace angler {

struct AssetEntity {
    std::string Path;
    std::string AssetName;
    std::string AssetBundleName;

    // (entity, path); (none, "") with a logged failure when the row is damaged.
    static std::pair<std::shared_ptr<AssetEntity>, std::string> Read(BinaryReader& reader);
    void Write(BinaryWriter& writer) const;
};

class AssetBundleMap {
public:
    using Dict = std::unordered_map<std::string, std::shared_ptr<AssetEntity>>;

    static std::shared_ptr<AssetBundleMap> Read(BinaryReader& reader);
    static std::shared_ptr<AssetBundleMap> Read(std::span<const uint8_t> plaintext);

    // The row of the lower-cased path, or null.
    std::shared_ptr<AssetEntity> GetEntity(std::string_view path) const;
    // Under path, or the entity's Path when path is empty. False (warning) when the key exists or
    // the entity is missing.
    bool AddAssetEntity(std::shared_ptr<AssetEntity> entity, const std::string& path = {});
    void MergeFrom(const AssetBundleMap* other);
    // Rows in key order (so equal catalogues write equal bytes).
    void Write(BinaryWriter& writer) const;
    std::vector<uint8_t> ToBytes() const;

    Dict& AssetNameDict() { return dict_; }
    const Dict& AssetNameDict() const { return dict_; }
    void SetAssetNameDict(Dict dict) { dict_ = std::move(dict); }

private:
    Dict dict_;
};

}  // namespace angler
