// stage_switch: the hand-over from the updater stage to the game stage, from CheckFinished until the
// launcher stands in the game stage: the global timer's 0.001 s delay (two frames), the light
// loader's Clear, the full loader's Init (both catalogues read and parsed from the package, a new
// asset loader, the bundle loader set up), a fresh Lua state with the Loader table, require
// 'vmx.main' from the packed Lua cache, the game's main (one synchronous asset load from a bundle)
// and the three hooks. The package is the sample game's bundles with small stand-in scripts.
// Between iterations (not timed) the game stage is torn down and the updater stage entered again.
#include <benchmark/benchmark.h>

#include "bench/BenchBoot.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Player.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TextAsset.h"
#include "foundation/log/Log.h"
#include "resources/ResourceLoader.h"
#include "resources/ResourceLoader_Lite.h"
#include "resources/ResourceWriters.h"
#include "shell/ApplicationHelper.h"
#include "shell/EnvHelper.h"
#include "shell/Launcher.h"
#include "shell/LauncherPackage.h"
#include "shell/LauncherScriptHost.h"
#include "shell/LauncherServices.h"
#include "shell/config/MemoryCache.h"
#include "shell/config/ResourceLoaderConfig.h"
#include "shell/script/LuaCache.h"
#include "shell/script/PackedLuaFile.h"
#include "shell/script/ResourceLoadType.h"

namespace {

namespace fs = std::filesystem;
using angler::Launcher;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

struct Booted {
    fs::path dir;
    bool ok = false;
};

bool StepUntilStage(Launcher::Stage want) {
    return engine::Player::Current().StepUntil(
        [&] {
            auto* l = Launcher::Instance().get();
            return l && l->stage() == want;
        },
        100, 1.0 / 60.0);
}

// Boots to the updater stage, whose main waits for the benchmark to call CheckFinished.
Booted Boot() {
    Booted b;
    b.dir = angler::bench::FreshBootState("angler-bench-switch-");

    angler::LauncherPackageContents layout;
    layout.startupSource = "CS.Launcher.Instance:InitFinished()";
    layout.dirsTxt = "vmx\nupdater\nlake\n";
    layout.streamingFiles["src/updater/config.bytes"] = [] {
        auto p = angler::PackedLuaFile::Pack({{"script.main", Bytes("function main() end")}});
        return std::string(p.begin(), p.end());
    }();
    layout.streamingFiles["src/vmx/config.bytes"] = [] {
        auto p = angler::PackedLuaFile::Pack(
            {{"main", Bytes("function main() welcome = CS.ResourceLoader.LoadObj(CS.TextAsset, "
                            "'lake/res/text/welcome.txt') end\n"
                            "function OnLuaUpdate(dt) end\nfunction OnLuaUpdate30Fps(t) end\n"
                            "function OnLuaUpdateSecond(t) end\n")}});
        return std::string(p.begin(), p.end());
    }();
    const std::string pkg = (b.dir / "pkg").string();
    angler::LauncherPackage::Write(pkg, layout);
    const std::string sample = std::string(ANGLER_SOURCE_DIR) + "/samples/game";
    std::ifstream in(sample + "/bundles.txt");
    std::string recipeText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto recipe = angler::ResourceWriters::ParseRecipe(recipeText, sample + "/assets", &error);
    if (!recipe || !angler::ResourceWriters::WriteTree(*recipe, pkg + "/streaming/src",
                                                        angler::ResourceWriters::kDefaultPackKey, &error))
        return b;

    auto load = angler::LauncherPackage::Install(pkg);
    if (!load.ok) return b;
    engine::Application::SetStreamingAssetsPath(load.streamingPath);
    angler::ResourceLoaderConfig::Reset();
    angler::InstallResourceLauncherServices();
    angler::InstallPackageLoadTypes();
    angler::LauncherPackage::RegisterScenes(load.fields);
    engine::SceneManager::LoadScene("Launcher");
    b.ok = StepUntilStage(Launcher::Stage::Updater);
    return b;
}

void Finish(const Booted& b) {
    angler::ResourceLoader_Lite::Destory();
    angler::ResourceLoader::Destory();
    engine::Player::Reset();
    angler::LauncherScriptHost::Current().clear();
    angler::LuaCache::Clear();
    angler::ResourceLoadType::Reset();
    angler::Log::Reset();
    std::error_code ec;
    fs::remove_all(b.dir, ec);
}

void BM_UpdaterToGameStageSwitch(benchmark::State& state) {
    Booted b = Boot();
    if (!b.ok) {
        state.SkipWithError("package did not reach the updater stage");
        Finish(b);
        return;
    }
    for (auto _ : state) {
        Launcher::Instance()->CheckFinished();
        if (!StepUntilStage(Launcher::Stage::Game) || !Launcher::Instance()->hasHooks()) {
            state.SkipWithError("the game stage did not start");
            break;
        }
        state.PauseTiming();
        // Back to the updater stage, as a soft restart would tear the game stage down.
        angler::ResourceLoader::Destory();
        Launcher::Instance()->InitFinished();
        bool back = StepUntilStage(Launcher::Stage::Updater);
        state.ResumeTiming();
        if (!back) {
            state.SkipWithError("the updater stage did not start again");
            break;
        }
    }
    Finish(b);
}
BENCHMARK(BM_UpdaterToGameStageSwitch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
