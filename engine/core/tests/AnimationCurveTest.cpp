#include "engine/core/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Math.h"

namespace engine {
namespace {

constexpr float kHalfPi = 1.5707964f;

TEST(AnimationCurveTest, TwoKeyHermiteFollowsTheSlopesAndHoldsAtBothEnds) {
    struct Case {
        const char* name;
        AnimationCurve curve;
        float t, expected;
    };
    const AnimationCurve linear{{0, 0, 1, 1}, {1, 1, 1, 1}};
    const AnimationCurve deceleration{{0, 0, -kHalfPi, kHalfPi}, {1, 1, 0, 0}};
    const AnimationCurve harmonic{{0, 0, 0, 0}, {1, 1, 0, 0}};
    const Case cases[] = {
        {"linear is t", linear, 0.3f, 0.3f},
        {"deceleration at 0.5", deceleration, 0.5f, 0.125f * kHalfPi + 0.5f},
        {"harmonic is 3t^2 - 2t^3", harmonic, 0.25f, 3 * 0.0625f - 2 * 0.015625f},
        {"held at 0 before the first key", deceleration, -3.0f, 0.0f},
        {"held at 1 after the last key", deceleration, 1.5f, 1.0f},
        {"at the last key", harmonic, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-6f);
    }
    // The general form scales the slopes by the key interval: keys 2 s apart, slope 1 at both ends.
    AnimationCurve wide{{0, 0, 0.5f, 0.5f}, {2, 1, 0.5f, 0.5f}};
    EXPECT_NEAR(wide.Evaluate(1.0f), 0.5f, 1e-6f);
    EXPECT_EQ(AnimationCurve{}.Evaluate(0.5f), 0.0f);
}

TEST(AnimationCurveTest, AddKeyKeepsTimeOrder) {
    AnimationCurve c;
    c.AddKey({1, 10});
    c.AddKey({0, 0});
    EXPECT_EQ(c.AddKey({0.5f, 5}), 1);
    ASSERT_EQ(c.length(), 3);
    EXPECT_EQ(c.keys()[0].time, 0.0f);
    EXPECT_EQ(c.keys()[2].time, 1.0f);
}

TEST(AnimationCurveTest, NormalisedLerpClampsAndTakesTheShorterArc) {
    const Quaternion a = Quaternion::identity();
    const Quaternion b = Quaternion::Euler(0, 90, 0);
    EXPECT_EQ(Quaternion::Lerp(a, b, -1.0f), a);
    Quaternion end = Quaternion::Lerp(a, b, 2.0f);
    EXPECT_NEAR(Quaternion::Dot(end, b), 1.0f, 1e-6f);
    Quaternion half = Quaternion::Lerp(a, b, 0.5f);
    EXPECT_NEAR(half.eulerAngles().y, 45.0f, 1e-3f);
    // -b is the same rotation: the blend still goes the short way.
    Quaternion viaNegated = Quaternion::Lerp(a, {-b.x, -b.y, -b.z, -b.w}, 0.5f);
    EXPECT_NEAR(std::fabs(Quaternion::Dot(viaNegated, half)), 1.0f, 1e-6f);
    // Keys with a negative w blend like any others.
    Quaternion n0{0, 0, 0, -1}, n1{0, -0.7071068f, 0, -0.7071068f};
    EXPECT_NEAR(std::fabs(Quaternion::Dot(Quaternion::Lerp(n0, n1, 0.5f), half)), 1.0f, 1e-5f);
}

TEST(AnimationCurveTest, EulerReadBackOfARotationBuiltFromEuler) {
    const Vector3 cases[] = {{10, 20, 30}, {350, 90 - 1, 0}, {0, 270, 45}};
    for (const Vector3& deg : cases) {
        Vector3 back = Quaternion::Euler(deg).eulerAngles();
        Quaternion again = Quaternion::Euler(back);
        EXPECT_NEAR(std::fabs(Quaternion::Dot(again, Quaternion::Euler(deg))), 1.0f, 1e-5f);
    }
    EXPECT_TRUE(Approximately(0.0f, 1e-7f));
    EXPECT_FALSE(Approximately(0.0f, 1e-5f));
}

}  // namespace
}  // namespace engine
