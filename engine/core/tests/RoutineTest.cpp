#include "engine/core/Routine.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Object.h"
#include "engine/core/Player.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/core/tests/EngineTestSupport.h"

namespace engine {
namespace {

using test::EngineTest;
using test::LogCatcher;

class RoutineTest : public EngineTest {
protected:
    Ref<Component> host;
    void SetUp() override {
        EngineTest::SetUp();
        host = GameObject::Create("host")->AddComponent<Component>();
    }
};

Routine Steps(std::vector<std::string>* log) {
    log->push_back("first");
    co_await NextFrame{};
    log->push_back("second");
    co_yield nullptr;
    log->push_back("third");
}

TEST_F(RoutineTest, FirstStepRunsInsideStartAndEachNextFrameWaitsOneFrame) {
    std::vector<std::string> log;
    Coroutine c = host->StartCoroutine(Steps(&log));
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(c.running());
    player().Step(0.1);
    EXPECT_EQ(log.size(), 2u);
    player().Step(0.1);
    EXPECT_EQ(log.size(), 3u);
    EXPECT_FALSE(c.running());
}

Routine WaitSeconds(float s, int64_t* resumedFrame, double* resumedAt) {
    co_await WaitForSeconds{s};
    *resumedFrame = Time::frameCount();
    *resumedAt = Time::timeAsDouble();
}

TEST_F(RoutineTest, ScaledWaitResumesInTheFirstFrameWhoseGameTimeReachesIt) {
    struct Case {
        double dt;
        int64_t frame;
        double at;
    };
    for (Case c : {Case{0.25, 4, 1.0}, Case{0.3, 4, 1.2}, Case{0.1, 10, 1.0}, Case{2.0, 1, 2.0}}) {
        Player::Reset();
        host = GameObject::Create("host")->AddComponent<Component>();
        int64_t frame = -1;
        double at = -1;
        host->StartCoroutine(WaitSeconds(1.0f, &frame, &at));
        player().StepUntil([&] { return frame >= 0; }, 100, c.dt);
        EXPECT_EQ(frame, c.frame) << "dt " << c.dt;
        EXPECT_DOUBLE_EQ(at, c.at) << "dt " << c.dt;
    }
}

TEST_F(RoutineTest, ScaledWaitNeverResumesWhileTheTimeScaleIsZero) {
    int64_t frame = -1;
    double at = -1;
    host->StartCoroutine(WaitSeconds(1.0f, &frame, &at));
    player().StepFrames(2, 0.25);  // game time 0.5
    Time::SetTimeScale(0);
    player().StepFrames(200, 0.25);
    EXPECT_EQ(frame, -1);
    Time::SetTimeScale(1);
    player().Step(0.25);
    EXPECT_EQ(frame, -1);
    player().Step(0.25);
    EXPECT_EQ(frame, 204);
    EXPECT_DOUBLE_EQ(at, 1.0);
}

Routine WaitReal(float s, bool* done) {
    co_await WaitForSecondsRealtime{s};
    *done = true;
}

TEST_F(RoutineTest, RealtimeWaitIgnoresTheTimeScale) {
    bool done = false;
    Time::SetTimeScale(0);
    host->StartCoroutine(WaitReal(30.0f, &done));
    player().StepFrames(29, 1.0);
    EXPECT_FALSE(done);
    player().Step(1.0);
    EXPECT_TRUE(done);
}

Routine WaitFor(std::function<bool()> pred, int* resumes) {
    co_await WaitUntil{std::move(pred)};
    ++*resumes;
    co_await WaitWhile{[] { return false; }};
    ++*resumes;
}

TEST_F(RoutineTest, PredicateWaitsAreCheckedEachFrame) {
    bool flag = false;
    int resumes = 0;
    host->StartCoroutine(WaitFor([&] { return flag; }, &resumes));
    player().StepFrames(3, 0.1);
    EXPECT_EQ(resumes, 0);
    flag = true;
    player().Step(0.1);
    EXPECT_EQ(resumes, 1);
    player().Step(0.1);
    EXPECT_EQ(resumes, 2);
}

Routine WaitOp(std::shared_ptr<ManualOperation> op, int64_t* frame) {
    co_await op;
    *frame = Time::frameCount();
}

TEST_F(RoutineTest, OperationWaitResumesInTheRoutinePhaseAfterItIsDone) {
    auto op = std::make_shared<ManualOperation>();
    int64_t frame = -1;
    host->StartCoroutine(WaitOp(op, &frame));
    player().StepFrames(2, 0.1);
    EXPECT_EQ(frame, -1);
    op->Complete();
    EXPECT_EQ(frame, -1);
    player().Step(0.1);
    EXPECT_EQ(frame, 3);

    // An operation that is already done does not cost a frame.
    int64_t again = -1;
    host->StartCoroutine(WaitOp(op, &again));
    EXPECT_EQ(again, 3);
}

Routine Child(std::vector<std::string>* log, bool fail) {
    log->push_back("child:start");
    co_await NextFrame{};
    co_await NextFrame{};
    if (fail) throw std::runtime_error("child failed");
    log->push_back("child:end");
}

Routine Parent(std::vector<std::string>* log, bool fail) {
    log->push_back("parent:start");
    try {
        co_await Child(log, fail);
        log->push_back("parent:after");
    } catch (const std::exception& e) {
        log->push_back(std::string("parent:caught ") + e.what());
    }
}

TEST_F(RoutineTest, NestedRoutineRunsAtOnceAndItsParentResumesWhenItEnds) {
    std::vector<std::string> log;
    Coroutine c = host->StartCoroutine(Parent(&log, false));
    EXPECT_EQ(log, (std::vector<std::string>{"parent:start", "child:start"}));
    player().Step(0.1);
    EXPECT_EQ(log.size(), 2u);
    player().Step(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"parent:start", "child:start", "child:end", "parent:after"}));
    EXPECT_FALSE(c.running());
}

TEST_F(RoutineTest, ExceptionInANestedRoutineIsRethrownInItsParent) {
    std::vector<std::string> log;
    host->StartCoroutine(Parent(&log, true));
    player().StepFrames(2, 0.1);
    EXPECT_EQ(log.back(), "parent:caught child failed");
}

struct Guard {
    bool* destroyed;
    ~Guard() { *destroyed = true; }
};

Routine Forever(int* ticks, bool* destroyed) {
    Guard g{destroyed};
    for (;;) {
        ++*ticks;
        co_await NextFrame{};
    }
}

TEST_F(RoutineTest, RoutinesStopWithTheirComponentOrOnRequest) {
    enum class How { StopCoroutine, StopAll, Disable, Deactivate, Destroy, DestroyImmediate };
    for (How how : {How::StopCoroutine, How::StopAll, How::Disable, How::Deactivate, How::Destroy,
                    How::DestroyImmediate}) {
        Player::Reset();
        auto comp = GameObject::Create("host")->AddComponent<Component>();
        int ticks = 0;
        bool destroyed = false;
        Coroutine c = comp->StartCoroutine(Forever(&ticks, &destroyed));
        player().Step(0.1);
        EXPECT_EQ(ticks, 2);
        switch (how) {
            case How::StopCoroutine: comp->StopCoroutine(c); break;
            case How::StopAll: comp->StopAllCoroutines(); break;
            case How::Disable: comp->SetEnabled(false); break;
            case How::Deactivate: comp->gameObject()->SetActive(false); break;
            case How::Destroy: Object::Destroy(comp); break;
            case How::DestroyImmediate: Object::DestroyImmediate(comp); break;
        }
        player().StepFrames(3, 0.1);
        int expected = how == How::Destroy ? 3 : 2;  // Destroy waits for the end of the frame
        EXPECT_EQ(ticks, expected) << static_cast<int>(how);
        EXPECT_TRUE(destroyed) << static_cast<int>(how);
        EXPECT_FALSE(c.running());
    }
}

Routine StopsItself(Component* self, int* after) {
    co_await NextFrame{};
    self->StopAllCoroutines();
    ++*after;  // the current step finishes
    co_await NextFrame{};
    ++*after;  // never reached
}

TEST_F(RoutineTest, RoutineStoppingItselfEndsAtItsNextWait) {
    int after = 0;
    host->StartCoroutine(StopsItself(host.get(), &after));
    player().StepFrames(3, 0.1);
    EXPECT_EQ(after, 1);
}

TEST_F(RoutineTest, StartOnAnInactiveObjectIsRefused) {
    LogCatcher logs;
    host->gameObject()->SetActive(false);
    std::vector<std::string> log;
    Coroutine c = host->StartCoroutine(Steps(&log));
    EXPECT_FALSE(c.valid());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(logs.Count(LogType::Error), 1u);
}

Routine Throws() {
    co_await NextFrame{};
    throw std::runtime_error("routine broke");
}

TEST_F(RoutineTest, EscapingExceptionIsLoggedAndEndsOnlyThatRoutine) {
    LogCatcher logs;
    std::vector<std::string> log;
    host->StartCoroutine(Throws());
    host->StartCoroutine(Steps(&log));
    player().StepFrames(2, 0.1);
    EXPECT_EQ(log.size(), 3u);
    EXPECT_TRUE(logs.Contains("routine broke"));
    EXPECT_EQ(logs.Count(LogType::Exception), 1u);
}

Routine AwaitOther(Coroutine other, Task<int> task, std::vector<std::string>* log) {
    co_await other;
    log->push_back("other ended");
    co_await task;
    log->push_back("task done " + std::to_string(task.GetResult()));
}

TEST_F(RoutineTest, RoutinesAwaitOtherRoutinesAndTasks) {
    std::vector<std::string> log, inner;
    Coroutine other = host->StartCoroutine(Steps(&inner));
    CompletionSource<int> cs;
    host->StartCoroutine(AwaitOther(other, cs.task(), &log));
    player().Step(0.1);
    EXPECT_TRUE(log.empty());
    player().Step(0.1);  // Steps ends in this frame's routine phase; the waiter follows next frame
    player().Step(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"other ended"}));
    cs.TrySetResult(5);
    player().Step(0.1);
    EXPECT_EQ(log.back(), "task done 5");
}

Routine EndOfFrameThenFixed(std::vector<std::string>* log) {
    co_await WaitForEndOfFrame{};
    log->push_back("eof " + std::to_string(Time::frameCount()));
    co_await WaitForEndOfFrame{};
    log->push_back("eof " + std::to_string(Time::frameCount()));
    co_await WaitForFixedUpdate{};
    log->push_back("fixed " + std::to_string(Time::frameCount()));
}

TEST_F(RoutineTest, EndOfFrameAndFixedWaitsResumeInTheirPhases) {
    std::vector<std::string> log;
    host->StartCoroutine(EndOfFrameThenFixed(&log));
    player().Step(0.01);  // no fixed step yet (fixed delta 0.02)
    player().Step(0.01);  // a fixed step happens here, but the wait is set after it
    player().Step(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"eof 1", "eof 2", "fixed 3"}));
}

}  // namespace
}  // namespace engine
