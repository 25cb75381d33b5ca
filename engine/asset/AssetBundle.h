// AssetBundle: an opened bundle of our own format (AssetBundleFormat.h). Opened from a file at a
// byte offset, at once (LoadFromFile) or in the background (LoadFromFileAsync: a worker thread reads
// and parses, the bundle object is made on the main thread in the dispatch phase of a later frame).
// Assets are made on demand by name and type (LoadAsset / LoadAssetAsync) or all at once
// (LoadAllAssets); each asset is made once per open bundle and handed out again on later loads.
// A bundle's scenes are registered with SceneManager while it is open. Unload(true) destroys the
// objects made from it; Unload(false) leaves them alive.
// One bundle of a given name may be open (or opening) at a time: a second open is refused with an
// error line, like an engine that keeps one copy per bundle. A damaged file gives a null bundle and
// one error line, never a crash. Main thread only (the worker touches only bytes).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/asset/AssetBundleFormat.h"
#include "engine/asset/Type.h"
#include "engine/core/AsyncOperation.h"

namespace engine {

class AssetBundle;

class AssetBundleCreateRequest final : public AsyncOperation {
public:
    Ref<AssetBundle> assetBundle() const { return bundle_; }

private:
    friend class AssetBundle;
    Ref<AssetBundle> bundle_;
};

class AssetBundleRequest final : public AsyncOperation {
public:
    Ref<Object> asset() const { return asset_; }
    const std::vector<Ref<Object>>& allAssets() const { return all_; }

private:
    friend class AssetBundle;
    Ref<Object> asset_;
    std::vector<Ref<Object>> all_;
};

class AssetBundle final : public Object {
public:
    // Null (error logged) when the file is missing, the bytes at offset are not a whole bundle, the
    // CRC (when not 0) differs, or a bundle of the same name is already open.
    static Ref<AssetBundle> LoadFromFile(const std::string& path, uint32_t crc = 0, uint64_t offset = 0);
    // Always a request; it finishes with a null bundle on the same failures. An empty path fails.
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path, uint32_t crc = 0,
                                                                       uint64_t offset = 0);
    static Ref<AssetBundle> LoadFromMemory(std::span<const uint8_t> bytes, uint32_t crc = 0);
    static std::vector<Ref<AssetBundle>> GetAllLoadedAssetBundles();
    static void UnloadAllAssetBundles(bool unloadAllObjects);

    explicit AssetBundle(BundleData data);
    ~AssetBundle() override;

    const std::string& bundleName() const { return data_.name; }
    const std::vector<std::string>& dependencies() const { return data_.dependencies; }
    bool isStreamedSceneAssetBundle() const { return data_.assets.empty() && !data_.scenes.empty(); }
    bool Contains(const std::string& assetName) const;
    std::vector<std::string> GetAllAssetNames() const;
    std::vector<std::string> GetAllScenePaths() const;

    // The asset of that name whose object is an instance of type (null with a warning when none).
    Ref<Object> LoadAsset(const std::string& assetName, const Type& type);
    Ref<Object> LoadAsset(const std::string& assetName) { return LoadAsset(assetName, Type::Of<Object>()); }
    template <class T>
    Ref<T> LoadAsset(const std::string& assetName) {
        return LoadAsset(assetName, Type::Of<T>()).template As<T>();
    }
    // Finishes in the dispatch phase of a later frame.
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(const std::string& assetName, const Type& type);
    // Every asset, in bundle order (those that are instances of type).
    std::vector<Ref<Object>> LoadAllAssets(const Type& type);
    std::vector<Ref<Object>> LoadAllAssets() { return LoadAllAssets(Type::Of<Object>()); }
    std::shared_ptr<AssetBundleRequest> LoadAllAssetsAsync(const Type& type);
    std::shared_ptr<AssetBundleRequest> LoadAllAssetsAsync() { return LoadAllAssetsAsync(Type::Of<Object>()); }

    void Unload(bool unloadAllLoadedObjects);

    // Unloads the assets that are no longer tied to an open bundle (left alive by Unload(false)):
    // they are destroyed in the dispatch phase of the next frame, when the operation finishes.
    // Copies made with Prefab::Instantiate are scene objects of their own and stay.
    static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
    static size_t LooseAssetCount();

    // Bundles opened and closed in this process (tests, benchmarks).
    static long long OpenCount();
    static size_t OpeningCount();  // background opens not yet finished

private:
    Ref<Object> Make(size_t index);
    Ref<Object> MakeOrGet(size_t index);
    void RegisterScenes();
    void UnregisterScenes();
    static Ref<AssetBundle> Adopt(BundleData data, const std::string& origin);

    BundleData data_;
    std::vector<Ref<Object>> made_;  // per asset, null until made
    bool unloaded_ = false;
};

}  // namespace engine
