// Container decode speed (Utility::Decompress, and the streaming decoder into a sink that keeps
// nothing) against plain liblzma decoding the same raw stream into a buffer sized in advance, in
// MB/s of output: the ratio is the container's cost. Then container encode time for list-sized
// tab-separated text (1,000 to 8,000 entries, about 115 KiB to 930 KiB) with the container's own
// settings, beside the candidate settings through plain liblzma, with the output size as a
// counter: the figures the encoder's settings were chosen by.
#include <benchmark/benchmark.h>
#include <lzma.h>

#include <algorithm>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "foundation/binary/LzmaContainer.h"

namespace {

std::vector<uint8_t> Text(size_t n) {
    // Script-like text: words from a small vocabulary, so the ratio resembles packed Lua files.
    static const char* words[] = {"local ", "function ", "end\n", "return ", "self.", "if ", "then ", "nil ",
                                  "for i = 1, #t do\n", "print(", ")\n", "fish", "_speed", " = ", "0.5", "\t"};
    std::mt19937 rng(1);
    std::vector<uint8_t> b;
    b.reserve(n);
    while (b.size() < n) {
        const char* w = words[rng() % 16];
        while (*w && b.size() < n) b.push_back(static_cast<uint8_t>(*w++));
    }
    return b;
}

const std::vector<uint8_t>& Plain() {
    static const std::vector<uint8_t> p = Text(16 << 20);
    return p;
}

const std::vector<uint8_t>& Packed() {
    static const std::vector<uint8_t> c = [] {
        std::vector<uint8_t> out;
        angler::Utility::Compress(Plain(), out);
        return out;
    }();
    return c;
}

void BM_ContainerDecode(benchmark::State& state) {
    const auto& packed = Packed();
    for (auto _ : state) {
        std::vector<uint8_t> out;
        angler::Utility::Decompress(packed, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Plain().size()));
}

void BM_PlainLiblzmaDecode(benchmark::State& state) {
    const auto& packed = Packed();
    std::vector<uint8_t> out(Plain().size());
    for (auto _ : state) {
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
        lzma_properties_decode(&filters[0], nullptr, packed.data(), 5);
        auto* opt = static_cast<lzma_options_lzma*>(filters[0].options);
        lzma_set_ext_size(*opt, out.size());
        lzma_stream s = LZMA_STREAM_INIT;
        if (lzma_raw_decoder(&s, filters) != LZMA_OK) state.SkipWithError("decoder init failed");
        s.next_in = packed.data() + 13;
        s.avail_in = packed.size() - 13;
        s.next_out = out.data();
        s.avail_out = out.size();
        lzma_ret r = lzma_code(&s, LZMA_FINISH);
        if (r != LZMA_STREAM_END) state.SkipWithError("decode failed");
        lzma_end(&s);
        free(opt);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Plain().size()));
}

void BM_StreamDecode(benchmark::State& state) {
    const auto& packed = Packed();
    const size_t piece = 256 * 1024;
    for (auto _ : state) {
        uint64_t total = 0;
        const angler::LzmaSink sink = [&total](std::span<const uint8_t> p) { total += p.size(); };
        angler::LzmaContainerDecoder decoder;
        for (size_t at = 0; at < packed.size(); at += piece)
            decoder.Write(std::span<const uint8_t>(packed).subspan(at, std::min(piece, packed.size() - at)), sink);
        decoder.Finish(sink);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Plain().size()));
}

BENCHMARK(BM_ContainerDecode)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_StreamDecode)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PlainLiblzmaDecode)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A resource list's text: one tab-separated line per entry (name, two digests, size, branch fields).
std::vector<uint8_t> ListText(int entries) {
    std::mt19937 rng(5);
    static const char* hex = "0123456789abcdef";
    static const char* folders[] = {"prefabs/ui", "textures/fish", "audio/sfx", "scenes", "lua"};
    std::string s;
    for (int i = 0; i < entries; ++i) {
        s.append("game/res/").append(folders[i % 5]).append("/item_").append(std::to_string(i)).append(".bundle");
        for (int field = 0; field < 2; ++field) {
            s += '\t';
            for (int k = 0; k < 32; ++k) s += hex[rng() % 16];
        }
        for (unsigned v : {1000 + static_cast<unsigned>(rng() % 900000), unsigned(i % 8), unsigned(i % 13), unsigned(i % 2)})
            s.append(1, '\t').append(std::to_string(v));
        s += '\n';
    }
    return {s.begin(), s.end()};
}

void BM_ContainerEncode(benchmark::State& state) {
    const auto plain = ListText(static_cast<int>(state.range(0)));
    size_t size = 0;
    for (auto _ : state) {
        std::vector<uint8_t> out;
        angler::Utility::Compress(plain, out);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["in"] = static_cast<double>(plain.size());
    state.counters["out"] = static_cast<double>(size);
}
BENCHMARK(BM_ContainerEncode)->Arg(1000)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// Candidates behind the same 5D 00 00 40 00 header (lc 3, lp 0, pb 2): 0 binary tree, normal mode,
// 32 fast bytes, 4 MiB (the first settings); 1 hash chain of 3 bytes, fast mode, 4 MiB; 2 the same
// with the dictionary bounded by the input; 3 hash chain of 4 bytes, fast, bounded.
void BM_EncodeSetting(benchmark::State& state) {
    const int setting = static_cast<int>(state.range(0));
    const auto plain = ListText(static_cast<int>(state.range(1)));
    lzma_options_lzma opt;
    lzma_lzma_preset(&opt, setting == 0 ? 6 : 0);
    opt.lc = 3;
    opt.lp = 0;
    opt.pb = 2;
    opt.dict_size = setting >= 2 ? static_cast<uint32_t>(plain.size()) : 1u << 22;
    if (setting == 0) {
        opt.mf = LZMA_MF_BT4;
        opt.mode = LZMA_MODE_NORMAL;
        opt.nice_len = 32;
    } else {
        opt.mf = setting == 3 ? LZMA_MF_HC4 : LZMA_MF_HC3;
        opt.mode = LZMA_MODE_FAST;
        opt.nice_len = 128;
        opt.depth = 4;
    }
    opt.ext_flags = 0;
    lzma_set_ext_size(opt, plain.size());
    std::vector<uint8_t> out(plain.size() + plain.size() / 2 + 4096);
    size_t size = 0;
    for (auto _ : state) {
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
        lzma_stream s = LZMA_STREAM_INIT;
        if (lzma_raw_encoder(&s, filters) != LZMA_OK) state.SkipWithError("encoder init failed");
        s.next_in = plain.data();
        s.avail_in = plain.size();
        s.next_out = out.data();
        s.avail_out = out.size();
        if (lzma_code(&s, LZMA_FINISH) != LZMA_STREAM_END) state.SkipWithError("encode failed");
        size = static_cast<size_t>(s.total_out) + angler::Utility::kLzmaHeaderSize;
        lzma_end(&s);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["in"] = static_cast<double>(plain.size());
    state.counters["out"] = static_cast<double>(size);
}
BENCHMARK(BM_EncodeSetting)
    ->ArgsProduct({{0, 1, 2, 3}, {1000, 2000, 8000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
