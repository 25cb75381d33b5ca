// angler: the headless player. It plays the engine's part for one package: sets the platform and the
// streaming, persistent and data folders, registers the package's built-in assets, builds the first
// scene with a Launcher whose fields come from the package, and steps frames from the clock (or a
// fixed number of frames of a fixed dt) until the game quits.
//
//   angler --package DIR [--frames N --dt S] [--platform android|windows]
//          [--persistent DIR] [--data DIR] [--fps F] [--package-load-types] [--frame-stats]
//          [--capture FILE.png [--screen WxH]] [ARG...]
//
// --package-load-types answers every resource file's load type from the package itself (0 when the
// file is in the package, else -1) until an update path answers them; without it they answer -1.
// Extra ARGs become the process command line the launcher reads ("AppConfig:..." on Android and on
// the Windows player). --frame-stats prints one line on standard output once the frames are over:
// "frame-stats: frames=N wall_median_ms=X wall_p95_ms=X wall_worst_ms=X cpu_median_ms=X cpu_p95_ms=X
// cpu_worst_ms=X", the main thread's wall and CPU time per frame without the pacing sleep.
// --capture draws the last frame (after the last of N frames, or the frame in which the game asked
// to quit) with the current render pipeline into a screen of --screen pixels (default 1920x1080)
// and writes it as a PNG when the program ends; a run whose cameras drew nothing, or a file that
// cannot be written, is one line on stderr and exit 1. Exit codes:
// 0 normal end, 1 the package cannot boot (missing or broken package, no startup script,
// undecipherable or failing startup script), 2 bad usage. Option values are read whole and in range
// (a bad one is one line on stderr); the package is checked before its persistent and data folders
// are made, so a folder that cannot boot is left as it was.
// Does not: lay out packages (tools/respack does), serve resources.
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "app/ResourceFishPathSource.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/FrameStats.h"
#include "engine/core/Player.h"
#include "engine/core/SceneManager.h"
#include "engine/lua/Lua.h"
#include "engine/render/RenderPipelineManager.h"
#include "engine/render/RenderSettings.h"
#include "foundation/util/AtomicFile.h"
#include "engine/tween/Tween.h"
#include "presentation/effects/EffectsLua.h"
#include "presentation/fishing/FishingRuntimeLua.h"
#include "presentation/ui/PhysicUtil.h"
#include "presentation/ui/UI.h"
#include "render/PipelineAssetManager.h"
#include "patch/DovAssetProxy.h"
#include "resources/ResourceLoader.h"
#include "shell/Launcher.h"
#include "version/BundleResourceDownloadMan.h"
#include "shell/LauncherPackage.h"
#include "shell/config/ResourceLoaderConfig.h"
#include "timeline/TimelineLua.h"

namespace {

const char* kUsage =
    "usage: angler --package DIR [--frames N --dt S] [--platform android|windows]\n"
    "              [--persistent DIR] [--data DIR] [--fps F] [--package-load-types] [--frame-stats]\n"
    "              [--capture FILE.png [--screen WxH]] [ARG...]\n";

struct Options {
    std::string package;
    int frames = -1;  // -1: run on the clock until quit
    double dt = 1.0 / 30.0;
    double fps = 60.0;
    engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
    std::string persistent, data;
    bool packageLoadTypes = false;
    bool frameStats = false;
    std::string capture;
    int screenW = 1920, screenH = 1080;
    bool screenSet = false;
    std::vector<std::string> extra;
};

// The whole text as a decimal number (no leading space or "+", no hex form); range checks are the
// caller's.
bool ParseNumber(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && text[0] != '+' && ec == std::errc() && at == end;
}

// The whole text as a decimal count in [0, INT_MAX] (so "1e10", "nan" and "2147483648" are refused).
bool ParseCount(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && at == end && out >= 0;
}

// Returns an empty text on success, else the usage error.
std::string Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        double n = 0;
        if (a == "--package") {
            if (!value(o.package)) return "--package needs a folder";
        } else if (a == "--frames") {
            if (!value(v) || !ParseCount(v, o.frames))
                return "--frames needs a whole number from 0 to " + std::to_string(INT_MAX);
        } else if (a == "--dt") {
            if (!value(v) || !ParseNumber(v, n) || !(n > 0) || n > 10) return "--dt needs seconds in (0, 10]";
            o.dt = n;
        } else if (a == "--fps") {
            if (!value(v) || !ParseNumber(v, n) || !(n > 0) || n > 1000)
                return "--fps needs a rate in (0, 1000]";
            o.fps = n;
        } else if (a == "--platform") {
            if (!value(v)) return "--platform needs android or windows";
            if (v == "android")
                o.platform = engine::RuntimePlatform::Android;
            else if (v == "windows")
                o.platform = engine::RuntimePlatform::WindowsPlayer;
            else
                return "unknown platform '" + v + "' (android or windows)";
        } else if (a == "--persistent") {
            if (!value(o.persistent)) return "--persistent needs a folder";
        } else if (a == "--data") {
            if (!value(o.data)) return "--data needs a folder";
        } else if (a == "--package-load-types") {
            o.packageLoadTypes = true;
        } else if (a == "--frame-stats") {
            o.frameStats = true;
        } else if (a == "--capture") {
            if (!value(o.capture) || o.capture.size() <= 4 || o.capture.compare(o.capture.size() - 4, 4, ".png") != 0)
                return "--capture needs a file name ending in .png";
        } else if (a == "--screen") {
            const auto x = value(v) ? v.find('x') : std::string::npos;
            if (x == std::string::npos || !ParseCount(v.substr(0, x), o.screenW) || !ParseCount(v.substr(x + 1), o.screenH) ||
                o.screenW < 1 || o.screenH < 1 || o.screenW > 8192 || o.screenH > 8192)
                return "--screen needs WIDTHxHEIGHT, each from 1 to 8192";
            o.screenSet = true;
        } else if (a == "--help" || a == "-h") {
            return "help";
        } else if (a.rfind("--", 0) == 0) {
            return "unknown option " + a;
        } else {
            o.extra.push_back(a);
        }
    }
    if (o.package.empty()) return "--package DIR is required";
    if (o.screenSet && o.capture.empty()) return "--screen is for --capture";
    return {};
}

const char* StageName(angler::Launcher::Stage s) {
    switch (s) {
        case angler::Launcher::Stage::Launch:
            return "launch";
        case angler::Launcher::Stage::Updater:
            return "updater";
        case angler::Launcher::Stage::Game:
            return "game";
        default:
            return "none";
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (std::string err = Parse(argc, argv, o); !err.empty()) {
        if (err == "help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        std::fprintf(stderr, "angler: %s (usage: 'angler --help')\n", err.c_str());
        return 2;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path package = fs::absolute(o.package, ec);
    if (!fs::is_directory(package, ec)) {
        std::fprintf(stderr, "angler: cannot boot %s: package folder not found\n", package.string().c_str());
        return 1;
    }
    // The package is read before anything is created: a folder that is not a package stays as it was.
    angler::LauncherPackageLoad load = angler::LauncherPackage::Install(package.string());
    if (!load.ok) {
        std::fprintf(stderr, "angler: cannot boot %s: %s\n", package.string().c_str(), load.error.c_str());
        return 1;
    }
    if (o.persistent.empty()) o.persistent = (package / "persistent").string();
    if (o.data.empty()) o.data = (package / "data").string();
    fs::create_directories(o.persistent, ec);
    fs::create_directories(o.data, ec);

    engine::Application::SetMainThread();
    engine::Application::SetPlatform(o.platform);
    std::vector<std::string> args{argv[0]};
    args.insert(args.end(), o.extra.begin(), o.extra.end());
    engine::Application::SetCommandLineArgs(args);
    engine::Application::SetPersistentDataPath(o.persistent);
    engine::Application::SetDataPath(o.data);

    engine::Application::SetStreamingAssetsPath(load.streamingPath);
    angler::ResourceLoaderConfig::Reset();

    engine::Player& player = engine::Player::Current();
    engine::Tweens::AttachTo(player);
    angler::InstallUiLauncherServices();
    angler::InstallPhysicUtilLauncherServices();
    angler::InstallPipelineLauncherServices();
    angler::InstallResourceLauncherServices();
    // The two update paths: StartRun starts the patch system, and load types come from its local list
    // (or the bundle version manager's when the patch facade is switched off).
    angler::InstallDovAssetServices();
    angler::InstallBundleDownloadServices();
    // Fish paths: CS.FishingRuntime for the scripts, its path bundle read through the resource loader.
    engine::lua::Registry::Global().Add(&angler::RegisterFishingLua);
    // Effects (laser, lightning, particle timing) and the engine kinds they stand on.
    engine::lua::Registry::Global().Add(&angler::RegisterEffectsLua);
    // Timeline tracks and the signal bridge: CS.SignalManager and the track classes.
    angler::InstallTimelineLua();
    angler::ResourceFishPathSource::Install();
    angler::LauncherPackage::RegisterScenes(load.fields);
    // Last, so that it wins over any update path's own answer installed above.
    if (o.packageLoadTypes) angler::InstallPackageLoadTypes();
    engine::Application::SetPlaying(true);
    if (!engine::SceneManager::LoadScene("Launcher")) {
        std::fprintf(stderr, "angler: the first scene could not be loaded\n");
        return 1;
    }

    angler::Launcher::Stage shown = angler::Launcher::Stage::None;
    int64_t frame = 0;
    int exitCode = 0;
    // After each frame: report stage changes; a launch stage that failed ends the run.
    auto afterFrame = [&]() -> bool {
        ++frame;
        angler::Launcher* l = angler::Launcher::Instance().get();
        if (!l) return true;
        if (l->stage() != shown) {
            shown = l->stage();
            std::printf("angler: frame %lld: %s stage\n", static_cast<long long>(frame), StageName(shown));
            std::fflush(stdout);
        }
        if (shown == angler::Launcher::Stage::Launch && !l->lastError().empty()) {
            std::fprintf(stderr, "angler: boot failed: %s\n", l->lastError().c_str());
            exitCode = 1;
            return false;
        }
        return true;
    };

    // The capture draws once, the last frame: the pixels cost far more than a headless frame.
    const bool capture = !o.capture.empty();
    if (capture) {
        engine::Screen::SetResolution(o.screenW, o.screenH);
        engine::RenderPipelineManager::SetRecording(false);
    }
    engine::FrameStats stats;
    if (o.frames >= 0) {
        for (int i = 0; i < o.frames && !engine::Application::quitRequested(); ++i) {
            stats.BeginFrame();
            player.Step(o.dt);
            stats.EndFrame();
            if (!afterFrame()) break;
        }
        if (capture) engine::RenderPipelineManager::RenderFrame();
        player.Shutdown();
        if (exitCode == 0) exitCode = engine::Application::exitCode();
    } else {
        bool ok = true, started = false;
        int code = player.Run(
            o.fps,
            [&] {
                if (started && !afterFrame()) ok = false;
                started = true;
                if (ok) stats.BeginFrame();
                return ok;
            },
            [&] {
                stats.EndFrame();
                if (capture && engine::Application::quitRequested()) engine::RenderPipelineManager::RenderFrame();
            });
        exitCode = ok ? code : 1;
    }
    if (capture) {
        std::string error;
        std::vector<uint8_t> png;
        if (engine::RenderPipelineManager::framesRendered() == 0) {
            error = "no frame was drawn (no pipeline asset selected, or the run ended before the game quit)";
        } else if (std::string why = engine::RenderPipelineManager::backBuffer().EncodePng(&png); !why.empty()) {
            error = why;
        } else if (auto failed = angler::AtomicFile::Write(o.capture, std::span<const uint8_t>(png))) {
            error = *failed;
        }
        if (!error.empty()) {
            std::fprintf(stderr, "angler: --capture %s: %s\n", o.capture.c_str(), error.c_str());
            if (exitCode == 0) exitCode = 1;
        } else {
            std::printf("angler: captured a %dx%d frame to %s\n", o.screenW, o.screenH, o.capture.c_str());
        }
    }
    std::printf("angler: stopped after %lld frames, exit %d\n", static_cast<long long>(frame), exitCode);
    if (o.frameStats) std::printf("%s\n", stats.Line().c_str());
    return exitCode;
}
