// respack envelope: seals a file in the encrypted-file envelope under a logical name and opens it
// again, over the same Envelope::Seal / Envelope::Open the game's readers use. The key text is
// built from the name inside the process and never printed.
#include <cstdio>

#include "foundation/crypto/Envelope.h"
#include "tools/respack/Command.h"

namespace angler::tools {
namespace {

constexpr const char* kHelp =
    "usage: respack envelope seal --name NAME [--no-header] IN OUT\n"
    "       respack envelope open --name NAME [--no-header] IN OUT\n"
    "\n"
    "seal         enciphers IN with XXTEA under the key of logical name NAME and writes the 24-byte\n"
    "             envelope header followed by the ciphertext.\n"
    "open         drops the first 24 bytes and deciphers the rest; a wrong NAME or damaged data is\n"
    "             refused with exit code 1 and OUT is not written.\n"
    "--no-header  the startup script's form: bare ciphertext, no header.\n";

int Run(const Args& args) {
    ParsedArgs p(args, {"--name"}, {"--no-header"});
    if (p.help()) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    const auto& pos = p.positional();
    if (pos.size() != 3 || (pos[0] != "seal" && pos[0] != "open")) UsageError("expected 'seal IN OUT' or 'open IN OUT'");
    auto name = p.Value("--name");
    if (!name || name->empty()) UsageError("--name NAME is required (the file kind's logical name)");
    const bool header = !p.Has("--no-header");
    std::vector<uint8_t> in = ReadWholeFile(pos[1]);
    if (pos[0] == "seal") {
        WriteWholeFile(pos[2], Envelope::Seal(in, *name, header));
        return kExitOk;
    }
    auto plain = Envelope::Open(in, *name, header);
    if (!plain) InputError(pos[1] + " does not open under name '" + *name + "' (wrong name, or damaged data)");
    WriteWholeFile(pos[2], *plain);
    return kExitOk;
}

}  // namespace

RESPACK_COMMAND(envelope, "envelope", "seal or open the encrypted-file envelope", kHelp, Run);

}  // namespace angler::tools
