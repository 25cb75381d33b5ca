// Timer, TimerEvent, TimerHandle: frame-driven scheduled callbacks with one argument, on the
// engine's scaled game time. The global timer lives on the persistent object "global_timer_object";
// the *Safe forms use a Timer component on the given object, so the events die with it.
//
// Rules (one pass per Timer component per frame, in Update):
//   - an event whose due time has come is marked in one pass and runs in the next, so a delay of 0
//     runs on the next frame's pass at the earliest;
//   - run count: negative repeats without end, 0 never runs (retired when due), n runs n times;
//   - pause and resume shift the due time by the paused span;
//   - event ids count up from 1 per timer and start again after Clear.
// A TimerHandle acts only on the very event it was made for: events are identified by object and
// by the timer's generation (raised by Clear), so a stale handle never reaches a newer event that
// got the same id. Callback errors are logged as warnings and the event counts the run.
// Main thread only; no locks.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>

#include "engine/core/Object.h"

namespace angler {

class Timer;

using TimerCallback = std::function<void(const std::any& argument)>;

class TimerEvent {
public:
    uint32_t Id = 0;  // 0: retired (removed on the next pass)
    TimerCallback Function;
    std::any Argument;
    engine::Ref<angler::Timer> Timer;
    int32_t Times = 1;
    float Interval = 0;
    float ExecuteTime = 0;  // 0: came due, runs on the next pass
    float PausedTime = 0;
    bool Paused = false;

    // One run (see the rules above); also callable by scripts.
    void Execute();
    void Retire();

    uint64_t generation() const { return generation_; }

private:
    friend class angler::Timer;
    uint64_t generation_ = 0;
};

class TimerHandle {
public:
    TimerHandle() = default;
    TimerHandle(engine::Ref<angler::Timer> timer, std::shared_ptr<TimerEvent> event, uint32_t id);

    uint32_t Id() const { return id_; }
    // Stores the id; 0 also retires the event (when this handle still addresses it).
    void SetId(uint32_t id);
    bool Alive() const;
    void Cancel();
    void Pause();
    void Resume();

    engine::Ref<angler::Timer> timer() const { return timer_; }
    std::shared_ptr<TimerEvent> timerEvent() const { return event_.lock(); }

private:
    // The event when it is still the one this handle was made for, on its timer's current list.
    TimerEvent* Target() const;

    engine::Ref<angler::Timer> timer_;
    std::weak_ptr<TimerEvent> event_;
    uint32_t id_ = 0;
};

class Timer : public engine::Component {
public:
    // Global timer.
    static std::shared_ptr<TimerHandle> DelayDo(float delay, TimerCallback callback);
    static std::shared_ptr<TimerHandle> DelayDoWithArg(float delay, std::any arg, TimerCallback callback);
    static std::shared_ptr<TimerHandle> RepeatDo(float delay, float interval, int32_t times, TimerCallback callback);
    static std::shared_ptr<TimerHandle> RepeatDoWithArg(float delay, float interval, int32_t times, std::any arg,
                                                        TimerCallback callback);
    // The object's timer (added when missing); a null object uses the global timer.
    static std::shared_ptr<TimerHandle> DelayDoSafe(const engine::Ref<engine::GameObject>& object, float delay,
                                                    TimerCallback callback);
    static std::shared_ptr<TimerHandle> DelayDoSafeWithArg(const engine::Ref<engine::GameObject>& object, float delay,
                                                           std::any arg, TimerCallback callback);
    static std::shared_ptr<TimerHandle> RepeatDoSafe(const engine::Ref<engine::GameObject>& object, float delay,
                                                     float interval, int32_t times, TimerCallback callback);
    static std::shared_ptr<TimerHandle> RepeatDoSafeWithArg(const engine::Ref<engine::GameObject>& object,
                                                            float delay, float interval, int32_t times, std::any arg,
                                                            TimerCallback callback);

    // The global timer, created when missing (its object survives scene loads).
    static engine::Ref<Timer> Global();
    static engine::Ref<engine::GameObject> mainObject() { return mainObject_; }

    // id 0: every event of this timer.
    void Pause(uint32_t id);
    void Resume(uint32_t id);
    void Clear();

    std::shared_ptr<TimerEvent> newEvent() const { return newEvent_; }
    size_t EventCount() const { return eventList_.size(); }
    uint32_t eventIndex() const { return eventIndex_; }
    uint64_t generation() const { return generation_; }

    void Awake() override;
    void Update() override;

    // The same rules applied to one event object (what a handle uses).
    static void PauseEvent(TimerEvent& event, float now);
    static void ResumeEvent(TimerEvent& event, float now);

private:
    static std::shared_ptr<TimerHandle> Schedule(engine::Ref<Timer> timer, float delay, float interval, int32_t times,
                                                 std::any arg, TimerCallback callback);
    static engine::Ref<Timer> TimerOf(const engine::Ref<engine::GameObject>& object);

    static inline engine::Ref<engine::GameObject> mainObject_;

    std::list<std::shared_ptr<TimerEvent>> eventList_;
    std::list<std::shared_ptr<TimerEvent>> dropped_;  // cleared during a pass; freed after it
    std::shared_ptr<TimerEvent> newEvent_;
    uint32_t eventIndex_ = 0;
    uint64_t generation_ = 1;
    bool walking_ = false;
};

}  // namespace angler
