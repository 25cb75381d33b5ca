// Container decode speed (Utility::Decompress) against plain liblzma decoding the same raw stream
// into a buffer sized in advance, in MB/s of output. The ratio of the two is the container's cost.
#include <benchmark/benchmark.h>
#include <lzma.h>

#include <random>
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

BENCHMARK(BM_ContainerDecode)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PlainLiblzmaDecode)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
