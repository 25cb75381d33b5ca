// Loom: hands actions from any thread to the main thread (at once, or after a delay in game
// seconds) and runs actions in the background with at most maxThreads (8) running at once.
//
// Dispatch (the component's Update, main thread): the immediate queue first, then every delayed
// action that is due, each list moved out under its lock and run outside it. An action that throws
// is logged ("Loom action error ...") and the rest of that frame's actions still run.
// RunAsync blocks its caller in 1 ms sleeps while maxThreads actions are running (do not call it
// from the main thread with long actions); it posts nothing back: a background action that needs
// the main thread queues a follow-up with QueueOnMainThread. A background action's error is
// swallowed and the running count still drops.
// The dispatcher is created once per process on the main thread (Initialize, or the first use).
// Once it is disabled, queued-for-main-thread actions are dropped with a warning, not silently.
// A delayed action queued from a worker thread gets its due time on the main thread, at the first
// dispatch after it was queued (game time can only be read there).
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/core/Object.h"

namespace angler {

class Loom : public engine::Component {
public:
    using Action = std::function<void()>;

    static inline std::atomic<int32_t> maxThreads{8};
    static inline std::atomic<int32_t> numThreads{0};

    static void Initialize();
    // Initialize, then the dispatcher (null when it could not be made or was disabled).
    static engine::Ref<Loom> Current();
    static void QueueOnMainThread(Action action);
    static void QueueOnMainThread(Action action, float seconds);
    static void RunAsync(Action action);

    // Queued work (tests and diagnostics).
    static size_t QueuedCount();
    static size_t DelayedCount();
    // Forgets the dispatcher and lets Initialize make a new one (test isolation after Player::Reset).
    static void ResetForTests();

    void Update() override;
    void OnDisable() override;

private:
    struct DelayedQueueItem {
        float time = 0;
        bool timeKnown = true;  // false: queued off the main thread, time holds the delay
        Action action;
    };
    static void RunGuarded(const Action& action);

    static inline std::atomic<bool> initialized_{false};
    static inline std::atomic<bool> alive_{false};  // a dispatcher exists and is enabled
    static inline engine::Ref<Loom> current_;

    std::vector<Action> currentActions_;
    std::vector<DelayedQueueItem> currentDelayed_;
};

}  // namespace angler
