/*
 * Tests the easing curves on their own, then the two tween tracks that move a bound transform
 * along them. The rig binds mover to a track, the player steps frames of 0.25 s, and the pose is
 * compared with the curve's value at the clip's local time. One tween takes its end from a scene
 * object looked up by exposed name, the other from poses stored in the clip.
 */
#include "timeline/TransformTween.h"

#include <gtest/gtest.h>

#include "testing/LogCapture.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"
#include "timeline/TimelineReset.h"
#include "timeline/tests/TimelineRig.h"

namespace angler {
namespace {

constexpr float kHalfPi = 1.5707964f;

class TransformTweenTest : public ::testing::Test {
protected:
    test::SteppedPlayer player{0.25};
    test::ResetScope reset{&ResetTimelineForTests};
    test::TimelineRig rig;
    engine::Ref<engine::GameObject> mover = engine::GameObject::Create("mover");
};

TEST_F(TransformTweenTest, TheEasingCurvesAreTwoKeyHermiteCurves) {
    EXPECT_EQ(TransformTweenBehaviour::k_RightAngleInRads, 1.5707964f);
    // Only the start has a slope here, π/2. Halfway the Hermite weights are 0.125 for that slope
    // and 0.5 for the end value, giving about 0.696.
    EXPECT_NEAR(TweenCurves::Deceleration().Evaluate(0.5f), 0.125f * kHalfPi + 0.5f, 1e-6f);
    EXPECT_NEAR(TweenCurves::Linear().Evaluate(0.3f), 0.3f, 1e-6f);
    // Equal slopes at both ends cancel at the midpoint, which leaves 0.5.
    EXPECT_NEAR(TweenCurves::Harmonic().Evaluate(0.5f), 0.5f, 1e-6f);
    // Custom with speeds 1 and 1 is (t^3 - 2t^2 + t)·π/2 + (-2t^3 + 3t^2) + (t^3 - t^2)·π/2.
    const float t = 0.25f;
    const float expected = (t * t * t - 2 * t * t + t) * kHalfPi + (-2 * t * t * t + 3 * t * t) + (t * t * t - t * t) * kHalfPi;
    EXPECT_NEAR(TweenCurves::Custom(1, 1).Evaluate(t), expected, 1e-6f);
    // Past the last key the curve holds its end value and does not extrapolate.
    EXPECT_EQ(TweenCurves::Custom(1, 1).Evaluate(2.0f), 1.0f);
}

TEST_F(TransformTweenTest, TheTargetMovesTowardsTheNamedEndAndEndsExactlyOnIt) {
    auto track = rig.AddTrack<TransformTweenTrack>("tween", engine::Ref<engine::Object>(mover->transform()));
    auto asset = rig.AddClip<TransformTweenClip>(track, 0, 1.1).second;  // the last frame overshoots the end
    // The clip stores only names; the SetReferenceValue calls below tie them to objects, and must
    // come before Play for the tween to find them.
    asset->startLocation.exposedName = "from";
    asset->endLocation.exposedName = "to";
    auto from = engine::GameObject::Create("from");
    auto to = engine::GameObject::Create("to");
    to->transform()->SetPosition({10, 0, 0});
    to->transform()->SetRotation(engine::Quaternion::Euler(0, 90, 0));
    rig.director->SetReferenceValue("from", engine::Ref<engine::Object>(from));
    rig.director->SetReferenceValue("to", engine::Ref<engine::Object>(to));
    auto& t = *asset->template_;
    t.startingPosition = {0, 0, 0};
    // The offset is added to the end object's position, so the tween heads for (10, 1, 0) and not
    // (10, 0, 0).
    t.offsetPosition = {0, 1, 0};
    t.offsetRotation = {0, 0, 0};
    rig.director->Play();
    rig.Step(0.25, 2);  // local time 0.5 of 1.1, linear
    // The linear share of the way, about 0.4545, which puts the target near (4.545, 0.4545, 0).
    const float e = 0.5f / 1.1f;
    EXPECT_TRUE(engine::Approximately(mover->transform()->position(), engine::Vector3(10 * e, e, 0), 1e-4f));
    rig.Step(0.25, 3);  // 1.25: past the end in the middle of a frame
    EXPECT_TRUE(engine::Approximately(mover->transform()->position(), engine::Vector3(10, 1, 0), 1e-5f));
    EXPECT_NEAR(mover->transform()->eulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(TransformTweenTest, WithoutAnEndObjectTheTargetIsLeftAloneAndAZeroLengthClipIsRefused) {
    test::LogCapture log;
    auto track = rig.AddTrack<TransformTweenTrack>("tween", engine::Ref<engine::Object>(mover->transform()));
    auto asset = rig.AddClip<TransformTweenClip>(track, 0, 1).second;
    asset->endLocation.exposedName = "missing";
    // Differs from the mover's own position, so a tween that wrote anything would show up in the
    // comparison below.
    asset->template_->startingPosition = {5, 5, 5};
    mover->transform()->SetPosition({1, 2, 3});
    rig.director->Play();
    rig.Step(0.25, 6);
    EXPECT_EQ(mover->transform()->position(), engine::Vector3(1, 2, 3));

    rig.AddClip<TransformTweenClip>(track, 1.2, 0);
    // This clip keeps the timeline running beyond 1.2; otherwise the zero-length clip would sit at
    // its very end.
    rig.AddClip<TransformTweenClip>(track, 3, 1);
    // The new clips were added after Play, so the graph is rebuilt to take them in.
    rig.director->RebuildGraph();
    // The next frame goes from 1.1 to 1.35 and so steps over the clip at 1.2.
    rig.director->SetTime(1.1);
    rig.Step(0.25);  // a zero-length clip is never inside, but a step over it plays it
    EXPECT_EQ(log.CountContaining("A TransformTween cannot have a duration of zero."), 1u);
}

TEST_F(TransformTweenTest, TheFixedPoseTweenEasesBetweenItsPosesAndSnapsToTheEnd) {
    auto track = rig.AddTrack<CustomTransformTweenTrack>("tween", engine::Ref<engine::Object>(mover->transform()));
    auto asset = rig.AddClip<CustomTransformTweenClip>(track, 0, 1).second;
    auto& t = *asset->template_;
    t.tweenType = TweenType::Deceleration;
    t.startingPosition = {0, 0, 0};
    t.endingPosition = {0, 0, 4};
    t.startingRotation = {0, 0, 0};
    t.endingRotation = {0, 180, 0};
    rig.director->Play();
    rig.Step(0.25, 2);
    EXPECT_NEAR(mover->transform()->position().z, 4 * (0.125f * kHalfPi + 0.5f), 1e-4f);
    EXPECT_EQ(asset->behaviour->clipController, mover->transform());
    // Local time reaches 1.0, and the position is compared without tolerance because the end pose
    // is set outright.
    rig.Step(0.25, 2);
    EXPECT_EQ(mover->transform()->position(), engine::Vector3(0, 0, 4));
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1.
    EXPECT_NEAR(std::fabs(engine::Quaternion::Dot(mover->transform()->rotation(), engine::Quaternion::Euler(0, 180, 0))),
                1.0f, 1e-5f);
}

}  // namespace
}  // namespace angler
