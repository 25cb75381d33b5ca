// Routine: the frame-routine scheduler (waits, nesting, stopping) of the current player.
#include "engine/core/Routine.h"

#include <string>

#include "engine/core/Guard.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/detail/PlayerState.h"

namespace engine {
namespace detail {

Wait MakeWait(WaitKind kind) {
    Wait w;
    w.kind = kind;
    return w;
}

Wait MakeSecondsWait(float seconds, bool realtime) {
    Wait w;
    w.kind = realtime ? WaitKind::Realtime : WaitKind::Seconds;
    // The target is fixed when the wait is set (SetRoutineWait adds the current reading).
    w.target = SecondsToNanos(seconds);
    return w;
}

namespace {
void Stamp(Wait& wait) {
    auto& st = State();
    wait.frame = st.time.frameCount;
    wait.serial = st.phaseSerial;
    if (wait.kind == WaitKind::Seconds) wait.target += Time::timeNanos();
    if (wait.kind == WaitKind::Realtime) wait.target += RealtimeNanos();
}
}  // namespace

void SetRoutineWait(RoutineEntry* entry, Wait wait) {
    Stamp(wait);
    if (entry) entry->wait = std::move(wait);
}

Coroutine RoutineScheduler::Start(Component* owner, Routine routine) {
    if (!routine.valid()) return {};
    auto entry = std::make_unique<RoutineEntry>();
    RoutineEntry* e = entry.get();
    e->id = nextId_++;
    e->hasOwner = owner != nullptr;
    e->owner = Ref<Component>(owner);
    e->root = std::move(routine);
    e->root.handle().promise().entry = e;
    e->leaf = e->root.handle();
    entries_.push_back(std::move(entry));
    byId_[e->id] = e;
    Coroutine handle(e->id);
    Resume(*e);  // the first step runs inside the starting call
    return handle;
}

void RoutineScheduler::DropFrame(RoutineEntry& e) {
    // Destroying the root frame destroys any nested routine it was awaiting.
    Routine dead = std::move(e.root);
    e.leaf = {};
    e.wait = {};
    e.callback = nullptr;
}

void RoutineScheduler::Stop(uint64_t id) {
    auto it = byId_.find(id);
    if (it == byId_.end()) return;
    RoutineEntry& e = *it->second;
    if (e.done || e.stopped) return;
    e.stopped = true;
    if (!e.running) DropFrame(e);  // a running routine is dropped when its step returns
}

void RoutineScheduler::StopAllFor(const Component* owner) {
    if (entries_.empty() || !owner) return;
    Ref<Component> key(const_cast<Component*>(owner));
    for (size_t i = 0; i < entries_.size(); ++i) {
        RoutineEntry* e = entries_[i].get();
        if (e->hasOwner && e->owner == key) Stop(e->id);
    }
}

bool RoutineScheduler::IsRunning(uint64_t id) const {
    auto it = byId_.find(id);
    return it != byId_.end() && !it->second->done && !it->second->stopped;
}

void RoutineScheduler::AddCallbackWait(Wait wait, std::function<void()> callback) {
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextId_++;
    Stamp(wait);
    entry->wait = std::move(wait);
    entry->callback = std::move(callback);
    byId_[entry->id] = entry.get();
    entries_.push_back(std::move(entry));
}

bool RoutineScheduler::Ready(RoutineEntry& e, WaitPhase phase, uint64_t phaseSerial) {
    const Wait& w = e.wait;
    const auto& t = State().time;
    switch (phase) {
        case WaitPhase::Fixed: return w.kind == WaitKind::FixedUpdate && w.serial < phaseSerial;
        case WaitPhase::EndOfFrame: return w.kind == WaitKind::EndOfFrame && w.serial < phaseSerial;
        case WaitPhase::Frame: break;
    }
    if (w.frame >= t.frameCount && w.kind != WaitKind::Routine) return false;
    switch (w.kind) {
        case WaitKind::None:
        case WaitKind::NextFrame: return true;
        case WaitKind::Seconds: return t.timeNs >= w.target;
        case WaitKind::Realtime: return RealtimeNanos() >= w.target;
        case WaitKind::Until: {
            bool ready = false;
            if (Guarded("Routine wait predicate", [&] { ready = !w.until || w.until(); })) return ready;
            Stop(e.id);
            return false;
        }
        case WaitKind::Operation: return !w.operation || w.operation->isDone();
        case WaitKind::Routine: return w.serial < phaseSerial && !IsRunning(w.routine);
        case WaitKind::EndOfFrame:
        case WaitKind::FixedUpdate: return false;
    }
    return false;
}

void RoutineScheduler::Resume(RoutineEntry& e) {
    if (e.done || e.stopped) return;
    if (e.callback) {
        e.done = true;
        auto cb = std::move(e.callback);
        e.callback = nullptr;
        cb();
        return;
    }
    if (e.hasOwner && !e.owner.alive()) {
        e.stopped = true;
        DropFrame(e);
        return;
    }
    e.wait = {};
    e.running = true;
    e.leaf.resume();
    e.running = false;
    if (e.done || e.stopped) DropFrame(e);
}

void RoutineScheduler::RunPhase(WaitPhase phase, uint64_t phaseSerial) {
    size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
        RoutineEntry* e = entries_[i].get();
        if (e->done || e->stopped || e->running) continue;
        if (Ready(*e, phase, phaseSerial)) Resume(*e);
    }
    Compact();
}

void RoutineScheduler::Compact() {
    std::vector<std::unique_ptr<RoutineEntry>> dead;
    size_t out = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        auto& e = entries_[i];
        if ((e->done || e->stopped) && !e->running) {
            byId_.erase(e->id);
            dead.push_back(std::move(e));
        } else {
            if (out != i) entries_[out] = std::move(e);
            ++out;
        }
    }
    entries_.resize(out);
    // Frames go last: their destructors may start or stop routines.
    dead.clear();
}

void RoutineScheduler::Clear() {
    if (clearing_) return;
    clearing_ = true;
    for (size_t i = 0; i < entries_.size(); ++i) {
        RoutineEntry* e = entries_[i].get();
        if (!e->done && !e->stopped) {
            e->stopped = true;
            if (!e->running) DropFrame(*e);
        }
    }
    Compact();
    clearing_ = false;
}

}  // namespace detail

bool Coroutine::running() const {
    return id_ != 0 && detail::HasState() && detail::State().routines.IsRunning(id_);
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    if (p.parent) {
        if (p.entry) p.entry->leaf = p.parent;
        return p.parent;  // the parent goes on at once, in the same step
    }
    if (p.entry) p.entry->done = true;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    if (parent) {
        exception = std::current_exception();
        return;
    }
    LogFailure("Routine", std::current_exception());
}

std::coroutine_handle<> NestedRoutineAwaiter::await_suspend(Routine::Handle parent) noexcept {
    auto& cp = child.handle_.promise();
    cp.entry = parent.promise().entry;
    cp.parent = parent;
    if (cp.entry) cp.entry->leaf = child.handle_;
    return child.handle_;
}

void NestedRoutineAwaiter::await_resume() {
    if (child.handle_ && child.handle_.promise().exception) std::rethrow_exception(child.handle_.promise().exception);
}

Coroutine StartRoutine(Routine routine) { return detail::State().routines.Start(nullptr, std::move(routine)); }
void StopRoutine(Coroutine routine) { detail::State().routines.Stop(routine.id()); }

}  // namespace engine
