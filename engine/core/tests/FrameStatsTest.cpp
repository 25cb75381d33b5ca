// FrameStats: nearest-rank summaries of fed frame times, the line's exact form, and frames timed on
// the calling thread.
#include "engine/core/FrameStats.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(FrameStatsTest, SummaryIsNearestRankOverEveryFrame) {
    struct Case {
        std::vector<int> wallMs;
        double median, p95, worst;
    } cases[] = {
        {{}, 0, 0, 0},
        {{7}, 7, 7, 7},
        {{4, 1, 3, 2}, 2, 4, 4},
        // 20 frames: the 95th percentile is the 19th smallest, the worst the 20th.
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 30, 90}, 1, 30, 90},
    };
    for (const auto& c : cases) {
        FrameStats stats;
        for (int ms : c.wallMs) stats.Add(ms * 1'000'000LL, ms * 500'000LL);
        FrameStats::Summary s = stats.Summarize();
        EXPECT_EQ(s.frames, c.wallMs.size());
        EXPECT_DOUBLE_EQ(s.wallMedianMs, c.median);
        EXPECT_DOUBLE_EQ(s.wallP95Ms, c.p95);
        EXPECT_DOUBLE_EQ(s.wallWorstMs, c.worst);
        EXPECT_DOUBLE_EQ(s.cpuMedianMs, c.median / 2);
        EXPECT_DOUBLE_EQ(s.cpuWorstMs, c.worst / 2);
    }
}

TEST(FrameStatsTest, LineNamesEveryFigure) {
    FrameStats stats;
    stats.Add(16'500'000, 2'250'000);
    stats.Add(1'000'000, 1'000'000);
    EXPECT_EQ(stats.Line(),
              "frame-stats: frames=2 wall_median_ms=1.000 wall_p95_ms=16.500 wall_worst_ms=16.500 "
              "cpu_median_ms=1.000 cpu_p95_ms=2.250 cpu_worst_ms=2.250");
}

TEST(FrameStatsTest, FramesAreTimedOnTheCallingThread) {
    FrameStats stats;
    stats.EndFrame();  // nothing begun: nothing counted
    EXPECT_EQ(stats.frames(), 0u);
    stats.BeginFrame();
    // Work on this thread's CPU clock (no waiting on time: the clock moves with the work).
    int64_t start = FrameStats::ThreadCpuNanos();
    volatile uint64_t x = 0;
    while (FrameStats::ThreadCpuNanos() - start < 2'000'000) x = x + 1;
    stats.EndFrame();
    FrameStats::Summary s = stats.Summarize();
    EXPECT_EQ(s.frames, 1u);
    EXPECT_GE(s.cpuWorstMs, 2.0);
    EXPECT_GE(s.wallWorstMs, s.cpuWorstMs * 0.99);
    stats.Clear();
    EXPECT_EQ(stats.frames(), 0u);
}

}  // namespace
}  // namespace engine
