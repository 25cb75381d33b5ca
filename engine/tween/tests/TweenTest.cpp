// Tween library: timing, callbacks, sequences, seeks, kills, recycling, safe mode and orientation.
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Player.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        Player::Reset();
        Tweens::ResetSettings();
        logId_ = Application::AddLogMessageReceived(
            [this](const std::string& m, const std::string&, LogType t) { log.push_back({t, m}); });
    }
    void TearDown() override {
        Application::RemoveLogMessageReceived(logId_);
        Tweens::ResetSettings();
        Player::Reset();
    }
    Ref<Transform> NewTransform(const char* name = "t") { return GameObject::Create(name)->transform(); }
    int Count(LogType type, const std::string& text) const {
        int n = 0;
        for (auto& [t, m] : log)
            if (t == type && m.find(text) != std::string::npos) ++n;
        return n;
    }
    std::vector<std::pair<LogType, std::string>> log;

private:
    int logId_ = 0;
};

std::vector<Vector3> Line(int n, float step) {
    std::vector<Vector3> pts;
    for (int i = 0; i < n; ++i) pts.push_back({step * i, 0, 0});
    return pts;
}

TEST_F(TweenTest, PathPlaysOnItsOwnFiresEveryWaypointAndEndsExactly) {
    auto t = NewTransform();
    auto pts = Line(5, 2.0f);  // 0, 2, 4, 6, 8 on a straight line: distance = 2 * index
    std::vector<std::string> events;
    Tween tw = Tweens::LocalPath(t, pts, 4.0f);
    tw.OnPlay([&] { events.push_back("play"); })
        .OnWaypointChange([&](int i) { events.push_back("wp" + std::to_string(i)); })
        .OnComplete([&] { events.push_back("complete"); })
        .OnKill([&] { events.push_back("kill"); });
    EXPECT_TRUE(tw.IsPlaying());
    Tweens::Update(0.5f);  // 1/8 of the path: position 1
    EXPECT_EQ(events, (std::vector<std::string>{"play", "wp0"}));
    EXPECT_NEAR(t->localPosition().x, 1.0f, 1e-4f);
    Tweens::Update(1.0f);  // position 3: waypoint 1 passed
    EXPECT_NEAR(t->localPosition().x, 3.0f, 1e-4f);
    EXPECT_EQ(events.back(), "wp1");
    Tweens::Update(10.0f);
    EXPECT_EQ(t->localPosition(), pts.back());
    EXPECT_EQ(events, (std::vector<std::string>{"play", "wp0", "wp1", "wp2", "wp3", "wp4", "complete", "kill"}));
    EXPECT_FALSE(tw.IsActive());
    EXPECT_EQ(Tweens::ActiveTweeners(), 0);
}

// The measuring use of a path: built paused, sent to each waypoint without playing, its time
// position read there (proportional to the curve length), never moved by updates.
TEST_F(TweenTest, PausedPathSentToWaypointsReadsTheirTimePositions) {
    auto t = NewTransform();
    std::vector<Vector3> pts{{0, 0, 0}, {1, 0, 0}, {3, 0, 0}};  // collinear: lengths 1 and 2
    Tween tw = Tweens::LocalPath(t, pts, 2.0f);
    tw.Pause().SetAutoKill(false);
    int played = 0;
    tw.OnPlay([&] { ++played; });
    tw.GotoWaypoint(1);
    EXPECT_EQ(tw.Position(), 2.0f / 3.0f);
    EXPECT_EQ(t->localPosition(), pts[1]);
    tw.GotoWaypoint(2);  // the end: completes, but stays readable without auto-kill
    EXPECT_EQ(tw.Position(), 2.0f);
    EXPECT_TRUE(tw.IsActive());
    EXPECT_EQ(tw.WaypointCount(), 3);
    tw.GotoWaypoint(1);
    Tweens::Update(0.5f);
    EXPECT_EQ(tw.Position(), 2.0f / 3.0f);
    EXPECT_FALSE(tw.IsPlaying());
    EXPECT_EQ(played, 0);
    EXPECT_EQ(Tweens::Kill(t), 1);
}

TEST_F(TweenTest, PathStartingElsewhereGetsTheStartAsWaypointZero) {
    auto t = NewTransform();
    t->SetLocalPosition({-1, 0, 0});
    auto pts = Line(3, 1.0f);
    Tween tw = Tweens::LocalPath(t, pts, 1.0f);
    tw.Goto(0.0f);
    EXPECT_EQ(tw.WaypointCount(), 4);
    auto same = NewTransform("same");
    Tween tw2 = Tweens::LocalPath(same, pts, 1.0f);
    tw2.Goto(0.0f);
    EXPECT_EQ(tw2.WaypointCount(), 3);
}

TEST_F(TweenTest, GotoForwardFiresPassedWaypointsBackwardRearms) {
    auto t = NewTransform();
    std::vector<int> reached;
    Tween tw = Tweens::LocalPath(t, Line(5, 1.0f), 4.0f).SetAutoKill(false);
    tw.OnWaypointChange([&](int i) { reached.push_back(i); }).Pause();
    tw.Goto(2.5f);
    EXPECT_EQ(reached, (std::vector<int>{0, 1, 2}));
    EXPECT_NEAR(t->localPosition().x, 2.5f, 1e-4f);
    reached.clear();
    tw.Goto(0.5f);  // back: nothing fires
    EXPECT_TRUE(reached.empty());
    tw.Goto(3.0f);  // forward again: 1, 2 and 3 fire once more
    EXPECT_EQ(reached, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(tw.IsPlaying());  // Goto keeps the play state
    reached.clear();
    tw.GotoWaypoint(4);
    EXPECT_EQ(reached, (std::vector<int>{4}));
    EXPECT_TRUE(tw.IsComplete());
    EXPECT_TRUE(tw.IsActive());  // auto-kill off
}

TEST_F(TweenTest, SequenceLayout) {
    auto t = NewTransform();
    Sequence s = Tweens::NewSequence();
    s.Append(Tweens::LocalMove(t, {1, 0, 0}, 2.0f));
    s.Join(Tweens::Scale(t, {2, 2, 2}, 1.0f));
    s.AppendInterval(1.0f);
    s.Append(Tweens::LocalMove(t, {0, 0, 0}, 1.0f).SetDelay(0.5f));
    s.Insert(0.25f, Tweens::LocalRotate(t, {0, 90, 0}, 0.5f, RotateMode::WorldAxisAdd));
    s.PrependInterval(1.0f);
    auto c = s.Children();
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].kind, TweenKind::LocalMove);
    EXPECT_EQ(c[0].start, 1.0f);
    EXPECT_EQ(c[1].kind, TweenKind::Scale);
    EXPECT_EQ(c[1].start, 1.0f);
    EXPECT_EQ(c[2].start, 1.0f + 3.5f);  // after the interval, moved by its delay
    EXPECT_EQ(c[3].kind, TweenKind::LocalRotate);
    EXPECT_EQ(c[3].start, 1.25f);
    EXPECT_EQ(c[3].value, Vector3(0, 90, 0));
    EXPECT_EQ(c[3].rotateMode, RotateMode::WorldAxisAdd);
    EXPECT_EQ(c[3].target, Ref<Object>(t));
    EXPECT_EQ(s.Duration(), 1.0f + 4.5f);
    EXPECT_EQ(Tweens::ActiveTweeners(), 4);
    EXPECT_EQ(Tweens::ActiveSequences(), 1);
}

TEST_F(TweenTest, WorldAxisAddRotationAddsAboutParentAxesBeforeTheStart) {
    auto t = NewTransform();
    Quaternion start = Quaternion::Euler(30, 0, 0);
    t->SetLocalRotation(start);
    Tween tw = Tweens::LocalRotate(t, {0, 90, 0}, 2.0f, RotateMode::WorldAxisAdd).SetEase(Ease::Linear);
    Tweens::Update(1.0f);
    Quaternion half = Quaternion::Euler(0, 45, 0) * start;
    EXPECT_LT(Quaternion::Angle(t->localRotation(), half), 1e-2f);
    Tweens::Update(1.0f);
    EXPECT_LT(Quaternion::Angle(t->localRotation(), Quaternion::Euler(0, 90, 0) * start), 1e-2f);
    EXPECT_FALSE(tw.IsActive());
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndPathsAreLinear) {
    float value = 0.0f;
    Tween tw = Tweens::To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 1.0f);
    EXPECT_EQ(tw.Duration(), 1.0f);
    Tweens::Update(0.5f);
    EXPECT_FLOAT_EQ(value, 7.5f);  // 1 - (1 - 0.5)^2
    Tween path = Tweens::LocalPath(NewTransform(), Line(2, 1.0f), 1.0f);
    auto s = Tweens::NewSequence();
    s.Append(path);
    EXPECT_EQ(s.Children()[0].ease, Ease::Linear);
    EXPECT_EQ(EaseValue(Ease::Unset, 0.5f), EaseValue(kDefaultEase, 0.5f));
}

TEST_F(TweenTest, SequenceChildrenStartWhenReachedAndRenderBackInReverse) {
    auto t = NewTransform();
    Sequence s = Tweens::NewSequence();
    s.Append(Tweens::LocalRotate(t, {0, 90, 0}, 1.0f, RotateMode::WorldAxisAdd).SetEase(Ease::Linear));
    s.Append(Tweens::LocalRotate(t, {0, 90, 0}, 1.0f, RotateMode::WorldAxisAdd).SetEase(Ease::Linear));
    s.SetAutoKill(false).Pause();
    s.Goto(2.0f);  // both steps start in turn: the second one starts from the first one's end
    EXPECT_LT(Quaternion::Angle(t->localRotation(), Quaternion::Euler(0, 180, 0)), 1e-2f);
    s.Goto(0.5f);  // back: second step back to its start, then the first to its middle
    EXPECT_LT(Quaternion::Angle(t->localRotation(), Quaternion::Euler(0, 45, 0)), 1e-2f);
    s.Goto(0.0f);
    EXPECT_LT(Quaternion::Angle(t->localRotation(), Quaternion::identity()), 1e-2f);
}

TEST_F(TweenTest, TimeScalesAndDelay) {
    float value = 0.0f;
    Tween tw = Tweens::To([&] { return value; }, [&](float v) { value = v; }, 8.0f, 8.0f)
                   .SetEase(Ease::Linear)
                   .SetDelay(1.0f)
                   .SetTimeScale(2.0f);
    Tweens::Update(0.25f);  // 0.5 s of the delay
    EXPECT_EQ(value, 0.0f);
    Tweens::Update(1.0f);  // rest of the delay (0.5) + 1.5 s
    EXPECT_FLOAT_EQ(tw.Position(), 1.5f);
    Tweens::timeScale = 0.5f;
    Tweens::Update(1.0f);  // 1 * 0.5 * 2
    EXPECT_FLOAT_EQ(tw.Position(), 2.5f);
    tw.SetTimeScale(-3.0f);  // never backwards
    Tweens::Update(1.0f);
    EXPECT_FLOAT_EQ(tw.Position(), 2.5f);
    tw.SetTimeScale(0.0f);
    Tweens::Update(1.0f);
    EXPECT_FLOAT_EQ(value, 2.5f);
}

TEST_F(TweenTest, OnPlayAgainAfterPauseAndPlay) {
    int plays = 0;
    Tween tw = Tweens::To([] { return 0.0f; }, [](float) {}, 1.0f, 10.0f).OnPlay([&] { ++plays; });
    Tweens::Update(0.1f);
    Tweens::Update(0.1f);
    EXPECT_EQ(plays, 1);
    tw.Pause();
    Tweens::Update(0.1f);
    EXPECT_FLOAT_EQ(tw.Position(), 0.2f);
    tw.Play();
    Tweens::Update(0.1f);
    EXPECT_EQ(plays, 2);
}

TEST_F(TweenTest, KillsCompleteOrNotAndByTarget) {
    auto a = NewTransform("a");
    auto b = NewTransform("b");
    int completes = 0, kills = 0;
    Tween ta = Tweens::LocalMove(a, {5, 0, 0}, 1.0f).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    Tween ta2 = Tweens::Scale(a, {2, 2, 2}, 1.0f);
    Tween tb = Tweens::LocalMove(b, {5, 0, 0}, 1.0f).OnComplete([&] { ++completes; });
    EXPECT_EQ(Tweens::TweensOf(a), 2);
    ta.Kill(true);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(a->localPosition(), Vector3(5, 0, 0));
    EXPECT_EQ(Tweens::Kill(a), 1);
    EXPECT_FALSE(ta2.IsActive());
    tb.Kill();
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(b->localPosition(), Vector3(0, 0, 0));
    ta.Kill();  // dead handle: nothing
    EXPECT_EQ(Tweens::ActiveTweeners(), 0);
}

TEST_F(TweenTest, CallbacksMayKillOrSeekTheirOwnTween) {
    auto t = NewTransform();
    std::vector<int> reached;
    Tween tw;
    bool sought = false;
    tw = Tweens::LocalPath(t, Line(5, 1.0f), 4.0f).SetAutoKill(false);
    tw.OnWaypointChange([&](int i) {
        reached.push_back(i);
        if (i == 1 && !sought) {  // seek back from inside the step
            sought = true;
            tw.Goto(0.5f);
        }
        if (i == 3) tw.Kill();
    });
    Tweens::Update(1.5f);  // reaches 0, 1 -> seek back to 0.5 (waypoint 2 not fired)
    EXPECT_EQ(reached, (std::vector<int>{0, 1}));
    EXPECT_NEAR(t->localPosition().x, 0.5f, 1e-4f);
    Tweens::Update(3.0f);  // 0.5 -> 3.5: waypoints 1 again, 2, 3 -> kill
    EXPECT_EQ(reached, (std::vector<int>{0, 1, 1, 2, 3}));
    EXPECT_FALSE(tw.IsActive());
    EXPECT_NEAR(t->localPosition().x, 3.5f, 1e-4f);
}

TEST_F(TweenTest, RecycledStorageNeverAnswersAnOldHandle) {
    Tween first = Tweens::To([] { return 0.0f; }, [](float) {}, 1.0f, 1.0f).SetRecyclable(true);
    first.Kill();
    Tweens::Update(0.0f);
    EXPECT_EQ(Tweens::PooledTweens(), 1);
    Tween second = Tweens::To([] { return 0.0f; }, [](float) {}, 1.0f, 2.0f);
    EXPECT_EQ(Tweens::PooledTweens(), 0);
    EXPECT_FALSE(first.IsActive());
    EXPECT_TRUE(second.IsActive());
    first.SetTimeScale(9.0f);
    EXPECT_EQ(second.TimeScale(), 1.0f);
    EXPECT_FALSE(second.IsRecyclable());  // reused storage starts with the defaults
    Tween plain = Tweens::To([] { return 0.0f; }, [](float) {}, 1.0f, 1.0f);
    plain.Kill();
    Tweens::Update(0.0f);
    EXPECT_EQ(Tweens::PooledTweens(), 0);
}

TEST_F(TweenTest, SafeModeDropsTweensOfDestroyedObjects) {
    auto root = NewTransform("root");
    auto view = NewTransform("view");
    int callbacks = 0;
    Tween rootTween = Tweens::LocalMove(root, {1, 1, 1}, 5.0f).OnComplete([&] { ++callbacks; }).OnKill([&] {
        ++callbacks;
    });
    Sequence s = Tweens::NewSequence();
    s.Append(Tweens::LocalMove(view, {1, 0, 0}, 1.0f));
    s.Join(Tweens::LocalMove(root, {0, 1, 0}, 1.0f));
    Tweens::Update(0.1f);
    Object::DestroyImmediate(root->gameObject());
    EXPECT_EQ(Tweens::TweensOnDestroyedObjects(), 2);
    Tweens::Update(0.1f);
    EXPECT_FALSE(rootTween.IsActive());
    EXPECT_EQ(callbacks, 0);
    EXPECT_TRUE(s.IsActive());  // the sequence goes on without its dead child
    EXPECT_EQ(s.Children().size(), 1u);
    EXPECT_EQ(Tweens::DroppedBySafeMode(), 2);
    EXPECT_EQ(Tweens::TweensOnDestroyedObjects(), 0);
    Tweens::Update(1.0f);
    EXPECT_EQ(view->localPosition(), Vector3(1, 0, 0));
}

TEST_F(TweenTest, CapacityGrowsWithAWarningUnlessErrorsOnly) {
    Tweens::SetTweensCapacity(2, 1);
    EXPECT_EQ(Tweens::TweenersCapacity(), 2);
    EXPECT_EQ(Tweens::SequencesCapacity(), 1);
    for (int i = 0; i < 3; ++i) Tweens::To([] { return 0.0f; }, [](float) {}, 1.0f, 1.0f);
    EXPECT_EQ(Count(LogType::Warning, "capacity raised"), 1);
    EXPECT_GE(Tweens::TweenersCapacity(), 3);
    Tweens::SetLogBehaviour(TweenLogBehaviour::ErrorsOnly);
    Tweens::NewSequence();
    Tweens::NewSequence();
    EXPECT_EQ(Count(LogType::Warning, "capacity raised"), 1);
    EXPECT_GE(Tweens::SequencesCapacity(), 2);
}

TEST_F(TweenTest, NestedTweensAreControlledBySequenceOnly) {
    auto t = NewTransform();
    Tween child = Tweens::LocalMove(t, {1, 0, 0}, 1.0f);
    Sequence s = Tweens::NewSequence();
    s.Append(child);
    EXPECT_TRUE(child.IsNested());
    child.Goto(1.0f);
    EXPECT_EQ(t->localPosition(), Vector3());
    EXPECT_EQ(Count(LogType::Error, "nested"), 1);
    s.Append(child);  // already nested
    s.Append(s);      // itself
    EXPECT_EQ(s.Children().size(), 1u);
    Tweens::Update(0.1f);
    Tween late = Tweens::LocalMove(t, {2, 0, 0}, 1.0f);
    s.Append(late);  // the sequence has started
    EXPECT_EQ(s.Children().size(), 1u);
    EXPECT_FALSE(late.IsNested());
}

TEST_F(TweenTest, MoveAndScale) {
    auto parent = NewTransform("parent");
    parent->SetLocalPosition({10, 0, 0});
    auto t = GameObject::Create("child", parent)->transform();
    Tweens::Move(t, {12, 0, 0}, 1.0f).SetEase(Ease::Linear);
    Tweens::Scale(t, {3, 3, 3}, 1.0f).SetEase(Ease::Linear);
    Tweens::Update(0.5f);
    EXPECT_NEAR(t->position().x, 11.0f, 1e-4f);
    EXPECT_NEAR(t->localScale().y, 2.0f, 1e-5f);
    Tweens::Update(0.5f);
    EXPECT_EQ(t->localPosition(), Vector3(2, 0, 0));
    EXPECT_EQ(t->localScale(), Vector3(3, 3, 3));
}

TEST_F(TweenTest, LookAtOrientation) {
    auto a = NewTransform("a");
    std::vector<Vector3> up{{0, 0, 0}, {0, 5, 0}, {0, 10, 0}};
    Tweens::LocalPath(a, up, 1.0f, PathMode::TopDown2D).SetLookAt(0.0001f);
    auto b = NewTransform("b");
    std::vector<Vector3> ahead{{0, 0, 0}, {5, 0, 0}, {10, 0, 0}};
    Tweens::LocalPath(b, ahead, 1.0f, PathMode::Full3D).SetLookAt(0.0001f);
    auto c = NewTransform("c");
    Tweens::LocalPath(c, ahead, 1.0f, PathMode::Full3D);  // no look-at: rotation untouched
    Tweens::Update(0.5f);
    EXPECT_LT(Quaternion::Angle(a->localRotation(), Quaternion::Euler(0, 0, 90)), 1e-2f);
    EXPECT_TRUE(Approximately(b->localRotation() * Vector3::forward(), Vector3(1, 0, 0), 1e-4f));
    EXPECT_TRUE(Approximately(b->localRotation() * Vector3::up(), Vector3(0, 1, 0), 1e-4f));
    EXPECT_EQ(c->localRotation(), Quaternion::identity());
    Tweens::Update(0.5f);  // at the very end the direction comes from behind
    EXPECT_TRUE(Approximately(b->localRotation() * Vector3::forward(), Vector3(1, 0, 0), 1e-4f));
}

// Records the transform's x at Update and at LateUpdate.
class Probe : public Component {
public:
    void Update() override { atUpdate = transform()->localPosition().x; }
    void LateUpdate() override { atLateUpdate = transform()->localPosition().x; }
    float atUpdate = -1, atLateUpdate = -1;
};

TEST_F(TweenTest, RunsInThePlayersTweenPhase) {
    Tweens::AttachTo(Player::Current());
    auto go = GameObject::Create("probe");
    auto probe = go->AddComponent<Probe>();
    Tweens::LocalMove(go->transform(), {1, 0, 0}, 1.0f).SetEase(Ease::Linear);
    Player::Current().Step(0.25);
    EXPECT_EQ(probe->atUpdate, 0.0f);
    EXPECT_NEAR(probe->atLateUpdate, 0.25f, 1e-5f);
    Player::Current().Step(0.25);
    EXPECT_NEAR(probe->atUpdate, 0.25f, 1e-5f);
    EXPECT_NEAR(probe->atLateUpdate, 0.5f, 1e-5f);
}


TEST_F(TweenTest, ThrowingCallbacksAreLoggedAndTheTweenGoesOn) {
    auto t = NewTransform();
    std::vector<int> reached;
    Tween tw = Tweens::LocalPath(t, Line(3, 1.0f), 2.0f);
    tw.OnPlay([] { throw std::runtime_error("play"); })
        .OnWaypointChange([&](int i) {
            reached.push_back(i);
            throw std::runtime_error("waypoint");
        })
        .OnComplete([] { throw std::runtime_error("complete"); });
    Tweens::Update(3.0f);
    EXPECT_EQ(reached, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(tw.IsActive());
    EXPECT_EQ(Count(LogType::Exception, "[Tween]"), 5);
    EXPECT_EQ(t->localPosition(), Vector3(2, 0, 0));
}

TEST_F(TweenTest, CompletingKillAndClearFromInsideACallback) {
    auto t = NewTransform();
    std::vector<std::string> events;
    Tween tw = Tweens::LocalPath(t, Line(4, 1.0f), 3.0f);
    tw.OnWaypointChange([&](int i) {
          events.push_back("wp" + std::to_string(i));
          if (i == 1) tw.Kill(true);  // finish at once, from inside the step
      })
        .OnComplete([&] { events.push_back("complete"); })
        .OnKill([&] { events.push_back("kill"); });
    Tweens::Update(1.5f);
    EXPECT_EQ(events, (std::vector<std::string>{"wp0", "wp1", "wp2", "wp3", "complete", "kill"}));
    EXPECT_EQ(t->localPosition(), Vector3(3, 0, 0));
    EXPECT_FALSE(tw.IsActive());

    // Clear from a callback drops everything, the running tween included, without more callbacks.
    int after = 0;
    Tween a = Tweens::To([] { return 0.0f; }, [](float) {}, 1.0f, 1.0f).OnPlay([] { Tweens::Clear(); });
    Tween b = Tweens::To([] { return 0.0f; }, [&](float) { ++after; }, 1.0f, 1.0f);
    Tweens::Update(0.1f);
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(b.IsActive());
    EXPECT_EQ(after, 0);
    EXPECT_EQ(Tweens::ActiveTweeners(), 0);
}

}  // namespace
}  // namespace engine
