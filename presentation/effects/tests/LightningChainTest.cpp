// LightningChain: point counts per stroke and for alternating strokes, the midpoint rule against a
// seeded stream (rx then ry, depth first), rebuild timing and the frozen line at time scale 0, and
// the clamp and depth cap with their single warnings.
#include "presentation/effects/LightningChain.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/LineRenderer.h"
#include "presentation/PresentationReset.h"
#include "testing/LogCapture.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

using engine::Vector3;

// Fixture with a bolt between two transforms, advanced in frames of 0.125 s. That step is exact in
// binary, so sums of frame times meet an interval without rounding.
class LightningChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        start = engine::GameObject::Create("from");
        end = engine::GameObject::Create("to");
        // The ends differ in z too, which lets the tests see that z is interpolated.
        start->transform()->SetPosition({0, 0, 1});
        end->transform()->SetPosition({10, 0, 3});
        auto go = engine::GameObject::Create("bolt");
        line = go->AddComponent<engine::LineRenderer>();
        chain = go->AddComponent<LightningChain>();
        chain->StartPosition = start->transform();
        chain->EndPostion = end->transform();
    }

    test::SteppedPlayer sp{0.125};
    test::ResetScope reset{&ResetPresentationForTests};
    engine::Ref<engine::GameObject> start, end;
    engine::Ref<engine::LineRenderer> line;
    engine::Ref<LightningChain> chain;
};

// Offsets 15, 7.5, 3.75 and 1.875 are split and 0.9375 falls below detail 1. Four levels give 16
// points, and the destination makes 17.
TEST_F(LightningChainTest, DefaultsGiveSeventeenPointsAStrokeAndStrokesAlternate) {
    chain->yOffset = 2;
    sp.Step();
    ASSERT_EQ(chain->points().size(), 17u);
    EXPECT_EQ(line->positions(), chain->points());
    EXPECT_EQ(chain->points().front(), (Vector3{0, 2, 1}));
    EXPECT_EQ(chain->points().back(), (Vector3{10, 2, 3}));
    chain->num = 2;
    sp.Step();
    ASSERT_EQ(chain->points().size(), 34u);
    // The second stroke begins at index 17 and runs backwards, so the end point stands in the list
    // twice, at 16 and 17.
    EXPECT_EQ(chain->points()[17], (Vector3{10, 2, 3}));
    EXPECT_EQ(chain->points().back(), (Vector3{0, 2, 1}));
    EXPECT_EQ(line->positionCount(), 34);
}

TEST_F(LightningChainTest, MidpointsFollowTheSeededStreamDepthFirst) {
    chain->displacement = 4;
    chain->detail = 1.5f;  // two levels: 4 and 2 split, 1 stops
    // The stream is read once to learn its first six values, then seeded again so that the chain
    // draws the same ones.
    engine::Random::InitState(99);
    float r[6];
    for (float& v : r) v = engine::Random::value();
    engine::Random::InitState(99);
    sp.Step();
    const Vector3 a{0, 0, 1}, b{10, 0, 3};
    // The z of 2 is the plain mean of 1 and 3, as no random offset goes into z.
    Vector3 m1{(a.x + b.x) / 2 + 4 * (r[0] - 0.5f), (a.y + b.y) / 2 + 4 * (r[1] - 0.5f), 2};
    // The left half takes values 2 and 3 before the right half takes 4 and 5. Swapping the two
    // recursive calls would break this.
    Vector3 m2{(a.x + m1.x) / 2 + 2 * (r[2] - 0.5f), (a.y + m1.y) / 2 + 2 * (r[3] - 0.5f), (a.z + m1.z) / 2};
    Vector3 m3{(m1.x + b.x) / 2 + 2 * (r[4] - 0.5f), (m1.y + b.y) / 2 + 2 * (r[5] - 0.5f), (m1.z + b.z) / 2};
    EXPECT_EQ(chain->points(), (std::vector<Vector3>{a, m2, m1, m3, b}));
}

TEST_F(LightningChainTest, RebuildsAtItsIntervalAndFreezesAtTimeScaleZero) {
    chain->interval = 0.5f;
    sp.Step(9);  // rebuilt in frames 1, 5 and 9
    EXPECT_EQ(chain->rebuilds(), 3);
    // With interval 0 the elapsed time is always enough, so three frames add three rebuilds.
    chain->interval = 0;
    sp.Step(3);
    EXPECT_EQ(chain->rebuilds(), 6);
    const std::vector<Vector3> frozen = chain->points();
    // A rebuild would draw new random midpoints, so an unchanged line shows that none took place.
    engine::Time::SetTimeScale(0);
    sp.Step(4);
    EXPECT_EQ(chain->rebuilds(), 6);
    EXPECT_EQ(line->positions(), frozen);
}

// With no start transform the first stroke leaves from the zero vector that Rebuild begins with.
TEST_F(LightningChainTest, MissingEndsStayAtTheOrigin) {
    chain->StartPosition = {};
    chain->num = 2;
    sp.Step();
    EXPECT_EQ(chain->points().front(), Vector3{});
    EXPECT_EQ(chain->points()[16], (Vector3{10, 0, 3}));
    // The second stroke's destination is the missing start: it stays where the last one was, so
    // the stroke runs from the end to the end.
    EXPECT_EQ(chain->points()[17], (Vector3{10, 0, 3}));
    EXPECT_EQ(chain->points().back(), (Vector3{10, 0, 3}));
}

// Detail 0 becomes 0.0001. Halving 15 down to that takes 18 levels, so the cap of 12 cuts in and
// leaves 4096 points plus the destination.
TEST_F(LightningChainTest, NonPositiveDetailIsClampedAndTheDepthCappedWithOneWarningEach) {
    test::LogCapture logs(test::LogCapture::Logs::SystemAndEngine);
    chain->detail = 0;
    sp.Step(3);
    EXPECT_EQ(chain->points().size(), static_cast<size_t>(LightningChain::kMaxPointsPerStroke + 1));
    // Three frames with the same settings, yet one warning of each kind.
    EXPECT_EQ(logs.CountContaining("[LightningChain] detail", test::LogCapture::From::Engine), 1u);
    EXPECT_EQ(logs.CountContaining("[LightningChain] displacement", test::LogCapture::From::Engine), 1u);
    chain->detail = -1;
    chain->displacement = 1e9f;  // tiny detail's blow-up, also capped
    sp.Step();
    EXPECT_EQ(chain->points().size(), static_cast<size_t>(LightningChain::kMaxPointsPerStroke + 1));
    // The log counts add up over the test: the new detail and the new displacement are each a
    // fresh offending value and bring one more warning.
    EXPECT_EQ(logs.CountContaining("[LightningChain] detail", test::LogCapture::From::Engine), 2u);
    EXPECT_EQ(logs.CountContaining("[LightningChain] displacement", test::LogCapture::From::Engine), 2u);
    // Usable settings bring back the normal 17 points, so neither limit sticks.
    chain->detail = 1;
    chain->displacement = 15;
    sp.Step();
    EXPECT_EQ(chain->points().size(), 17u);
}

}  // namespace
}  // namespace angler
