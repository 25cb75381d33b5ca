// ResourceLoader: the game stage's resource facade. Init reads the asset catalogue and the
// dependence table of the game folder (each file's location from the load-type question), makes the
// asset loader (bundle-backed in bundle mode, the plain one otherwise), hands the dependence table
// to the bundle loader; InitLuaTable publishes the Lua global "Loader" (Preload, PreloadedAssets);
// LoadLua / IsLuaFileExist are the stage's module loader; the loads, instantiations and unloads
// forward to the asset loader, which counts every use of an asset path. Destory unloads what the
// loader counted, drops the Lua tables, releases every bundle not kept in memory and empties the
// catalogues; a second Destory is harmless. "Set up" means a loader is present: without one, loads
// give none, asynchronous loads never call back and unloads do nothing.
// The sprite-frame caches (SpriteFrameData.h, ResourceLoaderSprites.cpp) are dropped by Destory
// before its global release. Scene switching (ResourceLoaderScenes.cpp): a normal switch replaces
// every open scene with the empty scene "InternalRes/Empty", releases the bundles not kept in memory,
// requires the loading script (LoadingSceneScript) and calls its global main, which calls
// LoadSceneAsyncFromLoading; that routine preloads Loader.Preload into Loader.PreloadedAssets (up to
// 0.8), opens the scene's bundle and adds the scene. Beyond the plain contract, the loading script's
// module name goes to require as an argument (never pasted into source), a loading script that
// raises ends the switch with an error line and clears "LoadingScene", and a switch asked for while
// another runs is refused with a warning. Main thread only: every routine runs on
// EnvHelper::MainBehaviour. Does not: unload the empty scene by itself (the scripts call
// UnloadLoadingScene), end a switch whose loading script never calls LoadSceneAsyncFromLoading, or
// survive the main component being destroyed during a switch.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "engine/asset/Type.h"
#include "engine/core/Object.h"
#include "engine/lua/Lua.h"
#include "resources/AssetBundleDependence.h"
#include "resources/AssetBundleMap.h"
#include "resources/AssetLoader.h"
#include "resources/SpriteFrameData.h"

namespace angler {

class ResourceLoader {
public:
    using ObjectCallback = std::function<void(engine::Ref<engine::Object>)>;

    static void Init();
    static void InitLuaTable();
    static void Destory();
    static void Update();

    // Catalogue reads: a new object per call, or none (not listed, unreadable, malformed).
    static std::shared_ptr<AssetBundleMap> GetAssetBundleMapInfo();
    static std::shared_ptr<AssetBundleDependence> GetAssetBundleDependenceInfo();
    static std::shared_ptr<AssetBundleMap> GenerateAssetBundleMapInfo() { return nullptr; }
    static std::shared_ptr<AssetBundleDependence> GenerateAssetBundleDependenceInfo() { return nullptr; }

    static std::optional<std::vector<uint8_t>> LoadLua(std::string& fileName);
    static bool IsLuaFileExist(std::string& fileName);

    // Counted synchronous loads.
    static engine::Ref<engine::Object> LoadObj(const engine::Type& type, const std::string& assetName);
    // A ".template" path loads as a scene-object template (Prefab), anything else as any object.
    static engine::Ref<engine::Object> LoadObj(const std::string& assetName);
    template <class T>
    static engine::Ref<T> LoadObj(const std::string& assetName) {
        AssetLoader* l = GetAssetLoader();
        return l ? l->template LoadAsset<T>(assetName) : engine::Ref<T>{};
    }
    // From a bundle that is open already; opens nothing, counts nothing (bundle mode).
    static engine::Ref<engine::Object> GetLoadedAb(const std::string& assetName, const engine::Type& type);
    template <class T>
    static engine::Ref<T> GetLoadedAb(const std::string& assetName) {
        return GetLoadedAb(assetName, engine::Type::Of<T>()).template As<T>();
    }
    static void ShaderWarmUp(const std::string& bundleName);

    // Counted asynchronous loads: the callback runs once (at once for a path the catalogue lacks or an
    // asset already loaded, else on a later frame) unless the path is unloaded first.
    static void LoadObjAsync(const std::string& assetName, const engine::Type& type, ObjectCallback callback);
    static void LoadObjAsync(const std::string& assetName, ObjectCallback callback);
    // The same, then a clone: under parent when one is given, world position kept when asked. Prefabs are
    // built, scene objects copied; other objects (not clonable) are handed on as they are.
    static void InstantiateObjAsync(const std::string& assetName, const engine::Type& type, ObjectCallback callback,
                                    engine::Ref<engine::Transform> parent = {}, bool worldPositionStays = false);
    static void InstantiateObjAsync(const std::string& assetName, ObjectCallback callback,
                                    engine::Ref<engine::Transform> parent = {}, bool worldPositionStays = false);
    static void InstantiateObjAsyncAcp(const std::string& assetName, ObjectCallback callback,
                                       engine::Ref<engine::Transform> parent);

    static void UnloadObj(const std::string& assetName);
    static void UnloadAll();

    // Whole bundles: every asset that passes the type test, one bundle reference taken (released by
    // UnloadObj(bundleName)); none outside bundle mode, empty when the bundle cannot be opened.
    static std::optional<std::vector<engine::Ref<engine::Object>>> LoadAllAssets(const std::string& bundleName,
                                                                                 const engine::Type& type);
    static std::optional<std::vector<engine::Ref<engine::Object>>> LoadAllAssetsInternal(const std::string& assetName,
                                                                                         const engine::Type* type);

    // Sprite-frame caches (SpriteFrameData.h): the form is picked by IsOpenNewSpriteLoader at each call.
    static bool AddSpriteFramesWithFile(const std::string& spriteAtlasFilePath);
    static engine::Ref<engine::Sprite> GetSprite(const std::string& spriteFrameName);
    static engine::Ref<engine::Sprite> GetSprite(int64_t spriteFrameName);
    // The record of atlas spPath, from that record's own table (record form).
    static engine::Ref<engine::Sprite> GetSprite(const std::string& spriteFrameName, const std::string& spPath);
    static engine::Ref<engine::Sprite> GetSprite(int64_t spriteFrameName, const std::string& spPath);
    static bool RemoveSpriteFramesWithFile(const std::string& spriteAtlasFilePath);
    static void RemoveAllSpriteFrames();
    static const std::map<std::string, engine::Ref<engine::Sprite>>& SpriteFramesCache();
    static const std::map<std::string, std::set<std::string>>& SpriteFrameNamesCache();
    // Record form: the atlas's record, or null.
    static std::shared_ptr<SpriteFrameData> SpriteFrameRecord(const std::string& spriteAtlasFilePath);
    // A texture decoded from an image file (none, with a warning naming the reason, when the file
    // is missing or not an image); isAssetsPath has no effect.
    static engine::Ref<engine::Texture2D> LoadTextureFromFile(const std::string& path, bool isAssetsPath);
    // A sprite over the whole texture, or over (x, y, width, height) in pixels: pivot at the centre,
    // 100 pixels per unit. None for no texture or a rectangle outside it.
    static engine::Ref<engine::Sprite> CreateSpriteFormTexture(const engine::Ref<engine::Texture2D>& texture);
    static engine::Ref<engine::Sprite> CreateSpriteFormTexture(const engine::Ref<engine::Texture2D>& texture, float x,
                                                               float y, float width, float height);

    // Scene switching. Progress reporters take a number between 0 and 1.
    using Action = std::function<void()>;
    using ProgressCallback = std::function<void(float)>;
    static void LoadSceneAsync(const std::string& sceneName, Action callback);
    static void LoadSceneAsyncWithoutLoading(const std::string& sceneName, Action callback, ProgressCallback progress);
    static void LoadSceneAsyncFromLoading(ProgressCallback progress);
    static void ReleasePreloadedAssets();
    static void UnloadLoadingScene();
    static void MarkWillUnloadLoadingScene();
    static const std::string& WillLoadingSceneName();
    static bool LoadingSceneState();
    // A switch has started and its waiting routine has not ended.
    static bool SceneSwitchRunning();
    // Forgets a switch in progress (tests and the resource layer's reset).
    static void ResetSceneSwitch();

    static void AddKeepInMemory(const std::string& bundleName);
    static void RemoveKeepInMemory(const std::string& bundleName);
    static void UnloadKeepInMemory();
    static void ClearKeepInMemory();

    // Script-visible state.
    static bool InGame();
    static void SetInGame(bool inGame);
    static bool IsOpenNewSpriteLoader();
    static void SetIsOpenNewSpriteLoader(bool value);
    static const std::string& LoadingSceneScript();
    static void SetLoadingSceneScript(std::string module);
    static AssetLoader* GetAssetLoader();
    static std::shared_ptr<AssetBundleMap> GetAssetBundleMap();
    static std::shared_ptr<AssetBundleDependence> GetAssetBundleDep();
    // The table published as the Lua global "Loader" (invalid when none).
    static const engine::lua::LuaTable& LoaderTable();
    // The preload results of the last scene switch (invalid when none).
    static const engine::lua::LuaTable& PreloadedAssets();
    static void SetPreloadedAssets(engine::lua::LuaTable table);
};

// Fills the launcher's resource-loader slots (both stages: set-up, hand-over, module loaders, the
// game stage's tick and tear-down) and registers CS.ResourceLoader / CS.ResourceLoader_Lite with the
// asset classes scripts pass as types, and registers the empty scene "InternalRes/Empty" (a root
// "UICanvas") when no one has. The player program and the tests call it once.
void InstallResourceLauncherServices();

// The asset type a script names at idx (a class table such as CS.TextAsset, or a registered class
// name), or null when it names none.
const engine::Type* AssetTypeFromLua(lua_State* L, int idx);

// Stand-in load types until an update path answers them: a resource file answers 0 (in the
// package) when it is present under StreamingSrcPath, else -1, in both provider slots (an update
// path that starts later puts its own answer in its slot).
void InstallPackageLoadTypes();

}  // namespace angler
