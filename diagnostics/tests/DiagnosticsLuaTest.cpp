// The diagnostics tools from Lua: stopwatches and the record stack, monitor ids and the shared ping
// host, the empty bloom slot.
#include <gtest/gtest.h>

#include "diagnostics/DiagnosticsLua.h"
#include "diagnostics/DiagnosticsReset.h"
#include "engine/lua/Lua.h"
#include "testing/LuaTestSupport.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

class DiagnosticsLuaTest : public test::LuaTest {
protected:
    void SetUp() override {
        engine::lua::Registry::Global().Add(&RegisterDiagnosticsLua);
        lua_ = std::make_unique<engine::lua::LuaState>();
    }
    // Runs before the fixture's members are destroyed, so whatever the scripts still hold is let
    // go while the player and the reset scope exist.
    void TearDown() override { lua_.reset(); }
    test::SteppedPlayer sp{0.1};
    test::ResetScope reset{&ResetDiagnosticsForTests};
};

TEST_F(DiagnosticsLuaTest, ScriptsDriveStopwatchesAndMonitors) {
    // r, mon and ids are globals on purpose: the expressions checked later run outside this chunk
    // and could not see locals. The third AddPing comes after StopPing and must still get 3.
    Exec(R"lua(
        CS.ProfilerUtils.BeginWatch("load")
        r = CS.ProfilerUtils.EndWatch("load")
        CS.ProfilerUtils.BeginRecordTime("scene")
        local go = CS.GameObject.New("mon")
        mon = go:AddComponent(CS.Monitor)
        ids = mon:AddPing(function(ms) end) .. "," .. mon:AddPing(function(ms) end, function() end)
        mon:StopPing()
        ids = ids .. "," .. mon:AddPing(function(ms) end)
        CS.Monitor.PingWatchIP = "10.0.0.9"
    )lua");
    // Seven steps of 0.1 s give the 0.7s that the open record reports.
    sp.Step(7);
    // The order of the rows matters: the first EndRecordTime closes "scene", and the second must
    // find the stack empty.
    ExpectEach({
        {"return r.costTime >= 0 and r.costMemory ~= nil", "true"},
        {"return CS.ProfilerUtils.EndRecordTime(false)", "[RecordTime] scene use 0.7s"},
        {"return CS.ProfilerUtils.EndRecordTime(false)", ""},
        {"return ids", "1,2,3"},
        {"return CS.Monitor.PingWatchIP", "10.0.0.9"},
        {"return CS.Fps.GetBloomHandle() == nil", "true"},
    });
}

}  // namespace
}  // namespace angler
