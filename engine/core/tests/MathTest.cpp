#include "engine/core/Math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// Same rotation: q and -q turn every vector alike.
bool SameRotation(Quaternion a, Quaternion b, float eps = 1e-4f) {
    return std::fabs(std::fabs(Quaternion::Dot(a, b)) - 1.0f) <= eps;
}

TEST(MathTest, LookRotationPointsZAlongForwardWithYTowardsUp) {
    struct Case {
        const char* name;
        Vector3 forward, up;
    };
    const Case cases[] = {
        {"already forward", {0, 0, 1}, {0, 1, 0}},
        {"along +x", {1, 0, 0}, {0, 1, 0}},
        {"backwards", {0, 0, -1}, {0, 1, 0}},
        {"oblique, not unit", {3, 4, 5}, {0, 1, 0}},
        {"tilted up", {1, 0, 0}, {0, 1, 1}},
        {"straight up", {0, 1, 0}, {0, 1, 0}},
        {"straight down", {0, -2, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
        EXPECT_TRUE(Approximately(q * Vector3::forward(), c.forward.normalized()));
        Vector3 y = q * Vector3::up();
        EXPECT_NEAR(Vector3::Dot(y, c.forward.normalized()), 0.0f, 1e-4f);
        // y leans towards up whenever up is not along forward.
        if (Vector3::Cross(c.up, c.forward).sqrMagnitude() > 1e-6f) {
            EXPECT_GT(Vector3::Dot(y, c.up), 0.0f);
        }
    }
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation({0, 0, 1}, {0, 1, 0}), Quaternion::identity()));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation({1, 0, 0}, {0, 1, 0}), Quaternion::Euler(0, 90, 0)));
}

TEST(MathTest, SlerpUnclampedTakesTheShorterArcAndOvershoots) {
    Quaternion a = Quaternion::Euler(0, 0, 0), b = Quaternion::Euler(0, 90, 0);
    Quaternion minusB{-b.x, -b.y, -b.z, -b.w};
    struct Case {
        float t;
        float yaw;
    };
    const Case cases[] = {{0.0f, 0}, {0.25f, 22.5f}, {0.5f, 45}, {1.0f, 90}, {1.5f, 135}, {-0.5f, -45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, c.t), Quaternion::Euler(0, c.yaw, 0)));
        EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, minusB, c.t), Quaternion::Euler(0, c.yaw, 0)));
    }
    // Rotations almost alike are blended, still a unit rotation between the two.
    Quaternion near = Quaternion::Euler(0, 1, 0);
    Quaternion mid = Quaternion::SlerpUnclamped(a, near, 0.5f);
    EXPECT_NEAR(Quaternion::Dot(mid, mid), 1.0f, 1e-5f);
    EXPECT_NEAR(Quaternion::Angle(a, mid), 0.5f, 1e-2f);
}

}  // namespace
}  // namespace engine
