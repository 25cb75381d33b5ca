// Benchmarks of the patch system's resource lists: read and write of a 20,000-entry list in each
// form (V0 envelope + LZMA text, V1 and V2 binary), and DovAsset::GetLoadType per call.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Player.h"
#include "patch/DovAsset.h"
#include "patch/PatchVersionInfo.h"
#include "shell/config/ResourceLoaderConfig.h"

namespace {

using namespace angler;

constexpr int kEntries = 20000;

PatchVersionInfo BigList() {
    PatchVersionInfo list;
    list.Version = 3;
    list.BranchVersion = 12;
    list.SetKeyBytes(std::array<uint8_t, 4>{0x10, 0x20, 0x30, 0x40});
    for (int i = 0; i < kEntries; ++i) {
        auto b = std::make_shared<BundleInfo>();
        b->ResourceName = "game/res/prefabs/ui/panel_" + std::to_string(i) + ".bundle";
        b->Md5 = "0123456789abcdef0123456789ab" + std::to_string(1000 + i % 9000);
        b->Hash = b->Md5;
        b->IntMd5 = StringHash(b->Md5);
        b->IntHash = b->IntMd5;
        b->SizeBytes = 1000 + i;
        b->BranchPackage = i % 8;
        b->BranchVersion = i % 13;
        b->LoadType = i % 2;
        list.BundleInfoDict.TryAdd(b->ResourceName, b);
    }
    return list;
}

std::vector<uint8_t> Bytes(PatchVersionInfo& list, int form) {
    return form == 2 ? list.ToBytes_V2() : form == 1 ? list.ToBytes_V1() : list.ToBytes_V0();
}

void BM_ListWrite(benchmark::State& state) {
    const int form = static_cast<int>(state.range(0));
    PatchVersionInfo list = BigList();
    size_t size = 0;
    for (auto _ : state) {
        auto bytes = Bytes(list, form);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_ListWrite)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ListRead(benchmark::State& state) {
    const int form = static_cast<int>(state.range(0));
    PatchVersionInfo list = BigList();
    auto bytes = Bytes(list, form);
    for (auto _ : state) {
        PatchVersionInfo back;
        if (!back.ParseBytes(bytes, form)) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(back.BundleInfoDict.size());
    }
}
BENCHMARK(BM_ListRead)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The whole save: bytes, temporary file, flush to disk, rename.
void BM_ListSaveFile(benchmark::State& state) {
    const int form = static_cast<int>(state.range(0));
    PatchVersionInfo list = BigList();
    const std::string path = (std::filesystem::temp_directory_path() / "angler_bench_list.bytes").string();
    for (auto _ : state) {
        list.SetIsDirty(true);
        list.SaveFileAs(form, path);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_ListSaveFile)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_GetLoadType(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / "angler_bench_patch";
    fs::remove_all(root);
    fs::create_directories(root / "stream/src");
    fs::create_directories(root / "persistent/src");
    engine::Player::Reset();
    engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
    engine::Application::SetPersistentDataPath((root / "persistent").string());
    engine::Application::SetStreamingAssetsPath((root / "stream").string());
    ResourceLoaderConfig::Reset();
    ResourceLoaderConfig::SetLocalSrcPath((root / "persistent/src").string());
    PatchVersionInfo list = BigList();
    auto bytes = list.ToBytes_V0();
    std::ofstream((root / "stream/src/ResourceList.bytes").string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    auto task = DovAsset::InitializeAsync();
    engine::Player::Current().StepUntil([&] { return task.IsCompleted(); }, 1000, 0.02);
    std::vector<std::string> names;
    for (int i = 0; i < 1024; ++i)
        names.push_back("game/res/prefabs/ui/panel_" + std::to_string(i * 19) + ".bundle");
    size_t k = 0;
    int64_t sum = 0;
    for (auto _ : state) {
        sum += DovAsset::GetLoadType(names[k++ & 1023]);
    }
    benchmark::DoNotOptimize(sum);
    engine::Player::Reset();
    fs::remove_all(root);
}
BENCHMARK(BM_GetLoadType);

}  // namespace

BENCHMARK_MAIN();
