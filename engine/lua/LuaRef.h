// LuaRef, LuaTable, LuaFunction: C++ holders of Lua values. Each holds one registry reference,
// counted: copies share it, and the last copy to go queues it for release by the state's tick
// (never touching the Lua state from a destructor). A holder whose state was disposed is inert:
// it pushes nil, reads give defaults, and LuaFunction::Invoke does nothing and answers false.
// Typed access (Get/Set/Call) is defined in LuaStack.h; include "engine/lua/Lua.h" to use it.
// Not thread-safe: use holders on the main thread (only their destruction may happen elsewhere).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/lua/LuaCore.h"

namespace engine::lua {

class LuaState;

class LuaRef {
public:
    LuaRef() = default;
    // References the value at `idx` (nil or none gives an empty holder). Does not pop it.
    static LuaRef FromStack(lua_State* L, int idx);

    // True when the holder refers to a value in a state that is still alive.
    bool IsValid() const;
    explicit operator bool() const { return IsValid(); }
    bool IsInert() const { return cell_ && !IsValid(); }  // held a value, but its state is gone

    // Pushes the value, or nil when empty or inert; answers whether a value was pushed.
    bool Push(lua_State* L) const;
    // The state's main thread, or nullptr when empty or inert.
    lua_State* State() const;
    int Type() const;  // LUA_TNIL when empty or inert
    std::string TypeName() const;

    // Identity: both refer to the same Lua value (raw equality).
    bool RawEquals(const LuaRef& other) const;

    void Reset() { cell_.reset(); }
    long UseCount() const { return cell_.use_count(); }

    // The live state core, or nullptr when empty or inert; hold it while using the state.
    std::shared_ptr<StateCore> LockState() const;
    // Pushes the referenced value; only after LockState() answered this state.
    void PushRef(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, cell_->ref); }

protected:
    struct Cell {
        std::weak_ptr<StateCore> core;
        StateCore* rawCore = nullptr;  // compared only, for the fast liveness check
        int ref = LUA_NOREF;
        ~Cell();
    };
    std::shared_ptr<Cell> cell_;
};

// A Lua table. Get/Set honour metamethods (run protected); RawGet/RawSet do not.
class LuaTable : public LuaRef {
public:
    LuaTable() = default;
    static LuaTable FromStack(lua_State* L, int idx);  // empty unless the value is a table
    explicit LuaTable(const LuaRef& ref);               // empty unless ref holds a table

    template <class T = LuaRef, class K>
    T Get(const K& key) const;
    template <class T = LuaRef, class K>
    T RawGet(const K& key) const;
    template <class K, class V>
    void Set(const K& key, const V& value) const;
    template <class K, class V>
    void RawSet(const K& key, const V& value) const;

    // Raw length (border of the array part), 0 when empty or inert.
    int64_t Length() const;
    // Calls fn(key, value) for every raw entry; the values are on the stack at -2 (key) and -1 (value)
    // while fn runs; fn must leave the stack as it found it. Stops early when fn returns false.
    void ForEach(const std::function<bool(lua_State* L)>& fn) const;
    // Every raw entry converted to K and V (a mismatch throws LuaError), in traversal order.
    template <class K, class V>
    std::vector<std::pair<K, V>> Entries() const;
    // Sets (or with an empty holder removes) the metatable.
    void SetMetatable(const LuaTable& metatable) const;
    LuaTable GetMetatable() const;
};

// A Lua function (or any callable value). Call throws LuaError; Invoke reports failure as false.
class LuaFunction : public LuaRef {
public:
    LuaFunction() = default;
    static LuaFunction FromStack(lua_State* L, int idx);  // empty unless the value is a function
    explicit LuaFunction(const LuaRef& ref);

    // Calls with typed arguments; R... are the result types: none gives void, one gives R, several a
    // std::tuple. Errors (script error, inert holder, unconvertible result) throw LuaError.
    template <class... R, class... A>
    auto Call(const A&... args) const;
    // Calls and drops results. Inert or empty: does nothing, false. A script error is written to the
    // engine log (message and traceback) and gives false.
    template <class... A>
    bool Invoke(const A&... args) const;
};

// The name the callers of the binding use for a held callback.
using LuaFunctionRef = LuaFunction;

}  // namespace engine::lua
