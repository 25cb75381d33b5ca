// The path tool's preview: evening-out before playing, the paused start and Play, the re-seek
// every second, the drawing-count refusal, and the marker handshake on a stepped clock.
#include "presentation/fishing/FishingPlayback.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "presentation/fishing/FishingPlaybackMgr.h"
#include "presentation/fishing/FishingRuntime.h"
#include "testing/LogCapture.h"
#include "testing/SteppedPlayer.h"
#include "testing/TempDir.h"

namespace angler {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;
using test::LogCapture;

FishingDatasPtr Line(std::vector<float> xs) {
    auto p = std::make_shared<FishingDatas>();
    for (float x : xs) {
        FishingData d;
        d.WayPoint = {x, 0, 0};
        d.Duration = 1;
        p->Datas.push_back(d);
    }
    return p;
}

class FishingPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Tweens::ResetSettings();
        engine::Tweens::AttachTo(stepped.player());
        // Width * 0.5 / height = 1: the preview sees the authored x.
        FishingRuntime::SetScreenSizeSource([] { return engine::Vector2(2000, 1000); });
        fish = GameObject::Create("fish");
        GameObject::Create("FishView", fish->transform());
    }
    void TearDown() override {
        FishingRuntime::SetScreenSizeSource(nullptr);
        FishingPlaybackMgr::SetProjectRoot("");
        engine::Tweens::ResetSettings();
    }
    Ref<FishingPlayback> Preview(const FishingDatasPtr& path, bool tick = false) {
        auto pb = GameObject::Create("preview")->AddComponent<FishingPlayback>();
        pb->InitData(path, fish, false, false, true, tick);
        return pb;
    }
    test::SteppedPlayer stepped{0.05};
    Ref<GameObject> fish;
};

TEST_F(FishingPlaybackTest, EvensOutWaitsPausedAndPlaysThroughTheWaypoints) {
    LogCapture logs(LogCapture::Logs::SystemAndEngine);
    auto path = Line({0, 1, 3});
    auto pb = Preview(path);
    ASSERT_TRUE(pb->fishingPanel);
    EXPECT_EQ(path->Datas[0].Duration, 2.0f / 3.0f);  // evened out in place before the line is built
    EXPECT_FLOAT_EQ(path->Datas[1].Duration, 4.0f / 3.0f);
    ASSERT_TRUE(pb->Fish);
    EXPECT_TRUE(pb->Fish->gameObject()->activeSelf());
    EXPECT_EQ(pb->Fish->parent(), pb->transform());
    EXPECT_TRUE(pb->fishEvent.IsActive());
    EXPECT_FALSE(pb->fishEvent.IsPlaying());
    EXPECT_TRUE(logs.Contains("TICK:第0秒,鱼线位置, 0,0,1", LogCapture::From::Engine));
    stepped.StepSeconds(1.0);
    EXPECT_EQ(pb->Fish->localPosition(), Vector3(0, 0, 0));  // waits for Play

    pb->Play();
    stepped.Step();
    EXPECT_TRUE(pb->isPlaying);
    EXPECT_TRUE(logs.Contains("onPlay!!", LogCapture::From::Engine));
    stepped.StepSeconds(0.7);  // waypoint 1 at 2/3 s
    EXPECT_TRUE(logs.Contains("OnWaypointChange:   1", LogCapture::From::Engine));
    EXPECT_GT(pb->Fish->localPosition().x, 1.0f);
    stepped.StepSeconds(1.5);
    EXPECT_EQ(pb->Fish->localPosition(), Vector3(3, 0, 0));
    EXPECT_FALSE(pb->fishEvent.IsActive());
    EXPECT_TRUE(logs.Contains("结束:", LogCapture::From::Engine));
}

TEST_F(FishingPlaybackTest, AWaypointsAnimationIsCrossFadedToOnTheFishCopy) {
    auto swim = engine::Object::Create<engine::AnimationClip>("swim", 1.0f);
    auto turn = engine::Object::Create<engine::AnimationClip>("turn", 1.0f);
    auto controller = engine::Object::Create<engine::RuntimeAnimatorController>();
    controller->AddState("swim", swim);
    controller->AddState("turn", turn);
    auto body = GameObject::Create("body", fish->transform()->Find("FishView"));
    body->AddComponent<engine::Animator>()->SetRuntimeAnimatorController(controller);
    auto path = Line({0, 1, 3});
    path->Datas[1].AnimationName = "turn";
    auto pb = Preview(path);
    auto animator = pb->GetFish().animator;
    ASSERT_TRUE(animator);
    EXPECT_NE(animator, body->GetComponent<engine::Animator>());  // the copy's own
    pb->Play();
    stepped.StepSeconds(0.5);
    EXPECT_EQ(animator->currentStateName(), "swim");
    stepped.StepSeconds(0.3);  // waypoint 1 passed at 2/3 s: a fade of 0.2 s towards "turn"
    EXPECT_TRUE(animator->isInTransition());
    EXPECT_EQ(animator->nextStateName(), "turn");
    stepped.StepSeconds(0.3);
    EXPECT_EQ(animator->currentStateName(), "turn");
    EXPECT_TRUE(animator->isPlaying());
}

TEST_F(FishingPlaybackTest, TickRebuildsAndSeeksOneSecondFurtherEachSecond) {
    LogCapture logs(LogCapture::Logs::SystemAndEngine);
    auto pb = Preview(Line({0, 2, 4, 6}), /*tick=*/true);  // three segments of 1 s at 2 per second
    pb->Play();
    stepped.StepSeconds(1.02);
    EXPECT_TRUE(logs.Contains("TICK:第1秒,鱼线位置, 0,1,1", LogCapture::From::Engine));
    EXPECT_EQ(pb->dur, 1.0f);
    EXPECT_NEAR(pb->Fish->localPosition().x, 2.0f, 0.25f);  // sought to 1 s, then a frame or two on
    stepped.StepSeconds(1.0);
    EXPECT_TRUE(logs.Contains("TICK:第2秒,鱼线位置, 1,2,1", LogCapture::From::Engine));
    EXPECT_NEAR(pb->Fish->localPosition().x, 4.0f, 0.25f);
    EXPECT_EQ(engine::Tweens::ActiveSequences(), 1);  // each rebuild killed the one before
}

TEST_F(FishingPlaybackTest, RefusesPathsWithoutMatchingDrawingPoints) {
    LogCapture logs;
    auto pb = Preview(Line({0, 1}));  // two waypoints: no drawing points
    EXPECT_EQ(logs.CountContaining("catmullData's cnt != fishingData's cnt"), 1u);
    EXPECT_FALSE(pb->fishEvent.IsActive());
    auto none = GameObject::Create("none")->AddComponent<FishingPlayback>();
    none->InitData(nullptr, fish, false, false, false, false);
    EXPECT_EQ(logs.CountContaining("can't find tmpdata"), 1u);
    none->InitData(std::make_shared<FishingDatas>(), fish, false, false, false, false);
    EXPECT_EQ(logs.CountContaining("fishingDatas is empty!!!"), 1u);
}

TEST_F(FishingPlaybackTest, MarkersActHalfASecondAfterTheyAppearAndAreCleanedUp) {
    test::TempDir project("fishing-tool");
    FishingPlaybackMgr::SetProjectRoot(project.path());
    auto marker = [&](const char* rel) { return project.Join(rel); };
    project.WriteFile(FishingPlaybackMgr::AddNodeMeta_Path, "");
    project.WriteFile(FishingPlaybackMgr::RunNode_Path, "");
    project.WriteFile(FishingPlaybackMgr::RunNodeMeta_Path, "");
    project.WriteFile(FishingPlaybackMgr::FishingTempDatas_Path, "{}");

    auto pb = Preview(Line({0, 1, 3}));
    pb->gameObject()->SetActive(false);  // inactive previews are played too
    auto mgr = GameObject::Create("mgr")->AddComponent<FishingPlaybackMgr>();
    EXPECT_FALSE(std::filesystem::exists(marker(FishingPlaybackMgr::AddNodeMeta_Path)));  // first pass, at once
    stepped.StepSeconds(0.4);
    EXPECT_TRUE(std::filesystem::exists(marker(FishingPlaybackMgr::RunNode_Path)));
    EXPECT_TRUE(std::filesystem::exists(marker(FishingPlaybackMgr::RunNodeMeta_Path)));
    EXPECT_FALSE(pb->fishEvent.IsPlaying());
    stepped.StepSeconds(0.2);
    EXPECT_FALSE(std::filesystem::exists(marker(FishingPlaybackMgr::RunNode_Path)));
    EXPECT_FALSE(std::filesystem::exists(marker(FishingPlaybackMgr::RunNodeMeta_Path)));
    EXPECT_TRUE(pb->fishEvent.IsPlaying());

    // An "AddNode" written later is seen on the next frame and acknowledged half a second after.
    project.WriteFile(FishingPlaybackMgr::AddNode_Path, "");
    stepped.StepSeconds(0.3);
    EXPECT_TRUE(std::filesystem::exists(marker(FishingPlaybackMgr::AddNode_Path)));
    stepped.StepSeconds(0.3);
    EXPECT_FALSE(std::filesystem::exists(marker(FishingPlaybackMgr::AddNode_Path)));

    project.WriteFile(FishingPlaybackMgr::AddNode_Path, "");
    GameObject::Create("child", mgr->transform());
    engine::Object::DestroyImmediate(mgr->gameObject());
    EXPECT_FALSE(std::filesystem::exists(marker(FishingPlaybackMgr::FishingTempDatas_Path)));
    EXPECT_FALSE(std::filesystem::exists(marker(FishingPlaybackMgr::AddNode_Path)));
}

TEST_F(FishingPlaybackTest, NoWatchWhileTheApplicationIsNotPlaying) {
    test::TempDir project("fishing-tool");
    FishingPlaybackMgr::SetProjectRoot(project.path());
    project.WriteFile(FishingPlaybackMgr::RunNodeMeta_Path, "");
    engine::Application::SetPlaying(false);
    GameObject::Create("mgr")->AddComponent<FishingPlaybackMgr>();
    stepped.StepSeconds(1.0);
    engine::Application::SetPlaying(true);
    EXPECT_TRUE(project.Exists(FishingPlaybackMgr::RunNodeMeta_Path));
}

}  // namespace
}  // namespace angler
