// LuaState: one Lua 5.4 state with the standard libraries, the runtime modules ("socket.core",
// "socket", "md5", "rapidjson", preloaded) and the host classes of the Registry under CS.
// Runs chunks (optionally with a given environment table as their _ENV), installs and removes
// module loaders in package.searchers, ticks the release of references the host dropped, and runs
// the leak check. Disposing the state makes every LuaRef of it inert; a dispose requested while a
// call into Lua is running takes effect when that outermost call returns.
// Main thread only. Does not decrypt or locate script files: that is the Lua host's business.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/lua/LuaCore.h"
#include "engine/lua/LuaLeakCheck.h"
#include "engine/lua/LuaRef.h"

namespace engine::lua {

class LuaState {
public:
    // From a module name (dotted, as given to require) to the module's chunk bytes, or none.
    using ModuleLoader = std::function<std::optional<std::string>(const std::string& name)>;

    LuaState();  // throws LuaError when Lua cannot allocate a state
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    void Dispose();
    bool IsDisposed() const;
    lua_State* L() const;  // nullptr once disposed

    LuaTable Globals() const;
    LuaTable NewTable(int arrayHint = 0, int recordHint = 0) const;

    // Loads and runs a chunk named chunkName; with env it runs with env as its _ENV. Returns the
    // chunk's results. Load and run errors throw LuaError (message and traceback). Nothing of this
    // object is touched once the chunk has run, so the chunk may dispose (even destroy) the LuaState.
    std::vector<LuaRef> DoString(std::string_view chunk, const std::string& chunkName, const LuaTable& env = {});
    // Loads without running (same environment rule), for callers that call it later.
    LuaFunction LoadString(std::string_view chunk, const std::string& chunkName, const LuaTable& env = {});

    // Adds a searcher consulted by require after package.preload and before the file searchers.
    // Returns an id for RemoveSearcher (0 when disposed).
    int AddSearcher(ModuleLoader loader);
    bool RemoveSearcher(int id);

    // Precompiled chunks are refused unless allowed (bytecode is not verified by Lua).
    void SetAllowBinaryChunks(bool allow);

    // Releases the registry references whose last C++ holder went away since the last tick.
    size_t Tick();
    size_t PendingReleases() const;

    // The current Lua traceback (debug.traceback()), empty when disposed.
    std::string Traceback() const;

    // Leak check: Start records every table reachable from the registry; each Update counts the
    // tables that grew at every update since the start (the potential leaks); Report lists up to
    // maxEntries of them with their paths.
    LeakData StartLeakCheck() const;
    void UpdateLeakCheck(LeakData& data) const;
    std::string LeakReport(const LeakData& data, int maxEntries) const;

    const std::shared_ptr<StateCore>& core() const { return core_; }

private:
    std::shared_ptr<StateCore> core_;
    std::unordered_map<int, int> searchers_;  // id -> registry ref of the searcher closure
    int nextSearcherId_ = 1;
};

// Runtime modules: preloads "socket.core", "socket", "md5" and "rapidjson" (LuaModules.cpp).
void OpenRuntimeModules(lua_State* L);

}  // namespace engine::lua
