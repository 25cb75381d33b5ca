// ReferencePool: counters, FIFO reuse, exact-type queues, strict check, threads.
#include "foundation/pool/ReferencePool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace angler {
namespace {

struct Task : IReference {
    int value = 0;
    void Clear() override { value = 0; }
};
struct SpecialTask : Task {};
struct Exploding : IReference {
    void Clear() override { throw std::runtime_error("boom"); }
};
// Its Clear() holds every releasing thread until each of them has been refused or is inside Clear()
// too, so concurrent releases of one object all overlap (no timing involved).
struct Rendezvous : IReference {
    static inline std::mutex mutex;
    static inline std::condition_variable cv;
    static inline int arrived = 0, expected = 0;
    static void Arrive() {
        std::unique_lock lock(mutex);
        ++arrived;
        cv.notify_all();
        // The bound only turns a lost thread into a failure instead of a hang.
        cv.wait_for(lock, std::chrono::seconds(30), [] { return arrived >= expected; });
    }
    void Clear() override { Arrive(); }
};
struct NotDefaultConstructible : IReference {
    explicit NotDefaultConstructible(int) {}
    void Clear() override {}
};

class ReferencePoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReferencePool::ClearAll();
        ReferencePool::SetEnableStrictCheck(false);
    }
    void TearDown() override {
        ReferencePool::ClearAll();
        ReferencePool::SetEnableStrictCheck(false);
    }
    static const ReferencePool::ReferenceCollection& C(const Type& t) { return ReferencePool::GetCollection(&t); }
};

TEST_F(ReferencePoolTest, FirstAcquireRegistersAndCreates) {
    auto t = ReferencePool::Acquire<Task>();
    ASSERT_TRUE(t);
    EXPECT_EQ(ReferencePool::Count(), 1);
    auto infos = ReferencePool::GetAllReferencePoolInfos();
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].type, &Type::Get<Task>());
    EXPECT_EQ(infos[0].UsingReferenceCount, 1);
    EXPECT_EQ(infos[0].AcquireReferenceCount, 1);
    EXPECT_EQ(infos[0].AddReferenceCount, 1);
    EXPECT_EQ(infos[0].ReleaseReferenceCount, 0);
    EXPECT_EQ(infos[0].RemoveReferenceCount, 0);
    EXPECT_EQ(infos[0].UnusedReferenceCount, 0);
}

TEST_F(ReferencePoolTest, ReleasedObjectsComeBackClearedOldestFirst) {
    auto a = ReferencePool::Acquire<Task>();
    auto b = ReferencePool::Acquire<Task>();
    a->value = 5;
    Task* pa = a.get();
    Task* pb = b.get();
    ReferencePool::Release(a);
    ReferencePool::Release(b);
    auto first = ReferencePool::Acquire<Task>();
    auto second = ReferencePool::Acquire<Task>();
    EXPECT_EQ(first.get(), pa);
    EXPECT_EQ(first->value, 0);
    EXPECT_EQ(second.get(), pb);
    const auto& c = C(Type::Get<Task>());
    EXPECT_EQ(c.AddReferenceCount(), 2);
    EXPECT_EQ(c.AcquireReferenceCount(), 4);
    EXPECT_EQ(c.UsingReferenceCount(), 2);
}

// The idle queue against a std::deque model while it wraps round its slots and grows mid-wrap:
// every acquire hands out the oldest idle object.
TEST_F(ReferencePoolTest, OldestFirstWhileTheQueueWrapsAndGrows) {
    std::deque<Task*> model;
    std::vector<std::shared_ptr<Task>> out;
    auto acquire = [&](int n) {
        for (int i = 0; i < n; ++i) {
            auto t = ReferencePool::Acquire<Task>();
            if (!model.empty()) {
                ASSERT_EQ(t.get(), model.front());
                model.pop_front();
            }
            out.push_back(std::move(t));
        }
    };
    auto release = [&](int n) {
        for (int i = 0; i < n && !out.empty(); ++i) {
            model.push_back(out.front().get());
            ReferencePool::Release(out.front());
            out.erase(out.begin());
        }
    };
    // (acquire, release) rounds: fill, wrap a few times, grow while wrapped, drain, refill.
    const std::pair<int, int> rounds[] = {{6, 6}, {3, 3}, {5, 5}, {4, 4}, {7, 2}, {0, 12}, {9, 0}, {0, 9}, {20, 20}};
    for (const auto& [a, r] : rounds) {
        acquire(a);
        release(r);
        ASSERT_EQ(C(Type::Get<Task>()).UnusedReferenceCount(), static_cast<int32_t>(model.size()));
    }
    acquire(static_cast<int>(model.size()));
    EXPECT_TRUE(model.empty());
}

TEST_F(ReferencePoolTest, DerivedTypesKeepTheirOwnQueue) {
    std::shared_ptr<IReference> special = std::make_shared<SpecialTask>();
    ReferencePool::Release(special);
    EXPECT_EQ(C(Type::Get<SpecialTask>()).UnusedReferenceCount(), 1);
    auto base = ReferencePool::Acquire<Task>();
    EXPECT_NE(base.get(), special.get());
    EXPECT_EQ(ReferencePool::Acquire<SpecialTask>().get(), special.get());
}

TEST_F(ReferencePoolTest, AddRemoveCounts) {
    ReferencePool::Add<Task>(3);
    ReferencePool::Remove<Task>(10);
    const auto& c = C(Type::Get<Task>());
    EXPECT_EQ(c.UnusedReferenceCount(), 0);
    EXPECT_EQ(c.AddReferenceCount(), 3);
    EXPECT_EQ(c.RemoveReferenceCount(), 3);
    ReferencePool::Add<Task>(0);
    ReferencePool::Add<Task>(-2);
    ReferencePool::Remove<Task>(-1);
    EXPECT_EQ(c.AddReferenceCount(), 1);
    EXPECT_EQ(c.RemoveReferenceCount(), 2);
    ReferencePool::Add<Task>(2);
    ReferencePool::RemoveAll<Task>();
    EXPECT_EQ(c.RemoveReferenceCount(), 4);
}

TEST_F(ReferencePoolTest, RuntimeTypeForm) {
    const Type* t = &Type::Get<Task>();
    auto r = ReferencePool::Acquire(t);
    ASSERT_TRUE(r);
    EXPECT_NE(dynamic_cast<Task*>(r.get()), nullptr);
    EXPECT_THROW(ReferencePool::Acquire(nullptr), std::invalid_argument);
    EXPECT_THROW(ReferencePool::Release(nullptr), std::invalid_argument);
    // Not creatable: the collection is registered and the counters already moved.
    const Type* bad = &Type::Get<NotDefaultConstructible>();
    EXPECT_THROW(ReferencePool::Acquire(bad), std::invalid_argument);
    EXPECT_EQ(C(*bad).AddReferenceCount(), 1);
    EXPECT_EQ(C(*bad).UsingReferenceCount(), 1);
}

TEST_F(ReferencePoolTest, ClearThatThrowsQueuesNothing) {
    std::shared_ptr<IReference> e = std::make_shared<Exploding>();
    EXPECT_THROW(ReferencePool::Release(e), std::runtime_error);
    const auto& c = C(Type::Get<Exploding>());
    EXPECT_EQ(c.UnusedReferenceCount(), 0);
    EXPECT_EQ(c.ReleaseReferenceCount(), 0);
}

TEST_F(ReferencePoolTest, StrictCheckRefusesADoubleRelease) {
    auto a = ReferencePool::Acquire<Task>();
    ReferencePool::Release(a);
    ReferencePool::Release(a);  // not detected without the strict check
    EXPECT_EQ(C(Type::Get<Task>()).UnusedReferenceCount(), 2);
    ReferencePool::ClearAll();

    ReferencePool::SetEnableStrictCheck(true);
    auto b = ReferencePool::Acquire<Task>();
    ReferencePool::Release(b);
    EXPECT_THROW(ReferencePool::Release(b), std::logic_error);
    const auto& c = C(Type::Get<Task>());
    EXPECT_EQ(c.UnusedReferenceCount(), 1);
    EXPECT_EQ(c.ReleaseReferenceCount(), 1);
    EXPECT_THROW(ReferencePool::Acquire(&Type::Get<NotDefaultConstructible>()), std::invalid_argument);
    EXPECT_EQ(C(Type::Get<NotDefaultConstructible>()).AcquireReferenceCount(), 0);
}

TEST_F(ReferencePoolTest, StrictCheckLetsOneOfManyConcurrentReleasesOfAnObjectThrough) {
    constexpr int kThreads = 8;
    ReferencePool::SetEnableStrictCheck(true);
    Rendezvous::arrived = 0;
    Rendezvous::expected = kThreads;
    std::shared_ptr<IReference> object = ReferencePool::Acquire<Rendezvous>();
    std::atomic<int> released{0}, refused{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            try {
                ReferencePool::Release(object);
                ++released;
            } catch (const std::logic_error&) {
                ++refused;
                Rendezvous::Arrive();
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(released.load(), 1);
    EXPECT_EQ(refused.load(), kThreads - 1);
    const auto& c = C(Type::Get<Rendezvous>());
    EXPECT_EQ(c.UnusedReferenceCount(), 1);
    EXPECT_EQ(c.ReleaseReferenceCount(), 1);
    EXPECT_EQ(c.UsingReferenceCount(), 0);
    // Claimed and queued once: the object comes back, and a new one after it.
    EXPECT_EQ(ReferencePool::Acquire<Rendezvous>(), object);
    EXPECT_NE(ReferencePool::Acquire<Rendezvous>(), object);
    // A Clear() that throws gives the claim up: the object is not taken for released.
    std::shared_ptr<IReference> e = std::make_shared<Exploding>();
    EXPECT_THROW(ReferencePool::Release(e), std::runtime_error);
    EXPECT_THROW(ReferencePool::Release(e), std::runtime_error);
}

TEST_F(ReferencePoolTest, ClearAllForgetsEverything) {
    auto out = ReferencePool::Acquire<Task>();
    ReferencePool::Add<Task>(2);
    ReferencePool::ClearAll();
    EXPECT_EQ(ReferencePool::Count(), 0);
    EXPECT_TRUE(ReferencePool::GetAllReferencePoolInfos().empty());
    ReferencePool::Release(out);
    EXPECT_EQ(C(Type::Get<Task>()).UsingReferenceCount(), -1);
}

TEST_F(ReferencePoolTest, ManyThreadsKeepCountsConsistent) {
    constexpr int kThreads = 8, kRounds = 2000;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([] {
            for (int r = 0; r < kRounds; ++r) {
                auto t = ReferencePool::Acquire<Task>();
                t->value = r;
                ReferencePool::Release(t);
            }
        });
    }
    for (auto& t : threads) t.join();
    const auto& c = C(Type::Get<Task>());
    EXPECT_EQ(c.UsingReferenceCount(), 0);
    EXPECT_EQ(c.AcquireReferenceCount(), kThreads * kRounds);
    EXPECT_EQ(c.ReleaseReferenceCount(), kThreads * kRounds);
    EXPECT_EQ(c.UnusedReferenceCount(), c.AddReferenceCount());
    EXPECT_LE(c.AddReferenceCount(), kThreads);
}

TEST_F(ReferencePoolTest, ClearAllWhileOtherThreadsUseThePool) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> users;
    for (int i = 0; i < 4; ++i) {
        users.emplace_back([&] {
            while (!stop.load()) {
                auto t = ReferencePool::Acquire<Task>();
                ReferencePool::Release(t);
                ReferencePool::Add<SpecialTask>(1);
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        ReferencePool::ClearAll();
        std::this_thread::yield();
    }
    stop = true;
    for (auto& t : users) t.join();
    ReferencePool::ClearAll();
    EXPECT_EQ(ReferencePool::Count(), 0);
}

}  // namespace
}  // namespace angler
