// IdWorker: time-ordered 64-bit ids: milliseconds since 1970-01-01 UTC shifted left by 4, with a
// random 1..14 in the low four bits (never 0, never 15). Two ids in one millisecond collide with
// probability 1/14: not a unique key. Any thread (the random source is locked).
#pragma once

#include <cstdint>
#include <string>

namespace angler {

class IdWorker {
public:
    static constexpr int sequenceBits = 4;
    static constexpr int64_t maxSeq = 15;

    static int64_t NextId();
    // NextId() as lower-case hex without leading zeros.
    static std::string IdString();
};

}  // namespace angler
