// GameEngine::Utility::Random: one process-wide pseudo-random byte source (the V2 lists' per-file
// name key), seeded on first use with the low 32 bits of the UTC time in 100-ns ticks.
// Not for secrets: it is a plain PRNG. Guarded by a lock, so any thread may draw from it.
#pragma once

#include <cstdint>
#include <span>

namespace angler::GameEngine::Utility {

class Random {
public:
    static void GetRandomBytes(std::span<uint8_t> buffer);
    // Re-seeds the shared generator (tests that need a repeatable sequence).
    static void Seed(uint32_t seed);
};

}  // namespace angler::GameEngine::Utility
