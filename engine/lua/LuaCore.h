// LuaCore: what every piece of the binding shares about one Lua state: the raw lua_State, the
// queue of registry references the host has dropped (released by the state's tick), and the slot
// for the traceback of the last failed protected call. A StateCore is owned by its LuaState; holders
// of Lua values keep only weak pointers to it, so they turn inert once the state is disposed.
// Internal to engine/lua; other code uses LuaState, LuaRef, LuaTable and LuaFunction.
#pragma once

#include <lua.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine::lua {

class StateCore : public std::enable_shared_from_this<StateCore> {
public:
    StateCore();
    ~StateCore();  // closes the Lua state
    StateCore(const StateCore&) = delete;
    StateCore& operator=(const StateCore&) = delete;

    lua_State* L = nullptr;
    std::atomic<bool> disposed{false};
    bool allowBinaryChunks = false;

    // References dropped by C++ holders; released on the main thread by Tick().
    void QueueRelease(int ref);
    size_t ReleasePending();  // releases the queue, returns how many were released
    size_t PendingCount() const;

    std::string lastTraceback;  // written by the message handler of every protected call

    static StateCore* Of(lua_State* L) { return *static_cast<StateCore**>(lua_getextraspace(L)); }

private:
    mutable std::mutex releaseMutex_;
    std::vector<int> pendingRelease_;
};

// Message handler for lua_pcall: keeps the traceback in the state's core, returns the message as text.
int MessageHandler(lua_State* L);

// Protected call of the function below `nargs` arguments on top of the stack, with the traceback
// handler. On failure pops everything it pushed and throws LuaError(message, traceback).
void ProtectedCall(lua_State* L, int nargs, int nresults);
// The same with MessageHandler already pushed at handlerIdx, below the function: leaves the handler
// and the results on success (the caller's stack guard drops them), throws like ProtectedCall.
void ProtectedCallWithHandler(lua_State* L, int handlerIdx, int nargs, int nresults);

// Text form of any Lua value for messages (never raises, never calls metamethods).
std::string DescribeValue(lua_State* L, int idx);

// Restores the stack top on scope exit.
class StackGuard {
public:
    explicit StackGuard(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
    ~StackGuard() { lua_settop(L_, top_); }
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;
    int top() const { return top_; }

private:
    lua_State* L_;
    int top_;
};

}  // namespace engine::lua
