#include "engine/core/Random.h"

namespace engine {
namespace {

Random::State g_state;
bool g_seeded = false;

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

void Seed(uint32_t seed) {
    uint64_t x = seed;
    uint64_t a = SplitMix(x);
    uint64_t b = SplitMix(x);
    g_state = {static_cast<uint32_t>(a), static_cast<uint32_t>(a >> 32), static_cast<uint32_t>(b),
               static_cast<uint32_t>(b >> 32)};
    // xorshift128 must not start from all zeros.
    if ((g_state.s0 | g_state.s1 | g_state.s2 | g_state.s3) == 0) g_state.s0 = 1;
    g_seeded = true;
}

}  // namespace

void Random::InitState(uint32_t seed) { Seed(seed); }

Random::State Random::state() {
    if (!g_seeded) Seed(kDefaultSeed);
    return g_state;
}

void Random::SetState(State s) {
    if ((s.s0 | s.s1 | s.s2 | s.s3) == 0) s.s0 = 1;
    g_state = s;
    g_seeded = true;
}

uint32_t Random::NextUInt() {
    if (!g_seeded) Seed(kDefaultSeed);
    uint32_t t = g_state.s0 ^ (g_state.s0 << 11);
    g_state.s0 = g_state.s1;
    g_state.s1 = g_state.s2;
    g_state.s2 = g_state.s3;
    g_state.s3 = g_state.s3 ^ (g_state.s3 >> 19) ^ t ^ (t >> 8);
    return g_state.s3;
}

float Random::value() {
    constexpr uint32_t kMask = (1u << 23) - 1;
    return static_cast<float>(NextUInt() & kMask) / static_cast<float>(kMask);
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(static_cast<int64_t>(min) + NextUInt() % span);
}

}  // namespace engine
