// ResourceLoader_Lite: the updater stage's resource facade. Init reads the dependence table (never
// the asset catalogue), makes the light asset loader and initialises the bundle loader with that
// table; LoadLua is the stage's module loader. Clear empties and drops the table (bundles opened in
// this stage stay open, with their counts, into the game stage); Destory drops the loader too and
// releases every bundle (soft restart, shut-down). Every operation does nothing, or gives none,
// while there is no loader. Main thread only. Does not: read the asset catalogue, publish Lua tables.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/asset/Type.h"
#include "resources/AssetBundleDependence.h"
#include "resources/AssetLoader.h"

namespace angler {

class ResourceLoader_Lite {
public:
    static void Init();
    static void Clear();
    static void Destory();

    static void LoadScene(const std::string& sceneName, std::function<void()> callback);
    static std::optional<std::vector<uint8_t>> LoadLua(std::string& fileName);

    static engine::Ref<engine::Object> LoadObj(const engine::Type& type, const std::string& assetName);
    static engine::Ref<engine::Object> LoadObj(const std::string& assetName);
    template <class T>
    static engine::Ref<T> LoadObj(const std::string& assetName) {
        AssetLoader_Lite* l = Loader();
        return l ? l->template LoadClassify<T>(assetName) : engine::Ref<T>{};
    }

    static AssetLoader_Lite* Loader();
    static std::shared_ptr<AssetBundleDependence> ResDepend();
};

}  // namespace angler
