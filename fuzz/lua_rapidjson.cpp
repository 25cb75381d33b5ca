// Fuzz target: the scripts' JSON module ("rapidjson") on arbitrary text. decode must give a value,
// or nil and a message, never a crash or a Lua error; a decoded value must encode, and its text
// must decode and encode again to the same text (encode writes object keys in sorted order).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/lua/LuaState.h"

namespace {

constexpr const char* kSlot = "fuzz.rapidjson";

struct Json {
    engine::lua::LuaState state;
    Json() {
        lua_State* L = state.L();
        if (luaL_dostring(L, "return (require('rapidjson'))") != LUA_OK) std::abort();
        // A named slot: the binding layer hands out the registry's integer references itself.
        lua_setfield(L, LUA_REGISTRYINDEX, kSlot);
    }
    // Calls rapidjson.<fn> on the value at the top of the stack, replacing it with the first result.
    // False (with the message on the stack) when the call raised.
    bool Call(const char* fn) {
        lua_State* L = state.L();
        lua_getfield(L, LUA_REGISTRYINDEX, kSlot);
        lua_getfield(L, -1, fn);
        lua_remove(L, -2);
        lua_insert(L, -2);
        if (lua_pcall(L, 1, 1, 0) != LUA_OK) return false;
        return true;
    }
};

std::string TopText(lua_State* L) {
    size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    if (!s) std::abort();
    return {s, n};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Json json;
    lua_State* L = json.state.L();
    lua_settop(L, 0);
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    if (!json.Call("decode")) {  // decode reports, it never raises
        fprintf(stderr, "decode raised: %s\n", lua_tostring(L, -1));
        std::abort();
    }
    if (lua_isnil(L, -1)) {
        lua_settop(L, 0);
        return 0;
    }
    if (!json.Call("encode")) std::abort();  // what decode made, encode must take
    const std::string first = TopText(L);
    if (!json.Call("decode") || lua_isnil(L, -1)) std::abort();
    if (!json.Call("encode")) std::abort();
    if (TopText(L) != first) std::abort();
    lua_settop(L, 0);
    return 0;
}
