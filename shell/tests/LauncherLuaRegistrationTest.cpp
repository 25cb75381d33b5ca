// The launcher's start-up registers every script-facing class of the layers below it, so a stage's
// fresh Lua state sees them under CS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/lua/Lua.h"
#include "shell/Launcher.h"

namespace angler {
namespace {

// Registers the launcher's classes, opens a new Lua state and looks up a list of dotted names
// under CS from inside Lua. The lookup fills a table of booleans, which C++ reads back so that a
// failure names the missing entry. Registration has to come before the state is created.
TEST(LauncherLuaRegistration, StageStatesSeeFoundationAndConfigClasses) {
    Launcher::RegisterLua();
    engine::lua::LuaState state;
    // Names are compared letter by letter, so a spelling such as CopyFlie is part of what scripts
    // depend on.
    const std::vector<std::string> names = {
        "Timer", "ReferencePool", "MemoryCache", "Launcher", "Log.Info", "LogInfo.New", "LogMessageType.MSG_INFO",
        "FileAppender.CreateAppender", "EngineConsoleAppender.New", "ConsoleAppender.New", "DebugAppender.New",
        "Vmx.DirectoryUtils.UniformPath", "Vmx.FileUtils.ReadFromFile", "PathUtility.CopyFlie",
        "MD5Helper.ComputeStringMD5", "Vmx.StringUtils.StringToBase64", "Vmx.ColorUtils.HexToColor",
        "Vmx.EnumUtils.GetEnumDescription", "IdWorker.NextId", "QString.Format", "WebRequestUtility.Get",
        "HttpDownloadHandler.New", "Yielders.WaitForSeconds", "Yielders.StartCoroutine"};
    state.Globals().Set("names", names);
    // Each name is split at its dots and followed from CS: "Vmx.FileUtils.ReadFromFile" takes
    // three steps. "t and t[part]" carries a nil onwards, so a missing outer table gives false
    // instead of an indexing error.
    state.DoString("present = {}\n"
                   "for _, name in ipairs(names) do\n"
                   "  local t = CS\n"
                   "  for part in name:gmatch('[^.]+') do t = t and t[part] end\n"
                   "  present[name] = t ~= nil\n"
                   "end",
                   "registration");
    auto present = state.Globals().Get<engine::lua::LuaTable>("present");
    for (const auto& name : names) {
        EXPECT_TRUE(present.Get<bool>(name)) << name << " missing under CS";
    }
    // Not for scripts.
    EXPECT_EQ(state.DoString("return CS.StringUtility", "registration")[0].Type(), LUA_TNIL);
}

}  // namespace
}  // namespace angler
