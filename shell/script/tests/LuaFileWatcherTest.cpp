// Tests of the hot-reload hook: path to module name, and the call of the state's `hotfix`.
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "shell/script/LuaEnvUtil.h"
#include "shell/script/LuaFileWatcher.h"

using angler::LuaEnvUtil;
using angler::LuaFileWatcher;

namespace {

TEST(LuaFileWatcher, PathsBecomeModuleNames) {
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"Assets/Res/vmx/ui/panel.lua.txt", "vmx.ui.panel"},
        {"C:\\game\\Assets\\Res\\vmx\\main.lua.txt", "vmx.main"},
        {"Res/game/a.lua.txt", "game.a"},
        {"other/x.lua.txt", "other.x"},  // no "Res": the whole path
    };
    for (const auto& c : cases) EXPECT_EQ(LuaFileWatcher::ModuleNameOf(c.path), c.name) << c.path;
}

TEST(LuaFileWatcher, CallsTheStatesHotfixWithTheModuleName) {
    engine::Application::SetPlaying(true);
    LuaEnvUtil::ResetForTests();
    LuaEnvUtil::Reset("", nullptr);
    LuaEnvUtil::DoString("function _G.hotfix(name) reloaded = name end", "hotfix");
    LuaFileWatcher::CreateLuaFileWatcher(LuaEnvUtil::LuaEnv());
    EXPECT_TRUE(LuaFileWatcher::LuaAlterFileOnChanged(nullptr, "Assets/Res/vmx/ui/panel.lua.txt"));
    EXPECT_EQ(LuaEnvUtil::Get<std::string>("reloaded"), "vmx.ui.panel");  // hotfix runs in the environment
    LuaEnvUtil::Clear();
    EXPECT_FALSE(LuaFileWatcher::LuaAlterFileOnChanged(nullptr, "Res/vmx/a.lua.txt"));  // inert, no crash
    LuaFileWatcher::Reset();
    LuaEnvUtil::ResetForTests();
}

}  // namespace
