// Lua: the binding layer's umbrella header (state, value holders, stack conversions, host classes,
// engine objects through engine::Ref).
#pragma once

#include "engine/lua/LuaClass.h"
#include "engine/lua/LuaCore.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaInstance.h"
#include "engine/lua/LuaObject.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/LuaStack.h"
#include "engine/lua/LuaState.h"
