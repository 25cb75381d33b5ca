/*
 * Drives the timeline classes from Lua and compares what scripts return with expected text. Each
 * test runs a script with Exec, leaving globals such as director and heard behind, then steps the
 * player so that the timeline plays, and reads the globals back with ExpectEach or Eval. Results
 * are matched as Lua prints them, so a float shows as 1.0 and an integer as 1. That makes the
 * number type of a bound field part of what is checked.
 */
#include "timeline/TimelineLua.h"

#include <gtest/gtest.h>

#include "testing/LogCapture.h"
#include "testing/LuaTestSupport.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"
#include "timeline/TimelineReset.h"

namespace angler {
namespace {

class TimelineLuaTest : public test::LuaTest {
protected:
    void SetUp() override {
        // The bindings are installed before the state is created; the scripts run in that state
        // then find the timeline classes under CS.
        InstallTimelineLua();
        lua_ = std::make_unique<engine::lua::LuaState>();
    }
    // The state is dropped here because TearDown runs before the fixture's members are destroyed.
    // Script callbacks are thus gone before reset and then player go, in reverse order of
    // declaration.
    void TearDown() override { lua_.reset(); }

    test::SteppedPlayer player{0.25};
    test::ResetScope reset{&ResetTimelineForTests};
};

TEST_F(TimelineLuaTest, AScriptBuildsATimelineAndHearsItsSignal) {
    Exec(R"(
        local go = CS.GameObject.New('stage')
        director = go:AddComponent(CS.PlayableDirector)
        local timeline = CS.TimelineAsset.New('show')
        local track = CS.CustomSignalTrack.New('signals')
        timeline:AddTrack(track)
        local clip = track:CreateDefaultClip()
        clip.start = 0.5
        clip.duration = 0.5
        clip.displayName = 'bite'
        local t = clip.asset.template
        t.MsgName = 'bite'
        t.Params = 'carp'
        t.ExecAtBeginFrame = false
        t.Tag = 'hook'
        director.playableAsset = timeline
        heard = {}
        id = CS.SignalManager.Register(director, 'bite', function(b, p)
            heard[#heard + 1] = b.MsgName .. ':' .. p .. ':' .. tostring(b.Clip.start)
        end)
        director:Play()
    )");
    // Four frames of 0.25 s bring the director to 1.0, the end of the clip [0.5, 1.0). With
    // ExecAtBeginFrame false the signal comes at that end, so a shorter run would leave heard
    // empty.
    player.Step(4);
    // Rows run in order on one state, and the order matters: the last two empty KVWithIDs and
    // reset Seq, so rows that read them must stay above. The first registration takes id 0 and
    // moves Seq to 1, while an empty signal name is refused with -1. KVWithIDs is keyed by the
    // director's hash code, a dash and the signal name.
    ExpectEach({
        {"return #heard", "1"},
        {"return heard[1]", "bite:carp:0.5"},
        {"return id", "0"},
        {"return CS.SignalManager.Seq", "1"},
        {"return director.time", "1.0"},
        {"return director.state", "1"},
        {"return #CS.TimelineBehaviourBase.GetAlive(director, 'hook')", "1"},
        {"return #CS.TimelineBehaviourBase.GetAlive(director, 'other')", "0"},
        {"return CS.TimelineBehaviourBase.GetAlive(director)[1].MsgName", "bite"},
        {"return CS.SignalManager.KVWithIDs[director:GetHashCode() .. '-bite'].id", "0"},
        {"local w = CS.TimelineWrapper.InitDirectorInfo(director) return w:GetClipAsset('signals', 'bite')[1].start", "0.5"},
        {"local w = CS.TimelineWrapper.InitDirectorInfo(director) return w:GetClipAsset('signals', 'nope')", "nil"},
        {"return CS.TimelineWrapper.InitDirectorInfo(director):GetTrackAsset('signals').name", "signals"},
        {"return CS.SignalManager.Register(director, '', function() end)", "-1"},
        {"CS.SignalManager.KVWithIDs = {} return CS.SignalManager.KVWithIDs[director:GetHashCode() .. '-bite']", "nil"},
        {"CS.SignalManager.RemoveAll() return CS.SignalManager.Seq", "0"},
    });
}

TEST_F(TimelineLuaTest, AScriptErrorInASignalIsLoggedAndTheTimelineGoesOn) {
    // The script's error is counted below as an engine message, so the capture has to cover the
    // engine log as well as the system one.
    test::LogCapture log(test::LogCapture::Logs::SystemAndEngine);
    Exec(R"(
        local go = CS.GameObject.New('stage')
        director = go:AddComponent(CS.PlayableDirector)
        local timeline = CS.TimelineAsset.New('show')
        local track = CS.CustomSignalTrack.New('signals')
        timeline:AddTrack(track)
        for i = 0, 1 do
            local clip = track:CreateDefaultClip()
            clip.start = i
            clip.duration = 0.5
            clip.asset.template.MsgName = 'm' .. i
        end
        director.playableAsset = timeline
        director.extrapolationMode = 2
        n = 0
        CS.SignalManager.Register(director, 'm0', function() error('no fish') end)
        CS.SignalManager.Register(director, 'm1', function() n = n + 1 end)
        director:Play()
    )");
    // Eight frames make 2.0 s, past the end of the second clip at 1.5, so both signals have fired
    // and the director has run out.
    player.Step(8);
    // The handler of m1 still ran once, although the handler of m0 had thrown earlier in the same
    // run.
    EXPECT_EQ(Eval("return n"), "1");
    EXPECT_EQ(Eval("return director.state"), "0");  // None: stopped at the end
    EXPECT_EQ(log.CountContaining("no fish", test::LogCapture::From::Engine), 1u);
    // Wrap modes go from 0 to 2, so 3 must raise a Lua error at the assignment and not be stored.
    EXPECT_THROW(Exec("director.extrapolationMode = 3"), engine::lua::LuaError);
}

TEST_F(TimelineLuaTest, TheTracksFieldsAndTheAdjustAnimationAssetAreScriptFacing) {
    // Scale goes from 0 to 4 in y, so a quarter of the way gives 4 * 0.25 = 1.0. The long fraction
    // in the w row is a 32-bit float widened to a double and printed with 14 digits. In the
    // Duration row Load's result is joined in front of the number, so a bare 3.0 also shows that a
    // good load returns no message.
    ExpectEach({
        {"local c = CS.LoopControlClip.New() return c.template.LoopTimes", "-1"},
        {"local c = CS.LoopControlClip.New() return c.template.EnterNextLoopWaitSec", "-1.0"},
        {"local c = CS.TimeDilationClip.New() c.Dilation = 'slow' return c.Dilation", "slow"},
        {"local c = CS.TransformTweenClip.New() c.endLocation = 'to' return c.endLocation .. c.template.tweenType", "to0"},
        {"local c = CS.CustomTransformTweenClip.New() return tostring(c.template.tweenPosition)", "true"},
        {"return CS.TimeDilationTrack.New('d').name", "d"},
        {"local a = CS.AdjustAnimationAsset.New() a.Scale:SetData(0, {x = 0, y = 0, z = 0}) "
         "a.Scale:SetData(1, {x = 2, y = 4, z = 6}) a:OnBeforeSerialize() return a:Evaluate(0.25, false).y",
         "1.0"},
        {"local a = CS.AdjustAnimationAsset.New() return a:Evaluate(0).w", "-555.23400878906"},
        {"return CS.AdjustAnimationNodeVec.ErrorVal.z", "-33333.0"},
        {"local a = CS.AdjustAnimationAsset.New() return a:Load('{\"Duration\": 3}') .. a.Duration", "3.0"},
        {"local a = CS.AdjustAnimationAsset.New() return a:Load('[')  ~= ''", "true"},
    });
}

}  // namespace
}  // namespace angler
