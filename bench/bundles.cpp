// Bundle loading: a counted open of a bundle with 5 dependencies (6 files) synchronously, the same
// through the awaitable road (all 6 opens in flight together on the worker, finished on the main
// thread as frames step), each followed by the unload that closes all 6; and 10,000 asset-catalogue
// lookups (mixed-case paths into a 10,000-row catalogue). Files are real, in a temporary folder.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Player.h"
#include "engine/core/TextAsset.h"
#include "resources/AssetBundleLoader.h"
#include "resources/ResourceLoaderConfig.h"
#include "resources/ResourceWriters.h"
#include "shell/script/ResourceLoadType.h"

namespace fs = std::filesystem;
using namespace angler;

namespace {

struct Tree {
    fs::path root;
    std::shared_ptr<AssetBundleDependence> depends;
    Tree() {
        root = fs::temp_directory_path() / ("angler-bench-bundles-" + std::to_string(::getpid()));
        fs::create_directories(root / "streaming");
        fs::create_directories(root / "persistent");
        engine::Debug::SetConsoleEnabled(false);
        engine::Application::SetStreamingAssetsPath((root / "streaming").string());
        engine::Application::SetPersistentDataPath((root / "persistent").string());
        engine::Player::Reset();
        ResourceLoaderConfig::Reset();
        ResourceLoadType::SetDovAssetProvider([](std::string_view) { return 0; });
        ResourceLoadType::SetBundleDownloadProvider([](std::string_view) { return 0; });
        std::string recipe = "game wlt\n";
        for (int i = 1; i <= 5; ++i) {
            recipe += "bundle wlt/res/dep" + std::to_string(i) + ".bundle\n";
            for (int k = 0; k < 8; ++k) recipe += "text t" + std::to_string(k) + " a.txt\n";
        }
        recipe += "bundle wlt/res/root.bundle";
        for (int i = 1; i <= 5; ++i) recipe += " wlt/res/dep" + std::to_string(i) + ".bundle";
        recipe += "\ntext main a.txt\n";
        std::string text(4096, 'x');
        ResourceWriters::WriteFileAtomic((root / "a.txt").string(), std::vector<uint8_t>(text.begin(), text.end()),
                                         nullptr);
        std::string error;
        auto r = ResourceWriters::ParseRecipe(recipe, root.string(), &error);
        if (!r || !ResourceWriters::WriteTree(*r, ResourceLoaderConfig::StreamingSrcPath(),
                                              ResourceWriters::kDefaultPackKey, &error))
            throw std::runtime_error(error);
        depends = std::make_shared<AssetBundleDependence>(r->depends);
        AssetBundleLoader::Instance()->Init(depends);
    }
    ~Tree() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Tree& TheTree() {
    static Tree tree;
    return tree;
}

void BM_OpenWithFiveDependenciesSync(benchmark::State& state) {
    TheTree();
    auto* loader = AssetBundleLoader::Instance();
    for (auto _ : state) {
        auto* entry = loader->LoadAssetBundle("wlt/res/root.bundle");
        if (!entry) state.SkipWithError("open failed");
        loader->UnloadAssetBundle("wlt/res/root.bundle", true);
    }
    engine::Player::Current().Step(0.016);  // frees what the unloads destroyed
}
BENCHMARK(BM_OpenWithFiveDependenciesSync)->Unit(benchmark::kMicrosecond);

void BM_OpenWithFiveDependenciesAsyncShared(benchmark::State& state) {
    TheTree();
    auto* loader = AssetBundleLoader::Instance();
    for (auto _ : state) {
        bool done = false;
        loader->LoadAssetAsync("wlt/res/root.bundle", "main", engine::Type::Of<engine::TextAsset>(),
                               [&](engine::Ref<engine::Object> o) { done = static_cast<bool>(o); });
        for (int i = 0; i < 100000 && !done; ++i) {
            if (engine::AssetBundle::OpeningCount() > 0) std::this_thread::yield();
            engine::Player::Current().Step(0.016);
        }
        if (!done) state.SkipWithError("async load did not finish");
        loader->UnloadAssetBundle("wlt/res/root.bundle", true);
    }
}
BENCHMARK(BM_OpenWithFiveDependenciesAsyncShared)->Unit(benchmark::kMicrosecond);

void BM_AssetMapLookups10000(benchmark::State& state) {
    AssetBundleMap map;
    std::vector<std::string> queries;
    for (int i = 0; i < 10000; ++i) {
        auto e = std::make_shared<AssetEntity>();
        e->Path = "wlt/res/ui/panel_" + std::to_string(i) + "/icon.png";
        e->AssetName = "icon";
        e->AssetBundleName = "wlt/res/ui/panel_" + std::to_string(i % 100) + ".bundle";
        map.AddAssetEntity(e);
        queries.push_back("WLT/Res/UI/Panel_" + std::to_string((i * 7919) % 10000) + "/Icon.png");
    }
    for (auto _ : state) {
        size_t found = 0;
        for (const auto& q : queries) found += map.GetEntity(q) != nullptr;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_AssetMapLookups10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
