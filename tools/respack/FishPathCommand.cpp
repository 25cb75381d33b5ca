// respack fishpaths: packs a folder of fish path files into the path bundle that
// FishingRuntime::Warmup reads ("<game>/res/fish_curve.bundle", a single bundle file); and
// `respack fishpaths edit`, the path tool's authoring loop from the command line: node files in,
// evened-out path files out, and a preview of one of them driven by the tool's marker files.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/asset/AssetBundleFormat.h"
#include "engine/core/Debug.h"
#include "engine/core/Player.h"
#include "presentation/fishing/FishPathBundle.h"
#include "presentation/fishing/FishPathEditor.h"
#include "presentation/fishing/FishingPlaybackMgr.h"
#include "tools/respack/Command.h"

namespace angler::tools {
namespace {

constexpr const char* kHelp =
    "usage: respack fishpaths DIR OUTROOT [--game NAME]\n"
    "       respack fishpaths edit NODES OUT [--screen WxH] [--preview NAME [preview options]]\n"
    "\n"
    "Packs every *.json, *.bytes and *.txt file directly in DIR (one fish path each, checked by the\n"
    "path reader) into OUTROOT/<game>/res/fish_curve.bundle, one text asset per file named after the\n"
    "file without its extension. --game defaults to \"wlt\". A file that is not a path fails the run\n"
    "and writes nothing.\n"
    "\n"
    "edit reads every *.nodes file directly in NODES (one path each: lines 'id N', 'desc TEXT',\n"
    "'is3d true|false' and 'node X Y Z [duration D] [stay S] [velocity V] [rotation X Y Z]\n"
    "[scale X Y Z] [anim NAME]', '#' comments), evens each path's segment times out by the length of\n"
    "its curve (the moving time, the sum of every node's duration but the last's, is kept), and writes\n"
    "OUT/<name>.json, the path files DIR above takes. --screen evens out over the positions as a\n"
    "screen of that size shows them (x times W/2/H, as the game does; the preview shows them so too,\n"
    "on 1920x1080 without it); the written positions stay.\n"
    "A bad node file fails the run before anything is written.\n"
    "\n"
    "--preview NAME then plays OUT/NAME.json as the tool's preview scene does: the path is handed\n"
    "over as Assets/Scripts/Fishing/Tools/FishingPlaybackTmp/FishingTempDatas.bytes in the project\n"
    "folder, and the fish waits until a 'RunNode' marker beside it is seen (acted on 0.5 s later;\n"
    "'AddNode' is acknowledged the same way). Preview options: --project DIR (default .), --seconds S\n"
    "(stepped time to run; default the path's duration + 1), --dt S (frame time, default 1/30),\n"
    "--tick (re-seek one second further every second), --x-reverse, --y-reverse, --lock-rotation,\n"
    "--auto-fix X[,Y[,Z]].\n";

float Number(const std::string& option, const std::string& text) {
    float v = 0.0f;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, v);
    if (text.empty() || ec != std::errc() || end != last || !std::isfinite(v))
        UsageError(option + " takes a number, not '" + text + "'");
    return v;
}

engine::Vector2 Screen(const std::string& text) {
    const size_t x = text.find('x');
    if (x == std::string::npos) UsageError("--screen takes WxH, not '" + text + "'");
    const float w = Number("--screen", text.substr(0, x)), h = Number("--screen", text.substr(x + 1));
    if (!(w > 0.0f) || !(h > 0.0f)) UsageError("--screen takes two positive sizes");
    return {w, h};
}

int RunEdit(const Args& args) {
    ParsedArgs p(args, {"--screen", "--preview", "--project", "--seconds", "--dt", "--auto-fix"},
                 {"--tick", "--x-reverse", "--y-reverse", "--lock-rotation"});
    if (p.help()) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    if (p.positional().size() != 2) UsageError("edit expects NODES and OUT");
    const auto preview = p.Value("--preview");
    if (!preview) {
        for (const char* o : {"--project", "--seconds", "--dt", "--auto-fix"})
            if (p.Value(o)) UsageError(std::string(o) + " needs --preview");
        for (const char* f : {"--tick", "--x-reverse", "--y-reverse", "--lock-rotation"})
            if (p.Has(f)) UsageError(std::string(f) + " needs --preview");
    }
    std::optional<engine::Vector2> screen;
    if (auto s = p.Value("--screen")) screen = Screen(*s);
    FishPathEditor::PreviewOptions options;
    if (auto v = p.Value("--dt")) {
        options.dt = Number("--dt", *v);
        if (!(options.dt > 0.0f)) UsageError("--dt must be positive");
    }
    std::optional<float> seconds;
    if (auto v = p.Value("--seconds")) {
        seconds = Number("--seconds", *v);
        if (*seconds < 0.0f) UsageError("--seconds must not be negative");
    }

    // The panel's measuring and the preview run on a player of their own; the engine console is
    // the preview's output only.
    engine::Player::Reset();
    engine::Debug::SetConsoleEnabled(false);
    std::string error;
    const auto paths = FishPathEditor::ReadFolder(p.positional()[0], screen, &error);
    if (paths.empty()) InputError(error);
    const FishingDatas* chosen = nullptr;
    if (preview) {
        for (const auto& a : paths)
            if (a.name == *preview) chosen = a.path.get();
        if (!chosen) UsageError("--preview names no node file: " + *preview);
    }
    if (std::string e = FishPathEditor::WriteAll(paths, p.positional()[1]); !e.empty()) InputError(e);
    for (const auto& a : paths)
        std::printf("%s: %zu nodes, %g s\n", (std::filesystem::path(p.positional()[1]) / (a.name + ".json")).c_str(),
                    a.path->Datas.size(), double(a.path->Duration));
    if (!chosen) return kExitOk;

    options.projectRoot = p.Value("--project").value_or(".");
    options.screen = screen;
    options.seconds = seconds.value_or(chosen->Duration + 1.0f);
    options.tick = p.Has("--tick");
    options.xReverse = p.Has("--x-reverse");
    options.yReverse = p.Has("--y-reverse");
    options.isLockRotation = p.Has("--lock-rotation");
    options.autoFix = p.Value("--auto-fix").value_or("");
    engine::Debug::SetConsoleEnabled(true);
    const auto result = FishPathEditor::Preview(*chosen, options);
    engine::Debug::SetConsoleEnabled(false);
    if (!result.error.empty()) InputError(result.error);
    std::printf("preview %s: %s, fish at (%g, %g, %g) after %g s\n", preview->c_str(),
                result.played ? "played" : "waiting for RunNode", double(result.fishPosition.x),
                double(result.fishPosition.y), double(result.fishPosition.z), double(options.seconds));
    return kExitOk;
}

int Run(const Args& args) {
    if (!args.empty() && args[0] == "edit") return RunEdit(Args(args.begin() + 1, args.end()));
    ParsedArgs p(args, {"--game"}, {});
    if (p.help()) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    if (p.positional().size() != 2) UsageError("expected DIR and OUTROOT");
    const std::string game = p.Value("--game").value_or(FishPathBundle::kDefaultGame);
    std::string error;
    auto bundle = FishPathBundle::Pack(p.positional()[0], game, &error);
    if (!bundle) InputError(error);
    const std::string out = p.positional()[1] + "/" + bundle->name;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(out).parent_path(), ec);
    if (ec) InputError("cannot create the folder of " + out + ": " + ec.message());
    WriteWholeFile(out, engine::AssetBundleFormat::WriteSingleFile(*bundle));
    std::printf("%s: %zu paths\n", out.c_str(), bundle->assets.size());
    return kExitOk;
}

}  // namespace

RESPACK_COMMAND(fishpaths, "fishpaths", "pack fish path files into the path bundle; 'edit': author them from node files",
                kHelp, Run);

}  // namespace angler::tools
