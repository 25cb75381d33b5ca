// Swim-path player: Create's adjustments and rotation steps, the seek, stays, pause and speed,
// the event order over a whole path, kills and destruction, and the path cache's warm-up.
#include "presentation/fishing/FishingRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "shell/EnvHelper.h"
#include "testing/LogCapture.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

using engine::GameObject;
using engine::Object;
using engine::Ref;
using engine::Transform;
using engine::Tweens;
using engine::Vector3;
using test::LogCapture;

struct Wp {
    Wp(Vector3 p_, float duration_ = 1, float stay_ = 0, float velocity_ = 1, Vector3 rotation_ = {},
       Vector3 scale_ = {1, 1, 1}, std::string anim_ = {})
        : p(p_), duration(duration_), stay(stay_), velocity(velocity_), rotation(rotation_), scale(scale_),
          anim(std::move(anim_)) {}
    Vector3 p;
    float duration, stay, velocity;
    Vector3 rotation;
    Vector3 scale;
    std::string anim;
};

std::string PathJson(const std::vector<Wp>& wps, bool is3d = false) {
    auto v = [](Vector3 a) {
        return "{\"x\":" + std::to_string(a.x) + ",\"y\":" + std::to_string(a.y) + ",\"z\":" + std::to_string(a.z) +
               "}";
    };
    std::string s = "{\"ID\":1,\"Desc\":\"t\",\"Duration\":0,\"Is3D\":" + std::string(is3d ? "true" : "false") +
                    ",\"Datas\":[";
    for (size_t i = 0; i < wps.size(); ++i) {
        const Wp& w = wps[i];
        if (i) s += ",";
        s += "{\"WayPoint\":" + v(w.p) + ",\"Rotation\":" + v(w.rotation) + ",\"Scale\":" + v(w.scale) +
             ",\"Velocity\":" + std::to_string(w.velocity) + ",\"AnimationName\":\"" + w.anim +
             "\",\"Duration\":" + std::to_string(w.duration) + ",\"StaySec\":" + std::to_string(w.stay) + "}";
    }
    return s + "]}";
}

class FishingRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tweens::ResetSettings();
        Tweens::AttachTo(stepped.player());
        FishingRuntime::Clear();
        FishingRuntime::SetScreenSizeSource([] { return engine::Vector2(1920, 1080); });
    }
    void TearDown() override {
        FishingRuntime::Clear();
        FishingRuntime::SetScreenSizeSource(nullptr);
        FishingRuntime::SetPathSource(nullptr);
        EnvHelper::SetGameName("");
        Tweens::ResetSettings();
    }
    void AddPath(const std::string& key, const std::vector<Wp>& wps, bool is3d = false) {
        auto p = FishingDatas::ParseFrom(PathJson(wps, is3d));
        ASSERT_TRUE(p);
        FishingRuntime::DictFishingDatas()[key] = p;
    }
    Ref<GameObject> NewFish(const char* name = "fish") {
        auto root = GameObject::Create(name);
        GameObject::Create("FishView", root->transform());
        return root;
    }
    // Records every event as "name" or "name:arg".
    std::vector<std::string> Record(const Ref<FishingRuntime>& f) {
        for (const char* tag : {"OnPlay", "OnComplete", "OnScale", "OnAnim", "OnStayEnter", "OnStayExit", "OnDestroy"}) {
            f->RegisterEvent(tag, [this, tag](const std::string& arg) {
                events.push_back(arg.empty() ? std::string(tag) : std::string(tag) + ":" + arg);
            });
        }
        return events;
    }
    bool StepUntilEvent(const std::string& name, int maxFrames = 2000) {
        size_t before = events.size();
        return stepped.StepUntil(
            [&] {
                for (size_t i = before; i < events.size(); ++i)
                    if (events[i] == name) return true;
                return false;
            },
            maxFrames);
    }

    std::vector<std::string> events;  // outlives the player: its reset raises "OnDestroy"
    test::SteppedPlayer stepped{1.0 / 60.0};
};

// The seek table's path: (Duration, StaySec, Velocity) = (2, 1, 1), (4, 0, 2), (3, 0, 1).
std::vector<Wp> SeekPath() {
    return {{{0, 0, 0}, 2, 1, 1, {}, {1, 1, 1}, "idle"}, {{2, 0, 0}, 4, 0, 2, {}, {2, 2, 2}, ""},
            {{6, 0, 0}, 3, 0, 1, {}, {3, 3, 3}, "turn"}};
}

TEST_F(FishingRuntimeTest, CreateRefusals) {
    LogCapture log;
    EXPECT_FALSE(FishingRuntime::Create({}, "a.bytes"));
    EXPECT_TRUE(log.Contains("root is null"));

    auto bare = GameObject::Create("bare");
    EXPECT_FALSE(FishingRuntime::Create(bare, "a.bytes"));
    EXPECT_TRUE(log.Contains("bare:FishView isn't exists in root"));
    EXPECT_FALSE(bare->GetComponent<FishingRuntime>());

    AddPath("a.bytes", SeekPath());
    auto fish = NewFish();
    EXPECT_FALSE(FishingRuntime::Create(fish, "a"));  // cache keys carry ".bytes"
    EXPECT_TRUE(log.Contains("Cant Find FishingDatas a"));
    auto kept = fish->GetComponent<FishingRuntime>();
    ASSERT_TRUE(kept);  // the player stays on the root, without a path
    EXPECT_FALSE(kept->Datas);
    EXPECT_EQ(FishingRuntime::Create(fish, "a.bytes"), kept);
}

TEST_F(FishingRuntimeTest, CreateAdjustsAClone) {
    std::vector<Wp> wps{{{2, 3, 1}, 1, 0, 1, {}, {1, 1, 1}}, {{-4, -1, 0}, 1, 0, 1, {}, {1, 1, 1}}};
    AddPath("p.bytes", wps);
    const float aspect = (1920.0f * 0.5f) / 1080.0f;
    struct Case {
        bool lock, xrev, yrev;
        const char* fix;
        float scaleX, scaleY;
    };
    const Case cases[] = {
        {false, false, false, "", 1, 1},   {false, true, false, "", 1, 1},  {true, true, false, "", -1, 1},
        {false, false, true, "", 1, -1},   {false, false, true, "0,180,0", 1, 1}, {true, false, true, "", 1, 1},
    };
    for (const Case& c : cases) {
        auto fish = NewFish();
        auto f = FishingRuntime::Create(fish, "p.bytes", c.lock, Vector3(1, 0.5f, 0), c.xrev, c.yrev, c.fix);
        ASSERT_TRUE(f);
        const auto& d = f->Datas->Datas;
        for (size_t i = 0; i < wps.size(); ++i) {
            float x = wps[i].p.x + 1.0f;
            if (c.xrev) x = -x;
            float y = wps[i].p.y + 0.5f;
            if (c.yrev) y = -y;
            EXPECT_EQ(d[i].WayPoint.x, x * aspect);  // single precision, as computed
            EXPECT_EQ(d[i].WayPoint.y, y);
            EXPECT_EQ(d[i].WayPoint.z, wps[i].p.z);
            EXPECT_EQ(f->vectorArray[i], Vector3(x * aspect, y, wps[i].p.z));
            EXPECT_EQ(d[i].Scale.x, c.scaleX);
            EXPECT_EQ(d[i].Scale.y, c.scaleY);
        }
        EXPECT_EQ(fish->transform()->localPosition(), f->vectorArray[0]);
        Object::DestroyImmediate(fish);
    }
    // The cached path is untouched.
    EXPECT_EQ(FishingRuntime::DictFishingDatas()["p.bytes"]->Datas[0].WayPoint.x, 2.0f);
    EXPECT_EQ(2.0f * aspect, 2.0f * 960.0f / 1080.0f);
}

TEST_F(FishingRuntimeTest, AutoFixTurnsTheFishForLeftAndRightSegments) {
    AddPath("lr.bytes", {{{0, 0, 0}, 2}, {{-5, 0, 0}, 3}, {{3, 0, 0}, 1}});
    auto fish = NewFish();
    auto f = FishingRuntime::Create(fish, "lr.bytes", false, std::nullopt, false, false, "0,180,0");
    ASSERT_TRUE(f);
    const auto& d = f->Datas->Datas;
    EXPECT_TRUE(d[0].Rotation.Compare({0, 180, 0}));
    EXPECT_TRUE(d[1].Rotation.Compare({0, 180, 0}));
    EXPECT_TRUE(d[2].Rotation.Compare({0, -180, 0}));
    EXPECT_LT(engine::Quaternion::Angle(f->FishView->localRotation(), engine::Quaternion::Euler(0, 180, 0)), 1e-3f);
    auto steps = f->FishSeq.Children();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].kind, engine::TweenKind::LocalPath);
    EXPECT_EQ(steps[0].duration, 5.0f);
    EXPECT_EQ(steps[1].kind, engine::TweenKind::LocalRotate);
    EXPECT_EQ(steps[1].rotateMode, engine::RotateMode::WorldAxisAdd);
    EXPECT_EQ(steps[1].start, 2.0f);
    EXPECT_EQ(steps[1].duration, 3.0f);
    EXPECT_EQ(steps[1].value, Vector3(0, -180, 0));
    EXPECT_EQ(steps[1].target, Ref<engine::Object>(f->FishView));
}

TEST_F(FishingRuntimeTest, RotationStepsWithoutAndAgainstTheFix) {
    // Without a fix: the first segment always gets a step; later ones only when the rotation changes.
    AddPath("r.bytes", {{{0, 0, 0}, 1, 0, 1, {0, 0, 10}},
                        {{1, 0, 0}, 2, 0, 1, {0, 0, 10}},
                        {{2, 0, 0}, 3, 0, 1, {0, 0, 10}},
                        {{3, 0, 0}, 4, 0, 1, {5, 0, 0}},
                        {{2, 0, 0}, 1, 0, 1, {5, 0, 0}}});
    auto f = FishingRuntime::Create(NewFish(), "r.bytes");
    auto steps = f->FishSeq.Children();
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[1].start, 0.0f);
    EXPECT_EQ(steps[1].value, Vector3(0, 0, 10));
    EXPECT_EQ(steps[2].start, 3.0f);
    EXPECT_EQ(steps[2].value, Vector3(5, 0, 0));
    EXPECT_EQ(steps[2].duration, 3.0f);

    // With a fix, a waypoint whose rotation x is not 0 is left alone; the last (leftward) one is fixed.
    auto g = FishingRuntime::Create(NewFish("g"), "r.bytes", false, std::nullopt, false, false, "0,180");
    const auto& d = g->Datas->Datas;
    EXPECT_TRUE(d[3].Rotation.Compare({5, 0, 0}));
    EXPECT_TRUE(d[4].Rotation.Compare({5, 0, 0}));  // x is 5: not fixed
    EXPECT_TRUE(d[1].Rotation.Compare({0, 0, 10}));  // rightward, no left move yet: sign 0
    EXPECT_EQ(g->FishSeq.Children().size(), 3u);

    // Locked rotation: no steps and no look-at.
    auto fish = NewFish("locked");
    auto h = FishingRuntime::Create(fish, "r.bytes", true);
    EXPECT_EQ(h->FishSeq.Children().size(), 1u);
    stepped.Step(30);
    EXPECT_EQ(fish->transform()->localRotation(), engine::Quaternion::identity());
}

TEST_F(FishingRuntimeTest, SinglePointPathHasNoTimeNoStepsAndLeavesTheRoot) {
    AddPath("one.bytes", {{{7, 7, 0}, 3}});
    auto fish = NewFish();
    fish->transform()->SetLocalPosition({1, 2, 3});
    auto f = FishingRuntime::Create(fish, "one.bytes");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->FishSeq.Duration(), 0.0f);
    EXPECT_EQ(f->FishSeq.Children().size(), 1u);
    EXPECT_EQ(fish->transform()->localPosition(), Vector3(1, 2, 3));
}

TEST_F(FishingRuntimeTest, PathTweenSettingsFollowThePath) {
    AddPath("flat.bytes", {{{0, 0, 0}, 1}, {{0, 3, 0}, 1}});
    AddPath("deep.bytes", {{{0, 0, 0}, 1}, {{0, 0, 3}, 1}}, true);
    struct Case {
        const char* path;
        bool lock;
        engine::PathMode mode;
        float lookAhead;
    };
    const Case cases[] = {{"flat.bytes", false, engine::PathMode::TopDown2D, 0.0001f},
                          {"deep.bytes", false, engine::PathMode::Full3D, 0.0001f},
                          {"flat.bytes", true, engine::PathMode::TopDown2D, 0.0f}};
    for (const Case& c : cases) {
        auto f = FishingRuntime::Create(NewFish(), c.path, c.lock);
        auto path = f->FishSeq.Children().at(0);
        EXPECT_EQ(path.kind, engine::TweenKind::LocalPath);
        EXPECT_EQ(path.pathMode, c.mode) << c.path;
        EXPECT_EQ(path.lookAhead, c.lookAhead) << c.path;
        EXPECT_EQ(path.resolution, 10);
        EXPECT_EQ(path.ease, engine::Ease::Linear);
        EXPECT_EQ(path.points, f->vectorArray);
    }
    // Moving up the screen turns a flat fish about z; a 3D fish looks along its path.
    auto flat = NewFish("flat");
    FishingRuntime::Create(flat, "flat.bytes")->SetDuration(0.5f);
    auto deep = NewFish("deep");
    FishingRuntime::Create(deep, "deep.bytes")->SetDuration(0.5f);
    stepped.Step();
    EXPECT_LT(engine::Quaternion::Angle(flat->transform()->localRotation(), engine::Quaternion::Euler(0, 0, 90)),
              1e-2f);
    EXPECT_TRUE(engine::Approximately(deep->transform()->localRotation() * Vector3::forward(), Vector3(0, 0, 1),
                                      1e-3f));
}

TEST_F(FishingRuntimeTest, SeekTable) {
    AddPath("s.bytes", SeekPath());
    struct Case {
        float t;
        int index;
        float wait, position, timeScale;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {0.4f, 0, 0.6f, 0.0f, 0.0f, {"OnScale", "OnAnim:idle", "OnStayEnter"}},
        {2.5f, 0, 0.0f, 1.5f, 1.0f, {"OnScale", "OnAnim:idle"}},
        {4.0f, 1, 0.0f, 4.0f, 2.0f, {"OnScale"}},
        {20.0f, 0, 0.0f, 0.0f, 1.0f, {"OnScale", "OnAnim:idle"}},
    };
    for (const Case& c : cases) {
        events.clear();
        auto fish = NewFish();
        auto f = FishingRuntime::Create(fish, "s.bytes");
        Record(f);
        f->SetDuration(c.t);
        EXPECT_EQ(f->lineWayPoint.index, c.index) << c.t;
        EXPECT_FLOAT_EQ(f->lineWayPoint.wait, c.wait) << c.t;
        EXPECT_EQ(f->lineWayPoint.position, c.position) << c.t;
        EXPECT_EQ(f->FishSeq.Position(), c.position) << c.t;
        EXPECT_EQ(f->FishSeq.TimeScale(), c.timeScale) << c.t;
        EXPECT_TRUE(f->FishSeq.IsPlaying());
        EXPECT_TRUE(f->isPlaying);
        EXPECT_EQ(events, c.events) << c.t;
        float s = float(c.index + 1);
        EXPECT_EQ(f->FishView->localScale(), Vector3(s, s, s));
        Object::DestroyImmediate(fish);
    }
}

TEST_F(FishingRuntimeTest, StayFromSeekEndsAtTheSpeedThenInForce) {
    AddPath("s.bytes", SeekPath());
    auto f = FishingRuntime::Create(NewFish(), "s.bytes");
    Record(f);
    f->SetDuration(0.4f);
    f->SetSpeed(2.0f);  // during the stay: only the speed changes
    EXPECT_EQ(f->FishSeq.TimeScale(), 0.0f);
    stepped.Step(30);  // 0.5 s: still waiting
    EXPECT_EQ(f->FishSeq.Position(), 0.0f);
    ASSERT_TRUE(StepUntilEvent("OnStayExit", 60));
    EXPECT_EQ(f->FishSeq.TimeScale(), 2.0f);  // speed 2 x velocity 1
    EXPECT_FALSE(f->fishTimer);
}

TEST_F(FishingRuntimeTest, StayAtAWaypointRestoresTheScaleKeptWhenItBegan) {
    AddPath("w.bytes", {{{0, 0, 0}, 1}, {{1, 0, 0}, 1, 0.5f, 1}, {{2, 0, 0}, 1}});
    auto f = FishingRuntime::Create(NewFish(), "w.bytes");
    Record(f);
    f->SetDuration(0.0f);
    ASSERT_TRUE(StepUntilEvent("OnStayEnter", 120));
    EXPECT_EQ(f->FishSeq.TimeScale(), 0.0f);
    f->SetSpeed(3.0f);
    ASSERT_TRUE(StepUntilEvent("OnStayExit", 120));
    EXPECT_EQ(f->FishSeq.TimeScale(), 1.0f);  // kept at the stay's start, not 3
    f->SetSpeed(3.0f);
    EXPECT_EQ(f->FishSeq.TimeScale(), 3.0f);
}

TEST_F(FishingRuntimeTest, FirstPauseOfANewPlayerKeepsItsScale) {
    AddPath("s.bytes", SeekPath());
    auto f = FishingRuntime::Create(NewFish(), "s.bytes");
    f->SetDuration(4.0f);  // segment of velocity 2
    ASSERT_EQ(f->FishSeq.TimeScale(), 2.0f);
    EXPECT_FALSE(f->isPaused);
    f->Pause();
    EXPECT_EQ(f->FishSeq.TimeScale(), 0.0f);
    f->Pause();  // a second pause keeps the first one's scale
    f->Resume();
    EXPECT_EQ(f->FishSeq.TimeScale(), 2.0f);
    f->SetSpeed(1.5f);
    f->Pause();
    f->Resume();
    EXPECT_EQ(f->FishSeq.TimeScale(), 3.0f);
}

TEST_F(FishingRuntimeTest, PauseDuringAStayHoldsItsTimer) {
    AddPath("s.bytes", SeekPath());
    auto f = FishingRuntime::Create(NewFish(), "s.bytes");
    Record(f);
    f->SetDuration(0.0f);  // 1 s of stay
    stepped.Step(30);
    f->Pause();
    stepped.Step(120);  // 2 s paused: the stay does not end
    EXPECT_EQ(std::count(events.begin(), events.end(), "OnStayExit"), 0);
    f->Resume();
    EXPECT_EQ(f->FishSeq.TimeScale(), 0.0f);  // the stay's end restores the scale
    ASSERT_TRUE(StepUntilEvent("OnStayExit", 60));
    EXPECT_EQ(f->FishSeq.TimeScale(), 1.0f);
}

TEST_F(FishingRuntimeTest, EventOrderOverAWholePath) {
    AddPath("e.bytes", {{{0, 0, 0}, 1, 0, 1, {}, {1, 1, 1}, "swim"},
                        {{2, 0, 0}, 1, 1, 1, {}, {2, 2, 2}, ""},
                        {{4, 0, 0}, 1, 0, 1, {}, {1, 1, 1}, "fast"},
                        {{6, 0, 0}, 1, 0, 1, {}, {1, 1, 1}, "end"}});
    auto fish = NewFish();
    auto f = FishingRuntime::Create(fish, "e.bytes");
    Record(f);
    ASSERT_TRUE(StepUntilEvent("OnStayEnter", 200));  // plays by itself from the start
    f->Pause();
    stepped.Step(60);
    f->Resume();
    ASSERT_TRUE(StepUntilEvent("OnStayExit", 200));
    f->SetSpeed(2.0f);
    ASSERT_TRUE(StepUntilEvent("OnComplete", 200));
    std::vector<std::string> whole{"OnScale", "OnAnim:swim", "OnPlay", "OnScale", "OnStayEnter", "OnStayExit",
                                   "OnScale", "OnAnim:fast", "OnScale", "OnAnim:end", "OnComplete"};
    EXPECT_EQ(events, whole);
    EXPECT_FALSE(f->FishSeq.IsActive());

    // Again, killed mid-way, then destroyed.
    events.clear();
    auto g = FishingRuntime::Create(fish, "e.bytes");
    EXPECT_EQ(g, f);
    g->SetDuration(1.5f);  // half way into the second waypoint's stay
    ASSERT_TRUE(StepUntilEvent("OnStayExit", 200));
    g->Kill();
    stepped.Step(120);
    Object::Destroy(fish);
    stepped.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"OnScale", "OnStayEnter", "OnPlay", "OnStayExit", "OnDestroy"}));
}

TEST_F(FishingRuntimeTest, EventsReplaceAndUnregister) {
    AddPath("s.bytes", SeekPath());
    auto f = FishingRuntime::Create(NewFish(), "s.bytes");
    std::vector<int> calls;
    f->RegisterEvent("OnScale", [&](const std::string&) { calls.push_back(1); });
    f->RegisterEvent("OnScale", [&](const std::string&) { calls.push_back(2); });
    f->RegisterEvent("OnAnim", nullptr);
    f->DoEvent("OnScale");
    f->DoEvent("OnAnim", "x");  // null callback: nothing
    f->DoEvent("Unknown");
    f->UnRegisterEvent("OnScale");
    f->DoEvent("OnScale");
    EXPECT_EQ(calls, (std::vector<int>{2}));
}

TEST_F(FishingRuntimeTest, KillAndDestroyLeaveNoTween) {
    AddPath("s.bytes", SeekPath());
    auto fish = NewFish();
    auto f = FishingRuntime::Create(fish, "s.bytes");
    auto rootRef = fish->transform();
    Tweens::LocalMove(rootRef, {9, 9, 9}, 10.0f);   // a script's own tween of the root
    Tweens::Scale(f->FishView, {2, 2, 2}, 10.0f);  // and of the view
    auto first = f->FishSeq;
    auto again = FishingRuntime::Create(fish, "s.bytes");  // the second Create kills the first sequence
    EXPECT_FALSE(first.IsActive());
    EXPECT_TRUE(again->FishSeq.IsActive());
    f->SetDuration(0.5f);  // a stay is running
    ASSERT_TRUE(f->fishTimer);
    f->Kill();
    EXPECT_FALSE(f->FishSeq.IsActive());
    EXPECT_EQ(Tweens::TweensOf(rootRef), 0);
    EXPECT_EQ(Tweens::TweensOf(f->FishView), 0);
    EXPECT_FALSE(f->fishTimer->Alive());  // cancelled; the handle stays
    f->SetDuration(1.0f);                 // no sequence: nothing
    f->Pause();
    f->Resume();
    f->SetSpeed(2.0f);
    EXPECT_EQ(Tweens::ActiveSequences(), 0);

    auto g = FishingRuntime::Create(fish, "s.bytes");
    Tweens::Scale(g->FishView, {2, 2, 2}, 10.0f);
    g->SetDuration(0.1f);
    stepped.Step();
    Object::DestroyImmediate(fish);  // first line of defence: the component's own OnDestroy
    EXPECT_EQ(Tweens::ActiveSequences(), 0);
    EXPECT_EQ(Tweens::ActiveTweeners(), 0);
    EXPECT_EQ(Tweens::TweensOnDestroyedObjects(), 0);
    stepped.Step(3);
    EXPECT_EQ(Tweens::DroppedBySafeMode(), 0);
}

TEST_F(FishingRuntimeTest, NonPositiveVelocityWarnsAndNeverStays) {
    LogCapture log;
    AddPath("v.bytes", {{{0, 0, 0}, 1}, {{1, 0, 0}, 1, 2, 0}, {{2, 0, 0}, 1}});
    auto f = FishingRuntime::Create(NewFish(), "v.bytes");
    Record(f);
    EXPECT_EQ(log.CountContaining("waypoint 1 has velocity"), 1u);
    f->SetDuration(0.0f);
    stepped.Step(120);
    EXPECT_EQ(std::count(events.begin(), events.end(), "OnStayEnter"), 0);
    EXPECT_EQ(f->FishSeq.TimeScale(), 0.0f);  // it does not move on
    f->CalWayPoint(50.0f);
    EXPECT_EQ(f->lineWayPoint, (LineWayPoint{1, 0.0f, 1.0f, 0.0f}));
}

TEST_F(FishingRuntimeTest, ConvertStringToFloat) {
    EXPECT_TRUE(FishingRuntime::ConvertStringToFloat("").empty());
    EXPECT_EQ(FishingRuntime::ConvertStringToFloat("0,180,0"), (std::vector<float>{0, 180, 0}));
    EXPECT_EQ(FishingRuntime::ConvertStringToFloat(" -1.5 , +2"), (std::vector<float>{-1.5f, 2}));
    // Pieces lose any ASCII blank around them, as a number parse allows.
    EXPECT_EQ(FishingRuntime::ConvertStringToFloat("\t1\r\n,\v2\f"), (std::vector<float>{1, 2}));
    EXPECT_EQ(FishingRuntime::ConvertStringToFloat("1,2,3,4").size(), 4u);
    LogCapture log;
    EXPECT_TRUE(FishingRuntime::ConvertStringToFloat("1,x").empty());
    EXPECT_TRUE(FishingRuntime::ConvertStringToFloat("1,,2").empty());
    EXPECT_EQ(log.CountContaining("is not a list of numbers"), 2u);
}

// A path bundle of the test's own.
class FakeSource : public FishPathSource {
public:
    std::optional<std::vector<FishPathAsset>> assets;
    std::vector<std::string> calls;
    std::optional<std::vector<FishPathAsset>> LoadAllAssets(const std::string& bundle) override {
        calls.push_back("load " + bundle);
        return assets;
    }
    void UnloadAssets(const std::string& bundle) override { calls.push_back("unload " + bundle); }
    void UnloadBundle(const std::string& bundle) override { calls.push_back("release " + bundle); }
};

TEST_F(FishingRuntimeTest, WarmupFillsTheCacheOnce) {
    auto source = std::make_shared<FakeSource>();
    std::string good = PathJson(SeekPath());
    source->assets = std::vector<FishPathAsset>{{"a", true, good},
                                                {"bad", true, "{not json"},
                                                {"b", true, PathJson({{{1, 1, 1}, 2}, {{2, 2, 2}, 1}})},
                                                {"a", true, PathJson({{{9, 9, 9}, 1}})},
                                                {"pic", false, good},
                                                {"empty", true, ""},
                                                {"c", true, "[1]"}};
    FishingRuntime::SetPathSource(source);
    EnvHelper::SetGameName("deep");
    LogCapture log;
    FishingRuntime::Warmup();
    auto& cache = FishingRuntime::DictFishingDatas();
    EXPECT_EQ(cache.size(), 2u);
    ASSERT_TRUE(cache.count("a.bytes"));
    EXPECT_EQ(cache["a.bytes"]->Datas.size(), 3u);  // the first "a" stays
    EXPECT_TRUE(cache.count("b.bytes"));
    EXPECT_EQ(log.CountContaining("bad.bytes skipped"), 1u);
    EXPECT_EQ(log.CountContaining("c.bytes skipped"), 1u);
    EXPECT_EQ(log.CountContaining("fishline warmup finished, total:7 processed:2 duration:"), 1u);
    EXPECT_EQ(source->calls, (std::vector<std::string>{"load deep/res/fish_curve.bundle",
                                                       "unload deep/res/fish_curve.bundle",
                                                       "release deep/res/fish_curve.bundle"}));
    FishingRuntime::Warmup();  // filled: nothing loaded, nothing logged
    EXPECT_EQ(source->calls.size(), 3u);
    EXPECT_EQ(log.CountContaining("fishline warmup finished"), 1u);
    FishingRuntime::Clear();
    FishingRuntime::Warmup();
    EXPECT_EQ(source->calls.size(), 6u);
    EXPECT_EQ(cache.size(), 2u);
}

TEST_F(FishingRuntimeTest, WarmupOutsideBundleModeOrWithoutTheBundle) {
    auto source = std::make_shared<FakeSource>();
    FishingRuntime::SetPathSource(source);
    LogCapture log;
    FishingRuntime::Warmup();  // no list: no log line, nothing released
    EXPECT_EQ(source->calls, (std::vector<std::string>{"load wlt/res/fish_curve.bundle"}));
    EXPECT_EQ(log.CountContaining("fishline"), 0u);

    FishingRuntime::SetPathSource(nullptr);  // the default: no such bundle
    FishingRuntime::Warmup();
    EXPECT_TRUE(FishingRuntime::DictFishingDatas().empty());
    EXPECT_EQ(log.CountContaining("[加载] 加载的资源不存在 AbPath:wlt/res/fish_curve.bundle"), 1u);
    EXPECT_EQ(log.CountContaining("fishline warmup finished, total:0 processed:0"), 1u);
}

}  // namespace
}  // namespace angler
