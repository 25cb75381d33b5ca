// Script routines: a Lua function run as a routine on the player loop waits on each value it
// yields (next frame, the Yielders waits, a host routine, background work, another script routine),
// can be stopped, and ends with a logged traceback on a script error or on a value it cannot wait on.
#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/lua/Lua.h"
#include "foundation/timer/ScriptRoutine.h"
#include "foundation/timer/Yielders.h"
#include "testing/LuaTestSupport.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

std::promise<void>* g_work = nullptr;
int g_hostSteps = 0;

engine::Routine HostRoutine() {
    ++g_hostSteps;
    co_await engine::NextFrame{};
    ++g_hostSteps;
}

void RegisterProbe(engine::lua::Registry& r) {
    struct Probe {};
    r.Class<Probe>("RoutineProbe")
        .Function("Routine", [] { return std::make_shared<ScriptRoutine>(HostRoutine()); })
        .Function("Work", [] { return std::make_shared<ScriptOperation>(g_work->get_future().share()); });
}

class YieldersLuaTest : public test::LuaTest {
protected:
    void SetUp() override {
        engine::Application::SetMainThread();
        player_.Step();
        g_work = &work_;
        g_hostSteps = 0;
        engine::lua::Registry::Global().Add(&RegisterYieldersLua);
        engine::lua::Registry::Global().Add(&RegisterProbe);
        lua_ = std::make_unique<engine::lua::LuaState>();
        Exec("log = {}; function note(t) log[#log + 1] = t end");
    }
    void TearDown() override {
        lua_.reset();
        g_work = nullptr;
    }
    std::string Log() { return Eval("return table.concat(log, ',')"); }

    test::SteppedPlayer player_{0.125};
    std::promise<void> work_;
};

TEST_F(YieldersLuaTest, RoutinesWaitOnWhatTheyYield) {
    ExpectEach({
        {"return CS.Yielders.WaitForSeconds(0.5) == CS.Yielders.WaitForSeconds(0.5)", "true"},
        {"return CS.Yielders.WaitForSecondsRealtime(1) ~= CS.Yielders.WaitForSecondsRealtime(1)", "true"},
        {"return CS.Yielders.WaitForSeconds(0.5).seconds", "0.5"},
        {"return CS.Yielders.EndOfFrame == CS.Yielders.EndOfFrame and CS.Yielders.FixedUpdate ~= nil",
         "true"},
        {R"(
            co = CS.Yielders.StartCoroutine(function()
                note('start'); coroutine.yield()
                note('frame'); coroutine.yield(CS.Yielders.WaitForSeconds(0.5))
                note('seconds'); coroutine.yield(CS.Yielders.WaitForSecondsRealtime(0.25))
                note('realtime'); coroutine.yield(CS.Yielders.EndOfFrame)
                note('endofframe'); coroutine.yield(CS.Yielders.FixedUpdate)
                note('fixed'); coroutine.yield(CS.Yielders.WaitForFixedSeconds(0.1))
                note('fixedseconds'); coroutine.yield(CS.RoutineProbe.Routine())
                note('routine'); coroutine.yield(CS.RoutineProbe.Work())
                note('work')
            end)
            return co.running)",
         "true"},
        {"return table.concat(log, ',')", "start"},
    });
    EXPECT_GE(Yielders::CachedCount(), 1u);  // the script's waits share the engine-side cache
    player_.Step();
    EXPECT_EQ(Log(), "start,frame");
    player_.Step(3);  // 0.375 s: the half-second wait still runs
    EXPECT_EQ(Log(), "start,frame");
    player_.StepSeconds(2);
    EXPECT_EQ(Log(), "start,frame,seconds,realtime,endofframe,fixed,fixedseconds,routine");
    EXPECT_EQ(g_hostSteps, 2);
    player_.Step(5);
    EXPECT_EQ(Eval("return co.running"), "true");  // the work has not ended
    work_.set_value();
    player_.Step(2);
    EXPECT_EQ(Log(), "start,frame,seconds,realtime,endofframe,fixed,fixedseconds,routine,work");
    EXPECT_EQ(Eval("return co.running"), "false");
}

TEST_F(YieldersLuaTest, StopWaitForOtherRoutinesAndErrors) {
    std::vector<std::string> errors;
    const int hook = engine::Application::AddLogMessageReceived(
        [&](const std::string& m, const std::string&, engine::LogType) { errors.push_back(m); });
    auto count = [&](const std::string& text) {
        size_t n = 0;
        for (const auto& e : errors) n += e.find(text) != std::string::npos;
        return n;
    };
    Exec(R"(
        long = CS.Yielders.StartCoroutine(function() while true do coroutine.yield() note('tick') end end)
        waiter = CS.Yielders.StartCoroutine(function() coroutine.yield(long) note('after long') end)
        local function sink() error('the line snapped') end
        broken = CS.Yielders.StartCoroutine(function() coroutine.yield() sink() end)
        odd = CS.Yielders.StartCoroutine(function() coroutine.yield(42) note('never') end)
    )");
    player_.Step(2);
    EXPECT_EQ(Log(), "tick,tick");
    engine::Application::RemoveLogMessageReceived(hook);
    EXPECT_EQ(count("the line snapped"), 1u);
    EXPECT_EQ(count("stack traceback:"), 2u);
    EXPECT_EQ(count("sink"), 1u);  // the traceback names the failing function
    EXPECT_EQ(count("a script routine cannot wait on a number"), 1u);
    EXPECT_EQ(Eval("return tostring(broken.running) .. tostring(odd.running)"), "falsefalse");
    Exec("CS.Yielders.StopCoroutine(long)");
    player_.Step(2);
    EXPECT_EQ(Log(), "tick,tick,after long");
    // A routine whose Lua state is gone ends at its next step.
    Exec("CS.Yielders.StartCoroutine(function() while true do coroutine.yield() end end)");
    lua_.reset();
    player_.Step(2);
}

}  // namespace
}  // namespace angler
