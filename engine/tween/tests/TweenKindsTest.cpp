// The transform tween kinds beyond paths: snapping moves, world moves and rotations, the four
// rotate modes, blendable moves and rotations, seeded shakes, and the OutBounce ease.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Player.h"
#include "engine/tween/Tween.h"

namespace engine {
namespace {

class TweenKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Player::Reset();
        Tweens::ResetSettings();
        Tweens::SetDefaultEase(Ease::Linear);
    }
    void TearDown() override {
        Tweens::ResetSettings();
        Player::Reset();
    }
    Ref<Transform> NewTransform(const char* name = "t") { return GameObject::Create(name)->transform(); }
    // The stepped clock: `steps` updates of 0.1 s.
    static void Steps(int steps) {
        for (int i = 0; i < steps; ++i) Tweens::Update(0.1f);
    }
};

bool Same(Quaternion a, Quaternion b) { return Quaternion::Angle(a, b) < 0.05f; }

TEST_F(TweenKindsTest, MovesSnapAndWorldMovesGoThroughTheParent) {
    auto t = NewTransform();
    Tweens::LocalMove(t, {10.6f, -3.4f, 0}, 1.0f, true);
    Steps(5);
    EXPECT_EQ(t->localPosition(), Vector3(5, -2, 0));  // (5.3, -1.7) rounded
    Steps(6);
    EXPECT_EQ(t->localPosition(), Vector3(11, -3, 0));

    auto parent = NewTransform("parent");
    parent->SetPosition({5, 0, 0});
    auto child = GameObject::Create("child", parent)->transform();
    Tweens::Move(child, {1, 2, 3}, 1.0f);
    Steps(11);
    EXPECT_TRUE(Approximately(child->position(), {1, 2, 3}));
    EXPECT_TRUE(Approximately(child->localPosition(), {-4, 2, 3}));

    Tweens::Scale(child, {2, 3, 4}, 0.5f);
    Steps(6);
    EXPECT_EQ(child->localScale(), Vector3(2, 3, 4));
}

TEST_F(TweenKindsTest, RotateModes) {
    const Quaternion start = Quaternion::Euler(90, 0, 0);
    struct Case {
        const char* name;
        RotateMode mode;
        Vector3 angles;
        Quaternion quarter;  // after a quarter of the time
        Quaternion end;
    };
    const Case cases[] = {
        {"fast takes the short way", RotateMode::Fast, {90, 270, 0},
         Quaternion::SlerpUnclamped(start, Quaternion::Euler(90, 270, 0), 0.25f), Quaternion::Euler(90, 270, 0)},
        {"beyond 360 runs the angles", RotateMode::FastBeyond360, {90, 720, 0}, Quaternion::Euler(90, 180, 0),
         Quaternion::Euler(90, 0, 0)},
        {"world axis add", RotateMode::WorldAxisAdd, {0, 90, 0}, Quaternion::Euler(0, 22.5f, 0) * start,
         Quaternion::Euler(0, 90, 0) * start},
        {"local axis add", RotateMode::LocalAxisAdd, {0, 90, 0}, start * Quaternion::Euler(0, 22.5f, 0),
         start * Quaternion::Euler(0, 90, 0)},
    };
    for (const auto& c : cases) {
        auto t = NewTransform(c.name);
        t->SetLocalRotation(start);
        Tweens::LocalRotate(t, c.angles, 2.0f, c.mode);
        Steps(5);
        EXPECT_TRUE(Same(t->localRotation(), c.quarter)) << c.name;
        Steps(16);
        EXPECT_TRUE(Same(t->localRotation(), c.end)) << c.name;
    }
    // The fast way never passes through the long side: a quarter of the way to 270 is at 337.5.
    auto y = NewTransform("y");
    Tweens::LocalRotate(y, {0, 270, 0}, 1.0f);
    Steps(5);
    EXPECT_NEAR(y->localEulerAngles().y, 315.0f, 0.05f);

    // The world rotation under a turned parent.
    auto parent = NewTransform("parent");
    parent->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    auto child = GameObject::Create("child", parent)->transform();
    Tweens::Rotate(child, {0, 0, 0}, 1.0f);
    Steps(11);
    EXPECT_TRUE(Same(child->rotation(), Quaternion::identity()));
    EXPECT_TRUE(Same(child->localRotation(), Quaternion::Euler(0, -90, 0)));
    auto added = GameObject::Create("added", parent)->transform();
    Tweens::Rotate(added, {90, 0, 0}, 1.0f, RotateMode::WorldAxisAdd);
    Steps(11);
    EXPECT_TRUE(Same(added->rotation(), Quaternion::Euler(90, 0, 0) * Quaternion::Euler(0, 90, 0)));
}

TEST_F(TweenKindsTest, BlendableTweensAddUp) {
    auto t = NewTransform();
    t->SetLocalPosition({1, 1, 1});
    Tweens::BlendableLocalMoveBy(t, {2, 0, 0}, 1.0f);
    Tweens::BlendableLocalMoveBy(t, {0, 4, 0}, 2.0f);
    Steps(5);
    EXPECT_TRUE(Approximately(t->localPosition(), {2, 2, 1}));
    t->Translate({0, 0, 10});  // someone else moves it too: kept
    Steps(16);
    EXPECT_TRUE(Approximately(t->localPosition(), {3, 5, 11}));

    auto snap = NewTransform("snap");
    Tweens::BlendableLocalMoveBy(snap, {2.6f, 0, 0}, 1.0f, true);
    Steps(5);
    EXPECT_EQ(snap->localPosition().x, 1.0f);  // 1.3 rounded
    Steps(6);
    EXPECT_EQ(snap->localPosition().x, 3.0f);

    auto r = NewTransform("r");
    Tweens::BlendableLocalRotateBy(r, {0, 45, 0}, 1.0f);
    Tweens::BlendableLocalRotateBy(r, {0, 45, 0}, 2.0f);
    Steps(21);
    EXPECT_TRUE(Same(r->localRotation(), Quaternion::Euler(0, 90, 0)));
    auto local = NewTransform("local");
    local->SetLocalRotation(Quaternion::Euler(90, 0, 0));
    Tweens::BlendableLocalRotateBy(local, {0, 30, 0}, 1.0f, RotateMode::LocalAxisAdd);
    Steps(11);
    EXPECT_TRUE(Same(local->localRotation(), Quaternion::Euler(90, 0, 0) * Quaternion::Euler(0, 30, 0)));
}

// Every 0.1 s step of a scale shake, with the given seed.
std::vector<Vector3> ScaleShake(uint32_t seed, bool fadeOut, ShakeRandomness mode, Ref<Transform> t) {
    Tweens::SetRandomSeed(seed);
    t->SetLocalScale({1, 1, 1});
    Tween tw = Tweens::ShakeScale(t, 1.0f, {0.5f, 0.3f, 0.2f}, 10, 90, fadeOut, mode);
    EXPECT_EQ(tw.Kind(), TweenKind::ShakeScale);
    std::vector<Vector3> out;
    for (int i = 0; i < 20; ++i) {  // 0.05 s apart, through the end
        Tweens::Update(0.05f);
        out.push_back(t->localScale());
    }
    EXPECT_FALSE(tw.IsActive());
    return out;
}

TEST_F(TweenKindsTest, ShakesRepeatWithASeedStayWithinStrengthAndEndWhereTheyBegan) {
    auto t = NewTransform();
    for (ShakeRandomness mode : {ShakeRandomness::Full, ShakeRandomness::Harmonic}) {
        auto a = ScaleShake(7, true, mode, t);
        auto b = ScaleShake(7, true, mode, t);
        auto c = ScaleShake(8, true, mode, t);
        EXPECT_EQ(a, b);
        EXPECT_NE(a, c);
        EXPECT_EQ(a.back(), Vector3(1, 1, 1));
        bool moved = false;
        for (auto& s : a) {
            Vector3 off = s - Vector3(1, 1, 1);
            EXPECT_LE(std::fabs(off.x), 0.5f + 1e-5f);
            EXPECT_LE(std::fabs(off.y), 0.3f + 1e-5f);
            EXPECT_LE(std::fabs(off.z), 0.2f + 1e-5f);
            moved = moved || off.sqrMagnitude() > 1e-4f;
        }
        EXPECT_TRUE(moved);
        // Fading out: the last steps shake less than the first ones without fading.
        auto full = ScaleShake(7, false, mode, t);
        EXPECT_LT((a[16] - Vector3(1, 1, 1)).magnitude(), (full[16] - Vector3(1, 1, 1)).magnitude());
        EXPECT_LT((a[16] - Vector3(1, 1, 1)).magnitude(), 0.15f);
    }

    auto r = NewTransform("r");
    r->SetLocalRotation(Quaternion::Euler(0, 30, 0));
    Tweens::SetRandomSeed(3);
    Tweens::ShakeRotation(r, 0.5f, {0, 0, 20});
    Tweens::Update(0.12f);
    EXPECT_FALSE(Same(r->localRotation(), Quaternion::Euler(0, 30, 0)));
    Tweens::Update(0.5f);
    EXPECT_TRUE(Same(r->localRotation(), Quaternion::Euler(0, 30, 0)));
    EXPECT_EQ(Tweens::ActiveTweeners(), 0);
}

TEST_F(TweenKindsTest, ShakeInsideASequenceAfterAnInterval) {
    auto t = NewTransform();
    Sequence s = Tweens::NewSequence();
    s.AppendInterval(0.5f).Append(Tweens::ShakeScale(t, 0.5f, {1, 1, 1})).Join(Tweens::LocalMove(t, {4, 0, 0}, 0.5f));
    Steps(4);
    EXPECT_EQ(t->localScale(), Vector3(1, 1, 1));  // still in the interval
    Steps(3);
    EXPECT_NE(t->localScale(), Vector3(1, 1, 1));
    Steps(5);
    EXPECT_EQ(t->localScale(), Vector3(1, 1, 1));
    EXPECT_EQ(t->localPosition(), Vector3(4, 0, 0));
    EXPECT_FALSE(s.IsActive());
}

TEST(EaseTest, OutBounceAtAFewPoints) {
    const std::pair<float, float> points[] = {
        {0.0f, 0.0f}, {0.2f, 0.3025f}, {1 / 2.75f, 1.0f}, {0.5f, 0.765625f}, {0.9f, 0.988125f}, {1.0f, 1.0f}};
    for (auto [t, v] : points) EXPECT_NEAR(EaseValue(Ease::OutBounce, t), v, 1e-5f) << t;
    EXPECT_STREQ(ToString(Ease::OutBounce), "OutBounce");
}

}  // namespace
}  // namespace engine
