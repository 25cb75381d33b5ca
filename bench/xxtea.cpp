// XXTEA decipher speed of the envelope's byte form (Xxtea::Decrypt: words in, length check,
// bytes out) against the bare block routine on words prepared in advance, in MB/s.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "foundation/crypto/Xxtea.h"

namespace {

constexpr size_t kSize = 4 << 20;

const std::vector<uint8_t>& Cipher() {
    static const std::vector<uint8_t> c = [] {
        std::vector<uint8_t> p(kSize);
        std::mt19937 rng(2);
        for (auto& b : p) b = static_cast<uint8_t>(rng());
        return angler::Xxtea::Encrypt(p, "bench key text");
    }();
    return c;
}

void BM_EnvelopeDecipher(benchmark::State& state) {
    const auto& c = Cipher();
    const auto key = angler::Xxtea::MakeKey("bench key text");
    for (auto _ : state) {
        auto plain = angler::Xxtea::Decrypt(c, key);
        benchmark::DoNotOptimize(plain->data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(c.size()));
}

// The baseline: the textbook block routine alone, in place over ready words (no conversion).
void ReferenceDecrypt(uint32_t* v, uint32_t n, const uint32_t k[4]) {
    const uint32_t delta = 0x9e3779b9;
    uint32_t rounds = 6 + 52 / n, sum = rounds * delta, y = v[0], z, p, e;
    do {
        e = (sum >> 2) & 3;
        for (p = n - 1; p > 0; p--) {
            z = v[p - 1];
            y = v[p] -= (((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z)));
        }
        z = v[n - 1];
        y = v[0] -= (((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z)));
        sum -= delta;
    } while (--rounds);
}

void BM_BareBlockDecipher(benchmark::State& state) {
    const auto& c = Cipher();
    const auto key = angler::Xxtea::MakeKey("bench key text");
    std::vector<uint32_t> words(c.size() / 4);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(words.data(), c.data(), c.size());
        state.ResumeTiming();
        ReferenceDecrypt(words.data(), static_cast<uint32_t>(words.size()), key.data());
        benchmark::DoNotOptimize(words.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(c.size()));
}

BENCHMARK(BM_EnvelopeDecipher)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BareBlockDecipher)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
