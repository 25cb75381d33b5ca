// The LZMA container: 5 property bytes, the uncompressed size as 8 bytes little-endian, then a raw
// LZMA1 stream of exactly that many bytes without an end marker (the classic ".lzma" layout with the
// size filled in). Every container starts 5D 00 00 40 00 (lc 3, lp 0, pb 2, a 4 MiB dictionary);
// the encoder behind that header is tuned for speed (hash-chain match finder, fast mode), since the
// writers save lists on the update path's clock. Readers accept any valid properties and an optional
// end marker after the data.
//
// Two pairs share one implementation: Utility::Compress/Decompress raise LzmaError (or the stream's
// error) to the caller; GameEngine::Utility::Compress/Decompress log "Compress error " /
// "Decompress error " with the message and return false. Both return false, silently, for a missing
// or empty input. LzmaContainerEncoder/LzmaContainerDecoder are the same container in pieces, for
// data too large to hold whole (respack's lzma command).
//
// Thread rule: no shared state except the size cap (an atomic); any thread may use them with its own
// streams, one encoder or decoder object per thread at a time.
//
// Hostile input: the declared size is capped (SetMaxDecompressedSize, 1 GiB by default), a stream
// that ends before the declared size is an error, and the decoder's dictionary is bounded by the
// declared size. The whole-buffer readers reserve the declared size up front only up to
// kLzmaReserveCap (address space, never touched until data arrives); above it the output grows with
// the data actually decoded.
//
// Does not: check that the input ends where the LZMA data ends (trailing bytes are ignored), write
// files, or log outside the GameEngine twins.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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

// Largest declared size the whole-buffer readers reserve before any data is decoded.
constexpr uint64_t kLzmaReserveCap = uint64_t{64} << 20;

}  // namespace Utility

// Where the streaming forms hand their output, piece by piece (a piece is valid during the call only).
using LzmaSink = std::function<void(std::span<const uint8_t>)>;

// Writes one container of exactly `size` input bytes: the header first, then the LZMA data as the
// input comes. Raises LzmaError when the input given differs from `size`. An empty container
// (size 0) is valid here, though Utility::Compress refuses empty input.
class LzmaContainerEncoder {
public:
    explicit LzmaContainerEncoder(uint64_t size);
    ~LzmaContainerEncoder();
    LzmaContainerEncoder(const LzmaContainerEncoder&) = delete;
    LzmaContainerEncoder& operator=(const LzmaContainerEncoder&) = delete;

    void Write(std::span<const uint8_t> input, const LzmaSink& sink);
    // After the last Write: the rest of the LZMA data.
    void Finish(const LzmaSink& sink);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Reads one container given in pieces of any size. The header is checked as soon as its 13 bytes
// are in (size cap, properties); Finish raises LzmaError unless exactly the declared size came out.
// Bytes after the end of the LZMA data are ignored.
class LzmaContainerDecoder {
public:
    LzmaContainerDecoder();
    ~LzmaContainerDecoder();
    LzmaContainerDecoder(const LzmaContainerDecoder&) = delete;
    LzmaContainerDecoder& operator=(const LzmaContainerDecoder&) = delete;

    void Write(std::span<const uint8_t> input, const LzmaSink& sink);
    // After the last Write (the end of the input).
    void Finish(const LzmaSink& sink);

    bool HeaderRead() const;
    // The size the header declares (0 until HeaderRead()).
    uint64_t DeclaredSize() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

namespace GameEngine::Utility {

bool Compress(MemoryStream* input, MemoryStream* output);
bool Decompress(MemoryStream* input, MemoryStream* output);

}  // namespace GameEngine::Utility

}  // namespace angler
