// Time: getters over the current player's time state and the real-time clock.
#include "engine/core/Time.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>

#include "engine/core/detail/PlayerState.h"

namespace engine {
namespace detail {
namespace {
std::atomic<int> g_clockMode{static_cast<int>(ClockMode::Stepped)};
std::atomic<int64_t> g_steppedNs{0};
std::atomic<int64_t> g_systemStartNs{0};
std::mutex g_customMutex;
std::function<double()> g_custom;

int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

int64_t SecondsToNanos(double s) {
    if (!(s > 0)) return 0;
    if (s > 9.0e9) return INT64_MAX / 4;
    return static_cast<int64_t>(std::llround(s * 1e9));
}

int64_t RealtimeNanos() {
    switch (static_cast<ClockMode>(g_clockMode.load())) {
        case ClockMode::Stepped: return g_steppedNs.load();
        case ClockMode::System: return SteadyNs() - g_systemStartNs.load();
        case ClockMode::Custom: {
            std::lock_guard lock(g_customMutex);
            return g_custom ? static_cast<int64_t>(std::llround(g_custom() * 1e9)) : 0;
        }
    }
    return 0;
}

void AdvanceSteppedClock(int64_t ns) { g_steppedNs += ns; }
void ResetClock() {
    g_clockMode = static_cast<int>(ClockMode::Stepped);
    g_steppedNs = 0;
    g_systemStartNs = SteadyNs();
    std::lock_guard lock(g_customMutex);
    g_custom = nullptr;
}
}  // namespace detail

namespace {
const detail::TimeState& T() { return detail::State().time; }
double Sec(int64_t ns) { return static_cast<double>(ns) / 1e9; }
}  // namespace

float Time::time() { return static_cast<float>(timeAsDouble()); }
double Time::timeAsDouble() { return Sec(T().inFixedStep ? T().fixedTimeNs : T().timeNs); }
float Time::deltaTime() { return static_cast<float>(Sec(T().inFixedStep ? T().fixedDeltaNs : T().deltaNs)); }
float Time::unscaledTime() { return static_cast<float>(Sec(T().unscaledTimeNs)); }
double Time::unscaledTimeAsDouble() { return Sec(T().unscaledTimeNs); }
float Time::unscaledDeltaTime() { return static_cast<float>(Sec(T().unscaledDeltaNs)); }
float Time::fixedTime() { return static_cast<float>(Sec(T().fixedTimeNs)); }
float Time::fixedDeltaTime() { return static_cast<float>(Sec(T().fixedDeltaNs)); }
void Time::SetFixedDeltaTime(float seconds) {
    // A zero step would never let the fixed loop finish.
    detail::State().time.fixedDeltaNs = std::max<int64_t>(detail::SecondsToNanos(seconds), 100'000);
}
float Time::fixedUnscaledDeltaTime() {
    float s = T().timeScale;
    return s > 0 ? fixedDeltaTime() / s : fixedDeltaTime();
}
float Time::maximumDeltaTime() { return static_cast<float>(Sec(T().maximumDeltaNs)); }
void Time::SetMaximumDeltaTime(float seconds) {
    detail::State().time.maximumDeltaNs = std::max<int64_t>(detail::SecondsToNanos(seconds), 1);
}
float Time::timeScale() { return T().timeScale; }
void Time::SetTimeScale(float scale) {
    detail::State().time.timeScale = (scale > 0 && std::isfinite(scale)) ? scale : 0.0f;
}
int64_t Time::frameCount() { return T().frameCount; }
float Time::realtimeSinceStartup() { return static_cast<float>(realtimeSinceStartupAsDouble()); }
double Time::realtimeSinceStartupAsDouble() { return Sec(detail::RealtimeNanos()); }
float Time::timeSinceLevelLoad() { return static_cast<float>(Sec(T().timeNs - T().levelLoadTimeNs)); }
bool Time::inFixedTimeStep() { return T().inFixedStep; }
int64_t Time::timeNanos() { return T().inFixedStep ? T().fixedTimeNs : T().timeNs; }
int64_t Time::realtimeNanos() { return detail::RealtimeNanos(); }

void Time::UseSteppedClock() {
    detail::g_steppedNs = detail::RealtimeNanos();
    detail::g_clockMode = static_cast<int>(detail::ClockMode::Stepped);
}
void Time::UseSystemClock() {
    detail::g_systemStartNs = detail::SteadyNs() - detail::RealtimeNanos();
    detail::g_clockMode = static_cast<int>(detail::ClockMode::System);
}
void Time::SetClock(std::function<double()> secondsSinceStartup) {
    if (!secondsSinceStartup) {
        UseSteppedClock();
        return;
    }
    std::lock_guard lock(detail::g_customMutex);
    detail::g_custom = std::move(secondsSinceStartup);
    detail::g_clockMode = static_cast<int>(detail::ClockMode::Custom);
}
void Time::AdvanceRealtime(double seconds) {
    if (static_cast<detail::ClockMode>(detail::g_clockMode.load()) == detail::ClockMode::Stepped)
        detail::g_steppedNs += detail::SecondsToNanos(seconds);
}

}  // namespace engine
