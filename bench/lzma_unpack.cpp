// `respack lzma unpack` of a 64 MiB container against `xz --format=lzma -dc` of the same file, each
// a whole process writing the data to a file of its own: wall time per run and each side's peak
// resident memory (as /usr/bin/time reports it) as counters. The xz entry carries the ratio of
// respack's mean wall time to xz's and of the peaks. The data is half resource-list lines (names,
// two hex digests, numbers) and half script-like text, packed once by respack at start. A third
// entry is `respack --help` alone: the program's start-up, the floor under the unpack's peak.
// Needs respack from this build (or ANGLER_RESPACK in the environment), xz on the PATH and
// /usr/bin/time; the time it adds to each run is the same on both sides. Does not
// check the output bytes (the tools' tests do).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "testing/TempDir.h"

#ifndef ANGLER_RESPACK
#define ANGLER_RESPACK ""
#endif

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr size_t kPlainBytes = size_t{64} << 20;

std::string Respack() {
    if (const char* env = std::getenv("ANGLER_RESPACK"); env != nullptr && *env != '\0') return env;
    if (*ANGLER_RESPACK != '\0') return ANGLER_RESPACK;
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "respack").string();
}

struct Run {
    int status = -1;
    double seconds = 0;
    double peakMiB = 0;
};

// Starts argv (found on the PATH) under /usr/bin/time, standard output to `stdoutPath` when given;
// waits for it. The peak comes from time's report: a child spawned from this process would count
// this process's own resident memory in its peak.
Run Spawn(const std::vector<std::string>& command, const std::string& stdoutPath = "") {
    static const angler::test::TempDir reports{"angler-bench-time"};
    const std::string report = reports.Join("peak");
    std::vector<std::string> args = {"/usr/bin/time", "-f", "%M", "-o", report};
    args.insert(args.end(), command.begin(), command.end());
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stdoutPath.empty())
        posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Run r;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid) r.status = status;
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double kib = 0;
    std::ifstream(report) >> kib;
    r.peakMiB = kib / 1024.0;
    posix_spawn_file_actions_destroy(&actions);
    return r;
}

struct Fixture {
    angler::test::TempDir dir{"angler-bench-lzma"};
    std::string container;
    bool ready = false;
    double respackWall = 0, respackPeak = 0;

    Fixture() {
        std::mt19937 rng(3);
        static const char* hex = "0123456789abcdef";
        static const char* words[] = {"local ", "function ", "end\n", "return ", "self.", "if ", "then ", "nil ",
                                      "for i = 1, #t do\n", "print(", ")\n", "fish", "_speed", " = ", "0.5", "\t"};
        std::string text;
        text.reserve(kPlainBytes + 256);
        for (int i = 0; text.size() < kPlainBytes; ++i) {
            if ((i / 5000) % 2 == 0) {
                text.append("game/res/scenes/item_").append(std::to_string(i)).append(".bundle");
                for (int field = 0; field < 2; ++field) {
                    text += '\t';
                    for (int k = 0; k < 32; ++k) text += hex[rng() % 16];
                }
                text.append("\t").append(std::to_string(1000 + rng() % 900000)).append("\t0\t3\t1\n");
            } else {
                for (int k = 0; k < 12; ++k) text += words[rng() % 16];
            }
        }
        text.resize(kPlainBytes);
        const std::string plain = dir.Join("plain");
        std::ofstream(plain, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
        container = dir.Join("data.lzma");
        ready = Spawn({Respack(), "lzma", "pack", plain, container}).status == 0;
    }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

void BM_RespackUnpack(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.ready) {
        state.SkipWithError("respack lzma pack failed");
        return;
    }
    double wall = 0, peak = 0;
    for (auto _ : state) {
        Run r = Spawn({Respack(), "lzma", "unpack", f.container, f.dir.Join("out.respack")});
        if (r.status != 0) state.SkipWithError("respack lzma unpack failed");
        state.SetIterationTime(r.seconds);
        wall += r.seconds;
        peak = std::max(peak, r.peakMiB);
    }
    f.respackWall = wall / static_cast<double>(state.iterations());
    f.respackPeak = peak;
    state.counters["peak_MiB"] = peak;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPlainBytes));
}
BENCHMARK(BM_RespackUnpack)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_XzUnpack(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.ready) {
        state.SkipWithError("respack lzma pack failed");
        return;
    }
    double wall = 0, peak = 0;
    for (auto _ : state) {
        Run r = Spawn({"xz", "--format=lzma", "-dc", f.container}, f.dir.Join("out.xz"));
        if (r.status != 0) state.SkipWithError("xz failed");
        state.SetIterationTime(r.seconds);
        wall += r.seconds;
        peak = std::max(peak, r.peakMiB);
    }
    state.counters["peak_MiB"] = peak;
    if (f.respackWall > 0) {
        // Above 1 respack is slower; the target is at most 1/0.95 in time and 2 in memory.
        state.counters["respack_time_ratio"] = f.respackWall / (wall / static_cast<double>(state.iterations()));
        state.counters["respack_peak_ratio"] = f.respackPeak / peak;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPlainBytes));
}
BENCHMARK(BM_XzUnpack)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_RespackStart(benchmark::State& state) {
    double peak = 0;
    for (auto _ : state) {
        Run r = Spawn({Respack(), "--help"}, "/dev/null");
        if (r.status != 0) state.SkipWithError("respack --help failed");
        state.SetIterationTime(r.seconds);
        peak = std::max(peak, r.peakMiB);
    }
    state.counters["peak_MiB"] = peak;
}
BENCHMARK(BM_RespackStart)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
