// launcher_frame: the framework's cost of one frame in the game stage, measured over whole player
// frames: the launcher's tick (download-manager slot, OnLuaUpdate, both accumulators and their
// hooks), the application helper (queue, stage tick: Lua host tick and the resource loader's slot),
// the global timer and the engine loop around them. The game's hooks do nothing, so what is left is
// the framework. A second case runs the same frames with no hooks at all (the launch stage).
#include <benchmark/benchmark.h>

#include "bench/BenchBoot.h"

#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Player.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TextAsset.h"
#include "foundation/log/Log.h"
#include "shell/ApplicationHelper.h"
#include "shell/EnvHelper.h"
#include "shell/Launcher.h"
#include "shell/LauncherPackage.h"
#include "shell/LauncherScriptHost.h"
#include "shell/LauncherServices.h"
#include "shell/config/MemoryCache.h"
#include "shell/config/ResourceLoaderConfig.h"

namespace {

namespace fs = std::filesystem;

struct Booted {
    fs::path dir;
    bool ok = false;
};

// Boots a package to the game stage (withHooks) or leaves it in the launch stage.
Booted Boot(bool toGame) {
    Booted b;
    b.dir = angler::bench::FreshBootState("angler-bench-");

    angler::LauncherPackageContents layout;
    layout.startupSource = toGame ? "CS.Launcher.Instance:InitFinished()" : "";
    angler::LauncherPackage::Write((b.dir / "pkg").string(), layout);
    auto load = angler::LauncherPackage::Install((b.dir / "pkg").string());
    if (!load.ok) return b;
    engine::Application::SetStreamingAssetsPath(load.streamingPath);
    angler::ResourceLoaderConfig::Reset();
    std::map<std::string, std::string> modules = {
        {"updater.script.main", "function main() CS.Launcher.Instance:CheckFinished() end"},
        {"vmx.main",
         "function main() end\n"
         "function OnLuaUpdate(dt) end\n"
         "function OnLuaUpdate30Fps(t) end\n"
         "function OnLuaUpdateSecond(t) end\n"},
    };
    auto loader = [modules](const std::string& name) -> std::optional<std::string> {
        auto it = modules.find(name);
        if (it == modules.end()) return std::nullopt;
        return it->second;
    };
    angler::LauncherServices::Get().liteLoadLua = loader;
    angler::LauncherServices::Get().fullLoadLua = loader;
    angler::LauncherPackage::RegisterScenes(load.fields);
    engine::SceneManager::LoadScene("Launcher");
    engine::Player& p = engine::Player::Current();
    const auto want = toGame ? angler::Launcher::Stage::Game : angler::Launcher::Stage::Launch;
    b.ok = p.StepUntil(
        [&] {
            auto* l = angler::Launcher::Instance().get();
            return l && l->stage() == want;
        },
        100, 1.0 / 60.0);
    if (toGame) b.ok = b.ok && angler::Launcher::Instance()->hasHooks();
    return b;
}

void Finish(const Booted& b) {
    engine::Player::Reset();
    angler::LauncherScriptHost::Current().clear();
    angler::Log::Reset();
    std::error_code ec;
    fs::remove_all(b.dir, ec);
}

void BM_GameStageFrame(benchmark::State& state) {
    Booted b = Boot(true);
    if (!b.ok) {
        state.SkipWithError("package did not reach the game stage");
        Finish(b);
        return;
    }
    engine::Player& p = engine::Player::Current();
    for (auto _ : state) p.Step(1.0 / 60.0);
    Finish(b);
}
BENCHMARK(BM_GameStageFrame)->Unit(benchmark::kMicrosecond);

void BM_LaunchStageFrame(benchmark::State& state) {
    Booted b = Boot(false);
    if (!b.ok) {
        state.SkipWithError("package did not boot");
        Finish(b);
        return;
    }
    engine::Player& p = engine::Player::Current();
    for (auto _ : state) p.Step(1.0 / 60.0);
    Finish(b);
}
BENCHMARK(BM_LaunchStageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
