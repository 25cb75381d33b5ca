// LuaEnvUtil: owner of the one Lua state of the system. Each launcher stage replaces it (Reset);
// every subsystem that runs Lua, creates Lua tables or reads Lua values goes through it. A state
// gets a script environment table that falls back to the Lua globals (chunks run in it, Get reads
// through it), "CommandLine" in that environment, the global ENGINE_EDITOR = false and the stage's
// module loader. Also ticks the binding's release of dropped references, runs the leak check and
// produces the Lua stack text for crash reports (the launcher hands it to the crash reporter).
// Main thread only. Does not locate or load modules itself: the stage's loader does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lua/Lua.h"

namespace angler {

class LuaEnvUtil {
public:
    using ModuleLoader = engine::lua::LuaState::ModuleLoader;
    using CommandHandler = std::function<void(const std::string& cmd)>;

    // The current state, nullptr when there is none.
    static engine::lua::LuaState* LuaEnv();
    // The script environment of the current state (empty without a state).
    static const engine::lua::LuaTable& ScriptEnv();

    static void Reset(const std::string& commandLine, ModuleLoader loader);
    static void Clear();
    // ENGINE_EDITOR = false in the state's globals; nothing without a state.
    static void InitMacro(engine::lua::LuaState* luaEnv);

    // Runs code as a chunk named name in the script environment. Nothing for empty code or while the
    // engine is not playing. Script errors and a missing state throw engine::lua::LuaError.
    static void DoString(std::string_view code, const std::string& name);
    // With a non-empty key name the bytes are first opened as an enveloped file under that name
    // (header dropped, XXTEA); bytes that do not open throw LuaError.
    static void DoString(std::span<const uint8_t> code, const std::string& name, const std::string& encryptName);

    // The value of name read through the script environment (globals too), or T{} when there is no
    // environment or no such value; a value of another type throws LuaError.
    template <class T>
    static T Get(const std::string& name) {
        const auto& env = ScriptEnv();
        if (!env.IsValid()) return T{};
        return env.Get<T>(name);
    }
    // The globals table of the current state (empty without a state).
    static engine::lua::LuaTable Global();

    // The host tick: when game time has moved on by more than GCInterval since the last run, ticks
    // the binding (releases dropped references) and remembers the time, also without a state.
    static void Update();

    static void RegisterCmd(CommandHandler handler);
    static void CallCmd(const std::string& cmd);
    static size_t CommandCount();

    // One step of the binding's leak check, by step modulo 3: start, update, report.
    static void LeakCheck();
    // The current Lua traceback; empty (and an error in the engine log) without a state.
    static std::string GetLuaStack();
    // What the crash reporter adds to each exception report's stack text: "\r\n*****\r\n", the
    // Lua stack text cut to its first 1948 characters (when it has more), "\r\n****".
    static std::string CrashReportStackText(std::string_view luaStack);

    static float GCInterval();
    static void SetGCInterval(float seconds);
    static float lastGCTime();
    static int32_t step();
    static void ResetForTests();  // Clear plus every field back to its initial value
};

// CS.LuaEnvUtil, CS.LuaCache, CS.LuaEnvBehaviour, CS.Injection, CS.LuaBehaviour and
// CS.LuaFullBehaviour. LuaEnvUtil::Reset adds it.
void RegisterScriptLua(engine::lua::Registry& r);

}  // namespace angler
