// Fuzz target: the LZMA container reader on arbitrary bytes. It must refuse bad input with
// LzmaError, never crash, and keep memory bounded (the declared size is capped low here).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/binary/LzmaContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool configured = [] {
        angler::Utility::SetMaxDecompressedSize(16u << 20);
        return true;
    }();
    (void)configured;
    std::vector<uint8_t> out;
    try {
        if (angler::Utility::Decompress({data, size}, out)) {
            // Whatever decodes must re-encode and decode to the same bytes.
            if (!out.empty()) {
                std::vector<uint8_t> packed, back;
                angler::Utility::Compress(out, packed);
                angler::Utility::Decompress(packed, back);
                if (back != out) __builtin_trap();
            }
        }
    } catch (const angler::LzmaError&) {
    }
    return 0;
}
