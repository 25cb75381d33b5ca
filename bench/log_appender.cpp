// File-appender throughput with the daily log file on disk (a temporary persistent data folder):
// lines per second from the first Write to the last line written, plain and Base64 lines, from
// one thread and from four. Each iteration writes a block of lines and waits for the file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "foundation/log/FileAppender.h"
#include "foundation/log/Log.h"

namespace {

namespace fs = std::filesystem;
using angler::FormatArg;
using angler::Log;
using angler::LogMessageType;

constexpr int kBlock = 20000;

struct DailyFile {
    fs::path folder;
    std::shared_ptr<angler::FileAppender> appender;
    DailyFile() {
        folder = fs::temp_directory_path() / ("angler_log_bench_" + std::to_string(getpid()));
        fs::create_directories(folder);
        engine::Application::SetPersistentDataPath(folder.string());
        engine::Debug::SetConsoleEnabled(false);
        Log::Init();
        appender = angler::FileAppender::GetAppender(Log::LogFolderRootPath() + Log::WriteFilePath());
        appender->SetLevel(LogMessageType::MSG_DEBUG);
    }
    ~DailyFile() {
        Log::Flush();
        Log::Reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

DailyFile& File() {
    static DailyFile f;
    return f;
}

void WriteBlock(angler::FileAppender& a, int lines, int thread) {
    for (int i = 0; i < lines; ++i) {
        const FormatArg args[] = {FormatArg(thread), FormatArg(i), FormatArg("res/ui/main.bundle")};
        a.Write(LogMessageType::MSG_INFO, "[INFO]: [加载] worker {0} line {1} {2}", args);
    }
}

void Run(benchmark::State& state, int serverType) {
    auto& f = File();
    Log::SetServerType(serverType);
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<std::thread> ts;
        for (int t = 0; t < threads; ++t) ts.emplace_back([&, t] { WriteBlock(*f.appender, kBlock / threads, t); });
        for (auto& t : ts) t.join();
        Log::Flush();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    Log::SetServerType(Log::kDefaultServerType);
}

void BM_FileAppenderPlain(benchmark::State& state) { Run(state, 4); }
void BM_FileAppenderBase64(benchmark::State& state) { Run(state, 1); }
BENCHMARK(BM_FileAppenderPlain)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileAppenderBase64)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

// The caller's side alone: Write returns once the entry is queued (the disk writer keeps up in
// the background; the queue is drained between iterations).
void BM_FileAppenderCallerCost(benchmark::State& state) {
    auto& f = File();
    int i = 0;
    for (auto _ : state) {
        const FormatArg args[] = {FormatArg(0), FormatArg(++i), FormatArg("res/ui/main.bundle")};
        f.appender->Write(LogMessageType::MSG_INFO, "[INFO]: [加载] worker {0} line {1} {2}", args);
        if ((i & 0xFFFF) == 0) {
            state.PauseTiming();
            Log::Flush();
            state.ResumeTiming();
        }
    }
    Log::Flush();
}
BENCHMARK(BM_FileAppenderCallerCost);

}  // namespace

BENCHMARK_MAIN();
