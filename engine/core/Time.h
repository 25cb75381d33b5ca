// Time: the player's clocks, read by everything that waits or animates.
// Game time (time, deltaTime) is scaled by timeScale; unscaled time and delta are not; real time
// (realtimeSinceStartup) comes from an injectable clock. All three are kept as integer nanoseconds
// inside, so stepping with a fixed dt never drifts (ten steps of 0.1 s reach exactly 1 s); the float
// getters are for callers that work in single precision, the *AsDouble ones are exact enough for
// time-outs. During FixedUpdate, time and deltaTime read the fixed clock and fixedDeltaTime.
//
// Real-time clock modes:
//  - Stepped (the default after Player::Reset): real time advances by each Step's unscaled dt, and
//    by AdvanceRealtime. Tests use this to run 30 s time-outs in microseconds.
//  - System: a steady clock since the player was created (the player program).
//  - Custom: any function returning seconds since start-up.
// Values belong to the current Player and start again at 0 when it is reset. Main thread, except
// realtimeSinceStartup which any thread may read in System and Stepped mode.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

class Time {
public:
    static float time();
    static double timeAsDouble();
    static float deltaTime();
    static float unscaledTime();
    static double unscaledTimeAsDouble();
    static float unscaledDeltaTime();
    static float fixedTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float fixedUnscaledDeltaTime();
    // Caps the fixed-step catch-up of one frame (steps beyond it are dropped, not queued).
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    static float timeScale();
    static void SetTimeScale(float scale);  // negative values are taken as 0
    static int64_t frameCount();
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    static float timeSinceLevelLoad();  // game time since the last scene load finished
    static bool inFixedTimeStep();

    // Exact nanosecond readings (what waits compare against).
    static int64_t timeNanos();
    static int64_t realtimeNanos();

    static void UseSteppedClock();
    static void UseSystemClock();
    static void SetClock(std::function<double()> secondsSinceStartup);
    // Stepped clock only: moves real time on without running a frame.
    static void AdvanceRealtime(double seconds);
};

}  // namespace engine
