// ConfigLua: binding descriptions of the configuration classes.
#include "shell/config/ConfigLua.h"

#include <limits>

#include "engine/lua/Lua.h"
#include "shell/ApplicationHelper.h"
#include "shell/config/ChannelConfig.h"
#include "shell/config/ConfigLog.h"
#include "shell/config/GameConfig.h"
#include "shell/config/MemoryCache.h"
#include "shell/config/ResourceLoaderConfig.h"
#include "shell/config/ResourcesIni.h"
#include "shell/config/VersionInfo.h"
#include "shell/config/VersionManager.h"

namespace angler {
namespace {

using engine::lua::LuaArgError;
using engine::lua::LuaRef;

// Tag types for classes that have only static members.
struct MemoryCacheTag {};
struct ResourcesIniTag {};
struct GameConfigTag {};
struct ResourceLoaderConfigTag {};
struct DownLoadTypeTag {};
struct ApplicationHelperTag {};

// The Lua value at idx as a LuaRef (pushes nothing net).
LuaRef RefOfTop(lua_State* L) {
    LuaRef ref = LuaRef::FromStack(L, -1);
    lua_pop(L, 1);
    return ref;
}

int32_t ReadInt32(lua_State* L, int idx) {
    lua_Integer n = lua_tointeger(L, idx);
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) {
        throw LuaArgError("integer out of the 32-bit range");
    }
    return static_cast<int32_t>(n);
}

void MemoryCacheSet(lua_State* L, const std::string& key) {
    const int idx = 2;
    switch (lua_type(L, idx)) {
        case LUA_TBOOLEAN: MemoryCache::SetValue(key, lua_toboolean(L, idx) != 0); return;
        case LUA_TNUMBER:
            if (lua_isinteger(L, idx)) MemoryCache::SetValue(key, ReadInt32(L, idx));
            else MemoryCache::SetValue(key, static_cast<float>(lua_tonumber(L, idx)));
            return;
        case LUA_TSTRING: {
            size_t len = 0;
            const char* s = lua_tolstring(L, idx, &len);
            MemoryCache::SetValue(key, std::string(s, len));
            return;
        }
        case LUA_TNIL:
        case LUA_TNONE: MemoryCache::SetValue(key, std::optional<std::string>()); return;
        default: MemoryCache::SetValue(key, MemoryCache::Object(LuaRef::FromStack(L, idx))); return;
    }
}

// Pushes an object value for Lua.
void PushObject(lua_State* L, const MemoryCache::Object& v) {
    if (const auto* ref = std::any_cast<LuaRef>(&v)) {
        if (!ref->Push(L)) lua_pushnil(L);
    } else if (const auto* s = std::any_cast<std::string>(&v)) {
        lua_pushlstring(L, s->data(), s->size());
    } else if (const auto* i = std::any_cast<int32_t>(&v)) {
        lua_pushinteger(L, *i);
    } else if (const auto* f = std::any_cast<float>(&v)) {
        lua_pushnumber(L, *f);
    } else if (const auto* d = std::any_cast<double>(&v)) {
        lua_pushnumber(L, *d);
    } else if (const auto* b = std::any_cast<bool>(&v)) {
        lua_pushboolean(L, *b);
    } else {
        lua_pushnil(L);
    }
}

LuaRef MemoryCacheGet(lua_State* L, const std::string& key) {
    const int idx = 2;
    switch (lua_type(L, idx)) {
        case LUA_TBOOLEAN: lua_pushboolean(L, MemoryCache::GetValue(key, lua_toboolean(L, idx) != 0)); break;
        case LUA_TNUMBER:
            if (lua_isinteger(L, idx)) lua_pushinteger(L, MemoryCache::GetValue(key, ReadInt32(L, idx)));
            else lua_pushnumber(L, MemoryCache::GetValue(key, static_cast<float>(lua_tonumber(L, idx))));
            break;
        case LUA_TSTRING: {
            size_t len = 0;
            const char* s = lua_tolstring(L, idx, &len);
            std::string got = MemoryCache::GetValue(key, std::string_view(s, len));
            lua_pushlstring(L, got.data(), got.size());
            break;
        }
        case LUA_TNIL:
        case LUA_TNONE: {
            auto stored = MemoryCache::GetStoredString(key);
            if (stored) lua_pushlstring(L, stored->data(), stored->size());
            else lua_pushnil(L);
            break;
        }
        default: {
            auto it = MemoryCache::GetValue(key, MemoryCache::Object(LuaRef::FromStack(L, idx)));
            PushObject(L, it);
            break;
        }
    }
    return RefOfTop(L);
}

// Singletons from the Single base live until exit, so a non-owning handle never dangles.
template <class T>
std::shared_ptr<T> Unowned(T* p) {
    return std::shared_ptr<T>(std::shared_ptr<void>(), p);
}

}  // namespace

void RegisterChannelConfigLua(engine::lua::Registry& r) {
    using CC = ChannelConfig;
    using DC = ChannelConfig::DomainConfig;
    r.Class<DC>("ChannelConfig.DomainConfig")
        .Field("internalDomain", &DC::internalDomain)
        .Field("overseasDomain", &DC::overseasDomain)
        .Function("New", [] { return std::make_shared<DC>(); });
    r.Class<CC>("ChannelConfig")
        .Field("defaultChannel", &CC::defaultChannel)
        .Field("android", &CC::android)
        .Field("iOS", &CC::iOS)
        .Field("standalone", &CC::standalone)
        .Field("openharmony", &CC::openharmony)
        .Field("languageId", &CC::languageId)
        .InstanceProperty(
            "serverType", [](const CC& self) { return self.serverType; },
            [](CC& self, int32_t value) {
                self.serverType = value;
                // A script that changes the shared record's server type changes the log's too.
                if (&self == ApplicationHelper::GetChannelConfig().get()) configlog::ApplyServerType(value);
            })
        .Field("versionFileFormat", &CC::versionFileFormat)
        .Field("domainConfig", &CC::domainConfig)
        .Method("GetDefaultConfig", &CC::GetDefaultConfig)
        .Method("GetChannelId",
                [](const CC& self, std::optional<std::string> platform) -> std::string {
                    return platform ? self.GetChannelId(*platform) : self.GetChannelId();
                })
        .Method("GetDomainConfig", &CC::GetDomainConfig)
        .Method("GetVersionFileType", [](const CC& self) { return static_cast<int32_t>(self.GetVersionFileType()); })
        .Function("New", [] { return std::make_shared<CC>(); });
    r.Class<ApplicationHelperTag>("ApplicationHelper")
        .Function("GetChannelConfig", [] { return ApplicationHelper::GetChannelConfig(); })
        .Function("ClearChannelConfig", [] { ApplicationHelper::ClearChannelConfig(); });
}

void RegisterMemoryCacheLua(engine::lua::Registry& r) {
    r.Class<MemoryCacheTag>("MemoryCache")
        .Function("HasKey", [](std::string key) { return MemoryCache::HasKey(key); })
        .Function("RemoveKey", [](std::string key) { MemoryCache::RemoveKey(key); })
        .Function("SetValue", [](lua_State* L, std::string key) { MemoryCacheSet(L, key); })
        .Function("GetValue", [](lua_State* L, std::string key) { return MemoryCacheGet(L, key); });
}

void RegisterResourcesIniLua(engine::lua::Registry& r) {
    r.Class<ResourcesIniTag>("ResourcesIni")
        .Variable("AB_ROOT_NAME", &ResourcesIni::AB_ROOT_NAME)
        .Variable("MAIN_AB_PATH", &ResourcesIni::MAIN_AB_PATH)
        .Variable("AssetBundleMap_Key", &ResourcesIni::AssetBundleMap_Key)
        .Variable("AssetBundle_Depend_Key", &ResourcesIni::AssetBundle_Depend_Key)
        .Variable("AssetBundle_Map_FileName", &ResourcesIni::AssetBundle_Map_FileName)
        .Variable("AssetBundle_Depend_FileName", &ResourcesIni::AssetBundle_Depend_FileName);
}

void RegisterGameConfigLua(engine::lua::Registry& r) {
    using G = GameConfig;
    auto str = [](const std::string& (*get)()) { return [get]() -> std::string { return get(); }; };
    r.Class<GameConfigTag>("GameConfig")
        .Variable("projectName", &G::projectName)
        .Variable("Game_Name", &G::Game_Name)
        .Variable("IsInGame", &G::IsInGame)
        .Variable("PushAssets_Root_Path", &G::PushAssets_Root_Path)
        .Property("EnabledABMode", &G::EnabledABMode, &G::SetEnabledABMode)
        .Property("UseLuaCache", &G::UseLuaCache, &G::SetUseLuaCache)
        .Property("Cache_Root_Path", &G::Cache_Root_Path)
        .Property("AssetBundleName_Root_Path", &G::AssetBundleName_Root_Path)
        .Property("BuildAssetBundlePath", str(&G::BuildAssetBundlePath), &G::SetBuildAssetBundlePath)
        .Property("RootPath", str(&G::RootPath), &G::SetRootPath)
        .Property("LocalSrcPath", str(&G::LocalSrcPath), &G::SetLocalSrcPath)
        .Property("StreamingRootPath", str(&G::StreamingRootPath))
        .Property("StreamingSrcPath", str(&G::StreamingSrcPath))
        .Property("LocalCachePath", str(&G::LocalCachePath));
}

void RegisterVersionInfoLua(engine::lua::Registry& r) {
    using V = VersionInfo;
    r.Class<V>("VersionInfo")
        .Field("major", &V::major)
        .Field("minor", &V::minor)
        .Field("fileMd5", &V::fileMd5)
        .Field("filePath", &V::filePath)
        .Field("packageNum", &V::packageNum)
        .Field("branchNum", &V::branchNum)
        .Field("fileSize", &V::fileSize)
        .Function("New", [] { return std::make_shared<V>(); });
}

void RegisterVersionManagerLua(engine::lua::Registry& r) {
    r.Class<Vmx::VersionManager>("Vmx.VersionManager")
        .Property("Instance", [] { return Unowned(Vmx::VersionManager::Instance()); });
}

void RegisterResourceLoaderConfigLua(engine::lua::Registry& r) {
    using R = ResourceLoaderConfig;
    auto str = [](const std::string& (*get)()) { return [get]() -> std::string { return get(); }; };
    r.Class<DownLoadTypeTag>("DownLoadType")
        .Property("Local", [] { return static_cast<int32_t>(DownLoadType::Local); })
        .Property("Service", [] { return static_cast<int32_t>(DownLoadType::Service); });
    r.Class<ResourceLoaderConfigTag>("ResourceLoaderConfig")
        .Property("EnabledABMode", &R::EnabledABMode, &R::SetEnabledABMode)
        .Property("EnabledDevelopment", &R::EnabledDevelopment, &R::SetEnabledDevelopment)
        .Property("UseLuaCache", &R::UseLuaCache, &R::SetUseLuaCache)
        .Property("RootPath", str(&R::RootPath), &R::SetRootPath)
        .Property("LocalSrcPath", str(&R::LocalSrcPath), &R::SetLocalSrcPath)
        .Property("StreamingRootPath", str(&R::StreamingRootPath))
        .Property("StreamingSrcPath", str(&R::StreamingSrcPath))
        .Property("LocalCachePath", str(&R::LocalCachePath))
        .Property("LocalResCachePath", str(&R::LocalResCachePath))
        .Property("AssetBundleName", &R::AssetBundleName)
        .Property("BuildAssetBundlePath", str(&R::BuildAssetBundlePath),
                  [](std::string path) { R::SetBuildAssetBundlePath(path); })
        .Property("WorkPath", &R::WorkPath)
        .Property("Res_Version", str(&R::Res_Version), &R::SetRes_Version)
        .Property("DOWN_LOAD_TYPE", [] { return static_cast<int32_t>(R::DOWN_LOAD_TYPE()); },
                  [](int32_t t) { R::SetDOWN_LOAD_TYPE(static_cast<DownLoadType>(t)); })
        .Property("DOWN_LOAD_URL", &R::DOWN_LOAD_URL)
        .Property("VideoExtension", [] { return std::string(R::VideoExtension); })
        .Function("GetPlatformName",
                  [](std::optional<int32_t> platform) -> std::optional<std::string> {
                      std::string name =
                          platform ? R::GetPlatformName(static_cast<engine::RuntimePlatform>(*platform))
                                   : R::GetPlatformName();
                      if (name.empty()) return std::nullopt;  // no name: nil for the scripts
                      return name;
                  })
        .Function("GetVersionName", [](int32_t type) { return std::string(R::GetVersionName(type)); })
        .Function("GetResourceListName", [](int32_t type) { return std::string(R::GetResourceListName(type)); });
}

void RegisterConfigLua(engine::lua::Registry& r) {
    RegisterChannelConfigLua(r);
    RegisterMemoryCacheLua(r);
    RegisterResourcesIniLua(r);
    RegisterGameConfigLua(r);
    RegisterVersionInfoLua(r);
    RegisterVersionManagerLua(r);
    RegisterResourceLoaderConfigLua(r);
}

}  // namespace angler
