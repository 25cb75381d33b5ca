// Timer rules on a stepped player: due events run in the next frame, counts, pause/resume shifts,
// handles, per-object timers, and stale handles after Clear.
#include "foundation/timer/Timer.h"

#include <gtest/gtest.h>

#include "engine/core/Player.h"
#include "engine/core/Time.h"
#include "testing/LogCapture.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

class TimerTest : public ::testing::Test {
protected:
    // dt 0.125 is exact in binary, so due times compare without rounding surprises.
    test::SteppedPlayer player{0.125};
    int runs = 0;
    TimerCallback count = [this](const std::any&) { ++runs; };

    void SetUp() override { player.Step();  // game time > 0: a due time of 0 means "marked"
    }
};

TEST_F(TimerTest, DelayZeroRunsOnTheNextFramesPass) {
    auto h = Timer::DelayDo(0, count);
    ASSERT_TRUE(h);
    player.Step();  // marked
    EXPECT_EQ(runs, 0);
    player.Step();  // runs
    EXPECT_EQ(runs, 1);
    player.Step(5);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(h->Alive());
    EXPECT_EQ(Timer::Global()->EventCount(), 0u);
}

TEST_F(TimerTest, ScheduledAfterThePassRunsOnTheFrameAfterNext) {
    std::shared_ptr<TimerHandle> h;
    int hook = player.player().AddFrameHook(engine::FramePhase::AfterLateUpdate, [&] {
        if (!h) h = Timer::DelayDo(0, count);
    });
    Timer::Global();  // the timer exists before the scheduling frame
    player.Step();    // scheduled after this frame's pass
    player.player().RemoveFrameHook(hook);
    player.Step();  // marked
    EXPECT_EQ(runs, 0);
    player.Step();
    EXPECT_EQ(runs, 1);
}

TEST_F(TimerTest, RunCounts) {
    struct Case {
        int32_t times;
        int expected;
    };
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{3, 3}}) {
        runs = 0;
        auto h = Timer::RepeatDo(0, 0, c.times, count);
        ASSERT_TRUE(h->Alive());  // a count of 0 still gives a live handle
        player.Step(20);
        EXPECT_EQ(runs, c.expected) << c.times;
        EXPECT_FALSE(h->Alive());
    }
    EXPECT_EQ(Timer::Global()->EventCount(), 0u);
}

TEST_F(TimerTest, IntervalZeroRunsEverySecondPass) {
    auto h = Timer::RepeatDo(0, 0, -1, count);
    player.Step(20);
    EXPECT_EQ(runs, 10);
    h->Cancel();
    player.Step(4);
    EXPECT_EQ(runs, 10);
}

TEST_F(TimerTest, NegativeCountRepeatsAboutOnceASecond) {
    auto h = Timer::RepeatDo(0, 1, -1, count);
    player.StepSeconds(10);
    // Each run is due a second after the last and runs one pass after it is seen due.
    EXPECT_GE(runs, 8);
    EXPECT_LE(runs, 10);
    EXPECT_TRUE(h->Alive());
    h->Cancel();
    EXPECT_FALSE(h->Alive());
    h->Cancel();  // no effect
    const int before = runs;
    player.StepSeconds(3);
    EXPECT_EQ(runs, before);
}

TEST_F(TimerTest, NegativeDelayAndIntervalCountAsZero) {
    auto h = Timer::RepeatDo(-5, -1, 2, count);
    EXPECT_EQ(h->timerEvent()->Interval, 0.0f);
    EXPECT_EQ(h->timerEvent()->ExecuteTime, engine::Time::time());
    player.Step(4);
    EXPECT_EQ(runs, 2);
}

TEST_F(TimerTest, PauseAndResumeShiftDueTimes) {
    auto a = Timer::DelayDo(1, count);
    auto b = Timer::DelayDo(1.5f, count);
    const float dueA = a->timerEvent()->ExecuteTime;
    const float dueB = b->timerEvent()->ExecuteTime;
    auto timer = Timer::Global();
    timer->Pause(0);
    auto c = Timer::DelayDo(2.5f, count);  // scheduled after the pause: not paused
    const float dueC = c->timerEvent()->ExecuteTime;
    player.StepSeconds(2);
    EXPECT_EQ(runs, 0);
    timer->Resume(0);
    EXPECT_FLOAT_EQ(a->timerEvent()->ExecuteTime, dueA + 2.0f);
    EXPECT_FLOAT_EQ(b->timerEvent()->ExecuteTime, dueB + 2.0f);
    EXPECT_FLOAT_EQ(c->timerEvent()->ExecuteTime, dueC);
    player.StepSeconds(0.75);  // c comes due first
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(c->Alive());
    player.StepSeconds(1);
    EXPECT_EQ(runs, 3);
}

TEST_F(TimerTest, PauseByIdAddressesTheFirstMatch) {
    auto a = Timer::DelayDo(0.25f, count);
    auto b = Timer::DelayDo(0.25f, count);
    Timer::Global()->Pause(b->Id());
    EXPECT_FALSE(a->timerEvent()->Paused);
    EXPECT_TRUE(b->timerEvent()->Paused);
    player.Step(6);
    EXPECT_EQ(runs, 1);
    Timer::Global()->Resume(b->Id());
    player.Step(6);
    EXPECT_EQ(runs, 2);
}

TEST_F(TimerTest, HandlePauseResumeLogTheirWarningEvenWhenDead) {
    test::LogCapture log;
    auto h = Timer::DelayDo(0.25f, count);
    h->Pause();
    EXPECT_TRUE(h->timerEvent()->Paused);
    h->Resume();
    EXPECT_FALSE(h->timerEvent()->Paused);
    h->Cancel();
    h->Pause();
    h->Resume();
    EXPECT_EQ(log.CountStartingWith("TimerHandle::::Pause"), 2u);
    EXPECT_EQ(log.CountStartingWith("TimerHandle::::Resume"), 2u);
}

TEST_F(TimerTest, MissingCallbackAndThrowingCallback) {
    test::LogCapture log;
    EXPECT_EQ(Timer::DelayDo(0, nullptr), nullptr);
    EXPECT_EQ(log.CountStartingWith("Error: (FrameTimer) Aborted event because function is null."), 1u);

    auto h = Timer::RepeatDo(0, 0, 2, [&](const std::any&) {
        ++runs;
        throw std::runtime_error("bad fish");
    });
    player.Step(6);
    EXPECT_EQ(runs, 2);  // the error counts the run; the second run still happens
    EXPECT_EQ(log.CountStartingWith("Error: (FrameTimer.Event) Timer Error:bad fish"), 2u);

    auto cleared = Timer::RepeatDo(0, 0, 5, count);
    cleared->timerEvent()->Function = nullptr;  // scripts may clear it
    player.Step(3);
    EXPECT_EQ(log.CountStartingWith("Error: (FrameTimer.Event) Aborted event because function is null."), 1u);
    EXPECT_FALSE(cleared->Alive());
}

TEST_F(TimerTest, ArgumentReachesTheCallback) {
    std::string got;
    Timer::DelayDoWithArg(0, std::string("perch"), [&](const std::any& a) { got = std::any_cast<std::string>(a); });
    player.Step(2);
    EXPECT_EQ(got, "perch");
}

TEST_F(TimerTest, NewGlobalObjectAfterDestructionCountsFromOne) {
    auto first = Timer::DelayDo(5, count);
    Timer::DelayDo(5, count);
    engine::Object::DestroyImmediate(Timer::mainObject());
    EXPECT_FALSE(first->Alive());
    auto h = Timer::DelayDo(0, count);
    EXPECT_EQ(h->Id(), 1u);
    EXPECT_TRUE(Timer::mainObject());
    EXPECT_EQ(Timer::mainObject()->name(), "global_timer_object");
}

TEST_F(TimerTest, PerObjectTimersDieWithTheirObject) {
    auto fish = engine::GameObject::Create("fish");
    auto h = Timer::DelayDoSafe(fish, 0.5f, count);
    ASSERT_TRUE(fish->GetComponent<Timer>());
    EXPECT_EQ(h->timer()->gameObject().get(), fish.get());
    engine::Object::Destroy(fish);
    player.Step(10);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(h->Alive());
    // No object: the global timer.
    auto g = Timer::DelayDoSafe({}, 0, count);
    EXPECT_EQ(g->timer().get(), Timer::Global().get());
}

TEST_F(TimerTest, StaleHandleAfterClearNeverReachesTheNewEvent) {
    auto timer = Timer::Global();
    auto stale = Timer::DelayDo(0.5f, count);
    timer->Clear();
    auto fresh = Timer::DelayDo(0.5f, count);
    ASSERT_EQ(stale->Id(), fresh->Id());  // ids start again from 1
    EXPECT_FALSE(stale->Alive());
    stale->Pause();
    EXPECT_FALSE(fresh->timerEvent()->Paused);
    stale->Cancel();
    stale->SetId(0);
    EXPECT_TRUE(fresh->Alive());
    player.Step(8);
    EXPECT_EQ(runs, 1);
}

// Someone still holding the event (timerEvent()) keeps it alive past Clear, id and all: only the
// timer's generation tells the handle that its event has left the timer.
TEST_F(TimerTest, HandleWhoseEventOutlivesClearStaysDead) {
    auto timer = Timer::Global();
    auto stale = Timer::DelayDo(0.5f, count);
    std::shared_ptr<TimerEvent> kept = stale->timerEvent();
    timer->Clear();
    auto fresh = Timer::DelayDo(0.5f, count);
    ASSERT_EQ(kept->Id, fresh->Id());
    EXPECT_FALSE(stale->Alive());
    stale->Pause();
    EXPECT_FALSE(kept->Paused);
    stale->Cancel();
    EXPECT_EQ(kept->Id, fresh->Id());  // not retired through the stale handle
    EXPECT_TRUE(fresh->Alive());
    player.Step(8);
    EXPECT_EQ(runs, 1);
}

TEST_F(TimerTest, ClearFromACallbackStopsThePass) {
    auto timer = Timer::Global();
    Timer::DelayDo(0, [&](const std::any&) {
        ++runs;
        timer->Clear();
        Timer::DelayDo(0, count);
    });
    Timer::DelayDo(0, count);
    player.Step(2);
    EXPECT_EQ(runs, 1);  // the second old event was dropped by Clear
    player.Step(2);
    EXPECT_EQ(runs, 2);  // the event scheduled after Clear
}

TEST_F(TimerTest, EventsAppendedByACallbackJoinThePass) {
    // Appended by a callback of a non-last event: visited (and marked) in the same pass.
    Timer::DelayDo(0, [&](const std::any&) { Timer::DelayDo(0, count); });
    Timer::DelayDo(5, count);  // keeps the first from being the last node
    player.Step(2);  // first runs, appends; the new one is marked in this same pass
    player.Step();
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace angler
