/*
 * Drives a clip that sends the director back to the clip's start at its end, and checks how many
 * passes run, how long an end waits and how a run finishes. Settings are authored on the clip's
 * template before Play; the running behaviour counts down its own m_LoopTimesCache and takes Break
 * and InteruptLoopWaitSec from outside. Two signal clips serve as probes: one counts the passes,
 * the other shows that time has moved beyond the loop.
 */
#include "timeline/LoopControl.h"

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "testing/LogCapture.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"
#include "timeline/CustomSignal.h"
#include "timeline/SignalManager.h"
#include "timeline/TimelineReset.h"
#include "timeline/tests/TimelineRig.h"

namespace angler {
namespace {

// A loop clip [1, 2) on a timeline that goes on to 4 (a signal clip at [3, 4) tells when the run
// has played on), stepped at 0.25 s.
class LoopControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto loops = rig.AddTrack<LoopControlTrack>("loop");
        loop = rig.AddClip<LoopControlClip>(loops, 1, 1).second;
        auto signals = rig.AddTrack<CustomSignalTrack>("signals");
        // It is over at 1.25, well before the loop's end, so each jump back to 1 enters it anew
        // and raises the signal again.
        auto start = rig.AddClip<CustomSignalClip>(signals, 1, 0.25).second;  // every pass starts here
        start->template_->MsgName = "pass";
        auto after = rig.AddClip<CustomSignalClip>(signals, 3, 1).second;
        after->template_->MsgName = "after";
        SignalManager::Register(rig.director, "pass", [this](const auto&, const std::string&) { ++passes; });
        SignalManager::Register(rig.director, "after", [this](const auto&, const std::string&) { ++afters; });
    }
    // The running behaviour, not the template; the tests use it after Play, when the graph has
    // made it.
    LoopControlBehaviour& live() { return *loop->behaviour; }
    const std::string kLine = "OnBehaviourPause: current m_LoopTimesCache == ";

    test::SteppedPlayer player{0.25};
    test::ResetScope reset{&ResetTimelineForTests};
    test::TimelineRig rig;
    engine::Ref<LoopControlClip> loop;
    int passes = 0, afters = 0;
};

TEST_F(LoopControlTest, ThreePassesWithoutAWaitThenTheRunIsOverAndReadyAgain) {
    test::LogCapture log;
    loop->template_->LoopTimes = 3;
    rig.director->Play();
    rig.Step(0.25, 4 + 4 * 3 + 4);  // to t = 1, three passes of 1 s, then on to 3
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(afters, 1);
    // The count drops at each end, 3 to 2, 2 to 1 and 1 to 0; the last one lets time run on and
    // refills the cache.
    EXPECT_EQ(log.CountContaining(kLine + "2"), 1u);
    EXPECT_EQ(log.CountContaining(kLine + "1"), 1u);
    EXPECT_EQ(log.CountContaining(kLine + "0"), 1u);
    EXPECT_EQ(live().m_LoopTimesCache, 3);  // ready for the next run
    EXPECT_FALSE(live().Break);
}

TEST_F(LoopControlTest, OnePassHoldsNoWaitEvenWithAWaitSet) {
    loop->template_->LoopTimes = 1;
    loop->template_->EnterNextLoopWaitSec = 5;
    rig.director->Play();
    // These 12 steps reach 3.0 only if the end at 2.0 does not hold; a wait of 5 s would take 20
    // more.
    rig.Step(0.25, 4 + 4 + 4);
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(afters, 1);
    EXPECT_EQ(live().m_LoopTimesCache, 1);
    EXPECT_EQ(live().m_NextLoopWaitSec, 5.0f);
}

TEST_F(LoopControlTest, WithoutEndEachPassWaitsAtTheEndAndBreakChangesNothing) {
    loop->template_->LoopTimes = -1;
    loop->template_->EnterNextLoopWaitSec = 2;
    rig.director->Play();
    rig.Step(0.25, 8);  // t = 2.0: the first end; the wait begins
    const float waitBegan = engine::Time::time();
    live().Break = true;
    double lowest = 10;
    int frames = 0;
    // The frame limit keeps a wait that does not end from hanging the test.
    while (passes < 2 && frames < 100) {
        rig.Step(0.25);
        ++frames;
        // The frame that starts pass 2 is left out: the director has jumped back by then, and its
        // time would hide whether it was held before.
        if (passes < 2) lowest = std::min(lowest, rig.director->time());
    }
    EXPECT_EQ(passes, 2);
    EXPECT_GE(lowest, 1.75) << "held at the clip's last frame while waiting";
    // The wait is tested once per frame, so it can end up to one step of 0.25 s off; 0.26 allows
    // for that.
    EXPECT_NEAR(engine::Time::time() - waitBegan, 2.0f, 0.26f);
    // And again, for ever.
    while (passes < 4 && frames < 200) {
        rig.Step(0.25);
        ++frames;
    }
    EXPECT_EQ(passes, 4);
    EXPECT_EQ(afters, 0);
}

TEST_F(LoopControlTest, ZeroLoopsForEver) {
    test::LogCapture log;
    loop->template_->LoopTimes = 0;
    rig.director->Play();
    rig.Step(0.25, 4 + 4 * 10);
    // One pass starts on reaching 1, and each of the ten ends starts another.
    EXPECT_EQ(passes, 11);
    EXPECT_EQ(afters, 0);
    // The first end takes 0 down to -1, the value that also stands for an authored endless loop,
    // and later ends leave it there.
    EXPECT_EQ(live().m_LoopTimesCache, -1);
    EXPECT_EQ(log.CountContaining(kLine + "-1"), 1u);  // counted once, then without end
}

TEST_F(LoopControlTest, BreakEndsACountedRunAtTheNextEndWithAJumpOrAPause) {
    struct Case {
        bool jump, pause;
    };
    for (Case c : {Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "jump " << c.jump << " pause " << c.pause);
        // One rig serves the three cases, so the run is ended first and the next Play takes the
        // changed template.
        rig.director->Stop();
        passes = afters = 0;
        loop->template_->LoopTimes = 5;
        loop->template_->EnableJump = c.jump;
        loop->template_->JumpTo = 3.5;
        loop->template_->EnablePause = c.pause;
        rig.director->Play();
        rig.Step(0.25, 4 + 2);  // in the first pass
        live().Break = true;
        rig.Step(0.25, 2);  // its end
        // Ending by Break clears the flag and refills the count, although passes were left, so a
        // later run starts afresh.
        EXPECT_FALSE(live().Break);
        EXPECT_EQ(live().m_LoopTimesCache, 5);
        EXPECT_EQ(passes, 1);
        if (c.jump) {
            EXPECT_EQ(rig.director->time(), 3.5);
            // 3.5 lies inside the signal clip [3, 4), and entering it midway still raises its
            // signal.
            EXPECT_EQ(afters, 1);
        } else if (c.pause) {
            EXPECT_EQ(rig.director->state(), engine::PlayState::Paused);
            EXPECT_EQ(rig.director->time(), 2.0);
        } else {
            EXPECT_EQ(rig.director->state(), engine::PlayState::Playing);
            rig.Step(0.25, 4);
            EXPECT_EQ(afters, 1);
        }
    }
}

TEST_F(LoopControlTest, AnInterruptReplacesTheWaitForOneCheck) {
    loop->template_->LoopTimes = -1;
    loop->template_->EnterNextLoopWaitSec = 10;
    rig.director->Play();
    rig.Step(0.25, 8 + 2);  // half a second into the wait
    live().InteruptLoopWaitSec = 100;  // longer: used up by one check, which does not end the wait
    rig.Step(0.25);
    // Zero stands for no interrupt, so the authored 10 s apply again from here; 0.75 s had passed,
    // far below the 100 just tested.
    EXPECT_EQ(live().InteruptLoopWaitSec, 0.0f);
    EXPECT_EQ(passes, 1);
    live().InteruptLoopWaitSec = 0.25f;  // shorter: the next check ends the wait
    rig.Step(0.25);
    EXPECT_EQ(live().InteruptLoopWaitSec, 0.0f);
    // About 1 s of waiting had passed at this check, more than the 0.25 asked for.
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(live().m_EnterWaitTime, 0.0f);
}

TEST_F(LoopControlTest, ResetDataTakesTheAuthoredCountAgain) {
    loop->template_->LoopTimes = 4;
    rig.director->Play();
    rig.Step(0.25, 8);
    EXPECT_EQ(live().m_LoopTimesCache, 3);
    live().ResetData();
    EXPECT_EQ(live().m_LoopTimesCache, 4);
    // A jump with no director does nothing.
    LoopControlBehaviour lone;
    lone.Internal_JumpTo(1.0);
}

}  // namespace
}  // namespace angler
