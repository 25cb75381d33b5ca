// ScriptHelpersLua: the scripts' small helpers under CS: LocalizeUtil (language as a number,
// IsManualControl, the conversions), LanguageType, LuaUtil and SceneObjectExtend (also as methods
// of GameObject), Util (with Util.AnalyticsToken), GameEngine.Utility's scene shortcuts and
// ComponentExtension (also as methods of GameObject and Transform). Object arguments may be nil
// where the helper treats a missing object. Registration is start-up work on the main thread
// (Launcher::RegisterLua adds it). Does not: offer CreateArray or the particle snapshots.
#pragma once

#include "engine/lua/Lua.h"

namespace angler {

void RegisterScriptHelpersLua(engine::lua::Registry& r);

}  // namespace angler
