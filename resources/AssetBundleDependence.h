// The dependence table ("assetbundle_depend.bytes", enveloped under
// ResourcesIni::kAssetBundleDependKey): which bundles must be open before a bundle. Plaintext form:
// row count (i32), then per row the bundle name, its dependency count (i32) and the dependency names
// (plain strings, in opening order). Read gives none (logged) for damaged input, a repeated bundle
// or a negative dependency count; counts are checked against the bytes that remain.
// CheckEndlessLoop reports cycles; FindCycle lets the loader refuse an open on one. Generation()
// changes with every change of the rows (a new, read, added to, merged or assigned table), so a
// cache of answers about one table (the loader's cycle check) can tell when it went stale even when
// the table was emptied or refilled in place. Main thread only.
// Does not: read or write the enveloped file (the catalogue readers and respack do).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "foundation/binary/BinaryStream.h"
#include "resources/AssetBundleMap.h"

namespace angler {

class AssetBundleDependence {
public:
    // The writer's row order and the cycle report's walk order are the insertion order (order_).
    using Dict = std::unordered_map<std::string, std::vector<std::string>>;

    static std::shared_ptr<AssetBundleDependence> Read(BinaryReader& reader);
    static std::shared_ptr<AssetBundleDependence> Read(std::span<const uint8_t> plaintext);

    // Null when the bundle has no row.
    const std::vector<std::string>* GetDepends(const std::string& bundleName) const;
    const std::vector<std::string>* GetDepends(const AssetEntity* entity) const;
    // False (warning) when the bundle already has a row.
    bool AddDepends(const std::string& bundleName, std::vector<std::string> names);
    void MergeFrom(const AssetBundleDependence* other);
    void Write(BinaryWriter& writer) const;  // rows in insertion order
    std::vector<uint8_t> ToBytes() const;

    // Logs "circular reference    " + p + "----" + b once per recorded pair; returns the pairs.
    std::vector<std::pair<std::string, std::string>> CheckEndlessLoop() const;
    // A cycle reachable from bundleName, as the path that closes it (first name repeated at the
    // end); empty when none. Used by the loader before an open.
    std::vector<std::string> FindCycle(const std::string& bundleName) const;

    const Dict& BunldeDepends() const { return dict_; }
    const std::vector<std::string>& RowOrder() const { return order_; }
    size_t size() const { return dict_.size(); }
    // Equal generations mean equal rows (a copy keeps its source's); never 0.
    uint64_t Generation() const { return generation_; }

private:
    static uint64_t NextGeneration();
    void Touch() { generation_ = NextGeneration(); }

    Dict dict_;
    std::vector<std::string> order_;
    uint64_t generation_ = NextGeneration();
};

}  // namespace angler
