// LuaCore: the shared per-state record, the traceback message handler and the protected call.
#include "engine/lua/LuaCore.h"

#include <cstdio>

#include "engine/lua/LuaError.h"

namespace engine::lua {

StateCore::StateCore() = default;

StateCore::~StateCore() {
    if (L != nullptr) {
        lua_State* l = L;
        L = nullptr;
        lua_close(l);
    }
}

void StateCore::QueueRelease(int ref) {
    std::lock_guard<std::mutex> lock(releaseMutex_);
    pendingRelease_.push_back(ref);
}

size_t StateCore::ReleasePending() {
    std::vector<int> refs;
    {
        std::lock_guard<std::mutex> lock(releaseMutex_);
        refs.swap(pendingRelease_);
    }
    if (L != nullptr) {
        for (int ref : refs) luaL_unref(L, LUA_REGISTRYINDEX, ref);
    }
    return refs.size();
}

size_t StateCore::PendingCount() const {
    std::lock_guard<std::mutex> lock(releaseMutex_);
    return pendingRelease_.size();
}

int MessageHandler(lua_State* L) {
    const char* msg = lua_tostring(L, 1);
    if (msg == nullptr) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) {
            msg = lua_tostring(L, -1);
        } else {
            msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
        }
    }
    luaL_traceback(L, L, nullptr, 1);
    StateCore* core = StateCore::Of(L);
    if (core != nullptr) {
        size_t len = 0;
        const char* tb = lua_tolstring(L, -1, &len);
        core->lastTraceback.assign(tb, len);
    }
    lua_pop(L, 1);
    lua_pushstring(L, msg);
    return 1;
}

void ProtectedCall(lua_State* L, int nargs, int nresults) {
    int funcIdx = lua_gettop(L) - nargs;
    lua_pushcfunction(L, MessageHandler);
    lua_insert(L, funcIdx);
    StateCore* core = StateCore::Of(L);
    if (core) core->lastTraceback.clear();
    int status = lua_pcall(L, nargs, nresults, funcIdx);
    if (status != LUA_OK) {
        size_t len = 0;
        const char* m = lua_tolstring(L, -1, &len);
        std::string message = m ? std::string(m, len) : std::string("(error object is not a string)");
        std::string traceback = core ? core->lastTraceback : std::string();
        lua_settop(L, funcIdx - 1);
        throw LuaError(std::move(message), std::move(traceback));
    }
    lua_remove(L, funcIdx);
}

void ProtectedCallWithHandler(lua_State* L, int handlerIdx, int nargs, int nresults) {
    StateCore* core = StateCore::Of(L);
    int status = lua_pcall(L, nargs, nresults, handlerIdx);
    if (status != LUA_OK) {
        size_t len = 0;
        const char* m = lua_tolstring(L, -1, &len);
        std::string message = m ? std::string(m, len) : std::string("(error object is not a string)");
        std::string traceback;
        if (core) {
            traceback.swap(core->lastTraceback);  // leaves the slot empty for the next failure
        }
        lua_settop(L, handlerIdx - 1);
        throw LuaError(std::move(message), std::move(traceback));
    }
}

std::string DescribeValue(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
        case LUA_TNIL: return "nil";
        case LUA_TBOOLEAN: return lua_toboolean(L, idx) ? "true" : "false";
        case LUA_TNUMBER: {
            char buf[64];
            if (lua_isinteger(L, idx)) {
                std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(lua_tointeger(L, idx)));
            } else {
                std::snprintf(buf, sizeof buf, "%.17g", static_cast<double>(lua_tonumber(L, idx)));
            }
            return buf;
        }
        case LUA_TSTRING: {
            size_t len = 0;
            const char* s = lua_tolstring(L, idx, &len);
            return std::string(s, len);
        }
        default: {
            char buf[96];
            std::snprintf(buf, sizeof buf, "%s: %p", luaL_typename(L, idx), lua_topointer(L, idx));
            return buf;
        }
    }
}

}  // namespace engine::lua
