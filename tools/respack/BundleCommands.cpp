// respack bundle / pack / catalogue / tree / depcheck / packmap-txt: write the bundles, pack files,
// pack map and catalogue files of a recipe (ResourceWriters, the same writers the package builder
// uses), and check or list existing catalogue files.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "resources/ResourceWriters.h"
#include "tools/respack/Command.h"

namespace angler::tools {
namespace {

constexpr const char* kRecipeHelp =
    "\n"
    "RECIPE is a text file, one statement a line ('#' starts a comment):\n"
    "  game NAME                              game folder (default: first part of the first bundle)\n"
    "  bundle BUNDLE [DEP...]                 start a bundle, with the bundles it depends on\n"
    "  text NAME FILE [PATH]                  FILE's bytes as a text asset\n"
    "  texture NAME FILE.png [PATH]           a PNG texture\n"
    "  sprite NAME TEXTURE X Y W H [PX PY PPU] [PATH]\n"
    "  prefab NAME NODE... [PATH=P]           an object tree from node paths (Root, Root/Child)\n"
    "  variants NAME VARIANT...               a shader-variant collection\n"
    "  scene NAME NODE...                     a scene built from node paths\n"
    "  pack PACKNAME BUNDLE...                these bundles go into one pack file\n"
    "PATH adds an asset-catalogue row. FILEs are read from --assets DIR (default: the recipe's folder).\n"
    "Options: --assets DIR, --key HEX8 (the pack map's 4-byte name key).\n";

// Lets each command's help end with the shared recipe text, which is a plain C string and cannot
// be joined to a literal by the compiler.
std::string Join(const char* a, const char* b) { return std::string(a) + b; }

const std::string kBundleHelp = Join("usage: respack bundle RECIPE OUTROOT\n"
                                     "Writes each bundle that no pack holds to OUTROOT/<bundle name> (8 leading bytes, then the bundle).\n",
                                     kRecipeHelp);
const std::string kPackHelp = Join("usage: respack pack RECIPE OUTROOT\n"
                                   "Writes the pack files and OUTROOT/<game>/res/pak/AbPackMap.bytes.\n",
                                   kRecipeHelp);
const std::string kCatalogueHelp = Join("usage: respack catalogue RECIPE OUTROOT\n"
                                        "Writes OUTROOT/<game>/assetbundle_map.bytes and assetbundle_depend.bytes (enveloped).\n",
                                        kRecipeHelp);
const std::string kTreeHelp = Join("usage: respack tree RECIPE OUTROOT\n"
                                   "Writes bundles, packs, the pack map and both catalogues.\n",
                                   kRecipeHelp);

// Without --key the default pack key is used.
std::array<uint8_t, 4> ParseKey(const std::optional<std::string>& hex) {
    return ParseHexKey(hex, ResourceWriters::kDefaultPackKey);
}

// Selects which writer RunWith calls once the recipe is parsed.
enum class What { Bundles, Packs, Catalogues, Tree };

// Shared body of the four recipe commands: check the arguments, read and parse the recipe, then
// call one writer. UsageError and InputError must not return, since the code after them relies on
// their checks, as where recipe is dereferenced. The result is kExitOk or no return at all.
int RunWith(const Args& args, What what, const std::string& help) {
    ParsedArgs p(args, {"--assets", "--key"}, {});
    // Help is answered before the operands are counted, so --help works with no RECIPE or OUTROOT.
    if (p.help()) {
        std::fputs(help.c_str(), stdout);
        return kExitOk;
    }
    if (p.positional().size() != 2) UsageError("expected RECIPE OUTROOT");
    const std::string& recipePath = p.positional()[0];
    const std::string& out = p.positional()[1];
    const auto key = ParseKey(p.Value("--key"));  // a usage error comes before any input is read
    auto bytes = ReadWholeFile(recipePath, WholeFile::Cap::List);
    // For recipes/fish.txt the folder is recipes. A bare fish.txt has an empty parent path, which
    // the next line turns into the current folder.
    std::string folder = p.Value("--assets").value_or(std::filesystem::path(recipePath).parent_path().string());
    if (folder.empty()) folder = ".";
    std::string error;
    // FILE names in the recipe are looked up from this folder, not from OUTROOT.
    auto recipe = ResourceWriters::ParseRecipe(std::string(bytes.begin(), bytes.end()), folder, &error);
    if (!recipe) InputError(error);
    // Starts as false, so a What value without a case below would end as an error and not as a
    // silent success.
    bool ok = false;
    // The key goes only to the writers that make a pack map. Each writer reports its reason
    // through error, which is printed if ok stays false.
    switch (what) {
        case What::Bundles: ok = ResourceWriters::WriteBundles(*recipe, out, &error); break;
        case What::Packs: ok = ResourceWriters::WritePacks(*recipe, out, key, &error); break;
        case What::Catalogues: ok = ResourceWriters::WriteCatalogues(*recipe, out, &error); break;
        case What::Tree: ok = ResourceWriters::WriteTree(*recipe, out, key, &error); break;
    }
    if (!ok) InputError(error);
    return kExitOk;
}

// Command handlers take only Args, so these wrappers supply the mode and the matching help text.
int RunBundle(const Args& a) { return RunWith(a, What::Bundles, kBundleHelp); }
int RunPack(const Args& a) { return RunWith(a, What::Packs, kPackHelp); }
int RunCatalogue(const Args& a) { return RunWith(a, What::Catalogues, kCatalogueHelp); }
int RunTree(const Args& a) { return RunWith(a, What::Tree, kTreeHelp); }

constexpr const char* kDepcheckHelp =
    "usage: respack depcheck DEPEND_FILE [MORE_DEPEND_FILES...]\n"
    "Opens enveloped dependence tables, merges them (the first file wins on a repeated bundle) and\n"
    "reports every dependency cycle (\"circular reference    P----B\"). Exit 1 on a cycle or a damaged file.\n";

// Merges the tables in the order given and then looks for cycles. Argument order matters: for a
// bundle listed in two files, the entry from the earlier file is the one checked.
int RunDepcheck(const Args& args) {
    ParsedArgs p(args, {}, {});
    if (p.help()) {
        std::fputs(kDepcheckHelp, stdout);
        return kExitOk;
    }
    if (p.positional().empty()) UsageError("expected DEPEND_FILE");
    AssetBundleDependence all;
    for (const auto& path : p.positional()) {
        auto table = ResourceWriters::ReadDependenceFile(ReadWholeFile(path, WholeFile::Cap::List));
        // One unreadable table ends the command, because a check over part of the tables could
        // miss a cycle.
        if (!table) InputError(path + " is not a readable dependence table");
        all.MergeFrom(table.get());
    }
    // Runs on the merged table, since a cycle can span files: one table may say A needs B and
    // another that B needs A, and neither has a cycle alone.
    auto cycles = all.CheckEndlessLoop();
    for (const auto& [a, b] : cycles) std::printf("circular reference    %s----%s\n", a.c_str(), b.c_str());
    std::printf("%zu bundles, %zu cycles\n", all.size(), cycles.size());
    // Found cycles give the same exit code as bad input, so a script can test the code without
    // reading the report. The pairs and the totals have already gone to stdout by then.
    return cycles.empty() ? kExitOk : kExitBadInput;
}

constexpr const char* kPackmapTxtHelp =
    "usage: respack packmap-txt PACKMAP OUT\n"
    "Writes a text listing of a pack map: the pack count, then per pack its name and bundle count and\n"
    "one tab-indented line per bundle with its offset.\n";

int RunPackmapTxt(const Args& args) {
    ParsedArgs p(args, {}, {});
    if (p.help()) {
        std::fputs(kPackmapTxtHelp, stdout);
        return kExitOk;
    }
    if (p.positional().size() != 2) UsageError("expected PACKMAP OUT");
    AssetBundlePackMap map;
    // The map is parsed in full before OUT is touched, so a damaged pack map leaves no listing
    // behind.
    if (!map.ParseBytes(ReadWholeFile(p.positional()[0], WholeFile::Cap::List))) InputError(p.positional()[0] + " is not a readable pack map");
    std::string error;
    if (!map.SaveToTxtFile(p.positional()[1], &error)) InputError(error);
    return kExitOk;
}

}  // namespace

// The registrations stay below the help strings. Those are built at start-up in the order they are
// defined, and c_str() needs a finished string. The pointers stay valid because the strings are
// const and live as long as the program.
RESPACK_COMMAND(bundle, "bundle", "write single bundle files from a recipe", kBundleHelp.c_str(), RunBundle);
RESPACK_COMMAND(pack, "pack", "write pack files and the pack map from a recipe", kPackHelp.c_str(), RunPack);
RESPACK_COMMAND(catalogue, "catalogue", "write the asset map and dependence table from a recipe",
                kCatalogueHelp.c_str(), RunCatalogue);
RESPACK_COMMAND(tree, "tree", "write bundles, packs, pack map and catalogues from a recipe", kTreeHelp.c_str(),
                RunTree);
// These help texts are literals, so they are passed without c_str().
RESPACK_COMMAND(depcheck, "depcheck", "merge dependence tables and report cycles", kDepcheckHelp, RunDepcheck);
RESPACK_COMMAND(packmap_txt, "packmap-txt", "list a pack map as text", kPackmapTxtHelp, RunPackmapTxt);

}  // namespace angler::tools
