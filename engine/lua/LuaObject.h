// LuaObject: engine objects in Lua through engine::Ref (slot and generation). The userdata keeps
// the Ref, never a pointer, so a destroyed object resolves to null: pushing it gives nil, and a
// method call or property access on a userdata kept from before raises "the <Class> is destroyed".
// The identity key is the Ref's slot and generation, so one object incarnation has one userdata.
#pragma once

#include <cstdint>

#include "engine/core/Object.h"  // Ref<T> resolves to complete object types
#include "engine/lua/LuaInstance.h"

namespace engine::lua {

template <class T>
struct HandleTraits<engine::Ref<T>> {
    using Type = T;
    static T* Resolve(const engine::Ref<T>& r) { return r.get(); }
    static void PushKey(lua_State* L, const engine::Ref<T>& r) {
        lua_pushinteger(L, static_cast<lua_Integer>((uint64_t(r.index()) << 32) | r.generation()));
    }
    static engine::Ref<T> FromInstance(const InstanceHolder*, T* p) { return engine::Ref<T>(p); }
};

}  // namespace engine::lua
