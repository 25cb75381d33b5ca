// ShakeScreen: the sequence it builds (interval, scale shake joined by a rotation shake, per step),
// the reset and kill before it, the way back to rest, "bg_root" as the fallback, and an empty step
// list that touches nothing.
#include "presentation/effects/ShakeScreen.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/tween/Tween.h"
#include "presentation/PresentationReset.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

// Tweens move only when the stepped player does, because SetUp attaches the tween system to it.
// `reset` is declared after `sp`, so it is destroyed first, while the player still exists.
class ShakeScreenTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Tweens::AttachTo(sp.player()); }
    // One entry of the step list, with delay and duration in seconds. Each call makes a separate
    // object, so the entries of a list share nothing.
    static std::shared_ptr<ShakeParam> Step(float delay, float duration, int times, float range) {
        auto p = std::make_shared<ShakeParam>();
        p->delay = delay;
        p->duration = duration;
        p->times = times;
        p->range = range;
        return p;
    }

    test::SteppedPlayer sp{0.02};
    test::ResetScope reset{&ResetPresentationForTests};
};

TEST_F(ShakeScreenTest, BuildsOneIntervalAndTwoJoinedShakesPerStepAndComesToRest) {
    auto bg = engine::GameObject::Create("bg_root");
    // A 10 s move on the same transform stands for whatever was animating the background. It is
    // far from done when the shake starts, so only a kill can make it inactive below.
    auto drift = engine::Tweens::LocalMove(bg->transform(), {5, 0, 0}, 10);
    bg->transform()->SetLocalPosition({2, 2, 0});
    bg->transform()->SetLocalScale({3, 3, 3});
    auto go = engine::GameObject::Create("shaker");
    // The object is inactive while it is set up, because enabling it starts the shake: the step
    // list must be filled before that.
    go->SetActive(false);
    auto shaker = go->AddComponent<ShakeScreen>();
    shaker->shakes = {Step(0.1f, 0.4f, 4, 15), Step(0, 0.2f, 6, 5)};
    go->SetActive(true);  // enabling shakes
    EXPECT_EQ(shaker->shakeObj, bg->transform());
    EXPECT_FALSE(drift.IsActive());
    EXPECT_EQ(bg->transform()->localPosition(), engine::Vector3{});
    EXPECT_EQ(bg->transform()->localScale(), engine::Vector3::one());
    // The four shakes inside the sequence are not counted one by one, and the drift no longer
    // counts, which leaves 1.
    ASSERT_EQ(engine::Tweens::TweensOf(bg->transform()), 1);  // the sequence
    auto children = shaker->sequence().Children();
    ASSERT_EQ(children.size(), 4u);
    const engine::TweenKind kinds[] = {engine::TweenKind::ShakeScale, engine::TweenKind::ShakeRotation,
                                       engine::TweenKind::ShakeScale, engine::TweenKind::ShakeRotation};
    // Step one waits 0.1 s and shakes for 0.4 s, so it ends at 0.5. Step two has no delay and
    // starts right there, ending at 0.7. Both shakes of a step share one start.
    const float starts[] = {0.1f, 0.1f, 0.5f, 0.5f};
    const float durations[] = {0.4f, 0.4f, 0.2f, 0.2f};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(children[i].kind, kinds[i]) << i;
        EXPECT_NEAR(children[i].start, starts[i], 1e-6f) << i;
        EXPECT_NEAR(children[i].duration, durations[i], 1e-6f) << i;
        EXPECT_EQ(children[i].ease, engine::Ease::OutBounce) << i;
    }
    // The clock stands at 0.06 s here, inside the first delay, then at 0.2 s, in the middle of the
    // first shake, and at last at 1.0 s, past the end at 0.7.
    sp.StepSeconds(0.06);
    EXPECT_EQ(bg->transform()->localRotation(), engine::Quaternion::identity());  // the first delay
    sp.StepSeconds(0.14);
    EXPECT_GT(engine::Quaternion::Angle(bg->transform()->localRotation(), engine::Quaternion::identity()), 0.01f);
    sp.StepSeconds(0.8);
    EXPECT_EQ(engine::Tweens::TweensOf(bg->transform()), 0);
    EXPECT_TRUE(engine::Approximately(bg->transform()->localScale(), engine::Vector3::one(), 1e-5f));
    EXPECT_LT(engine::Quaternion::Angle(bg->transform()->localRotation(), engine::Quaternion::identity()), 1e-3f);
}

TEST_F(ShakeScreenTest, AnEmptyStepListTouchesNothing) {
    auto target = engine::GameObject::Create("target");
    target->transform()->SetLocalScale({2, 2, 2});
    auto drift = engine::Tweens::LocalMove(target->transform(), {5, 0, 0}, 10);
    auto shaker = engine::GameObject::Create("shaker")->AddComponent<ShakeScreen>();
    // The target is set by hand, so the missing "bg_root" plays no part in the first half: only
    // the empty list holds the shake back.
    shaker->shakeObj = target->transform();
    shaker->Shake();
    EXPECT_TRUE(drift.IsActive());
    EXPECT_EQ(target->transform()->localScale(), (engine::Vector3{2, 2, 2}));
    // The opposite case: there is a step to play but no target. The drift must survive this call
    // too.
    shaker->shakes = {Step(0, 0.2f, 4, 10)};
    shaker->shakeObj = {};
    shaker->Shake();  // no "bg_root" either: nothing
    EXPECT_TRUE(drift.IsActive());
}

}  // namespace
}  // namespace angler
