// Task<T>: awaitable tasks on the player loop (C++20 coroutines).
//
//   engine::Task<int> LoadCount(std::shared_ptr<engine::AsyncOperation> op) {
//       co_await op;                 // resumes inside the operation's completing call
//       co_await engine::Yield();    // resumes in the next frame's routine phase (Player.h, 8)
//       co_await engine::Delay(0.5f);
//       co_return 42;
//   }
//   engine::CompletionSource<int> cs;   auto t = cs.task();   cs.TrySetResult(7);
//   LoadCount(op).Forget();             // failures go to the unobserved-exception sink
//
// A task coroutine starts at once and runs until its first suspension inside the call. Results and
// failures are kept in a shared state; Task is a cheap copyable handle to it. A continuation (an
// awaiting coroutine, WhenAll, ...) runs inside the call that completes the task — on the calling
// thread, so complete sources from the main thread (post through MainThreadDispatcher otherwise).
// TrySet* is idempotent: the first call wins and returns true. A faulted task whose failure nobody
// observed (await, GetResult) — or one that was Forget()-ed — is reported to the unobserved-exception
// sink, which logs through Debug::LogException unless replaced. Cancellation (TrySetCanceled or a
// thrown OperationCanceledError) is a quiet failure: never reported.
// Player::Reset destroys every task coroutine still suspended (their tasks stay pending).
// Frame routines can await a task too (polled each frame, see Routine.h).
#pragma once

#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Routine.h"

namespace engine {

enum class TaskStatus { Pending, Succeeded, Faulted, Canceled };

class OperationCanceledError : public std::runtime_error {
public:
    OperationCanceledError() : std::runtime_error("The operation was canceled.") {}
    using std::runtime_error::runtime_error;
};

// Replaces the unobserved-exception sink (an empty function restores the logging default).
void SetUnobservedTaskExceptionHandler(std::function<void(std::exception_ptr)> handler);

namespace detail {

void ReportUnobservedTaskException(std::exception_ptr error);

// A suspended task coroutine, known to the player so that Reset can destroy it; resuming through a
// dead token does nothing.
struct FrameToken {
    std::coroutine_handle<> handle;
    bool alive = true;
};
std::shared_ptr<FrameToken> SuspendTaskFrame(std::coroutine_handle<> handle);
void ResumeTaskFrame(const std::shared_ptr<FrameToken>& token);
void DestroySuspendedTaskFrames();
size_t SuspendedTaskFrameCount();

// Registers a scheduler wait (routine phases) that resumes a suspended task coroutine.
void ScheduleTaskWait(Wait wait, std::shared_ptr<FrameToken> token);

class TaskStateBase {
public:
    virtual ~TaskStateBase() {
        if (status_ == TaskStatus::Faulted && !observed_) ReportUnobservedTaskException(error_);
    }
    TaskStatus status() const { return status_.load(std::memory_order_acquire); }
    bool done() const { return status() != TaskStatus::Pending; }
    std::exception_ptr error() const { return error_; }

    void MarkObserved() { observed_ = true; }
    void Forget() {
        bool report = false;
        {
            std::lock_guard lock(mutex_);
            forgotten_ = true;
            if (status_ == TaskStatus::Faulted && !observed_) {
                observed_ = true;
                report = true;
            }
            if (status_ != TaskStatus::Pending) observed_ = true;
        }
        if (report) ReportUnobservedTaskException(error_);
    }

    // Runs cont at once when done (outside the lock), else when the task completes.
    void AddContinuation(std::function<void()> cont) {
        {
            std::lock_guard lock(mutex_);
            if (status_ == TaskStatus::Pending) {
                continuations_.push_back(std::move(cont));
                return;
            }
        }
        cont();
    }

    // Completion: `fill` stores the value under the lock; continuations run after, in order.
    template <class Fill>
    bool Finish(TaskStatus status, std::exception_ptr error, Fill&& fill) {
        std::vector<std::function<void()>> conts;
        bool report = false;
        {
            std::lock_guard lock(mutex_);
            if (status_ != TaskStatus::Pending) return false;
            fill();
            error_ = std::move(error);
            if (status == TaskStatus::Faulted && forgotten_) {
                observed_ = true;
                report = true;
            }
            if (status == TaskStatus::Canceled) observed_ = true;
            conts.swap(continuations_);
            status_.store(status, std::memory_order_release);
        }
        if (report) ReportUnobservedTaskException(error_);
        for (auto& c : conts) c();
        return true;
    }

private:
    std::mutex mutex_;
    std::atomic<TaskStatus> status_{TaskStatus::Pending};
    std::exception_ptr error_;
    bool observed_ = false;
    bool forgotten_ = false;
    std::vector<std::function<void()>> continuations_;
};

template <class T>
class TaskState : public TaskStateBase {
public:
    std::optional<T> value;
};
template <>
class TaskState<void> : public TaskStateBase {};

inline TaskStatus StatusOf(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const OperationCanceledError&) {
        return TaskStatus::Canceled;
    } catch (...) {
        return TaskStatus::Faulted;
    }
}

// Suspends the awaiting coroutine until `state` completes, then resumes it inside that completion.
struct StateAwaiterBase {
    std::shared_ptr<TaskStateBase> base;
    bool await_ready() const noexcept { return base->done(); }
    void await_suspend(std::coroutine_handle<> h) const {
        auto token = SuspendTaskFrame(h);
        base->AddContinuation([token] { ResumeTaskFrame(token); });
    }
};

template <class T>
class TaskPromiseBase;

}  // namespace detail

template <class T = void>
class Task {
public:
    class promise_type;

    Task() = default;  // an empty task: pending forever; IsCompleted false
    explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}

    bool valid() const { return static_cast<bool>(state_); }
    TaskStatus Status() const { return state_ ? state_->status() : TaskStatus::Pending; }
    bool IsCompleted() const { return state_ && state_->done(); }
    bool IsCompletedSuccessfully() const { return Status() == TaskStatus::Succeeded; }
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    bool IsCanceled() const { return Status() == TaskStatus::Canceled; }
    std::exception_ptr Exception() const {
        if (state_) state_->MarkObserved();
        return state_ ? state_->error() : nullptr;
    }

    // The result of a completed task (a copy; a reference for move-only results); rethrows its
    // failure; std::logic_error when still pending.
    decltype(auto) GetResult() const {
        if (!IsCompleted()) throw std::logic_error("Task is not completed");
        state_->MarkObserved();
        if (state_->error()) std::rethrow_exception(state_->error());
        if constexpr (std::is_void_v<T>) {
            return;
        } else if constexpr (std::is_copy_constructible_v<T>) {
            return T(*state_->value);
        } else {
            return static_cast<const T&>(*state_->value);
        }
    }

    void Forget() const {
        if (state_) state_->Forget();
    }

    auto operator co_await() const {
        struct Awaiter : detail::StateAwaiterBase {
            std::shared_ptr<detail::TaskState<T>> state;
            decltype(auto) await_resume() const {
                state->MarkObserved();
                if (state->error()) std::rethrow_exception(state->error());
                if constexpr (!std::is_void_v<T>) {
                    if constexpr (std::is_copy_constructible_v<T>) {
                        return T(*state->value);
                    } else {
                        return T(std::move(*state->value));
                    }
                }
            }
        };
        auto st = state_ ? state_ : std::make_shared<detail::TaskState<T>>();
        return Awaiter{{st}, st};
    }

    static Task FromException(std::exception_ptr error) {
        auto st = std::make_shared<detail::TaskState<T>>();
        st->Finish(detail::StatusOf(error), error, [] {});
        return Task(st);
    }

    std::shared_ptr<detail::TaskState<T>> state() const { return state_; }

private:
    std::shared_ptr<detail::TaskState<T>> state_;
};

namespace detail {

template <class T>
class TaskPromiseBase {
public:
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
    std::exception_ptr error;

    Task<T> get_return_object() { return Task<T>(state); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        template <class P>
        void await_suspend(std::coroutine_handle<P> h) noexcept {
            // The frame goes first; completion (and its continuations) runs on the caller's stack.
            auto st = std::move(h.promise().state);
            auto err = std::move(h.promise().error);
            h.destroy();
            if (err) {
                st->Finish(StatusOf(err), err, [] {});
            } else {
                st->Finish(TaskStatus::Succeeded, nullptr, [] {});
            }
        }
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }
};

}  // namespace detail

template <class T>
class Task<T>::promise_type : public detail::TaskPromiseBase<T> {
public:
    template <class U>
    void return_value(U&& value) {
        this->state->value.emplace(std::forward<U>(value));
    }
};

template <>
class Task<void>::promise_type : public detail::TaskPromiseBase<void> {
public:
    void return_void() noexcept {}
};

template <class T = void>
class CompletionSource {
public:
    CompletionSource() : state_(std::make_shared<detail::TaskState<T>>()) {}
    Task<T> task() const { return Task<T>(state_); }
    bool IsCompleted() const { return state_->done(); }

    template <class U = T>
        requires(!std::is_void_v<T>)
    bool TrySetResult(U&& value) const {
        return state_->Finish(TaskStatus::Succeeded, nullptr,
                              [&] { state_->value.emplace(std::forward<U>(value)); });
    }
    bool TrySetResult() const
        requires std::is_void_v<T>
    {
        return state_->Finish(TaskStatus::Succeeded, nullptr, [] {});
    }
    bool TrySetException(std::exception_ptr error) const {
        if (!error) error = std::make_exception_ptr(std::runtime_error("unknown task failure"));
        return state_->Finish(detail::StatusOf(error), error, [] {});
    }
    bool TrySetCanceled() const {
        return state_->Finish(TaskStatus::Canceled, std::make_exception_ptr(OperationCanceledError()), [] {});
    }

private:
    std::shared_ptr<detail::TaskState<T>> state_;
};

template <class T>
Task<std::decay_t<T>> FromResult(T&& value) {
    CompletionSource<std::decay_t<T>> cs;
    cs.TrySetResult(std::forward<T>(value));
    return cs.task();
}
inline Task<void> CompletedTask() {
    CompletionSource<void> cs;
    cs.TrySetResult();
    return cs.task();
}

// One frame: resumes in the next frame's routine phase.
struct YieldAwaitable {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
inline YieldAwaitable Yield() { return {}; }
Task<void> NextFrameTask();

// Seconds of game time (or real time), resuming in a routine phase like WaitForSeconds.
struct DelayAwaitable {
    float seconds;
    bool realtime;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
inline DelayAwaitable Delay(float seconds, bool realtime = false) { return {seconds, realtime}; }

// Checks pred once per frame in the routine phase; completes when it is true.
Task<void> WaitUntilTask(std::function<bool()> pred);

// Completes when the operation is done (inside its completion).
Task<void> ToTask(std::shared_ptr<AsyncOperation> op);

template <class Op>
    requires std::derived_from<Op, AsyncOperation>
auto operator co_await(std::shared_ptr<Op> op) {
    struct Awaiter {
        std::shared_ptr<Op> op;
        bool await_ready() const noexcept { return !op || op->isDone(); }
        void await_suspend(std::coroutine_handle<> h) const {
            auto token = detail::SuspendTaskFrame(h);
            op->AddCompleted([token](AsyncOperation&) { detail::ResumeTaskFrame(token); });
        }
        std::shared_ptr<Op> await_resume() const noexcept { return op; }
    };
    return Awaiter{std::move(op)};
}

// Completes when every task has; faults with the first failure as soon as one fails (the others
// still run and are counted as observed). Results keep the input order. Empty (default) tasks count
// as done in the void form and fault the valued form.
Task<void> WhenAll(std::vector<Task<void>> tasks);

template <class T>
    requires(!std::is_void_v<T>)
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
    CompletionSource<std::vector<T>> cs;
    if (tasks.empty()) {
        cs.TrySetResult(std::vector<T>{});
        return cs.task();
    }
    for (auto& t : tasks) {
        if (!t.valid()) {
            cs.TrySetException(std::make_exception_ptr(std::logic_error("WhenAll: an empty task has no result")));
            return cs.task();
        }
    }
    auto remaining = std::make_shared<size_t>(tasks.size());
    auto all = std::make_shared<std::vector<Task<T>>>(tasks);
    for (auto& t : tasks) {
        auto st = t.state();
        st->AddContinuation([cs, remaining, all, st] {
            st->MarkObserved();
            if (st->error()) {
                cs.TrySetException(st->error());
            }
            if (--*remaining == 0 && !cs.IsCompleted()) {
                std::vector<T> out;
                out.reserve(all->size());
                for (auto& each : *all) out.push_back(*each.state()->value);
                cs.TrySetResult(std::move(out));
            }
        });
    }
    return cs.task();
}

template <class... Ts>
Task<void> WhenAll(Task<Ts>... tasks) {
    std::vector<Task<void>> list;
    (list.push_back([](Task<Ts> t) -> Task<void> { co_await t; }(tasks)), ...);
    return WhenAll(std::move(list));
}

}  // namespace engine
