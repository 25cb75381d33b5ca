// AsyncOperation: the base of every operation that finishes over several frames (scene loads, and
// later web requests and bundle loads). Carries isDone, progress (0..1), a priority and the
// allowSceneActivation switch, and completion callbacks that run inside the completing call (or at
// once when added to a finished operation). Held by std::shared_ptr; frame routines and tasks await
// it (`co_await op`). Main thread only. Does not drive itself: the owner calls SetProgress/Complete.
#pragma once

#include <functional>
#include <map>
#include <memory>

namespace engine {

class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
public:
    using CompletedCallback = std::function<void(AsyncOperation&)>;

    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;
    virtual ~AsyncOperation() = default;

    bool isDone() const { return done_; }
    float progress() const { return progress_; }
    int priority() const { return priority_; }
    void SetPriority(int priority) { priority_ = priority; }
    bool allowSceneActivation() const { return allowSceneActivation_; }
    virtual void SetAllowSceneActivation(bool allow) { allowSceneActivation_ = allow; }

    // Returns an id for RemoveCompleted; runs the callback at once (and returns 0) when already done.
    int AddCompleted(CompletedCallback callback);
    void RemoveCompleted(int id);

protected:
    void SetProgress(float progress);
    // Marks the operation done (progress 1) and runs the completion callbacks once, in order.
    void Complete();

private:
    bool done_ = false;
    float progress_ = 0;
    int priority_ = 0;
    bool allowSceneActivation_ = true;
    int nextId_ = 1;
    std::map<int, CompletedCallback> completed_;
};

// An operation finished by hand: tests, and adapters that wrap some other completion.
class ManualOperation : public AsyncOperation {
public:
    using AsyncOperation::Complete;
    using AsyncOperation::SetProgress;
};

}  // namespace engine
