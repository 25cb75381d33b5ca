// A whole update pass of the bundle version manager against curl, measured in one run: the sample
// game packed for that manager and its server tree of 2,000 generated files of 4-64 KiB in one
// module (testing/make-update-tree --bundle-path, once per process), served by the `resserve`
// program on 127.0.0.1.
// Our side is what the updater script calls, in order: InitData (the launcher's start-up step),
// InitInnerData, CheckVersion, DownloadFiles (every file's MD5 checked), CopyToBase (the paced move
// out of the staging folder) up to its finish, which follows the rebuild of "Version.bytes" and
// "ResourceList.bytes"; on a player loop paced at 60 frames a second (sleeping out each frame's
// rest) and unpaced (between frames only a wait of at most 1 ms for network news), with a fresh
// persistent folder each iteration; timed from CheckVersion to the move's finish. The main thread's
// frames (engine::FrameStats: wall and thread CPU, median, 95th percentile, worst; the pacing left
// out) are kept per step: version check, download, move (from CopyToBase to its last progress
// report) and rebuild (from there to the finish, so the move's closing 1 s wait is in). A frame
// over 16 ms is named with its step; each call the bench makes for the script is timed on its own
// (wall and thread CPU), as is the finish's frame, and the pieces of the move's first step (the
// marker's durable save, the staging listing, the journal read) are timed again right after it, so
// a long frame can be put down to what ran in it.
// The curl side fetches the same files from the same server with `curl --parallel --parallel-max 20`
// into a folder of its own, digests them with md5sum 20 at a time and moves each into a second
// folder with mv, timed as one command; its entry carries the ratio of our mean pass to its mean.
// The hashing rebuild: a persistent folder of 20,000 files of 4-16 KiB without "Version.bytes",
// rebuilt by MakeLocalResourceListFile (which hashes every file on the file worker and fills the
// list on the main thread); frames, worst frame and wall time of the rebuild, and what hashing
// N/150 files a frame on the main thread would cost a frame instead (each 150th of the folder
// hashed here, timed).
// Needs respack and resserve from this build (or ANGLER_RESPACK / ANGLER_RESSERVE in the
// environment), curl, md5sum and mv on the PATH. Checks that every generated file is installed
// with its size after each pass; the pass's own MD5 checks stand for the contents.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchNet.h"
#include "bench/BenchUpdateTree.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/FrameStats.h"
#include "engine/core/Object.h"
#include "engine/core/Player.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "patch/PatchReset.h"
#include "shell/EnvHelper.h"
#include "shell/LauncherState.h"
#include "version/BundleResourceDownloadMan.h"
#include "version/VersionManager.h"
#include "version/VersionMd5Base.h"
#include "version/VersionReset.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kVersion = angler::bench::kTreeVersion;
constexpr int kParallel = 20;            // the manager's channel limit
constexpr int kHashFiles = 20000;
constexpr int kHashShare = 150;  // the per-frame share of a paced hashing rebuild: N/150 a frame
constexpr double kStallMs = 16.0;

// The bundle-path package and served root of 2,000 files, and the server child.
struct Tree : angler::bench::UpdateTree {
    Tree() : UpdateTree("vmpass", "--files 2000 --modules 1 --min 4096 --max 65536 --bundle-path", "server-bundle") {}
};

Tree& Files() {
    static Tree t;
    return t;
}

// A fresh install of the bundle-path package: its streaming folder, an empty persistent folder,
// a new player on the system clock, the manager before its start-up and a main component for its
// routines (kept in `main`).
void FreshInstall(const fs::path& streaming, const fs::path& persistent, engine::Ref<engine::GameObject>& main) {
    main = {};
    angler::EnvHelper::Reset();
    engine::Player::Reset();
    engine::Application::Reset();
    engine::Application::SetMainThread();
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    fs::create_directories(persistent);
    engine::Application::SetPersistentDataPath(persistent.string());
    engine::Application::SetDataPath((persistent.parent_path() / "data").string());
    engine::Application::SetStreamingAssetsPath(streaming.string());
    engine::Application::SetPlaying(true);
    engine::Time::UseSystemClock();
    angler::ResetVersionForTests();
    angler::ResetPatchForTests();
    engine::Debug::SetConsoleEnabled(false);
    angler::InstallBundleDownloadServices();
    angler::LauncherState::SetEnableDovAsset(false);
    main = engine::GameObject::Create("main");
    angler::EnvHelper::SetMainBehaviour(main->AddComponent<engine::Component>());
}

enum Step { kStart, kCheck, kDownload, kMove, kRebuild, kSteps };
const char* const kStepNames[kSteps] = {"start-up", "version check", "download", "move", "rebuild"};

struct StepFrames {
    engine::FrameStats times[kSteps];
    int stalls[kSteps] = {};          // frames over kStallMs
    double worstStallMs = 0;
    std::string worstStallStep;
    double endFrameMs = 0;  // the longest frame after which done() held, start-up left out
};

// Steps the player on the real clock until done() holds or `limitSeconds` pass, each frame counted
// under the step current when it began. fps > 0 paces the frames like Player::Run; fps 0 waits at
// most 1 ms for network news between frames.
bool RunFrames(double fps, const std::function<bool()>& done, const Step& step, StepFrames& stats,
               double limitSeconds = 300) {
    engine::Player& player = engine::Player::Current();
    angler::BundleResourceDownloadMan* man = angler::BundleResourceDownloadMan::Instance();
    const double frame = fps > 0 ? 1.0 / fps : 0.0;
    const auto deadline = Clock::now() + std::chrono::duration<double>(limitSeconds);
    auto last = Clock::now();
    while (!done()) {
        if (Clock::now() > deadline) return false;
        const Step at = step;
        const auto before = Clock::now();
        const int64_t cpuBefore = engine::FrameStats::ThreadCpuNanos();
        const double dt = std::chrono::duration<double>(before - last).count();
        player.Step(dt);
        man->Update(static_cast<float>(dt));  // the host's per-frame call
        const auto after = Clock::now();
        const int64_t wall = std::chrono::duration_cast<std::chrono::nanoseconds>(after - before).count();
        stats.times[at].Add(wall, engine::FrameStats::ThreadCpuNanos() - cpuBefore);
        const double ms = static_cast<double>(wall) / 1e6;
        if (ms > kStallMs) {
            ++stats.stalls[at];
            if (ms > stats.worstStallMs) stats.worstStallMs = ms, stats.worstStallStep = kStepNames[at];
        }
        if (at != kStart && done()) stats.endFrameMs = std::max(stats.endFrameMs, ms);
        last = before;
        if (frame > 0) {
            const double rest = frame - std::chrono::duration<double>(after - before).count();
            if (rest > 0) std::this_thread::sleep_for(std::chrono::duration<double>(rest));
        } else {
            engine::WebRequestLoop::ThreadDefault().Poll(1);
        }
    }
    return true;
}

std::string LoopName(int fps) { return fps > 0 ? std::to_string(fps) + " fps loop" : "unpaced loop"; }

struct CaseFigures {
    double passSeconds = 0;
    double stepMs[kSteps] = {};              // summed over the runs, from step change to step change
    std::map<std::string, std::pair<double, double>> calls;  // the longest of each call: wall, cpu ms
    StepFrames frames;
    double iterations = 1;
};
std::map<int, CaseFigures>& Cases() {
    static std::map<int, CaseFigures> m;
    return m;
}
double g_curlSeconds = 0;

void VersionPass(benchmark::State& state) {
    Tree& tree = Files();
    if (!tree.error.empty()) return state.SkipWithError(tree.error.c_str());
    const int fps = static_cast<int>(state.range(0));
    CaseFigures& c = Cases()[fps];
    c = {};
    double total = 0;
    int32_t files = 0;
    std::string failure;
    engine::Ref<engine::GameObject> main;
    for (auto _ : state) {
        const fs::path work = tree.root / "ours";
        const fs::path persistent = work / "persistent";
        std::error_code ec;
        fs::remove_all(work, ec);
        FreshInstall(tree.root / "pkg-bundle" / "streaming", persistent, main);
        angler::BundleResourceDownloadMan* man = angler::BundleResourceDownloadMan::Instance();

        Step step = kStart;
        bool over = false;
        std::string error;
        const auto fail = [&](const std::string& why) { error = why.empty() ? "failed" : why; };
        // Start-up as the launcher and the updater script run it; not timed.
        bool started = false;
        man->InitData([&](bool ok) { ok ? (void)(started = true) : fail("InitData answered false"); }, fail);
        if (!RunFrames(fps, [&] { return started || !error.empty(); }, step, c.frames, 60) || !error.empty()) {
            failure = "InitData: " + error;
            break;
        }
        started = false;
        man->SetDownloadModule({1});
        man->InitWebUrl(tree.BaseUrl(), kVersion);
        man->InitInnerData([&](bool ok) { ok ? (void)(started = true) : fail("InitInnerData answered false"); },
                           nullptr, fail);
        if (!RunFrames(fps, [&] { return started || !error.empty(); }, step, c.frames, 60) || !error.empty()) {
            failure = "InitInnerData: " + error;
            break;
        }

        const auto begin = Clock::now();
        Clock::time_point marks[kSteps];
        marks[kCheck] = begin;
        // Each call the script makes, timed on its own: what of its frame is the call itself.
        const auto timed = [&](const char* what, const std::function<void()>& call) {
            const auto t0 = Clock::now();
            const int64_t cpu0 = engine::FrameStats::ThreadCpuNanos();
            call();
            const double cpu = static_cast<double>(engine::FrameStats::ThreadCpuNanos() - cpu0) / 1e6;
            const double wall = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            if (wall > c.calls[what].first) c.calls[what] = {wall, cpu};
        };
        bool checking = false;
        timed("CheckVersion", [&] {
          checking = man->CheckVersion(
            [&] {
                marks[kDownload] = Clock::now();
                files = static_cast<int32_t>(man->m_VersionManager->m_NeedDownLoadFileDic.size());
                int64_t size = 0;
                timed("GetCurrentUpdateAllSize", [&] { size = man->GetCurrentUpdateAllSize(); });
                if (!man->GetIsNeedUpdate() || size == 0) return fail("nothing to download");
                step = kDownload;
                timed("DownloadFiles", [&] {
                  man->DownloadFiles(
                    nullptr,
                    [&] {
                        marks[kMove] = Clock::now();
                        step = kMove;
                        timed("CopyToBase", [&] {
                          man->CopyToBase(
                            [&](float share) {
                                if (share >= 1.0f && step == kMove) step = kRebuild, marks[kRebuild] = Clock::now();
                            },
                            [&](bool ok, const std::string& why) {
                                if (!ok) return fail("CopyToBase: " + why);
                                over = true;
                            });
                        });
                        // The pieces of the move's first step, each again on its own right after
                        // it (warm caches): the marker's durable save, the staging folder's
                        // listing, the staging journal's read.
                        timed("again: PlayerPrefs::Save", [] { engine::PlayerPrefs::Save(); });
                        const std::string staging = angler::Vmx::VersionManager::Staging();
                        timed("again: ListFiles(staging)",
                              [&] { benchmark::DoNotOptimize(angler::Vmx::VersionManager::ListFiles(staging)); });
                        timed("again: staging journal read", [&] {
                            angler::VersionMd5Base journal(staging + "/");
                            journal.ReaderBundleMd5Info();
                        });
                    },
                    [&](const std::string& path, const std::string& why) { fail(path + " " + why); });
                });
            },
            fail);
        });
        step = kCheck;
        if (!checking) {
            failure = "CheckVersion answered false";
            break;
        }
        const bool ended = RunFrames(fps, [&] { return over || !error.empty(); }, step, c.frames);
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        if (!ended || !error.empty()) {
            failure = ended ? "pass failed: " + error : "pass did not end in time";
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        const auto end = Clock::now();
        for (int s = kCheck; s < kSteps; ++s)
            c.stepMs[s] += std::chrono::duration<double, std::milli>((s + 1 < kSteps ? marks[s + 1] : end) - marks[s]).count();

        state.PauseTiming();
        std::string missing = tree.Missing(persistent / "src");
        if (missing.empty() && !tree.files.empty() && man->GetLoadType(tree.files.front().name) != 1)
            missing = tree.files.front().name + " is not listed as installed";
        main = {};
        angler::EnvHelper::Reset();
        angler::ResetVersionForTests();
        engine::Player::Reset();
        fs::remove_all(work, ec);
        state.ResumeTiming();
        if (!missing.empty()) {
            failure = "after the pass: " + missing;
            break;
        }
    }
    if (!failure.empty()) return state.SkipWithError(failure.c_str());
    const double n = static_cast<double>(state.iterations());
    c.iterations = n;
    c.passSeconds = total / n;
    state.counters["pass_ms"] = c.passSeconds * 1e3;
    state.counters["files"] = files;
    state.counters["finish_frame_ms"] = c.frames.endFrameMs;
    for (Step s : {kDownload, kMove, kRebuild}) {
        const auto f = c.frames.times[s].Summarize();
        const std::string key = s == kDownload ? "download" : s == kMove ? "move" : "rebuild";
        state.counters[key + "_frames"] = static_cast<double>(f.frames) / n;
        state.counters[key + "_ms"] = c.stepMs[s] / n;
        state.counters[key + "_p95_ms"] = f.wallP95Ms;
        state.counters[key + "_worst_ms"] = f.wallWorstMs;
        state.counters[key + "_cpu_worst_ms"] = f.cpuWorstMs;
    }
}

void CurlPass(benchmark::State& state) {
    Tree& tree = Files();
    if (!tree.error.empty()) return state.SkipWithError(tree.error.c_str());
    const fs::path config = tree.root / "curl.cfg";
    const fs::path out = tree.root / "curl";
    const fs::path installed = tree.root / "curl-installed";
    std::vector<std::pair<std::string, std::string>> fetches;
    for (const auto& f : tree.files) fetches.emplace_back(tree.FileUrl(f.name), (out / f.name).string());
    angler::bench::WriteCurlConfig(config.string(), fetches);
    // The download, every file digested 20 at a time, then each file moved (one rename apiece)
    // into the same folders below the second root.
    const std::string p = std::to_string(kParallel);
    const std::string cmd =
        "curl --parallel --parallel-max " + p + " --create-dirs -s --no-progress-meter -f -K '" + config.string() +
        "' && find '" + out.string() + "' -type f -print0 | xargs -0 -P " + p +
        " -n 64 md5sum > /dev/null && cd '" + out.string() +
        "' && find . -type d -print0 | (cd '" + installed.string() + "' && xargs -0 mkdir -p) && "
        "for d in $(find . -type d); do find \"$d\" -maxdepth 1 -type f -print0 | xargs -0 -r mv -t '" +
        installed.string() + "'/\"$d\"; done";
    double total = 0;
    std::string failure;
    int64_t bytes = 0;
    for (const auto& f : tree.files) bytes += f.size;
    for (auto _ : state) {
        std::error_code ec;
        fs::remove_all(out, ec);
        fs::remove_all(installed, ec);
        fs::create_directories(installed);
        const auto start = Clock::now();
        const int status = std::system(cmd.c_str());
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        state.PauseTiming();
        const std::string missing = tree.Missing(installed);
        fs::remove_all(out, ec);
        fs::remove_all(installed, ec);
        state.ResumeTiming();
        if (status != 0) failure = "curl, md5sum or mv failed";
        else if (!missing.empty()) failure = "curl: " + missing;
        if (!failure.empty()) break;
    }
    if (!failure.empty()) return state.SkipWithError(failure.c_str());
    g_curlSeconds = total / static_cast<double>(state.iterations());
    for (const auto& [fps, c] : Cases())
        state.counters["ratio_fps" + std::to_string(fps)] = c.passSeconds / g_curlSeconds;
    state.counters["files"] = static_cast<double>(tree.files.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

// ---- the hashing rebuild ----

struct HashFolder {
    fs::path root;
    std::vector<std::string> names;
    HashFolder() {
        root = fs::temp_directory_path() / ("angler-bench-vmhash-" + std::to_string(::getpid()));
        fs::remove_all(root);
        const fs::path src = root / "persistent" / "src";
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> size(4 * 1024, 16 * 1024);
        std::string body;
        for (int i = 0; i < kHashFiles; ++i) {
            const std::string name = "data/d" + std::to_string(i % 100) + "/h" + std::to_string(i) + ".bin";
            fs::create_directories((src / name).parent_path());
            body.resize(static_cast<size_t>(size(rng)));
            for (auto& ch : body) ch = static_cast<char>(rng());
            std::ofstream(src / name, std::ios::binary) << body;
            names.push_back(name);
        }
    }
    ~HashFolder() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

HashFolder& Hashed() {
    static HashFolder h;
    return h;
}

struct HashFigures {
    double seconds = 0, frames = 0, worstMs = 0, p95Ms = 0, cpuWorstMs = 0;
    double shareMedianMs = 0, shareWorstMs = 0, shareTotalMs = 0, endFrameMs = 0;
    bool done = false;
};
HashFigures g_hash;

void HashingRebuild(benchmark::State& state) {
    Tree& tree = Files();
    if (!tree.error.empty()) return state.SkipWithError(tree.error.c_str());
    HashFolder& folder = Hashed();
    const fs::path persistent = folder.root / "persistent";
    StepFrames stats;
    double total = 0;
    std::string failure;
    engine::Ref<engine::GameObject> main;
    for (auto _ : state) {
        std::error_code ec;
        fs::remove(persistent / "src" / "ResourceList.bytes", ec);
        FreshInstall(tree.root / "pkg-bundle" / "streaming", persistent, main);
        angler::Vmx::VersionManager* vm = angler::BundleResourceDownloadMan::Instance()->m_VersionManager.get();
        bool done = false, ok = false;
        Step step = kRebuild;
        const auto begin = Clock::now();
        vm->MakeLocalResourceListFile([&](bool r) { done = true, ok = r; });
        const bool ended = RunFrames(60, [&] { return done; }, step, stats);
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        state.SetIterationTime(seconds);
        total += seconds;
        state.PauseTiming();
        const int32_t loadType = vm->GetLoadType(folder.names.front());
        main = {};
        angler::EnvHelper::Reset();
        angler::ResetVersionForTests();
        engine::Player::Reset();
        state.ResumeTiming();
        if (!ended || !ok) failure = ended ? "the rebuild answered false" : "the rebuild did not end in time";
        else if (loadType != 1) failure = "a hashed file is not listed as installed";
        if (!failure.empty()) break;
    }
    if (!failure.empty()) return state.SkipWithError(failure.c_str());

    // What the paced schedule would put on each frame: one 150th of the folder hashed here.
    std::vector<double> shares;
    const size_t per = (folder.names.size() + kHashShare - 1) / kHashShare;
    const std::string src = (persistent / "src").string() + "/";
    for (size_t at = 0; at < folder.names.size(); at += per) {
        const auto start = Clock::now();
        for (size_t i = at; i < std::min(at + per, folder.names.size()); ++i)
            benchmark::DoNotOptimize(angler::Vmx::VersionManager::GetFileMD5(src + folder.names[i]));
        shares.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::vector<double> sorted = shares;
    std::sort(sorted.begin(), sorted.end());
    const double n = static_cast<double>(state.iterations());
    const auto f = stats.times[kRebuild].Summarize();
    g_hash.done = true;
    g_hash.seconds = total / n;
    g_hash.frames = static_cast<double>(f.frames) / n;
    g_hash.worstMs = f.wallWorstMs;
    g_hash.p95Ms = f.wallP95Ms;
    g_hash.cpuWorstMs = f.cpuWorstMs;
    g_hash.endFrameMs = stats.endFrameMs;
    g_hash.shareMedianMs = sorted[sorted.size() / 2];
    g_hash.shareWorstMs = sorted.back();
    for (double s : shares) g_hash.shareTotalMs += s;
    state.counters["rebuild_ms"] = g_hash.seconds * 1e3;
    state.counters["frames"] = g_hash.frames;
    state.counters["wall_p95_ms"] = f.wallP95Ms;
    state.counters["wall_worst_ms"] = f.wallWorstMs;
    state.counters["cpu_worst_ms"] = f.cpuWorstMs;
    state.counters["stalls"] = stats.stalls[kRebuild] / n;
    state.counters["finish_frame_ms"] = stats.endFrameMs;
    state.counters["paced_frames"] = static_cast<double>(shares.size());
    state.counters["paced_share_median_ms"] = g_hash.shareMedianMs;
    state.counters["paced_share_worst_ms"] = g_hash.shareWorstMs;
    state.counters["files"] = static_cast<double>(folder.names.size());
}

// Our pass first, so the curl entry can carry the ratios.
BENCHMARK(VersionPass)->Name("BM_VersionPass2000Files")->ArgName("fps")->Arg(60)->Arg(0)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(CurlPass)->Name("BM_CurlMd5sumMv2000Files")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(HashingRebuild)->Name("BM_HashingRebuild20000Files")->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [fps, c] : Cases()) {
        if (c.passSeconds <= 0) continue;
        std::printf("2000 files, %s: pass %.1f ms", LoopName(fps).c_str(), c.passSeconds * 1e3);
        if (g_curlSeconds > 0)
            std::printf(", curl+md5sum+mv %.1f ms, ratio %.2f", g_curlSeconds * 1e3, c.passSeconds / g_curlSeconds);
        std::printf("\n");
        for (Step s : {kCheck, kDownload, kMove, kRebuild}) {
            const auto f = c.frames.times[s].Summarize();
            std::printf("    %-13s %6.1f ms, %5.0f frames; wall median %.3f p95 %.3f worst %.3f ms; cpu median %.3f "
                        "p95 %.3f worst %.3f ms; %d frames over %.0f ms\n",
                        kStepNames[s], c.stepMs[s] / c.iterations,
                        static_cast<double>(f.frames) / c.iterations, f.wallMedianMs, f.wallP95Ms, f.wallWorstMs,
                        f.cpuMedianMs, f.cpuP95Ms, f.cpuWorstMs, c.frames.stalls[s], kStallMs);
        }
        std::printf("    the finish's frame, longest: %.3f ms\n", c.frames.endFrameMs);
        std::printf("    the script's calls, longest (wall/cpu):");
        for (const auto& [what, ms] : c.calls) std::printf(" %s %.2f/%.2f ms;", what.c_str(), ms.first, ms.second);
        std::printf("\n");
        if (c.frames.worstStallMs > 0)
            std::printf("    worst frame over %.0f ms: %.1f ms, in the %s\n", kStallMs, c.frames.worstStallMs,
                        c.frames.worstStallStep.c_str());
    }
    if (g_hash.done)
        std::printf("hashing rebuild, %d files, 60 fps loop: %.1f ms, %.0f frames, wall p95 %.3f worst %.3f ms (cpu "
                    "worst %.3f ms; the finish's frame %.3f ms); hashed %d a frame on the main thread instead: %d frames, %.2f ms a frame "
                    "(median; worst %.2f), %.0f ms in all\n",
                    kHashFiles, g_hash.seconds * 1e3, g_hash.frames, g_hash.p95Ms, g_hash.worstMs, g_hash.cpuWorstMs,
                    g_hash.endFrameMs, (kHashFiles + kHashShare - 1) / kHashShare, kHashShare, g_hash.shareMedianMs, g_hash.shareWorstMs,
                    g_hash.shareTotalMs);
    benchmark::Shutdown();
    return 0;
}
