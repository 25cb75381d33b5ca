// EngineLua: the engine's own object classes under CS (Object, GameObject, Component, Transform),
// with the members scripts need to find, name, activate, parent, place and destroy objects (vectors
// as plain tables, LuaMath.h), and the records of the raised engine messages (Events.h: colliders,
// joints, render textures, collision records), and through RenderLua.h and UILua.h the scene-side
// render classes and the interface widgets. Every new LuaState registers them (they belong to the layer that
// owns the binding). The rest of the engine's surface arrives with the subsystems that need it.
#pragma once

#include "engine/lua/LuaClass.h"

namespace engine::lua {

void RegisterEngineLua(Registry& registry);

}  // namespace engine::lua
