// EngineLua: the engine's own object classes under CS (Object, GameObject, Component, Transform),
// with the members scripts need to find, name, activate, parent and destroy objects. Every new
// LuaState registers them (they belong to the layer that owns the binding). Vectors and the
// rest of the engine's surface arrive with the subsystems that need them, in their own *Lua.cpp.
#pragma once

#include "engine/lua/LuaClass.h"

namespace engine::lua {

void RegisterEngineLua(Registry& registry);

}  // namespace engine::lua
