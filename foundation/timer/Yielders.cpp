#include "foundation/timer/Yielders.h"

#include <memory>

#include "engine/core/Time.h"

namespace angler {
namespace {

// Keyed by the exact float value; node-based so handed-out references stay valid.
std::map<float, std::unique_ptr<engine::WaitForSeconds>>& Cache() {
    static std::map<float, std::unique_ptr<engine::WaitForSeconds>> cache;
    return cache;
}

}  // namespace

const engine::WaitForSeconds& Yielders::WaitForSeconds(float seconds) {
    auto& c = Cache();
    auto it = c.find(seconds);
    if (it == c.end()) it = c.emplace(seconds, std::make_unique<engine::WaitForSeconds>(seconds)).first;
    return *it->second;
}

size_t Yielders::CachedCount() { return Cache().size(); }

const engine::WaitForEndOfFrame& Yielders::EndOfFrame() {
    static const engine::WaitForEndOfFrame wait;
    return wait;
}

const engine::WaitForFixedUpdate& Yielders::FixedUpdate() {
    static const engine::WaitForFixedUpdate wait;
    return wait;
}

engine::Routine Yielders::WaitForFixedSeconds(float seconds) {
    const float due = engine::Time::fixedTime() + seconds;
    while (engine::Time::fixedTime() < due) co_await engine::WaitForFixedUpdate{};
}

}  // namespace angler
