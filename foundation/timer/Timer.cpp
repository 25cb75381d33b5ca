#include "foundation/timer/Timer.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "foundation/timer/TimerLog.h"

namespace angler {

// ---- TimerEvent ---------------------------------------------------------------------------------

void TimerEvent::Retire() {
    Id = 0;
    ExecuteTime = 0;
    Function = nullptr;
    Argument.reset();
}

void TimerEvent::Execute() {
    if (Times == 0 || Id == 0) {
        Retire();
        return;
    }
    if (!Function) {
        detail::TimerWarn("Error: (FrameTimer.Event) Aborted event because function is null.");
        Retire();
    } else {
        // Copy: the callback may clear or replace the event's own function.
        TimerCallback f = Function;
        try {
            f(Argument);
        } catch (const std::exception& e) {
            detail::TimerWarn(std::string("Error: (FrameTimer.Event) Timer Error:") + e.what());
        } catch (...) {
            detail::TimerWarn("Error: (FrameTimer.Event) Timer Error:unknown error");
        }
    }
    const float now = engine::Time::time();
    if (Times < 0) {
        ExecuteTime = now + Interval;
        return;
    }
    --Times;
    if (Times >= 1) ExecuteTime = now + Interval;
    else Retire();
}

// ---- TimerHandle --------------------------------------------------------------------------------

TimerHandle::TimerHandle(engine::Ref<angler::Timer> timer, std::shared_ptr<TimerEvent> event, uint32_t id)
    : timer_(std::move(timer)), event_(event), id_(id) {}

TimerEvent* TimerHandle::Target() const {
    auto ev = event_.lock();
    if (!ev || id_ == 0 || ev->Id == 0 || ev->Id != id_) return nullptr;
    angler::Timer* t = timer_.get();
    if (t == nullptr || ev->generation() != t->generation()) return nullptr;
    return ev.get();  // the timer's list keeps the event alive
}

bool TimerHandle::Alive() const { return Target() != nullptr; }

void TimerHandle::SetId(uint32_t id) {
    if (id == 0) {
        if (TimerEvent* ev = Target()) {
            ev->Id = 0;
            ev->ExecuteTime = 0;
        }
    }
    id_ = id;
}

void TimerHandle::Cancel() {
    if (Alive()) SetId(0);
}

void TimerHandle::Pause() {
    detail::TimerWarn("TimerHandle::::Pause");
    if (TimerEvent* ev = Target()) angler::Timer::PauseEvent(*ev, engine::Time::time());
}

void TimerHandle::Resume() {
    detail::TimerWarn("TimerHandle::::Resume");
    if (TimerEvent* ev = Target()) angler::Timer::ResumeEvent(*ev, engine::Time::time());
}

// ---- Timer --------------------------------------------------------------------------------------

void Timer::Awake() {
    // A timer made outside play mode (an editor-time object) has nothing to drive it.
    if (!engine::Application::isPlaying()) engine::Object::Destroy(engine::Ref<engine::Object>(this));
}

engine::Ref<Timer> Timer::Global() {
    if (!mainObject_) {
        mainObject_ = engine::GameObject::Create("global_timer_object");
        engine::Object::DontDestroyOnLoad(mainObject_);
        return mainObject_->AddComponent<Timer>();
    }
    auto t = mainObject_->GetComponent<Timer>();
    // The object survived but lost its timer: give it a new one rather than failing the call.
    if (!t) t = mainObject_->AddComponent<Timer>();
    return t;
}

engine::Ref<Timer> Timer::TimerOf(const engine::Ref<engine::GameObject>& object) {
    if (!object) return Global();
    auto t = object->GetComponent<Timer>();
    if (!t) t = object->AddComponent<Timer>();
    return t;
}

std::shared_ptr<TimerHandle> Timer::Schedule(engine::Ref<Timer> timer, float delay, float interval, int32_t times,
                                             std::any arg, TimerCallback callback) {
    Timer* t = timer.get();
    if (t == nullptr) return nullptr;
    auto ev = std::make_shared<TimerEvent>();
    ev->Id = ++t->eventIndex_;
    ev->Function = std::move(callback);
    ev->Argument = std::move(arg);
    ev->Timer = timer;
    ev->ExecuteTime = engine::Time::time() + std::max(0.0f, delay);
    ev->Times = times;
    ev->Interval = std::max(interval, 0.0f);
    ev->Paused = false;
    ev->PausedTime = 0;
    ev->generation_ = t->generation_;
    t->newEvent_ = ev;
    t->eventList_.push_back(ev);
    return std::make_shared<TimerHandle>(timer, ev, ev->Id);
}

namespace {
bool MissingCallback(const TimerCallback& callback) {
    if (callback) return false;
    detail::TimerWarn("Error: (FrameTimer) Aborted event because function is null.");
    return true;
}
}  // namespace

std::shared_ptr<TimerHandle> Timer::DelayDo(float delay, TimerCallback callback) {
    return DelayDoWithArg(delay, {}, std::move(callback));
}
std::shared_ptr<TimerHandle> Timer::DelayDoWithArg(float delay, std::any arg, TimerCallback callback) {
    if (MissingCallback(callback)) return nullptr;
    return Schedule(Global(), delay, 0, 1, std::move(arg), std::move(callback));
}
std::shared_ptr<TimerHandle> Timer::RepeatDo(float delay, float interval, int32_t times, TimerCallback callback) {
    return RepeatDoWithArg(delay, interval, times, {}, std::move(callback));
}
std::shared_ptr<TimerHandle> Timer::RepeatDoWithArg(float delay, float interval, int32_t times, std::any arg,
                                                    TimerCallback callback) {
    if (MissingCallback(callback)) return nullptr;
    return Schedule(Global(), delay, interval, times, std::move(arg), std::move(callback));
}
std::shared_ptr<TimerHandle> Timer::DelayDoSafe(const engine::Ref<engine::GameObject>& object, float delay,
                                                TimerCallback callback) {
    return DelayDoSafeWithArg(object, delay, {}, std::move(callback));
}
std::shared_ptr<TimerHandle> Timer::DelayDoSafeWithArg(const engine::Ref<engine::GameObject>& object, float delay,
                                                       std::any arg, TimerCallback callback) {
    if (MissingCallback(callback)) return nullptr;
    return Schedule(TimerOf(object), delay, 0, 1, std::move(arg), std::move(callback));
}
std::shared_ptr<TimerHandle> Timer::RepeatDoSafe(const engine::Ref<engine::GameObject>& object, float delay,
                                                 float interval, int32_t times, TimerCallback callback) {
    return RepeatDoSafeWithArg(object, delay, interval, times, {}, std::move(callback));
}
std::shared_ptr<TimerHandle> Timer::RepeatDoSafeWithArg(const engine::Ref<engine::GameObject>& object, float delay,
                                                        float interval, int32_t times, std::any arg,
                                                        TimerCallback callback) {
    if (MissingCallback(callback)) return nullptr;
    return Schedule(TimerOf(object), delay, interval, times, std::move(arg), std::move(callback));
}

void Timer::PauseEvent(TimerEvent& event, float now) {
    event.Paused = true;
    event.PausedTime = now;
}

void Timer::ResumeEvent(TimerEvent& event, float now) {
    if (!event.Paused) return;
    event.ExecuteTime += now - event.PausedTime;
    event.PausedTime = 0;
    event.Paused = false;
}

namespace {
// Applies `apply` to every event (id 0) or to the first one with that id.
void ApplyToSelected(std::list<std::shared_ptr<TimerEvent>>& events, uint32_t id,
                     void (*apply)(TimerEvent& event, float now)) {
    const float now = engine::Time::time();
    for (auto& ev : events) {
        if (id == 0) {
            apply(*ev, now);
        } else if (ev->Id == id) {
            apply(*ev, now);
            break;
        }
    }
}
}  // namespace

void Timer::Pause(uint32_t id) {
    ApplyToSelected(eventList_, id, &PauseEvent);
}

void Timer::Resume(uint32_t id) {
    ApplyToSelected(eventList_, id, &ResumeEvent);
}

void Timer::Clear() {
    // During a pass the walk still stands on these nodes: park them until the pass ends.
    if (walking_) dropped_.splice(dropped_.end(), eventList_);
    eventList_.clear();
    newEvent_.reset();
    eventIndex_ = 0;
    ++generation_;
}

void Timer::Update() {
    if (eventList_.empty()) return;
    const float now = engine::Time::time();
    const uint64_t generation = generation_;
    walking_ = true;
    for (auto it = eventList_.begin(); it != eventList_.end();) {
        auto next = std::next(it);
        TimerEvent& ev = **it;
        if (!ev.Paused && ev.Id != 0) {
            if (ev.ExecuteTime == 0) ev.Execute();
            else if (now >= ev.ExecuteTime) ev.ExecuteTime = 0;
        }
        if (generation_ != generation) break;  // a callback cleared this timer
        if (ev.Id == 0) eventList_.erase(it);
        it = next;
    }
    walking_ = false;
    dropped_.clear();
}

}  // namespace angler
