// FormatArgLua: script values as composite-format arguments, for the script-facing formatters
// (Log, QString, LogInfo): nil is a null argument, booleans, integers, numbers and strings keep
// their kind, anything else is its Lua type name (no __tostring runs: it could raise).
// Main thread only (reads the Lua state). Does not format.
#pragma once

#include <optional>

#include "engine/lua/Lua.h"
#include "foundation/util/FormatArg.h"

namespace angler {

FormatArg FormatArgFromLua(const engine::lua::LuaRef& value);
// The array part of a script table, in order; none (no table given) is an empty list.
FormatArgs FormatArgsFromLua(const std::optional<engine::lua::LuaTable>& array);

}  // namespace angler
