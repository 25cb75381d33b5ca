#include "engine/core/Task.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Player.h"
#include "engine/core/Time.h"
#include "engine/core/tests/EngineTestSupport.h"

namespace engine {
namespace {

using test::EngineTest;
using test::LogCatcher;

class TaskTest : public EngineTest {};

Task<int> Doubled(Task<int> input) {
    int v = co_await input;
    co_return v * 2;
}

TEST_F(TaskTest, TrySetIsIdempotentAndContinuationsRunInsideTheCompletingCall) {
    CompletionSource<int> cs;
    Task<int> t = Doubled(cs.task());
    EXPECT_FALSE(t.IsCompleted());
    EXPECT_TRUE(cs.TrySetResult(21));
    EXPECT_TRUE(t.IsCompleted());  // already resumed inside TrySetResult
    EXPECT_EQ(t.GetResult(), 42);
    EXPECT_FALSE(cs.TrySetResult(1));
    EXPECT_FALSE(cs.TrySetException(std::make_exception_ptr(std::runtime_error("late"))));
    EXPECT_EQ(cs.task().GetResult(), 21);

    CompletionSource<void> done;
    bool ran = false;
    [](Task<void> t2, bool* flag) -> Task<void> {
        co_await t2;
        *flag = true;
    }(done.task(), &ran);
    EXPECT_TRUE(done.TrySetResult());
    EXPECT_TRUE(ran);
    EXPECT_FALSE(done.TrySetResult());
}

Task<int> Fails() {
    co_await Yield();
    throw std::runtime_error("task failed");
}

TEST_F(TaskTest, FailuresPropagateThroughAwaitAndGetResult) {
    Task<int> t = Fails();
    Task<int> outer = Doubled(t);
    player().Step(0.1);
    EXPECT_TRUE(t.IsFaulted());
    EXPECT_TRUE(outer.IsFaulted());
    EXPECT_THROW(outer.GetResult(), std::runtime_error);
    EXPECT_THROW(Task<int>().GetResult(), std::logic_error);
}

TEST_F(TaskTest, YieldAndDelayResumeOnThePlayerLoop) {
    std::vector<int64_t> frames;
    auto t = [](std::vector<int64_t>* out) -> Task<void> {
        co_await Yield();
        out->push_back(Time::frameCount());
        co_await Delay(1.0f);
        out->push_back(Time::frameCount());
        co_await Delay(0.5f, true);
        out->push_back(Time::frameCount());
    }(&frames);
    EXPECT_TRUE(frames.empty());
    player().Step(0.25);
    EXPECT_EQ(frames, (std::vector<int64_t>{1}));
    player().StepFrames(4, 0.25);
    EXPECT_EQ(frames, (std::vector<int64_t>{1, 5}));
    Time::SetTimeScale(0);
    player().StepFrames(2, 0.25);
    EXPECT_EQ(frames, (std::vector<int64_t>{1, 5, 7}));
    EXPECT_TRUE(t.IsCompletedSuccessfully());
}

TEST_F(TaskTest, WhenAllKeepsOrderAndFaultsOnTheFirstFailure) {
    CompletionSource<int> a, b, c;
    auto all = WhenAll(std::vector<Task<int>>{a.task(), b.task(), c.task()});
    b.TrySetResult(2);
    c.TrySetResult(3);
    EXPECT_FALSE(all.IsCompleted());
    a.TrySetResult(1);
    ASSERT_TRUE(all.IsCompleted());
    EXPECT_EQ(all.GetResult(), (std::vector<int>{1, 2, 3}));

    CompletionSource<void> x, y;
    auto both = WhenAll(std::vector<Task<void>>{x.task(), y.task()});
    y.TrySetException(std::make_exception_ptr(std::runtime_error("y broke")));
    EXPECT_TRUE(both.IsFaulted());  // at once, without waiting for x
    x.TrySetResult();
    EXPECT_THROW(both.GetResult(), std::runtime_error);

    EXPECT_TRUE(WhenAll(std::vector<Task<void>>{}).IsCompletedSuccessfully());
    CompletionSource<int> p;
    CompletionSource<void> q;
    auto mixed = WhenAll(p.task(), q.task());
    p.TrySetResult(1);
    q.TrySetResult();
    EXPECT_TRUE(mixed.IsCompletedSuccessfully());
}

TEST_F(TaskTest, AwaitingAnOperationResumesInsideItsCompletion) {
    auto op = std::make_shared<ManualOperation>();
    bool resumed = false;
    auto t = [](std::shared_ptr<ManualOperation> o, bool* flag) -> Task<void> {
        co_await o;
        *flag = true;
    }(op, &resumed);
    op->SetProgress(0.5f);
    EXPECT_FALSE(resumed);
    op->Complete();
    EXPECT_TRUE(resumed);
    EXPECT_TRUE(ToTask(op).IsCompleted());
}

TEST_F(TaskTest, ForgottenAndUnobservedFailuresReachTheSinkCancellationDoesNot) {
    std::vector<std::string> seen;
    SetUnobservedTaskExceptionHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            seen.push_back(ex.what());
        }
    });
    Fails().Forget();
    player().Step(0.1);
    EXPECT_EQ(seen, (std::vector<std::string>{"task failed"}));

    {
        CompletionSource<void> dropped;
        dropped.TrySetException(std::make_exception_ptr(std::runtime_error("nobody looked")));
    }
    EXPECT_EQ(seen.size(), 2u);

    CompletionSource<void> observed;
    observed.TrySetException(std::make_exception_ptr(std::runtime_error("seen")));
    EXPECT_THROW(observed.task().GetResult(), std::runtime_error);

    CompletionSource<void> canceled;
    canceled.task().Forget();
    canceled.TrySetCanceled();
    EXPECT_TRUE(canceled.task().IsCanceled());
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(TaskTest, DefaultSinkLogsThroughTheEngineLog) {
    LogCatcher logs;
    Fails().Forget();
    player().Step(0.1);
    EXPECT_EQ(logs.Count(LogType::Exception), 1u);
    EXPECT_TRUE(logs.Contains("task failed"));
}

struct Flag {
    bool* destroyed;
    ~Flag() { *destroyed = true; }
};

TEST_F(TaskTest, ResetDestroysTasksThatNeverFinish) {
    CompletionSource<int> never;
    bool destroyed = false;
    auto t = [](Task<int> w, bool* flag) -> Task<void> {
        Flag f{flag};
        co_await w;
    }(never.task(), &destroyed);
    EXPECT_EQ(detail::SuspendedTaskFrameCount(), 1u);
    Player::Reset();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(detail::SuspendedTaskFrameCount(), 0u);
    EXPECT_TRUE(never.TrySetResult(1));  // nothing left to resume
    EXPECT_FALSE(t.IsCompleted());
}

TEST_F(TaskTest, WaitUntilTaskCompletesInTheFrameThePredicateHolds) {
    int frame = 0;
    auto t = WaitUntilTask([&] { return Time::frameCount() >= 3; });
    while (!t.IsCompleted() && frame < 10) {
        player().Step(0.1);
        ++frame;
    }
    EXPECT_EQ(frame, 3);
}

}  // namespace
}  // namespace engine
