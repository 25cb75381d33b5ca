// Writers of the resource files that the loaders read: single bundle files, pack files with their
// pack map, and the two enveloped catalogues, driven by a small recipe. respack's bundle, pack,
// catalogue and tree subcommands and the package builder call these; the game never does.
//
// Recipe (one statement a line; '#' starts a comment; names may not contain blanks):
//   game NAME                                  game folder (default: first segment of the first bundle)
//   bundle BUNDLE [DEP...]                     starts a bundle (its name as the catalogue knows it)
//   text NAME FILE [PATH]                      the file's bytes as a text asset
//   texture NAME FILE.png [PATH]               PNG bytes as a texture
//   sprite NAME TEXTURE X Y W H [PX PY PPU] [PATH]
//   prefab NAME NODE... [PATH=...]             object tree from node paths ("Root", "Root/Child", ...)
//   variants NAME VARIANT...                   a shader-variant collection
//   scene NAME NODE... [PATH=...]              a scene whose roots are built from node paths
//   pack PACKNAME BUNDLE...                    these bundles go into one pack file
// An optional PATH (and PATH=... for prefabs and scenes) adds an asset-catalogue row: that asset path
// (lower-cased) -> (NAME, BUNDLE). FILE is relative to the asset folder; absolute paths, ".." and
// anything but a regular file are refused, and so is a line that is not UTF-8 text. Each file is
// written through AtomicFile (temporary file, flush, rename).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/asset/AssetBundleFormat.h"
#include "resources/AssetBundleDependence.h"
#include "resources/AssetBundleMap.h"
#include "resources/AssetBundlePackMap.h"

namespace angler {

struct ResourceRecipe {
    std::string game;
    std::vector<engine::BundleData> bundles;
    AssetBundleMap assetMap;
    AssetBundleDependence depends;
    std::vector<std::pair<std::string, std::vector<std::string>>> packs;  // pack name -> bundle names
};

class ResourceWriters {
public:
    static constexpr std::array<uint8_t, 4> kDefaultPackKey{0x5A, 0x3C, 0x96, 0xE1};

    static std::optional<ResourceRecipe> ParseRecipe(const std::string& text, const std::string& assetFolder,
                                                     std::string* error);

    // Enveloped catalogue files (the bytes of "assetbundle_map.bytes" / "assetbundle_depend.bytes").
    static std::vector<uint8_t> AssetMapFile(const AssetBundleMap& map);
    static std::vector<uint8_t> DependenceFile(const AssetBundleDependence& depends);
    // Opens the enveloped catalogue files again (none when damaged).
    static std::shared_ptr<AssetBundleMap> ReadAssetMapFile(std::span<const uint8_t> file);
    static std::shared_ptr<AssetBundleDependence> ReadDependenceFile(std::span<const uint8_t> file);

    // A pack file: 8 leading bytes, then the bundles back to back; offsets[i] is where bundle i starts.
    struct PackFile {
        std::vector<uint8_t> bytes;
        std::vector<int64_t> offsets;
    };
    static PackFile WritePackFile(const std::vector<const engine::BundleData*>& bundles);

    // Write into the resource root: catalogues in root/<game>/, each bundle that no pack holds as
    // its own file root/<bundle name>, packs as root/<game>/res/pak/<pack> with the pack map beside
    // them. The parts can be written alone. False with *error on a failure.
    static bool WriteBundles(const ResourceRecipe& recipe, const std::string& root, std::string* error);
    static bool WritePacks(const ResourceRecipe& recipe, const std::string& root, std::array<uint8_t, 4> key,
                           std::string* error);
    static bool WriteCatalogues(const ResourceRecipe& recipe, const std::string& root, std::string* error);
    static bool WriteTree(const ResourceRecipe& recipe, const std::string& root, std::array<uint8_t, 4> key,
                          std::string* error);

    static bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);
};

}  // namespace angler
