// LuaState: creation and disposal of a state, chunks, module searchers, the tick and the leak check.
#include "engine/lua/LuaState.h"

#include "engine/lua/EngineLua.h"
#include "engine/physics/PhysicsLua.h"
#include "engine/timeline/PlayableLua.h"
#include "engine/lua/LuaClass.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaStack.h"

namespace engine::lua {

namespace {

int PanicHandler(lua_State* L) {
    const char* msg = lua_tostring(L, -1);
    engine::Debug::LogError(std::string("Lua panic (unprotected error): ") + (msg ? msg : "?"));
    return 0;  // Lua aborts
}

int LoaderGc(lua_State* L) {
    static_cast<LuaState::ModuleLoader*>(lua_touserdata(L, 1))->~function();
    return 0;
}

thread_local std::string g_searcherError;

// package.searchers entry: upvalue 1 is a userdata holding the host's ModuleLoader.
int HostSearcher(lua_State* L) {
    auto* loader = static_cast<LuaState::ModuleLoader*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (lua_type(L, 1) != LUA_TSTRING) return luaL_argerror(L, 1, "module name expected");
    const char* name = lua_tostring(L, 1);
    StateCore* core = StateCore::Of(L);
    const char* mode = core && core->allowBinaryChunks ? "bt" : "t";
    int status = LUA_OK;
    bool found = false;
    bool threw = false;
    {
        try {
            std::optional<std::string> bytes = (*loader)(name);
            if (bytes) {
                found = true;
                std::string chunkName = std::string("@") + name;
                status = luaL_loadbufferx(L, bytes->data(), bytes->size(), chunkName.c_str(), mode);
            }
        } catch (const std::exception& e) {
            g_searcherError = e.what();
            threw = true;
        } catch (...) {
            g_searcherError = "unknown C++ exception in module loader";
            threw = true;
        }
    }
    if (threw) {
        return luaL_error(L, "error loading module '%s' from host loader:\n\t%s", name, g_searcherError.c_str());
    }
    if (!found) {
        lua_pushfstring(L, "no host module '%s'", name);
        return 1;
    }
    if (status != LUA_OK) {
        return luaL_error(L, "error loading module '%s' from host loader:\n\t%s", name, lua_tostring(L, -1));
    }
    lua_pushstring(L, name);
    return 2;
}

// Loads a chunk and leaves the function on the stack; throws LuaError on a syntax error.
void LoadChunk(lua_State* L, std::string_view chunk, const std::string& chunkName, const LuaTable& env) {
    StateCore* core = StateCore::Of(L);
    const char* mode = core && core->allowBinaryChunks ? "bt" : "t";
    int status = luaL_loadbufferx(L, chunk.data(), chunk.size(), chunkName.c_str(), mode);
    if (status != LUA_OK) {
        std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "chunk load failed";
        lua_pop(L, 1);
        throw LuaError(std::move(message));
    }
    if (env.IsValid()) {
        env.Push(L);
        if (lua_setupvalue(L, -2, 1) == nullptr) lua_pop(L, 1);  // a chunk without _ENV
    }
}

}  // namespace

LuaState::LuaState() {
    core_ = std::make_shared<StateCore>();
    lua_State* L = luaL_newstate();
    if (L == nullptr) throw LuaError("cannot create a Lua state");
    core_->L = L;
    *static_cast<StateCore**>(lua_getextraspace(L)) = core_.get();
    lua_atpanic(L, PanicHandler);
    luaL_openlibs(L);
    OpenRuntimeModules(L);
    Registry::Global().Add(&RegisterEngineLua);  // the engine's own classes; others register theirs
    Registry::Global().Add(&RegisterPhysicsLua);
    Registry::Global().Add(&RegisterPlayableLua);
    Registry::Global().InstallAll(L);
}

LuaState::~LuaState() { Dispose(); }

void LuaState::Dispose() {
    if (!core_) return;
    core_->disposed.store(true);
    searchers_.clear();
    // The state closes when the last lock goes: now, or when a running call into Lua returns.
    core_.reset();
}

bool LuaState::IsDisposed() const { return !core_; }

lua_State* LuaState::L() const { return core_ ? core_->L : nullptr; }

LuaTable LuaState::Globals() const {
    if (!core_) return {};
    lua_State* L = core_->L;
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    LuaTable t = LuaTable::FromStack(L, -1);
    lua_pop(L, 1);
    return t;
}

LuaTable LuaState::NewTable(int arrayHint, int recordHint) const {
    if (!core_) return {};
    lua_State* L = core_->L;
    lua_createtable(L, arrayHint, recordHint);
    LuaTable t = LuaTable::FromStack(L, -1);
    lua_pop(L, 1);
    return t;
}

std::vector<LuaRef> LuaState::DoString(std::string_view chunk, const std::string& chunkName, const LuaTable& env) {
    if (!core_) throw LuaError("the Lua state has been disposed");
    auto keep = core_;  // a dispose from inside the chunk closes the state only after we are done
    lua_State* L = keep->L;
    StackGuard guard(L);
    LoadChunk(L, chunk, chunkName, env);
    ProtectedCall(L, 0, LUA_MULTRET);
    std::vector<LuaRef> results;
    for (int i = guard.top() + 1; i <= lua_gettop(L); ++i) results.push_back(LuaRef::FromStack(L, i));
    return results;
}

LuaFunction LuaState::LoadString(std::string_view chunk, const std::string& chunkName, const LuaTable& env) {
    if (!core_) throw LuaError("the Lua state has been disposed");
    lua_State* L = core_->L;
    StackGuard guard(L);
    LoadChunk(L, chunk, chunkName, env);
    return LuaFunction::FromStack(L, -1);
}

int LuaState::AddSearcher(ModuleLoader loader) {
    if (!core_) return 0;
    lua_State* L = core_->L;
    StackGuard guard(L);
    lua_getglobal(L, "package");
    if (lua_getfield(L, -1, "searchers") != LUA_TTABLE) return 0;
    void* mem = lua_newuserdatauv(L, sizeof(ModuleLoader), 0);
    new (mem) ModuleLoader(std::move(loader));
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, LoaderGc);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, HostSearcher, 1);  // package, searchers, closure
    // Insert at position 2: after package.preload, before the file searchers.
    lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, -2));
    for (lua_Integer i = n; i >= 2; --i) {
        lua_rawgeti(L, -2, i);
        lua_rawseti(L, -3, i + 1);
    }
    lua_pushvalue(L, -1);
    lua_rawseti(L, -3, n >= 1 ? 2 : 1);
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    int id = nextSearcherId_++;
    searchers_[id] = ref;
    return id;
}

bool LuaState::RemoveSearcher(int id) {
    if (!core_) return false;
    auto it = searchers_.find(id);
    if (it == searchers_.end()) return false;
    lua_State* L = core_->L;
    StackGuard guard(L);
    int ref = it->second;
    searchers_.erase(it);
    lua_getglobal(L, "package");
    bool removed = false;
    if (lua_getfield(L, -1, "searchers") == LUA_TTABLE) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);  // package, searchers, closure
        lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, -2));
        for (lua_Integer i = 1; i <= n; ++i) {
            lua_rawgeti(L, -2, i);
            bool same = lua_rawequal(L, -1, -2);
            lua_pop(L, 1);
            if (!same) continue;
            for (lua_Integer j = i; j < n; ++j) {
                lua_rawgeti(L, -2, j + 1);
                lua_rawseti(L, -3, j);
            }
            lua_pushnil(L);
            lua_rawseti(L, -3, n);
            removed = true;
            break;
        }
    }
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    return removed;
}

void LuaState::SetAllowBinaryChunks(bool allow) {
    if (core_) core_->allowBinaryChunks = allow;
}

size_t LuaState::Tick() { return core_ ? core_->ReleasePending() : 0; }

size_t LuaState::PendingReleases() const { return core_ ? core_->PendingCount() : 0; }

std::string LuaState::Traceback() const {
    if (!core_) return {};
    lua_State* L = core_->L;
    StackGuard guard(L);
    if (lua_getglobal(L, "debug") != LUA_TTABLE) return {};
    if (lua_getfield(L, -1, "traceback") != LUA_TFUNCTION) return {};
    if (lua_pcall(L, 0, 1, 0) != LUA_OK) return {};
    size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    return s ? std::string(s, len) : std::string();
}

}  // namespace engine::lua
