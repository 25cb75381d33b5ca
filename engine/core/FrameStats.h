// FrameStats: how long the main thread spends on each frame, in wall time and in the thread's own
// CPU time, summed up as median, 95th percentile and worst. The player program prints its line
// (`angler --frame-stats`) and the benchmarks report the same figures.
//
//   engine::FrameStats stats;
//   stats.BeginFrame(); player.Step(dt); stats.EndFrame();   // the pacing sleep stays outside
//   std::puts(stats.Line().c_str());  // "frame-stats: frames=N wall_median_ms=X ... cpu_worst_ms=X"
//
// Thread rule: one object per measuring thread; BeginFrame/EndFrame read that thread's CPU clock,
// so they must be called on the thread being measured. Percentiles are nearest-rank over every frame
// kept (all of them: about 16 bytes a frame). Does not pace frames or step the player.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class FrameStats {
public:
    struct Summary {
        size_t frames = 0;
        double wallMedianMs = 0, wallP95Ms = 0, wallWorstMs = 0;
        double cpuMedianMs = 0, cpuP95Ms = 0, cpuWorstMs = 0;
    };

    void BeginFrame();
    // Ends the frame begun last; without a BeginFrame it does nothing.
    void EndFrame();
    // One frame's figures, for callers that time frames themselves.
    void Add(int64_t wallNanos, int64_t cpuNanos);
    void Clear();

    size_t frames() const { return wall_.size(); }
    Summary Summarize() const;
    // "frame-stats: frames=N wall_median_ms=X wall_p95_ms=X wall_worst_ms=X cpu_median_ms=X
    // cpu_p95_ms=X cpu_worst_ms=X" (milliseconds with three decimals, on one line).
    std::string Line() const;

    // The calling thread's CPU clock, in nanoseconds.
    static int64_t ThreadCpuNanos();

private:
    std::vector<int64_t> wall_, cpu_;
    int64_t wallStart_ = -1, cpuStart_ = 0;
};

}  // namespace engine
