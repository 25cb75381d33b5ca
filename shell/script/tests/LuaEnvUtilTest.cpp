// Tests of the Lua host: the environment and its fallback to the globals, CommandLine and
// ENGINE_EDITOR, both DoString forms, Get and Global, the host tick's timing, command handlers, the
// leak-check lines and the stack text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Player.h"
#include "engine/core/Time.h"
#include "foundation/crypto/Envelope.h"
#include "shell/script/LuaEnvUtil.h"

using angler::LuaEnvUtil;
using engine::lua::LuaError;
using engine::lua::LuaFunction;
using engine::lua::LuaTable;

namespace {

class LuaEnvUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Player::Reset();
        engine::Application::SetPlaying(true);
        LuaEnvUtil::ResetForTests();
        logId_ = engine::Application::AddLogMessageReceived(
            [this](const std::string& m, const std::string&, engine::LogType) { log_.push_back(m); });
    }
    void TearDown() override {
        engine::Application::RemoveLogMessageReceived(logId_);
        LuaEnvUtil::ResetForTests();
    }
    bool Logged(const std::string& text) const {
        for (const auto& l : log_)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> log_;
    int logId_ = 0;
};

TEST_F(LuaEnvUtilTest, EnvironmentFallsBackToGlobalsAndGetPrefersTheEnvironment) {
    LuaEnvUtil::Reset("AppConfig-text", nullptr);
    LuaEnvUtil::DoString("rawset(_G, 'both', 'global') both = 'env' onlyEnv = 1 rawset(_G, 'onlyGlobal', 2)", "t");
    EXPECT_EQ(LuaEnvUtil::Get<std::string>("both"), "env");
    EXPECT_EQ(LuaEnvUtil::Global().Get<std::string>("both"), "global");
    EXPECT_EQ(LuaEnvUtil::Get<int>("onlyEnv"), 1);
    EXPECT_EQ(LuaEnvUtil::Global().RawGet<int>("onlyEnv"), 0);  // assignments land in the environment
    EXPECT_EQ(LuaEnvUtil::Get<int>("onlyGlobal"), 2);          // found through __index
    EXPECT_EQ(LuaEnvUtil::Get<std::string>("CommandLine"), "AppConfig-text");
    EXPECT_EQ(LuaEnvUtil::Global().RawGet<std::optional<std::string>>("CommandLine"), std::nullopt);
    EXPECT_EQ(LuaEnvUtil::Global().RawGet<engine::lua::LuaRef>("ENGINE_EDITOR").Type(), LUA_TBOOLEAN);
    EXPECT_FALSE(LuaEnvUtil::Global().RawGet<bool>("ENGINE_EDITOR"));
    EXPECT_EQ(LuaEnvUtil::Get<std::optional<int>>("missing"), std::nullopt);
    // main is read through the environment as a function.
    LuaEnvUtil::DoString("function main(flag) result = flag and 'yes' or 'no' end", "main");
    LuaEnvUtil::Get<LuaFunction>("main").Call<>(true);
    EXPECT_EQ(LuaEnvUtil::Get<std::string>("result"), "yes");
}

TEST_F(LuaEnvUtilTest, ResetGivesAFreshStateAndClearEndsIt) {
    LuaEnvUtil::Reset("one", nullptr);
    LuaEnvUtil::DoString("kept = 1", "a");
    LuaFunction stale;
    LuaEnvUtil::DoString("function f() return 1 end", "f");
    stale = LuaEnvUtil::Get<LuaFunction>("f");
    LuaEnvUtil::Reset("two", nullptr);
    EXPECT_EQ(LuaEnvUtil::Get<int>("kept"), 0);
    EXPECT_EQ(LuaEnvUtil::Get<std::string>("CommandLine"), "two");
    EXPECT_FALSE(stale.Invoke());  // the old state's callbacks are inert
    LuaEnvUtil::Clear();
    EXPECT_EQ(LuaEnvUtil::LuaEnv(), nullptr);
    EXPECT_FALSE(LuaEnvUtil::Global().IsValid());
    EXPECT_EQ(LuaEnvUtil::Get<int>("anything"), 0);
    EXPECT_THROW(LuaEnvUtil::DoString("x = 1", "none"), LuaError);
}

TEST_F(LuaEnvUtilTest, ModuleLoaderServesRequire) {
    LuaEnvUtil::Reset("", [](const std::string& name) -> std::optional<std::string> {
        if (name == "game.mod") return std::string("return { answer = 42, cmd = CommandLine }");
        return std::nullopt;
    });
    LuaEnvUtil::DoString("m = require('game.mod')", "req");
    EXPECT_EQ(LuaEnvUtil::Get<LuaTable>("m").Get<int>("answer"), 42);
}

TEST_F(LuaEnvUtilTest, DoStringFormsEmptyCodeAndPlayMode) {
    LuaEnvUtil::Reset("", nullptr);
    const std::string code = "sealed = 'opened'";
    auto sealed = angler::Envelope::Seal(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(code.data()), code.size()),
                                         "chunk_key", true);
    LuaEnvUtil::DoString(sealed, "sealed", "chunk_key");
    EXPECT_EQ(LuaEnvUtil::Get<std::string>("sealed"), "opened");
    EXPECT_THROW(LuaEnvUtil::DoString(sealed, "sealed", "other_key"), LuaError);
    // Empty code and the editor outside play mode do nothing, without an error.
    LuaEnvUtil::DoString("", "empty");
    engine::Application::SetPlaying(false);
    LuaEnvUtil::DoString("notPlaying = 1", "idle");
    engine::Application::SetPlaying(true);
    EXPECT_EQ(LuaEnvUtil::Get<int>("notPlaying"), 0);
    // A script error reaches the caller with its message and traceback.
    try {
        LuaEnvUtil::DoString("local function g() error('bad thing') end g()", "failing");
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_NE(e.message().find("bad thing"), std::string::npos);
        EXPECT_NE(e.traceback().find("stack traceback:"), std::string::npos);
    }
    // From scripts: the text form and the keyed form.
    LuaEnvUtil::DoString("CS.LuaEnvUtil.DoString('fromScript = 5', 'inner')", "outer");
    EXPECT_EQ(LuaEnvUtil::Get<int>("fromScript"), 5);
}

TEST_F(LuaEnvUtilTest, UpdateTicksOnlyAfterMoreThanHalfASecondOfGameTime) {
    LuaEnvUtil::Reset("", nullptr);
    auto& player = engine::Player::Current();
    std::vector<float> ticks;
    for (int frame = 0; frame < 120; ++frame) {
        player.Step(1.0 / 60.0);
        float before = LuaEnvUtil::lastGCTime();
        LuaEnvUtil::Update();
        if (LuaEnvUtil::lastGCTime() != before) ticks.push_back(engine::Time::time());
    }
    ASSERT_GE(ticks.size(), 3u);
    EXPECT_GT(ticks[0], 0.5f);
    for (size_t i = 1; i < ticks.size(); ++i) EXPECT_GT(ticks[i] - ticks[i - 1], 0.5f);
    EXPECT_LE(ticks.size(), 4u);
    // Paused game time: no tick.
    engine::Time::SetTimeScale(0);
    float last = LuaEnvUtil::lastGCTime();
    for (int frame = 0; frame < 120; ++frame) {
        player.Step(1.0 / 60.0);
        LuaEnvUtil::Update();
    }
    EXPECT_EQ(LuaEnvUtil::lastGCTime(), last);
    engine::Time::SetTimeScale(1);
    // The tick releases what the host dropped.
    {
        LuaTable t = LuaEnvUtil::LuaEnv()->NewTable();
    }
    EXPECT_EQ(LuaEnvUtil::LuaEnv()->PendingReleases(), 1u);
    player.StepFrames(40, 1.0 / 60.0);
    LuaEnvUtil::Update();
    EXPECT_EQ(LuaEnvUtil::LuaEnv()->PendingReleases(), 0u);
}

TEST_F(LuaEnvUtilTest, CommandHandlersAllRunAndResetForgetsThem) {
    LuaEnvUtil::Reset("", nullptr);
    LuaEnvUtil::CallCmd("nobody");  // none registered: nothing
    std::string seen;
    LuaEnvUtil::RegisterCmd([&](const std::string& c) { seen += "cpp:" + c + ";"; });
    LuaEnvUtil::DoString("CS.LuaEnvUtil.RegisterCmd(function(c) got = c end)", "cmd");
    LuaEnvUtil::CallCmd("go");
    EXPECT_EQ(seen, "cpp:go;");
    EXPECT_EQ(LuaEnvUtil::Get<std::string>("got"), "go");
    LuaEnvUtil::Reset("", nullptr);
    EXPECT_EQ(LuaEnvUtil::CommandCount(), 0u);
    LuaEnvUtil::CallCmd("again");
    EXPECT_EQ(seen, "cpp:go;");
}

TEST_F(LuaEnvUtilTest, LeakCheckStepsAndStackText) {
    LuaEnvUtil::Reset("", nullptr);
    LuaEnvUtil::DoString("grow = {}", "leak");
    LuaEnvUtil::LeakCheck();
    EXPECT_TRUE(Logged("Start, PotentialLeakCount:0"));
    LuaEnvUtil::DoString("grow[1] = 1", "leak");
    LuaEnvUtil::LeakCheck();
    EXPECT_TRUE(Logged("Update, PotentialLeakCount:"));
    LuaEnvUtil::LeakCheck();
    EXPECT_TRUE(Logged("Lua leak report"));
    EXPECT_EQ(LuaEnvUtil::step(), 3);

    EXPECT_NE(LuaEnvUtil::GetLuaStack().find("stack traceback:"), std::string::npos);
    LuaEnvUtil::DoString("stackText = CS.LuaEnvUtil.GetLuaStack()", "stack");
    EXPECT_NE(LuaEnvUtil::Get<std::string>("stackText").find("stack"), std::string::npos);
    LuaEnvUtil::Clear();
    EXPECT_EQ(LuaEnvUtil::GetLuaStack(), "");
    EXPECT_TRUE(Logged("[LuaEneUtil] NullPointerException:LuaEnv disposed,Attempt to access a null value"));
}

TEST_F(LuaEnvUtilTest, CrashReportStackTextFramesTheLuaStackAndCutsItAt1948Characters) {
    const std::string head = "\r\n*****\r\n", tail = "\r\n****";
    struct Case {
        std::string stack;
        std::string kept;
    };
    const std::string ue = "\xC3\xBC";  // one character, two bytes
    const Case cases[] = {
        {"", ""},
        {"stack traceback:\n\t[C]: in ?", "stack traceback:\n\t[C]: in ?"},
        {std::string(1948, 'a'), std::string(1948, 'a')},
        {std::string(1949, 'a'), std::string(1948, 'a')},
        {std::string(3000, 'a'), std::string(1948, 'a')},
        {std::string(1947, 'a') + ue + "b", std::string(1947, 'a') + ue},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LuaEnvUtil::CrashReportStackText(c.stack), head + c.kept + tail) << c.stack.size();
    }
}

void RegisterRestartProbe(engine::lua::Registry& r) {
    r.Class<void>("TestRestart").Function("Now", [] { LuaEnvUtil::Clear(); });
}

TEST_F(LuaEnvUtilTest, AScriptMayEndItsOwnStateMidChunk) {
    engine::lua::Registry::Global().Add(&RegisterRestartProbe);
    LuaEnvUtil::Reset("", nullptr);
    LuaFunction survivor;
    LuaEnvUtil::DoString("function keep() end", "keep");
    survivor = LuaEnvUtil::Get<LuaFunction>("keep");
    // The chunk goes on to its end on a state that closes once the call has returned.
    LuaEnvUtil::DoString("CS.TestRestart.Now() local after = 1 + 1", "restart");
    EXPECT_EQ(LuaEnvUtil::LuaEnv(), nullptr);
    EXPECT_FALSE(survivor.Invoke());
    LuaEnvUtil::Reset("again", nullptr);
    EXPECT_EQ(LuaEnvUtil::Get<std::string>("CommandLine"), "again");
}

}  // namespace
