// LuaMath: the engine's small value types in Lua as plain tables: Vector2 {x, y}, Vector3 {x, y, z},
// Vector4 {x, y, z, w}, Quaternion {x, y, z, w}, Color {r, g, b, a}, Rect {x, y, width, height}. Values, not references: a script changing the
// table changes nothing in the host until it is handed back. Reading takes the fields raw (no
// metamethods); a missing field takes the type's default (0, and 1 for a quaternion's w and a colour's a).
#pragma once

#include <lua.hpp>

#include <string>

#include "engine/core/Math.h"
#include "engine/lua/LuaError.h"

namespace engine::lua {

template <class T, class Enable>
struct Stack;

namespace detail {
inline float RawField(lua_State* L, int idx, const char* name, float fallback) {
    lua_pushstring(L, name);
    lua_rawget(L, idx);
    int isnum = 0;
    lua_Number v = lua_tonumberx(L, -1, &isnum);
    bool nil = lua_isnil(L, -1);
    lua_pop(L, 1);
    if (nil) return fallback;
    if (!isnum) throw LuaArgError(std::string("field '") + name + "' is not a number");
    return static_cast<float>(v);
}
inline void SetField(lua_State* L, const char* name, float v) {
    lua_pushnumber(L, static_cast<lua_Number>(v));
    lua_setfield(L, -2, name);
}
inline int CheckTable(lua_State* L, int idx, const char* type) {
    if (!lua_istable(L, idx)) {
        throw LuaArgError(std::string(type) + " expected (a table), got " + luaL_typename(L, idx));
    }
    return lua_absindex(L, idx);
}
}  // namespace detail

template <>
struct Stack<engine::Vector2, void> {
    static void Push(lua_State* L, const engine::Vector2& v) {
        lua_createtable(L, 0, 2);
        detail::SetField(L, "x", v.x);
        detail::SetField(L, "y", v.y);
    }
    static engine::Vector2 Get(lua_State* L, int idx) {
        idx = detail::CheckTable(L, idx, "Vector2");
        return {detail::RawField(L, idx, "x", 0), detail::RawField(L, idx, "y", 0)};
    }
};

template <>
struct Stack<engine::Vector3, void> {
    static void Push(lua_State* L, const engine::Vector3& v) {
        lua_createtable(L, 0, 3);
        detail::SetField(L, "x", v.x);
        detail::SetField(L, "y", v.y);
        detail::SetField(L, "z", v.z);
    }
    static engine::Vector3 Get(lua_State* L, int idx) {
        idx = detail::CheckTable(L, idx, "Vector3");
        return {detail::RawField(L, idx, "x", 0), detail::RawField(L, idx, "y", 0), detail::RawField(L, idx, "z", 0)};
    }
};

template <>
struct Stack<engine::Quaternion, void> {
    static void Push(lua_State* L, const engine::Quaternion& q) {
        lua_createtable(L, 0, 4);
        detail::SetField(L, "x", q.x);
        detail::SetField(L, "y", q.y);
        detail::SetField(L, "z", q.z);
        detail::SetField(L, "w", q.w);
    }
    static engine::Quaternion Get(lua_State* L, int idx) {
        idx = detail::CheckTable(L, idx, "Quaternion");
        return {detail::RawField(L, idx, "x", 0), detail::RawField(L, idx, "y", 0), detail::RawField(L, idx, "z", 0),
                detail::RawField(L, idx, "w", 1)};
    }
};

template <>
struct Stack<engine::Color, void> {
    static void Push(lua_State* L, const engine::Color& c) {
        lua_createtable(L, 0, 4);
        detail::SetField(L, "r", c.r);
        detail::SetField(L, "g", c.g);
        detail::SetField(L, "b", c.b);
        detail::SetField(L, "a", c.a);
    }
    static engine::Color Get(lua_State* L, int idx) {
        idx = detail::CheckTable(L, idx, "Color");
        return {detail::RawField(L, idx, "r", 0), detail::RawField(L, idx, "g", 0), detail::RawField(L, idx, "b", 0),
                detail::RawField(L, idx, "a", 1)};
    }
};

template <>
struct Stack<engine::Vector4, void> {
    static void Push(lua_State* L, const engine::Vector4& v) {
        lua_createtable(L, 0, 4);
        detail::SetField(L, "x", v.x);
        detail::SetField(L, "y", v.y);
        detail::SetField(L, "z", v.z);
        detail::SetField(L, "w", v.w);
    }
    static engine::Vector4 Get(lua_State* L, int idx) {
        idx = detail::CheckTable(L, idx, "Vector4");
        return {detail::RawField(L, idx, "x", 0), detail::RawField(L, idx, "y", 0), detail::RawField(L, idx, "z", 0),
                detail::RawField(L, idx, "w", 0)};
    }
};

template <>
struct Stack<engine::Rect, void> {
    static void Push(lua_State* L, const engine::Rect& r) {
        lua_createtable(L, 0, 4);
        detail::SetField(L, "x", r.x);
        detail::SetField(L, "y", r.y);
        detail::SetField(L, "width", r.width);
        detail::SetField(L, "height", r.height);
    }
    static engine::Rect Get(lua_State* L, int idx) {
        idx = detail::CheckTable(L, idx, "Rect");
        return {detail::RawField(L, idx, "x", 0), detail::RawField(L, idx, "y", 0), detail::RawField(L, idx, "width", 0),
                detail::RawField(L, idx, "height", 0)};
    }
};

}  // namespace engine::lua
