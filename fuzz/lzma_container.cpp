// Fuzz target: the LZMA container reader on arbitrary bytes. It must refuse bad input with
// LzmaError, never crash, and keep memory bounded (the declared size is capped low here). The
// streaming reader, fed the same bytes in small pieces, must agree with the whole-buffer one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "foundation/binary/LzmaContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool configured = [] {
        angler::Utility::SetMaxDecompressedSize(16u << 20);
        return true;
    }();
    (void)configured;
    std::vector<uint8_t> streamed;
    bool streamedOk = false;
    try {
        const angler::LzmaSink sink = [&streamed](std::span<const uint8_t> p) {
            streamed.insert(streamed.end(), p.begin(), p.end());
        };
        angler::LzmaContainerDecoder decoder;
        // Piece sizes follow the data, so the header and the stream get cut in varied places.
        const size_t piece = size == 0 ? 1 : 1 + data[0] % 61;
        for (size_t at = 0; at < size; at += piece) decoder.Write({data + at, std::min(piece, size - at)}, sink);
        decoder.Finish(sink);
        streamedOk = true;
    } catch (const angler::LzmaError&) {
    }
    std::vector<uint8_t> out;
    bool wholeOk = false;
    try {
        wholeOk = angler::Utility::Decompress({data, size}, out);
        if (wholeOk) {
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
    // An empty input is false for the whole-buffer reader and a truncated header for the stream.
    if (size > 0 && (streamedOk != wholeOk || (wholeOk && streamed != out))) __builtin_trap();
    return 0;
}
