// The scripts' view of the timers, the dispatcher and StringBuff.
#include "foundation/timer/TimerLua.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/lua/Lua.h"
#include "foundation/timer/Loom.h"
#include "testing/LogCapture.h"
#include "testing/LuaTestSupport.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

class TimerLuaTest : public test::LuaTest {
protected:
    void SetUp() override {
        engine::Application::SetMainThread();
        Loom::ResetForTests();
        player_.Step();
        engine::lua::Registry::Global().Add(&RegisterTimerLua);
        lua_ = std::make_unique<engine::lua::LuaState>();
    }
    void TearDown() override {
        lua_.reset();
        Loom::ResetForTests();
    }

    test::SteppedPlayer player_{0.125};
};

TEST_F(TimerLuaTest, ScriptsScheduleCancelAndGetTheirArgumentBack) {
    Exec(R"(
        hits = {}
        h1 = CS.Timer.DelayDoWithArg(0, {name = 'carp'}, function(a) hits[#hits + 1] = a.name end)
        h2 = CS.Timer.RepeatDo(0, 0, -1, function() hits[#hits + 1] = 'tick' end)
        h3 = CS.Timer.DelayDo(0, function() error('broken hook') end)
    )");
    EXPECT_EQ(Eval("return h1:Alive()"), "true");
    EXPECT_EQ(Eval("return h1.Id"), "1");
    test::LogCapture log;
    player_.Step(2);
    EXPECT_EQ(Eval("return hits[1]"), "carp");
    EXPECT_EQ(Eval("return hits[2]"), "tick");
    EXPECT_EQ(log.CountStartingWith("Error: (FrameTimer.Event) Timer Error:"), 1u);
    Exec("h2:Cancel()");
    player_.Step(4);
    EXPECT_EQ(Eval("return #hits"), "2");
    EXPECT_EQ(Eval("return h2:Alive()"), "false");
}

TEST_F(TimerLuaTest, ObjectTimersAndTimerEventFields) {
    Exec(R"(
        go = CS.GameObject.New('boat')
        n = 0
        h = CS.Timer.RepeatDoSafe(go, 0, 0, 3, function() n = n + 1 end)
    )");
    EXPECT_EQ(Eval("return h.timerEvent.Times"), "3");
    player_.Step(10);
    EXPECT_EQ(Eval("return n"), "3");
}

TEST_F(TimerLuaTest, LoomAndStringBuff) {
    Exec(R"(
        done = false
        CS.Loom.QueueOnMainThread(function() done = true end)
        CS.Loom.maxThreads = 4
        b = CS.StringBuff.New()
        b:Add('ac')
        b:Inert(1, 'b')
        b:AddNewLine('!')
    )");
    player_.Step();
    EXPECT_EQ(Eval("return done"), "true");
    EXPECT_EQ(Loom::maxThreads.load(), 4);
    Loom::maxThreads = 8;
    EXPECT_EQ(Eval("return b:ToString()"), "abc!\n");
    EXPECT_EQ(Eval("return CS.StringBuff.Instance == CS.StringBuff.Instance"), "true");
}

}  // namespace
}  // namespace angler
