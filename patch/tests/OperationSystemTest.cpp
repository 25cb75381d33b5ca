// Tests of the operation scheduler, the operation base and the message bus.
#include <gtest/gtest.h>

#include "engine/core/Player.h"
#include "patch/EventManager.h"
#include "patch/OperationSystem.h"

namespace angler {
namespace {

int64_t g_now = 0;

struct StepOp : InitializationOperation {
    int starts = 0, updates = 0;
    int finishAfter = -1;  // updates until Succeed; -1 never
    int64_t cost = 0;      // clock advance per update
    std::vector<int>* order = nullptr;
    int tag = 0;
    void Start() override { ++starts; }
    void Update() override {
        ++updates;
        g_now += cost;
        if (order) order->push_back(tag);
        if (finishAfter >= 0 && updates >= finishAfter) Status = EOperationStatus::Succeed;
    }
};

class OperationSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_now = 0;
        OperationSystem::SetClock([] { return g_now; });
        OperationSystem::DestroyAll();
        OperationSystem::Initialize(30);
    }
    void TearDown() override {
        OperationSystem::DestroyAll();
        OperationSystem::SetClock({});
    }
};

TEST_F(OperationSystemTest, NewestFirstUnderBudget) {
    std::vector<int> order;
    std::vector<std::shared_ptr<StepOp>> ops;
    for (int i = 0; i < 3; ++i) {
        auto op = std::make_shared<StepOp>();
        op->order = &order;
        op->tag = i;
        op->cost = 20;
        OperationSystem::StartOperaiton(op);
        EXPECT_EQ(op->starts, 1);
        ops.push_back(op);
    }
    OperationSystem::Update();  // 2 runs (20 ms), 1 runs (40 ms), then the budget is spent
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    EXPECT_EQ(ops[0]->updates, 0);
}

TEST_F(OperationSystemTest, ZeroBudgetStepsNothing) {
    OperationSystem::SetMaxTimeSlice(0);
    auto op = std::make_shared<StepOp>();
    OperationSystem::StartOperaiton(op);
    OperationSystem::Update();
    EXPECT_EQ(op->updates, 0);
}

TEST_F(OperationSystemTest, FinishInFirstUpdateRunsCallbacksInsideTheStep) {
    auto op = std::make_shared<StepOp>();
    op->finishAfter = 1;
    std::vector<std::string> seen;
    op->AddCompleted([&](AsyncOperationBase& o) { seen.push_back("a" + std::to_string(o.Progress)); });
    op->AddCompleted([&](AsyncOperationBase&) { seen.push_back("b"); });
    auto task = op->Task();
    OperationSystem::StartOperaiton(op);
    OperationSystem::Update();
    EXPECT_EQ(OperationSystem::Count(), 0u);
    EXPECT_EQ(seen, (std::vector<std::string>{"a1.000000", "b"}));
    EXPECT_TRUE(task.IsCompleted());
    // Added after done: called at once, not kept.
    int late = 0;
    EXPECT_EQ(op->AddCompleted([&](AsyncOperationBase&) { ++late; }), 0);
    EXPECT_EQ(late, 1);
    EXPECT_EQ(op->CompletedCount(), 2u);
}

TEST_F(OperationSystemTest, AbortIsNotDone) {
    auto op = std::make_shared<StepOp>();
    OperationSystem::StartOperaiton(op);
    op->Status = EOperationStatus::Abort;
    int called = 0;
    EXPECT_GT(op->AddCompleted([&](AsyncOperationBase&) { ++called; }), 0);
    OperationSystem::Update();
    EXPECT_EQ(called, 0);
    EXPECT_EQ(OperationSystem::Count(), 1u);
}

TEST_F(OperationSystemTest, ClearFromACallbackEndsTheStep) {
    auto a = std::make_shared<StepOp>();
    auto b = std::make_shared<StepOp>();
    b->finishAfter = 1;
    b->AddCompleted([](AsyncOperationBase&) { OperationSystem::Clear(); });
    OperationSystem::StartOperaiton(a);
    OperationSystem::StartOperaiton(b);
    OperationSystem::Update();
    EXPECT_EQ(a->updates, 0);
    EXPECT_EQ(OperationSystem::Count(), 0u);
}

TEST_F(OperationSystemTest, AfterDestroyAllUpdateDoesNothingButStartStillStarts) {
    OperationSystem::DestroyAll();
    auto op = std::make_shared<StepOp>();
    OperationSystem::StartOperaiton(op);
    EXPECT_EQ(op->starts, 1);
    OperationSystem::Update();
    EXPECT_EQ(op->updates, 0);
}

TEST_F(OperationSystemTest, TaskAdapterFaultsWithTheError) {
    EXPECT_THROW(AsyncOperationBaseExtensions::ToTask(nullptr), std::invalid_argument);
    auto op = std::make_shared<StepOp>();
    auto t = AsyncOperationBaseExtensions::ToTask(op);
    OperationSystem::StartOperaiton(op);
    op->Status = EOperationStatus::Failed;
    op->Error = "boom";
    OperationSystem::Update();
    ASSERT_TRUE(t.IsFaulted());
    try {
        t.GetResult();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "boom");
    }
    EXPECT_EQ(op->CompletedCount(), 0u);  // the adapter unregistered itself
}

struct MsgA : IEventMessage {
    int value = 0;
};
struct MsgB : IEventMessage {};

TEST(EventManager, DeliveryOrderDuplicatesAndSelfRemoval) {
    EventManager::ClearListeners();
    std::vector<int> order;
    EventCallback first = MakeEventCallback([&](IEventMessage&) { order.push_back(1); });
    EventCallback second;
    second = MakeEventCallback([&](IEventMessage&) {
        order.push_back(2);
        EventManager::RemoveListener<MsgA>(second);
    });
    EventManager::AddListener<MsgA>(first);
    EventManager::AddListener<MsgA>(first);  // ignored
    EventManager::AddListener<MsgA>(second);
    MsgA m;
    EventManager::SendMessage(m);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    EXPECT_EQ(EventManager::GetAllListenerCount(), 1);
    MsgB b;
    EventManager::SendMessage(b);  // nobody listens: nothing
    EventManager::ClearListeners();
    EXPECT_EQ(EventManager::GetAllListenerCount(), 0);
}

TEST(EventManager, PostedMessageWaitsForALaterFrame) {
    engine::Player::Reset();
    EventManager::ClearListeners();
    int got = 0;
    auto cb = MakeEventCallback([&](IEventMessage&) { ++got; });
    EventManager::AddListener<MsgA>(cb);
    EventManager::PostMessage(std::make_shared<MsgA>());
    EventManager::Update();
    EXPECT_EQ(got, 0);
    engine::Player::Current().Step(0.02);
    EventManager::Update();
    EXPECT_EQ(got, 1);
    EXPECT_EQ(EventManager::PostedCount(), 0u);
    EventManager::ClearListeners();
}

TEST(EventGroup, DuplicateWarnsAndRemoveAllUnregisters) {
    EventManager::ClearListeners();
    EventGroup group;
    auto cb = MakeEventCallback([](IEventMessage&) {});
    group.AddListener<MsgA>(cb);
    group.AddListener<MsgA>(cb);
    group.AddListener<MsgB>(cb);
    EXPECT_EQ(group.Count(), 2u);
    EXPECT_EQ(EventManager::GetAllListenerCount(), 2);
    group.RemoveAllListener();
    EXPECT_EQ(EventManager::GetAllListenerCount(), 0);
    EXPECT_EQ(group.Count(), 0u);
}

}  // namespace
}  // namespace angler
