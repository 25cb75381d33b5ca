// LuaModules: the runtime modules every state preloads.
//   "md5":       md5.sum(s) -> 16 raw bytes, md5.sumhexa(s) -> 32 lower-case hex digits (OpenSSL EVP).
//   "rapidjson": rapidjson.encode(v [, {pretty = true}]) -> text (raises on values JSON cannot hold),
//                rapidjson.decode(text) -> value, or nil and a message; JSON null is rapidjson.null;
//                rapidjson.array(t) / rapidjson.object(t) mark a table's kind (an empty table is an
//                object unless marked); integers stay integers (64-bit exact).
//   "socket.core": Debian's lua-socket C module for 5.4, loaded with dlopen on first require.
//   "socket":      its Lua side (/usr/share/lua/5.4/socket.lua).
// Not a general JSON library: objects keep Lua's table order, not the text's.
#include <dlfcn.h>
#include <openssl/evp.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/lua/LuaState.h"

namespace engine::lua {

namespace {

constexpr const char* kSocketCoreLibrary = "liblua5.4-socket.so.2";
constexpr const char* kSocketCoreModule = "/usr/lib/x86_64-linux-gnu/lua/5.4/socket/core.so";
constexpr const char* kSocketLua = "/usr/share/lua/5.4/socket.lua";
constexpr int kMaxJsonDepth = 512;

// ---- md5 ----

bool Md5(const char* data, size_t len, unsigned char out[16]) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (ctx == nullptr) return false;
    unsigned int n = 0;
    bool ok = EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) == 1 && EVP_DigestUpdate(ctx, data, len) == 1 &&
              EVP_DigestFinal_ex(ctx, out, &n) == 1 && n == 16;
    EVP_MD_CTX_free(ctx);
    return ok;
}

int Md5Sum(lua_State* L) {
    size_t len = 0;
    const char* s = luaL_checklstring(L, 1, &len);
    unsigned char d[16];
    if (!Md5(s, len, d)) return luaL_error(L, "md5 digest failed");
    lua_pushlstring(L, reinterpret_cast<const char*>(d), 16);
    return 1;
}

int Md5SumHexa(lua_State* L) {
    size_t len = 0;
    const char* s = luaL_checklstring(L, 1, &len);
    unsigned char d[16];
    if (!Md5(s, len, d)) return luaL_error(L, "md5 digest failed");
    static const char hex[] = "0123456789abcdef";
    char out[32];
    for (int i = 0; i < 16; ++i) {
        out[2 * i] = hex[d[i] >> 4];
        out[2 * i + 1] = hex[d[i] & 15];
    }
    lua_pushlstring(L, out, 32);
    return 1;
}

int OpenMd5(lua_State* L) {
    static const luaL_Reg fns[] = {{"sum", Md5Sum}, {"sumhexa", Md5SumHexa}, {nullptr, nullptr}};
    luaL_newlib(L, fns);
    return 1;
}

// ---- rapidjson ----

const char kArrayMark = 0;   // registry: metatable marking arrays
const char kObjectMark = 0;  // registry: metatable marking objects

using nlohmann::json;

bool IsNull(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TLIGHTUSERDATA && lua_touserdata(L, idx) == nullptr; }

// Which kind a table is: 1 array, 0 object. Marked tables keep their mark; otherwise a table whose
// keys are exactly 1..n (n >= 1) is an array.
int TableKind(lua_State* L, int idx, lua_Integer& n) {
    n = static_cast<lua_Integer>(lua_rawlen(L, idx));
    if (lua_getmetatable(L, idx)) {
        lua_rawgetp(L, LUA_REGISTRYINDEX, &kArrayMark);
        bool arr = lua_rawequal(L, -1, -2);
        lua_pop(L, 1);
        lua_rawgetp(L, LUA_REGISTRYINDEX, &kObjectMark);
        bool obj = lua_rawequal(L, -1, -2);
        lua_pop(L, 2);
        if (arr) return 1;
        if (obj) return 0;
    }
    if (n == 0) return 0;
    lua_Integer count = 0;
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
        lua_pop(L, 1);
        if (!lua_isinteger(L, -1)) {
            lua_pop(L, 1);
            return 0;
        }
        ++count;
    }
    return count == n ? 1 : 0;
}

// Throws std::runtime_error for values JSON cannot hold (the caller raises it as a Lua error).
json ToJson(lua_State* L, int idx, int depth) {
    idx = lua_absindex(L, idx);
    if (depth > kMaxJsonDepth) throw std::runtime_error("nesting too deep (or a reference cycle)");
    switch (lua_type(L, idx)) {
        case LUA_TNIL: return nullptr;
        case LUA_TBOOLEAN: return lua_toboolean(L, idx) != 0;
        case LUA_TNUMBER: {
            if (lua_isinteger(L, idx)) return static_cast<int64_t>(lua_tointeger(L, idx));
            double d = lua_tonumber(L, idx);
            if (!std::isfinite(d)) throw std::runtime_error("cannot encode a non-finite number");
            return d;
        }
        case LUA_TSTRING: {
            size_t len = 0;
            const char* s = lua_tolstring(L, idx, &len);
            return std::string(s, len);
        }
        case LUA_TLIGHTUSERDATA:
            if (IsNull(L, idx)) return nullptr;
            break;
        case LUA_TTABLE: {
            if (!lua_checkstack(L, 4)) throw std::runtime_error("Lua stack exhausted");
            lua_Integer n = 0;
            if (TableKind(L, idx, n) == 1) {
                json arr = json::array();
                for (lua_Integer i = 1; i <= n; ++i) {
                    lua_rawgeti(L, idx, i);
                    arr.push_back(ToJson(L, -1, depth + 1));
                    lua_pop(L, 1);
                }
                return arr;
            }
            json obj = json::object();
            lua_pushnil(L);
            while (lua_next(L, idx) != 0) {
                std::string key;
                if (lua_type(L, -2) == LUA_TSTRING) {
                    size_t len = 0;
                    const char* s = lua_tolstring(L, -2, &len);
                    key.assign(s, len);
                } else if (lua_isinteger(L, -2)) {
                    key = std::to_string(lua_tointeger(L, -2));
                } else {
                    lua_pop(L, 2);
                    throw std::runtime_error("table key must be a string or an integer");
                }
                obj[key] = ToJson(L, -1, depth + 1);
                lua_pop(L, 1);
            }
            return obj;
        }
        default: break;
    }
    throw std::runtime_error(std::string("cannot encode a ") + luaL_typename(L, idx));
}

void PushJson(lua_State* L, const json& j, int depth) {
    if (depth > kMaxJsonDepth || !lua_checkstack(L, 4)) throw std::runtime_error("nesting too deep");
    switch (j.type()) {
        case json::value_t::null: lua_pushlightuserdata(L, nullptr); break;
        case json::value_t::boolean: lua_pushboolean(L, j.get<bool>()); break;
        case json::value_t::number_integer: lua_pushinteger(L, j.get<int64_t>()); break;
        case json::value_t::number_unsigned: {
            uint64_t u = j.get<uint64_t>();
            if (u <= static_cast<uint64_t>(INT64_MAX)) lua_pushinteger(L, static_cast<lua_Integer>(u));
            else lua_pushnumber(L, static_cast<lua_Number>(u));
            break;
        }
        case json::value_t::number_float: lua_pushnumber(L, j.get<double>()); break;
        case json::value_t::string: {
            const auto& s = j.get_ref<const std::string&>();
            lua_pushlstring(L, s.data(), s.size());
            break;
        }
        case json::value_t::array: {
            lua_createtable(L, static_cast<int>(j.size()), 0);
            lua_Integer i = 1;
            for (const auto& e : j) {
                PushJson(L, e, depth + 1);
                lua_rawseti(L, -2, i++);
            }
            lua_rawgetp(L, LUA_REGISTRYINDEX, &kArrayMark);
            lua_setmetatable(L, -2);
            break;
        }
        case json::value_t::object: {
            lua_createtable(L, 0, static_cast<int>(j.size()));
            for (const auto& [k, v] : j.items()) {
                lua_pushlstring(L, k.data(), k.size());
                PushJson(L, v, depth + 1);
                lua_rawset(L, -3);
            }
            lua_rawgetp(L, LUA_REGISTRYINDEX, &kObjectMark);
            lua_setmetatable(L, -2);
            break;
        }
        default: lua_pushnil(L); break;
    }
}

thread_local std::string g_jsonError;

int JsonEncode(lua_State* L) {
    bool pretty = false;
    if (lua_istable(L, 2)) {
        lua_getfield(L, 2, "pretty");
        pretty = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
    }
    lua_settop(L, 1);
    bool failed = false;
    {
        try {
            json j = ToJson(L, 1, 0);
            std::string text = pretty ? j.dump(2) : j.dump();
            lua_pushlstring(L, text.data(), text.size());
        } catch (const std::exception& e) {
            g_jsonError = e.what();
            failed = true;
        }
    }
    if (failed) return luaL_error(L, "rapidjson.encode: %s", g_jsonError.c_str());
    return 1;
}

int JsonDecode(lua_State* L) {
    size_t len = 0;
    const char* s = luaL_checklstring(L, 1, &len);
    int top = lua_gettop(L);
    bool failed = false;
    {
        try {
            json j = json::parse(s, s + len);
            PushJson(L, j, 0);
        } catch (const std::exception& e) {
            g_jsonError = e.what();
            failed = true;
        }
    }
    if (failed) {
        lua_settop(L, top);
        lua_pushnil(L);
        lua_pushstring(L, g_jsonError.c_str());
        return 2;
    }
    return 1;
}

int JsonMark(lua_State* L, const void* mark) {
    if (lua_isnoneornil(L, 1)) {
        lua_settop(L, 0);
        lua_newtable(L);
    }
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 1);
    lua_rawgetp(L, LUA_REGISTRYINDEX, mark);
    lua_setmetatable(L, 1);
    return 1;
}
int JsonArray(lua_State* L) { return JsonMark(L, &kArrayMark); }
int JsonObject(lua_State* L) { return JsonMark(L, &kObjectMark); }

int OpenRapidJson(lua_State* L) {
    for (const void* mark : {static_cast<const void*>(&kArrayMark), static_cast<const void*>(&kObjectMark)}) {
        if (lua_rawgetp(L, LUA_REGISTRYINDEX, mark) != LUA_TTABLE) {
            lua_pop(L, 1);
            lua_createtable(L, 0, 1);
            lua_pushstring(L, mark == &kArrayMark ? "array" : "object");
            lua_setfield(L, -2, "__jsontype");
            lua_rawsetp(L, LUA_REGISTRYINDEX, mark);
        } else {
            lua_pop(L, 1);
        }
    }
    static const luaL_Reg fns[] = {{"encode", JsonEncode}, {"decode", JsonDecode}, {"array", JsonArray},
                                   {"object", JsonObject}, {nullptr, nullptr}};
    luaL_newlib(L, fns);
    lua_pushlightuserdata(L, nullptr);
    lua_setfield(L, -2, "null");
    return 1;
}

// ---- socket ----

int OpenSocketCore(lua_State* L) {
    static lua_CFunction open = [] () -> lua_CFunction {
        for (const char* path : {kSocketCoreLibrary, kSocketCoreModule}) {
            // Kept loaded for the life of the process: its functions live on in every state.
            if (void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
                if (void* sym = dlsym(lib, "luaopen_socket_core")) return reinterpret_cast<lua_CFunction>(sym);
            }
        }
        return nullptr;
    }();
    if (open == nullptr) return luaL_error(L, "module 'socket.core' not available (package lua-socket missing?)");
    return open(L);
}

int OpenSocket(lua_State* L) {
    if (luaL_loadfilex(L, kSocketLua, "t") != LUA_OK) return lua_error(L);
    lua_pushstring(L, "socket");
    lua_call(L, 1, 1);
    return 1;
}

}  // namespace

void OpenRuntimeModules(lua_State* L) {
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
    lua_pushcfunction(L, OpenMd5);
    lua_setfield(L, -2, "md5");
    lua_pushcfunction(L, OpenRapidJson);
    lua_setfield(L, -2, "rapidjson");
    lua_pushcfunction(L, OpenSocketCore);
    lua_setfield(L, -2, "socket.core");
    lua_pushcfunction(L, OpenSocket);
    lua_setfield(L, -2, "socket");
    lua_pop(L, 1);
}

}  // namespace engine::lua
