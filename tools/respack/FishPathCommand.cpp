// respack fishpaths: packs a folder of fish path files into the path bundle that
// FishingRuntime::Warmup reads ("<game>/res/fish_curve.bundle", a single bundle file).
#include <cstdio>
#include <filesystem>

#include "engine/asset/AssetBundleFormat.h"
#include "presentation/fishing/FishPathBundle.h"
#include "tools/respack/Command.h"

namespace angler::tools {
namespace {

constexpr const char* kHelp =
    "usage: respack fishpaths DIR OUTROOT [--game NAME]\n"
    "\n"
    "Packs every *.json, *.bytes and *.txt file directly in DIR (one fish path each, checked by the\n"
    "path reader) into OUTROOT/<game>/res/fish_curve.bundle, one text asset per file named after the\n"
    "file without its extension. --game defaults to \"wlt\". A file that is not a path fails the run\n"
    "and writes nothing.\n";

int Run(const Args& args) {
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

RESPACK_COMMAND(fishpaths, "fishpaths", "pack a folder of fish path files into the path bundle", kHelp, Run);

}  // namespace angler::tools
