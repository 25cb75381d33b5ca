#include "engine/core/Player.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/tests/EngineTestSupport.h"

namespace engine {
namespace {

using test::LogCatcher;

void Note(std::string s) {
    test::NoteCall(std::move(s));
}

struct Probe : Component {
    bool destroySelfInUpdate = false;
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override {
        Note("Update");
        if (destroySelfInUpdate) Object::Destroy(gameObject());
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

class PlayerTest : public test::CallLogTest {};

Routine NoteAfter(NextFrame, const char* what) {
    co_await NextFrame{};
    Note(what);
}
Routine NoteAfterEndOfFrame() {
    co_await WaitForEndOfFrame{};
    Note("routine:eof");
}
Routine NoteAfterFixed() {
    co_await WaitForFixedUpdate{};
    Note("routine:fixed");
}

TEST_F(PlayerTest, OneFrameRunsEveryPhaseInTheDocumentedOrder) {
    auto go = GameObject::Create("probe");
    go->AddComponent<Probe>()->destroySelfInUpdate = true;
    StartRoutine(NoteAfter(NextFrame{}, "routine:next"));
    StartRoutine(NoteAfterEndOfFrame());
    StartRoutine(NoteAfterFixed());
    MainThreadDispatcher::Post([] { Note("dispatch"); });
    player().AddFrameHook(FramePhase::BeforeUpdate, [] { Note("hook:before"); });
    player().AddFrameHook(FramePhase::FixedStep, [] { Note("hook:fixed"); });
    player().AddFrameHook(FramePhase::AfterUpdate, [] { Note("hook:after"); });
    player().AddFrameHook(FramePhase::AfterLateUpdate, [] { Note("hook:afterLate"); });
    player().AddFrameHook(FramePhase::EndOfFrame, [] { Note("hook:eof"); });

    player().Step(0.02);  // exactly one fixed step

    std::vector<std::string> expected = {"dispatch",    "hook:before",   "Start",          "FixedUpdate",
                                         "hook:fixed",  "routine:fixed", "Update",         "routine:next",
                                         "hook:after",  "LateUpdate",    "hook:afterLate", "routine:eof",
                                         "hook:eof",    "OnDisable",     "OnDestroy"};
    EXPECT_EQ(log, expected);
}

struct Watcher : Component {
    Ref<Probe> target;
    bool sawAliveInLateUpdate = false;
    void LateUpdate() override { sawAliveInLateUpdate = target.alive(); }
};

TEST_F(PlayerTest, ComponentDestroyedInUpdateGoesAtTheEndOfTheFrameAndItsRefReadsNull) {
    auto go = GameObject::Create("a");
    auto probe = go->AddComponent<Probe>();
    auto watcher = GameObject::Create("b")->AddComponent<Watcher>();
    watcher->target = probe;
    player().Step(0.1);  // Start and a normal frame
    log.clear();

    player().AddFrameHook(FramePhase::EndOfFrame, [] { Note("hook:eof"); });
    probe->destroySelfInUpdate = true;
    int32_t id = probe.instanceId();
    EXPECT_NE(id, 0);
    player().Step(0.1);

    EXPECT_TRUE(watcher->sawAliveInLateUpdate);  // still there for the rest of the frame
    std::vector<std::string> expected = {"FixedUpdate", "FixedUpdate", "FixedUpdate", "FixedUpdate", "FixedUpdate",
                                         "Update", "LateUpdate", "hook:eof", "OnDisable", "OnDestroy"};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(probe);
    EXPECT_EQ(probe.get(), nullptr);
    EXPECT_EQ(probe.instanceId(), 0);
    EXPECT_FALSE(go);
    EXPECT_THROW((void)probe->gameObject(), MissingReferenceError);
}

struct Counter : Component {
    int updates = 0;
    bool throwInUpdate = false;
    void Update() override {
        ++updates;
        if (throwInUpdate) throw std::runtime_error("boom in update");
    }
};

TEST_F(PlayerTest, ExceptionInOneUpdateIsLoggedAndTheOthersStillRun) {
    LogCatcher logs;
    auto a = GameObject::Create("a")->AddComponent<Counter>();
    auto b = GameObject::Create("b")->AddComponent<Counter>();
    auto c = GameObject::Create("c")->AddComponent<Counter>();
    b->throwInUpdate = true;
    player().StepFrames(3, 0.1);
    EXPECT_EQ(a->updates, 3);
    EXPECT_EQ(b->updates, 3);
    EXPECT_EQ(c->updates, 3);
    EXPECT_EQ(logs.Count(LogType::Exception), 3u);
    EXPECT_TRUE(logs.Contains("Update"));
    EXPECT_TRUE(logs.Contains("boom in update"));
    EXPECT_TRUE(logs.Contains("'b'"));
}

TEST_F(PlayerTest, FixedStepsFollowScaledGameTime) {
    struct Fixed : Component {
        int steps = 0;
        void FixedUpdate() override { ++steps; }
    };
    auto f = GameObject::Create("f")->AddComponent<Fixed>();
    struct Case {
        double dt;
        float scale;
        int expectedTotal;
    };
    // fixedDeltaTime is 0.02: steps accumulate with game time and never run while the scale is 0.
    for (Case c : {Case{0.05, 1.0f, 2}, Case{0.05, 1.0f, 5}, Case{0.5, 0.0f, 5}, Case{0.04, 0.5f, 6}}) {
        Time::SetTimeScale(c.scale);
        player().Step(c.dt);
        EXPECT_EQ(f->steps, c.expectedTotal) << "dt " << c.dt << " scale " << c.scale;
    }
}

TEST_F(PlayerTest, FixedCatchUpIsCappedByMaximumDeltaTime) {
    struct Fixed : Component {
        int steps = 0;
        void FixedUpdate() override { ++steps; }
    };
    auto f = GameObject::Create("f")->AddComponent<Fixed>();
    Time::SetMaximumDeltaTime(0.1f);
    player().Step(10.0);
    EXPECT_EQ(f->steps, 5);
    player().Step(0.02);
    EXPECT_EQ(f->steps, 6);  // the dropped backlog does not come back
}

TEST_F(PlayerTest, TimeReportsScaledUnscaledRealAndFrameCount) {
    player().Step(0.5);
    Time::SetTimeScale(2.0f);
    player().Step(0.25);
    EXPECT_EQ(Time::frameCount(), 2);
    EXPECT_DOUBLE_EQ(Time::timeAsDouble(), 1.0);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.5f);
    EXPECT_DOUBLE_EQ(Time::unscaledTimeAsDouble(), 0.75);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.25f);
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartupAsDouble(), 0.75);
    Time::AdvanceRealtime(30.0);
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartupAsDouble(), 30.75);
    double fake = 5.0;
    Time::SetClock([&] { return fake; });
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartupAsDouble(), 5.0);
    fake = 7.5;
    player().Step(0.1);  // a custom clock does not follow the steps
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartupAsDouble(), 7.5);
    Player::Reset();
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartupAsDouble(), 0.0);
}

TEST_F(PlayerTest, TenStepsOfATenthReachExactlyOneSecond) {
    player().StepFrames(10, 0.1);
    EXPECT_EQ(Time::timeNanos(), 1'000'000'000);
}

TEST_F(PlayerTest, HooksAddedOrRemovedDuringAPhaseTakeEffectNextTime) {
    int a = 0, b = 0;
    int idA = 0;
    idA = player().AddFrameHook(FramePhase::AfterUpdate, [&] {
        ++a;
        player().AddFrameHook(FramePhase::AfterUpdate, [&] { ++b; });
        player().RemoveFrameHook(idA);
    });
    player().Step(0.1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    player().Step(0.1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_FALSE(player().RemoveFrameHook(idA));
}

TEST_F(PlayerTest, ThrowingHookIsLoggedAndTheFrameGoesOn) {
    LogCatcher logs;
    int after = 0;
    player().AddFrameHook(FramePhase::BeforeUpdate, [] { throw std::runtime_error("hook failed"); });
    player().AddFrameHook(FramePhase::BeforeUpdate, [&] { ++after; });
    auto c = GameObject::Create("c")->AddComponent<Counter>();
    player().Step(0.1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(c->updates, 1);
    EXPECT_TRUE(logs.Contains("hook failed"));
}

struct AppEvents : Component {
    std::vector<std::string> seen;
    void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
    void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
    void OnApplicationQuit() override { seen.push_back("quit"); }
};

TEST_F(PlayerTest, ApplicationEventsReachComponentsOfActiveObjects) {
    auto on = GameObject::Create("on")->AddComponent<AppEvents>();
    auto offGo = GameObject::Create("off");
    auto off = offGo->AddComponent<AppEvents>();
    offGo->SetActive(false);
    player().RaiseApplicationFocus(false);
    player().RaiseApplicationPause(true);
    player().RaiseApplicationPause(false);
    player().RaiseApplicationQuit();
    EXPECT_EQ(on->seen, (std::vector<std::string>{"blur", "pause", "resume", "quit"}));
    EXPECT_TRUE(off->seen.empty());
}

TEST_F(PlayerTest, ResetDestroysEverythingWithHooks) {
    auto go = GameObject::Create("x");
    auto p = go->AddComponent<Probe>();
    player().Step(0.02);
    log.clear();
    Player::Reset();
    EXPECT_EQ(log, (std::vector<std::string>{"OnDisable", "OnDestroy"}));
    EXPECT_FALSE(p);
    EXPECT_EQ(Player::LiveObjectCount(), 0u);
}

struct Quitter : Component {
    int frames = 0;
    void Update() override {
        if (++frames == 3) Application::Quit(7);
    }
};

TEST_F(PlayerTest, RunStepsUntilQuitThenShutsDown) {
    struct QuitNote : Component {
        void OnApplicationQuit() override { Note("quit"); }
        void OnDestroy() override { Note("destroyed"); }
    };
    auto q = GameObject::Create("q")->AddComponent<Quitter>();
    GameObject::Create("e")->AddComponent<QuitNote>();
    EXPECT_EQ(player().Run(1000.0), 7);
    EXPECT_EQ(log, (std::vector<std::string>{"quit", "destroyed"}));
    EXPECT_EQ(Time::frameCount(), 3);
    EXPECT_FALSE(q);  // everything went at shut-down
    EXPECT_FALSE(Application::isPlaying());
    int frames = 0;
    Player::Reset();
    Application::ResetQuit();
    EXPECT_EQ(player().Run(1000.0, [&] { return frames++ < 2; }), 0);
    EXPECT_EQ(Time::frameCount(), 2);
}

TEST_F(PlayerTest, HookExceptionsCarryWhereTheyHappened) {
    std::vector<std::string> traces;
    Debug::SetConsoleEnabled(false);
    int id = Application::AddLogMessageReceived(
        [&](const std::string&, const std::string& trace, LogType) { traces.push_back(trace); });
    auto c = GameObject::Create("thrower")->AddComponent<Counter>();
    c->throwInUpdate = true;
    player().Step(0.1);
    Application::RemoveLogMessageReceived(id);
    Debug::SetConsoleEnabled(true);
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_NE(traces[0].find("Counter.Update()"), std::string::npos);
    EXPECT_NE(traces[0].find("'thrower'"), std::string::npos);
}

TEST_F(PlayerTest, StepInsideAFrameIsRefused) {
    LogCatcher logs;
    player().AddFrameHook(FramePhase::AfterUpdate, [&] { player().Step(0.1); });
    player().Step(0.1);
    EXPECT_EQ(Time::frameCount(), 1);
    EXPECT_TRUE(logs.Contains("inside a frame"));
}

}  // namespace
}  // namespace engine
