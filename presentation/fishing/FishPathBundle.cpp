// Packing and direct reading of the path bundle.
#include "presentation/fishing/FishPathBundle.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "engine/core/TextAsset.h"
#include "foundation/log/Log.h"
#include "foundation/util/WholeFile.h"
#include "shell/config/ResourceLoaderConfig.h"

namespace angler {

namespace fs = std::filesystem;

std::string FishPathBundle::BundleName(const std::string& gameName) {
    return (gameName.empty() ? std::string(kDefaultGame) : gameName) + "/res/fish_curve.bundle";
}

std::optional<engine::BundleData> FishPathBundle::Pack(const std::string& folder, const std::string& gameName,
                                                       std::string* error) {
    auto fail = [&](std::string text) -> std::optional<engine::BundleData> {
        if (error) *error = std::move(text);
        return std::nullopt;
    };
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::string ext = it->path().extension().string();
        if (ext == ".json" || ext == ".bytes" || ext == ".txt") files.push_back(it->path());
    }
    if (ec) return fail("cannot read the folder " + folder + ": " + ec.message());
    if (files.empty()) return fail("no path files (*.json, *.bytes, *.txt) in " + folder);
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
    engine::BundleData bundle;
    bundle.name = BundleName(gameName);
    std::set<std::string> names;
    for (const fs::path& file : files) {
        std::string why;
        std::optional<std::string> read = WholeFile::ReadText(file.string(), WholeFile::Cap::Config, &why);
        if (!read) return fail(why);
        std::string text = std::move(*read);
        std::string name = file.stem().string();
        if (!names.insert(name).second) return fail("two path files are named " + name);
        if (!FishingDatas::ParseFrom(text, &why)) return fail(file.filename().string() + ": " + why);
        engine::BundleAssetData asset;
        asset.name = name;
        asset.kind = engine::AssetKind::Text;
        asset.payload.assign(text.begin(), text.end());
        bundle.assets.push_back(std::move(asset));
    }
    return bundle;
}

std::optional<std::vector<FishPathAsset>> FishPathFileSource::LoadAllAssets(const std::string& bundleName) {
    if (!ResourceLoaderConfig::EnabledABMode()) return std::nullopt;
    std::vector<FishPathAsset> out;
    if (!bundle_) bundle_ = engine::AssetBundle::LoadFromFile(root_ + "/" + bundleName, 0,
                                                              engine::AssetBundleFormat::kSingleFileOffset);
    if (!bundle_) {
        Log::Warn("[加载] 加载的资源不存在 AbPath:" + bundleName);
        return out;
    }
    assets_ = bundle_->LoadAllAssets();
    for (const auto& a : assets_) {
        engine::Object* o = a.get();
        if (!o) continue;
        auto text = a.As<engine::TextAsset>();
        out.push_back({o->name(), static_cast<bool>(text), text ? text->text() : std::string()});
    }
    return out;
}

void FishPathFileSource::UnloadAssets(const std::string&) {
    for (const auto& a : assets_)
        if (a) engine::Object::DestroyImmediate(a);
    assets_.clear();
}

void FishPathFileSource::UnloadBundle(const std::string&) {
    if (engine::AssetBundle* b = bundle_.get()) b->Unload(true);
    bundle_ = {};
}

}  // namespace angler
