#include "foundation/binary/LzmaContainer.h"

#include <lzma.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "foundation/binary/ContainerLog.h"

namespace angler {
namespace Utility {
namespace {

std::atomic<uint64_t> g_maxSize{kDefaultMaxDecompressedSize};
constexpr size_t kChunk = 64 * 1024;

const char* Describe(lzma_ret r) {
    switch (r) {
        case LZMA_MEM_ERROR: return "out of memory";
        case LZMA_MEMLIMIT_ERROR: return "memory limit reached";
        case LZMA_FORMAT_ERROR: return "not an LZMA stream";
        case LZMA_OPTIONS_ERROR: return "invalid LZMA properties";
        case LZMA_DATA_ERROR: return "corrupt LZMA data";
        case LZMA_BUF_ERROR: return "LZMA data is truncated";
        case LZMA_PROG_ERROR: return "invalid parameter";
        default: return "LZMA error";
    }
}

[[noreturn]] void Fail(const std::string& what, lzma_ret r) {
    throw LzmaError(what + ": " + Describe(r) + " (code " + std::to_string(static_cast<int>(r)) + ")");
}

struct StreamGuard {
    lzma_stream s = LZMA_STREAM_INIT;
    ~StreamGuard() { lzma_end(&s); }
};

void Encode(std::span<const uint8_t> in, MemoryStream& out) {
    lzma_options_lzma opt;
    if (lzma_lzma_preset(&opt, LZMA_PRESET_DEFAULT)) throw LzmaError("LZMA encoder: preset unavailable");
    opt.dict_size = 1u << 22;
    opt.lc = 3;
    opt.lp = 0;
    opt.pb = 2;
    opt.nice_len = 32;
    opt.mf = LZMA_MF_BT4;
    opt.mode = LZMA_MODE_NORMAL;
    opt.ext_flags = 0;  // no end marker: the size travels in the header
    lzma_set_ext_size(opt, in.size());
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};

    StreamGuard g;
    lzma_ret r = lzma_raw_encoder(&g.s, filters);
    if (r != LZMA_OK) Fail("LZMA encoder", r);
    g.s.next_in = in.data();
    g.s.avail_in = in.size();
    uint8_t buf[kChunk];
    for (;;) {
        g.s.next_out = buf;
        g.s.avail_out = sizeof buf;
        r = lzma_code(&g.s, LZMA_FINISH);
        size_t produced = sizeof buf - g.s.avail_out;
        if (produced) out.Write(std::span<const uint8_t>(buf, produced));
        if (r == LZMA_STREAM_END) break;
        if (r != LZMA_OK) Fail("LZMA encoder", r);
    }
}

void WriteHeader(uint64_t size, MemoryStream& out) {
    uint8_t header[kLzmaHeaderSize];
    std::memcpy(header, kLzmaProperties, 5);
    for (int i = 0; i < 8; ++i) header[5 + i] = static_cast<uint8_t>(size >> (8 * i));
    out.Write(header);
}

// Decodes straight into `out` (appending), growing it with the data actually decoded.
void DecodeInto(std::span<const uint8_t> container, std::vector<uint8_t>& out) {
    if (container.size() < kLzmaHeaderSize)
        throw LzmaError("LZMA container is truncated: " + std::to_string(container.size()) +
                        " bytes, the header alone takes 13");
    uint64_t declared = 0;
    for (int i = 0; i < 8; ++i) declared |= static_cast<uint64_t>(container[5 + i]) << (8 * i);
    if (static_cast<int64_t>(declared) < 0)
        throw LzmaError("LZMA container declares an unknown or negative size");
    const uint64_t cap = g_maxSize.load();
    if (declared > cap)
        throw LzmaError("LZMA container declares " + std::to_string(declared) + " bytes, above the limit of " +
                        std::to_string(cap));

    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_ret r = lzma_properties_decode(&filters[0], nullptr, container.data(), 5);
    if (r != LZMA_OK) Fail("LZMA decoder", r);
    auto* opt = static_cast<lzma_options_lzma*>(filters[0].options);
    struct OptFree {
        void* p;
        ~OptFree() { free(p); }
    } optFree{opt};
    if (declared == 0) return;

    // Matches never reach back past the start of the output, so a dictionary larger than the output
    // is never used: bound it by the declared size so hostile properties cannot ask for 4 GiB.
    opt->dict_size = static_cast<uint32_t>(std::min<uint64_t>(opt->dict_size, std::max<uint64_t>(declared, 4096)));
    opt->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    lzma_set_ext_size(*opt, declared);

    StreamGuard g;
    r = lzma_raw_decoder(&g.s, filters);
    if (r != LZMA_OK) Fail("LZMA decoder", r);

    auto payload = container.subspan(kLzmaHeaderSize);
    g.s.next_in = payload.data();
    g.s.avail_in = payload.size();
    const size_t base = out.size();
    // The first size is bounded by the input (never by the header alone); then it doubles.
    size_t room = static_cast<size_t>(std::min<uint64_t>(declared, std::max<uint64_t>(kChunk, payload.size() * 8)));
    for (;;) {
        const size_t used = static_cast<size_t>(g.s.total_out);
        if (used == out.size() - base) {
            room = static_cast<size_t>(std::min<uint64_t>(declared - used, std::max<size_t>(room, used)));
            if (room == 0) room = 1;  // only an end marker can follow
            out.resize(base + used + room);
        }
        g.s.next_out = out.data() + base + used;
        g.s.avail_out = out.size() - base - used;
        r = lzma_code(&g.s, LZMA_FINISH);
        const size_t produced = static_cast<size_t>(g.s.total_out) - used;
        if (r == LZMA_STREAM_END) break;
        if (r == LZMA_BUF_ERROR || (r == LZMA_OK && produced == 0 && g.s.avail_in == 0)) break;
        if (r != LZMA_OK) {
            out.resize(base + static_cast<size_t>(g.s.total_out));
            Fail("LZMA decoder", r);
        }
    }
    out.resize(base + static_cast<size_t>(g.s.total_out));
    if (g.s.total_out != declared)
        throw LzmaError("LZMA data ends before the declared size: " + std::to_string(g.s.total_out) + " of " +
                        std::to_string(declared) + " bytes");
}

void Decode(std::span<const uint8_t> container, MemoryStream& out) {
    std::vector<uint8_t> data;
    DecodeInto(container, data);
    out.Write(data);
}

}  // namespace

uint64_t MaxDecompressedSize() { return g_maxSize.load(); }
void SetMaxDecompressedSize(uint64_t bytes) { g_maxSize.store(bytes); }

bool Compress(MemoryStream* input, MemoryStream* output) {
    if (input == nullptr || input->Length() == 0) return false;
    if (output == nullptr) throw std::invalid_argument("Value cannot be null. (Parameter 'output')");
    input->SetPosition(0);
    const auto& data = input->Buffer();
    WriteHeader(data.size(), *output);
    Encode(data, *output);
    input->SetPosition(input->Length());
    output->Flush();
    return true;
}

bool Decompress(MemoryStream* input, MemoryStream* output) {
    if (input == nullptr || input->Length() == 0) return false;
    if (output == nullptr) throw std::invalid_argument("Value cannot be null. (Parameter 'output')");
    input->SetPosition(0);
    Decode(input->Buffer(), *output);
    input->SetPosition(input->Length());
    output->Flush();
    return true;
}

bool Compress(std::span<const uint8_t> input, std::vector<uint8_t>& output) {
    if (input.empty()) return false;
    MemoryStream out;
    WriteHeader(input.size(), out);
    Encode(input, out);
    output = out.Take();
    return true;
}

bool Decompress(std::span<const uint8_t> input, std::vector<uint8_t>& output) {
    if (input.empty()) return false;
    std::vector<uint8_t> out;
    DecodeInto(input, out);
    output = std::move(out);
    return true;
}

}  // namespace Utility

namespace GameEngine::Utility {

bool Compress(MemoryStream* input, MemoryStream* output) {
    if (input == nullptr || input->Length() == 0) return false;
    try {
        return angler::Utility::Compress(input, output);
    } catch (const std::exception& e) {
        detail::LogContainerError(std::string("Compress error ") + e.what());
        return false;
    }
}

bool Decompress(MemoryStream* input, MemoryStream* output) {
    if (input == nullptr || input->Length() == 0) return false;
    try {
        return angler::Utility::Decompress(input, output);
    } catch (const std::exception& e) {
        detail::LogContainerError(std::string("Decompress error ") + e.what());
        return false;
    }
}

}  // namespace GameEngine::Utility
}  // namespace angler
