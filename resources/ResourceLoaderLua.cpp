// Script face of the resource facades: CS.ResourceLoader and CS.ResourceLoader_Lite, the asset
// classes scripts pass as types (CS.TextAsset, CS.Texture2D, CS.Sprite, ...), and the launcher slots
// the facades fill. Overloaded operations take their arguments from the Lua stack themselves: a type
// is a class table (CS.TextAsset) or a registered class name; a missing type means any object.
// Does not: expose the asset loader or the catalogues as objects (scripts only test them for nil).
#include <filesystem>
#include <typeindex>
#include <unordered_map>

#include "engine/asset/AssetBundle.h"
#include "engine/asset/Prefab.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TextAsset.h"
#include "engine/lua/Lua.h"
#include "engine/net/Texture2D.h"
#include "resources/ResourceLoader.h"
#include "resources/ResourceLoaderConfig.h"
#include "resources/ResourceLoaderLuaModules.h"
#include "resources/ResourceLoader_Lite.h"
#include "shell/LauncherServices.h"
#include "shell/script/ResourceLoadType.h"

namespace angler {

namespace {

namespace lua = engine::lua;
using ObjRef = engine::Ref<engine::Object>;
using Callback = std::function<void(ObjRef)>;

struct ResourceLoaderTag {};
struct ResourceLoaderLiteTag {};

std::unordered_map<std::type_index, const engine::Type*>& KnownTypes() {
    static std::unordered_map<std::type_index, const engine::Type*> types;
    return types;
}

template <class T>
void Known() {
    KnownTypes()[typeid(T)] = &engine::Type::Of<T>();
}

// The engine type a script names at idx; throws (a Lua error for the script) for anything else.
const engine::Type& TypeArg(lua_State* L, int idx) {
    lua::HostClass c = lua::ToHostClass(L, idx);
    auto it = KnownTypes().find(c.info->type);
    if (it == KnownTypes().end()) throw lua::LuaArgError("class " + c.info->name + " is not an asset type");
    return *it->second;
}

bool IsFunction(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TFUNCTION; }

std::string StringArg(lua_State* L, int idx) { return lua::Stack<std::string>::Get(L, idx); }
Callback CallbackArg(lua_State* L, int idx) { return lua::Stack<Callback>::Get(L, idx); }
engine::Ref<engine::Transform> ParentArg(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return {};
    return lua::Stack<engine::Ref<engine::Transform>>::Get(L, idx);
}

std::function<void()> ActionArg(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return {};
    return lua::Stack<std::function<void()>>::Get(L, idx);
}
std::function<void(float)> ProgressArg(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return {};
    return lua::Stack<std::function<void(float)>>::Get(L, idx);
}

std::optional<std::string> ToText(const std::optional<std::vector<uint8_t>>& bytes) {
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

void RegisterResourceLoaderLua(lua::Registry& r) {
    Known<engine::Object>();
    Known<engine::GameObject>();
    Known<engine::Component>();
    Known<engine::Transform>();
    Known<engine::TextAsset>();
    Known<engine::Texture2D>();
    Known<engine::Sprite>();
    Known<engine::Prefab>();
    Known<engine::ShaderVariantCollection>();

    r.Class<engine::TextAsset>("TextAsset")
        .Base<engine::Object>()
        .InstanceProperty("text", [](const engine::TextAsset& t) { return t.text(); })
        .InstanceProperty("bytes", [](const engine::TextAsset& t) { return t.bytes(); });
    r.Class<engine::Texture2D>("Texture2D")
        .Base<engine::Object>()
        .InstanceProperty("width", [](const engine::Texture2D& t) { return t.width(); })
        .InstanceProperty("height", [](const engine::Texture2D& t) { return t.height(); });
    r.Class<engine::Sprite>("Sprite").Base<engine::Object>();
    r.Class<engine::Prefab>("Prefab").Base<engine::Object>();
    r.Class<engine::ShaderVariantCollection>("ShaderVariantCollection").Base<engine::Object>();

    r.Class<ResourceLoaderTag>("ResourceLoader")
        .Function("Init", [] { ResourceLoader::Init(); })
        .Function("InitLuaTable", [] { ResourceLoader::InitLuaTable(); })
        .Function("Destory", [] { ResourceLoader::Destory(); })
        .Function("Update", [] { ResourceLoader::Update(); })
        .Function("GenerateAssetBundleMapInfo", []() -> std::nullptr_t { return nullptr; })
        .Function("GenerateAssetBundleDependenceInfo", []() -> std::nullptr_t { return nullptr; })
        .Function("IsLuaFileExist",
                  [](std::string name) { return ResourceLoader::IsLuaFileExist(name); })
        .Function("LoadLua", [](std::string name) { return ToText(ResourceLoader::LoadLua(name)); })
        // LoadObj(type, assetName) or LoadObj(assetName)
        .Function("LoadObj",
                  [](lua_State* L) -> ObjRef {
                      if (lua_gettop(L) >= 2) return ResourceLoader::LoadObj(TypeArg(L, 1), StringArg(L, 2));
                      return ResourceLoader::LoadObj(StringArg(L, 1));
                  })
        .Function("GetLoadedAb",
                  [](lua_State* L) -> ObjRef {
                      const engine::Type& t =
                          lua_isnoneornil(L, 2) ? engine::Type::Of<engine::Object>() : TypeArg(L, 2);
                      return ResourceLoader::GetLoadedAb(StringArg(L, 1), t);
                  })
        .Function("ShaderWarmUp", [](std::string bundle) { ResourceLoader::ShaderWarmUp(bundle); })
        // LoadObjAsync(assetName, type, callback) or LoadObjAsync(assetName, callback)
        .Function("LoadObjAsync",
                  [](lua_State* L) {
                      const std::string name = StringArg(L, 1);
                      if (IsFunction(L, 2) || lua_isnoneornil(L, 3))
                          ResourceLoader::LoadObjAsync(name, CallbackArg(L, 2));
                      else
                          ResourceLoader::LoadObjAsync(name, TypeArg(L, 2), CallbackArg(L, 3));
                  })
        // InstantiateObjAsync(assetName, [type,] callback [, parent [, worldPositionStays]])
        .Function("InstantiateObjAsync",
                  [](lua_State* L) {
                      const std::string name = StringArg(L, 1);
                      if (IsFunction(L, 2) || lua_isnoneornil(L, 2)) {
                          ResourceLoader::InstantiateObjAsync(name, CallbackArg(L, 2), ParentArg(L, 3),
                                                              lua_toboolean(L, 4) != 0);
                      } else {
                          ResourceLoader::InstantiateObjAsync(name, TypeArg(L, 2), CallbackArg(L, 3),
                                                              ParentArg(L, 4), lua_toboolean(L, 5) != 0);
                      }
                  })
        .Function("InstantiateObjAsyncAcp",
                  [](lua_State* L) {
                      ResourceLoader::InstantiateObjAsyncAcp(StringArg(L, 1), CallbackArg(L, 2), ParentArg(L, 3));
                  })
        .Function("UnloadObj", [](std::string name) { ResourceLoader::UnloadObj(name); })
        .Function("UnloadAll", [] { ResourceLoader::UnloadAll(); })
        .Function("LoadAllAssets",
                  [](lua_State* L) -> std::optional<std::vector<ObjRef>> {
                      const engine::Type& t =
                          lua_isnoneornil(L, 2) ? engine::Type::Of<engine::Object>() : TypeArg(L, 2);
                      return ResourceLoader::LoadAllAssets(StringArg(L, 1), t);
                  })
        .Function("LoadAllAssetsInternal",
                  [](lua_State* L) -> std::optional<std::vector<ObjRef>> {
                      const engine::Type* t = lua_isnoneornil(L, 2) ? nullptr : &TypeArg(L, 2);
                      std::string name = lua_isnoneornil(L, 1) ? std::string() : StringArg(L, 1);
                      return ResourceLoader::LoadAllAssetsInternal(name, t);
                  })
        .Function("LoadSceneAsync",
                  [](lua_State* L) { ResourceLoader::LoadSceneAsync(StringArg(L, 1), ActionArg(L, 2)); })
        .Function("LoadSceneAsyncWithoutLoading",
                  [](lua_State* L) {
                      ResourceLoader::LoadSceneAsyncWithoutLoading(StringArg(L, 1), ActionArg(L, 2), ProgressArg(L, 3));
                  })
        .Function("LoadSceneAsyncFromLoading",
                  [](lua_State* L) { ResourceLoader::LoadSceneAsyncFromLoading(ProgressArg(L, 1)); })
        .Function("ReleasePreloadedAssets", [] { ResourceLoader::ReleasePreloadedAssets(); })
        .Function("UnloadLoadingScene", [] { ResourceLoader::UnloadLoadingScene(); })
        .Property("WillLoadingSceneName", [] { return ResourceLoader::WillLoadingSceneName(); })
        .Function("AddSpriteFramesWithFile",
                  [](std::string path) { return ResourceLoader::AddSpriteFramesWithFile(path); })
        // GetSprite(name [, spPath]): an integer name is looked up by its decimal text
        .Function("GetSprite",
                  [](lua_State* L) -> engine::Ref<engine::Sprite> {
                      const std::string name = lua_isinteger(L, 1)
                                                   ? std::to_string(static_cast<long long>(lua_tointeger(L, 1)))
                                                   : StringArg(L, 1);
                      if (lua_isnoneornil(L, 2)) return ResourceLoader::GetSprite(name);
                      return ResourceLoader::GetSprite(name, StringArg(L, 2));
                  })
        .Function("RemoveSpriteFramesWithFile",
                  [](std::string path) { return ResourceLoader::RemoveSpriteFramesWithFile(path); })
        .Function("RemoveAllSpriteFrames", [] { ResourceLoader::RemoveAllSpriteFrames(); })
        .Function("LoadTextureFromFile",
                  [](lua_State* L) -> engine::Ref<engine::Texture2D> {
                      return ResourceLoader::LoadTextureFromFile(StringArg(L, 1), lua_toboolean(L, 2) != 0);
                  })
        // CreateSpriteFormTexture(texture [, x, y, width, height])
        .Function("CreateSpriteFormTexture",
                  [](lua_State* L) -> engine::Ref<engine::Sprite> {
                      engine::Ref<engine::Texture2D> texture;
                      if (!lua_isnoneornil(L, 1)) texture = lua::Stack<engine::Ref<engine::Texture2D>>::Get(L, 1);
                      if (lua_isnoneornil(L, 2)) return ResourceLoader::CreateSpriteFormTexture(texture);
                      auto f = [L](int i) { return lua::Stack<float>::Get(L, i); };
                      return ResourceLoader::CreateSpriteFormTexture(texture, f(2), f(3), f(4), f(5));
                  })
        .Property("SpriteFramesCache", [] { return ResourceLoader::SpriteFramesCache(); })
        .Property("SpriteFrameNamesCache",
                  [] {
                      std::map<std::string, std::vector<std::string>> out;
                      for (const auto& [path, names] : ResourceLoader::SpriteFrameNamesCache())
                          out[path] = std::vector<std::string>(names.begin(), names.end());
                      return out;
                  })
        .Function("AddKeepInMemory", [](std::string b) { ResourceLoader::AddKeepInMemory(b); })
        .Function("RemoveKeepInMemory", [](std::string b) { ResourceLoader::RemoveKeepInMemory(b); })
        .Function("UnloadKeepInMemory", [] { ResourceLoader::UnloadKeepInMemory(); })
        .Function("ClearKeepInMemory", [] { ResourceLoader::ClearKeepInMemory(); })
        .Property("InGame", [] { return ResourceLoader::InGame(); }, [](bool v) { ResourceLoader::SetInGame(v); })
        .Property("IsOpenNewSpriteLoader", [] { return ResourceLoader::IsOpenNewSpriteLoader(); },
                  [](bool v) { ResourceLoader::SetIsOpenNewSpriteLoader(v); })
        .Property("LoadingSceneScript", [] { return ResourceLoader::LoadingSceneScript(); },
                  [](std::string v) { ResourceLoader::SetLoadingSceneScript(std::move(v)); })
        .Property("HasAssetLoader", [] { return ResourceLoader::GetAssetLoader() != nullptr; })
        .Property("HasAssetBundleMap", [] { return ResourceLoader::GetAssetBundleMap() != nullptr; })
        .Property("HasAssetBundleDep", [] { return ResourceLoader::GetAssetBundleDep() != nullptr; });

    r.Class<ResourceLoaderLiteTag>("ResourceLoader_Lite")
        .Function("Init", [] { ResourceLoader_Lite::Init(); })
        .Function("Clear", [] { ResourceLoader_Lite::Clear(); })
        .Function("Destory", [] { ResourceLoader_Lite::Destory(); })
        .Function("LoadLua", [](std::string name) { return ToText(ResourceLoader_Lite::LoadLua(name)); })
        .Function("LoadScene",
                  [](std::string scene, std::function<void()> callback) {
                      ResourceLoader_Lite::LoadScene(scene, std::move(callback));
                  })
        .Function("LoadObj", [](lua_State* L) -> ObjRef {
            if (lua_gettop(L) >= 2) return ResourceLoader_Lite::LoadObj(TypeArg(L, 1), StringArg(L, 2));
            return ResourceLoader_Lite::LoadObj(StringArg(L, 1));
        });
}

}  // namespace

const engine::Type* AssetTypeFromLua(lua_State* L, int idx) {
    try {
        return &TypeArg(L, idx);
    } catch (const std::exception&) {
        return nullptr;
    }
}

void InstallResourceLauncherServices() {
    lua::Registry::Global().Add(&RegisterResourceLoaderLua);
    // The empty scene that a scene switch passes through: only the loading screen's canvas.
    if (!engine::SceneManager::HasScene("InternalRes/Empty"))
        engine::SceneManager::RegisterScene("InternalRes/Empty", [](engine::Scene) { engine::GameObject::Create("UICanvas"); });
    ResourceLoaderLuaModules::Install();
    LauncherServices& s = LauncherServices::Get();
    s.liteInit = [] { ResourceLoader_Lite::Init(); };
    s.liteClear = [] { ResourceLoader_Lite::Clear(); };
    s.liteDestroy = [] { ResourceLoader_Lite::Destory(); };
    s.liteLoadLua = [](const std::string& name) {
        std::string n = name;
        return ToText(ResourceLoader_Lite::LoadLua(n));
    };
    s.fullInit = [] { ResourceLoader::Init(); };
    s.fullInitLuaTable = [] { ResourceLoader::InitLuaTable(); };
    s.fullUpdate = [] { ResourceLoader::Update(); };
    s.fullDestroy = [] { ResourceLoader::Destory(); };
    s.fullLoadLua = [](const std::string& name) {
        std::string n = name;
        return ToText(ResourceLoader::LoadLua(n));
    };
}

void InstallPackageLoadTypes() {
    auto provider = [](std::string_view path) {
        // Names come from catalogue files: a ".." segment never leaves the package root.
        if (path.find("..") != std::string_view::npos) return -1;
        std::error_code ec;
        const std::string file = ResourceLoaderConfig::StreamingSrcPath() + "/" + std::string(path);
        return std::filesystem::is_regular_file(file, ec) ? 0 : -1;
    };
    ResourceLoadType::SetDovAssetProvider(provider);
    ResourceLoadType::SetBundleDownloadProvider(provider);
}

}  // namespace angler
