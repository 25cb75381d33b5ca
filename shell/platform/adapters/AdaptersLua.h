// AdaptersLua: the platform adapters for scripts: CS.WXUtility (GetTexture, UrlEncode, the three
// addresses), CS.GalleryWrapper, CS.TestcaseRuntime and CS.MediaHandler (components), CS.EventVideoPlayer
// (the player it listens to) and CS.SDKNativeAPI.
// Textures reach scripts as CS.Texture2D, which the resource layer registers.
// Registration is start-up work on the main thread (Launcher::RegisterLua adds it).
// Does not: register CS.Texture2D itself.
#pragma once

#include "engine/lua/Lua.h"

namespace angler {

void RegisterPlatformAdaptersLua(engine::lua::Registry& r);

}  // namespace angler
