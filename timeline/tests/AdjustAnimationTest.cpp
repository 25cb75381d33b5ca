/*
 * Exercises keyed animation channels on their own, then through a timeline clip that moves a bound
 * transform. Evaluation reads a channel's stored key and value lists while edits go into Datas, so
 * the two sides agree only after a rebuild: OnAfterDeserialize fills Datas from the lists, and
 * OnBeforeSerialize fills the lists from Datas. A time without a value yields ErrorVal, and the
 * track tests check that this marker does not end up in the transform. Those tests share one
 * asset, built before the clip plays, and step the director in quarter seconds.
 */
#include "timeline/AdjustAnimation.h"

#include <gtest/gtest.h>

#include "engine/core/Screen.h"
#include "testing/LogCapture.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"
#include "timeline/TimelineReset.h"
#include "timeline/tests/TimelineRig.h"

namespace angler {
namespace {

using engine::Quaternion;
using engine::Vector3;

// A channel as a load leaves it: the stored lists, Datas rebuilt from them.
template <class Node, class V>
std::shared_ptr<Node> Loaded(std::vector<float> keys, std::vector<V> values) {
    auto n = std::make_shared<Node>();
    n->m_Keys = std::move(keys);
    n->m_Values = std::move(values);
    // Called by hand because no serializer is involved; without it Datas would stay empty although
    // the lists are filled.
    n->OnAfterDeserialize();
    return n;
}

class AdjustAnimationTest : public ::testing::Test {
protected:
    // A quarter second is exact in binary, so summed steps reach times such as 0.5 or 1.25 without
    // rounding error.
    test::SteppedPlayer player{0.25};
    test::ResetScope reset{&ResetTimelineForTests};
};

TEST_F(AdjustAnimationTest, AChannelInterpolatesBetweenKeysAndHasNoValueAfterTheLast) {
    auto n = Loaded<AdjustAnimationNodeVec, Vector3>({0, 1}, {{0, 0, 0}, {2, 4, 6}});
    const Vector3 none = AdjustAnimationNodeVec::ErrorVal;
    struct Case {
        float t;
        Vector3 v;
    };
    // At 0.25 each component is a quarter of the way to the second value: 2, 4, 6 give 0.5, 1,
    // 1.5. A time before the first key takes the first value, but a time equal to the last key
    // already has none, so the range is open at its end.
    for (Case c : {Case{0.25f, {0.5f, 1, 1.5f}}, Case{-1, {0, 0, 0}}, Case{0, {0, 0, 0}}, Case{1, none}, Case{3, none}}) {
        EXPECT_TRUE(engine::Approximately(n->Evaluate(c.t), c.v, 1e-6f)) << c.t;
    }
    EXPECT_EQ(AdjustAnimationNodeVec::ErrorVal, Vector3(-1, -2.222f, -33333));
    EXPECT_EQ(AdjustAnimationNodeQuaternion::ErrorVal, Quaternion(-1, -2.22f, -3, -555.234f));
    // Rotations with a negative w blend like any others.
    auto r = Loaded<AdjustAnimationNodeQuaternion, Quaternion>({0, 1}, {{0, 0, 0, -1}, {0, -0.7071068f, 0, -0.7071068f}});
    // q and -q are the same rotation, so the absolute dot product is compared with 1. The keys are
    // the negated forms of 0 and 90 degrees about y, which puts the middle at 45.
    EXPECT_NEAR(std::fabs(Quaternion::Dot(r->Evaluate(0.5f), Quaternion::Euler(0, 45, 0))), 1.0f, 1e-5f);
    // Empty channels have no value at all.
    EXPECT_EQ(AdjustAnimationNodeVec().Evaluate(0), none);
    EXPECT_EQ((Loaded<AdjustAnimationNodeVec, Vector3>({}, {})->Evaluate(-1)), none);
}

TEST_F(AdjustAnimationTest, MismatchedStoredListsWarnLoadTheShorterAndEvaluateWithinIt) {
    test::LogCapture log(test::LogCapture::Logs::SystemAndEngine);
    auto n = Loaded<AdjustAnimationNodeVec, Vector3>({0, 1, 2}, {{0, 0, 0}, {1, 1, 1}});
    EXPECT_EQ(log.CountContaining("AdjustAnimationNodeVec:OnAfterDeserialize error!!!!", test::LogCapture::From::Engine), 1u);
    EXPECT_EQ(n->Datas.size(), 2u);
    // The lists stay as stored: the walk stops at the shorter one.
    EXPECT_EQ(n->Evaluate(1.5f), AdjustAnimationNodeVec::ErrorVal);
    // Keys 0 and 1 both have values; 1.5 above needed the value of key 2, which was not stored.
    EXPECT_EQ(n->Evaluate(0.5f), Vector3(0.5f, 0.5f, 0.5f));
    auto more = Loaded<AdjustAnimationNodeVec, Vector3>({0}, {{1, 1, 1}, {2, 2, 2}});
    EXPECT_EQ(more->Evaluate(-1), Vector3(1, 1, 1));
    auto q = Loaded<AdjustAnimationNodeQuaternion, Quaternion>({0, 1}, {{0, 0, 0, 1}});
    // The quaternion channel warns under another prefix than the vector one, so the two counts do
    // not mix.
    EXPECT_EQ(log.CountContaining("AdjustAnimationAsset:OnAfterDeserialize error!!!!", test::LogCapture::From::Engine), 1u);
    EXPECT_EQ(q->Evaluate(0.5f), AdjustAnimationNodeQuaternion::ErrorVal);
    // A repeated key time ends the rebuild; the pairs before it stay.
    auto dup = Loaded<AdjustAnimationNodeVec, Vector3>({0, 1, 1, 2}, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
    // The second 1 stops the walk, so key 2 behind it is not loaded either, although it is no
    // duplicate.
    EXPECT_EQ(dup->Datas.size(), 2u);
    EXPECT_EQ(log.CountContaining("already present", test::LogCapture::From::Engine), 1u);
    // A missing list: nothing is rebuilt.
    auto missing = std::make_shared<AdjustAnimationNodeVec>();
    missing->m_Keys = std::vector<float>{0};
    missing->OnAfterDeserialize();
    EXPECT_TRUE(missing->Datas.empty());
}

TEST_F(AdjustAnimationTest, EditsReachTheEvaluationOnlyThroughTheBeforeSaveRebuild) {
    auto n = Loaded<AdjustAnimationNodeVec, Vector3>({0, 1}, {{0, 0, 0}, {1, 0, 0}});
    n->Datas.Set(2, {2, 0, 0});
    // The new pair is in Datas, but Evaluate still sees keys 0 and 1, so 1.5 lies past the end.
    EXPECT_EQ(n->Evaluate(1.5f), AdjustAnimationNodeVec::ErrorVal);
    n->OnBeforeSerialize();
    EXPECT_EQ(n->m_Keys, (std::vector<float>{0, 1, 2}));  // insertion order
    EXPECT_EQ(n->Evaluate(1.5f), Vector3(1.5f, 0, 0));

    auto asset = engine::Object::Create<AdjustAnimationAsset>();
    asset->Duration = 2;
    asset->CreateTime = 1700000000;
    asset->Reverse = true;
    asset->Position = n;
    // No OnBeforeSerialize call follows for this channel: Save has to run the rebuild itself for
    // the pair to reach the text and be counted after the load.
    asset->Rotation->Datas.Set(0, Quaternion::identity());
    asset->Scale.reset();
    std::string text = engine::DataAssetSerializer::Save(*asset);
    auto back = engine::Object::Create<AdjustAnimationAsset>();
    // Load returns an error text that is empty on success, so a failure prints its reason here.
    EXPECT_EQ(engine::DataAssetSerializer::Load(*back, text), "");
    EXPECT_EQ(back->Duration, 2.0f);
    EXPECT_EQ(back->CreateTime, 1700000000);
    EXPECT_TRUE(back->Reverse);
    EXPECT_EQ(back->Position->Datas.size(), 3u);
    EXPECT_EQ(back->Rotation->Datas.size(), 1u);
    EXPECT_TRUE(back->Scale->Datas.empty());  // no stored channel: the empty one it was made with
    // A bad text leaves what the asset had.
    EXPECT_NE(engine::DataAssetSerializer::Load(*back, "{\"Position\": {\"m_Keys\": [0, \"x\"]}}"), "");
    EXPECT_EQ(back->Position->Datas.size(), 3u);
    EXPECT_GT(AdjustAnimationAsset::GetTimestamp(), 1700000000);
    EXPECT_EQ(AdjustAnimationAsset::GetDateTime(0).size(), 19u);
}

class AdjustTrackTest : public AdjustAnimationTest {
protected:
    // Hands the asset to the clip's template before Play, since the running behaviour is made from
    // the template. The clip lasts 2 s but the keys end at 1, which leaves a second half without
    // values.
    void SetUp() override {
        asset = engine::Object::Create<AdjustAnimationAsset>();
        asset->Position = Loaded<AdjustAnimationNodeVec, Vector3>({0, 1}, {{2.25f, 0, 0}, {2.25f, 2, 0}});
        asset->Scale = Loaded<AdjustAnimationNodeVec, Vector3>({0, 1}, {{1, 2, 1}, {1, 2, 1}});
        asset->Rotation = Loaded<AdjustAnimationNodeQuaternion, Quaternion>(
            {0, 1}, {Quaternion::identity(), Quaternion::Euler(0, 90, 0)});
        auto track = rig.AddTrack<AdjustAnimationTrack>("adjust", engine::Ref<engine::Object>(target->transform()));
        clip = rig.AddClip<AdjustAnimationClip>(track, 0, 2).second;
        clip->template_->AnimationAsset = asset;
    }
    test::TimelineRig rig;
    engine::Ref<engine::GameObject> target = engine::GameObject::Create("target");
    engine::Ref<AdjustAnimationAsset> asset;
    engine::Ref<AdjustAnimationClip> clip;
};

TEST_F(AdjustTrackTest, TheBoundTransformIsPlacedFromTheAssetAtTheClipsLocalTime) {
    // Has to come before Play, because the width factor is computed once and then kept. It is
    // measured against 2:1, so 1920 by 1080 gives 2 / (1920 / 1080) = 1.125, and x is divided by
    // it: 2.25 / 1.125 = 2.
    engine::Screen::SetResolution(1920, 1080);
    rig.director->Play();  // local time 0
    EXPECT_FLOAT_EQ(AdjustAnimationAsset::AdjustWidth, 1.125f);
    EXPECT_TRUE(engine::Approximately(target->transform()->localPosition(), Vector3(2, 0, 0), 1e-5f));
    EXPECT_EQ(target->transform()->localScale(), Vector3(1, 2, 1));
    rig.Step(0.25, 2);  // 0.5
    EXPECT_TRUE(engine::Approximately(target->transform()->localPosition(), Vector3(2, 1, 0), 1e-5f));
    EXPECT_NEAR(target->transform()->localEulerAngles().y, 45.0f, 1e-3f);
    rig.Step(0.25);  // 0.75
    // Taken at 0.75, the last step that still finds values; the next one lands on the last key at
    // 1.0 and already has none.
    const Vector3 placed = target->transform()->localPosition();
    const Quaternion turned = target->transform()->localRotation();
    rig.Step(0.25, 2);  // 1.25: past the last keys
    EXPECT_EQ(target->transform()->localPosition(), placed);
    EXPECT_EQ(target->transform()->localRotation(), turned);
    // Position and rotation keep their last placement, but a scale without a value falls back to 1
    // on each axis, so the authored y of 2 is gone.
    EXPECT_EQ(target->transform()->localScale(), Vector3(1, 1, 1));
    // Computed once: a later screen change keeps the factor.
    engine::Screen::SetResolution(1000, 500);
    rig.Step(0.25);
    EXPECT_FLOAT_EQ(AdjustAnimationAsset::AdjustWidth, 1.125f);
}

TEST_F(AdjustTrackTest, ReverseMirrorsAlongXAndAParentsLocalPositionIsTakenOff) {
    engine::Screen::SetResolution(1000, 500);  // 2:1: x unchanged
    // These keys reach to 10, so position still has values at 1.25, when the scale keys from SetUp
    // have run out.
    asset->Position = Loaded<AdjustAnimationNodeVec, Vector3>({0, 10}, {{3, 1, 0}, {3, 1, 0}});
    asset->Reverse = true;
    auto parent = engine::GameObject::Create("parent");
    parent->transform()->SetLocalPosition({1, 1, 1});
    target->transform()->SetParent(parent->transform(), false);
    rig.director->Play();
    // x is mirrored first, then the parent's (1, 1, 1) is subtracted: (3, 1, 0) becomes (-3, 1,
    // 0), then (-4, 0, -1). Subtracting before mirroring would give an x of -2.
    EXPECT_EQ(target->transform()->localPosition(), Vector3(-3 - 1, 0, -1));
    EXPECT_EQ(target->transform()->localScale(), Vector3(-1, 2, 1));
    // Past the last scale key: (-1, 1, 1) with Reverse.
    rig.Step(0.25, 5);
    EXPECT_EQ(target->transform()->localScale(), Vector3(-1, 1, 1));
    // No asset: the frame is skipped.
    TimelineBehaviourBase::GetAlive<AdjustAnimationBehaviour>(rig.director, "").at(0)->AnimationAsset = {};
    // No key holds this value, so finding it unchanged after the step shows that the transform was
    // not written.
    target->transform()->SetLocalScale({7, 7, 7});
    rig.Step(0.25);
    EXPECT_EQ(target->transform()->localScale(), Vector3(7, 7, 7));
}

}  // namespace
}  // namespace angler
