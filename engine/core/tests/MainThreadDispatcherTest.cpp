#include "engine/core/MainThreadDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/Player.h"
#include "engine/core/tests/EngineTestSupport.h"

namespace engine {
namespace {

using test::EngineTest;

class MainThreadDispatcherTest : public EngineTest {};

// Bounded wait for another thread to reach a point (never a timing assertion).
bool WaitFor(const std::function<bool()>& pred) {
    for (int i = 0; i < 5000; ++i) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pred();
}

TEST_F(MainThreadDispatcherTest, PostedActionsRunOnTheMainThreadInTheNextFrame) {
    std::thread::id ranOn;
    std::thread worker([&] { MainThreadDispatcher::Post([&] { ranOn = std::this_thread::get_id(); }); });
    worker.join();
    EXPECT_EQ(MainThreadDispatcher::pendingCount(), 1u);
    player().Step(0.1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(MainThreadDispatcher::pendingCount(), 0u);
}

TEST_F(MainThreadDispatcherTest, ActionsPostedWhileDrainingWaitForTheNextFrame) {
    int outer = 0, inner = 0;
    MainThreadDispatcher::Post([&] {
        ++outer;
        MainThreadDispatcher::Post([&] { ++inner; });
    });
    player().Step(0.1);
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 0);
    player().Step(0.1);
    EXPECT_EQ(inner, 1);
}

TEST_F(MainThreadDispatcherTest, WorkerSendCompletesWhenTheMainThreadStepsAFrame) {
    std::atomic<bool> returned{false};
    bool result = false;
    std::thread::id ranOn;
    std::thread worker([&] {
        result = MainThreadDispatcher::Send([&] { ranOn = std::this_thread::get_id(); });
        returned = true;
    });
    ASSERT_TRUE(WaitFor([] { return MainThreadDispatcher::pendingCount() == 1; }));
    EXPECT_FALSE(returned.load());  // blocked until the main thread runs it
    player().Step(0.1);
    worker.join();
    EXPECT_TRUE(returned.load());
    EXPECT_TRUE(result);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(MainThreadDispatcherTest, BlockedSendIsReleasedAtShutDown) {
    for (bool viaShutdown : {true, false}) {
        std::atomic<int> result{-1};
        bool ran = false;
        std::thread worker([&] { result = MainThreadDispatcher::Send([&] { ran = true; }) ? 1 : 0; });
        ASSERT_TRUE(WaitFor([] { return MainThreadDispatcher::pendingCount() == 1; }));
        if (viaShutdown) {
            player().Shutdown();
        } else {
            Player::Reset();
        }
        worker.join();
        EXPECT_EQ(result.load(), 0);
        EXPECT_FALSE(ran);
        Player::Reset();
    }
}

TEST_F(MainThreadDispatcherTest, AfterShutDownNewWorkIsRefusedUntilRestart) {
    MainThreadDispatcher::Shutdown();
    bool sent = true;
    std::thread([&] { sent = MainThreadDispatcher::Send([] {}); }).join();
    EXPECT_FALSE(sent);
    EXPECT_FALSE(MainThreadDispatcher::Post([] {}));
    MainThreadDispatcher::Restart();
    EXPECT_TRUE(MainThreadDispatcher::Post([] {}));
}

TEST_F(MainThreadDispatcherTest, SendFromTheMainThreadRunsAtOnceAndThrowingActionsAreLogged) {
    test::LogCatcher logs;
    bool ran = false;
    EXPECT_TRUE(MainThreadDispatcher::Send([&] { ran = true; }));
    EXPECT_TRUE(ran);
    MainThreadDispatcher::Post([] { throw std::runtime_error("action broke"); });
    int later = 0;
    MainThreadDispatcher::Post([&] { ++later; });
    player().Step(0.1);
    EXPECT_EQ(later, 1);
    EXPECT_TRUE(logs.Contains("action broke"));
}

}  // namespace
}  // namespace engine
