// The fish path bundle through the resource facade (see ResourceFishPathSource.h).
#include "app/ResourceFishPathSource.h"

#include <algorithm>
#include <memory>

#include "engine/asset/Type.h"
#include "engine/core/TextAsset.h"
#include "foundation/log/Log.h"
#include "resources/AssetBundleLoader.h"
#include "resources/ResourceLoader.h"
#include "shell/config/ResourceLoaderConfig.h"

namespace angler {

namespace {

int32_t ReferenceCount(const std::string& bundleName) {
    const LoadedAssetBundle* entry = AssetBundleLoader::Instance()->GetAssetBundleLoader(bundleName);
    return entry ? entry->ReferencedCount : 0;
}

}  // namespace

std::optional<std::vector<FishPathAsset>> ResourceFishPathSource::LoadAllAssets(const std::string& bundleName) {
    if (!ResourceLoaderConfig::EnabledABMode()) return std::nullopt;
    std::vector<FishPathAsset> out;
    if (!ResourceLoader::GetAssetLoader()) {
        // Warmup before the game stage set the loader up: say so rather than read nothing quietly.
        Log::Error("fishline warmup: the resource loader is not set up; cannot read " + bundleName);
        return out;
    }
    // An empty answer means either a bundle that failed to open (nothing counted) or one without
    // texts (counted): the bundle's reference count tells them apart.
    const int32_t before = ReferenceCount(bundleName);
    auto objects = ResourceLoader::LoadAllAssets(bundleName, engine::Type::Of<engine::TextAsset>());
    if (!objects) return std::nullopt;
    if (ReferenceCount(bundleName) > before) held_.push_back(bundleName);
    for (const auto& o : *objects) {
        auto text = o.As<engine::TextAsset>();
        if (!text) continue;
        out.push_back({text->name(), true, text->text()});
    }
    return out;
}

void ResourceFishPathSource::UnloadAssets(const std::string&) {}

void ResourceFishPathSource::UnloadBundle(const std::string& bundleName) {
    auto it = std::find(held_.begin(), held_.end(), bundleName);
    if (it == held_.end()) return;
    held_.erase(it);
    ResourceLoader::UnloadObj(bundleName);
}

void ResourceFishPathSource::Install() { FishingRuntime::SetPathSource(std::make_shared<ResourceFishPathSource>()); }

}  // namespace angler
