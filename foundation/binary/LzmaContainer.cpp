#include "foundation/binary/LzmaContainer.h"

#include <lzma.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "foundation/binary/ContainerLog.h"

namespace angler {
namespace {

std::atomic<uint64_t> g_maxSize{Utility::kDefaultMaxDecompressedSize};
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

void WriteHeader(uint64_t size, uint8_t (&header)[Utility::kLzmaHeaderSize]) {
    std::memcpy(header, Utility::kLzmaProperties, 5);
    for (int i = 0; i < 8; ++i) header[5 + i] = static_cast<uint8_t>(size >> (8 * i));
}

}  // namespace

// ---- encoder ----

struct LzmaContainerEncoder::Impl {
    lzma_stream s = LZMA_STREAM_INIT;
    uint64_t size = 0;
    uint64_t taken = 0;
    bool headerOut = false;
    bool finished = false;
    uint8_t buf[kChunk];

    ~Impl() { lzma_end(&s); }

    void Header(const LzmaSink& sink) {
        if (headerOut) return;
        uint8_t header[Utility::kLzmaHeaderSize];
        WriteHeader(size, header);
        sink(header);
        headerOut = true;
    }

    void Run(lzma_action action, const LzmaSink& sink) {
        for (;;) {
            s.next_out = buf;
            s.avail_out = sizeof buf;
            const lzma_ret r = lzma_code(&s, action);
            const size_t produced = sizeof buf - s.avail_out;
            if (produced) sink(std::span<const uint8_t>(buf, produced));
            if (r == LZMA_STREAM_END) return;
            if (r != LZMA_OK) Fail("LZMA encoder", r);
            if (action == LZMA_RUN && s.avail_in == 0 && s.avail_out != 0) return;
        }
    }
};

LzmaContainerEncoder::LzmaContainerEncoder(uint64_t size) : impl_(std::make_unique<Impl>()) {
    if (static_cast<int64_t>(size) < 0) throw LzmaError("LZMA encoder: size " + std::to_string(size) + " does not fit the header");
    impl_->size = size;
    // lc 3, lp 0, pb 2 as the header says (they shape the stream). The 3-byte hash chain in fast
    // mode takes the first good match instead of pricing the alternatives: about four times faster
    // than the binary tree in normal mode on resource lists, for output about 20% larger (lists are
    // mostly digests, which neither compresses). Matches never reach further back than the input is
    // long, so an input under 4 MiB gets a dictionary of its own length, sparing the finder the
    // hash tables of a 4 MiB one; the header's 4 MiB still covers every distance.
    lzma_options_lzma opt;
    if (lzma_lzma_preset(&opt, 0)) throw LzmaError("LZMA encoder: preset unavailable");
    opt.dict_size = static_cast<uint32_t>(std::clamp<uint64_t>(size, LZMA_DICT_SIZE_MIN, uint64_t{1} << 22));
    opt.lc = 3;
    opt.lp = 0;
    opt.pb = 2;
    opt.mode = LZMA_MODE_FAST;
    opt.mf = LZMA_MF_HC3;
    opt.nice_len = 128;
    opt.depth = 4;
    opt.ext_flags = 0;  // no end marker: the size travels in the header
    lzma_set_ext_size(opt, size);
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
    const lzma_ret r = lzma_raw_encoder(&impl_->s, filters);
    if (r != LZMA_OK) Fail("LZMA encoder", r);
}

LzmaContainerEncoder::~LzmaContainerEncoder() = default;

void LzmaContainerEncoder::Write(std::span<const uint8_t> input, const LzmaSink& sink) {
    Impl& m = *impl_;
    if (m.finished) throw LzmaError("LZMA encoder: written after Finish");
    if (input.size() > m.size - m.taken)
        throw LzmaError("LZMA encoder: input goes past the declared " + std::to_string(m.size) + " bytes");
    m.Header(sink);
    if (input.empty()) return;
    m.taken += input.size();
    m.s.next_in = input.data();
    m.s.avail_in = input.size();
    m.Run(LZMA_RUN, sink);
}

void LzmaContainerEncoder::Finish(const LzmaSink& sink) {
    Impl& m = *impl_;
    if (m.finished) return;
    if (m.taken != m.size)
        throw LzmaError("LZMA encoder: input ended at " + std::to_string(m.taken) + " of the declared " +
                        std::to_string(m.size) + " bytes");
    m.Header(sink);
    m.s.next_in = nullptr;
    m.s.avail_in = 0;
    m.Run(LZMA_FINISH, sink);
    m.finished = true;
}

// ---- decoder ----

struct LzmaContainerDecoder::Impl {
    lzma_stream s = LZMA_STREAM_INIT;
    uint8_t header[Utility::kLzmaHeaderSize];
    size_t headerHave = 0;
    bool headerRead = false;
    bool done = false;  // every declared byte is out (or the stream said it ended)
    bool streaming = false;
    uint64_t declared = 0;
    uint8_t buf[kChunk];

    ~Impl() { lzma_end(&s); }

    void ReadHeader() {
        for (int i = 0; i < 8; ++i) declared |= static_cast<uint64_t>(header[5 + i]) << (8 * i);
        if (static_cast<int64_t>(declared) < 0) throw LzmaError("LZMA container declares an unknown or negative size");
        const uint64_t cap = g_maxSize.load();
        if (declared > cap)
            throw LzmaError("LZMA container declares " + std::to_string(declared) + " bytes, above the limit of " +
                            std::to_string(cap));

        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
        lzma_ret r = lzma_properties_decode(&filters[0], nullptr, header, 5);
        if (r != LZMA_OK) Fail("LZMA decoder", r);
        auto* opt = static_cast<lzma_options_lzma*>(filters[0].options);
        struct OptFree {
            void* p;
            ~OptFree() { free(p); }
        } optFree{opt};
        headerRead = true;
        if (declared == 0) {
            done = true;
            return;
        }
        // Matches never reach back past the start of the output, so a dictionary larger than the
        // output is never used: bound it by the declared size so hostile properties cannot ask for 4 GiB.
        opt->dict_size =
            static_cast<uint32_t>(std::min<uint64_t>(opt->dict_size, std::max<uint64_t>(declared, 4096)));
        opt->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
        lzma_set_ext_size(*opt, declared);
        r = lzma_raw_decoder(&s, filters);
        if (r != LZMA_OK) Fail("LZMA decoder", r);
        streaming = true;
    }

    // Decodes until the input given is used up (RUN) or the data ends (FINISH).
    void Run(lzma_action action, const LzmaSink& sink) {
        for (;;) {
            s.next_out = buf;
            s.avail_out = sizeof buf;
            const lzma_ret r = lzma_code(&s, action);
            const size_t produced = sizeof buf - s.avail_out;
            if (produced) sink(std::span<const uint8_t>(buf, produced));
            if (r == LZMA_STREAM_END) {
                done = true;
                return;
            }
            // At the end of the input: the data stops here (the size check tells whether too early).
            if (action == LZMA_FINISH && (r == LZMA_BUF_ERROR || (r == LZMA_OK && produced == 0))) return;
            if (r != LZMA_OK) Fail("LZMA decoder", r);
            if (action == LZMA_RUN && s.avail_in == 0 && s.avail_out != 0) return;
        }
    }
};

LzmaContainerDecoder::LzmaContainerDecoder() : impl_(std::make_unique<Impl>()) {}
LzmaContainerDecoder::~LzmaContainerDecoder() = default;

bool LzmaContainerDecoder::HeaderRead() const { return impl_->headerRead; }
uint64_t LzmaContainerDecoder::DeclaredSize() const { return impl_->headerRead ? impl_->declared : 0; }

void LzmaContainerDecoder::Write(std::span<const uint8_t> input, const LzmaSink& sink) {
    Impl& m = *impl_;
    if (!m.headerRead) {
        const size_t take = std::min(input.size(), Utility::kLzmaHeaderSize - m.headerHave);
        std::memcpy(m.header + m.headerHave, input.data(), take);
        m.headerHave += take;
        input = input.subspan(take);
        if (m.headerHave < Utility::kLzmaHeaderSize) return;
        m.ReadHeader();
    }
    if (m.done || input.empty()) return;
    m.s.next_in = input.data();
    m.s.avail_in = input.size();
    m.Run(LZMA_RUN, sink);
}

void LzmaContainerDecoder::Finish(const LzmaSink& sink) {
    Impl& m = *impl_;
    if (!m.headerRead)
        throw LzmaError("LZMA container is truncated: " + std::to_string(m.headerHave) +
                        " bytes, the header alone takes 13");
    if (!m.done) {
        m.s.next_in = nullptr;
        m.s.avail_in = 0;
        m.Run(LZMA_FINISH, sink);
    }
    if (m.s.total_out != m.declared)
        throw LzmaError("LZMA data ends before the declared size: " + std::to_string(m.s.total_out) + " of " +
                        std::to_string(m.declared) + " bytes");
}

// ---- whole buffers ----

namespace Utility {
namespace {

// The vector grows by appending (never zero-filled then overwritten): the declared size at once
// when it is under the reserve cap, otherwise from a first size bounded by the input, doubling.
void DecodeInto(std::span<const uint8_t> container, std::vector<uint8_t>& out) {
    LzmaContainerDecoder decoder;
    const size_t base = out.size();
    uint64_t declared = 0;
    const LzmaSink append = [&](std::span<const uint8_t> piece) {
        if (out.capacity() - out.size() < piece.size()) {
            const uint64_t want = std::max<uint64_t>(out.size() + piece.size(), 2 * (out.capacity() - base));
            out.reserve(static_cast<size_t>(std::min<uint64_t>(want, base + declared)));
        }
        out.insert(out.end(), piece.begin(), piece.end());
    };
    const auto head = container.first(std::min(container.size(), kLzmaHeaderSize));
    decoder.Write(head, append);
    if (decoder.HeaderRead()) {
        declared = decoder.DeclaredSize();
        const auto payload = container.subspan(head.size());
        const uint64_t first = declared <= kLzmaReserveCap
                                   ? declared
                                   : std::min<uint64_t>(declared, std::max<uint64_t>(kChunk, payload.size() * 8));
        out.reserve(base + static_cast<size_t>(first));
        decoder.Write(payload, append);
    }
    decoder.Finish(append);
}

void DecodeInto(std::span<const uint8_t> container, MemoryStream& out) {
    LzmaContainerDecoder decoder;
    const LzmaSink write = [&](std::span<const uint8_t> piece) { out.Write(piece); };
    const auto head = container.first(std::min(container.size(), kLzmaHeaderSize));
    decoder.Write(head, write);
    if (decoder.HeaderRead()) {
        // The output grows once by the declared size, when that is a plausible size to trust.
        if (decoder.DeclaredSize() <= kLzmaReserveCap && decoder.DeclaredSize() > 0)
            out.SetCapacity(out.Capacity() + static_cast<size_t>(decoder.DeclaredSize()));
        decoder.Write(container.subspan(head.size()), write);
    }
    decoder.Finish(write);
}

void EncodeInto(std::span<const uint8_t> in, const LzmaSink& sink) {
    LzmaContainerEncoder encoder(in.size());
    encoder.Write(in, sink);
    encoder.Finish(sink);
}

}  // namespace

uint64_t MaxDecompressedSize() { return g_maxSize.load(); }
void SetMaxDecompressedSize(uint64_t bytes) { g_maxSize.store(bytes); }

bool Compress(MemoryStream* input, MemoryStream* output) {
    if (input == nullptr || input->Length() == 0) return false;
    if (output == nullptr) throw std::invalid_argument("Value cannot be null. (Parameter 'output')");
    input->SetPosition(0);
    EncodeInto(input->Buffer(), [output](std::span<const uint8_t> piece) { output->Write(piece); });
    input->SetPosition(input->Length());
    output->Flush();
    return true;
}

bool Decompress(MemoryStream* input, MemoryStream* output) {
    if (input == nullptr || input->Length() == 0) return false;
    if (output == nullptr) throw std::invalid_argument("Value cannot be null. (Parameter 'output')");
    input->SetPosition(0);
    DecodeInto(input->Buffer(), *output);
    input->SetPosition(input->Length());
    output->Flush();
    return true;
}

bool Compress(std::span<const uint8_t> input, std::vector<uint8_t>& output) {
    if (input.empty()) return false;
    std::vector<uint8_t> out;
    EncodeInto(input, [&out](std::span<const uint8_t> piece) { out.insert(out.end(), piece.begin(), piece.end()); });
    output = std::move(out);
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
