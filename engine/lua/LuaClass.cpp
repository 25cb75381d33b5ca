// LuaClass: the class registry, the trampoline into host functions, and the per-state tables:
// CS with one table per class, one metatable per class for instances, the identity cache of host
// objects and the helper table "binding".
#include "engine/lua/LuaClass.h"

#include <algorithm>
#include <cstring>

namespace engine::lua {

namespace {

// Registry keys (addresses of these objects, pushed as light userdata).
const char kInstanceMarker = 0;  // field present in every instance metatable
const char kInstanceCache = 0;   // weak-valued identity cache
const char kClassInfoKey = 0;    // field of every class table: its ClassInfo

thread_local std::string g_pendingError;

[[noreturn]] void RaisePending(lua_State* L) {
    luaL_where(L, 1);
    lua_pushlstring(L, g_pendingError.data(), g_pendingError.size());
    lua_concat(L, 2);
    lua_error(L);
    __builtin_unreachable();
}

}  // namespace

int SafeInvoke(lua_State* L, Invoker* inv) {
    bool failed = false;
    int n = 0;
    try {
        n = inv->Call(L);
    } catch (const LuaError& e) {
        g_pendingError = e.message();
        failed = true;
    } catch (const std::exception& e) {
        g_pendingError = e.what();
        failed = true;
    } catch (...) {
        g_pendingError = "unknown C++ exception in " + inv->name;
        failed = true;
    }
    // Every C++ object of the call is gone here, so the long jump skips no destructor.
    if (failed) RaisePending(L);
    return n;
}

int Trampoline(lua_State* L) {
    auto* inv = static_cast<Invoker*>(lua_touserdata(L, lua_upvalueindex(1)));
    return SafeInvoke(L, inv);
}

namespace detail {

[[noreturn]] void ThrowArg(const Invoker& inv, int idx, const char* what) {
    if (inv.hasSelf && idx == 1) {
        throw LuaArgError("bad self for '" + inv.name + "' (" + what + ")");
    }
    int shown = inv.hasSelf ? idx - 1 : idx;  // as the script counts them with the colon syntax
    throw LuaArgError("bad argument #" + std::to_string(shown) + " to '" + inv.name + "' (" + what + ")");
}

bool LookupInstance(lua_State* L, const ClassInfo* cls) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, cls) != LUA_TTABLE) {
        lua_pop(L, 1);
        throw LuaArgError(std::string("host class ") + cls->name + " is not installed in this Lua state");
    }
    lua_pop(L, 1);
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kInstanceCache);  // key, cache
    lua_pushvalue(L, -2);                                 // key, cache, key
    if (lua_rawget(L, -2) == LUA_TUSERDATA) {             // key, cache, ud
        lua_replace(L, -3);
        lua_pop(L, 1);
        return true;
    }
    lua_pop(L, 2);
    return false;
}

void* AllocInstance(lua_State* L, size_t size) { return lua_newuserdatauv(L, size, 1); }

void FinishInstance(lua_State* L, const ClassInfo* cls) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, cls);               // key, ud, mt
    lua_setmetatable(L, -2);                              // key, ud
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kInstanceCache);  // key, ud, cache
    lua_pushvalue(L, -3);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);  // cache[key] = ud
    lua_pop(L, 1);
    lua_remove(L, -2);
}

}  // namespace detail

InstanceHolder* ToHolder(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA) return nullptr;
    if (!lua_getmetatable(L, idx)) return nullptr;
    bool ours = lua_rawgetp(L, -1, &kInstanceMarker) == LUA_TBOOLEAN;
    lua_pop(L, 2);
    return ours ? static_cast<InstanceHolder*>(lua_touserdata(L, idx)) : nullptr;
}

const ClassInfo* DynamicClass(const std::type_info& type) { return Registry::Global().FindByType(type); }

bool IsSameOrDerived(const ClassInfo* cls, const ClassInfo* base) {
    for (const ClassInfo* c = cls; c != nullptr; c = c->base) {
        if (c == base) return true;
    }
    return false;
}

const char* ClassName(const ClassInfo* cls) { return cls ? cls->name.c_str() : "host object"; }

void* ConvertInstance(void* p, const ClassInfo* from, const ClassInfo* to) {
    if (from == to || to == nullptr) return p;
    // Up: walk from `from` towards its bases.
    void* q = p;
    for (const ClassInfo* c = from; c != nullptr && c->base != nullptr; c = c->base) {
        if (c->upcast == nullptr) break;
        q = c->upcast(q);
        if (c->base == to) return q;
    }
    // Down: `to` derives from `from`; apply the down-casts from `from` to `to`.
    const ClassInfo* chain[32];
    int n = 0;
    for (const ClassInfo* c = to; c != nullptr && c != from && n < 32; c = c->base) chain[n++] = c;
    if (n == 0 || n == 32 || chain[n - 1]->base != from) return nullptr;
    q = p;
    for (int i = n - 1; i >= 0; --i) {
        if (chain[i]->downcast == nullptr) return nullptr;
        q = chain[i]->downcast(q);
        if (q == nullptr) return nullptr;
    }
    return q;
}

ClassInfo::Entry& ClassInfo::FindOrAdd(std::vector<Entry>& list, std::string_view entryName) {
    for (auto& e : list) {
        if (e.name == entryName) return e;
    }
    list.push_back(Entry{std::string(entryName), nullptr, nullptr, nullptr});
    return list.back();
}

Registry& Registry::Global() {
    static Registry registry;
    return registry;
}

void Registry::Add(RegisterFn fn) {
    if (std::find(ran_.begin(), ran_.end(), fn) != ran_.end()) return;
    ran_.push_back(fn);
    fn(*this);
}

ClassInfo* Registry::FindOrCreate(const std::string& name, const std::type_info& type) {
    auto it = byName_.find(name);
    if (it != byName_.end()) return it->second;
    classes_.push_back(std::make_unique<ClassInfo>());
    ClassInfo* info = classes_.back().get();
    info->name = name;
    info->type = type;
    byName_[name] = info;
    if (type != typeid(void)) byType_.emplace(std::type_index(type), info);
    return info;
}

const ClassInfo* Registry::Find(std::string_view dottedName) const {
    auto it = byName_.find(std::string(dottedName));
    return it == byName_.end() ? nullptr : it->second;
}

const ClassInfo* Registry::FindByType(const std::type_info& type) const {
    auto it = byType_.find(std::type_index(type));
    return it == byType_.end() ? nullptr : it->second;
}

namespace {

// Records a property's getter in the table at -2 and its setter (when it has one) in the table at -1.
void AddProperty(lua_State* L, const ClassInfo::Entry& e) {
    lua_pushlightuserdata(L, e.get.get());
    lua_setfield(L, -3, e.name.c_str());
    if (e.set) {
        lua_pushlightuserdata(L, e.set.get());
        lua_setfield(L, -2, e.name.c_str());
    }
}

void PushEntryFunction(lua_State* L, const ClassInfo::Entry& e) {
    if (e.raw != nullptr) {
        lua_pushcfunction(L, e.raw);
    } else {
        lua_pushlightuserdata(L, e.get.get());
        lua_pushcclosure(L, Trampoline, 1);
    }
}

// Class table's __index(t, k): static property getters (upvalue 1: name -> Invoker*).
int StaticIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TLIGHTUSERDATA) return 1;  // nil
    auto* inv = static_cast<Invoker*>(lua_touserdata(L, -1));
    lua_settop(L, 0);
    return SafeInvoke(L, inv);
}

// Class table's __newindex(t, k, v): static property setters (upvalue 1: name -> Invoker*).
int StaticNewIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TLIGHTUSERDATA) {
        return luaL_error(L, "cannot set '%s' of a host class: no such writable static property", luaL_tolstring(L, 2, nullptr));
    }
    auto* inv = static_cast<Invoker*>(lua_touserdata(L, -1));
    lua_settop(L, 3);
    lua_remove(L, 1);
    lua_remove(L, 1);
    SafeInvoke(L, inv);
    return 0;
}

// Instance __index(ud, k): upvalue 1 methods (name -> function), 2 getters (name -> Invoker*).
int InstanceIndex(lua_State* L) {
    lua_settop(L, 2);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(2)) == LUA_TLIGHTUSERDATA) {
        auto* inv = static_cast<Invoker*>(lua_touserdata(L, -1));
        lua_settop(L, 1);
        return SafeInvoke(L, inv);
    }
    lua_pop(L, 1);
    if (lua_getiuservalue(L, 1, 1) == LUA_TTABLE) {
        lua_pushvalue(L, 2);
        lua_gettable(L, -2);
        return 1;
    }
    lua_pushnil(L);
    return 1;
}

// Instance __newindex(ud, k, v): upvalue 1 setters (name -> Invoker*); other names go to the peer.
int InstanceNewIndex(lua_State* L) {
    lua_settop(L, 3);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
        auto* inv = static_cast<Invoker*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        lua_remove(L, 2);
        SafeInvoke(L, inv);
        return 0;
    }
    lua_pop(L, 1);
    if (lua_getiuservalue(L, 1, 1) == LUA_TTABLE) {
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        lua_settable(L, -3);
        return 0;
    }
    InstanceHolder* h = ToHolder(L, 1);
    return luaL_error(L, "cannot set field '%s' of %s: no such writable property", luaL_tolstring(L, 2, nullptr),
                      h ? ClassName(h->cls()) : "host object");
}

int InstanceGc(lua_State* L) {
    if (InstanceHolder* h = ToHolder(L, 1)) h->~InstanceHolder();
    return 0;
}

int InstanceToString(lua_State* L) {
    InstanceHolder* h = ToHolder(L, 1);
    if (h == nullptr) return luaL_tolstring(L, 1, nullptr), 1;
    if (h->Get() == nullptr) {
        lua_pushfstring(L, "%s: null", ClassName(h->cls()));
    } else {
        lua_pushfstring(L, "%s: %p", ClassName(h->cls()), h->Get());
    }
    return 1;
}

// Same object (two userdata for one object exist only across handle kinds).
int InstanceEq(lua_State* L) {
    InstanceHolder* a = ToHolder(L, 1);
    InstanceHolder* b = ToHolder(L, 2);
    bool eq = false;
    if (a && b) {
        void* pa = a->Get();
        void* pb = b->Get();
        eq = pa != nullptr && pa == pb;
    }
    lua_pushboolean(L, eq);
    return 1;
}

int HelperSetPeer(lua_State* L) {
    if (ToHolder(L, 1) == nullptr) return luaL_argerror(L, 1, "host object expected");
    if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TTABLE);
    lua_settop(L, 2);
    lua_setiuservalue(L, 1, 1);
    return 0;
}

int HelperGetPeer(lua_State* L) {
    if (ToHolder(L, 1) == nullptr) return luaL_argerror(L, 1, "host object expected");
    lua_getiuservalue(L, 1, 1);
    return 1;
}

int HelperIsNull(lua_State* L) {
    if (lua_isnoneornil(L, 1)) {
        lua_pushboolean(L, 1);
        return 1;
    }
    InstanceHolder* h = ToHolder(L, 1);
    lua_pushboolean(L, h != nullptr && h->Get() == nullptr);
    return 1;
}

int HelperTypeName(lua_State* L) {
    InstanceHolder* h = ToHolder(L, 1);
    if (h) lua_pushstring(L, ClassName(h->cls()));
    else lua_pushstring(L, luaL_typename(L, 1));
    return 1;
}

// Leaves the table at the dotted path below the table on top (creating missing ones) on top.
void PushPath(lua_State* L, const std::string& path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t dot = path.find('.', start);
        std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (lua_getfield(L, -1, part.c_str()) != LUA_TTABLE) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -1);
            lua_setfield(L, -3, part.c_str());
        }
        lua_remove(L, -2);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
}

void CollectChain(const ClassInfo* cls, std::vector<const ClassInfo*>& chain) {
    for (const ClassInfo* c = cls; c != nullptr; c = c->base) chain.push_back(c);
    std::reverse(chain.begin(), chain.end());  // bases first, so derived entries override
}

void InstallClass(lua_State* L, const ClassInfo& cls) {
    // Static side: CS.<path>.
    lua_getglobal(L, "CS");
    PushPath(L, cls.name);
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(&cls));
    lua_rawsetp(L, -2, &kClassInfoKey);
    for (const auto& e : cls.functions) {
        PushEntryFunction(L, e);
        lua_setfield(L, -2, e.name.c_str());
    }
    if (!cls.staticProperties.empty()) {
        lua_createtable(L, 0, 2);  // metatable
        lua_createtable(L, 0, static_cast<int>(cls.staticProperties.size()));
        lua_createtable(L, 0, static_cast<int>(cls.staticProperties.size()));
        for (const auto& e : cls.staticProperties) AddProperty(L, e);
        lua_pushcclosure(L, StaticNewIndex, 1);
        lua_setfield(L, -3, "__newindex");
        lua_pushcclosure(L, StaticIndex, 1);
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
    }
    lua_pop(L, 1);

    // Instance side: one metatable in the registry, keyed by the ClassInfo's address.
    std::vector<const ClassInfo*> chain;
    CollectChain(&cls, chain);
    lua_createtable(L, 0, 8);
    lua_pushboolean(L, 1);
    lua_rawsetp(L, -2, &kInstanceMarker);
    lua_pushstring(L, cls.name.c_str());
    lua_setfield(L, -2, "__name");
    lua_newtable(L);  // methods
    lua_newtable(L);  // getters
    lua_newtable(L);  // setters
    for (const ClassInfo* c : chain) {
        for (const auto& e : c->methods) {
            PushEntryFunction(L, e);
            lua_setfield(L, -4, e.name.c_str());
        }
        for (const auto& e : c->properties) AddProperty(L, e);
    }
    lua_pushcclosure(L, InstanceNewIndex, 1);
    lua_setfield(L, -4, "__newindex");
    lua_pushcclosure(L, InstanceIndex, 2);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, InstanceGc);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, InstanceToString);
    lua_setfield(L, -2, "__tostring");
    lua_pushcfunction(L, InstanceEq);
    lua_setfield(L, -2, "__eq");
    lua_rawsetp(L, LUA_REGISTRYINDEX, &cls);
}

}  // namespace

void Registry::InstallAll(lua_State* L) {
    for (auto& cls : classes_) {
        if (cls->base == nullptr && cls->resolveBase != nullptr) cls->base = cls->resolveBase();
    }
    // Identity cache: weak values, so the cache never keeps a userdata alive.
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushstring(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kInstanceCache);

    static const luaL_Reg helpers[] = {{"setpeer", HelperSetPeer},
                                       {"getpeer", HelperGetPeer},
                                       {"isnull", HelperIsNull},
                                       {"typename", HelperTypeName},
                                       {nullptr, nullptr}};
    luaL_newlib(L, helpers);
    lua_setglobal(L, kHelperTable);

    lua_newtable(L);
    lua_setglobal(L, "CS");
    for (const auto& cls : classes_) InstallClass(L, *cls);
}

HostClass ToHostClass(lua_State* L, int idx) {
    HostClass c;
    if (lua_type(L, idx) == LUA_TSTRING) {
        c.info = Registry::Global().Find(lua_tostring(L, idx));
        if (c.info == nullptr) throw LuaArgError(std::string("no host class named ") + lua_tostring(L, idx));
        return c;
    }
    if (lua_istable(L, idx)) {
        lua_rawgetp(L, idx, &kClassInfoKey);
        c.info = static_cast<const ClassInfo*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        if (c.info != nullptr) return c;
    }
    throw LuaArgError(std::string("host class expected, got ") + luaL_typename(L, idx));
}

void SetPeer(lua_State* L, int objIdx, const LuaTable& peer) {
    objIdx = lua_absindex(L, objIdx);
    if (ToHolder(L, objIdx) == nullptr) throw LuaArgError("host object expected");
    peer.Push(L);
    lua_setiuservalue(L, objIdx, 1);
}

LuaTable GetPeer(lua_State* L, int objIdx) {
    objIdx = lua_absindex(L, objIdx);
    if (ToHolder(L, objIdx) == nullptr) throw LuaArgError("host object expected");
    lua_getiuservalue(L, objIdx, 1);
    LuaTable t = LuaTable::FromStack(L, -1);
    lua_pop(L, 1);
    return t;
}

}  // namespace engine::lua
