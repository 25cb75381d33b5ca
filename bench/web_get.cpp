// Web-request throughput against a loopback resserve: many small GETs with a fixed number in flight,
// and one large download straight to a file. As Google Benchmark cases (an in-process server), or
// as a command-line client for whole-process comparisons with curl against a resserve program:
//   bench_web_get --get URL --count 2000 --parallel 20
//   bench_web_get --download URL --out FILE
// The client runs on one thread's request loop, polled with a short wait (never a busy spin).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/WebRequest.h"
#include "foundation/net/WebRequestUtility.h"
#include "tools/resserve/ResServer.h"

namespace {

namespace fs = std::filesystem;

// Runs `count` GETs of url with `parallel` in flight; returns the number that failed.
int GetMany(const std::string& url, int count, int parallel) {
    engine::WebRequestLoopScope scope;
    std::vector<std::shared_ptr<engine::WebRequest>> slots(static_cast<size_t>(parallel));
    int started = 0, finished = 0, failed = 0;
    auto fill = [&] {
        for (auto& s : slots) {
            if (s && !s->isDone()) continue;
            if (s) {
                ++finished;
                if (s->result() != engine::WebRequest::Result::Success) ++failed;
                s.reset();
            }
            if (started < count) {
                s = engine::WebRequest::Get(url);
                s->SetTimeout(30);
                s->SendWebRequest();
                ++started;
            }
        }
    };
    fill();
    while (finished < count) {
        scope.loop().Poll(50);
        fill();
    }
    return failed;
}

// Downloads url into path; true on success.
bool DownloadTo(const std::string& url, const std::string& path) {
    engine::WebRequestLoopScope scope;
    auto r = engine::WebRequest::Create(url, "GET");
    r->SetDownloadHandler(std::make_unique<engine::DownloadHandlerFile>(path));
    r->SetTimeout(300);
    r->SendWebRequest();
    while (!r->isDone()) scope.loop().Poll(50);
    if (r->result() != engine::WebRequest::Result::Success) std::fprintf(stderr, "download: %s\n", r->error().c_str());
    return r->result() == engine::WebRequest::Result::Success;
}

struct Served {
    fs::path root;
    std::unique_ptr<angler::tools::ResServer> server;
    Served() {
        root = fs::temp_directory_path() / ("angler-bench-web-" + std::to_string(::getpid()));
        fs::create_directories(root);
        std::ofstream(root / "4k.bin", std::ios::binary) << std::string(4096, 'x');
        angler::tools::ResServerOptions o;
        o.root = root.string();
        server = std::make_unique<angler::tools::ResServer>(o);
        server->Start();
    }
    ~Served() {
        server->Stop();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void MakeLarge(size_t bytes) {
        if (fs::exists(root / "large.bin") && fs::file_size(root / "large.bin") == bytes) return;
        std::ofstream out(root / "large.bin", std::ios::binary);
        std::string block(1 << 20, 'y');
        for (size_t done = 0; done < bytes; done += block.size())
            out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), bytes - done)));
    }
};

Served& Server() {
    static Served s;
    return s;
}

void BM_Get4KiB_2000_By20(benchmark::State& state) {
    std::string url = Server().server->baseUrl() + "/4k.bin";
    for (auto _ : state) {
        int failed = GetMany(url, 2000, 20);
        if (failed) state.SkipWithError("requests failed");
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_Get4KiB_2000_By20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Download200MB(benchmark::State& state) {
    const size_t size = 200u << 20;
    Server().MakeLarge(size);
    std::string url = Server().server->baseUrl() + "/large.bin";
    std::string out = (Server().root / "out.bin").string();
    for (auto _ : state) {
        if (!DownloadTo(url, out)) state.SkipWithError("download failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_Download200MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The package reads of the loaders: a small local file through the synchronous byte read.
void BM_GetBytesLocal16KiB(benchmark::State& state) {
    fs::path file = Server().root / "16k.bin";
    if (!fs::exists(file)) std::ofstream(file, std::ios::binary) << std::string(16384, 'z');
    std::string path = file.string();
    for (auto _ : state) {
        auto r = angler::WebRequestUtility::GetBytes(path);
        if (!r.bytes || r.bytes->size() != 16384) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_GetBytesLocal16KiB)->Unit(benchmark::kMicrosecond);

int Cli(int argc, char** argv) {
    std::string get, download, out;
    int count = 2000, parallel = 20;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--get") get = argv[i + 1];
        else if (a == "--download") download = argv[i + 1];
        else if (a == "--out") out = argv[i + 1];
        else if (a == "--count") count = std::atoi(argv[i + 1]);
        else if (a == "--parallel") parallel = std::atoi(argv[i + 1]);
    }
    if (!get.empty()) {
        int failed = GetMany(get, count, std::max(parallel, 1));
        if (failed) std::fprintf(stderr, "%d of %d requests failed\n", failed, count);
        return failed ? 1 : 0;
    }
    if (!download.empty() && !out.empty()) return DownloadTo(download, out) ? 0 : 1;
    std::fprintf(stderr, "usage: bench_web_get [--get URL [--count N] [--parallel N] | --download URL --out FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--get") || !std::strcmp(argv[i], "--download")) return Cli(argc, argv);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
