// PhysicsLua: the physics layer as scripts see it. The collider classes under CS (BoxCollider,
// SphereCollider, CapsuleCollider, with Collider.isTrigger), CS.RaycastHit (read-only: collider,
// transform, point, normal, distance; travels as a shared copy), CS.LayerMask (NameToLayer,
// LayerToName, GetMask with names) and CS.Physics: queriesHitTriggers and the raised contacts
// ReportTrigger(phase, a, b) / ReportCollision(phase, a, b), phase 0 enter, 1 stay, 2 exit.
// A Ray travels as a plain table {origin = {x, y, z}, direction = {x, y, z}} (Stack<engine::Ray>).
// Every new LuaState registers these with the engine's own classes.
// Does not: expose the casts under CS.Physics (scripts cast through CS.PhysicUtil).
#pragma once

#include "engine/lua/LuaClass.h"
#include "engine/lua/LuaMath.h"
#include "engine/physics/Physics.h"

namespace engine::lua {

template <>
struct Stack<engine::Ray, void> {
    static void Push(lua_State* L, const engine::Ray& r) {
        lua_createtable(L, 0, 2);
        Stack<engine::Vector3, void>::Push(L, r.origin);
        lua_setfield(L, -2, "origin");
        Stack<engine::Vector3, void>::Push(L, r.direction);
        lua_setfield(L, -2, "direction");
    }
    static engine::Ray Get(lua_State* L, int idx) {
        idx = detail::CheckTable(L, idx, "Ray");
        return {Field(L, idx, "origin"), Field(L, idx, "direction")};
    }

private:
    // Raw reads, as the vector types do: no metamethod can raise through this frame.
    static engine::Vector3 Field(lua_State* L, int idx, const char* name) {
        lua_pushstring(L, name);
        lua_rawget(L, idx);
        engine::Vector3 v;
        try {
            if (!lua_isnil(L, -1)) v = Stack<engine::Vector3, void>::Get(L, -1);
        } catch (...) {
            lua_pop(L, 1);
            throw;
        }
        lua_pop(L, 1);
        return v;
    }
};

void RegisterPhysicsLua(Registry& registry);

}  // namespace engine::lua
