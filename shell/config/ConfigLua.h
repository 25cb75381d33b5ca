// ConfigLua: the script-facing side of the configuration classes, described for the binding layer.
// The shell's start-up adds RegisterConfigLua once (engine::lua::Registry::Global().Add), and every
// Lua state created after that sees, under CS:
//   ChannelConfig (instances: fields, GetDefaultConfig, GetChannelId, GetDomainConfig,
//   GetVersionFileType), ChannelConfig.DomainConfig, ApplicationHelper.GetChannelConfig /
//   ClearChannelConfig, MemoryCache, ResourcesIni (its six script-changeable values), GameConfig,
//   VersionInfo (VersionInfo.New() makes one), Vmx.VersionManager (Instance), ResourceLoaderConfig,
//   DownLoadType.
// MemoryCache picks its map from the Lua type of the value (or of the default): boolean → bool,
// integer → int, float → float, string or nil → text, anything else → object (held as a Lua
// reference). Object values stored from C++ come back to Lua when they are Lua references, texts,
// numbers or booleans; other C++ values read as nil.
#pragma once

namespace engine::lua {
class Registry;
}

namespace angler {

void RegisterConfigLua(engine::lua::Registry& r);  // all of the below
void RegisterChannelConfigLua(engine::lua::Registry& r);
void RegisterMemoryCacheLua(engine::lua::Registry& r);
void RegisterResourcesIniLua(engine::lua::Registry& r);
void RegisterGameConfigLua(engine::lua::Registry& r);
void RegisterVersionInfoLua(engine::lua::Registry& r);
void RegisterVersionManagerLua(engine::lua::Registry& r);
void RegisterResourceLoaderConfigLua(engine::lua::Registry& r);

}  // namespace angler
