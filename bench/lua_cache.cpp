// The packed Lua cache: a cold LuaCache::Get of one module of a folder of 2,000 modules (about 8 MB
// of source: read, decipher, decompress and split the whole "config.bytes") and a warm hit.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "shell/config/ResourceLoaderConfig.h"
#include "shell/script/LuaCache.h"
#include "shell/script/PackedLuaFile.h"
#include "shell/script/ResourceLoadType.h"

namespace fs = std::filesystem;
using namespace angler;

namespace {

constexpr int kModules = 2000;

// Source-like text: identifiers and numbers vary per line, so the container compresses as real
// scripts do rather than as a repeated block.
std::string MakeModule(int index, std::mt19937& rng) {
    std::string s = "local M = {}\n-- module " + std::to_string(index) + "\n";
    std::uniform_int_distribution<int> pick(0, 9999);
    static const char* words[] = {"player", "fish", "net", "score", "coin", "wave", "boss", "reward", "level", "timer"};
    while (s.size() < 4096) {
        int a = pick(rng), b = pick(rng);
        s += "function M." + std::string(words[a % 10]) + "_" + std::to_string(a) + "(self, " + words[b % 10] +
             ")\n  local v = self." + words[(a + b) % 10] + " or " + std::to_string(b) + "\n  return v * " +
             std::to_string(a % 97) + " + " + words[b % 10] + "\nend\n";
    }
    return s + "return M\n";
}

struct Fixture {
    fs::path root;
    size_t sourceBytes = 0;
    Fixture() {
        root = fs::temp_directory_path() / ("angler_bench_luacache_" + std::to_string(std::random_device{}()));
        fs::create_directories(root / "src" / "bench");
        std::mt19937 rng(7);
        std::vector<PackedLuaFile::Record> records;
        for (int i = 0; i < kModules; ++i) {
            std::string text = MakeModule(i, rng);
            sourceBytes += text.size();
            records.push_back({"mod_" + std::to_string(i), std::vector<uint8_t>(text.begin(), text.end())});
        }
        auto file = PackedLuaFile::Pack(records);
        std::ofstream(root / "src" / "bench" / "config.bytes", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        engine::Application::SetStreamingAssetsPath(root.string());
        ResourceLoaderConfig::Reset();
        ResourceLoadType::SetDovAssetProvider([](std::string_view) { return 0; });
        engine::Debug::SetConsoleEnabled(false);
    }
    ~Fixture() { fs::remove_all(root); }
};

Fixture& F() {
    static Fixture f;
    return f;
}

void BM_LuaCacheCold(benchmark::State& state) {
    F();
    for (auto _ : state) {
        LuaCache::Clear();
        const auto* bytes = LuaCache::Get("bench.mod_1234");
        if (bytes == nullptr) state.SkipWithError("module not found");
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * F().sourceBytes));
    state.counters["modules"] = kModules;
    state.counters["source_MB"] = static_cast<double>(F().sourceBytes) / 1e6;
}
BENCHMARK(BM_LuaCacheCold)->Unit(benchmark::kMillisecond);

void BM_LuaCacheWarm(benchmark::State& state) {
    F();
    LuaCache::Clear();
    LuaCache::Get("bench.mod_0");
    const std::string name = "bench.mod_1999";
    for (auto _ : state) benchmark::DoNotOptimize(LuaCache::Get(name));
}
BENCHMARK(BM_LuaCacheWarm);

}  // namespace

BENCHMARK_MAIN();
