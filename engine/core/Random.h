// Random: the engine's shared pseudo-random stream for gameplay and effects (jitter, shakes,
// lightning), the one every component draws from so that a test can seed it and replay a frame.
// A xorshift128 generator; InitState seeds it through splitmix64, so nearby seeds give unrelated
// streams. A fresh process (and engine::ResetForTests) starts from kDefaultSeed.
// Main thread only, like the components that draw from it. Not for secrets.
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    static constexpr uint32_t kDefaultSeed = 0x5eed1234u;

    // Restarts the stream from `seed`.
    static void InitState(uint32_t seed);
    // The generator's whole state, so a caller can draw ahead and come back.
    struct State {
        uint32_t s0, s1, s2, s3;
        bool operator==(const State&) const = default;
    };
    static State state();
    static void SetState(State s);

    // Uniform in [0, 1], both ends included (23 bits of resolution).
    static float value();
    // Uniform in [min, max], both ends included (min and max may come in either order).
    static float Range(float min, float max);
    // Uniform integer in [min, max): max excluded; min when max <= min.
    static int Range(int min, int max);
    // The next raw 32 bits.
    static uint32_t NextUInt();
};

}  // namespace engine
