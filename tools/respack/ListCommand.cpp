// respack list: writes a resource list (V0, V1 or V2) of every file under a folder, with sizes and
// MD5s and the version numbers, modules and load types from options or a recipe file, using the
// client's own list writer; `respack list dump FILE` prints any list as text with the client's reader.
// `--format bundle` writes and reads the bundle version manager's lists instead (BundleListForm.h).
//
// Recipe file (optional, one directive a line, '#' starts a comment):
//   version N | branch N | so N | format N      list header values
//   PREFIX key=value ...                        entries whose path starts with PREFIX (the last
//                                               matching line wins; "*" matches all); keys: module,
//                                               branch, load, packbyapp, type, done
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/util/MD5Helper.h"
#include "patch/PatchVersionInfo.h"
#include "tools/respack/BundleListForm.h"
#include "tools/respack/Command.h"
#include "tools/respack/FolderList.h"

namespace angler::tools {
namespace {

constexpr const char* kHelp =
    "usage: respack list --format V0|V1|V2|bundle --out FILE [options] DIR\n"
    "       respack list dump [--format V0|V1|V2|bundle] FILE\n"
    "\n"
    "Writes a resource list of every file under DIR (names relative to DIR with '/').\n"
    "Options: --version N --branch N --so N (list header), --module N --load N --packbyapp N\n"
    "         --type N (every entry), --recipe FILE (per-prefix values, see the source header).\n"
    "dump prints a list as text; without --format the form follows the name (_V1, _V2, else V0).\n"
    "\n"
    "--format bundle: the bundle version manager's lists (the second update path, enableDovDw false):\n"
    "a FILE ending \".bytes\" gets the enciphered, compressed form, any other name the plain text form;\n"
    "no --type and no type/done recipe keys. Its two lists:\n"
    "  the server's list:  --out SERVER/V.B/Version.bytes --version V --branch B --load 1 SERVER/V.B\n"
    "  the package's list: --out SRC/ResourceList.bytes SRC   (load type 0: read from the package)\n";

// The bundle version manager's form: only ever named by --format, never a recipe's number.
constexpr int kBundleForm = 100;

int FormOf(const std::string& text) {
    if (text == "V0" || text == "0" || text == "Default") return 0;
    if (text == "V1" || text == "1") return 1;
    if (text == "V2" || text == "2") return 2;
    if (text == "bundle") return kBundleForm;
    UsageError("unknown format " + text);
}

int32_t Int(const std::string& text, const std::string& what) {
    try {
        size_t used = 0;
        long long v = std::stoll(text, &used);
        if (used != text.size() || v < INT32_MIN || v > INT32_MAX) throw std::out_of_range(text);
        return static_cast<int32_t>(v);
    } catch (const std::exception&) {
        UsageError(what + " needs a 32-bit number, not '" + text + "'");
    }
}

struct Rule {
    std::string prefix;
    std::vector<std::pair<std::string, int32_t>> values;
};

struct Recipe {
    std::optional<int32_t> version, branch, so, format;
    std::vector<Rule> rules;
};

Recipe ReadRecipe(const std::string& path) {
    Recipe r;
    std::error_code dirError;
    if (std::filesystem::is_directory(path, dirError)) InputError("cannot read recipe " + path + ": it is a folder, not a file");
    std::ifstream in(path);
    if (!in) InputError("cannot read recipe " + path);
    std::string line;
    int no = 0;
    while (std::getline(in, line)) {
        ++no;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        std::string value;
        if (first == "version" || first == "branch" || first == "so" || first == "format") {
            if (!(words >> value))
                InputError(path + ":" + std::to_string(no) + ": " + first + " needs a value");
            int32_t v = Int(value, first);
            (first == "version"  ? r.version
             : first == "branch" ? r.branch
             : first == "so"     ? r.so
                                 : r.format) = v;
            continue;
        }
        Rule rule{first == "*" ? "" : first, {}};
        while (words >> value) {
            auto eq = value.find('=');
            if (eq == std::string::npos) InputError(path + ":" + std::to_string(no) + ": expected key=value");
            std::string key = value.substr(0, eq);
            static const char* kKeys[] = {"module", "branch", "load", "packbyapp", "type", "done"};
            if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys))
                InputError(path + ":" + std::to_string(no) + ": unknown key " + key);
            rule.values.emplace_back(key, Int(value.substr(eq + 1), key));
        }
        r.rules.push_back(std::move(rule));
    }
    return r;
}

void Apply(BundleInfo& b, const std::string& key, int32_t v) {
    if (key == "module")
        b.BranchPackage = v;
    else if (key == "branch")
        b.BranchVersion = v;
    else if (key == "load")
        b.LoadType = v;
    else if (key == "packbyapp")
        b.PackByApp = v;
    else if (key == "type")
        b.ResourceType = v;
    else if (key == "done")
        b.IsDone = v != 0;
}

int Dump(const ParsedArgs& p) {
    if (p.positional().size() != 2) UsageError("dump expects one FILE");
    const std::string& path = p.positional()[1];
    int form = 0;
    if (auto f = p.Value("--format")) {
        form = FormOf(*f);
    } else {
        const std::string name = std::filesystem::path(path).filename().string();
        if (name.find("_V2") != std::string::npos)
            form = 2;
        else if (name.find("_V1") != std::string::npos)
            form = 1;
    }
    if (form == kBundleForm) {
        std::fputs(DumpBundleList(path).c_str(), stdout);
        return kExitOk;
    }
    std::vector<uint8_t> bytes = ReadWholeFile(path, WholeFile::Cap::List);
    PatchVersionInfo list;
    if (!list.ParseBytes(bytes, form)) InputError("cannot read " + path + " as V" + std::to_string(form));
    std::fputs(list.DumpText().c_str(), stdout);
    return kExitOk;
}

int Run(const Args& args) {
    ParsedArgs p(args,
                 {"--format", "--out", "--version", "--branch", "--so", "--module", "--load", "--packbyapp",
                  "--type", "--recipe"},
                 {});
    if (p.help()) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    if (!p.positional().empty() && p.positional()[0] == "dump") return Dump(p);
    if (p.positional().size() != 1) UsageError("expected one DIR");
    auto out = p.Value("--out");
    if (!out) UsageError("--out FILE is required");
    const std::string root = p.positional()[0];
    if (!std::filesystem::is_directory(root)) InputError(root + " is not a folder");

    Recipe recipe;
    if (auto r = p.Value("--recipe")) recipe = ReadRecipe(*r);
    int form = 0;
    if (auto f = p.Value("--format"))
        form = FormOf(*f);
    else if (recipe.format)
        form = *recipe.format;
    else
        UsageError("--format V0|V1|V2 is required");

    const bool bundle = p.Value("--format") && form == kBundleForm;
    if (bundle && p.Value("--type")) UsageError("--type does not apply to --format bundle");

    FolderListOptions options;
    options.version = p.Value("--version") ? Int(*p.Value("--version"), "--version") : recipe.version.value_or(0);
    options.branch = p.Value("--branch") ? Int(*p.Value("--branch"), "--branch") : recipe.branch.value_or(0);
    options.so = p.Value("--so") ? Int(*p.Value("--so"), "--so") : recipe.so.value_or(0);
    options.form = bundle ? 0 : form;
    options.skipFile = *out;
    options.adjust = [&](BundleInfo& b) {
        for (const auto& rule : recipe.rules)
            if (b.ResourceName.rfind(rule.prefix, 0) == 0)
                for (const auto& [k, v] : rule.values) Apply(b, k, v);
        const std::pair<const char*, const char*> opts[] = {
            {"--module", "module"}, {"--load", "load"}, {"--packbyapp", "packbyapp"}, {"--type", "type"}};
        for (const auto& [opt, key] : opts)
            if (auto v = p.Value(opt)) Apply(b, key, Int(*v, opt));
    };
    size_t entries = 0;
    PatchVersionInfo list = BuildFolderList(root, options, &entries);
    const int64_t total = list.TotalSize;
    if (bundle) {
        WriteBundleList(list, *out);
        std::printf("%s: %zu entries, %lld bytes, bundle form\n", out->c_str(), entries,
                    static_cast<long long>(total));
        return kExitOk;
    }
    std::vector<uint8_t> bytes = ListBytes(list, form);
    WriteWholeFile(*out, bytes);
    std::printf("%s: %zu entries, %lld bytes, V%d\n", out->c_str(), entries,
                static_cast<long long>(total), form);
    return kExitOk;
}

}  // namespace

RESPACK_COMMAND(list, "list", "write a resource list (V0/V1/V2) of a folder, or dump one", kHelp, Run);

}  // namespace angler::tools
