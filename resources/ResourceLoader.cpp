// ResourceLoader: the game stage's facade (see ResourceLoader.h).
#include "resources/ResourceLoader.h"

#include <exception>

#include "engine/asset/Prefab.h"
#include "engine/core/Debug.h"
#include "foundation/log/Log.h"
#include "foundation/net/WebRequestUtility.h"
#include "foundation/util/WholeFile.h"
#include "resources/AssetBundleLoader.h"
#include "resources/ResourceLoaderConfig.h"
#include "resources/ResourceLoaderLuaModules.h"
#include "resources/ResourceWriters.h"
#include "shell/EnvHelper.h"
#include "shell/config/ResourcesIni.h"
#include "shell/script/LuaEnvUtil.h"
#include "shell/script/ResourceLoadType.h"

namespace angler {

namespace {

struct FacadeState {
    std::unique_ptr<AssetLoader> loader;
    std::shared_ptr<AssetBundleMap> resMap;
    std::shared_ptr<AssetBundleDependence> resDepend;
    engine::lua::LuaTable loaderTable;
    engine::lua::LuaTable preloadedAssets;
    bool isOpenNewSpriteLoader = true;
    std::string loadingSceneScript;
};
FacadeState& S() {
    static FacadeState s;
    return s;
}

// One catalogue file of the game folder: the whole file, or none (messages as the loaders give them).
std::optional<std::vector<uint8_t>> ReadCatalogueFile(std::string_view fileName, const char* what) {
    const std::string relative = EnvHelper::GameName() + "/" + std::string(fileName);
    const int loadType = ResourceLoadType::Get(relative);
    if (loadType == -1) {
        Log::Warn(std::string(what) + " File " + relative + " not exists!!!");
        return std::nullopt;
    }
    const std::string& root = loadType == 0 ? ResourceLoaderConfig::StreamingSrcPath() : ResourceLoaderConfig::LocalSrcPath();
    const std::string address = root + "/" + relative;
    if (auto tooLarge = WholeFile::CheckSize(address, WholeFile::CapBytes(WholeFile::Cap::List))) {
        Log::Error(std::string(what) + " File " + *tooLarge);
        return std::nullopt;
    }
    WebRequestUtility::BytesResult r = WebRequestUtility::GetBytes(address);
    if ((r.error && !r.error->empty()) || !r.bytes) return std::nullopt;
    Log::Info(std::string(what) + ":" + address);
    return std::move(r.bytes);
}

// The asset handed on to the script: the object itself, or a clone of a scene object.
struct CloneSpec {
    bool clone = false;
    engine::Ref<engine::Transform> parent;
    bool worldPositionStays = false;
};

engine::Ref<engine::Object> CloneOf(const engine::Ref<engine::Object>& obj, const CloneSpec& cloning) {
    if (!cloning.clone || !obj) return obj;
    if (auto prefab = obj.As<engine::Prefab>()) {
        return engine::Prefab::Instantiate(prefab, cloning.parent, cloning.worldPositionStays);
    }
    if (auto go = obj.As<engine::GameObject>()) {
        return engine::Object::Instantiate(go, cloning.parent, cloning.worldPositionStays);
    }
    if (auto c = obj.As<engine::Component>()) {
        if (auto owner = c->gameObject()) {
            auto copy = engine::Object::Instantiate(owner, cloning.parent, cloning.worldPositionStays);
            return copy;
        }
    }
    return obj;  // the engine clones scene objects only
}

// The completion function of an asynchronous load: runs the script's callback at most once; a
// failure while cloning hands on none rather than leaving the script waiting, and a failing
// callback is logged.
AssetLoader::FinishAction Completion(const std::string& assetName, ResourceLoader::ObjectCallback callback,
                                     CloneSpec cloning) {
    auto called = std::make_shared<bool>(false);
    return [assetName, callback = std::move(callback), cloning = std::move(cloning),
            called](engine::Ref<engine::Object> obj) {
        if (*called) return;
        *called = true;
        engine::Ref<engine::Object> result;
        try {
            result = CloneOf(obj, cloning);
        } catch (const std::exception& e) {
            Log::Error("[加载] {0}---->{1}", assetName, std::string(e.what()));
            result = {};
        }
        if (!callback) return;
        // The result is finished already; a failing callback must not unwind into the loader.
        try {
            callback(result);
        } catch (const std::exception& e) {
            Log::Error("[加载] {0}---->{1}", assetName, std::string(e.what()));
        }
    };
}

void StartAsync(const std::string& assetName, const engine::Type& type, ResourceLoader::ObjectCallback callback,
                CloneSpec cloning) {
    AssetLoader* l = S().loader.get();
    if (!l) return;  // not set up: the callback never runs
    l->LoadAssetAsync(assetName, type, Completion(assetName, std::move(callback), std::move(cloning)));
}

}  // namespace

// ---- set-up and tear-down ----

void ResourceLoader::Init() {
    ResourceLoaderLuaModules::Install();
    FacadeState& s = S();
    if (ResourceLoaderConfig::EnabledABMode()) {
        s.resMap = GetAssetBundleMapInfo();
        s.resDepend = GetAssetBundleDependenceInfo();
        s.loader = std::make_unique<AssetLoader_Runtime>();
    } else {
        s.resMap.reset();
        s.resDepend.reset();
        s.loader = std::make_unique<AssetLoader_Editor>();
    }
    AssetBundleLoader::Instance()->Init(s.resDepend);
    s.loader->InitData(s.resMap, s.resDepend);
}

void ResourceLoader::InitLuaTable() {
    engine::lua::LuaState* lua = LuaEnvUtil::LuaEnv();
    if (!lua || lua->IsDisposed()) return;
    engine::lua::LuaTable t = lua->NewTable();
    lua->Globals().RawSet("Loader", t);
    S().loaderTable = t;
}

namespace {
// Sets the global "Loader" (or one of its fields) to nil in the table's own state, if it still lives.
void ClearGlobalLoader(const engine::lua::LuaTable& loaderTable) {
    engine::lua::LuaState* lua = LuaEnvUtil::LuaEnv();
    if (!lua || lua->IsDisposed() || !loaderTable.IsValid()) return;
    engine::lua::LuaTable globals = lua->Globals();
    if (globals.State() != loaderTable.State()) return;
    globals.RawSet("Loader", nullptr);
}
}  // namespace

void ResourceLoader::Destory() {
    FacadeState& s = S();
    if (s.loader) {
        s.loader->UnloadAssetAll();
        s.loader.reset();
    }
    if (s.preloadedAssets.IsValid() || s.preloadedAssets.IsInert()) {
        s.preloadedAssets = {};
        if (s.loaderTable.IsValid()) s.loaderTable.RawSet("PreloadedAssets", nullptr);
    }
    if (s.loaderTable.IsValid() || s.loaderTable.IsInert()) {
        engine::lua::LuaTable t = std::move(s.loaderTable);
        s.loaderTable = {};
        ClearGlobalLoader(t);
    }
    RemoveAllSpriteFrames();
    AssetBundleLoader::Instance()->Release(true);
    if (s.resMap) s.resMap->AssetNameDict().clear();
    if (s.resDepend) *s.resDepend = AssetBundleDependence{};
    s.resMap.reset();
    s.resDepend.reset();
}

void ResourceLoader::Update() { AssetBundleLoader::Instance()->Update(); }

// ---- catalogues ----

std::shared_ptr<AssetBundleMap> ResourceLoader::GetAssetBundleMapInfo() {
    auto file = ReadCatalogueFile(ResourceLoaderConfig::ASSETBUNDLE_MAP_NAME, "AssetBundleMap");
    if (!file) return nullptr;
    return ResourceWriters::ReadAssetMapFile(*file);
}

std::shared_ptr<AssetBundleDependence> ResourceLoader::GetAssetBundleDependenceInfo() {
    auto file = ReadCatalogueFile(ResourceLoaderConfig::ASSETBUNDLE_DEPEND_NAME, "AssetBundleDependence");
    if (!file) return nullptr;
    return ResourceWriters::ReadDependenceFile(*file);
}

// ---- Lua modules ----

std::optional<std::vector<uint8_t>> ResourceLoader::LoadLua(std::string& fileName) {
    AssetLoader* l = S().loader.get();
    if (!l) return std::nullopt;
    ResourceLoaderLuaModules::ScopedWarnTo warn(ResourceLoaderLuaModules::WarnTo::LogFacade);
    return l->LoadLua(fileName);
}

bool ResourceLoader::IsLuaFileExist(std::string& fileName) {
    AssetLoader* l = S().loader.get();
    return l ? l->IsLuaFileExist(fileName) : false;
}

// ---- loads ----

engine::Ref<engine::Object> ResourceLoader::LoadObj(const engine::Type& type, const std::string& assetName) {
    AssetLoader* l = S().loader.get();
    return l ? l->LoadAsset(assetName, type) : engine::Ref<engine::Object>{};
}

engine::Ref<engine::Object> ResourceLoader::LoadObj(const std::string& assetName) {
    const std::string_view suffix = ResourcesIni::TEMPLATE_ASSET_SUFFIX;
    if (assetName.size() >= suffix.size() && assetName.compare(assetName.size() - suffix.size(), suffix.size(), suffix) == 0)
        return LoadObj(engine::Type::Of<engine::Prefab>(), assetName);  // bundles carry scene objects as prefabs
    return LoadObj<engine::Object>(assetName);
}

engine::Ref<engine::Object> ResourceLoader::GetLoadedAb(const std::string& assetName, const engine::Type& type) {
    FacadeState& s = S();
    if (ResourceLoaderConfig::EnabledABMode()) {
        auto entity = s.resMap ? s.resMap->GetEntity(assetName) : nullptr;
        if (!entity) return {};
        AssetBundleLoader* loader = AssetBundleLoader::Instance();
        if (!loader->GetAssetBundleLoader(entity->AssetBundleName)) return {};
        return loader->GetLoadObject(entity->AssetBundleName, entity->AssetName, type);
    }
    return s.loader ? s.loader->LoadAsset(assetName, type) : engine::Ref<engine::Object>{};
}

void ResourceLoader::ShaderWarmUp(const std::string& bundleName) {
    if (AssetLoader* l = S().loader.get()) l->ShaderWarmUp(bundleName);
}

void ResourceLoader::LoadObjAsync(const std::string& assetName, const engine::Type& type, ObjectCallback callback) {
    StartAsync(assetName, type, std::move(callback), {});
}

void ResourceLoader::LoadObjAsync(const std::string& assetName, ObjectCallback callback) {
    StartAsync(assetName, engine::Type::Of<engine::Object>(), std::move(callback), {});
}

void ResourceLoader::InstantiateObjAsync(const std::string& assetName, const engine::Type& type,
                                         ObjectCallback callback, engine::Ref<engine::Transform> parent,
                                         bool worldPositionStays) {
    StartAsync(assetName, type, std::move(callback), CloneSpec{true, std::move(parent), worldPositionStays});
}

void ResourceLoader::InstantiateObjAsync(const std::string& assetName, ObjectCallback callback,
                                         engine::Ref<engine::Transform> parent, bool worldPositionStays) {
    StartAsync(assetName, engine::Type::Of<engine::Object>(), std::move(callback),
               CloneSpec{true, std::move(parent), worldPositionStays});
}

void ResourceLoader::InstantiateObjAsyncAcp(const std::string& assetName, ObjectCallback callback,
                                            engine::Ref<engine::Transform> parent) {
    InstantiateObjAsync(assetName, std::move(callback), std::move(parent), false);
}

void ResourceLoader::UnloadObj(const std::string& assetName) {
    if (AssetLoader* l = S().loader.get()) l->UnloadAsset(assetName);
}

void ResourceLoader::UnloadAll() {
    if (AssetLoader* l = S().loader.get()) l->UnloadAssetAll();
}

std::optional<std::vector<engine::Ref<engine::Object>>> ResourceLoader::LoadAllAssets(const std::string& bundleName,
                                                                                      const engine::Type& type) {
    if (!ResourceLoaderConfig::EnabledABMode()) return std::nullopt;
    std::vector<engine::Ref<engine::Object>> out;
    const auto* objs = AssetBundleLoader::Instance()->LoadAllAsset(bundleName);
    if (!objs) {
        Log::Warn("[加载] 加载的资源不存在 AbPath:" + bundleName);
        return out;
    }
    for (const auto& o : *objs) {
        if (type.IsInstanceOfType(o)) out.push_back(o);
    }
    Log::Info("[加载] 加载量: {0} 类型: {1} AbPath: {2}", static_cast<int64_t>(out.size()), type.name(), bundleName);
    return out;
}

std::optional<std::vector<engine::Ref<engine::Object>>> ResourceLoader::LoadAllAssetsInternal(
    const std::string& assetName, const engine::Type* type) {
    if (assetName.empty() || !type) {
        Log::Warn("传入资源是空--->: {0} 类型为空--->: {1}", assetName, std::string(type ? type->name() : ""));
        return std::nullopt;
    }
    FacadeState& s = S();
    if (!s.resMap) {
        Log::Warn("Map 信息为空--->: {0}", std::string());
        s.resMap = GetAssetBundleMapInfo();
    }
    auto entity = s.resMap ? s.resMap->GetEntity(assetName) : nullptr;
    if (!entity) {
        Log::Warn("[加载] cant find asset " + assetName);
        return std::nullopt;
    }
    return LoadAllAssets(entity->AssetBundleName, *type);
}

// ---- keep-in-memory list ----

void ResourceLoader::AddKeepInMemory(const std::string& bundleName) { AssetBundleLoader::Instance()->AddKeepInMemory(bundleName); }
void ResourceLoader::RemoveKeepInMemory(const std::string& bundleName) {
    AssetBundleLoader::Instance()->RemoveKeepInMemory(bundleName);
}
void ResourceLoader::UnloadKeepInMemory() { AssetBundleLoader::Instance()->UnloadKeepInMemory(); }
void ResourceLoader::ClearKeepInMemory() { AssetBundleLoader::Instance()->ClearKeepInMemory(); }

// ---- state ----

bool ResourceLoader::InGame() { return AssetBundleLoader::InGame(); }
void ResourceLoader::SetInGame(bool inGame) { AssetBundleLoader::SetInGame(inGame); }
bool ResourceLoader::IsOpenNewSpriteLoader() { return S().isOpenNewSpriteLoader; }
void ResourceLoader::SetIsOpenNewSpriteLoader(bool value) { S().isOpenNewSpriteLoader = value; }
const std::string& ResourceLoader::LoadingSceneScript() { return S().loadingSceneScript; }
void ResourceLoader::SetLoadingSceneScript(std::string module) { S().loadingSceneScript = std::move(module); }
AssetLoader* ResourceLoader::GetAssetLoader() { return S().loader.get(); }
std::shared_ptr<AssetBundleMap> ResourceLoader::GetAssetBundleMap() { return S().resMap; }
std::shared_ptr<AssetBundleDependence> ResourceLoader::GetAssetBundleDep() { return S().resDepend; }
const engine::lua::LuaTable& ResourceLoader::LoaderTable() { return S().loaderTable; }
const engine::lua::LuaTable& ResourceLoader::PreloadedAssets() { return S().preloadedAssets; }
void ResourceLoader::SetPreloadedAssets(engine::lua::LuaTable table) { S().preloadedAssets = std::move(table); }

}  // namespace angler
