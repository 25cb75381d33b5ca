// LauncherScriptHost: the built-in one-state Lua host.
#include "shell/LauncherScriptHost.h"

#include "engine/core/Time.h"

namespace angler {

namespace {
struct BuiltIn {
    std::unique_ptr<engine::lua::LuaState> state;
    engine::lua::LuaTable env;
    double lastTick = -1;
};
BuiltIn& B() {
    static BuiltIn b;
    return b;
}

void Clear() {
    auto& b = B();
    b.env = {};
    if (b.state) b.state->Dispose();
    b.state.reset();
}

LauncherScriptHost::Ops BuiltInOps() {
    LauncherScriptHost::Ops ops;
    ops.reset = [](const std::string& commandLine, LauncherScriptHost::ModuleLoader loader) {
        Clear();
        auto& b = B();
        b.state = std::make_unique<engine::lua::LuaState>();
        auto globals = b.state->Globals();
        globals.Set("ENGINE_EDITOR", false);
        // Modules come only from the stage's loader, never from files beside the process.
        if (auto package = globals.Get<engine::lua::LuaTable>("package"); package.IsValid()) {
            package.Set("path", std::string());
            package.Set("cpath", std::string());
        }
        b.env = b.state->NewTable();
        auto meta = b.state->NewTable();
        meta.Set("__index", globals);
        b.env.SetMetatable(meta);
        b.env.Set("CommandLine", commandLine);
        if (loader) b.state->AddSearcher(std::move(loader));
        b.lastTick = engine::Time::timeAsDouble();
    };
    ops.doString = [](std::string_view chunk, const std::string& name) {
        auto& b = B();
        if (!b.state) throw engine::lua::LuaError("no Lua state");
        b.state->DoString(chunk, name, b.env);
    };
    ops.get = [](const std::string& name) {
        auto& b = B();
        if (!b.state) return engine::lua::LuaFunction{};
        return engine::lua::LuaFunction(b.env.Get<engine::lua::LuaRef>(name));
    };
    ops.global = [](const std::string& name) {
        auto& b = B();
        if (!b.state) return engine::lua::LuaFunction{};
        return engine::lua::LuaFunction(b.state->Globals().RawGet<engine::lua::LuaRef>(name));
    };
    ops.update = [] {
        auto& b = B();
        if (!b.state) return;
        double now = engine::Time::timeAsDouble();
        if (now - b.lastTick > 0.5) {
            b.lastTick = now;
            b.state->Tick();
        }
    };
    ops.clear = [] { Clear(); };
    ops.clearLuaCache = [] {};
    ops.state = [] { return B().state.get(); };
    return ops;
}
}  // namespace

LauncherScriptHost::Ops& LauncherScriptHost::Current() {
    static Ops ops = BuiltInOps();
    return ops;
}

void LauncherScriptHost::Install(Ops ops) { Current() = ops.reset ? std::move(ops) : BuiltInOps(); }

}  // namespace angler
