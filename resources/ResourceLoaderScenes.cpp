// ResourceLoader's scene switching: the waiting routines of the two switches, the loading routine
// (preload list, scene bundle, additive scene load), the marks and unloads of the old scenes, and the
// preload results in the Lua table Loader (see ResourceLoader.h).
#include <exception>

#include "engine/asset/Resources.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "foundation/log/Log.h"
#include "resources/AssetBundleLoader.h"
#include "resources/ResourceLoader.h"
#include "resources/ResourceLoaderConfig.h"
#include "shell/EnvHelper.h"
#include "shell/config/MemoryCache.h"
#include "shell/script/LuaEnvUtil.h"

namespace angler {

namespace {

namespace lua = engine::lua;

constexpr float kWaitFormUnload = 0.2f;
constexpr float kWaitFormLoading = 0.05f;
constexpr const char* kLoadingSceneKey = "LoadingScene";
constexpr const char* kEmptyScenePath = "InternalRes/Empty";
constexpr const char* kLauncherScenePath = "InternalRes/Launcher";

struct SceneSwitchState {
    std::string willLoading;
    bool loadingSceneState = false;
    bool switchRunning = false;
    bool loadingRoutineRunning = false;
    uint64_t generation = 0;  // bumped by a reset: routines of an older switch stop touching state
};
SceneSwitchState& W() {
    static SceneSwitchState s;
    return s;
}

void Report(const ResourceLoader::ProgressCallback& progress, float value) {
    if (!progress) return;
    try {
        progress(value);
    } catch (const std::exception& e) {
        Log::Error("[load secene] progress reporter failed: " + std::string(e.what()));
    }
}

void RunCallback(const ResourceLoader::Action& callback) {
    if (!callback) return;
    try {
        callback();
    } catch (const std::exception& e) {
        Log::Error("[load secene] scene switch callback failed: " + std::string(e.what()));
    }
}

// Starts a routine on the main component; false (logged) when there is none to run it.
bool StartOnMain(engine::Routine routine, const char* what) {
    engine::Ref<engine::Component> main = EnvHelper::MainBehaviour();
    if (!main) {
        Log::Error(std::string(what) + ": no main component runs scene switching");
        return false;
    }
    return main->StartCoroutine(std::move(routine)).valid();
}

// Requires the loading script by name and calls its global main. The name goes to require as an
// argument, so no text of it becomes code. False with the reason when either raises.
bool RunLoadingScript(const std::string& module, std::string& error) {
    lua::LuaState* state = LuaEnvUtil::LuaEnv();
    if (!state || state->IsDisposed()) {
        error = "there is no Lua state";
        return false;
    }
    try {
        lua::LuaFunction require(state->Globals().RawGet<lua::LuaRef>("require"));
        if (!require) {
            error = "the Lua state has no require";
            return false;
        }
        require.Call(module);
        auto main = LuaEnvUtil::Get<lua::LuaFunction>("main");
        if (!main) {
            error = "the loading script " + module + " defines no global main";
            return false;
        }
        main.Call();
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

bool StaleSwitch(uint64_t generation) { return generation != W().generation; }

// The preload list's element i (1-based): its asset path and type, or false when it lacks either.
bool PreloadEntry(const lua::LuaTable& element, std::string& path, const engine::Type*& type) {
    if (!element.IsValid()) return false;
    lua::LuaRef p = element.RawGet<lua::LuaRef>("path");
    lua::LuaRef t = element.RawGet<lua::LuaRef>("type");
    if (p.Type() != LUA_TSTRING || !t.IsValid()) return false;
    path = element.RawGet<std::string>("path");
    lua_State* L = t.State();
    t.Push(L);
    type = AssetTypeFromLua(L, -1);
    lua_pop(L, 1);
    return type != nullptr;
}

engine::Routine ItorLoadSceneAsyncFromLoading(ResourceLoader::ProgressCallback progress, uint64_t generation) {
    struct Running {
        uint64_t generation;
        ~Running() {
            if (!StaleSwitch(generation)) W().loadingRoutineRunning = false;
        }
    } running{generation};
    auto finish = [generation] {
        if (!StaleSwitch(generation)) W().loadingSceneState = false;
    };
    Report(progress, 0);
    co_await engine::WaitForSeconds(kWaitFormUnload);
    if (StaleSwitch(generation)) co_return;
    const std::string sceneName = W().willLoading;
    auto map = ResourceLoader::GetAssetBundleMap();
    auto scene = map ? map->GetEntity(sceneName) : nullptr;
    if (!scene) {
        Log::Warn("can't find scene:" + sceneName + "...");
        finish();
        co_return;
    }
    if (!ResourceLoaderConfig::EnabledABMode()) {
        finish();
        co_return;
    }
    AssetBundleLoader* bundles = AssetBundleLoader::Instance();
    float start = 0;
    lua::LuaTable preload(ResourceLoader::LoaderTable().IsValid()
                              ? ResourceLoader::LoaderTable().RawGet<lua::LuaRef>("Preload")
                              : lua::LuaRef{});
    const int64_t n = preload.IsValid() ? preload.Length() : 0;
    lua::LuaState* state = LuaEnvUtil::LuaEnv();
    if (n >= 1 && state && !state->IsDisposed()) {
        lua::LuaTable results = state->NewTable();
        ResourceLoader::SetPreloadedAssets(results);
        ResourceLoader::LoaderTable().RawSet("PreloadedAssets", results);
        float lastReport = engine::Time::realtimeSinceStartup();
        for (int64_t i = 0; i < n; ++i) {
            std::string path;
            const engine::Type* type = nullptr;
            if (!PreloadEntry(lua::LuaTable(preload.RawGet<lua::LuaRef>(i + 1)), path, type)) continue;
            auto entry = map->GetEntity(path);
            if (!entry) {
                Log::Warn("[load secene] can't find ab from assets:" + path);
                continue;
            }
            start = 0.8f * static_cast<float>(i) / static_cast<float>(n);
            const float end = 0.8f * static_cast<float>(i + 1) / static_cast<float>(n);
            Report(progress, start);
            float shown = 0;
            float target = 0;
            auto open = bundles->LoadAssetBundleAsync(entry->AssetBundleName);
            bool more = true;
            while (more) {
                more = open->MoveNext();
                target = bundles->GetProgress(entry->AssetBundleName);
                if (target > shown) shown += 0.01f;
                const float now = engine::Time::realtimeSinceStartup();
                if (now - lastReport > 0.5f) {
                    lastReport = now;
                    Report(progress, start + shown * (end - start));
                    co_await engine::WaitForSeconds(kWaitFormLoading);
                    if (StaleSwitch(generation)) co_return;
                }
            }
            while (shown < target) {
                shown += 0.01f;
                Report(progress, start + shown * (end - start));
                co_await engine::NextFrame{};
                if (StaleSwitch(generation)) co_return;
            }
            lua::LuaTable result = state->NewTable();
            result.RawSet("path", entry->AssetBundleName);
            result.RawSet("obj", bundles->GetLoadObject(entry->AssetBundleName, entry->AssetName, *type));
            results.RawSet(i + 1, result);
        }
        start = 0.8f;
        Report(progress, 0.8f);
    }
    const float half = (1 - start) * 0.5f;
    auto open = bundles->LoadAssetBundleAsync(scene->AssetBundleName);
    for (;;) {
        const bool more = open->MoveNext();
        Report(progress, start + bundles->GetProgress(scene->AssetBundleName) * half);
        if (!more) break;
        co_await engine::NextFrame{};
        if (StaleSwitch(generation)) co_return;
    }
    auto load = engine::SceneManager::LoadSceneAsync(scene->AssetName, engine::LoadSceneMode::Additive);
    if (!load) {
        Log::Error("[load secene] the engine refused to load the scene " + scene->AssetName);
        finish();
        co_return;
    }
    for (;;) {
        if (load->isDone()) {
            Report(progress, 1);
            ResourceLoader::MarkWillUnloadLoadingScene();
            finish();
            co_return;
        }
        Report(progress, start + half + load->progress() * half);
        co_await engine::NextFrame{};
        if (StaleSwitch(generation)) co_return;
    }
}

// Ends a switch: the waiting routine is done, and a normal switch clears "LoadingScene".
void EndSwitch(bool normal) {
    W().switchRunning = false;
    if (normal) MemoryCache::SetValue(kLoadingSceneKey, false);
}

engine::Routine WaitForLoadingScene(ResourceLoader::Action callback, uint64_t generation) {
    engine::SceneManager::SetBackgroundLoadingPriority(engine::ThreadPriority::High);
    if (auto empty = engine::SceneManager::LoadSceneAsync(kEmptyScenePath, engine::LoadSceneMode::Single)) {
        co_await empty;
    } else {
        Log::Error("[load secene] the empty scene " + std::string(kEmptyScenePath) + " could not be loaded");
    }
    if (StaleSwitch(generation)) co_return;
    if (ResourceLoaderConfig::EnabledABMode()) AssetBundleLoader::Instance()->Release(true);
    engine::Resources::UnloadUnusedAssets();
    const std::string module = ResourceLoader::LoadingSceneScript();
    std::string error;
    if (!RunLoadingScript(module, error)) {
        // Nothing will finish the loading routine: end the switch here instead of waiting for ever.
        Log::Error("[load secene] the loading script " + module + " failed: " + error);
        if (!W().loadingRoutineRunning) {
            W().loadingSceneState = false;
            engine::SceneManager::SetBackgroundLoadingPriority(engine::ThreadPriority::BelowNormal);
            EndSwitch(true);
            co_return;
        }
    }
    W().loadingSceneState = true;
    engine::SceneManager::SetBackgroundLoadingPriority(engine::ThreadPriority::BelowNormal);
    do {
        co_await engine::NextFrame{};
        if (StaleSwitch(generation)) co_return;
    } while (W().loadingSceneState);
    EndSwitch(true);
    RunCallback(callback);
}

engine::Routine WaitLoadSceneAsyncWithoutLoading(ResourceLoader::Action callback,
                                                 ResourceLoader::ProgressCallback progress, uint64_t generation) {
    W().loadingRoutineRunning = true;
    if (!StartOnMain(ItorLoadSceneAsyncFromLoading(std::move(progress), generation), "LoadSceneAsyncWithoutLoading")) {
        W().loadingRoutineRunning = false;
        EndSwitch(false);
        co_return;
    }
    W().loadingSceneState = true;
    // The loading routine may have ended inside its own first step only if it never waited; it always
    // waits first, so the state set here is the one it clears.
    do {
        co_await engine::NextFrame{};
        if (StaleSwitch(generation)) co_return;
    } while (W().loadingSceneState);
    EndSwitch(false);
    RunCallback(callback);
}

bool RefuseWhileRunning(const char* what, const std::string& sceneName) {
    if (!W().switchRunning) return false;
    Log::Warn(std::string(what) + ": the switch to " + W().willLoading + " is still running; " + sceneName +
              " is not loaded");
    return true;
}

// The first root object named "UICanvas" of the loaded scene of that name gets a new name.
void RenameCanvas(const std::string& sceneName, const std::string& newName) {
    engine::Scene scene = engine::SceneManager::GetSceneByName(sceneName);
    if (!scene.isLoaded()) return;
    for (const auto& root : scene.GetRootGameObjects()) {
        if (root->name() == "UICanvas") {
            root->SetName(newName);
            return;
        }
    }
}

}  // namespace

void ResourceLoader::LoadSceneAsync(const std::string& sceneName, Action callback) {
    if (RefuseWhileRunning("LoadSceneAsync", sceneName)) return;
    MemoryCache::SetValue(kLoadingSceneKey, true);
    ReleasePreloadedAssets();
    W().willLoading = sceneName;
    W().switchRunning = true;
    if (!StartOnMain(WaitForLoadingScene(std::move(callback), W().generation), "LoadSceneAsync")) EndSwitch(true);
}

void ResourceLoader::LoadSceneAsyncWithoutLoading(const std::string& sceneName, Action callback,
                                                  ProgressCallback progress) {
    if (RefuseWhileRunning("LoadSceneAsyncWithoutLoading", sceneName)) return;
    ReleasePreloadedAssets();
    W().willLoading = sceneName;
    if (ResourceLoaderConfig::EnabledABMode()) AssetBundleLoader::Instance()->Release(true);
    W().switchRunning = true;
    if (!StartOnMain(WaitLoadSceneAsyncWithoutLoading(std::move(callback), std::move(progress), W().generation),
                     "LoadSceneAsyncWithoutLoading"))
        EndSwitch(false);
}

void ResourceLoader::LoadSceneAsyncFromLoading(ProgressCallback progress) {
    Log::Info("LoadSceneAsyncFromLoading");
    if (W().loadingRoutineRunning) {
        Log::Warn("LoadSceneAsyncFromLoading: the loading routine of " + W().willLoading + " is running already");
        return;
    }
    W().loadingRoutineRunning = true;
    if (!StartOnMain(ItorLoadSceneAsyncFromLoading(std::move(progress), W().generation), "LoadSceneAsyncFromLoading")) {
        W().loadingRoutineRunning = false;
        W().loadingSceneState = false;
    }
}

void ResourceLoader::ReleasePreloadedAssets() {
    const lua::LuaTable& table = PreloadedAssets();
    if (!table.IsValid() || table.Length() == 0) return;
    for (int64_t i = 1; i <= table.Length(); ++i) {
        lua::LuaTable element(table.RawGet<lua::LuaRef>(i));
        if (!element.IsValid()) continue;
        lua::LuaRef path = element.RawGet<lua::LuaRef>("path");
        if (path.Type() != LUA_TSTRING) continue;
        AssetBundleLoader::Instance()->UnloadAssetBundle(element.RawGet<std::string>("path"), true);
    }
    SetPreloadedAssets({});
    if (LoaderTable().IsValid()) LoaderTable().RawSet("PreloadedAssets", nullptr);
}

void ResourceLoader::MarkWillUnloadLoadingScene() {
    if (engine::SceneManager::IsSceneLoaded("Launcher")) RenameCanvas("Launcher", "Canvas_Launcher");
    if (engine::SceneManager::IsSceneLoaded("Empty")) RenameCanvas("Empty", "Canvas_Empty");
}

void ResourceLoader::UnloadLoadingScene() {
    if (engine::SceneManager::IsSceneLoaded("Launcher")) engine::SceneManager::UnloadSceneAsync(kLauncherScenePath);
    if (engine::SceneManager::IsSceneLoaded("Empty")) engine::SceneManager::UnloadSceneAsync(kEmptyScenePath);
    engine::Resources::UnloadUnusedAssets();
    engine::GC::Collect();
}

const std::string& ResourceLoader::WillLoadingSceneName() { return W().willLoading; }
bool ResourceLoader::LoadingSceneState() { return W().loadingSceneState; }
bool ResourceLoader::SceneSwitchRunning() { return W().switchRunning; }

void ResourceLoader::ResetSceneSwitch() {
    const uint64_t next = W().generation + 1;
    W() = SceneSwitchState{};
    W().generation = next;
}

}  // namespace angler
