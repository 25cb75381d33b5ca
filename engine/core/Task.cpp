// Task: the registry of suspended task coroutines, the unobserved-exception sink, and the
// player-loop awaitables (Yield, Delay, WaitUntilTask, WhenAll).
#include "engine/core/Task.h"

#include <string>
#include <unordered_map>

#include "engine/core/Guard.h"
#include "engine/core/detail/PlayerState.h"

namespace engine {
namespace {
std::mutex g_sinkMutex;
std::function<void(std::exception_ptr)> g_sink;

std::mutex g_framesMutex;
std::unordered_map<detail::FrameToken*, std::shared_ptr<detail::FrameToken>> g_frames;

// The unobserved-failure sink stays a sink of its own (a handler can replace it): a failure
// nobody awaited is logged here, after the task has ended, not at a call boundary.
void DefaultSink(std::exception_ptr e) { LogFailure("Unobserved task exception", e); }
}  // namespace

void SetUnobservedTaskExceptionHandler(std::function<void(std::exception_ptr)> handler) {
    std::lock_guard lock(g_sinkMutex);
    g_sink = std::move(handler);
}

namespace detail {

void ReportUnobservedTaskException(std::exception_ptr error) {
    if (!error) return;
    std::function<void(std::exception_ptr)> sink;
    {
        std::lock_guard lock(g_sinkMutex);
        sink = g_sink;
    }
    try {
        if (sink) {
            sink(error);
        } else {
            DefaultSink(error);
        }
    } catch (...) {
        // A sink that throws must not take the completing call down with it. Not logged: the
        // handler is the game's own reporting path, and what it throws has nowhere better to go.
    }
}

std::shared_ptr<FrameToken> SuspendTaskFrame(std::coroutine_handle<> handle) {
    auto token = std::make_shared<FrameToken>();
    token->handle = handle;
    std::lock_guard lock(g_framesMutex);
    g_frames.emplace(token.get(), token);
    return token;
}

void ResumeTaskFrame(const std::shared_ptr<FrameToken>& token) {
    {
        std::lock_guard lock(g_framesMutex);
        if (!token || !token->alive) return;
        token->alive = false;
        g_frames.erase(token.get());
    }
    token->handle.resume();
}

void DestroySuspendedTaskFrames() {
    for (;;) {
        std::unordered_map<FrameToken*, std::shared_ptr<FrameToken>> frames;
        {
            std::lock_guard lock(g_framesMutex);
            frames.swap(g_frames);
        }
        if (frames.empty()) return;
        for (auto& [raw, token] : frames) token->alive = false;
        for (auto& [raw, token] : frames) token->handle.destroy();
    }
}

size_t SuspendedTaskFrameCount() {
    std::lock_guard lock(g_framesMutex);
    return g_frames.size();
}

void ScheduleTaskWait(Wait wait, std::shared_ptr<FrameToken> token) {
    State().routines.AddCallbackWait(std::move(wait), [token] { ResumeTaskFrame(token); });
}

}  // namespace detail

void YieldAwaitable::await_suspend(std::coroutine_handle<> h) const {
    detail::ScheduleTaskWait(detail::MakeWait(detail::WaitKind::NextFrame), detail::SuspendTaskFrame(h));
}

void DelayAwaitable::await_suspend(std::coroutine_handle<> h) const {
    detail::ScheduleTaskWait(detail::MakeSecondsWait(seconds, realtime), detail::SuspendTaskFrame(h));
}

Task<void> NextFrameTask() { co_await Yield(); }

Task<void> WaitUntilTask(std::function<bool()> pred) {
    CompletionSource<void> cs;
    auto wait = detail::MakeWait(detail::WaitKind::Until);
    wait.until = pred;
    detail::State().routines.AddCallbackWait(std::move(wait), [cs] { cs.TrySetResult(); });
    return cs.task();
}

Task<void> ToTask(std::shared_ptr<AsyncOperation> op) {
    CompletionSource<void> cs;
    if (!op) {
        cs.TrySetResult();
        return cs.task();
    }
    op->AddCompleted([cs](AsyncOperation&) { cs.TrySetResult(); });
    return cs.task();
}

Task<void> WhenAll(std::vector<Task<void>> tasks) {
    CompletionSource<void> cs;
    auto remaining = std::make_shared<size_t>(tasks.size());
    if (tasks.empty()) {
        cs.TrySetResult();
        return cs.task();
    }
    for (auto& t : tasks) {
        auto st = t.state();
        if (!st) {
            if (--*remaining == 0) cs.TrySetResult();
            continue;
        }
        st->AddContinuation([cs, remaining, st] {
            st->MarkObserved();
            if (st->error()) cs.TrySetException(st->error());
            if (--*remaining == 0) cs.TrySetResult();
        });
    }
    return cs.task();
}

}  // namespace engine
