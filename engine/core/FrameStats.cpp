// FrameStats: per-frame wall and thread CPU times and their summary (see FrameStats.h).
#include "engine/core/FrameStats.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace engine {

namespace {

int64_t WallNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Nearest rank: the smallest value with at least p of the values at or below it.
double RankMs(std::vector<int64_t> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    size_t rank = static_cast<size_t>(p * static_cast<double>(v.size()) + 0.999999);
    rank = std::clamp<size_t>(rank, 1, v.size());
    return static_cast<double>(v[rank - 1]) / 1e6;
}

}  // namespace

int64_t FrameStats::ThreadCpuNanos() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

void FrameStats::BeginFrame() {
    wallStart_ = WallNanos();
    cpuStart_ = ThreadCpuNanos();
}

void FrameStats::EndFrame() {
    if (wallStart_ < 0) return;
    Add(WallNanos() - wallStart_, ThreadCpuNanos() - cpuStart_);
    wallStart_ = -1;
}

void FrameStats::Add(int64_t wallNanos, int64_t cpuNanos) {
    wall_.push_back(std::max<int64_t>(wallNanos, 0));
    cpu_.push_back(std::max<int64_t>(cpuNanos, 0));
}

void FrameStats::Clear() {
    wall_.clear();
    cpu_.clear();
    wallStart_ = -1;
}

FrameStats::Summary FrameStats::Summarize() const {
    Summary s;
    s.frames = wall_.size();
    s.wallMedianMs = RankMs(wall_, 0.5);
    s.wallP95Ms = RankMs(wall_, 0.95);
    s.wallWorstMs = RankMs(wall_, 1.0);
    s.cpuMedianMs = RankMs(cpu_, 0.5);
    s.cpuP95Ms = RankMs(cpu_, 0.95);
    s.cpuWorstMs = RankMs(cpu_, 1.0);
    return s;
}

std::string FrameStats::Line() const {
    Summary s = Summarize();
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "frame-stats: frames=%zu wall_median_ms=%.3f wall_p95_ms=%.3f wall_worst_ms=%.3f "
                  "cpu_median_ms=%.3f cpu_p95_ms=%.3f cpu_worst_ms=%.3f",
                  s.frames, s.wallMedianMs, s.wallP95Ms, s.wallWorstMs, s.cpuMedianMs, s.cpuP95Ms, s.cpuWorstMs);
    return buf;
}

}  // namespace engine
