// Loom: main-thread queues under 16 posting threads, delayed actions, errors, the RunAsync bound.
#include "foundation/timer/Loom.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/Time.h"
#include "testing/LogCapture.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

using namespace std::chrono_literals;

// Waits on a condition with a bound; real threads are involved, so this is wall time.
template <class F>
bool WaitFor(F&& done, std::chrono::milliseconds limit = 5000ms) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class LoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::SetMainThread();
        Loom::ResetForTests();
        ASSERT_TRUE(Loom::Current());
    }
    void TearDown() override {
        WaitFor([] { return Loom::numThreads.load() == 0; });
        Loom::maxThreads = 8;
        Loom::ResetForTests();
    }
    test::SteppedPlayer player{0.125};
};

TEST_F(LoomTest, SixteenThreadsPostingAllRunOnTheMainThread) {
    constexpr int kThreads = 16, kEach = 500;
    std::atomic<int> ran{0}, offMain{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                Loom::QueueOnMainThread([&] {
                    if (!engine::Application::IsMainThread()) ++offMain;
                    ++ran;
                });
            }
        });
    }
    // Dispatch while they post.
    for (int i = 0; i < 20; ++i) player.Step();
    for (auto& t : threads) t.join();
    player.Step();
    EXPECT_EQ(ran.load(), kThreads * kEach);
    EXPECT_EQ(offMain.load(), 0);
    EXPECT_EQ(Loom::QueuedCount(), 0u);
}

TEST_F(LoomTest, ActionsQueuedDuringDispatchWaitForTheNextFrame) {
    int order = 0, inner = 0;
    Loom::QueueOnMainThread([&] {
        order = 1;
        Loom::QueueOnMainThread([&] { inner = ++order; });
    });
    player.Step();
    EXPECT_EQ(order, 1);
    EXPECT_EQ(inner, 0);
    player.Step();
    EXPECT_EQ(inner, 2);
}

TEST_F(LoomTest, DelayedActionRunsAtTheFirstDispatchTwoSecondsLater) {
    float ranAt = -1;
    const float start = engine::Time::time();
    Loom::QueueOnMainThread([&] { ranAt = engine::Time::time(); }, 2);
    player.StepSeconds(1.75);
    EXPECT_LT(ranAt, 0);
    player.StepSeconds(0.5);
    EXPECT_GE(ranAt, start + 2);
    EXPECT_LT(ranAt, start + 2 + 0.2f);
}

TEST_F(LoomTest, DelayedActionFromAWorkerGetsItsTimeOnTheMainThread) {
    bool ran = false;
    std::thread([&] { Loom::QueueOnMainThread([&] { ran = true; }, 1); }).join();
    player.StepSeconds(0.75);
    EXPECT_FALSE(ran);
    player.StepSeconds(0.5);
    EXPECT_TRUE(ran);
}

TEST_F(LoomTest, AThrowingActionIsLoggedAndTheFrameGoesOn) {
    test::LogCapture log;
    int after = 0, delayed = 0;
    Loom::QueueOnMainThread([] { throw std::runtime_error("hook failed"); });
    Loom::QueueOnMainThread([&] { ++after; });
    Loom::QueueOnMainThread([&] { ++delayed; }, -1);
    player.Step();
    EXPECT_EQ(after, 1);
    EXPECT_EQ(delayed, 1);
    EXPECT_EQ(log.CountStartingWith("Loom action error hook failed"), 1u);
}

TEST_F(LoomTest, DisabledDispatcherLogsDroppedActions) {
    test::LogCapture log;
    Loom::Current()->SetEnabled(false);
    EXPECT_FALSE(Loom::Current());
    int ran = 0;
    Loom::QueueOnMainThread([&] { ++ran; });
    std::thread([&] { Loom::QueueOnMainThread([&] { ++ran; }); }).join();
    player.Step(2);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(log.CountStartingWith("Loom: no dispatcher"), 2u);  // one from each thread
}

TEST_F(LoomTest, RunAsyncNeverRunsMoreThanEightAtOnce) {
    std::atomic<int> running{0}, peak{0}, done{0};
    std::thread feeder([&] {
        for (int i = 0; i < 40; ++i) {
            Loom::RunAsync([&] {
                int now = ++running;
                int p = peak.load();
                while (now > p && !peak.compare_exchange_weak(p, now)) {
                }
                std::this_thread::sleep_for(2ms);
                --running;
                ++done;
            });
        }
    });
    feeder.join();
    ASSERT_TRUE(WaitFor([&] { return done.load() == 40; }));
    EXPECT_LE(peak.load(), 8);
    EXPECT_GE(peak.load(), 2);
    EXPECT_TRUE(WaitFor([] { return Loom::numThreads.load() == 0; }));
}

TEST_F(LoomTest, TheNinthCallWaitsForAPlace) {
    std::atomic<bool> release{false};
    std::atomic<int> started{0};
    std::atomic<bool> ninthReturned{false};
    std::thread worker([&] {
        for (int i = 0; i < 8; ++i) {
            Loom::RunAsync([&] {
                ++started;
                while (!release.load()) std::this_thread::sleep_for(1ms);
            });
        }
        Loom::RunAsync([] {});
        ninthReturned = true;
    });
    ASSERT_TRUE(WaitFor([&] { return started.load() == 8; }));
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(ninthReturned.load());
    release = true;
    EXPECT_TRUE(WaitFor([&] { return ninthReturned.load(); }));
    worker.join();
}

TEST_F(LoomTest, ThrowingBackgroundActionStillFreesItsPlace) {
    for (int i = 0; i < 20; ++i) Loom::RunAsync([] { throw std::runtime_error("swallowed"); });
    Loom::RunAsync(nullptr);
    EXPECT_TRUE(WaitFor([] { return Loom::numThreads.load() == 0; }));
}

}  // namespace
}  // namespace angler
