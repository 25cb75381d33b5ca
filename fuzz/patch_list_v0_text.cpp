// Fuzz target: the text of a V0 resource list (header line, then one tab-separated line per entry)
// below its envelope and container: the target wraps the bytes as the writer does (32-bit LE byte
// count, LZMA container, envelope under VERSION_PASS) and reads the whole file. A damaged text must
// give false, never crash or allocate from a number in it; a text that reads must write a list that
// reads back with the same header and names.
#include <lzma.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "foundation/binary/LzmaContainer.h"
#include "foundation/crypto/Envelope.h"
#include "patch/PatchVersionInfo.h"

namespace {

// The container with a fast encoder (small dictionary, no match search worth the name): the
// reader takes any valid properties, and the default encoder's 4 MiB dictionary would cost more
// than the parse.
std::vector<uint8_t> Container(std::span<const uint8_t> plain) {
    lzma_options_lzma opt;
    if (lzma_lzma_preset(&opt, 0)) std::abort();
    opt.dict_size = 4096;
    opt.ext_flags = 0;
    lzma_set_ext_size(opt, plain.size());
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
    std::vector<uint8_t> out(13);
    out[0] = static_cast<uint8_t>((opt.pb * 5 + opt.lp) * 9 + opt.lc);
    for (int i = 0; i < 4; ++i) out[1 + i] = static_cast<uint8_t>(opt.dict_size >> (8 * i));
    for (int i = 0; i < 8; ++i) out[5 + i] = static_cast<uint8_t>(static_cast<uint64_t>(plain.size()) >> (8 * i));
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&s, filters) != LZMA_OK) std::abort();
    s.next_in = plain.data();
    s.avail_in = plain.size();
    uint8_t buf[4096];
    for (;;) {
        s.next_out = buf;
        s.avail_out = sizeof buf;
        const lzma_ret r = lzma_code(&s, LZMA_FINISH);
        out.insert(out.end(), buf, buf + (sizeof buf - s.avail_out));
        if (r == LZMA_STREAM_END) break;
        if (r != LZMA_OK) std::abort();
    }
    lzma_end(&s);
    return out;
}

// The whole V0 file around a text, as the writer lays it out.
std::vector<uint8_t> FileOf(std::span<const uint8_t> text) {
    std::vector<uint8_t> plain(4 + text.size());
    for (int i = 0; i < 4; ++i) plain[i] = static_cast<uint8_t>(static_cast<uint32_t>(text.size()) >> (8 * i));
    std::copy(text.begin(), text.end(), plain.begin() + 4);
    return angler::Envelope::Seal(Container(plain), angler::PatchVersionInfo::VERSION_PASS);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool capped = [] {
        angler::Utility::SetMaxDecompressedSize(uint64_t{1} << 24);
        return true;
    }();
    (void)capped;
    angler::PatchVersionInfo list;
    if (!list.ParseBytes(FileOf({data, size}), 0)) return 0;
    // What was read writes as a text that reads back to the same header and names.
    const std::string text = list.ToText_V0();
    angler::PatchVersionInfo back;
    if (!back.ParseBytes(FileOf({reinterpret_cast<const uint8_t*>(text.data()), text.size()}), 0)) std::abort();
    if (back.Version != list.Version || back.BranchVersion != list.BranchVersion ||
        back.TotalSize != list.TotalSize || back.SoVersion != list.SoVersion ||
        back.BundleInfoDict.Keys() != list.BundleInfoDict.Keys())
        std::abort();
    return 0;
}
