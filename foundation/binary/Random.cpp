#include "foundation/binary/Random.h"

#include <chrono>
#include <mutex>
#include <random>

namespace angler::GameEngine::Utility {
namespace {

struct Shared {
    std::mutex mutex;
    std::mt19937 engine;
    Shared() {
        // 100-ns ticks since 0001-01-01 UTC; only the low 32 bits are kept, so the epoch offset does not matter.
        auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count() / 100;
        engine.seed(static_cast<uint32_t>(static_cast<uint64_t>(ticks)));
    }
};

Shared& S() {
    static Shared s;
    return s;
}

}  // namespace

void Random::GetRandomBytes(std::span<uint8_t> buffer) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    for (auto& b : buffer) b = static_cast<uint8_t>(s.engine() >> 24);
}

void Random::Seed(uint32_t seed) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.engine.seed(seed);
}

}  // namespace angler::GameEngine::Utility
