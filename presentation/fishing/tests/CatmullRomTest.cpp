// The path tool's drawing sampler: control points, Interp, sample counts and the split into one
// list per segment.
#include "presentation/fishing/CatmullRom.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/LogCapture.h"

namespace angler {
namespace {

using engine::Vector3;

TEST(CatmullRomTest, ControlPointsRepeatTheEnds) {
    std::vector<Vector3> path{{0, 0, 0}, {1, 2, 3}, {4, 5, 6}};
    EXPECT_EQ(CatmullRom::PathControlPointGenerator(path),
              (std::vector<Vector3>{{0, 0, 0}, {0, 0, 0}, {1, 2, 3}, {4, 5, 6}, {4, 5, 6}}));
    EXPECT_TRUE(CatmullRom::PathControlPointGenerator({}).empty());
}

TEST(CatmullRomTest, InterpWalksTheSectionsUniformly) {
    // One section: a, b, c, d = 0, 1, 3, 4 on x. At u = 0.5 the formula gives exactly 2.
    std::vector<Vector3> four{{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    EXPECT_EQ(CatmullRom::Interp(four, 0.0f), four[1]);
    EXPECT_EQ(CatmullRom::Interp(four, 0.5f).x, 2.0f);
    EXPECT_NEAR(CatmullRom::Interp(four, 1.0f).x, 3.0f, 1e-6f);
    // Two sections: t = 0.75 is the middle of the second one (points 1 .. 4); t = 1 stays in it.
    std::vector<Vector3> five{{9, 9, 9}, {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    EXPECT_EQ(CatmullRom::Interp(five, 0.75f).x, 2.0f);
    EXPECT_NEAR(CatmullRom::Interp(five, 1.0f).x, 3.0f, 1e-6f);
    EXPECT_EQ(CatmullRom::Interp(std::vector<Vector3>{{1, 1, 1}}, 0.3f), Vector3(1, 1, 1));
}

TEST(CatmullRomTest, SampleCountsAndTheEmptyCase) {
    std::vector<Vector3> two{{0, 0, 0}, {2, 1, 0}};
    auto samples = CatmullRom::GetWayPoints(two, 50);
    ASSERT_EQ(samples.size(), 51u);
    EXPECT_EQ(samples.front(), two[0]);
    EXPECT_NEAR(samples.back().x, 2.0f, 1e-5f);
    EXPECT_NEAR(samples.back().y, 1.0f, 1e-5f);
    EXPECT_EQ(CatmullRom::GetWayPoints(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {5, 0, 0}}, 10).size(), 21u);

    test::LogCapture logs;
    EXPECT_TRUE(CatmullRom::GetWayPoints(std::vector<Vector3>{{1, 0, 0}}, 50).empty());
    EXPECT_EQ(logs.CountContaining("points is empty!"), 1u);
}

TEST(CatmullRomTest, SplitGivesOneListPerSegment) {
    CatmullRom c;
    // Two waypoints, four steps: x = 0.5(-2u^3 + 3u^2 + u) = 0, 0.203125, 0.5, 0.796875, 1; all
    // nearer to x = 1 one after the other and each more than 0.2 from the last that joined.
    auto& one = c.SplitWayPoints(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}}, 4);
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(one[0].size(), 5u);
    EXPECT_EQ(one[0][1].x, 0.203125f);
    EXPECT_EQ(one[0][2].x, 0.5f);
    EXPECT_EQ(one[0][3].x, 0.796875f);

    // Three waypoints: the second list starts at the first sample past waypoint 1; every list keeps
    // its joined samples more than 0.2 apart.
    std::vector<Vector3> line{{0, 0, 0}, {1, 0, 0}, {3, 0, 0}};
    auto& lists = c.SplitWayPoints(line, 10);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].front(), line[0]);
    for (const auto& l : lists) {
        ASSERT_FALSE(l.empty());
        for (size_t i = 1; i < l.size(); ++i) EXPECT_GT(Vector3::Distance(l[i], l[i - 1]), 0.2f);
    }
    for (const auto& p : lists[0]) EXPECT_LE(p.x, 1.0f + 1e-5f);
    EXPECT_GT(lists[1].front().x, 1.0f);
    EXPECT_GT(lists[1].back().x, 3.0f - 0.2f - 0.1f);  // the end itself lies within 0.2 of the last joined

    EXPECT_TRUE(c.SplitWayPoints(line, 0).empty());
    EXPECT_TRUE(c.SplitWayPoints(std::vector<Vector3>{{0, 0, 0}}, 10).empty());
    EXPECT_TRUE(c.Nodes.empty());
}

}  // namespace
}  // namespace angler
