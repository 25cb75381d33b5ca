// The game stage's asset loaders: AssetLoader resolves asset paths through the asset catalogue and
// counts every use of a (lower-cased) path, so that unloads release the right bundle the right
// number of times. AssetLoader_Runtime loads from bundles through AssetBundleLoader;
// AssetLoader_Editor (bundle mode off) loads no assets. Lua module reading (LoadLua,
// IsLuaFileExist) belongs to the resource facade, which fills LuaModuleReaders(); until it does the
// loaders read no modules. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/asset/Type.h"
#include "resources/AssetBundleDependence.h"
#include "resources/AssetBundleMap.h"
#include "resources/AsyncResult.h"

namespace angler {

struct AssetCounter {
    std::string bundleName;
    std::string path;
    int32_t counter = 0;
    std::shared_ptr<AsyncResultBase> async;
};

// The module readers the facade supplies: bundle-backed and plain-file forms.
struct LuaModuleReaders {
    std::function<std::optional<std::vector<uint8_t>>(std::string& fileName)> bundleLoad;
    std::function<bool(std::string& fileName)> bundleExists;
    std::function<std::optional<std::vector<uint8_t>>(std::string& fileName)> plainLoad;
    std::function<bool(std::string& fileName)> plainExists;
};
LuaModuleReaders& GetLuaModuleReaders();

class AssetLoader {
public:
    using FinishAction = AsyncResult<engine::Object>::FinishAction;
    AssetLoader() { m_allAssets.reserve(32); }
    virtual ~AssetLoader() = default;

    void InitData(std::shared_ptr<AssetBundleMap> map, std::shared_ptr<AssetBundleDependence> depend);
    std::shared_ptr<AssetBundleMap> assetMap;
    std::shared_ptr<AssetBundleDependence> bundleDepend;

    virtual bool CheckAssetExist(const AssetEntity* entity) { return entity != nullptr; }
    virtual engine::Ref<engine::Object> LoadClassify(const AssetEntity& entity, const engine::Type& type) = 0;
    virtual std::shared_ptr<AsyncResultBase> LoadAsyncClassify(const AssetEntity& entity, const engine::Type& type,
                                                               FinishAction finishAction, bool generic) = 0;
    virtual void ShaderWarmUpEx(const std::string& bundleName) = 0;
    virtual void UnloadAssetBundle(const std::string& bundlePath) = 0;
    virtual std::optional<std::vector<uint8_t>> LoadLua(std::string& fileName) = 0;
    virtual bool IsLuaFileExist(std::string& fileName) = 0;

    bool CheckAssetExist(const std::string& path);
    std::shared_ptr<AssetEntity> GetAssetEntity(const std::string& path) const;
    void ShaderWarmUp(const std::string& bundleName) { ShaderWarmUpEx(bundleName); }

    engine::Ref<engine::Object> LoadAsset(const std::string& path, const engine::Type& type);
    template <class T>
    engine::Ref<T> LoadAsset(const std::string& path) {
        return LoadAsset(path, engine::Type::Of<T>()).template As<T>();
    }
    AssetCounter& IncreaseCounter(const std::string& path, const std::string& bundleName);
    std::shared_ptr<AsyncResultBase> LoadAssetAsync(const std::string& path, const engine::Type& type,
                                                    FinishAction finishAction);
    template <class T>
    std::shared_ptr<AsyncResultBase> LoadAssetAsync(const std::string& path, std::function<void(engine::Ref<T>)> action) {
        FinishAction untyped;
        if (action) untyped = [action](engine::Ref<engine::Object> o) { action(o.template As<T>()); };
        return LoadAssetAsync(path, engine::Type::Of<T>(), std::move(untyped));
    }
    void UnloadAsset(const std::string& path);
    void UnloadAssetAll();

    const std::unordered_map<std::string, AssetCounter>& AllAssets() const { return m_allAssets; }

protected:
    std::unordered_map<std::string, AssetCounter> m_allAssets;
};

class AssetLoader_Runtime final : public AssetLoader {
public:
    engine::Ref<engine::Object> LoadClassify(const AssetEntity& entity, const engine::Type& type) override;
    std::shared_ptr<AsyncResultBase> LoadAsyncClassify(const AssetEntity& entity, const engine::Type& type,
                                                       FinishAction finishAction, bool generic) override;
    void ShaderWarmUpEx(const std::string& bundleName) override;
    void UnloadAssetBundle(const std::string& bundlePath) override;
    std::optional<std::vector<uint8_t>> LoadLua(std::string& fileName) override;
    bool IsLuaFileExist(std::string& fileName) override;
};

class AssetLoader_Editor final : public AssetLoader {
public:
    bool CheckAssetExist(const AssetEntity* entity) override { return entity != nullptr; }
    engine::Ref<engine::Object> LoadClassify(const AssetEntity&, const engine::Type&) override { return {}; }
    std::shared_ptr<AsyncResultBase> LoadAsyncClassify(const AssetEntity&, const engine::Type&, FinishAction,
                                                       bool) override {
        return nullptr;
    }
    void ShaderWarmUpEx(const std::string& bundleName) override;
    void UnloadAssetBundle(const std::string&) override {}
    std::optional<std::vector<uint8_t>> LoadLua(std::string& fileName) override;
    bool IsLuaFileExist(std::string& fileName) override;
};

// The updater stage's loaders: no catalogue; the bundle name comes from the path itself.
class AssetLoader_Lite {
public:
    virtual ~AssetLoader_Lite() = default;
    virtual engine::Ref<engine::Object> LoadClassify(const std::string& bundlePath, const engine::Type& type) = 0;
    template <class T>
    engine::Ref<T> LoadClassify(const std::string& bundlePath) {
        return LoadClassify(bundlePath, engine::Type::Of<T>()).template As<T>();
    }
    virtual void LoadScene(const std::string& sceneName, std::function<void()> callback) = 0;
    virtual void UnloadAssetBundle(const std::string& bundlePath) = 0;
    virtual std::optional<std::vector<uint8_t>> LoadLua(std::string& fileName) = 0;

    // path up to its last '.', lower case, + ".bundle"; empty when the path has no '.'.
    static std::string BundleNameOf(const std::string& path);
};

class AssetLoader_Runtime_Lite final : public AssetLoader_Lite {
public:
    using AssetLoader_Lite::LoadClassify;
    // The first object of the path's bundle that is an instance of type (one more bundle reference).
    engine::Ref<engine::Object> LoadClassify(const std::string& bundlePath, const engine::Type& type) override;
    void LoadScene(const std::string& sceneName, std::function<void()> callback) override;
    void UnloadAssetBundle(const std::string& bundlePath) override;
    std::optional<std::vector<uint8_t>> LoadLua(std::string& fileName) override;
};

class AssetLoader_Editor_Lite final : public AssetLoader_Lite {
public:
    using AssetLoader_Lite::LoadClassify;
    engine::Ref<engine::Object> LoadClassify(const std::string&, const engine::Type&) override { return {}; }
    void LoadScene(const std::string& sceneName, std::function<void()> callback) override;
    void UnloadAssetBundle(const std::string&) override {}
    std::optional<std::vector<uint8_t>> LoadLua(std::string& fileName) override;
};

}  // namespace angler
