// Laser2D: the capsule around a horizontal beam point by point, its reversal under a mirrored
// object, the light kept for coinciding ends and for unusable vertex counts, a light type without
// the by-name members skipped, and SetEnable reaching the end effects' active particle systems.
#include "presentation/effects/Laser2D.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/particles/ParticleSystem.h"
#include "engine/render/Light2D.h"
#include "engine/render/LineRenderer.h"
#include "presentation/PresentationReset.h"
#include "testing/LogCapture.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler::Laser {
namespace {

using engine::Vector3;

// Fixture for a laser on an object that already carries both components it drives.
class Laser2DTest : public ::testing::Test {
protected:
    engine::Ref<Laser2D> MakeLaser(const std::string& name = "laser") {
        auto go = engine::GameObject::Create(name);
        // The line renderer and the light go on before the laser, because a fresh laser picks them
        // up and draws its first beam as soon as it is added.
        go->AddComponent<engine::LineRenderer>();
        go->AddComponent<engine::Light2D>();
        return go->AddComponent<Laser2D>();
    }
    static void ExpectPoints(const std::vector<Vector3>& got, const std::vector<Vector3>& want) {
        // Stops this helper on a size mismatch, so the loop can't index past the shorter list. The
        // calling test still goes on after it.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_TRUE(engine::Approximately(got[i], want[i], 1e-5f))
                << "point " << i << ": (" << got[i].x << ", " << got[i].y << ", " << got[i].z << ")";
        }
    }

    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetPresentationForTests};
};

// Twelve points: the left side of the start, five around the start's back, the right side at the
// end, five around the end's front back to the left side (36 degrees apart, radius 0.5).
const std::vector<Vector3> kHorizontalCapsule = [] {
    std::vector<Vector3> pts{{0, 0.5f, 0}};
    const float r = 0.5f;
    const double deg = 3.14159265358979323846 / 180.0;
    // Ten vertices make five steps of 180 / 5 = 36 degrees per half circle. The start's arc leaves
    // the left side at 90 degrees, so its points lie at 126 to 270; 162 degrees, for example,
    // gives about (-0.476, 0.155).
    for (int a : {126, 162, 198, 234, 270}) pts.push_back({r * float(std::cos(a * deg)), r * float(std::sin(a * deg)), 0});
    pts.push_back({4, -0.5f, 0});
    // Carries on from 270 degrees round the end point. The last angle, 450, is 90 again, which
    // puts the final point at (4, 0.5) on the left side.
    for (int a : {306, 342, 378, 414, 450}) pts.push_back({4 + r * float(std::cos(a * deg)), r * float(std::sin(a * deg)), 0});
    return pts;
}();

// No call to SetPositions here: the beam, the 12 points (10 + 2) and the single mesh rebuild all
// come from adding the component.
TEST_F(Laser2DTest, FreshLaserShowsTheDemonstrationBeam) {
    auto laser = MakeLaser();
    ASSERT_TRUE(laser->line && laser->lit);
    EXPECT_EQ(laser->line->GetPosition(0), (Vector3{-6, 0, 2}));
    EXPECT_EQ(laser->line->GetPosition(1), (Vector3{8, 0, 2}));
    EXPECT_EQ(laser->lit->shapePath().size(), 12u);
    EXPECT_EQ(laser->lit->meshRebuilds(), 1);
}

TEST_F(Laser2DTest, HorizontalBeamGivesTheTwelvePointCapsule) {
    auto laser = MakeLaser();
    laser->SetPositions({0, 0, 0}, {4, 0, 0});
    ExpectPoints(laser->lit->shapePath(), kHorizontalCapsule);
    // Points 1 to 5 must lie behind the start and 7 to 11 beyond the end. The small slack is for
    // points such as the one at 270 degrees, whose cosine is not exactly 0 in floating point.
    for (size_t i = 1; i <= 5; ++i) EXPECT_LE(laser->lit->shapePath()[i].x, 1e-6f);
    for (size_t i = 7; i <= 11; ++i) EXPECT_GE(laser->lit->shapePath()[i].x, 4 - 1e-6f);
    EXPECT_EQ(laser->lit->meshVertices().size(), 12u);
}

// A negative x scale flips the local frame, so the same world beam has to come out as a mirrored
// outline that runs the other way round.
TEST_F(Laser2DTest, MirroredObjectReversesTheOutline) {
    auto laser = MakeLaser();
    laser->transform()->SetLocalScale({-1, 1, 1});
    laser->SetPositions({0, 0, 0}, {4, 0, 0});
    // In the mirrored frame the beam runs to local x = -4, and the angle turns the other way.
    std::vector<Vector3> expected;
    for (const Vector3& p : kHorizontalCapsule) expected.push_back({-p.x, p.y, p.z});
    std::vector<Vector3> got = laser->lit->shapePath();
    // Reversed before comparing, as the winding is opposite: the first point of the light's path
    // is the mirrored last one of the list, (-4, 0.5).
    std::reverse(got.begin(), got.end());
    ExpectPoints(got, expected);
}

// Covers the inputs that give no capsule. The line and the end effects must still follow the beam,
// while the light keeps both its path and its mesh.
TEST_F(Laser2DTest, LightKeepsItsShapeForCoincidingEndsAndUnusableVertexCounts) {
    test::LogCapture logs(test::LogCapture::Logs::SystemAndEngine);
    auto laser = MakeLaser();
    auto start = engine::GameObject::Create("start");
    laser->startParticles = start;
    laser->SetPositions({0, 0, 0}, {4, 0, 0});
    const std::vector<Vector3> before = laser->lit->shapePath();
    // The count is kept along with the path, since rebuilding the mesh from an unchanged path
    // would not show in the points.
    const int rebuilds = laser->lit->meshRebuilds();
    laser->SetPositions({1, 1, 0}, {1, 1, 0});
    EXPECT_EQ(laser->line->GetPosition(1), (Vector3{1, 1, 0}));
    EXPECT_EQ(start->transform()->position(), (Vector3{1, 1, 0}));
    for (int bad : {-4, 0, 1, 7}) {
        laser->circleVertices = bad;
        // These beams are vertical, unlike the one stored in before, so a light that did follow
        // them would fail the comparison.
        laser->SetPositions({0, 0, 0}, {0, 3, 0});
        laser->SetPositions({0, 0, 0}, {0, 2, 0});  // the same bad value warns once
        EXPECT_EQ(laser->lit->shapePath(), before) << bad;
        EXPECT_TRUE(laser->BuildCapsule({0, 0, 0}, {0, 2, 0}).empty());
    }
    EXPECT_EQ(laser->lit->meshRebuilds(), rebuilds);
    // Four bad values, one warning each, although each is used in two SetPositions calls and one
    // BuildCapsule call.
    EXPECT_EQ(logs.CountContaining("[Laser2D] circleVertices", test::LogCapture::From::Engine), 4u);
    // With 2, each half circle is a single step of 180 degrees: from (0, 0.5) straight to (0,
    // -0.5), and from (4, -0.5) to (4, 0.5).
    laser->circleVertices = 2;  // the smallest usable count: a box round the beam
    laser->SetPositions({0, 0, 0}, {4, 0, 0});
    ExpectPoints(laser->lit->shapePath(), {{0, 0.5f, 0}, {0, -0.5f, 0}, {4, -0.5f, 0}, {4, 0.5f, 0}});
}

// The beam points straight up, so an effect turned along it has its own x axis at (0, 1, 0).
TEST_F(Laser2DTest, EndEffectsTurnAlongTheBeam) {
    auto laser = MakeLaser();
    auto start = engine::GameObject::Create("start");
    auto end = engine::GameObject::Create("end");
    laser->startParticles = start;
    laser->endParticles = end;
    laser->SetPositions({1, 1, 0}, {1, 3, 0});
    Vector3 xAxis = start->transform()->rotation() * Vector3::right();
    EXPECT_TRUE(engine::Approximately(xAxis, {0, 1, 0}, 1e-5f));
    EXPECT_EQ(end->transform()->position(), (Vector3{1, 3, 0}));
}

// Adds nothing to the light. The members are looked up by name on the run-time type, so being a
// different type is enough for them not to be found.
class PlainLight2D : public engine::Light2D {};

TEST_F(Laser2DTest, LightWithoutTheMembersIsSkipped) {
    auto go = engine::GameObject::Create("other");
    go->AddComponent<engine::LineRenderer>();
    auto light = go->AddComponent<PlainLight2D>();
    // Taken before the laser is added, so the comparison covers the demonstration beam as well as
    // the one set below.
    const std::vector<Vector3> before = light->shapePath();
    auto laser = go->AddComponent<Laser2D>();
    laser->SetPositions({0, 0, 0}, {4, 0, 0});
    EXPECT_EQ(light->shapePath(), before);
    EXPECT_EQ(light->meshRebuilds(), 0);
    // The skipped light must not hold up the rest: the line still gets its new end.
    EXPECT_EQ(laser->line->GetPosition(1), (Vector3{4, 0, 0}));
}

// Checks both directions of the switch, and that an inactive descendant is left out when the
// effects are played.
TEST_F(Laser2DTest, SetEnableSwitchesLineLightAndActiveParticles) {
    auto laser = MakeLaser();
    auto start = engine::GameObject::Create("start");
    auto ps = start->AddComponent<engine::ParticleSystem>();
    auto hidden = engine::GameObject::Create("hidden", start->transform());
    auto hiddenPs = hidden->AddComponent<engine::ParticleSystem>();
    hidden->SetActive(false);
    // Turned off so that a system found playing can only have been started by SetEnable.
    ps->playOnAwake = hiddenPs->playOnAwake = false;
    laser->startParticles = start;
    laser->SetEnable(true);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FALSE(hiddenPs->isPlaying());
    laser->SetEnable(false);
    EXPECT_FALSE(laser->line->enabled());
    EXPECT_FALSE(laser->lit->enabled());
    // Looks at emission only and says nothing about particles already out.
    EXPECT_FALSE(ps->isEmitting());
    laser->SetEnable(true);
    EXPECT_TRUE(laser->line->enabled() && laser->lit->enabled());
}

}  // namespace
}  // namespace angler::Laser
