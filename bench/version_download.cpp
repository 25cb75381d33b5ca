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

struct Fixture {
    fs::path root;
    std::vector<std::string> names;
    std::vector<std::string> md5s;
    pid_t server = -1;
    int port = 0;

    Fixture() {
        root = fs::temp_directory_path() / ("vmx-bench-" + std::to_string(::getpid()));
        fs::create_directories(root / "www");
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> size(4 * 1024, 64 * 1024);
        for (int i = 0; i < kFiles; ++i) {
            std::string body(static_cast<size_t>(size(rng)), '\0');
            for (auto& c : body) c = static_cast<char>(rng());
            const std::string name = "f" + std::to_string(i) + ".bin";
            std::ofstream(root / "www" / name, std::ios::binary) << body;
            names.push_back(name);
            md5s.push_back(DownloadDef::GetMD5HashFromBytes(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
        }
        StartServer();
    }
    ~Fixture() {
        if (server > 0) {
            ::kill(server, SIGTERM);
            ::waitpid(server, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void StartServer() {
        const fs::path self = fs::read_symlink("/proc/self/exe");
        fs::path program = self.parent_path().parent_path() / "tools" / "resserve";
        if (const char* env = std::getenv("ANGLER_RESSERVE")) program = env;
        int out[2];
        if (::pipe(out) != 0) return;
        server = ::fork();
        if (server == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            const std::string rootArg = (root / "www").string();
            ::execl(program.c_str(), "resserve", "--root", rootArg.c_str(), "--port", "0", "--threads", "64",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        FILE* in = ::fdopen(out[0], "r");
        char line[256];
        if (in != nullptr && std::fgets(line, sizeof line, in) != nullptr) {
            const char* colon = std::strrchr(line, ':');
            if (colon != nullptr) port = std::atoi(colon + 1);
        }
    }
    std::string Url(const std::string& name) const {
        return "http://127.0.0.1:" + std::to_string(port) + "/" + name;
    }
};

Fixture& Files() {
    static Fixture f;
    return f;
}

double g_ours = 0, g_curl = 0;

// This thread's CPU time: a frame's own work, without the time the scheduler took away.
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void BM_DownloaderManager2000WithMd5(benchmark::State& state) {
    auto& f = Files();
    if (f.port == 0) return state.SkipWithError("resserve did not start");
    double worstFrameMs = 0, worstFrameCpuMs = 0, total = 0;
    int64_t failures = 0, frames = 0;
    for (auto _ : state) {
        engine::Player::Reset();
        engine::Time::UseSystemClock();
        DownloadDef::MAX_CHANNEL_COUNT_LIMIT = 20;
        const fs::path out = f.root / "ours";
        fs::remove_all(out);
        DownloaderManager manager;
        int done = 0;
        manager.OnDownloadSuccess.Add([&](const angler::DownloadUtils::DownloadArgs&) { ++done; });
        manager.OnDownloadFailure.Add([&](const angler::DownloadUtils::DownloadArgs&) {
            ++done;
            ++failures;
        });
        const auto start = Clock::now();
        for (int i = 0; i < kFiles; ++i) manager.AddDownload((out / f.names[i]).string(), f.Url(f.names[i]), f.md5s[i]);
        auto last = Clock::now();
        while (done < kFiles) {
            engine::WebRequestLoop::ThreadDefault().Poll(1);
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
    state.counters["worst_frame_ms"] = worstFrameMs;
    state.counters["worst_frame_cpu_ms"] = worstFrameCpuMs;
    state.counters["failures"] = static_cast<double>(failures);
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DownloaderManager2000WithMd5)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CurlParallel20(benchmark::State& state) {
    auto& f = Files();
    if (f.port == 0) return state.SkipWithError("resserve did not start");
    const fs::path config = f.root / "curl.cfg";
    const fs::path out = f.root / "curl";
    {
        std::ofstream cfg(config);
        for (const auto& name : f.names) cfg << "url = \"" << f.Url(name) << "\"\noutput = \"" << (out / name).string() << "\"\n";
    }
    double total = 0;
    int status = 0;
    for (auto _ : state) {
        fs::remove_all(out);
        fs::create_directories(out);
        const std::string cmd = "curl --parallel --parallel-max 20 -s --no-progress-meter -f -K '" + config.string() + "'";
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
    if (g_ours > 0 && g_curl > 0)
        std::printf("wall-time ratio downloader / curl: %.2f (%.1f ms / %.1f ms)\n", g_ours / g_curl, g_ours * 1000,
                    g_curl * 1000);
    benchmark::Shutdown();
    return 0;
}
