// MainThreadDispatcher: hands work from any thread to the main thread. Post queues an action; the
// player drains the queue once per frame (Player.h, phase 3), running the actions posted before the
// drain began (actions they post wait for the next frame). Send posts and blocks the calling worker
// until the main thread has run the action; it returns false instead when the dispatcher shuts down
// (Player::Shutdown / Player::Reset) before the action ran, so a worker is never left hanging.
// Send from the main thread runs the action at once. An exception thrown by an action is logged via
// Debug::LogException (Send still returns true: the action ran). Not a thread pool.
#pragma once

#include <cstddef>
#include <functional>

namespace engine {

class MainThreadDispatcher {
public:
    // Any thread. False (action dropped) after shut-down.
    static bool Post(std::function<void()> action);
    // Any thread; see above.
    static bool Send(std::function<void()> action);
    // Main thread: runs what was queued; returns how many actions ran.
    static size_t Drain();
    static size_t pendingCount();
    // Releases every blocked Send (false), drops the queue, refuses new work until Restart.
    static void Shutdown();
    static void Restart();
    static bool isShutDown();
};

}  // namespace engine
