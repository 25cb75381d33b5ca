// LauncherScriptHost: the Lua operations the launcher needs of the Lua host, in one narrow place:
// a fresh state with the command-line text in its script environment and an optional module loader,
// running a chunk in that environment, reading a function through the environment or from the
// globals, the host's periodic tick, disposing the state, emptying the packed Lua cache, and the
// Lua stack text for crash reports.
//
// By default the operations are the shell's Lua host (LuaEnvUtil: one state, an environment table
// falling back to the globals with `CommandLine` in it, `ENGINE_EDITOR` false, the stage's module
// loader) and its packed Lua cache (LuaCache::Clear). Install replaces them (tests that count calls).
//
// Main thread only. Does not: decrypt chunks, locate module files.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/lua/Lua.h"

namespace angler {

class LauncherScriptHost {
public:
    using ModuleLoader = std::function<std::optional<std::string>(const std::string& name)>;

    struct Ops {
        std::function<void(const std::string& commandLine, ModuleLoader loader)> reset;
        // Throws engine::lua::LuaError on a load or run error.
        std::function<void(std::string_view chunk, const std::string& chunkName)> doString;
        std::function<engine::lua::LuaFunction(const std::string& name)> get;
        std::function<engine::lua::LuaFunction(const std::string& name)> global;
        std::function<void()> update;
        std::function<void()> clear;
        std::function<void()> clearLuaCache;
        // The current state, or null (tests, benchmarks).
        std::function<engine::lua::LuaState*()> state;
        // What the crash reporter adds to an exception report's stack: the Lua traceback, framed.
        std::function<std::string()> crashStackText;
    };

    static Ops& Current();
    // Replaces the operations (the full Lua host); an empty Ops restores the built-in host.
    static void Install(Ops ops);
};

}  // namespace angler
