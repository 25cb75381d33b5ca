// Curve: exact waypoints, end-point rule, chord table and constant-speed lookup.
#include "engine/tween/CatmullRomPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {

TEST(CatmullRomPathTest, PassesExactlyThroughEveryPoint) {
    std::vector<Vector3> pts{{0, 0, 0}, {3.3f, 1.1f, 0}, {-2.7f, 5.9f, 1}, {7, 7, 7}};
    CatmullRomPath path(pts);
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        EXPECT_EQ(path.PointOnSegment(i, 0.0f), pts[i]);
        EXPECT_EQ(path.PointOnSegment(i, 1.0f), pts[i + 1]);
    }
    EXPECT_EQ(path.PointAtDistance(0.0f), pts.front());
    EXPECT_EQ(path.PointAtDistance(path.Length()), pts.back());
    for (size_t i = 0; i < pts.size(); ++i) EXPECT_EQ(path.PointAtDistance(path.WaypointDistance(i)), pts[i]) << i;
}

TEST(CatmullRomPathTest, StraightEvenPointsGiveAStraightCurveOfTheirLength) {
    // Reflected end controls keep an evenly spaced line straight and evenly parametrised.
    std::vector<Vector3> pts{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    CatmullRomPath path(pts, 10);
    EXPECT_NEAR(path.Length(), 3.0f, 1e-5f);
    for (float d : {0.25f, 1.0f, 1.5f, 2.75f}) {
        Vector3 p = path.PointAtDistance(d);
        EXPECT_NEAR(p.x, d, 1e-5f);
        EXPECT_EQ(p.y, 0.0f);
    }
    EXPECT_NEAR(path.WaypointDistance(2), 2.0f, 1e-5f);
}

TEST(CatmullRomPathTest, EndPointRuleLeavesAlongTheFirstChord) {
    // The first segment's tangent at t = 0 is p1 - p0: an early point lies on that chord's line.
    std::vector<Vector3> pts{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}};
    CatmullRomPath path(pts);
    Vector3 early = path.PointOnSegment(0, 1e-3f);
    EXPECT_GT(early.x, 0.0f);
    EXPECT_NEAR(early.y / early.x, 0.0f, 1e-2f);
    // ... and arrives along the last chord (x stays 2 near the end).
    Vector3 late = path.PointOnSegment(1, 1.0f - 1e-3f);
    EXPECT_NEAR(late.x, 2.0f, 1e-4f);
}

TEST(CatmullRomPathTest, TableMeasuresTheCurveNotTheChords) {
    std::vector<Vector3> pts{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
    CatmullRomPath coarse(pts, 1), fine(pts, 10);
    float chords = 3.0f * std::sqrt(2.0f);
    EXPECT_NEAR(coarse.Length(), chords, 1e-5f);
    EXPECT_GT(fine.Length(), chords);  // the curve bulges past its chords
    EXPECT_EQ(fine.Resolution(), 10);
    EXPECT_EQ(CatmullRomPath(pts, 0).Resolution(), 1);
}

TEST(CatmullRomPathTest, EqualDistancesMoveEqualSteps) {
    std::vector<Vector3> pts{{0, 0, 0}, {10, 0, 0}, {11, 1, 0}, {11, 11, 0}};
    CatmullRomPath path(pts);
    float step = path.Length() / 200.0f;
    float lo = 1e9f, hi = 0;
    for (int i = 0; i < 200; ++i) {
        float d = Vector3::Distance(path.PointAtDistance(step * i), path.PointAtDistance(step * (i + 1)));
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    EXPECT_GT(lo / hi, 0.8f) << lo << " " << hi;
}

TEST(CatmullRomPathTest, WaypointAtDistance) {
    std::vector<Vector3> pts{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}};
    CatmullRomPath path(pts);
    EXPECT_EQ(path.WaypointAtDistance(0.0f), 0u);
    EXPECT_EQ(path.WaypointAtDistance(path.WaypointDistance(1) * 0.5f), 0u);
    EXPECT_EQ(path.WaypointAtDistance(path.WaypointDistance(1)), 1u);
    EXPECT_EQ(path.WaypointAtDistance(std::nextafter(path.WaypointDistance(2), 0.0f)), 1u);
    EXPECT_EQ(path.WaypointAtDistance(path.WaypointDistance(2)), 2u);
    EXPECT_EQ(path.WaypointAtDistance(path.Length()), 3u);
    EXPECT_EQ(path.WaypointAtDistance(1e9f), 3u);
    EXPECT_EQ(path.PointAtDistance(path.WaypointDistance(2)), pts[2]);
}

TEST(CatmullRomPathTest, HintedLookupMatchesTheSearch) {
    std::vector<Vector3> pts{{0, 0, 0}, {3, 1, 0}, {3, 1, 0}, {5, -2, 1}, {9, 0, 0}};
    CatmullRomPath path(pts);
    size_t hint = 0;
    unsigned seed = 7;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1103515245u + 12345u;
        float d = path.Length() * float(seed % 10007) / 10000.0f - 0.1f;
        if (i % 3 == 0) hint = seed % 97;  // stale or out-of-range hints too
        EXPECT_EQ(path.PointAtDistance(d, hint), path.PointAtDistance(d)) << d;
    }
    for (size_t w = 0; w < pts.size(); ++w) EXPECT_EQ(path.PointAtDistance(path.WaypointDistance(w), hint), pts[w]);
}

TEST(CatmullRomPathTest, DegeneratePaths) {
    CatmullRomPath empty;
    EXPECT_EQ(empty.Length(), 0.0f);
    EXPECT_EQ(empty.PointAtDistance(1.0f), Vector3());
    std::vector<Vector3> one{{4, 5, 6}};
    CatmullRomPath single(one);
    EXPECT_EQ(single.Length(), 0.0f);
    EXPECT_EQ(single.PointAtFraction(0.5f), one[0]);
    EXPECT_EQ(single.WaypointAtDistance(0.0f), 0u);
}

}  // namespace
}  // namespace engine
