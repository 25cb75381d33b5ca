// LuaRef, LuaTable, LuaFunction: registry references and their untyped operations.
#include "engine/lua/LuaRef.h"

#include "engine/core/Debug.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaStack.h"

namespace engine::lua {

LuaRef::Cell::~Cell() {
    if (ref == LUA_NOREF || ref == LUA_REFNIL) return;
    if (auto c = core.lock()) {
        if (!c->disposed.load()) c->QueueRelease(ref);
    }
}

LuaRef LuaRef::FromStack(lua_State* L, int idx) {
    LuaRef r;
    if (lua_isnoneornil(L, idx)) return r;
    StateCore* core = StateCore::Of(L);
    if (core == nullptr) return r;
    lua_pushvalue(L, idx);
    auto cell = std::make_shared<Cell>();
    cell->ref = luaL_ref(L, LUA_REGISTRYINDEX);
    cell->core = core->weak_from_this();
    cell->rawCore = core;
    r.cell_ = std::move(cell);
    return r;
}

std::shared_ptr<StateCore> LuaRef::LockState() const {
    if (!cell_) return nullptr;
    auto c = cell_->core.lock();
    if (!c || c->disposed.load() || c->L == nullptr) return nullptr;
    return c;
}

bool LuaRef::IsValid() const {
    if (!cell_) return false;
    auto c = cell_->core.lock();
    return c && !c->disposed.load() && c->L != nullptr;
}

bool LuaRef::Push(lua_State* L) const {
    auto c = LockState();
    if (!c || (StateCore::Of(L) != c.get())) {
        lua_pushnil(L);
        return false;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, cell_->ref);
    return true;
}

lua_State* LuaRef::State() const {
    auto c = LockState();
    return c ? c->L : nullptr;
}

int LuaRef::Type() const {
    auto c = LockState();
    if (!c) return LUA_TNIL;
    lua_rawgeti(c->L, LUA_REGISTRYINDEX, cell_->ref);
    int t = lua_type(c->L, -1);
    lua_pop(c->L, 1);
    return t;
}

std::string LuaRef::TypeName() const {
    auto c = LockState();
    if (!c) return "nil";
    return lua_typename(c->L, Type());
}

bool LuaRef::RawEquals(const LuaRef& other) const {
    auto c = LockState();
    if (!c) return !other.IsValid();
    lua_State* L = c->L;
    StackGuard guard(L);
    Push(L);
    other.Push(L);
    return lua_rawequal(L, -1, -2) != 0;
}

LuaTable LuaTable::FromStack(lua_State* L, int idx) {
    LuaTable t;
    if (lua_istable(L, idx)) static_cast<LuaRef&>(t) = LuaRef::FromStack(L, idx);
    return t;
}

LuaTable::LuaTable(const LuaRef& ref) {
    if (ref.Type() == LUA_TTABLE) static_cast<LuaRef&>(*this) = ref;
}

int64_t LuaTable::Length() const {
    auto c = LockState();
    if (!c) return 0;
    StackGuard guard(c->L);
    Push(c->L);
    return static_cast<int64_t>(lua_rawlen(c->L, -1));
}

void LuaTable::ForEach(const std::function<bool(lua_State* L)>& fn) const {
    auto c = LockState();
    if (!c) return;
    lua_State* L = c->L;
    StackGuard guard(L);
    Push(L);
    int t = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, t) != 0) {
        int before = lua_gettop(L);
        bool go_on = fn(L);
        lua_settop(L, before - 1);  // keep the key for lua_next
        if (!go_on) break;
    }
}

void LuaTable::SetMetatable(const LuaTable& metatable) const {
    auto c = LockState();
    if (!c) return;
    lua_State* L = c->L;
    StackGuard guard(L);
    Push(L);
    if (metatable.IsValid()) metatable.Push(L);
    else lua_pushnil(L);
    lua_setmetatable(L, -2);
}

LuaTable LuaTable::GetMetatable() const {
    auto c = LockState();
    if (!c) return {};
    lua_State* L = c->L;
    StackGuard guard(L);
    Push(L);
    if (!lua_getmetatable(L, -1)) return {};
    return LuaTable::FromStack(L, -1);
}

LuaFunction LuaFunction::FromStack(lua_State* L, int idx) {
    LuaFunction f;
    if (lua_isfunction(L, idx) || (lua_type(L, idx) >= LUA_TTABLE && luaL_getmetafield(L, idx, "__call") &&
                                   (lua_pop(L, 1), true))) {
        static_cast<LuaRef&>(f) = LuaRef::FromStack(L, idx);
    }
    return f;
}

LuaFunction::LuaFunction(const LuaRef& ref) {
    auto c = detail::LockOrNull(ref);
    if (!c) return;
    StackGuard guard(c->L);
    ref.Push(c->L);
    if (lua_isfunction(c->L, -1) || luaL_getmetafield(c->L, -1, "__call") != LUA_TNIL) {
        static_cast<LuaRef&>(*this) = ref;
    }
}

namespace detail {

namespace {
int GetTableFn(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}
int SetTableFn(lua_State* L) {
    lua_settable(L, 1);
    return 0;
}
}  // namespace

void ProtectedGetTable(lua_State* L) {
    lua_pushcfunction(L, GetTableFn);
    lua_insert(L, -3);
    ProtectedCall(L, 2, 1);
}

void ProtectedSetTable(lua_State* L) {
    lua_pushcfunction(L, SetTableFn);
    lua_insert(L, -4);
    ProtectedCall(L, 3, 0);
}

std::shared_ptr<StateCore> LockOrNull(const LuaRef& ref) { return ref.LockState(); }

void ThrowInert() { throw LuaError("the Lua state of this function has been disposed"); }

void LogInvokeFailure(const LuaError& e) { engine::Debug::LogError(e.Describe()); }

[[noreturn]] void ThrowType(lua_State* L, int idx, const char* expected) {
    std::string got = lua_isnone(L, idx) ? "no value" : luaL_typename(L, idx);
    throw LuaArgError(std::string(expected) + " expected, got " + got);
}

std::string_view ToStringView(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    if (t != LUA_TSTRING && t != LUA_TNUMBER) ThrowType(L, idx, "string");
    size_t len = 0;
    const char* s = lua_tolstring(L, idx, &len);
    return std::string_view(s, len);
}

}  // namespace detail
}  // namespace engine::lua
