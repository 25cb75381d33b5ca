// Formatting a log line with three arguments: the composite formatter alone, the per-thread
// builder of StringUtility, the timestamped entry text a log file receives, and the caller's cost
// of capturing three arguments. Nanoseconds per line.
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/log/LogInfo.h"
#include "foundation/util/CompositeFormat.h"
#include "foundation/util/StringUtility.h"

namespace {

using angler::FormatArg;

void BM_CompositeThreeArgs(benchmark::State& state) {
    const FormatArg args[] = {FormatArg("ui/main.bundle"), FormatArg(123456), FormatArg(12.5)};
    std::string out;
    for (auto _ : state) {
        out.clear();
        angler::CompositeFormat::Append(out, "[加载] {0} loaded {1} bytes in {2:F2} ms", args);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_CompositeThreeArgs);

void BM_CompositeThreeArgsNoFloat(benchmark::State& state) {
    const FormatArg args[] = {FormatArg("ui/main.bundle"), FormatArg(123456), FormatArg(true)};
    std::string out;
    for (auto _ : state) {
        out.clear();
        angler::CompositeFormat::Append(out, "[加载] {0} loaded {1} bytes, cached {2}", args);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_CompositeThreeArgsNoFloat);

void BM_StringUtilityFormatThreeArgs(benchmark::State& state) {
    for (auto _ : state) {
        std::string s = angler::StringUtility::Format("[加载] {0} loaded {1} bytes in {2:F2} ms", "ui/main.bundle",
                                                      123456, 12.5);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_StringUtilityFormatThreeArgs);

void BM_LogInfoTimestampedLine(benchmark::State& state) {
    const FormatArg args[] = {FormatArg("ui/main.bundle"), FormatArg(123456), FormatArg(12.5)};
    for (auto _ : state) {
        angler::LogInfo info(angler::LogMessageType::MSG_INFO, "[加载] {0} loaded {1} bytes in {2:F2} ms", args);
        benchmark::DoNotOptimize(info.ToString().data());
    }
}
BENCHMARK(BM_LogInfoTimestampedLine);

void BM_CaptureThreeArgs(benchmark::State& state) {
    std::string name = "ui/main.bundle";
    for (auto _ : state) {
        const FormatArg args[] = {FormatArg(name), FormatArg(123456), FormatArg(12.5)};
        benchmark::DoNotOptimize(&args);
    }
}
BENCHMARK(BM_CaptureThreeArgs);

void BM_DateFormat(benchmark::State& state) {
    const FormatArg args[] = {FormatArg(angler::DateTime::Now())};
    std::string out;
    for (auto _ : state) {
        out.clear();
        angler::CompositeFormat::Append(out, "{0:yyyy-MM-dd HH:mm:ss.ff}", args);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_DateFormat);

}  // namespace

BENCHMARK_MAIN();
