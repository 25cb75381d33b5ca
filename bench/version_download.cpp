// The bundle version manager's downloader on many small files: 2,000 files of 4-64 KiB, each with
// its MD5 checked, 20 transfers at once, against the `resserve` program on 127.0.0.1; and the same
// files fetched by `curl --parallel --parallel-max 20` in the same run, for a wall-time ratio. The
// downloader is driven by a frame loop on this thread (poll with a 1 ms wait, then one player
// frame); the worst frame time is the longest player frame (wall clock, and the thread's own CPU time,
// which leaves out preemption on a busy machine).
// Needs the resserve program beside the build (tools/resserve) and curl on the PATH.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchNet.h"
#include "engine/core/Player.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "version/DownloadDef.h"
#include "version/DownloaderManager.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using angler::DownloadUtils::DownloadDef;
using angler::DownloadUtils::DownloaderManager;

constexpr int kFiles = 2000;

// One index ties the set together: names[i] and md5s[i] describe the same file under www, so both
// lists must grow in step.
struct Fixture {
    fs::path root;
    std::vector<std::string> names;
    std::vector<std::string> md5s;
    angler::bench::ResserveChild server;

    Fixture() {
        // The process id in the folder name keeps two runs at the same time from sharing, or
        // deleting, each other's files.
        root = fs::temp_directory_path() / ("vmx-bench-" + std::to_string(::getpid()));
        fs::create_directories(root / "www");
        // The fixed seed makes the generator repeat its sequence, so separate runs with the same
        // build fetch the same sizes and bytes.
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> size(4 * 1024, 64 * 1024);
        for (int i = 0; i < kFiles; ++i) {
            std::string body(static_cast<size_t>(size(rng)), '\0');
            for (auto& c : body) c = static_cast<char>(rng());
            // Puts the letter in front of the number: 12 becomes "f12.bin".
            const std::string name = std::to_string(i).insert(0, "f") + ".bin";
            std::ofstream(root / "www" / name, std::ios::binary) << body;
            names.push_back(name);
            // The digest is taken from the bytes in memory, so a file damaged on disk or in
            // transfer does not match it.
            md5s.push_back(DownloadDef::GetMD5HashFromBytes(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
        }
        // Goes two folders up from the running binary: build/bench/x leads to
        // build/tools/resserve. ANGLER_RESSERVE, when set, replaces this path.
        fs::path program = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "resserve";
        if (const char* env = std::getenv("ANGLER_RESSERVE")) program = env;
        server.Start(program.string(), (root / "www").string(), 64);
    }
    ~Fixture() {
        // The server goes first, so it is not serving from the folder while that is deleted.
        server.Stop();
        // The error_code overload keeps a failed removal from throwing, which would end the
        // process inside a destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string Url(const std::string& name) const {
        return "http://127.0.0.1:" + std::to_string(server.port()) + "/" + name;
    }
};

// Built on the first call and shared by both benchmarks. Each calls it ahead of its timed loop, so
// generating files and starting the server is not measured.
Fixture& Files() {
    static Fixture f;
    return f;
}

// Mean seconds per iteration. Zero means that benchmark did not get to its end, for example
// because a filter left it out, and main then prints no ratio.
double g_ours = 0, g_curl = 0;

using angler::bench::ThreadCpuMs;

void BM_DownloaderManager2000WithMd5(benchmark::State& state) {
    auto& f = Files();
    if (f.server.port() == 0) return state.SkipWithError("resserve did not start");
    double worstFrameMs = 0, worstFrameCpuMs = 0, total = 0;
    int64_t failures = 0, frames = 0;
    for (auto _ : state) {
        engine::Player::Reset();
        engine::Time::UseSystemClock();
        DownloadDef::MAX_CHANNEL_COUNT_LIMIT = 20;
        const fs::path out = f.root / "ours";
        fs::remove_all(out);
        DownloaderManager manager;
        // Counts successes and failures alike, since the frame loop ends only once all kFiles
        // downloads have reported one or the other.
        int done = 0;
        manager.OnDownloadSuccess.Add([&](const angler::DownloadUtils::DownloadArgs&) { ++done; });
        manager.OnDownloadFailure.Add([&](const angler::DownloadUtils::DownloadArgs&) {
            ++done;
            ++failures;
        });
        // The clock starts before queueing, so the cost of the AddDownload calls is part of the
        // measured time.
        const auto start = Clock::now();
        for (int i = 0; i < kFiles; ++i) manager.AddDownload((out / f.names[i]).string(), f.Url(f.names[i]), f.md5s[i]);
        auto last = Clock::now();
        while (done < kFiles) {
            engine::WebRequestLoop::ThreadDefault().Poll(1);
            // Read after Poll, so the wait for the network is not charged to the player frame.
            const auto before = Clock::now();
            const double cpuBefore = ThreadCpuMs();
            engine::Player::Current().Step(std::chrono::duration<double>(before - last).count());
            last = Clock::now();
            worstFrameCpuMs = std::max(worstFrameCpuMs, ThreadCpuMs() - cpuBefore);
            worstFrameMs = std::max(worstFrameMs, std::chrono::duration<double, std::milli>(last - before).count());
            ++frames;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        total += seconds;
        state.SetIterationTime(seconds);
    }
    g_ours = total / static_cast<double>(state.iterations());
    // The worst figures are maxima over all iterations and failures is their sum; only frames is
    // divided by the iteration count.
    state.counters["worst_frame_ms"] = worstFrameMs;
    state.counters["worst_frame_cpu_ms"] = worstFrameCpuMs;
    state.counters["failures"] = static_cast<double>(failures);
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
// Manual time makes the library report what SetIterationTime was given, which leaves out clearing
// the output folder and setting up the manager.
BENCHMARK(BM_DownloaderManager2000WithMd5)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CurlParallel20(benchmark::State& state) {
    auto& f = Files();
    if (f.server.port() == 0) return state.SkipWithError("resserve did not start");
    const fs::path config = f.root / "curl.cfg";
    const fs::path out = f.root / "curl";
    std::vector<std::pair<std::string, std::string>> fetches;
    for (const auto& name : f.names) fetches.emplace_back(f.Url(name), (out / name).string());
    angler::bench::WriteCurlConfig(config.string(), fetches);
    double total = 0;
    int status = 0;
    for (auto _ : state) {
        fs::remove_all(out);
        // The command line has no --create-dirs, so the output folder is made here, before the
        // clock starts.
        fs::create_directories(out);
        // With -f an HTTP error status fails the transfer instead of saving the error page as the
        // file.
        const std::string cmd = "curl --parallel --parallel-max 20 -s --no-progress-meter -f -K '" + config.string() + "'";
        // The measured span includes starting the shell and the curl process.
        const auto start = Clock::now();
        status = std::system(cmd.c_str());
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        total += seconds;
        state.SetIterationTime(seconds);
    }
    if (status != 0) state.SkipWithError("curl failed");
    g_curl = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CurlParallel20)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Both means are in seconds: 0.6 against 0.5 prints 1.20 (600.0 ms / 500.0 ms), and a ratio
    // above 1 means the downloader was slower.
    if (g_ours > 0 && g_curl > 0)
        std::printf("wall-time ratio downloader / curl: %.2f (%.1f ms / %.1f ms)\n", g_ours / g_curl, g_ours * 1000,
                    g_curl * 1000);
    benchmark::Shutdown();
    return 0;
}
