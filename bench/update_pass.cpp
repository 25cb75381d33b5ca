// A whole update pass of the patch system against curl, measured in one run: the sample game's
// package and a server tree made by testing/make-update-tree (once per process), served by the
// `resserve` program on 127.0.0.1; (a) 2,000 data files of 4-64 KiB in one module, (b) one file of
// 200 MB. Our side is the in-process pass the updater script drives (start-up, InitWebUrl,
// CheckUpdate for module 1, StartUpdate when the state is "ShowUpdateInfo", until the finish
// callback) on a real-time player loop with a fresh persistent folder each iteration; timed from
// CheckUpdate to the finish callback, so the server list's fetch and comparison are in. The loop is
// either paced like the player program (60 frames a second, sleeping out the rest of each frame) or
// unpaced (between frames only a wait of at most 1 ms for network activity). The worst frame is the
// longest Player::Step (wall clock, and the thread's own CPU time, which leaves out preemption).
// Counters: the wall time from the go-ahead (download_ms), frames, and the registry's running
// downloads after each frame (mean_in_flight, max_in_flight). What-if variants of the 2,000-file pass
// on the 60 fps loop raise the facade's starts per frame from 15 to 40, and/or poll the main thread's
// web requests once more at the end of each frame (so a request made in the frame's download tick
// goes out before the frame's sleep instead of at the start of the next frame).
// The curl side fetches the same files from the same server with `curl --parallel --parallel-max N`
// (N = DovAsset::DownloadingMaxNum) into a fresh folder, timed as a whole process. The curl entries
// carry the ratio of our pass's mean wall time to curl's as counters, and a summary is printed last.
// Needs respack and resserve from this build (or ANGLER_RESPACK / ANGLER_RESSERVE in the
// environment) and curl on the PATH. Does not check MD5s of what arrived (the pass's own size check
// stands); it checks that every generated file is present with its size after each iteration.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchNet.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Player.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "patch/DovAsset.h"
#include "patch/DovAssetProxy.h"
#include "patch/DownloadSystem.h"
#include "patch/PatchReset.h"
#include "version/VersionReset.h"

#ifndef ANGLER_RESPACK
#define ANGLER_RESPACK ""
#endif
#ifndef ANGLER_RESSERVE
#define ANGLER_RESSERVE ""
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kVersion = "0.1";  // make-update-tree's default version and branch
constexpr int64_t kBigBytes = 200ll * 1024 * 1024;

std::string Program(const char* envName, const char* built, const char* name) {
    if (const char* env = std::getenv(envName); env != nullptr && *env != '\0') return env;
    if (*built != '\0') return built;
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / name).string();
}

struct GeneratedFile {
    std::string name;
    int64_t size = 0;
};

// One tree (package, served root, the generated files' listing) and its server child.
struct Tree {
    fs::path root;
    std::vector<GeneratedFile> files;
    angler::bench::ResserveChild server;
    std::string error;

    Tree(const std::string& tag, const std::string& options) {
        root = fs::temp_directory_path() / ("angler-bench-pass-" + tag + "-" + std::to_string(::getpid()));
        fs::remove_all(root);
        const std::string cmd = std::string(ANGLER_SOURCE_DIR) + "/testing/make-update-tree '" +
                                Program("ANGLER_RESPACK", ANGLER_RESPACK, "respack") + "' '" + root.string() +
                                "' " + options + " >/dev/null";
        if (std::system(cmd.c_str()) != 0) {
            error = "make-update-tree failed: " + cmd;
            return;
        }
        std::ifstream in(root / "files.txt");
        GeneratedFile f;
        int module = 0;
        while (in >> f.name >> f.size >> module) files.push_back(f);
        server.Start(Program("ANGLER_RESSERVE", ANGLER_RESSERVE, "resserve"), (root / "server").string(), 96);
        if (server.port() == 0) error = "resserve did not start";
    }
    ~Tree() {
        server.Stop();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(server.port()) + "/"; }
    std::string FileUrl(const std::string& name) const { return BaseUrl() + kVersion + "/" + name; }
    // Every generated file under `folder` with its listed size; empty when so, else the first problem.
    std::string Missing(const fs::path& folder) const {
        for (const auto& f : files) {
            std::error_code ec;
            const auto size = fs::file_size(folder / f.name, ec);
            if (ec) return f.name + " missing";
            if (static_cast<int64_t>(size) != f.size) return f.name + " has the wrong size";
        }
        return {};
    }
};

Tree& SmallFiles() {
    static Tree t("small", "--files 2000 --modules 1 --min 4096 --max 65536");
    return t;
}
Tree& BigFile() {
    static Tree t("big", "--files 0 --modules 1 --big " + std::to_string(kBigBytes));
    return t;
}

using angler::bench::ThreadCpuMs;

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

struct FrameStats {
    double worstMs = 0, worstCpuMs = 0;
    int64_t frames = 0;
    int64_t inFlightSum = 0;  // the registry's running downloads after each frame, summed
    int32_t inFlightMax = 0;
};

// Steps the player on the real clock until done() holds or `limitSeconds` pass. fps > 0 paces the
// frames like Player::Run; fps 0 waits at most 1 ms for network activity between frames.
bool RunFrames(double fps, const std::function<bool()>& done, FrameStats& stats, double limitSeconds = 300) {
    engine::Player& player = engine::Player::Current();
    const double frame = fps > 0 ? 1.0 / fps : 0.0;
    const auto deadline = Clock::now() + std::chrono::duration<double>(limitSeconds);
    auto last = Clock::now();
    while (!done()) {
        if (Clock::now() > deadline) return false;
        const auto before = Clock::now();
        const double cpuBefore = ThreadCpuMs();
        player.Step(std::chrono::duration<double>(before - last).count());
        const auto after = Clock::now();
        last = before;
        const double ms = std::chrono::duration<double, std::milli>(after - before).count();
        stats.worstMs = std::max(stats.worstMs, ms);
        stats.worstCpuMs = std::max(stats.worstCpuMs, ThreadCpuMs() - cpuBefore);
        ++stats.frames;
        const int32_t inFlight = angler::DownloadSystem::GetDownloaderTotalCount();
        stats.inFlightSum += inFlight;
        stats.inFlightMax = std::max(stats.inFlightMax, inFlight);
        if (frame > 0) {
            const double rest = frame - ms / 1e3;
            if (rest > 0) std::this_thread::sleep_for(std::chrono::duration<double>(rest));
        } else {
            engine::WebRequestLoop::ThreadDefault().Poll(1);
        }
    }
    return true;
}

// One way of running our pass: frame pacing, the facade's starts per frame, an extra poll at the
// end of each frame. The facade's own start cap (15) without the extra poll is the plain case.
constexpr int kDefaultStarts = 15;
struct Loop {
    int fps;
    int starts;
    bool endPoll;
};
const std::vector<Loop> kLoops = {{60, kDefaultStarts, false}, {0, kDefaultStarts, false}, {60, 40, false},
                                  {60, kDefaultStarts, true}, {60, 40, true}};
std::string LoopName(const Loop& l) {
    std::string name = l.fps > 0 ? std::to_string(l.fps) + " fps loop" : "unpaced loop";
    if (l.starts != kDefaultStarts) name += ", " + std::to_string(l.starts) + " starts a frame";
    if (l.endPoll) name += ", end-of-frame poll";
    return name;
}
// Counter name of a loop's ratio on the curl entry: "ratio_fps60", "ratio_fps60_starts40_endpoll".
std::string RatioName(const Loop& l) {
    std::string name = "ratio_fps" + std::to_string(l.fps);
    if (l.starts != kDefaultStarts) name += "_starts" + std::to_string(l.starts);
    if (l.endPoll) name += "_endpoll";
    return name;
}
// Mean wall seconds per case and tree ("2000 files", "200 MB").
std::map<std::string, double>& Means() {
    static std::map<std::string, double> m;
    return m;
}
std::string CaseKey(const Loop& l, const std::string& tag) { return tag + "/" + RatioName(l); }

void UpdatePass(benchmark::State& state, Tree& tree, const std::string& tag) {
    if (!tree.error.empty()) return state.SkipWithError(tree.error.c_str());
    const double fps = static_cast<double>(state.range(0));
    const int starts = static_cast<int>(state.range(1));
    const bool endPoll = state.range(2) != 0;
    FrameStats stats, startStats;
    double total = 0, downloadTotal = 0;
    int64_t files = 0, bytes = 0;
    std::string failure;
    for (auto _ : state) {
        const fs::path work = tree.root / "ours";
        const fs::path persistent = work / "persistent";
        std::error_code ec;
        fs::remove_all(work, ec);
        FreshInstall(tree, persistent);
        angler::DovAsset::MaxDownloadCountPerFrame = starts;
        if (endPoll)
            engine::Player::Current().AddFrameHook(engine::FramePhase::EndOfFrame,
                                                   [] { engine::WebRequestLoop::ThreadDefault().Poll(0); });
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
        const bool ended = RunFrames(fps, [&] { return finished || !error.empty(); }, stats);
        const auto end = Clock::now();
        if (!ended || !error.empty()) {
            failure = ended ? "pass failed: " + error : "pass did not end in time";
            break;
        }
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
        fs::remove_all(work, ec);
        state.ResumeTiming();
        if (!missing.empty()) {
            failure = "after the pass: " + missing;
            break;
        }
    }
    if (!failure.empty()) return state.SkipWithError(failure.c_str());
    const double n = static_cast<double>(state.iterations());
    Means()[CaseKey({static_cast<int>(fps), starts, endPoll}, tag)] = total / n;
    state.counters["download_ms"] = downloadTotal / n * 1e3;
    state.counters["worst_frame_ms"] = stats.worstMs;
    state.counters["worst_frame_cpu_ms"] = stats.worstCpuMs;
    state.counters["frames"] = benchmark::Counter(static_cast<double>(stats.frames), benchmark::Counter::kAvgIterations);
    state.counters["mean_in_flight"] =
        stats.frames > 0 ? static_cast<double>(stats.inFlightSum) / static_cast<double>(stats.frames) : 0;
    state.counters["max_in_flight"] = stats.inFlightMax;
    state.counters["files"] = static_cast<double>(files);
    state.counters["listed_files"] = static_cast<double>(tree.files.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

void Curl(benchmark::State& state, Tree& tree, const std::string& tag) {
    if (!tree.error.empty()) return state.SkipWithError(tree.error.c_str());
    const int parallel = angler::DovAsset::DownloadingMaxNum;
    const fs::path config = tree.root / "curl.cfg";
    const fs::path out = tree.root / "curl";
    std::vector<std::pair<std::string, std::string>> fetches;
    for (const auto& f : tree.files) fetches.emplace_back(tree.FileUrl(f.name), (out / f.name).string());
    angler::bench::WriteCurlConfig(config.string(), fetches);
    const std::string cmd = "curl --parallel --parallel-max " + std::to_string(parallel) +
                            " --create-dirs -s --no-progress-meter -f -K '" + config.string() + "'";
    double total = 0;
    std::string failure;
    int64_t bytes = 0;
    for (const auto& f : tree.files) bytes += f.size;
    for (auto _ : state) {
        std::error_code ec;
        fs::remove_all(out, ec);
        const auto start = Clock::now();
        const int status = std::system(cmd.c_str());
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        state.PauseTiming();
        const std::string missing = tree.Missing(out);
        fs::remove_all(out, ec);
        state.ResumeTiming();
        if (status != 0) failure = "curl failed";
        else if (!missing.empty()) failure = "curl: " + missing;
        if (!failure.empty()) break;
    }
    if (!failure.empty()) return state.SkipWithError(failure.c_str());
    const double mean = total / static_cast<double>(state.iterations());
    Means()[tag + "/curl"] = mean;
    for (const Loop& l : kLoops) {
        auto it = Means().find(CaseKey(l, tag));
        if (it != Means().end()) state.counters[RatioName(l)] = it->second / mean;
    }
    state.counters["files"] = static_cast<double>(tree.files.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

// Our pass first, so the curl entries can carry the ratios.
void BM_UpdatePass2000Files(benchmark::State& state) { UpdatePass(state, SmallFiles(), "2000 files"); }
BENCHMARK(BM_UpdatePass2000Files)->ArgNames({"fps", "starts", "end_poll"})->Apply([](benchmark::internal::Benchmark* b) {
    for (const Loop& l : kLoops) b->Args({l.fps, l.starts, l.endPoll ? 1 : 0});
})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_Curl2000Files(benchmark::State& state) { Curl(state, SmallFiles(), "2000 files"); }
BENCHMARK(BM_Curl2000Files)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UpdatePass200MB(benchmark::State& state) { UpdatePass(state, BigFile(), "200 MB"); }
BENCHMARK(BM_UpdatePass200MB)->ArgNames({"fps", "starts", "end_poll"})->Args({60, kDefaultStarts, 0})->Args({0, kDefaultStarts, 0})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
void BM_Curl200MB(benchmark::State& state) { Curl(state, BigFile(), "200 MB"); }
BENCHMARK(BM_Curl200MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const char* tag : {"2000 files", "200 MB"}) {
        auto curl = Means().find(std::string(tag) + "/curl");
        if (curl == Means().end()) continue;
        for (const Loop& l : kLoops) {
            auto ours = Means().find(CaseKey(l, tag));
            if (ours == Means().end()) continue;
            std::printf("%s, %s: pass / curl wall time %.2f (%.1f ms / %.1f ms)\n", tag, LoopName(l).c_str(),
                        ours->second / curl->second, ours->second * 1e3, curl->second * 1e3);
        }
    }
    benchmark::Shutdown();
    return 0;
}
