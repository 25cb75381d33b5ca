// What a log line costs its caller when no appender takes its level: the start-up appenders (engine
// console at MSG_ERROR, as with server type 1; the daily file excluded from the fan-out) and Info
// lines of the download path's shapes: three captured arguments, and the "{0}" form whose one
// argument the caller builds by concatenation (eagerly, and through Log::Lazy). For comparison,
// the same three-argument line with its level on (engine console silenced, so the figure is the
// facade and the appender's work). Nanoseconds per call, on the calling thread.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "foundation/log/Log.h"

namespace {

namespace fs = std::filesystem;
using angler::Log;
using angler::LogMessageType;

struct ErrorLevelLog {
    fs::path folder;
    explicit ErrorLevelLog(LogMessageType level) {
        folder = fs::temp_directory_path() / ("angler_log_disabled_bench_" + std::to_string(getpid()));
        fs::create_directories(folder);
        engine::Application::SetPersistentDataPath(folder.string());
        engine::Debug::SetConsoleEnabled(false);
        Log::Init();
        Log::SetLogLevel(angler::LogMessageTypeName(level));
    }
    ~ErrorLevelLog() {
        Log::Flush();
        Log::Reset();
        engine::Debug::SetConsoleEnabled(true);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

void BM_DisabledThreeArgs(benchmark::State& state) {
    ErrorLevelLog log(LogMessageType::MSG_ERROR);
    std::string name = "ui/main.bundle";
    int64_t bytes = 123456;
    for (auto _ : state) {
        Log::Info("[加载] {0} loaded {1} bytes in {2:F2} ms", name, bytes, 12.5);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DisabledThreeArgs);

void BM_DisabledConcatenatedText(benchmark::State& state) {
    ErrorLevelLog log(LogMessageType::MSG_ERROR);
    std::string key = "ui/main.bundle";
    std::string url = "http://127.0.0.1:8080/res/ui/main.bundle";
    for (auto _ : state) {
        Log::Info("{0}", "Beginning to download file : " + key + " URL : " + url);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DisabledConcatenatedText);

// The same line with its text made through Log::Lazy, as the download path now writes it.
void BM_DisabledLazyText(benchmark::State& state) {
    ErrorLevelLog log(LogMessageType::MSG_ERROR);
    std::string key = "ui/main.bundle";
    std::string url = "http://127.0.0.1:8080/res/ui/main.bundle";
    for (auto _ : state) {
        Log::Info("{0}", Log::Lazy([&] { return "Beginning to download file : " + key + " URL : " + url; }));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DisabledLazyText);

void BM_EnabledThreeArgs(benchmark::State& state) {
    ErrorLevelLog log(LogMessageType::MSG_DEBUG);
    std::string name = "ui/main.bundle";
    int64_t bytes = 123456;
    for (auto _ : state) {
        Log::Info("[加载] {0} loaded {1} bytes in {2:F2} ms", name, bytes, 12.5);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EnabledThreeArgs);

}  // namespace

BENCHMARK_MAIN();
