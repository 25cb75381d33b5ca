// The scripts' view of logging: every registered member of Log, LogInfo, LogMessageType and the
// appenders called once from a real Lua state, with its answer or its effect on files and on the
// engine log checked.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "foundation/log/ConsoleAppender.h"
#include "foundation/log/Log.h"
#include "foundation/log/LogLua.h"
#include "foundation/timer/ScriptRoutine.h"
#include "foundation/util/StringUtils.h"
#include "foundation/util/UtilLua.h"
#include "testing/LuaTestSupport.h"
#include "testing/TempDir.h"

namespace angler {
namespace {

class LogLuaTest : public test::LuaTest {
protected:
    void SetUp() override {
        engine::Application::Reset();
        engine::Application::SetMainThread();
        engine::Application::SetPersistentDataPath(dir.path());
        engine::Debug::SetConsoleEnabled(false);
        Log::Reset();
        Log::SetFatalErrorPath(dir.Join("FatalError.txt"));
        hook = engine::Application::AddLogMessageReceived(
            [this](const std::string& m, const std::string&, engine::LogType) { engineLines.push_back(m); });
        auto& r = engine::lua::Registry::Global();
        r.Add(&RegisterLogLua);
        r.Add(&RegisterUtilLua);
        r.Add(&RegisterYieldersLua);
        lua_ = std::make_unique<engine::lua::LuaState>();
        Exec("dir = '" + dir.path() + "'");
    }
    void TearDown() override {
        lua_.reset();
        Log::Flush();
        Log::Reset();
        ConsoleAppender::ResetPromptAndInput();
        engine::Application::RemoveLogMessageReceived(hook);
        engine::Debug::SetConsoleEnabled(true);
        engine::Application::Reset();
    }
    bool EngineSaw(const std::string& text) const {
        for (const auto& l : engineLines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    // Background work a script started has ended (the operation says so).
    void WaitDone(const std::string& op) {
        for (int i = 0; i < 10000 && Eval("return " + op + ".isDone") != "true"; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(Eval("return " + op + ".isDone"), "true");
    }

    test::TempDir dir{"angler-loglua"};
    std::vector<std::string> engineLines;
    int hook = 0;
};

TEST_F(LogLuaTest, EveryScriptFacingMemberAnswers) {
    ExpectEach({
        // LogMessageType values, and their description through EnumUtils.
        {"return CS.LogMessageType.MSG_NONE", "0"},
        {"return CS.LogMessageType.MSG_ERROR", "7"},
        {"return CS.LogMessageType.MSG_DOS_PROMPT", "12"},
        {"return CS.Vmx.EnumUtils.GetEnumDescription(CS.LogMessageType, 8)", "MSG_FATALERROR"},
        // Statics.
        {"return CS.Log.File_Size", "52428800"},
        {"CS.Log.File_Size = 10; local n = CS.Log.File_Size; CS.Log.File_Size = 52428800; return n", "10"},
        {"return CS.Log.LogFileName", "game.log"},
        {"CS.Log.LogToFileType = CS.LogMessageType.MSG_ERROR; return CS.Log.LogToFileType", "7"},
        {"return CS.Log.ParseLogMessageType('fatal')", "8"},
        // The facade: the console appender first, then every write form through it.
        {"console = CS.EngineConsoleAppender.New(); CS.Log.AddAppender(console); return console.Level", "4"},
        {"console.Level = CS.LogMessageType.MSG_DEBUG; return console.IsExclude", "false"},
        {"CS.Log.Debug('debug {0}', {1}); CS.Log.Info('info {0}', {'two'}); CS.Log.Notice('notice');"
         "CS.Log.Warn('warn {0}', {true}); CS.Log.WriteLine(CS.LogMessageType.MSG_ERROR, 'line {0}', {2.5});"
         "CS.Log.Error('err {0} {1} {2}', 'a', 7, 'c'); return 'written'",
         "written"},
        {"local ok, e = pcall(CS.Log.AddAppender, nil); return not ok and tostring(e):find('appender') ~= "
         "nil",
         "true"},
        {"local ok, e = pcall(CS.Log.RemoveAppender, nil); return not ok and tostring(e):find('appender') ~= "
         "nil",
         "true"},
        {"CS.Log.SetLogLevel('warn'); return console.Level", "6"},
        {"CS.Log.RemoveAppender(console); CS.Log.Info('not written'); return 'removed'", "removed"},
        {"CS.Log.AddConsoleAppender(); return 'added'", "added"},
        // LogInfo.
        {"info = CS.LogInfo.New(CS.LogMessageType.MSG_INFO, 'carp {0}', {3}); return info:GetOutFormatStr()",
         "carp 3"},
        {"return info:MessageFlag()", "4"},
        {"return info:Format()", "carp {0}"},
        {"return info:Parameter()[1]", "3"},
        {"return info:IsHaveParam()", "false"},
        {"return CS.LogInfo.New(4, 'bare {0}'):IsHaveParam()", "true"},
        {"return info.outStr", "nil"},
        {"return info:ToString():match('^%[%d+%-%d+%-%d+ %d+:%d+:%d+%.%d+%] carp 3$') ~= nil", "true"},
        {"info.outStr = 'cached'; return info:ToString()", "cached"},
        // The other appenders.
        {"return CS.ConsoleAppender.New().Level", "4"},
        {"local d = CS.DebugAppender.New(); d.IsExclude = true; return d.IsExclude", "true"},
        // Files: the appender statics, the two-argument and three-argument LogToFile, the daily route.
        {"return CS.FileAppender.GetAppender(dir .. '/logs/none.log')", "nil"},
        {"fa = CS.FileAppender.CreateAppender(dir .. '/logs/direct.log'); return fa.IsExclude", "true"},
        {"return fa.Level", "5"},
        {"fa.Level = CS.LogMessageType.MSG_NONE; local l = fa.Level; fa.Level = 1; return l", "12"},
        {"fa:Write(CS.LogMessageType.MSG_ERROR, 'direct {0}', {1}); return 'queued'", "queued"},
        {"CS.Log.ConfigLogFile(dir .. '/logs/config.log', CS.LogMessageType.MSG_INFO);"
         "return CS.FileAppender.GetAppender(dir .. '/logs/config.log').Level",
         "4"},
        {"CS.Log.LogToFile(CS.LogMessageType.MSG_DEBUG, 'profile.log'); CS.Log.LogToFile('watched', "
         "'profile.log', 4);"
         "return CS.FileAppender.GetAppender(dir .. '/logs/profile.log').Level",
         "4"},
        {"CS.Log.WriteFilePath = 'profile.log'; CS.Log.ApplicationLogToFile('engine says', 'at Fish', 2);"
         "return CS.Log.WriteFilePath",
         "profile.log"},
        {"CS.Log.RemoveLogFile('profile.log'); return 'kept'", "kept"},
        {"batch = CS.FileAppender.WriteLogsAsyncToBytes(dir .. '/logs/batch.log', {CS.LogInfo.New(4, 'b{0}', "
         "{1})});"
         "return batch.error",
         ""},
        {"coded = CS.FileAppender.WriteEncodingLogsAsyncToBytes(dir .. '/logs/coded.log', {CS.LogInfo.New(4, "
         "'pike')});"
         "return 'started'",
         "started"},
        {"copy = CS.FileAppender.WriteLogsAsync(dir .. '/logs/batch.log', {'x', 'y'}, true); return "
         "'started'",
         "started"},
        {"CS.Log.Init(); return CS.Log.WriteFilePath:match('^%d%d%d%d_%d%d_%d%d_game%.log$') ~= nil", "true"},
    });
    ConsoleAppender::Flush();
    Log::Flush();
    WaitDone("batch");
    WaitDone("coded");
    WaitDone("copy");
    EXPECT_TRUE(EngineSaw("[DEBUG]: "));
    for (const char* text : {"debug 1", "info two", "notice", "warn True", "line 2.5", "err a 7 c"}) {
        EXPECT_TRUE(EngineSaw(text)) << text;
    }
    EXPECT_FALSE(EngineSaw("not written"));
    EXPECT_EQ(dir.ReadFile("logs/direct.log"), "direct 1\n");
    EXPECT_EQ(dir.ReadFile("logs/profile.log"), "watched\nengine says\nat Fish\n");
    EXPECT_EQ(dir.ReadFile("logs/batch.log"), "b1\n");
    EXPECT_EQ(dir.ReadFile("logs/batch.log.txt"), "x\ny\n");
    std::string coded = dir.ReadFile("logs/coded.log");
    ASSERT_FALSE(coded.empty());
    coded.pop_back();
    const std::string decoded = Vmx::StringUtils::Base64ToString(coded);
    EXPECT_EQ(decoded.substr(decoded.size() - 6), "] pike") << decoded;
    // The decoder and the line reader over the Base64 file.
    ExpectEach({
        {"return CS.FileAppender.ReadBytesToStringLogs(dir .. '/logs/coded.log')[1]:sub(-6)", "] pike"},
        {"decode = CS.Log.ReadDecodingLog(dir .. '/logs/coded.log'); return 'started'", "started"},
    });
    WaitDone("decode");
    EXPECT_EQ(Eval("return decode.error"), "");
    EXPECT_NE(dir.ReadFile("logs/coded.log.txt").find("] pike\n"), std::string::npos);
}

}  // namespace
}  // namespace angler
