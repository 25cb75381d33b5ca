// ScriptHelpersLua: the scripts' small helpers under CS: LocalizeUtil (language as a number,
// IsManualControl, the conversions) and, with them, the platform adapters' script surfaces that
// need nothing but the shell. Registration is start-up work on the main thread (Launcher::RegisterLua
// adds it).
#pragma once

#include "engine/lua/Lua.h"

namespace angler {

void RegisterScriptHelpersLua(engine::lua::Registry& r);

}  // namespace angler
