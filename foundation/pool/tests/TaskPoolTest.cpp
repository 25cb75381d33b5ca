// TaskPool: queue order, collect-then-start within one step, start answers, removals, agents that
// leave with their helper, records.
#include "foundation/pool/TaskPool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/LogCapture.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

struct TestTask : TaskBase {
    std::string Description() const override { return "task " + std::to_string(SerialId()); }
};

struct HelperComponent : engine::Component {};

// Answers Start by the task's tag: "wait", "done", "fail", anything else keeps working.
class TagAgent : public ITaskAgent<TestTask> {
public:
    explicit TagAgent(engine::Ref<engine::Component> helper = {}) : helper_(std::move(helper)) {}
    std::shared_ptr<TestTask> Task() const override { return task_; }
    void Initialize() override { ++initialized; }
    void Update(float, float) override { ++updates; }
    void Shutdown() override { ++shutdowns; }
    StartTaskStatus Start(std::shared_ptr<TestTask> task) override {
        task_ = std::move(task);
        started.push_back(task_->SerialId());
        const std::string& tag = task_->Tag();
        if (tag == "wait") return StartTaskStatus::HasToWait;
        if (tag == "done") return StartTaskStatus::Done;
        if (tag == "fail") return StartTaskStatus::UnknownError;
        return StartTaskStatus::CanResume;
    }
    void Reset() override { task_.reset(); }
    engine::Ref<engine::Component> Helper() const override { return helper_; }

    int initialized = 0, updates = 0, shutdowns = 0;
    std::vector<int> started;

private:
    std::shared_ptr<TestTask> task_;
    engine::Ref<engine::Component> helper_;
};

class TaskPoolTest : public ::testing::Test {
protected:
    std::shared_ptr<TestTask> NewTask(int serial, std::string tag, int priority = TaskBase::DefaultPriority) {
        auto t = ReferencePool::Acquire<TestTask>();
        t->Initialize(serial, std::move(tag), priority, serial * 10);
        return t;
    }
    std::shared_ptr<TagAgent> NewAgent(engine::Ref<engine::Component> helper = {}) {
        auto a = std::make_shared<TagAgent>(std::move(helper));
        pool.AddAgent(a);
        return a;
    }
    static std::vector<int> Serials(const std::vector<TaskInfo>& infos) {
        std::vector<int> out;
        for (const auto& i : infos) out.push_back(i.SerialId());
        return out;
    }
    int Released() const { return ReferencePool::GetCollection(&Type::Get<TestTask>()).ReleaseReferenceCount(); }

    TaskPool<TestTask> pool;
    test::ResetScope reset;
};

TEST_F(TaskPoolTest, WaitingTasksAreOrderedByPriorityThenArrival) {
    pool.AddTask(NewTask(1, "a", 0));
    pool.AddTask(NewTask(2, "b", 5));
    pool.AddTask(NewTask(3, "c", 5));
    pool.AddTask(NewTask(4, "d", 1));
    auto infos = pool.GetAllTaskInfos();
    EXPECT_EQ(Serials(infos), (std::vector<int>{2, 3, 4, 1}));
    EXPECT_EQ(infos[0].Status(), TaskStatus::Todo);
    EXPECT_EQ(infos[0].Description(), "task 2");
    EXPECT_EQ(std::any_cast<int>(infos[0].UserData()), 20);
    EXPECT_EQ(Serials(pool.GetTaskInfos("c")), (std::vector<int>{3}));
}

TEST_F(TaskPoolTest, AStepCollectsDoneTasksBeforeStartingWaitingOnes) {
    auto agent = NewAgent();
    EXPECT_EQ(agent->initialized, 1);
    pool.AddTask(NewTask(1, "x"));
    pool.AddTask(NewTask(2, "x"));
    pool.Update(0.1f, 0.1f);
    EXPECT_EQ(agent->started, (std::vector<int>{1}));
    EXPECT_EQ(agent->updates, 0);  // started this step: stepped from the next one on
    pool.Update(0.1f, 0.1f);
    EXPECT_EQ(agent->updates, 1);

    agent->Task()->SetDone(true);
    EXPECT_EQ(pool.GetTaskInfo(1).Status(), TaskStatus::Done);  // done but not yet collected
    const int released = Released();
    pool.Update(0.1f, 0.1f);
    EXPECT_EQ(Released(), released + 1);
    EXPECT_FALSE(pool.GetTaskInfo(1).IsValid());
    EXPECT_EQ(agent->started, (std::vector<int>{1, 2}));  // the freed agent took the next task at once
    EXPECT_EQ(agent->updates, 1);
    EXPECT_EQ(pool.GetTaskInfo(2).Status(), TaskStatus::Doing);
}

TEST_F(TaskPoolTest, StartAnswersDecideWhereTheTaskAndAgentGo) {
    struct Case {
        const char* tag;
        bool released, stillWaiting;
    };
    for (const Case& c : {Case{"done", true, false}, Case{"fail", true, false}, Case{"wait", false, true},
                          Case{"go", false, false}}) {
        SCOPED_TRACE(c.tag);
        TaskPool<TestTask> p;
        auto agent = std::make_shared<TagAgent>();
        p.AddAgent(agent);
        p.AddTask(NewTask(1, c.tag, 9));
        p.AddTask(NewTask(2, "go"));
        const int released = Released();
        p.Update(0, 0);
        EXPECT_EQ(Released(), released + (c.released ? 1 : 0));
        EXPECT_EQ(p.GetTaskInfo(1).IsValid(), !c.released);
        EXPECT_EQ(p.GetTaskInfo(1).IsValid() && p.GetTaskInfo(1).Status() == TaskStatus::Todo, c.stillWaiting);
        // An agent refused by the first task is offered the next one in the same step.
        const bool agentFreed = std::string(c.tag) != "go";
        EXPECT_EQ(agent->started, (agentFreed ? std::vector<int>{1, 2} : std::vector<int>{1}));
        EXPECT_EQ(p.WorkingAgentCount(), 1);
        p.RemoveAllTasks();
    }
}

TEST_F(TaskPoolTest, RemovalsFreeTheirAgentsAndReleaseTheirTasks) {
    for (int i = 0; i < 3; ++i) NewAgent();
    for (int i = 1; i <= 5; ++i) pool.AddTask(NewTask(i, i % 2 ? "odd" : "even"));
    pool.Update(0, 0);
    ASSERT_EQ(pool.WorkingAgentCount(), 3);
    ASSERT_EQ(pool.WaitingTaskCount(), 2);
    EXPECT_EQ(pool.RemoveAllTasks(), 5);
    EXPECT_EQ(pool.FreeAgentCount(), 3);
    EXPECT_TRUE(pool.GetAllTaskInfos().empty());

    for (int i = 1; i <= 5; ++i) pool.AddTask(NewTask(i, i % 2 ? "odd" : "even"));
    pool.Update(0, 0);  // 1, 2, 3 working; 4, 5 waiting
    EXPECT_TRUE(pool.RemoveTask(5));
    EXPECT_TRUE(pool.RemoveTask(2));
    EXPECT_FALSE(pool.RemoveTask(2));
    EXPECT_EQ(pool.FreeAgentCount(), 1);
    EXPECT_EQ(pool.RemoveTasks("odd"), 2);  // 1 and 3, working
    EXPECT_EQ(Serials(pool.GetAllTaskInfos()), (std::vector<int>{4}));
    EXPECT_EQ(pool.FreeAgentCount(), 3);

    pool.Shutdown();
    EXPECT_EQ(pool.TotalAgentCount(), 0);
    EXPECT_EQ(pool.WaitingTaskCount(), 0);
}

TEST_F(TaskPoolTest, AgentsOfARemovedHelperLeave) {
    test::SteppedPlayer player;
    auto helperOf = [](const char* name) {
        return engine::Ref<engine::Component>(engine::GameObject::Create(name)->AddComponent<HelperComponent>());
    };
    auto busyHelper = helperOf("busy"), idleHelper = helperOf("idle");
    auto busy = NewAgent(busyHelper);
    pool.AddTask(NewTask(1, "x"));
    pool.Update(0, 0);
    auto idle = NewAgent(idleHelper);
    ASSERT_EQ(busy->started, (std::vector<int>{1}));

    // Removals name the helper through a fresh agent around it.
    pool.RemoveAgent(std::make_shared<TagAgent>(busyHelper));
    pool.RemoveAgent(std::make_shared<TagAgent>(idleHelper));
    EXPECT_EQ(pool.TotalAgentCount(), 1);  // the free one left at once
    EXPECT_EQ(pool.RemovingAgentCount(), 1);
    pool.AddTask(NewTask(2, "x"));
    pool.Update(0, 0);
    EXPECT_TRUE(idle->started.empty());  // it never takes another task

    busy->Task()->SetDone(true);
    pool.Update(0, 0);
    EXPECT_EQ(pool.TotalAgentCount(), 0);
    EXPECT_EQ(pool.RemovingAgentCount(), 0);
    EXPECT_EQ(busy->shutdowns, 0);  // leaving is not a shut-down
    EXPECT_EQ(pool.GetTaskInfo(2).Status(), TaskStatus::Todo);
}

TEST_F(TaskPoolTest, PausedPoolsDoNotStepButStillTakeAndDropTasks) {
    auto agent = NewAgent();
    pool.SetPaused(true);
    pool.AddTask(NewTask(1, "x"));
    pool.AddTask(NewTask(2, "x"));
    pool.Update(1, 1);
    EXPECT_TRUE(agent->started.empty());
    EXPECT_TRUE(pool.RemoveTask(2));
    pool.SetPaused(false);
    pool.Update(1, 1);
    EXPECT_EQ(agent->started, (std::vector<int>{1}));
}

TEST_F(TaskPoolTest, BadArgumentsAreReportedAndRecordsOfUnknownTasksAreEmpty) {
    test::LogCapture log;
    EXPECT_THROW(pool.AddAgent(nullptr), std::invalid_argument);
    pool.RemoveAgent(nullptr);
    EXPECT_EQ(log.CountStartingWith("AddAgent Task agent is invalid."), 1u);
    EXPECT_EQ(log.CountStartingWith("RemoveAgent Task agent is invalid."), 1u);
    EXPECT_EQ(pool.TotalAgentCount(), 0);
    EXPECT_EQ(pool.RemovingAgentCount(), 0);
    try {
        pool.GetAllTaskInfos(nullptr);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Results is invalid.");
    }
    EXPECT_THROW(pool.GetTaskInfos("x", nullptr), std::invalid_argument);
    std::vector<TaskInfo> results(3);
    pool.GetAllTaskInfos(&results);
    EXPECT_TRUE(results.empty());

    TaskInfo missing = pool.GetTaskInfo(42);
    EXPECT_FALSE(missing.IsValid());
    EXPECT_TRUE(missing.Copy().IsValid());
}

}  // namespace
}  // namespace angler
