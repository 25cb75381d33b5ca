// The asset loaders and their load counters (see AssetLoader.h).
#include "resources/AssetLoader.h"

#include "engine/core/AsciiText.h"
#include "engine/core/Debug.h"
#include "engine/core/SceneManager.h"
#include "foundation/log/Log.h"
#include "foundation/timer/Timer.h"
#include "resources/AssetBundleLoader.h"

namespace angler {

// Loads assets by path and counts the loads, so that unloading can release a bundle once for each
// counted load. AssetLoader resolves the path in the catalogue, raises the counter and passes the
// row to LoadClassify or LoadAsyncClassify, which in the runtime loader go to the shared
// AssetBundleLoader. InitData has to supply the catalogue first, because without it no path
// resolves. The light loaders derive the bundle name from the path instead of the catalogue.
// Script files are fetched through one shared set of reader functions, with a bundle pair for
// runtime and a plain pair for the editor.
LuaModuleReaders& GetLuaModuleReaders() {
    static LuaModuleReaders readers;
    return readers;
}

// ---- AssetLoader ----------------------------------------------------------------------------

void AssetLoader::InitData(std::shared_ptr<AssetBundleMap> map, std::shared_ptr<AssetBundleDependence> depend) {
    assetMap = std::move(map);
    bundleDepend = std::move(depend);
}

std::shared_ptr<AssetEntity> AssetLoader::GetAssetEntity(const std::string& path) const {
    // Before InitData this gives null, which callers handle just like an unknown path.
    return assetMap ? assetMap->GetEntity(path) : nullptr;
}

bool AssetLoader::CheckAssetExist(const std::string& path) {
    auto entity = GetAssetEntity(path);
    // An unknown path passes null to the entity overload. The local shared pointer keeps a found
    // entity alive during the call.
    return CheckAssetExist(entity.get());
}

AssetCounter& AssetLoader::IncreaseCounter(const std::string& path, const std::string& bundleName) {
    // Folding the case makes "UI/A.png" and "ui/a.png" share one counter, in line with the
    // catalogue lookup.
    const std::string key = engine::ToLowerAscii(path);
    auto it = m_allAssets.find(key);
    if (it == m_allAssets.end()) {
        AssetCounter c;
        // Stored on the first load only; UnloadAsset later releases the bundle under this name
        // without asking the catalogue again.
        c.bundleName = bundleName;
        c.path = key;
        it = m_allAssets.emplace(key, std::move(c)).first;
    }
    it->second.counter += 1;
    return it->second;
}

engine::Ref<engine::Object> AssetLoader::LoadAsset(const std::string& path, const engine::Type& type) {
    auto entity = GetAssetEntity(path);
    if (!entity) {
        Log::Warn("AssetNameCfg.GetEntity ret null " + path);
        return {};
    }
    // Counted before the load and whatever it returns, so an empty result from LoadClassify still
    // has a count for UnloadAsset to take back. An unknown path returned above and is not counted.
    IncreaseCounter(path, entity->AssetBundleName);
    return LoadClassify(*entity, type);
}

std::shared_ptr<AsyncResultBase> AssetLoader::LoadAssetAsync(const std::string& path, const engine::Type& type,
                                                             FinishAction finishAction) {
    auto entity = GetAssetEntity(path);
    if (!entity) {
        // An unknown path still yields a result object, not null. The error is set before
        // SetAsFinish, so it is in place by the time the result counts as finished.
        auto result = std::make_shared<AsyncResult<engine::Object>>(path, std::move(finishAction));
        result->error = "Can not find asset in AssetNameCfg:" + path;
        Log::Warn(result->error);
        result->SetAsFinish({});
        return result;
    }
    IncreaseCounter(path, entity->AssetBundleName);
    auto result = LoadAsyncClassify(*entity, type, std::move(finishAction), false);
    // The load may have called back (and the callback unloaded the path) already: look again.
    auto it = m_allAssets.find(engine::ToLowerAscii(path));
    // The counter holds one async result, so a newer load of the same path replaces the earlier
    // one. If the row is gone it is not created again, as that would track a path already
    // unloaded.
    if (it != m_allAssets.end()) it->second.async = result;
    return result;
}

void AssetLoader::UnloadAsset(const std::string& path) {
    const std::string key = engine::ToLowerAscii(path);
    std::string bundle;
    auto it = m_allAssets.find(key);
    if (it != m_allAssets.end()) {
        if (it->second.async) it->second.async->Reset();
        // Copied before the erase below, which destroys the row and the string in it.
        bundle = it->second.bundleName;
        // After two loads the counter is 2: the first unload lowers it to 1, the second erases the
        // row.
        if (it->second.counter <= 1) {
            m_allAssets.erase(it);
        } else {
            it->second.counter -= 1;
        }
    } else {
        // A bundle name no load counted (a whole bundle opened by LoadAllAssets). Bundle names
        // match case-sensitively, so the name is used as given.
        bundle = path;
    }
    // Runs on each call and not just on the last one, because each load was counted separately.
    UnloadAssetBundle(bundle);
}

void AssetLoader::UnloadAssetAll() {
    // The table is moved out first, so a load or unload triggered from inside the loop works on
    // m_allAssets and cannot disturb the iteration.
    auto all = std::move(m_allAssets);
    // A moved-from container has an unspecified state; clear makes it definitely empty.
    m_allAssets.clear();
    for (auto& [key, counter] : all) {
        // A path loaded three times releases its bundle three times, as three UnloadAsset calls
        // would.
        for (int32_t i = 0; i < counter.counter; ++i) UnloadAssetBundle(counter.bundleName);
        if (counter.async) counter.async->Reset();
    }
}

// ---- AssetLoader_Runtime / AssetLoader_Editor -----------------------------------------------

engine::Ref<engine::Object> AssetLoader_Runtime::LoadClassify(const AssetEntity& entity, const engine::Type& type) {
    return AssetBundleLoader::Instance()->LoadAsset(entity.AssetBundleName, entity.AssetName, type);
}

std::shared_ptr<AsyncResultBase> AssetLoader_Runtime::LoadAsyncClassify(const AssetEntity& entity,
                                                                        const engine::Type& type,
                                                                        FinishAction finishAction, bool) {
    return AssetBundleLoader::Instance()->LoadAssetAsync(entity.AssetBundleName, entity.AssetName, type,
                                                         std::move(finishAction));
}

void AssetLoader_Runtime::ShaderWarmUpEx(const std::string& bundleName) {
    AssetBundleLoader::Instance()->ShaderWarmUpTask(bundleName).Forget();
}

void AssetLoader_Runtime::UnloadAssetBundle(const std::string& bundlePath) {
    AssetBundleLoader::Instance()->UnloadAssetBundle(bundlePath, true);
}

std::optional<std::vector<uint8_t>> AssetLoader_Runtime::LoadLua(std::string& fileName) {
    auto& r = GetLuaModuleReaders();
    // With no reader assigned the result is nullopt, and the existence check below likewise
    // answers false.
    return r.bundleLoad ? r.bundleLoad(fileName) : std::nullopt;
}

bool AssetLoader_Runtime::IsLuaFileExist(std::string& fileName) {
    auto& r = GetLuaModuleReaders();
    return r.bundleExists ? r.bundleExists(fileName) : false;
}

void AssetLoader_Editor::ShaderWarmUpEx(const std::string& bundleName) {
    engine::Debug::Log("START ShaderWarmUp");
    // The task is not waited for, so the END line says that the call returned, not that the
    // warm-up is complete.
    AssetBundleLoader::Instance()->ShaderWarmUpTask(bundleName).Forget();
    engine::Debug::Log("END ShaderWarmUp");
}

std::optional<std::vector<uint8_t>> AssetLoader_Editor::LoadLua(std::string& fileName) {
    auto& r = GetLuaModuleReaders();
    return r.plainLoad ? r.plainLoad(fileName) : std::nullopt;
}

bool AssetLoader_Editor::IsLuaFileExist(std::string& fileName) {
    auto& r = GetLuaModuleReaders();
    return r.plainExists ? r.plainExists(fileName) : false;
}

// ---- light loaders --------------------------------------------------------------------------

std::string AssetLoader_Lite::BundleNameOf(const std::string& path) {
    // "UI/Main.prefab" becomes "ui/main.bundle". The cut is at the last dot, so "a.b.png" gives
    // "a.b.bundle". Without a dot the name is empty, which both callers treat as no bundle.
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return {};
    return engine::ToLowerAscii(path.substr(0, dot)) + ".bundle";
}

engine::Ref<engine::Object> AssetLoader_Runtime_Lite::LoadClassify(const std::string& bundlePath,
                                                                   const engine::Type& type) {
    const std::string bundle = BundleNameOf(bundlePath);
    if (bundle.empty()) {
        Log::Warn("[加载] 异常: 路径没有扩展名 {0}", bundlePath);
        return {};
    }
    const auto* objs = AssetBundleLoader::Instance()->LoadAllAsset(bundle);
    if (!objs) return {};
    // The asset name plays no part here: the first object of the requested type is returned, so
    // the order in the bundle decides when several fit.
    for (const auto& o : *objs) {
        if (type.IsInstanceOfType(o)) return o;
    }
    return {};
}

void AssetLoader_Runtime_Lite::LoadScene(const std::string& sceneName, std::function<void()> callback) {
    const std::string bundle = BundleNameOf(sceneName);
    // The bundle is requested before the scene that belongs to it. For "Map/City.unity" that is
    // "map/city.bundle", while the scene path below keeps its case: "Assets/Res/Map/City.unity".
    if (!bundle.empty()) AssetBundleLoader::Instance()->LoadAssetBundle(bundle);
    engine::SceneManager::LoadScene("Assets/Res/" + sceneName, engine::LoadSceneMode::Single);
    // The callback is captured by value because it runs from the timer, after this method has
    // returned. An empty callback is allowed.
    Timer::DelayDo(0.001f, [callback](const std::any&) {
        if (callback) callback();
    });
}

void AssetLoader_Runtime_Lite::UnloadAssetBundle(const std::string& bundlePath) {
    AssetBundleLoader::Instance()->UnloadAssetBundle(bundlePath, true);
}

std::optional<std::vector<uint8_t>> AssetLoader_Runtime_Lite::LoadLua(std::string& fileName) {
    auto& r = GetLuaModuleReaders();
    return r.bundleLoad ? r.bundleLoad(fileName) : std::nullopt;
}

void AssetLoader_Editor_Lite::LoadScene(const std::string&, std::function<void()> callback) {
    // Loads no scene, but reports back through the same short delay as the runtime version, so
    // callers see the callback arrive after the call in both.
    Timer::DelayDo(0.001f, [callback](const std::any&) {
        if (callback) callback();
    });
}

std::optional<std::vector<uint8_t>> AssetLoader_Editor_Lite::LoadLua(std::string& fileName) {
    auto& r = GetLuaModuleReaders();
    // Uses the plain reader, where the light runtime loader uses the bundle one.
    return r.plainLoad ? r.plainLoad(fileName) : std::nullopt;
}

}  // namespace angler
