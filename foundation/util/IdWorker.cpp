// IdWorker: time-ordered ids with a random low nibble.
#include "foundation/util/IdWorker.h"

#include <chrono>
#include <mutex>
#include <random>

#include "foundation/util/CompositeFormat.h"

namespace angler {

namespace {
int64_t RandomSequence() {
    static std::mutex m;
    static std::mt19937 rng{std::random_device{}()};
    std::lock_guard lock(m);
    // 1 inclusive .. maxSeq exclusive.
    return std::uniform_int_distribution<int64_t>(1, IdWorker::maxSeq - 1)(rng);
}
}  // namespace

int64_t IdWorker::NextId() {
    using namespace std::chrono;
    double ms = duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
    auto t = static_cast<int64_t>(ms);
    return (t << sequenceBits) | RandomSequence();
}

std::string IdWorker::IdString() {
    const FormatArg arg[] = {FormatArg(NextId())};
    return CompositeFormat::Format("{0:x}", arg);
}

}  // namespace angler
