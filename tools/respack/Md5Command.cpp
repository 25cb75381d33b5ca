// respack md5: prints a file's MD5 digest the way md5sum does ("<hex>  <path>"), streaming the file
// through MD5Helper (the same digest the download checks compare against).
#include <cstdio>

#include "foundation/util/MD5Helper.h"
#include "tools/respack/Command.h"

namespace angler::tools {
namespace {

constexpr const char* kHelp =
    "usage: respack md5 FILE...\n"
    "\n"
    "Prints the MD5 digest of each FILE as lower-case hex followed by two spaces and the path.\n";

std::string Md5Hex(const std::string& path) {
    std::string hex = MD5Helper::ComputeFileMD5(path, true);
    if (hex.empty()) InputError("cannot read " + path);
    return hex;
}

int Run(const Args& args) {
    ParsedArgs p(args, {}, {});
    if (p.help()) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    if (p.positional().empty()) UsageError("expected at least one FILE");
    for (const auto& path : p.positional()) std::printf("%s  %s\n", Md5Hex(path).c_str(), path.c_str());
    return kExitOk;
}

}  // namespace

RESPACK_COMMAND(md5, "md5", "print MD5 digests of files (md5sum format)", kHelp, Run);

}  // namespace angler::tools
