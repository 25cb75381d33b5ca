// The launcher's start-up registers every script-facing class of the layers below it, so a stage's
// fresh Lua state sees them under CS.
#include <gtest/gtest.h>

#include "engine/lua/Lua.h"
#include "shell/Launcher.h"

namespace angler {
namespace {

TEST(LauncherLuaRegistration, StageStatesSeeFoundationAndConfigClasses) {
    Launcher::RegisterLua();
    engine::lua::LuaState state;
    state.DoString("present = {}\n"
                   "for _, name in ipairs({'Timer', 'ReferencePool', 'MemoryCache', 'Launcher'}) do\n"
                   "  present[name] = CS[name] ~= nil\n"
                   "end",
                   "registration");
    auto present = state.Globals().Get<engine::lua::LuaTable>("present");
    for (const char* name : {"Timer", "ReferencePool", "MemoryCache", "Launcher"}) {
        EXPECT_TRUE(present.Get<bool>(name)) << name << " missing under CS";
    }
}

}  // namespace
}  // namespace angler
