// A whole update pass of the patch system against curl, measured in one run: the sample game's
// package and a server tree made by testing/make-update-tree (once per process), served by the
// `resserve` program on 127.0.0.1. Cases: 2,000 data files of 4-64 KiB, 10,000 files of 4 KiB, one
// file of 200 MB, each on a loop paced like the player program (60 frames a second, sleeping out the
// rest of each frame) and unpaced (between frames only a wait of at most 1 ms for network news).
// Our side is the in-process pass the updater script drives (start-up, InitWebUrl, CheckUpdate for
// module 1, StartUpdate when the state is "ShowUpdateInfo", until the finish callback) on a
// real-time player loop with a fresh persistent folder each iteration; timed from CheckUpdate to
// the finish callback, so the server list's fetch and comparison are in.
// Counters: pass_ms, frames and files_per_frame of the pass, the main thread's time per frame as
// `angler --frame-stats` reports it (wall and thread CPU: median, 95th percentile, worst; the
// pacing sleep left out), the registry's running downloads after each frame (mean/max_in_flight),
// and the frame that ends the pass, which saves the resource list on the main thread (end_frame_ms
// and end_frame_cpu_ms; end_frame_share: its part of the pass's wall time), and how the batch's
// waves fall on frames: download_frames (frames from the go-ahead's frame to the end), finish_frames
// (those in which the batch counted finished files) and in_step_frames (2 per MaxDownloadCountPerFrame
// files: what the pass takes when each wave ends before the next frame's poll, so the batch sees it
// two frames after starting it and every wave starts in a frame of the same parity),
// frames_over_2ms (every run's frames whose wall time passed 2 ms) and save_tail_ms (after the finish
// callback, until the list-save worker is idle: the durability barrier, packing and writing the list;
// not in pass_ms).
// The curl side fetches the same files from the same server with `curl --parallel --parallel-max N`
// (N = DovAsset::DownloadingMaxNum) into a fresh folder, then digests them with md5sum, N at a
// time, timed as a whole; for the 200 MB file also curl alone (the pass digests it as it arrives).
// The curl entries carry the ratio of our pass's mean wall time to theirs,
// and a summary line per case is printed last.
// Needs respack and resserve from this build (or ANGLER_RESPACK / ANGLER_RESSERVE in the
// environment), curl and md5sum on the PATH. Does not check MD5s of what arrived (the pass's own
// check stands); it checks that every generated file is present with its size after each iteration.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchNet.h"
#include "bench/BenchUpdateTree.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/FrameStats.h"
#include "engine/core/Player.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "patch/DovAsset.h"
#include "patch/DovAssetProxy.h"
#include "patch/DownloadSystem.h"
#include "patch/ListSaveWorker.h"
#include "patch/PatchReset.h"
#include "patch/PatchUpdater.h"
#include "version/VersionReset.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kVersion = angler::bench::kTreeVersion;
constexpr int64_t kBigBytes = 200ll * 1024 * 1024;

// One tree (package, served root, the generated files' listing) and its server child.
struct Tree : angler::bench::UpdateTree {
    Tree(const std::string& tag, const std::string& options) : UpdateTree("pass-" + tag, options, "server") {}
};

Tree& SmallFiles() {
    static Tree t("small", "--files 2000 --modules 1 --min 4096 --max 65536");
    return t;
}
Tree& TinyFiles() {
    static Tree t("tiny", "--files 10000 --modules 1 --min 4096 --max 4096");
    return t;
}
Tree& BigFile() {
    static Tree t("big", "--files 0 --modules 1 --big " + std::to_string(kBigBytes));
    return t;
}


// The process state of a fresh install: the package's streaming folder, an empty persistent folder,
// a new player on the system clock and the patch system as before its start-up.
void FreshInstall(const Tree& tree, const fs::path& persistent) {
    engine::Player::Reset();
    engine::Application::Reset();
    engine::Application::SetMainThread();
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    fs::create_directories(persistent);
    engine::Application::SetPersistentDataPath(persistent.string());
    engine::Application::SetDataPath((persistent.parent_path() / "data").string());
    engine::Application::SetStreamingAssetsPath((tree.root / "pkg" / "streaming").string());
    engine::Application::SetPlaying(true);
    engine::Time::UseSystemClock();
    angler::ResetVersionForTests();
    angler::ResetPatchForTests();
    engine::Debug::SetConsoleEnabled(false);
    angler::InstallDovAssetServices();
}

struct PassFrames {
    engine::FrameStats times;  // each Player::Step, without the pacing
    double endFrameMs = 0, endFrameCpuMs = 0;  // summed over the runs: the frame after which done() held
    int64_t inFlightSum = 0;   // the registry's running downloads after each frame, summed
    int32_t inFlightMax = 0;
    int64_t downloadFrames = 0;  // frames from the go-ahead's frame on
    int64_t finishFrames = 0;    // of those, frames in which the batch's finished count rose
    int64_t over2Ms = 0;         // frames whose wall time passed 2 ms
};

// Steps the player on the real clock until done() holds or `limitSeconds` pass. fps > 0 paces the
// frames like Player::Run; fps 0 waits at most 1 ms for network news between frames.
bool RunFrames(double fps, const std::function<bool()>& done, PassFrames& stats, double limitSeconds = 300,
               const std::function<void()>& afterFrame = {}) {
    engine::Player& player = engine::Player::Current();
    const double frame = fps > 0 ? 1.0 / fps : 0.0;
    const auto deadline = Clock::now() + std::chrono::duration<double>(limitSeconds);
    auto last = Clock::now();
    while (!done()) {
        if (Clock::now() > deadline) return false;
        const auto before = Clock::now();
        const int64_t cpuBefore = engine::FrameStats::ThreadCpuNanos();
        stats.times.BeginFrame();
        player.Step(std::chrono::duration<double>(before - last).count());
        stats.times.EndFrame();
        const auto after = Clock::now();
        const int64_t cpuAfter = engine::FrameStats::ThreadCpuNanos();
        if (after - before > std::chrono::milliseconds(2)) ++stats.over2Ms;
        if (done()) {
            stats.endFrameMs += std::chrono::duration<double, std::milli>(after - before).count();
            stats.endFrameCpuMs += static_cast<double>(cpuAfter - cpuBefore) / 1e6;
        }
        last = before;
        const int32_t inFlight = angler::DownloadSystem::GetDownloaderTotalCount();
        stats.inFlightSum += inFlight;
        stats.inFlightMax = std::max(stats.inFlightMax, inFlight);
        if (afterFrame) afterFrame();
        if (frame > 0) {
            const double rest = frame - std::chrono::duration<double>(after - before).count();
            if (rest > 0) std::this_thread::sleep_for(std::chrono::duration<double>(rest));
        } else {
            engine::WebRequestLoop::ThreadDefault().Poll(1);
        }
    }
    return true;
}

// Removes a folder of generated files and waits out what the removal leaves behind: the kernel
// frees the deleted names and inodes for a while after (deferred work that runs on the deleting
// CPU, inside whatever thread runs there next), and a pass started at once was charged for it in
// its frames (6 ms frames of kernel time at 10,000 files). Not timed.
void RemoveAndSettle(const fs::path& folder) {
    std::error_code ec;
    if (!fs::exists(folder, ec)) return;
    fs::remove_all(folder, ec);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

const std::vector<int> kLoops = {60, 0};
std::string LoopName(int fps) { return fps > 0 ? std::to_string(fps) + " fps loop" : "unpaced loop"; }
// Counter name of a loop's ratio on the curl entry: "ratio_fps60", "ratio_fps0".
std::string RatioName(int fps) { return "ratio_fps" + std::to_string(fps); }
std::string CaseKey(int fps, const std::string& tag) { return tag + "/" + RatioName(fps); }

// What the summary prints per case.
struct CaseFigures {
    double passSeconds = 0;
    double frames = 0, filesPerFrame = 0;
    double endFrameMs = 0, endFrameCpuMs = 0;
    double downloadFrames = 0, finishFrames = 0, inStepFrames = 0;
    std::string frameStats;
    double saveTailMs = 0, over2Ms = 0;
};
std::map<std::string, CaseFigures>& Cases() {
    static std::map<std::string, CaseFigures> m;
    return m;
}
std::map<std::string, double>& CurlMeans() {
    static std::map<std::string, double> m;
    return m;
}

void UpdatePass(benchmark::State& state, Tree& tree, const std::string& tag) {
    if (!tree.error.empty()) return state.SkipWithError(tree.error.c_str());
    const int fps = static_cast<int>(state.range(0));
    PassFrames stats, startStats;
    double total = 0, downloadTotal = 0, saveTailTotal = 0;
    int64_t files = 0, bytes = 0;
    std::string failure;
    for (auto _ : state) {
        const fs::path work = tree.root / "ours";
        const fs::path persistent = work / "persistent";
        RemoveAndSettle(work);
        FreshInstall(tree, persistent);
        angler::DovAsset::MaxDownloadCountPerFrame = 15;
        auto start = angler::DovAsset::InitializeAsync();
        if (!RunFrames(fps, [&] { return start.IsCompleted(); }, startStats, 60) ||
            angler::DovAsset::InitializeStatus() != angler::EOperationStatus::Succeed) {
            failure = "start-up failed: " + angler::DovAsset::InitializeError();
            break;
        }

        bool finished = false;
        std::string error;
        int32_t totalCount = 0;
        int64_t totalBytes = 0;
        Clock::time_point goAhead{};
        const auto begin = Clock::now();
        angler::DovAssetProxy::InitWebUrl(tree.BaseUrl(), kVersion);
        angler::DovAssetProxy::CheckUpdate(
            {1},
            [&](int32_t count, int32_t, int64_t size, int64_t, int64_t) {
                totalCount = count;
                totalBytes = size;
            },
            [&] { finished = true; }, [&](const std::string& e) { error = e.empty() ? "failed" : e; },
            [&](const std::string& s) {
                if (s == "ShowUpdateInfo") {
                    goAhead = Clock::now();
                    angler::DovAssetProxy::StartUpdate();
                }
            },
            false);
        int32_t counted = 0;
        const auto watchBatch = [&] {
            if (goAhead == Clock::time_point{}) return;
            ++stats.downloadFrames;
            const auto& batch = angler::PatchUpdater::Downloader;
            if (batch && batch->CurrentDownloadCount > counted) {
                counted = batch->CurrentDownloadCount;
                ++stats.finishFrames;
            }
        };
        const bool ended = RunFrames(fps, [&] { return finished || !error.empty(); }, stats, 300, watchBatch);
        const auto end = Clock::now();
        if (!ended || !error.empty()) {
            failure = ended ? "pass failed: " + error : "pass did not end in time";
            break;
        }
        // The list's save still running on its worker: the barrier that makes the downloads
        // durable, then packing and writing the list (outside the pass's time).
        if (!angler::ListSaveWorker::Get().WaitIdle(std::chrono::seconds(60))) {
            failure = "the list save did not end";
            break;
        }
        saveTailTotal += std::chrono::duration<double>(Clock::now() - end).count();
        const double seconds = std::chrono::duration<double>(end - begin).count();
        state.SetIterationTime(seconds);
        total += seconds;
        if (goAhead != Clock::time_point{}) downloadTotal += std::chrono::duration<double>(end - goAhead).count();
        files = totalCount;
        bytes = totalBytes;

        state.PauseTiming();
        const std::string missing = tree.Missing(persistent / "src");
        engine::Player::Reset();
        angler::DovAsset::ResetForTests();
        RemoveAndSettle(work);
        state.ResumeTiming();
        if (!missing.empty()) {
            failure = "after the pass: " + missing;
            break;
        }
    }
    if (!failure.empty()) return state.SkipWithError(failure.c_str());
    const double n = static_cast<double>(state.iterations());
    const double frames = static_cast<double>(stats.times.frames()) / n;
    const engine::FrameStats::Summary f = stats.times.Summarize();
    CaseFigures& c = Cases()[CaseKey(fps, tag)];
    c.passSeconds = total / n;
    c.frames = frames;
    c.filesPerFrame = frames > 0 ? static_cast<double>(files) / frames : 0;
    c.endFrameMs = stats.endFrameMs / n;
    c.endFrameCpuMs = stats.endFrameCpuMs / n;
    c.frameStats = stats.times.Line();
    c.saveTailMs = saveTailTotal / n * 1e3;
    c.over2Ms = static_cast<double>(stats.over2Ms);
    c.downloadFrames = static_cast<double>(stats.downloadFrames) / n;
    c.finishFrames = static_cast<double>(stats.finishFrames) / n;
    const int64_t cap = std::max<int64_t>(1, angler::DovAsset::MaxDownloadCountPerFrame);
    c.inStepFrames = static_cast<double>(2 * ((files + cap - 1) / cap));
    state.counters["pass_ms"] = c.passSeconds * 1e3;
    state.counters["download_ms"] = downloadTotal / n * 1e3;
    state.counters["save_tail_ms"] = saveTailTotal / n * 1e3;
    state.counters["frames"] = frames;
    state.counters["files_per_frame"] = c.filesPerFrame;
    state.counters["wall_median_ms"] = f.wallMedianMs;
    state.counters["wall_p95_ms"] = f.wallP95Ms;
    state.counters["wall_worst_ms"] = f.wallWorstMs;
    state.counters["cpu_median_ms"] = f.cpuMedianMs;
    state.counters["cpu_p95_ms"] = f.cpuP95Ms;
    state.counters["cpu_worst_ms"] = f.cpuWorstMs;
    state.counters["end_frame_ms"] = c.endFrameMs;
    state.counters["end_frame_cpu_ms"] = c.endFrameCpuMs;
    state.counters["end_frame_share"] = c.passSeconds > 0 ? c.endFrameMs / 1e3 / c.passSeconds : 0;
    state.counters["mean_in_flight"] = stats.times.frames() > 0 ? static_cast<double>(stats.inFlightSum) /
                                                                      static_cast<double>(stats.times.frames())
                                                                : 0;
    state.counters["max_in_flight"] = stats.inFlightMax;
    state.counters["download_frames"] = c.downloadFrames;
    state.counters["finish_frames"] = c.finishFrames;
    state.counters["in_step_frames"] = c.inStepFrames;
    state.counters["frames_over_2ms"] = static_cast<double>(stats.over2Ms);
    state.counters["files"] = static_cast<double>(files);
    state.counters["listed_files"] = static_cast<double>(tree.files.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

void Curl(benchmark::State& state, Tree& tree, const std::string& tag, bool digest = true) {
    if (!tree.error.empty()) return state.SkipWithError(tree.error.c_str());
    const int parallel = angler::DovAsset::DownloadingMaxNum;
    const fs::path config = tree.root / "curl.cfg";
    const fs::path out = tree.root / "curl";
    std::vector<std::pair<std::string, std::string>> fetches;
    for (const auto& f : tree.files) fetches.emplace_back(tree.FileUrl(f.name), (out / f.name).string());
    angler::bench::WriteCurlConfig(config.string(), fetches);
    // The download, then every file digested, as many at a time as downloads ran at once.
    std::string cmd = "curl --parallel --parallel-max " + std::to_string(parallel) +
                      " --create-dirs -s --no-progress-meter -f -K '" + config.string() + "'";
    if (digest)
        cmd += " && find '" + out.string() + "' -type f -print0 | xargs -0 -P " + std::to_string(parallel) +
               " -n 64 md5sum > /dev/null";
    double total = 0;
    std::string failure;
    int64_t bytes = 0;
    for (const auto& f : tree.files) bytes += f.size;
    for (auto _ : state) {
        RemoveAndSettle(out);
        const auto start = Clock::now();
        const int status = std::system(cmd.c_str());
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        state.PauseTiming();
        const std::string missing = tree.Missing(out);
        RemoveAndSettle(out);
        state.ResumeTiming();
        if (status != 0) failure = "curl failed";
        else if (!missing.empty()) failure = "curl: " + missing;
        if (!failure.empty()) break;
    }
    if (!failure.empty()) return state.SkipWithError(failure.c_str());
    const double mean = total / static_cast<double>(state.iterations());
    CurlMeans()[digest ? tag : tag + " (curl alone)"] = mean;
    for (int fps : kLoops) {
        auto it = Cases().find(CaseKey(fps, tag));
        if (it != Cases().end()) state.counters[RatioName(fps)] = it->second.passSeconds / mean;
    }
    state.counters["files"] = static_cast<double>(tree.files.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

// Our pass first, so the curl entries can carry the ratios.
void BM_UpdatePass2000Files(benchmark::State& state) { UpdatePass(state, SmallFiles(), "2000 files"); }
BENCHMARK(BM_UpdatePass2000Files)->ArgName("fps")->Arg(60)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_CurlMd5sum2000Files(benchmark::State& state) { Curl(state, SmallFiles(), "2000 files"); }
BENCHMARK(BM_CurlMd5sum2000Files)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UpdatePass10000Files(benchmark::State& state) { UpdatePass(state, TinyFiles(), "10000 files"); }
BENCHMARK(BM_UpdatePass10000Files)->ArgName("fps")->Arg(60)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
void BM_CurlMd5sum10000Files(benchmark::State& state) { Curl(state, TinyFiles(), "10000 files"); }
BENCHMARK(BM_CurlMd5sum10000Files)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UpdatePass200MB(benchmark::State& state) { UpdatePass(state, BigFile(), "200 MB"); }
BENCHMARK(BM_UpdatePass200MB)->ArgName("fps")->Arg(60)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
void BM_CurlMd5sum200MB(benchmark::State& state) { Curl(state, BigFile(), "200 MB"); }
BENCHMARK(BM_CurlMd5sum200MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
// The big file's digest is taken as its bytes arrive, so the pass is held against the download alone.
void BM_Curl200MB(benchmark::State& state) { Curl(state, BigFile(), "200 MB", false); }
BENCHMARK(BM_Curl200MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const char* tag : {"2000 files", "10000 files", "200 MB"}) {
        auto curl = CurlMeans().find(tag);
        for (int fps : kLoops) {
            auto ours = Cases().find(CaseKey(fps, tag));
            if (ours == Cases().end()) continue;
            const CaseFigures& c = ours->second;
            std::printf("%s, %s: pass %.1f ms", tag, LoopName(fps).c_str(), c.passSeconds * 1e3);
            if (curl != CurlMeans().end())
                std::printf(", curl+md5sum %.1f ms, ratio %.2f", curl->second * 1e3, c.passSeconds / curl->second);
            if (auto alone = CurlMeans().find(std::string(tag) + " (curl alone)"); alone != CurlMeans().end())
                std::printf(", curl alone %.1f ms, ratio %.2f", alone->second * 1e3, c.passSeconds / alone->second);
            std::printf(", %.0f frames, %.1f files a frame, ending frame (list save) %.1f ms wall %.1f ms cpu "
                        "(%.1f %% of the pass)\n    downloads in %.0f frames (in-step waves: %.0f), finishes seen in "
                        "%.0f\n    %s (every run's frames; %.0f over 2 ms)\n    list save after the finish "
                        "(barrier, packing, write) %.1f ms\n",
                        c.frames, c.filesPerFrame, c.endFrameMs, c.endFrameCpuMs,
                        c.passSeconds > 0 ? c.endFrameMs / 10.0 / c.passSeconds : 0.0, c.downloadFrames,
                        c.inStepFrames, c.finishFrames, c.frameStats.c_str(), c.over2Ms, c.saveTailMs);
        }
    }
    benchmark::Shutdown();
    return 0;
}
