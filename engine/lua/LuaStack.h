// LuaStack: conversions between C++ values and the Lua stack (Stack<T>::Push / Stack<T>::Get), and
// the typed members of LuaTable and LuaFunction built on them.
// Numbers: integers stay integers (64-bit exact); a float with an exact integer value is accepted
// where an integer is expected; a narrower integer type out of range is an error. Bytes
// (std::vector<uint8_t>) travel as Lua strings. Out<T> marks an out-parameter of a host function: it
// takes no Lua argument and comes back as an extra result. Get throws LuaArgError on a mismatch and
// never raises a Lua error (no longjmp through C++ frames).
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <functional>
#include <map>
#include <unordered_map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaInstance.h"
#include "engine/lua/LuaObject.h"
#include "engine/lua/LuaRef.h"

namespace engine::lua {

template <class T>
struct Out {
    T value{};
};

// The primary template is empty: a type without a specialisation has no Push/Get, and a class type
// without one is treated as a host class by the function binding.
template <class T, class Enable = void>
struct Stack {};

}  // namespace engine::lua

#include "engine/lua/LuaMath.h"

namespace engine::lua {

template <class T>
concept StackReadable = requires(lua_State* L) { Stack<T>::Get(L, 1); };
template <class T>
concept StackPushable = requires(lua_State* L, const T& v) { Stack<T>::Push(L, v); };

namespace detail {
template <class>
inline constexpr bool kAlwaysFalse = false;
[[noreturn]] void ThrowType(lua_State* L, int idx, const char* expected);
void LogInvokeFailure(const LuaError& e);
std::string_view ToStringView(lua_State* L, int idx);  // throws unless string or number
template <class T>
struct IsOut : std::false_type {};
template <class T>
struct IsOut<Out<T>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsTuple : std::false_type {};
template <class... T>
struct IsTuple<std::tuple<T...>> : std::true_type {};
}  // namespace detail

template <>
struct Stack<bool> {
    static void Push(lua_State* L, bool v) { lua_pushboolean(L, v ? 1 : 0); }
    static bool Get(lua_State* L, int idx) { return lua_toboolean(L, idx) != 0; }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
    static T Get(lua_State* L, int idx) {
        int isnum = 0;
        lua_Integer v = lua_tointegerx(L, idx, &isnum);
        if (!isnum) {
            if (lua_type(L, idx) == LUA_TNUMBER) throw LuaArgError("number has no integer representation");
            detail::ThrowType(L, idx, "integer");
        }
        if constexpr (sizeof(T) < sizeof(lua_Integer) || std::is_unsigned_v<T>) {
            if constexpr (std::is_same_v<T, uint64_t> || std::is_same_v<T, unsigned long long> ||
                          std::is_same_v<T, unsigned long>) {
                return static_cast<T>(v);  // 64-bit unsigned travels as its bit pattern
            } else if (!std::in_range<T>(v)) {
                throw LuaArgError("integer out of range");
            }
        }
        return static_cast<T>(v);
    }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static T Get(lua_State* L, int idx) {
        int isnum = 0;
        lua_Number v = lua_tonumberx(L, idx, &isnum);
        if (!isnum) detail::ThrowType(L, idx, "number");
        return static_cast<T>(v);
    }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_enum_v<T>>> {
    using U = std::underlying_type_t<T>;
    static void Push(lua_State* L, T v) { Stack<U>::Push(L, static_cast<U>(v)); }
    static T Get(lua_State* L, int idx) { return static_cast<T>(Stack<U>::Get(L, idx)); }
};

template <>
struct Stack<std::string> {
    static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
    static std::string Get(lua_State* L, int idx) { return std::string(detail::ToStringView(L, idx)); }
};

template <>
struct Stack<std::string_view> {
    static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
    // Valid while the value stays on the stack.
    static std::string_view Get(lua_State* L, int idx) { return detail::ToStringView(L, idx); }
};

template <>
struct Stack<const char*> {
    static void Push(lua_State* L, const char* v) {
        if (v) lua_pushstring(L, v);
        else lua_pushnil(L);
    }
    static const char* Get(lua_State* L, int idx) { return detail::ToStringView(L, idx).data(); }
};

template <size_t N>
struct Stack<char[N]> {
    static void Push(lua_State* L, const char (&v)[N]) { lua_pushstring(L, v); }
};

template <>
struct Stack<std::vector<uint8_t>> {
    static void Push(lua_State* L, const std::vector<uint8_t>& v) {
        lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
    }
    static std::vector<uint8_t> Get(lua_State* L, int idx) {
        std::string_view s = detail::ToStringView(L, idx);
        return std::vector<uint8_t>(s.begin(), s.end());
    }
};

template <>
struct Stack<std::nullptr_t> {
    static void Push(lua_State* L, std::nullptr_t) { lua_pushnil(L); }
};

template <class T>
struct Stack<std::optional<T>> {
    static void Push(lua_State* L, const std::optional<T>& v) {
        if (v) Stack<T>::Push(L, *v);
        else lua_pushnil(L);
    }
    static std::optional<T> Get(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return std::nullopt;
        return Stack<T>::Get(L, idx);
    }
};

template <>
struct Stack<LuaRef> {
    static void Push(lua_State* L, const LuaRef& v) { v.Push(L); }
    static LuaRef Get(lua_State* L, int idx) { return LuaRef::FromStack(L, idx); }
};

template <>
struct Stack<LuaTable> {
    static void Push(lua_State* L, const LuaTable& v) { v.Push(L); }
    static LuaTable Get(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return {};
        if (!lua_istable(L, idx)) detail::ThrowType(L, idx, "table");
        return LuaTable::FromStack(L, idx);
    }
};

template <>
struct Stack<LuaFunction> {
    static void Push(lua_State* L, const LuaFunction& v) { v.Push(L); }
    static LuaFunction Get(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return {};
        if (!lua_isfunction(L, idx) && !luaL_getmetafield(L, idx, "__call")) detail::ThrowType(L, idx, "function");
        if (!lua_isfunction(L, idx)) lua_pop(L, 1);  // the __call field
        return LuaFunction::FromStack(L, idx);
    }
};

// Arrays travel as sequences (1-based tables).
template <class T>
struct Stack<std::vector<T>, std::enable_if_t<!std::is_same_v<T, uint8_t>>> {
    static void Push(lua_State* L, const std::vector<T>& v) {
        lua_createtable(L, static_cast<int>(v.size()), 0);
        for (size_t i = 0; i < v.size(); ++i) {
            Stack<T>::Push(L, v[i]);
            lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
        }
    }
    static std::vector<T> Get(lua_State* L, int idx) {
        if (!lua_istable(L, idx)) detail::ThrowType(L, idx, "table");
        idx = lua_absindex(L, idx);
        std::vector<T> out;
        lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, idx));
        out.reserve(static_cast<size_t>(n));
        for (lua_Integer i = 1; i <= n; ++i) {
            lua_rawgeti(L, idx, i);
            try {
                out.push_back(Stack<T>::Get(L, -1));
            } catch (...) {
                lua_pop(L, 1);
                throw;
            }
            lua_pop(L, 1);
        }
        return out;
    }
};

// Maps travel as tables; keys and values convert like any other value.
template <class M>
struct MapStack {
    using K = typename M::key_type;
    using V = typename M::mapped_type;
    static void Push(lua_State* L, const M& m) {
        lua_createtable(L, 0, static_cast<int>(m.size()));
        for (const auto& [k, v] : m) {
            Stack<K>::Push(L, k);
            Stack<V>::Push(L, v);
            lua_rawset(L, -3);
        }
    }
    static M Get(lua_State* L, int idx) {
        if (!lua_istable(L, idx)) detail::ThrowType(L, idx, "table");
        idx = lua_absindex(L, idx);
        M out;
        lua_pushnil(L);
        while (lua_next(L, idx) != 0) {
            try {
                // Convert a copy of the key: converting the key itself could turn a number into a
                // string in place and break the traversal.
                lua_pushvalue(L, -2);
                K k = Stack<K>::Get(L, -1);
                lua_pop(L, 1);
                out.emplace(std::move(k), Stack<V>::Get(L, -1));
            } catch (...) {
                lua_settop(L, idx);
                throw;
            }
            lua_pop(L, 1);
        }
        return out;
    }
};
template <class K, class V, class C, class A>
struct Stack<std::map<K, V, C, A>> : MapStack<std::map<K, V, C, A>> {};
template <class K, class V, class H, class E, class A>
struct Stack<std::unordered_map<K, V, H, E, A>> : MapStack<std::unordered_map<K, V, H, E, A>> {};

// A Lua function given where the host takes a std::function: calls it through a LuaFunction, so a
// callback from a disposed state does nothing (a non-void result is then R{}); a script error is
// written to the engine log and gives R{}.
template <class R, class... A>
struct Stack<std::function<R(A...)>> {
    static std::function<R(A...)> Get(lua_State* L, int idx) {
        LuaFunction f = Stack<LuaFunction>::Get(L, idx);
        if (!f.IsValid()) return nullptr;
        return [f](A... args) -> R {
            if constexpr (std::is_void_v<R>) {
                f.Invoke(args...);
            } else {
                try {
                    return f.template Call<R>(args...);
                } catch (const LuaError& e) {
                    detail::LogInvokeFailure(e);
                    return R{};
                }
            }
        };
    }
};

// Host objects through their handles.
template <class H>
struct Stack<H, std::enable_if_t<IsHandle<H>::value>> {
    using T = typename HandleTraits<H>::Type;
    static void Push(lua_State* L, const H& h) { PushHandle(L, h); }
    static H Get(lua_State* L, int idx) {
        T* p = ToInstance<T>(L, idx, true);
        if (p == nullptr) return H{};
        return HandleTraits<H>::FromInstance(ToHolder(L, idx), p);
    }
};

// Host objects as plain pointers and references (arguments only: a pointer cannot be pushed, since
// the binding could not tell when the object goes away).
template <class T>
struct Stack<T*, std::enable_if_t<std::is_class_v<T>>> {
    static T* Get(lua_State* L, int idx) { return ToInstance<T>(L, idx, true); }
};

template <class T>
struct Stack<Out<T>> {
    static void Push(lua_State* L, const Out<T>& v) { Stack<T>::Push(L, v.value); }
};

template <class... T>
struct Stack<std::tuple<T...>> {
    static void Push(lua_State* L, const std::tuple<T...>& v) {
        std::apply([L](const auto&... e) { (Stack<std::decay_t<decltype(e)>>::Push(L, e), ...); }, v);
    }
};

template <class T>
inline void Push(lua_State* L, const T& v) {
    Stack<std::decay_t<T>>::Push(L, v);
}
inline void Push(lua_State* L, const char* v) { Stack<const char*>::Push(L, v); }

template <class T>
inline T Get(lua_State* L, int idx) {
    return Stack<T>::Get(L, idx);
}

// ---- typed members of the holders ----

namespace detail {
void ProtectedGetTable(lua_State* L);  // [t, k] -> [v], metamethods allowed, throws LuaError
void ProtectedSetTable(lua_State* L);  // [t, k, v] -> [], metamethods allowed, throws LuaError
std::shared_ptr<StateCore> LockOrNull(const LuaRef& ref);
[[noreturn]] void ThrowInert();
void LogInvokeFailure(const LuaError& e);

template <class T>
T ConvertResult(lua_State* L, int idx, int position) {
    try {
        return Stack<T>::Get(L, idx);
    } catch (const LuaArgError& e) {
        throw LuaError("bad result #" + std::to_string(position) + " (" + e.what() + ")");
    }
}

template <class T>
T GetValue(lua_State* L, int idx) {
    if constexpr (std::is_same_v<T, LuaRef> || detail::IsOptional<T>::value) {
        return ConvertResult<T>(L, idx, 1);
    } else {
        if (lua_isnil(L, idx)) {
            if constexpr (std::is_default_constructible_v<T>) return T{};
        }
        return ConvertResult<T>(L, idx, 1);
    }
}
}  // namespace detail

template <class T, class K>
T LuaTable::Get(const K& key) const {
    auto core = detail::LockOrNull(*this);
    if (!core) return T{};
    lua_State* L = core->L;
    StackGuard guard(L);
    PushRef(L);
    engine::lua::Push(L, key);
    detail::ProtectedGetTable(L);
    return detail::GetValue<T>(L, -1);
}

template <class T, class K>
T LuaTable::RawGet(const K& key) const {
    auto core = detail::LockOrNull(*this);
    if (!core) return T{};
    lua_State* L = core->L;
    StackGuard guard(L);
    PushRef(L);
    engine::lua::Push(L, key);
    lua_rawget(L, -2);
    return detail::GetValue<T>(L, -1);
}

template <class K, class V>
std::vector<std::pair<K, V>> LuaTable::Entries() const {
    std::vector<std::pair<K, V>> out;
    ForEach([&](lua_State* L) {
        lua_pushvalue(L, -2);  // a copy: converting the key in place would break the traversal
        K k = detail::ConvertResult<K>(L, -1, 1);
        lua_pop(L, 1);
        out.emplace_back(std::move(k), detail::ConvertResult<V>(L, -1, 2));
        return true;
    });
    return out;
}

template <class K, class V>
void LuaTable::Set(const K& key, const V& value) const {
    auto core = detail::LockOrNull(*this);
    if (!core) return;
    lua_State* L = core->L;
    StackGuard guard(L);
    PushRef(L);
    engine::lua::Push(L, key);
    engine::lua::Push(L, value);
    detail::ProtectedSetTable(L);
}

template <class K, class V>
void LuaTable::RawSet(const K& key, const V& value) const {
    auto core = detail::LockOrNull(*this);
    if (!core) return;
    lua_State* L = core->L;
    StackGuard guard(L);
    PushRef(L);
    engine::lua::Push(L, key);
    engine::lua::Push(L, value);
    lua_rawset(L, -3);
}

template <class... R, class... A>
auto LuaFunction::Call(const A&... args) const {
    auto core = detail::LockOrNull(*this);
    if (!core) detail::ThrowInert();
    lua_State* L = core->L;
    // The main thread's stack may be borrowed from inside a coroutine: make room first.
    if (!lua_checkstack(L, static_cast<int>(sizeof...(A)) + 4)) throw LuaError("Lua stack overflow");
    StackGuard guard(L);
    // Handler first, so nothing needs to be rotated in or out around the call.
    lua_pushcfunction(L, MessageHandler);
    PushRef(L);
    try {
        (engine::lua::Push(L, args), ...);
    } catch (const LuaArgError& e) {
        throw LuaError(std::string("bad argument for a Lua call (") + e.what() + ")");
    }
    constexpr int nres = static_cast<int>(sizeof...(R));
    ProtectedCallWithHandler(L, guard.top() + 1, static_cast<int>(sizeof...(A)), nres);
    const int base = guard.top() + 1;  // results follow the handler
    if constexpr (nres == 0) {
        return;
    } else if constexpr (nres == 1) {
        return detail::ConvertResult<R...>(L, base + 1, 1);
    } else {
        return [&]<size_t... I>(std::index_sequence<I...>) {
            return std::tuple<R...>{detail::ConvertResult<R>(L, base + 1 + static_cast<int>(I), static_cast<int>(I) + 1)...};
        }(std::index_sequence_for<R...>{});
    }
}

template <class... A>
bool LuaFunction::Invoke(const A&... args) const {
    if (!IsValid()) return false;
    try {
        Call<>(args...);
        return true;
    } catch (const LuaError& e) {
        detail::LogInvokeFailure(e);
        return false;
    } catch (const std::exception& e) {
        detail::LogInvokeFailure(LuaError(e.what()));
        return false;
    }
}

}  // namespace engine::lua
