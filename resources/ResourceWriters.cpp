// Recipe parsing and the resource-file writers (see ResourceWriters.h).
#include "resources/ResourceWriters.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/AsciiText.h"
#include "foundation/crypto/Envelope.h"
#include "foundation/util/AtomicFile.h"
#include "foundation/util/StringUtils.h"
#include "shell/config/ResourcesIni.h"

namespace angler {
namespace fs = std::filesystem;
namespace {

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

bool SafeRelative(const std::string& p) {
    if (p.empty() || p[0] == '/' || p.find('\\') != std::string::npos) return false;
    for (const auto& part : fs::path(p)) {
        if (part == "..") return false;
    }
    return true;
}

// Nodes from paths "Root", "Root/A", "Root/A/B": each path's parent must come first.
bool NodesFromPaths(const std::vector<std::string>& paths, std::vector<engine::PrefabNode>& roots, std::string& why) {
    for (const auto& p : paths) {
        std::vector<std::string> parts;
        std::stringstream ss(p);
        std::string part;
        while (std::getline(ss, part, '/')) {
            if (part.empty()) {
                why = "empty node name in " + p;
                return false;
            }
            parts.push_back(part);
        }
        if (parts.empty()) continue;
        std::vector<engine::PrefabNode>* level = &roots;
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            engine::PrefabNode* found = nullptr;
            for (auto& n : *level) {
                if (n.name == parts[i]) found = &n;
            }
            if (!found) {
                why = "the parent of " + p + " is not listed before it";
                return false;
            }
            level = &found->children;
        }
        engine::PrefabNode n;
        n.name = parts.back();
        level->push_back(std::move(n));
    }
    return true;
}

}  // namespace

std::optional<ResourceRecipe> ResourceWriters::ParseRecipe(const std::string& text, const std::string& assetFolder,
                                                           std::string* error) {
    ResourceRecipe r;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    engine::BundleData* current = nullptr;
    std::set<std::string> bundleNames;
    auto fail = [&](const std::string& why) {
        if (error) *error = "recipe line " + std::to_string(lineNo) + ": " + why;
        return std::optional<ResourceRecipe>{};
    };
    auto readFile = [&](const std::string& rel, std::vector<uint8_t>& out) -> bool {
        if (!SafeRelative(rel)) return false;
        const fs::path path = fs::path(assetFolder) / rel;
        // A folder opens like a file, then its first read fails (libstdc++ throws from the read).
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) return false;
        std::ifstream f(path, std::ios::binary);
        if (!f) return false;
        try {
            out.assign(std::istreambuf_iterator<char>(f), {});
        } catch (const std::exception&) {
            return false;
        }
        return !f.bad();
    };
    auto addRow = [&](const std::string& path, const std::string& asset) {
        auto e = std::make_shared<AssetEntity>();
        e->Path = engine::ToLowerAscii(path);
        e->AssetName = asset;
        e->AssetBundleName = current->name;
        return r.assetMap.AddAssetEntity(e, e->Path);
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        // Names are written as UTF-8 strings: other bytes would be replaced on the way, and two
        // names could become one in a catalogue the loader then refuses.
        if (!Vmx::StringUtils::IsValidUtf8(line)) return fail("not UTF-8 text");
        auto w = Words(line);
        if (w.empty()) continue;
        const std::string& op = w[0];
        if (op == "game") {
            if (w.size() != 2) return fail("game takes one name");
            r.game = w[1];
            continue;
        }
        if (op == "bundle") {
            if (w.size() < 2) return fail("bundle needs a name");
            if (!bundleNames.insert(w[1]).second) return fail("bundle " + w[1] + " is listed twice");
            if (!SafeRelative(w[1])) return fail("bundle name " + w[1] + " is not a relative path");
            r.bundles.push_back({});
            current = &r.bundles.back();
            current->name = w[1];
            current->dependencies.assign(w.begin() + 2, w.end());
            if (!current->dependencies.empty()) r.depends.AddDepends(current->name, current->dependencies);
            continue;
        }
        if (op == "pack") {
            if (w.size() < 3) return fail("pack needs a name and bundles");
            if (!SafeRelative(w[1]) || w[1].find('/') != std::string::npos) return fail("bad pack name " + w[1]);
            r.packs.push_back({w[1], std::vector<std::string>(w.begin() + 2, w.end())});
            continue;
        }
        if (!current) return fail(op + " outside a bundle");
        engine::BundleAssetData a;
        if (w.size() < 2) return fail(op + " needs a name");
        a.name = w[1];
        std::string rowPath;
        if (op == "text" || op == "texture") {
            if (w.size() < 3 || w.size() > 4) return fail(op + " takes NAME FILE [PATH]");
            if (!readFile(w[2], a.payload)) return fail("cannot read " + w[2]);
            a.kind = op == "text" ? engine::AssetKind::Text : engine::AssetKind::Texture;
            if (w.size() == 4) rowPath = w[3];
        } else if (op == "sprite") {
            if (w.size() < 7) return fail("sprite takes NAME TEXTURE X Y W H [PX PY PPU] [PATH]");
            engine::SpriteData s;
            s.texture = w[2];
            try {
                s.rect = {std::stof(w[3]), std::stof(w[4]), std::stof(w[5]), std::stof(w[6])};
                size_t next = 7;
                if (w.size() >= 10) {
                    s.pivot = {std::stof(w[7]), std::stof(w[8])};
                    s.pixelsPerUnit = std::stof(w[9]);
                    next = 10;
                }
                if (w.size() == next + 1) rowPath = w[next];
                else if (w.size() != next) return fail("sprite has too many fields");
            } catch (const std::exception&) {
                return fail("sprite numbers are not numbers");
            }
            a.kind = engine::AssetKind::Sprite;
            a.payload = engine::AssetBundleFormat::EncodeSprite(s);
        } else if (op == "prefab" || op == "scene") {
            std::vector<std::string> paths;
            for (size_t i = 2; i < w.size(); ++i) {
                if (w[i].rfind("PATH=", 0) == 0) rowPath = w[i].substr(5);
                else paths.push_back(w[i]);
            }
            std::vector<engine::PrefabNode> roots;
            std::string why;
            if (!NodesFromPaths(paths, roots, why)) return fail(why);
            if (op == "scene") {
                current->scenes.push_back({a.name, std::move(roots)});
                if (!rowPath.empty() && !addRow(rowPath, w[1])) return fail("asset path " + rowPath + " is listed twice");
                continue;
            }
            if (roots.size() != 1) return fail("a prefab has exactly one root");
            a.kind = engine::AssetKind::Prefab;
            a.payload = engine::AssetBundleFormat::EncodePrefab(roots[0]);
        } else if (op == "variants") {
            a.kind = engine::AssetKind::ShaderVariants;
            a.payload = engine::AssetBundleFormat::EncodeVariants(std::vector<std::string>(w.begin() + 2, w.end()));
        } else {
            return fail("unknown statement " + op);
        }
        current->assets.push_back(std::move(a));
        if (!rowPath.empty() && !addRow(rowPath, w[1])) return fail("asset path " + rowPath + " is listed twice");
    }
    for (const auto& [pack, names] : r.packs) {
        for (const auto& n : names) {
            if (!bundleNames.count(n)) {
                if (error) *error = "pack " + pack + " names an unknown bundle " + n;
                return std::nullopt;
            }
        }
    }
    if (r.game.empty() && !r.bundles.empty()) r.game = r.bundles.front().name.substr(0, r.bundles.front().name.find('/'));
    return r;
}

std::vector<uint8_t> ResourceWriters::AssetMapFile(const AssetBundleMap& map) {
    return Envelope::Seal(map.ToBytes(), ResourcesIni::kAssetBundleMapKey);
}

std::vector<uint8_t> ResourceWriters::DependenceFile(const AssetBundleDependence& depends) {
    return Envelope::Seal(depends.ToBytes(), ResourcesIni::kAssetBundleDependKey);
}

std::shared_ptr<AssetBundleMap> ResourceWriters::ReadAssetMapFile(std::span<const uint8_t> file) {
    auto plain = Envelope::Open(file, ResourcesIni::kAssetBundleMapKey);
    return plain ? AssetBundleMap::Read(*plain) : nullptr;
}

std::shared_ptr<AssetBundleDependence> ResourceWriters::ReadDependenceFile(std::span<const uint8_t> file) {
    auto plain = Envelope::Open(file, ResourcesIni::kAssetBundleDependKey);
    return plain ? AssetBundleDependence::Read(*plain) : nullptr;
}

ResourceWriters::PackFile ResourceWriters::WritePackFile(const std::vector<const engine::BundleData*>& bundles) {
    static constexpr char kLead[] = "ANGBPACK";
    PackFile p;
    p.bytes.assign(kLead, kLead + 8);
    for (const auto* b : bundles) {
        p.offsets.push_back(static_cast<int64_t>(p.bytes.size()));
        auto bytes = engine::AssetBundleFormat::Write(*b);
        p.bytes.insert(p.bytes.end(), bytes.begin(), bytes.end());
    }
    return p;
}

bool ResourceWriters::WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    AtomicFile::Error e = AtomicFile::Write(path, bytes);
    if (e && error) *error = std::move(*e);
    return !e;
}

bool ResourceWriters::WriteBundles(const ResourceRecipe& recipe, const std::string& root, std::string* error) {
    std::set<std::string> packed;
    for (const auto& [pack, names] : recipe.packs) packed.insert(names.begin(), names.end());
    for (const auto& b : recipe.bundles) {
        if (packed.count(b.name)) continue;
        if (!WriteFileAtomic((fs::path(root) / b.name).string(), engine::AssetBundleFormat::WriteSingleFile(b), error))
            return false;
    }
    return true;
}

bool ResourceWriters::WritePacks(const ResourceRecipe& recipe, const std::string& root, std::array<uint8_t, 4> key,
                                 std::string* error) {
    if (recipe.packs.empty()) return true;
    AssetBundlePackMap map;
    const fs::path pakFolder = fs::path(root) / recipe.game / "res" / "pak";
    for (const auto& [pack, names] : recipe.packs) {
        std::vector<const engine::BundleData*> list;
        for (const auto& n : names) {
            for (const auto& b : recipe.bundles) {
                if (b.name == n) list.push_back(&b);
            }
        }
        PackFile file = WritePackFile(list);
        const int32_t no = map.AddPack(pack);
        for (size_t i = 0; i < list.size(); ++i) {
            if (!map.AddEntry(list[i]->name, no, file.offsets[i])) {
                if (error) *error = "bundle " + list[i]->name + " is in two packs";
                return false;
            }
        }
        if (!WriteFileAtomic((pakFolder / pack).string(), file.bytes, error)) return false;
    }
    return WriteFileAtomic((pakFolder / "AbPackMap.bytes").string(), map.Write(key), error);
}

bool ResourceWriters::WriteCatalogues(const ResourceRecipe& recipe, const std::string& root, std::string* error) {
    const fs::path game = fs::path(root) / recipe.game;
    return WriteFileAtomic((game / "assetbundle_map.bytes").string(), AssetMapFile(recipe.assetMap), error) &&
           WriteFileAtomic((game / "assetbundle_depend.bytes").string(), DependenceFile(recipe.depends), error);
}

bool ResourceWriters::WriteTree(const ResourceRecipe& recipe, const std::string& root, std::array<uint8_t, 4> key,
                                std::string* error) {
    return WriteBundles(recipe, root, error) && WritePacks(recipe, root, key, error) &&
           WriteCatalogues(recipe, root, error);
}

}  // namespace angler
