// ResourceLoader_Lite: the updater stage's facade (see ResourceLoader_Lite.h).
#include "resources/ResourceLoader_Lite.h"

#include "resources/AssetBundleLoader.h"
#include "resources/ResourceLoader.h"
#include "resources/ResourceLoaderConfig.h"
#include "resources/ResourceLoaderLuaModules.h"

namespace angler {

namespace {
struct LiteState {
    std::unique_ptr<AssetLoader_Lite> loader;
    std::shared_ptr<AssetBundleDependence> resDepend;
};
LiteState& S() {
    static LiteState s;
    return s;
}
}  // namespace

AssetLoader_Lite* ResourceLoader_Lite::Loader() { return S().loader.get(); }
std::shared_ptr<AssetBundleDependence> ResourceLoader_Lite::ResDepend() { return S().resDepend; }

void ResourceLoader_Lite::Init() {
    ResourceLoaderLuaModules::Install();
    if (ResourceLoaderConfig::EnabledABMode()) {
        S().resDepend = ResourceLoader::GetAssetBundleDependenceInfo();
        S().loader = std::make_unique<AssetLoader_Runtime_Lite>();
        AssetBundleLoader::Instance()->Init(S().resDepend);
    } else {
        S().loader = std::make_unique<AssetLoader_Editor_Lite>();
    }
}

void ResourceLoader_Lite::Clear() {
    // The bundle loader holds the same table: emptying it in place empties it there too, until the
    // game stage installs its own.
    if (S().resDepend) *S().resDepend = AssetBundleDependence{};
    S().resDepend.reset();
}

void ResourceLoader_Lite::Destory() {
    S().loader.reset();
    Clear();
    AssetBundleLoader::Instance()->Release(true);
}

void ResourceLoader_Lite::LoadScene(const std::string& sceneName, std::function<void()> callback) {
    if (AssetLoader_Lite* l = Loader()) l->LoadScene(sceneName, std::move(callback));
}

std::optional<std::vector<uint8_t>> ResourceLoader_Lite::LoadLua(std::string& fileName) {
    AssetLoader_Lite* l = Loader();
    if (!l) return std::nullopt;
    ResourceLoaderLuaModules::ScopedWarnTo warn(ResourceLoaderLuaModules::WarnTo::EngineConsole);
    return l->LoadLua(fileName);
}

engine::Ref<engine::Object> ResourceLoader_Lite::LoadObj(const engine::Type& type, const std::string& assetName) {
    AssetLoader_Lite* l = Loader();
    return l ? l->LoadClassify(assetName, type) : engine::Ref<engine::Object>{};
}

engine::Ref<engine::Object> ResourceLoader_Lite::LoadObj(const std::string& assetName) {
    return LoadObj(engine::Type::Of<engine::Object>(), assetName);
}

}  // namespace angler
