// FormatArgLua: one stack look per value.
#include "foundation/util/FormatArgLua.h"

namespace angler {

FormatArg FormatArgFromLua(const engine::lua::LuaRef& value) {
    auto core = value.LockState();
    if (!core) return FormatArg();
    lua_State* L = value.State();
    value.PushRef(L);
    FormatArg arg;
    switch (lua_type(L, -1)) {
        case LUA_TBOOLEAN:
            arg = FormatArg(lua_toboolean(L, -1) != 0);
            break;
        case LUA_TNUMBER:
            if (lua_isinteger(L, -1))
                arg = FormatArg(static_cast<int64_t>(lua_tointeger(L, -1)));
            else
                arg = FormatArg(static_cast<double>(lua_tonumber(L, -1)));
            break;
        case LUA_TSTRING: {
            size_t n = 0;
            const char* s = lua_tolstring(L, -1, &n);
            arg = FormatArg(std::string(s, n));
            break;
        }
        case LUA_TNIL:
            break;
        default:
            arg = FormatArg(std::string(luaL_typename(L, -1)));
    }
    lua_pop(L, 1);
    return arg;
}

FormatArgs FormatArgsFromLua(const std::optional<engine::lua::LuaTable>& array) {
    FormatArgs out;
    if (!array || !array->IsValid()) return out;
    const int64_t n = array->Length();
    out.reserve(static_cast<size_t>(n));
    for (int64_t i = 1; i <= n; ++i) out.push_back(FormatArgFromLua(array->RawGet<engine::lua::LuaRef>(i)));
    return out;
}

}  // namespace angler
