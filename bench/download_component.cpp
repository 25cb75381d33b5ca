// The download component on one large file: 200 MB from the `resserve` program on 127.0.0.1 into a
// partial file and then in place of its target, through one of its ten helpers, its end reported
// by the success event on the "DownloadMgr" event component, driven by a frame loop on this thread
// (poll with a 1 ms wait, then one player frame, which steps the component and delivers the queued
// download events); and the same file
// fetched by `curl` in the same run, for a wall-time ratio. The worst frame is the longest step
// (wall clock, and the thread's own CPU time, which leaves out preemption on a busy machine). The
// component flushes the finished file to disk before the rename, so curl is also timed with a
// `sync` of its file after it.
// Needs the resserve program beside the build (tools/resserve) and curl on the PATH.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchNet.h"
#include "engine/core/Player.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "foundation/net/DownloadComponent.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t kBytes = 200u * 1000u * 1000u;

struct Fixture {
    fs::path root;
    angler::bench::ResserveChild server;

    Fixture() {
        root = fs::temp_directory_path() / ("dlcomp-bench-" + std::to_string(::getpid()));
        fs::create_directories(root / "www");
        {
            std::ofstream out(root / "www" / "big.bin", std::ios::binary);
            std::string block(1 << 20, '\0');
            for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 + i / 4093);
            for (size_t done = 0; done < kBytes; done += block.size())
                out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), kBytes - done)));
        }
        fs::path program = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "resserve";
        if (const char* env = std::getenv("ANGLER_RESSERVE")) program = env;
        server.Start(program.string(), (root / "www").string(), 8);
    }
    ~Fixture() {
        server.Stop();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(server.port()) + "/big.bin"; }
};

Fixture& File() {
    static Fixture f;
    return f;
}

double g_ours = 0, g_curl = 0, g_curlSync = 0;
using angler::bench::ThreadCpuMs;

void BM_DownloadComponent200MB(benchmark::State& state) {
    auto& f = File();
    if (f.server.port() == 0) return state.SkipWithError("resserve did not start");
    double worstFrameMs = 0, worstFrameCpuMs = 0, worstLaterCpuMs = 0, total = 0;
    int64_t failures = 0, frames = 0;
    for (auto _ : state) {
        engine::Player::Reset();
        engine::Time::UseSystemClock();
        engine::Application::SetMainThread();
        const fs::path target = f.root / "ours.bin";
        fs::remove(target);
        fs::remove(angler::DownloadManager::PartialPathOf(target.string()));
        engine::GameObject::Create(angler::DownloadComponent::kManagerObjectName);
        auto component = engine::GameObject::Create("downloads")->AddComponent<angler::DownloadComponent>();
        struct Sink {
            bool done = false;
            int64_t failures = 0;
            void OnSuccess(const angler::EventComponent::Sender&, const std::shared_ptr<angler::GameEventArgs>& e) {
                done = true;
                if (static_cast<size_t>(static_cast<angler::DownloadSuccessEventArgs&>(*e).currentLength) != kBytes)
                    ++failures;
            }
            void OnFailure(const angler::EventComponent::Sender&, const std::shared_ptr<angler::GameEventArgs>&) {
                done = true;
                ++failures;
            }
        } sink;
        using Handler = angler::EventComponent::Handler;
        component->eventComponent()->Subscribe(angler::DownloadSuccessEventArgs::EventId(),
                                               Handler::Bind<&Sink::OnSuccess>(&sink));
        component->eventComponent()->Subscribe(angler::DownloadFailureEventArgs::EventId(),
                                               Handler::Bind<&Sink::OnFailure>(&sink));
        bool& done = sink.done;
        const auto start = Clock::now();
        component->manager().AddDownload(target.string(), f.Url());
        auto last = Clock::now();
        bool first = true;
        while (!done) {
            engine::WebRequestLoop::ThreadDefault().Poll(1);
            const auto before = Clock::now();
            const double cpuBefore = ThreadCpuMs();
            const float dt = std::chrono::duration<float>(before - last).count();
            engine::Player::Current().Step(dt);
            last = Clock::now();
            const double cpuMs = ThreadCpuMs() - cpuBefore;
            worstFrameCpuMs = std::max(worstFrameCpuMs, cpuMs);
            if (!first) worstLaterCpuMs = std::max(worstLaterCpuMs, cpuMs);
            first = false;
            worstFrameMs = std::max(worstFrameMs, std::chrono::duration<double, std::milli>(last - before).count());
            ++frames;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        total += seconds;
        failures += sink.failures;
        state.SetIterationTime(seconds);
    }
    engine::Player::Reset();
    g_ours = total / static_cast<double>(state.iterations());
    state.counters["worst_frame_ms"] = worstFrameMs;
    state.counters["worst_frame_cpu_ms"] = worstFrameCpuMs;
    // Past the frame that starts the download (its request, its partial file, the first frame's
    // component starts): the frames of the transfer and of its end.
    state.counters["worst_later_frame_cpu_ms"] = worstLaterCpuMs;
    state.counters["failures"] = static_cast<double>(failures);
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DownloadComponent200MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// `sync FILE` after curl: the same durability as the component, which flushes the finished file
// to disk before it renames it over the target.
void Curl(benchmark::State& state, bool flushToDisk, double& mean) {
    auto& f = File();
    if (f.server.port() == 0) return state.SkipWithError("resserve did not start");
    const fs::path out = f.root / "curl.bin";
    double total = 0;
    int status = 0;
    for (auto _ : state) {
        fs::remove(out);
        std::string cmd = "curl -s --no-progress-meter -f -o '" + out.string() + "' '" + f.Url() + "'";
        if (flushToDisk) cmd += " && sync '" + out.string() + "'";
        const auto start = Clock::now();
        status = std::system(cmd.c_str());
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        total += seconds;
        state.SetIterationTime(seconds);
    }
    if (status != 0) state.SkipWithError("curl failed");
    mean = total / static_cast<double>(state.iterations());
}

void BM_Curl200MB(benchmark::State& state) { Curl(state, false, g_curl); }
BENCHMARK(BM_Curl200MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CurlThenSync200MB(benchmark::State& state) { Curl(state, true, g_curlSync); }
BENCHMARK(BM_CurlThenSync200MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_ours > 0 && g_curl > 0)
        std::printf("wall-time ratio download component / curl: %.2f (%.1f ms / %.1f ms)\n", g_ours / g_curl,
                    g_ours * 1000, g_curl * 1000);
    if (g_ours > 0 && g_curlSync > 0)
        std::printf("wall-time ratio download component / curl + sync: %.2f (%.1f ms / %.1f ms)\n",
                    g_ours / g_curlSync, g_ours * 1000, g_curlSync * 1000);
    benchmark::Shutdown();
    return 0;
}
