// respack lzma: packs a file into the LZMA container and unpacks it again, over the same
// Utility::Compress / Utility::Decompress the game's readers use.
#include <cstdio>

#include "foundation/binary/LzmaContainer.h"
#include "tools/respack/Command.h"

namespace angler::tools {
namespace {

constexpr const char* kHelp =
    "usage: respack lzma pack IN OUT\n"
    "       respack lzma unpack IN OUT\n"
    "\n"
    "pack    writes IN as an LZMA container: 5 property bytes (5D 00 00 40 00), the size as 8 bytes\n"
    "        little-endian, raw LZMA data without an end marker (readable by 'xz --format=lzma -d').\n"
    "unpack  reads a container (any valid properties, end marker optional) and writes the data.\n"
    "        A damaged or truncated container, or one that declares more than 1 GiB, is refused\n"
    "        with exit code 1 and OUT is not written.\n";

int Run(const Args& args) {
    ParsedArgs p(args, {}, {});
    if (p.help()) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    const auto& pos = p.positional();
    if (pos.size() != 3 || (pos[0] != "pack" && pos[0] != "unpack")) UsageError("expected 'pack IN OUT' or 'unpack IN OUT'");
    std::vector<uint8_t> in = ReadWholeFile(pos[1]);
    std::vector<uint8_t> out;
    if (pos[0] == "pack") {
        if (!Utility::Compress(in, out)) InputError(pos[1] + " is empty: an empty file has no container form");
    } else {
        try {
            if (!Utility::Decompress(in, out)) InputError(pos[1] + " is empty, not a container");
        } catch (const LzmaError& e) {
            InputError(pos[1] + ": " + e.what());
        }
    }
    WriteWholeFile(pos[2], out);
    return kExitOk;
}

}  // namespace

RESPACK_COMMAND(lzma, "lzma", "pack or unpack the LZMA container", kHelp, Run);

}  // namespace angler::tools
