// The LZMA container: 5 property bytes, the uncompressed size as 8 bytes little-endian, then a raw
// LZMA1 stream of exactly that many bytes without an end marker (the classic ".lzma" layout with the
// size filled in). Written with lc 3, lp 0, pb 2 and a 4 MiB dictionary, so every container starts
// 5D 00 00 40 00. Readers accept any valid properties and an optional end marker after the data.
//
// Two pairs share one implementation: Utility::Compress/Decompress raise LzmaError (or the stream's
// error) to the caller; GameEngine::Utility::Compress/Decompress log "Compress error " /
// "Decompress error " with the message and return false. Both return false, silently, for a missing
// or empty input. No shared state: any thread may use them with its own streams.
//
// Hostile input: the declared size is capped (SetMaxDecompressedSize, 1 GiB by default), memory is
// never reserved from the header alone, and a stream that ends before the declared size is an error.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "foundation/binary/BinaryErrors.h"
#include "foundation/binary/MemoryStream.h"

namespace angler {

class LzmaError : public IOError {
public:
    using IOError::IOError;
};

namespace Utility {

constexpr size_t kLzmaHeaderSize = 13;
constexpr uint8_t kLzmaProperties[5] = {0x5D, 0x00, 0x00, 0x40, 0x00};

// The input is read from position 0 whole; the container is written at the output's position.
bool Compress(MemoryStream* input, MemoryStream* output);
bool Decompress(MemoryStream* input, MemoryStream* output);

// Byte-array conveniences over the same code (raise like the pair above; empty input: false).
bool Compress(std::span<const uint8_t> input, std::vector<uint8_t>& output);
bool Decompress(std::span<const uint8_t> input, std::vector<uint8_t>& output);

// Largest declared uncompressed size a reader accepts.
uint64_t MaxDecompressedSize();
void SetMaxDecompressedSize(uint64_t bytes);
constexpr uint64_t kDefaultMaxDecompressedSize = uint64_t{1} << 30;

}  // namespace Utility

namespace GameEngine::Utility {

bool Compress(MemoryStream* input, MemoryStream* output);
bool Decompress(MemoryStream* input, MemoryStream* output);

}  // namespace GameEngine::Utility

}  // namespace angler
