// Routine: frame routines as C++20 coroutines on the player loop.
//
//   engine::Routine Blink(MyComponent* self) {
//       co_await engine::WaitForSeconds{1.0f};          // scaled game time
//       co_await engine::NextFrame{};                    // the next frame (also `co_await nullptr`)
//       co_await engine::WaitForSecondsRealtime{0.5f};   // real time (Time's clock)
//       co_await engine::WaitForEndOfFrame{};            // this frame's end-of-frame phase
//       co_await engine::WaitForFixedUpdate{};           // after the next fixed step
//       co_await engine::WaitUntil{[&] { return ready; }};
//       co_await operation;        // std::shared_ptr<AsyncOperation-derived>: resumes once isDone
//       co_await Other(self);      // a nested Routine: runs at once, resumes here when it ends
//       co_await someTask;         // anything with IsCompleted() (engine::Task): polled per frame
//       co_await otherCoroutine;   // an engine::Coroutine handle: resumes after that routine ended
//   }
//   engine::Coroutine c = component->StartCoroutine(Blink(component));
//
// A routine runs its first step inside StartCoroutine. It stops when it ends, when its component is
// disabled or destroyed (OnDisable), or on StopCoroutine/StopAllCoroutines; a stopped routine's frame
// is destroyed at its current suspension point (at once, or right after its current step when it
// stops itself). Waits resume in the player's routine phases (see Player.h): time, predicate and
// operation waits never resume in the frame they were set in, except that awaiting an operation that
// is already done goes straight on. An exception escaping a routine is logged through
// engine::Debug::LogException and ends that routine only; from a nested routine it is rethrown in
// its parent first. `co_yield x` is the same as `co_await x`. Main thread only.
#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/AsyncOperation.h"

namespace engine {

class Component;

struct NextFrame {};
struct WaitForSeconds {
    float seconds = 0;
    explicit WaitForSeconds(float s) : seconds(s) {}
};
struct WaitForSecondsRealtime {
    float seconds = 0;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
};
struct WaitForEndOfFrame {};
struct WaitForFixedUpdate {};
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
};
struct WaitWhile {
    std::function<bool()> predicate;
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
};

// Handle of a started routine: for StopCoroutine, for awaiting its end from another routine, and
// for asking whether it still runs. 0 is "no routine" (a start that was refused).
class Coroutine {
public:
    Coroutine() = default;
    explicit Coroutine(uint64_t id) : id_(id) {}
    uint64_t id() const { return id_; }
    bool valid() const { return id_ != 0; }
    bool running() const;  // started and not yet ended or stopped
    bool operator==(const Coroutine&) const = default;

private:
    uint64_t id_ = 0;
};

namespace detail {

enum class WaitKind : uint8_t { None, NextFrame, Seconds, Realtime, EndOfFrame, FixedUpdate, Until, Operation, Routine };

struct Wait {
    WaitKind kind = WaitKind::None;
    uint64_t serial = 0;  // phase serial when the wait was set
    int64_t frame = 0;    // frame count when the wait was set
    int64_t target = 0;   // nanoseconds (game or real time) for the timed waits
    std::function<bool()> until;  // Until: resume when true
    std::shared_ptr<AsyncOperation> operation;
    uint64_t routine = 0;  // Routine: resume when that routine has ended
};

struct RoutineEntry;
// Stamps the wait with the current frame and phase and stores it on the entry.
void SetRoutineWait(RoutineEntry* entry, Wait wait);
Wait MakeWait(WaitKind kind);
Wait MakeSecondsWait(float seconds, bool realtime);

}  // namespace detail

struct NestedRoutineAwaiter;

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct WaitAwaiter {
        detail::Wait wait;
        bool ready = false;
        bool await_ready() const noexcept { return ready; }
        void await_suspend(Handle h) { detail::SetRoutineWait(h.promise().entry, std::move(wait)); }
        void await_resume() const noexcept {}
    };

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        detail::RoutineEntry* entry = nullptr;
        Handle parent;
        std::exception_ptr exception;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception();

        WaitAwaiter await_transform(NextFrame) { return {detail::MakeWait(detail::WaitKind::NextFrame)}; }
        WaitAwaiter await_transform(std::nullptr_t) { return {detail::MakeWait(detail::WaitKind::NextFrame)}; }
        WaitAwaiter await_transform(const WaitForSeconds& w) { return {detail::MakeSecondsWait(w.seconds, false)}; }
        WaitAwaiter await_transform(const WaitForSecondsRealtime& w) {
            return {detail::MakeSecondsWait(w.seconds, true)};
        }
        WaitAwaiter await_transform(WaitForEndOfFrame) { return {detail::MakeWait(detail::WaitKind::EndOfFrame)}; }
        WaitAwaiter await_transform(WaitForFixedUpdate) {
            return {detail::MakeWait(detail::WaitKind::FixedUpdate)};
        }
        WaitAwaiter await_transform(const WaitUntil& w) {
            auto wait = detail::MakeWait(detail::WaitKind::Until);
            wait.until = w.predicate;
            return {std::move(wait)};
        }
        WaitAwaiter await_transform(const WaitWhile& w) {
            auto wait = detail::MakeWait(detail::WaitKind::Until);
            wait.until = [p = w.predicate] { return !p(); };
            return {std::move(wait)};
        }
        template <class Op>
            requires std::derived_from<Op, AsyncOperation>
        WaitAwaiter await_transform(std::shared_ptr<Op> op) {
            auto wait = detail::MakeWait(detail::WaitKind::Operation);
            bool done = !op || op->isDone();
            wait.operation = std::move(op);
            return {std::move(wait), done};
        }
        WaitAwaiter await_transform(Coroutine c) {
            auto wait = detail::MakeWait(detail::WaitKind::Routine);
            wait.routine = c.id();
            return {std::move(wait), !c.running()};
        }
        // Tasks and anything else that can say whether it has finished: polled once per frame.
        template <class T>
            requires requires(const T& t) {
                { t.IsCompleted() } -> std::convertible_to<bool>;
            }
        WaitAwaiter await_transform(const T& t) {
            auto wait = detail::MakeWait(detail::WaitKind::Until);
            wait.until = [t] { return t.IsCompleted(); };
            return {std::move(wait), t.IsCompleted()};
        }
        NestedRoutineAwaiter await_transform(Routine&& child);

        template <class T>
        auto yield_value(T&& value) {
            return await_transform(std::forward<T>(value));
        }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    bool valid() const { return static_cast<bool>(handle_); }
    Handle handle() const { return handle_; }
    Handle Release() { return std::exchange(handle_, {}); }

private:
    friend struct NestedRoutineAwaiter;
    explicit Routine(Handle h) : handle_(h) {}
    void Destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Awaiting a nested routine: it starts at once and the parent resumes when it ends.
struct NestedRoutineAwaiter {
    Routine child;
    bool await_ready() const noexcept { return !child.handle_; }
    std::coroutine_handle<> await_suspend(Routine::Handle parent) noexcept;
    void await_resume();
};

inline NestedRoutineAwaiter Routine::promise_type::await_transform(Routine&& child) {
    return NestedRoutineAwaiter{std::move(child)};
}

// Routines not tied to a component: they stop only on request or when the player is reset.
Coroutine StartRoutine(Routine routine);
void StopRoutine(Coroutine routine);

}  // namespace engine
