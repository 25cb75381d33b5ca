// AsyncOperationBase: the patch system's asynchronous operations (start-up of the update mode, later
// the server-list fetch and batch downloads). An operation is handed to OperationSystem, stepped once
// per frame, and finished there: Finish() forces Progress to 1, runs the completion callbacks in
// registration order and completes the awaitable task, all inside the scheduler step.
//
// IsDone is Succeed or Failed only: an operation in Abort is neither removed nor reported.
// Completion callbacks are removed by the id that AddCompleted returned (C++ has no delegate equality).
// Main thread only. Does not: time operations out (concrete operations do), drive itself.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Routine.h"
#include "engine/core/Task.h"

namespace angler {

enum class EOperationStatus : int32_t { None = 0, Succeed = 1, Failed = 2, Abort = 3 };

const char* ToString(EOperationStatus status);

class AsyncOperationBase : public std::enable_shared_from_this<AsyncOperationBase> {
public:
    using CompletedCallback = std::function<void(AsyncOperationBase&)>;

    AsyncOperationBase() = default;
    AsyncOperationBase(const AsyncOperationBase&) = delete;
    AsyncOperationBase& operator=(const AsyncOperationBase&) = delete;
    virtual ~AsyncOperationBase() = default;

    // Completed (add): a done operation calls the callback at once, keeps nothing and returns 0;
    // otherwise the callback is appended and its id (> 0) returned.
    int AddCompleted(CompletedCallback callback);
    // Completed (remove): drops the registration with that id; unknown ids do nothing.
    void RemoveCompleted(int id);
    size_t CompletedCount() const { return completed_.size(); }

    EOperationStatus Status = EOperationStatus::None;
    std::optional<std::string> Error;
    float Progress = 0.0f;

    bool IsDone() const { return Status == EOperationStatus::Succeed || Status == EOperationStatus::Failed; }

    // Completes when the operation finishes (already complete when asked after that).
    engine::Task<void> Task();

    // Progress 1, callbacks in order (the list is kept), then the task. Called by the scheduler.
    void Finish();

    // Frame-routine protocol: true while not done; Current is always empty; Reset does nothing.
    virtual bool MoveNext() { return !IsDone(); }
    virtual void Reset() {}
    // A wait for frame routines: co_await op->Wait().
    engine::WaitUntil Wait();

    // Called once when the scheduler takes the operation, then on every scheduler step.
    virtual void Start() = 0;
    virtual void Update() = 0;

private:
    std::map<int, CompletedCallback> completed_;  // ordered by id = registration order
    int nextId_ = 1;
    bool finished_ = false;
    std::optional<engine::CompletionSource<void>> source_;
};

// Start-up operations derive from this; the facade keeps its start-up operation under this type.
class InitializationOperation : public AsyncOperationBase {};

// Awaiting an operation inside a task: a null operation is std::invalid_argument naming "handle";
// a done operation gives a completed task; otherwise the task completes when Completed fires,
// faulted with the operation's Error when the status is Failed.
class AsyncOperationBaseExtensions {
public:
    static engine::Task<void> ToTask(const std::shared_ptr<AsyncOperationBase>& operation);
    static engine::Task<void> GetAwaiter(const std::shared_ptr<AsyncOperationBase>& operation) {
        return ToTask(operation);
    }
};

}  // namespace angler
