// Player: owns the frame loop. There is one current player per process (Player::Current());
// Player::Reset() tears it down (every object destroyed with OnDisable/OnDestroy, routines and
// suspended tasks dropped, blocking sends released) and starts a fresh one with time at 0 and the
// stepped real-time clock. Tests reset, then Step(dt) with a fixed dt. Reset and Step are refused
// (logged) inside a frame.
//
// One frame, Step(dt), in this exact order:
//   1. Time: frame count + 1; unscaled delta = dt, delta = dt * timeScale; real time read (the
//      stepped clock advances by dt).
//   2. Scene loads: pending LoadSceneAsync / unload operations advance (and may finish).
//   3. Main-thread dispatch: actions posted by any thread before this point run.
//   4. Hooks: FramePhase::BeforeUpdate (web-request polling).
//   5. Start for every component enabled since the last Start phase.
//   6. Fixed steps: as many as the game time allows (capped by Time::maximumDeltaTime); each runs
//      FixedUpdate on every component, then hooks FramePhase::FixedStep, then the routines waiting
//      for WaitForFixedUpdate.
//   7. Update on every component.
//   8. Frame routines: routines and tasks waiting for the next frame, seconds (scaled, real),
//      predicates, async operations and other routines resume here (Task Yield too).
//   9. Hooks: FramePhase::AfterUpdate (tweens).
//  10. LateUpdate on every component.
//  11. Hooks: FramePhase::AfterLateUpdate.
//  12. End of frame: routines waiting for WaitForEndOfFrame, then hooks FramePhase::EndOfFrame.
//  13. Deferred destruction: objects given to Destroy() whose delay is over (OnDisable, OnDestroy),
//      then the memory of everything destroyed this frame is freed.
// Components run in the order they were added. Hooks of one phase run in the order they were added;
// a hook added during a phase first runs in that phase's next occurrence. Every hook and component
// call is guarded: an exception is logged via Debug::LogException and the frame goes on.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/core/Routine.h"

namespace engine {

enum class FramePhase { BeforeUpdate, FixedStep, AfterUpdate, AfterLateUpdate, EndOfFrame };

class Player {
public:
    static Player& Current();
    static Player& Reset();

    // Runs one frame with dt seconds of unscaled time (negative dt is taken as 0).
    void Step(double dt);
    void StepFrames(int frames, double dt);
    // Steps frames of dt until pred() is true (checked before each frame); false after maxFrames.
    bool StepUntil(const std::function<bool()>& pred, int maxFrames, double dt);
    bool inFrame() const;

    int AddFrameHook(FramePhase phase, std::function<void()> hook);
    bool RemoveFrameHook(int id);

    // Raise the application events on every component whose object is active (in component order).
    void RaiseApplicationFocus(bool hasFocus);
    void RaiseApplicationPause(bool paused);
    void RaiseApplicationQuit();

    // Ownerless routines (same as engine::StartRoutine).
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(Coroutine routine);

    // Quit path: OnApplicationQuit everywhere, unsaved PlayerPrefs saved, every object destroyed, blocking
    // sends released, Application::isPlaying false. The player stays usable for a Reset.
    void Shutdown();
    // The player program's loop: steps frames on the system clock at about targetFrameRate until
    // Application::Quit (or keepRunning returns false), then Shutdown; returns the exit code.
    // keepRunning is asked right before each Step, afterStep runs right after it (before the
    // pacing sleep), so the two bracket the frame's own time.
    int Run(double targetFrameRate = 60.0, std::function<bool()> keepRunning = {},
            std::function<void()> afterStep = {});

    // Live objects in the table and live components (tests, diagnostics).
    static size_t LiveObjectCount();
    static size_t LiveComponentCount();

private:
    Player() = default;
};

}  // namespace engine
