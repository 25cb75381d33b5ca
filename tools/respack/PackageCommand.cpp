// respack package: lays out a whole package for the angler player from a game folder: the
// launcher's fields, the sealed startup script and other built-in assets, and the streaming
// resource tree (dirs.txt, one packed Lua file per top-level Lua folder, optionally the loose
// modules too, the game folder's bundles and catalogues from its recipe, and its fish path bundle
// from a folder of path files), any loose files of its files/ folder, and the in-package resource
// list of the whole tree (named and formed by the channel configuration's version-file format, or
// with --bundle-path the bundle version manager's "ResourceList.bytes" for a package whose
// launcher.json switches the patch facade off).
// The output is built beside the target and swapped in at the end, so a failed run leaves an
// earlier package whole. Does not: make the server's version lists (`respack list` does).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>

#include "engine/asset/AssetBundleFormat.h"
#include "foundation/crypto/Envelope.h"
#include "foundation/util/PathUtility.h"
#include "presentation/fishing/FishPathBundle.h"
#include "resources/ResourceWriters.h"
#include "shell/EnvHelper.h"
#include "shell/LauncherPackage.h"
#include "shell/script/PackedLuaFile.h"
#include "shell/script/PackedLuaFolder.h"
#include "shell/config/ChannelConfig.h"
#include "shell/config/ResourceLoaderConfig.h"
#include "tools/respack/BundleListForm.h"
#include "tools/respack/Command.h"
#include "tools/respack/FolderList.h"

namespace angler::tools {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHelp =
    "usage: respack package GAME_DIR OUT [--startup NAME] [--loose] [--enable-update] [--bundle-path]\n"
    "                       [--key HEX8]\n"
    "\n"
    "GAME_DIR holds:\n"
    "  startup.lua   the startup script, sealed as the built-in asset NAME (default \"launch\")\n"
    "  ChannelID     optional channel configuration, copied as a built-in asset\n"
    "  lua/<folder>/ Lua sources of each top-level resource folder (vmx, updater, ...), packed as\n"
    "                streaming/src/<folder>/config.bytes; with --loose also as <module>.luac.bytes\n"
    "  bundles.txt   optional recipe of the game folder's bundles (see 'respack tree --help'),\n"
    "                its files read from GAME_DIR/assets\n"
    "  fishpaths/    optional fish path files (see 'respack fishpaths --help'), packed as the game\n"
    "                folder's <game>/res/fish_curve.bundle (game: the recipe's, else dirs.txt's)\n"
    "  files/        optional loose files copied into streaming/src as they are (e.g. the start-up\n"
    "                video updater/res/video/bg.mp4)\n"
    "  dirs.txt      optional list of top-level folders; default: vmx, updater, the other Lua\n"
    "                folders, then the recipe's game folder\n"
    "OUT becomes the package folder angler --package reads (launcher.json, builtin/, streaming/).\n"
    "The in-package resource list of every file under streaming/src is written last, in the form the\n"
    "ChannelID's versionFileFormat names (ResourceList.bytes, _V1 or _V2; V0 without a ChannelID).\n"
    "--bundle-path lays out the package for the second update path, the bundle version manager:\n"
    "launcher.json's enableDovDw is false and the list is that manager's ResourceList.bytes (see\n"
    "'respack list --help', --format bundle), every file with load type 0, whatever the ChannelID says.\n"
    "An existing OUT is replaced only when it is a package (holds launcher.json) or empty.\n";

std::string ReadText(const fs::path& p, WholeFile::Cap cap) {
    auto b = ReadWholeFile(p.string(), cap);
    return std::string(b.begin(), b.end());
}

std::array<uint8_t, 4> ParseKey(const std::optional<std::string>& hex) {
    return ParseHexKey(hex, ResourceWriters::kDefaultPackKey);
}

bool IsReplaceable(const fs::path& out) {
    std::error_code ec;
    if (!fs::exists(out, ec)) return true;
    if (!fs::is_directory(out, ec)) return false;
    return fs::is_empty(out, ec) || fs::is_regular_file(out / LauncherPackage::kFieldsFile, ec);
}

int Run(const Args& args) {
    ParsedArgs p(args, {"--startup", "--key"}, {"--loose", "--enable-update", "--bundle-path"});
    if (p.help()) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    if (p.positional().size() != 2) UsageError("expected GAME_DIR OUT");
    const fs::path game = p.positional()[0];
    const fs::path out = fs::absolute(p.positional()[1]);
    const std::string startupName = p.Value("--startup").value_or("launch");
    if (startupName.empty() || startupName.find('/') != std::string::npos || startupName.find("..") != std::string::npos)
        UsageError("--startup takes a plain asset name");
    const auto key = ParseKey(p.Value("--key"));
    std::error_code ec;
    if (!fs::is_directory(game, ec)) InputError(game.string() + " is not a folder");
    if (!fs::is_regular_file(game / "startup.lua", ec)) InputError(game.string() + " has no startup.lua");
    if (!IsReplaceable(out)) InputError(out.string() + " exists and is not a package; not replacing it");

    // Lua folders: vmx and updater first, then the others by name.
    std::vector<std::string> luaFolders;
    if (fs::is_directory(game / "lua", ec)) {
        for (const auto& e : fs::directory_iterator(game / "lua")) {
            if (e.is_directory()) luaFolders.push_back(e.path().filename().string());
        }
    }
    std::sort(luaFolders.begin(), luaFolders.end(), [](const std::string& a, const std::string& b) {
        auto rank = [](const std::string& n) { return n == "vmx" ? 0 : n == "updater" ? 1 : 2; };
        return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
    });

    std::optional<ResourceRecipe> recipe;
    if (fs::is_regular_file(game / "bundles.txt", ec)) {
        std::string error;
        recipe = ResourceWriters::ParseRecipe(ReadText(game / "bundles.txt", WholeFile::Cap::List),
                                              (game / "assets").string(), &error);
        if (!recipe) InputError("bundles.txt: " + error);
    }

    LauncherPackageContents layout;
    layout.startupName = startupName;
    layout.startupSource = ReadText(game / "startup.lua", WholeFile::Cap::Config);
    layout.EnableUpdate = p.Has("--enable-update");
    const bool bundlePath = p.Has("--bundle-path");
    layout.enableDovDw = !bundlePath;
    if (fs::is_regular_file(game / "ChannelID", ec))
        layout.channelId = ReadText(game / "ChannelID", WholeFile::Cap::Config);
    if (fs::is_regular_file(game / "dirs.txt", ec)) {
        layout.dirsTxt = ReadText(game / "dirs.txt", WholeFile::Cap::Config);
    } else {
        std::string dirs;
        for (const auto& f : luaFolders) dirs += f + "\n";
        if (recipe && !recipe->game.empty() &&
            std::find(luaFolders.begin(), luaFolders.end(), recipe->game) == luaFolders.end())
            dirs += recipe->game + "\n";
        layout.dirsTxt = dirs;
    }

    // Build beside the target, then swap.
    const fs::path staging = out.parent_path() / (out.filename().string() + ".respack-" + std::to_string(std::random_device{}()));
    fs::remove_all(staging, ec);
    try {
        LauncherPackage::Write(staging.string(), layout);
        const fs::path src = staging / LauncherPackage::kStreamingFolder / "src";
        size_t modules = 0;
        for (const auto& folder : luaFolders) {
            auto records = PackedLuaFolder::ReadSources((game / "lua" / folder).string());
            if (records.empty()) continue;
            modules += records.size();
            fs::create_directories(src / folder);
            WriteWholeFile((src / folder / PackedLuaFile::kFileName).string(), PackedLuaFile::Pack(records));
            if (p.Has("--loose")) PackedLuaFolder::WriteLooseModules((game / "lua" / folder).string(), (src / folder).string());
        }
        size_t bundles = 0;
        if (recipe) {
            std::string error;
            if (!ResourceWriters::WriteTree(*recipe, src.string(), key, &error)) InputError(error);
            bundles = recipe->bundles.size();
        }
        size_t fishPaths = 0;
        if (fs::is_directory(game / "fishpaths", ec)) {
            // The game folder the player will name: the recipe's, else the one dirs.txt gives.
            std::string gameName = recipe && !recipe->game.empty() ? recipe->game : EnvHelper::GameNameFromDirsText(layout.dirsTxt.value_or(""));
            std::string error;
            auto paths = FishPathBundle::Pack((game / "fishpaths").string(), gameName, &error);
            if (!paths) InputError("fishpaths: " + error);
            const fs::path file = src / paths->name;
            fs::create_directories(file.parent_path());
            WriteWholeFile(file.string(), engine::AssetBundleFormat::WriteSingleFile(*paths));
            fishPaths = paths->assets.size();
        }
        if (fs::is_directory(game / "files", ec)) {
            for (const auto& e : fs::recursive_directory_iterator(game / "files")) {
                if (!e.is_regular_file()) continue;
                const std::string rel = fs::relative(e.path(), game / "files").generic_string();
                if (!PathUtility::IsSafeResourceName(rel)) InputError("files: unusable name " + rel);
                fs::create_directories((src / rel).parent_path());
                fs::copy_file(e.path(), src / rel, fs::copy_options::overwrite_existing);
            }
        }
        // The in-package resource list: the patch system's start-up copies it as the first local list,
        // so every file of the package answers load type 0 from the first frame.
        int form = 0;
        if (layout.channelId) {
            auto read = ReadChannelConfigJson(*layout.channelId);
            if (!read.config) InputError("ChannelID: " + read.error);
            form = static_cast<int>(read.config->GetVersionFileType());
        }
        // The bundle version manager always reads the plain name in its own form.
        if (bundlePath) form = 0;
        const fs::path listFile = src / std::string(ResourceLoaderConfig::GetResourceListName(form));
        FolderListOptions listOptions;
        listOptions.form = form;
        listOptions.skipFile = listFile.string();
        size_t listed = 0;
        PatchVersionInfo list = BuildFolderList(src.string(), listOptions, &listed);
        if (bundlePath)
            WriteBundleList(list, listFile.string());
        else
            WriteWholeFile(listFile.string(), ListBytes(list, form));
        fs::remove_all(out, ec);
        fs::rename(staging, out);
        std::printf("package %s: startup \"%s\", %zu Lua folders (%zu modules), %zu bundles, %zu fish paths, "
                    "%zu files listed in %s%s\n",
                    out.string().c_str(), startupName.c_str(), luaFolders.size(), modules, bundles, fishPaths,
                    listed, listFile.filename().string().c_str(),
                    bundlePath ? " (bundle version manager's form; enableDovDw false)" : "");
    } catch (...) {
        fs::remove_all(staging, ec);
        throw;
    }
    return kExitOk;
}

}  // namespace

RESPACK_COMMAND(package, "package", "lay out a whole package for angler from a game folder", kHelp, Run);

}  // namespace angler::tools
