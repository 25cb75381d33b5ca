// scene_switch: one normal scene switch with a preload list of 200 assets, each in a bundle of its
// own (the last fifty also depending on a shared one): from LoadSceneAsync through the empty scene,
// the global release, the loading script's require and main, the preload opens into
// Loader.PreloadedAssets, the scene bundle and the additive scene load, until the switch's callback.
// Reported per switch: frames taken and the worst frame's wall time (the 0.2 s first wait of the
// loading routine is 12 frames of 1/60 s on the stepped clock). Between iterations (not timed) the
// empty scene is unloaded and the switch's preloads released by the next one, as a game does.
#include <benchmark/benchmark.h>

#include "bench/BenchBoot.h"

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Player.h"
#include "engine/core/SceneManager.h"
#include "resources/ResourceLoader.h"
#include "resources/ResourceWriters.h"
#include "resources/ResourcesReset.h"
#include "shell/EnvHelper.h"
#include "shell/config/ResourceLoaderConfig.h"
#include "shell/script/LuaEnvUtil.h"

namespace {

namespace fs = std::filesystem;
constexpr int kAssets = 200;

struct Host : engine::Component {};

const char* kLoading = R"(
function main() CS.ResourceLoader.LoadSceneAsyncFromLoading(function(p) lastProgress = p end) end
)";

bool SetUp(const fs::path& dir) {
    std::string recipe = "game wlt\nbundle wlt/res/shared.bundle\ntext shared a.txt\n";
    std::string preload = "Loader.Preload = {";
    for (int i = 0; i < kAssets; ++i) {
        const std::string n = std::to_string(i);
        recipe += "bundle wlt/res/p" + n + ".bundle" + (i >= kAssets - 50 ? " wlt/res/shared.bundle" : "") + "\n";
        recipe += "text p" + n + " a.txt wlt/res/pre/p" + n + ".txt\n";
        preload += "{ path = 'wlt/res/pre/p" + n + ".txt', type = CS.TextAsset },";
    }
    preload += "}";
    recipe += "bundle wlt/res/scene.bundle\nscene Main MainRoot MainRoot/Child PATH=wlt/res/scenes/main.unity\n";
    const fs::path assets = dir / "assets";
    fs::create_directories(assets);
    std::string error;
    if (!angler::ResourceWriters::WriteFileAtomic((assets / "a.txt").string(), {'a'}, &error)) return false;
    auto parsed = angler::ResourceWriters::ParseRecipe(recipe, assets.string(), &error);
    if (!parsed || !angler::ResourceWriters::WriteTree(*parsed, angler::ResourceLoaderConfig::StreamingSrcPath(),
                                                       angler::ResourceWriters::kDefaultPackKey, &error))
        return false;
    angler::EnvHelper::SetGameName("wlt");
    angler::InstallResourceLauncherServices();
    angler::InstallPackageLoadTypes();
    engine::Application::SetPlaying(true);
    engine::SceneManager::LoadScene("InternalRes/Empty");
    auto host = engine::GameObject::Create("Host");
    engine::SceneManager::DontDestroyOnLoad(host);
    angler::EnvHelper::SetMainBehaviour(host->AddComponent<Host>());
    angler::LuaEnvUtil::Reset("", [](const std::string& name) -> std::optional<std::string> {
        if (name == "loading") return std::string(kLoading);
        return std::nullopt;
    });
    angler::ResourceLoader::Init();
    angler::ResourceLoader::InitLuaTable();
    angler::ResourceLoader::SetLoadingSceneScript("loading");
    angler::LuaEnvUtil::DoString(preload, "preload");
    return angler::ResourceLoader::GetAssetBundleMap() != nullptr;
}

void BM_SceneSwitchWithPreloadList(benchmark::State& state) {
    const fs::path dir = angler::bench::FreshBootState("angler-bench-scene-");
    if (!SetUp(dir)) {
        state.SkipWithError("the resource tree could not be set up");
        return;
    }
    engine::Player& player = engine::Player::Current();
    double frames = 0, worstMs = 0, preloaded = 0;
    int switches = 0;
    for (auto _ : state) {
        bool done = false;
        angler::ResourceLoader::LoadSceneAsync("wlt/res/scenes/main.unity", [&] { done = true; });
        int n = 0;
        while (!done && n < 1000) {
            const auto t0 = std::chrono::steady_clock::now();
            player.Step(1.0 / 60.0);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            worstMs = std::max(worstMs, ms);
            ++n;
        }
        if (!done) {
            state.SkipWithError("the switch did not end");
            break;
        }
        frames += n;
        ++switches;
        preloaded = static_cast<double>(angler::ResourceLoader::PreloadedAssets().Length());
        state.PauseTiming();
        angler::ResourceLoader::UnloadLoadingScene();
        player.Step(1.0 / 60.0);
        state.ResumeTiming();
    }
    state.counters["frames_per_switch"] = switches ? frames / switches : 0;
    state.counters["worst_frame_ms"] = worstMs;
    state.counters["preloaded"] = preloaded;  // filled elements of Loader.PreloadedAssets
    angler::ResourceLoader::Destory();
    angler::LuaEnvUtil::Clear();
    angler::ResetResourcesForTests();
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_SceneSwitchWithPreloadList)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
