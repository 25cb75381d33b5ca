// LauncherScriptHost: the launcher's Lua operations over the shell's Lua host (LuaEnvUtil) and the
// packed Lua cache (LuaCache).
#include "shell/LauncherScriptHost.h"

#include "shell/script/LuaCache.h"
#include "shell/script/LuaEnvUtil.h"

namespace angler {

namespace {
LauncherScriptHost::Ops HostOps() {
    LauncherScriptHost::Ops ops;
    ops.reset = [](const std::string& commandLine, LauncherScriptHost::ModuleLoader loader) {
        LuaEnvUtil::Reset(commandLine, std::move(loader));
        // A stage's modules come from its loader only, never from files beside the process.
        auto globals = LuaEnvUtil::Global();
        if (!globals.IsValid()) return;
        if (auto package = globals.RawGet<engine::lua::LuaTable>("package"); package.IsValid()) {
            package.RawSet("path", std::string());
            package.RawSet("cpath", std::string());
        }
    };
    ops.doString = [](std::string_view chunk, const std::string& name) { LuaEnvUtil::DoString(chunk, name); };
    ops.get = [](const std::string& name) {
        // Anything but a function under the name counts as absent.
        engine::lua::LuaRef value = LuaEnvUtil::Get<engine::lua::LuaRef>(name);
        return engine::lua::LuaFunction(value);
    };
    ops.global = [](const std::string& name) {
        auto globals = LuaEnvUtil::Global();
        if (!globals.IsValid()) return engine::lua::LuaFunction{};
        return engine::lua::LuaFunction(globals.RawGet<engine::lua::LuaRef>(name));
    };
    ops.update = [] { LuaEnvUtil::Update(); };
    ops.clear = [] { LuaEnvUtil::Clear(); };
    ops.clearLuaCache = [] { LuaCache::Clear(); };
    ops.state = [] { return LuaEnvUtil::LuaEnv(); };
    ops.crashStackText = [] { return LuaEnvUtil::CrashReportStackText(LuaEnvUtil::GetLuaStack()); };
    return ops;
}
}  // namespace

LauncherScriptHost::Ops& LauncherScriptHost::Current() {
    static Ops ops = HostOps();
    return ops;
}

void LauncherScriptHost::Install(Ops ops) {
    Current() = ops.reset ? std::move(ops) : HostOps();
}

}  // namespace angler
