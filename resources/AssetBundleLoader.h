// AssetBundleLoader: the one owner of the bundles the system opens. One entry (LoadedAssetBundle)
// per bundle name with a reference count; dependencies are opened (and counted) before a bundle;
// a bundle lies in its own file at offset 8 or in a pack file at the pack map's offset; the
// load-type question (ResourceLoadType) says which copy of the resource tree holds the file.
// Synchronous opens and loads, the awaitable road (engine::Task, all dependency opens in flight
// together and shared between loads), the routine road, unloading, the global release with its
// keep-in-memory list and the InGame switch that suspends unloads.
//
// Unlike a plain walk, an open refuses (with an error line) a bundle whose dependencies form a
// cycle; a failed open gives back the counts it took; an open that completes after its entry was
// dropped closes the bundle it opened; a failure thrown inside an awaitable load finishes the
// result with none. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "engine/asset/AssetBundle.h"
#include "engine/core/Routine.h"
#include "engine/core/Task.h"
#include "foundation/crypto/XorEncrypt.h"
#include "foundation/util/Single.h"
#include "resources/AssetBundleDependence.h"
#include "resources/AssetBundlePackMap.h"
#include "resources/AsyncResult.h"
#include "resources/WorkerDriver.h"

namespace angler {

using LocAssetStream = std::variant<std::monostate, std::unique_ptr<AssetBundleEncryptStream>,
                                    std::unique_ptr<AssetBundleEncryptMemoryStream>>;

using ObjectCallback = std::function<void(engine::Ref<engine::Object>)>;

class LoadedAssetBundle {
public:
    std::string AssetsBundleName;
    engine::Ref<engine::AssetBundle> m_AssetBundle;
    LocAssetStream m_Stream;
    int32_t ReferencedCount = 0;
    bool Done = false;
    std::shared_ptr<engine::AssetBundleCreateRequest> BundleRequest;
    std::vector<engine::Ref<engine::Object>> AllObjs;
    float Progress = 0;

    bool ABValid() const { return static_cast<bool>(m_AssetBundle); }
    void SetAb(engine::Ref<engine::AssetBundle> bundle) { m_AssetBundle = bundle; }
    void SetStream(LocAssetStream stream) { m_Stream = std::move(stream); }

    // From the loaded-object list (same name, an instance of type), else loaded from the bundle
    // and appended; none with the error "[加载] {0}---->{1}".
    engine::Ref<engine::Object> Get(const std::string& assetName, const engine::Type& type);
    template <class T>
    engine::Ref<T> Get(const std::string& assetName) {
        return GetQuiet(assetName, engine::Type::Of<T>()).template As<T>();
    }
    engine::Ref<engine::Object> GetQuiet(const std::string& assetName, const engine::Type& type);
    // Fills the list with every asset when it is empty.
    void LoadAll();
    void Release(bool unloadAll);

    // Awaitable road: the asset to the callback, from the list or a background load.
    engine::Task<void> GetAsyncTask(std::string assetName, const engine::Type& type, ObjectCallback callback);
    engine::Task<void> LoadAllAsync();
    // Routine road (engine::Routine, run by the player or a component).
    engine::Routine GetAsync(std::string assetName, const engine::Type& type, ObjectCallback callback);
    engine::Routine GetAsyncEX(std::string assetName, const engine::Type& type, ObjectCallback callback);

    engine::Ref<engine::Object> FindLoaded(const std::string& assetName, const engine::Type& type) const;
    // End of both async roads: keep what loaded (or warn that nothing did) and hand it on.
    void TakeLoaded(const std::string& assetName, const engine::Ref<engine::Object>& asset,
                    const ObjectCallback& callback);
};

class AssetBundleLoader : public Single<AssetBundleLoader> {
public:
    using Entry = std::shared_ptr<LoadedAssetBundle>;
    using Table = std::unordered_map<std::string, Entry>;

    AssetBundleLoader();

    // ResDepend := depend; with bundle mode on and format V2 a new pack map is loaded.
    void Init(std::shared_ptr<AssetBundleDependence> depend);

    std::shared_ptr<AssetBundleDependence> ResDepend;
    std::shared_ptr<angler::AssetBundlePackMap> AssetBundlePackMap;

    struct RedirectInfo {
        std::string path;
        uint64_t offset = 8;
        bool valid = true;  // false: the pack map names a pack number it does not list (logged)
    };
    RedirectInfo GetABRedirectInfo(const std::string& bundleName) const;
    // One synchronous open of the bundle's file; no table change.
    engine::Ref<engine::AssetBundle> GetAB(const std::string& bundleName);
    // Base folder for a load type (0: package copy, else persistent copy) joined with path.
    static std::string FileFor(int loadType, const std::string& path);

    // Counted synchronous open after the dependencies; none on failure (counts given back).
    LoadedAssetBundle* LoadAssetBundle(const std::string& bundleName);
    void LoadAssetBundleDependences(const std::string& bundleName);
    const std::vector<std::string>* GetDependencies(const std::string& bundleName) const;

    engine::Ref<engine::Object> LoadAsset(const std::string& bundleName, const std::string& assetName,
                                          const engine::Type& type);
    template <class T>
    engine::Ref<T> LoadAsset(const std::string& bundleName, const std::string& assetName) {
        return LoadAsset(bundleName, assetName, engine::Type::Of<T>()).template As<T>();
    }
    // The loaded-object list after LoadAll, or null.
    const std::vector<engine::Ref<engine::Object>>* LoadAllAsset(const std::string& bundleName);
    engine::Ref<engine::Object> GetLoadObject(const std::string& bundleName, const std::string& assetName,
                                              const engine::Type& type);
    template <class T>
    engine::Ref<T> GetLoadObject(const std::string& bundleName, const std::string& assetName) {
        LoadedAssetBundle* e = GetAssetBundleLoader(bundleName);
        return e ? e->Get<T>(assetName) : engine::Ref<T>{};
    }

    void UnloadAssetBundle(const std::string& bundleName, bool release);
    void Release(bool unloadAll);

    void AddKeepInMemory(const std::string& name);
    void RemoveKeepInMemory(const std::string& name);
    void ClearKeepInMemory() { m_keepInMemory.clear(); }
    void UnloadKeepInMemory();
    const std::vector<std::string>& KeepInMemory() const { return m_keepInMemory; }

    LoadedAssetBundle* GetAssetBundleLoader(const std::string& bundleName) const;
    Entry GetEntry(const std::string& bundleName) const;
    const Table& LoadedAssetBundles() const { return m_LoadedAssetBundles; }
    const Table& GetLoadedAssetBundles() const { return m_LoadedAssetBundles; }
    float GetProgress(const std::string& bundleName) const;

    void Update() { workers.Update(); }
    void StartWorker(std::shared_ptr<FrameRoutine> routine) { workers.Add(std::move(routine)); }
    WorkerDriver workers;

    static LocAssetStream getLocAssetStream(const std::string& path, const std::string& assetName);

    // While set, UnloadAssetBundle does nothing (ResourceLoader::InGame forwards here).
    static bool InGame();
    static void SetInGame(bool inGame);

    // ---- awaitable road ----
    std::shared_ptr<AsyncResult<engine::Object>> LoadAssetAsync(const std::string& bundleName,
                                                                 const std::string& assetName,
                                                                 const engine::Type& type,
                                                                 AsyncResult<engine::Object>::FinishAction finishAction);
    template <class T>
    std::shared_ptr<AsyncResult<T>> LoadAssetAsync(const std::string& bundleName, const std::string& assetName,
                                                   typename AsyncResult<T>::FinishAction finishAction) {
        auto result = std::make_shared<AsyncResult<T>>(assetName, std::move(finishAction));
        StartAsyncLoad(bundleName, assetName, engine::Type::Of<T>(), result, true);
        return result;
    }
    engine::Task<void> LoadAssetAsyncTask(std::string bundleName, std::string assetName, const engine::Type& type,
                                          std::shared_ptr<AsyncResultBase> result, bool generic = false);
    engine::Task<std::shared_ptr<engine::AssetBundleCreateRequest>> LoadAssetBundleTask(std::string bundleName);
    // Empty when there is no table or no dependency.
    std::vector<engine::Task<std::shared_ptr<engine::AssetBundleCreateRequest>>> LoadAssetBundleDependencesTask(
        const std::string& bundleName);
    engine::Task<void> ShaderWarmUpTask(std::string bundleName);

    // ---- routine road (engine::Routine) ----
    engine::Routine LoadAssetWorkerAsync(std::string bundleName, std::string assetName, const engine::Type& type,
                                         std::shared_ptr<AsyncResultBase> result, bool generic = false);
    engine::Routine LoadAssetBundleAsyncEX(std::string bundleName);
    engine::Routine LoadAssetBundleDependencesAsync(std::string bundleName);
    // The hand-stepped three-step routine around LoadAssetBundle (scene switching).
    std::shared_ptr<FrameRoutine> LoadAssetBundleAsync(const std::string& bundleName);

private:
    void StartAsyncLoad(const std::string& bundleName, const std::string& assetName, const engine::Type& type,
                        std::shared_ptr<AsyncResultBase> result, bool generic);
    bool RefuseCycle(const std::string& bundleName) const;
    LoadedAssetBundle* LoadAssetBundleCounted(const std::string& bundleName, std::vector<std::string>& counted);
    void Uncount(const std::vector<std::string>& counted);
    engine::Task<void> WaitForEntry(Entry entry, std::string bundleName);
    bool IsTableEntry(const Entry& entry, const std::string& bundleName) const;
    void CloseOrphan(const std::shared_ptr<engine::AssetBundleCreateRequest>& request, const std::string& bundleName);
    engine::Task<void> DependencyStep(std::string bundleName);
    void TakeRequest(LoadedAssetBundle& entry, const std::shared_ptr<engine::AssetBundleCreateRequest>& request);

    mutable uint64_t cycleCacheGeneration_ = 0;  // the table generation cycleCache_ answers for
    mutable std::unordered_map<std::string, bool> cycleCache_;

    Table m_LoadedAssetBundles;
    std::vector<std::string> m_keepInMemory;
};

}  // namespace angler
