#include "timeline/TimeDilation.h"

#include <gtest/gtest.h>

#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"
#include "timeline/TimelineReset.h"
#include "timeline/tests/TimelineRig.h"

namespace angler {
namespace {

class TimeDilationTest : public ::testing::Test {
protected:
    engine::Ref<TimeDilation> Dilation(const std::string& name, float scale) {
        auto go = engine::GameObject::Create(name);
        auto d = go->AddComponent<TimeDilation>();
        d->Scale = scale;
        rig.director->SetReferenceValue(name, engine::Ref<engine::Object>(go));  // the object: its component
        return d;
    }
    double Speed() const { return rig.director->playableGraph()->GetRootPlayable(0).GetSpeed(); }

    test::SteppedPlayer player{0.25};
    test::ResetScope reset{&ResetTimelineForTests};
    test::TimelineRig rig;
};

TEST_F(TimeDilationTest, TheWeightsBlendTheScalesIntoTheTimelineSpeed) {
    auto track = rig.AddTrack<TimeDilationTrack>("dilation");
    // [0, 2) easing out over its last second, [1, 3) easing in over its first: at 1.25 the weights
    // are 0.75 and 0.25.
    auto [slowClip, slow] = rig.AddClip<TimeDilationClip>(track, 0, 2);
    slowClip->easeOutDuration = 1;
    slow->Dilation.exposedName = "half";
    auto [fastClip, fast] = rig.AddClip<TimeDilationClip>(track, 1, 2);
    fastClip->easeInDuration = 1;
    fast->Dilation.exposedName = "double";
    Dilation("half", 0.5f);
    Dilation("double", 2.0f);
    auto [lone, loneAsset] = rig.AddClip<TimeDilationClip>(track, 5, 1);
    loneAsset->Dilation.exposedName = "triple";
    Dilation("triple", 3.0f);
    auto [unresolved, unresolvedAsset] = rig.AddClip<TimeDilationClip>(track, 7, 1);
    unresolvedAsset->Dilation.exposedName = "nobody";

    struct Case {
        double time;
        float defaultScale;
        double speed;
    };
    const Case cases[] = {
        {1.25, 1.0f, 0.5 * 0.75 + 2.0 * 0.25},  // 0.875: the weights sum to 1
        {0.5, 1.0f, 0.5},
        {4.0, 1.0f, 1.0},   // no clip: the default
        {4.0, 0.7f, 0.7},
        {7.5, 1.0f, 1.0},   // an unresolved reference counts as scale 1
    };
    rig.director->Evaluate();
    auto mixer = rig.director->playableGraph()->GetRootPlayable(0).GetInput(0).GetBehaviour<TimeDilationMixerBehaviour>();
    ASSERT_TRUE(mixer);
    for (const Case& c : cases) {
        mixer->defaultTimeScale = c.defaultScale;
        rig.director->SetTime(c.time);
        rig.director->Evaluate();
        EXPECT_NEAR(Speed(), c.speed, 1e-6) << c.time;
    }
    // A single clip at weight 0.5 with scale 3 and the default 1: 1.5 + 0.5.
    track->GetClips()[2]->easeInDuration = 1;
    mixer->defaultTimeScale = 1;
    rig.director->RebuildGraph();
    rig.director->SetTime(5.5);
    rig.director->Evaluate();
    EXPECT_NEAR(Speed(), 2.0, 1e-6);
}

TEST_F(TimeDilationTest, TheSpeedMovesTheDirectorsTime) {
    auto track = rig.AddTrack<TimeDilationTrack>("dilation");
    auto asset = rig.AddClip<TimeDilationClip>(track, 0, 10).second;
    asset->Dilation.exposedName = "slow";
    auto d = Dilation("slow", 0.5f);
    rig.director->Play();
    rig.Step(0.25, 4);
    EXPECT_NEAR(rig.director->time(), 0.5, 1e-6);
    d->Scale = 2;
    rig.Step(0.25, 2);  // the first of them still at the old speed
    EXPECT_NEAR(rig.director->time(), 0.5 + 0.125 + 0.5, 1e-6);
    // Without a clip list the mixer does nothing at all.
    TimeDilationMixerBehaviour bare;
    bare.ProcessFrame(rig.director->playableGraph()->GetRootPlayable(0), {}, {});
}

}  // namespace
}  // namespace angler
