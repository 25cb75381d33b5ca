// MainThreadDispatcher: a locked queue of actions with blocking sends that shut-down releases.
#include "engine/core/MainThreadDispatcher.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Guard.h"

namespace engine {
namespace {

struct SendState {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    bool ran = false;
};

struct Item {
    std::function<void()> action;
    std::shared_ptr<SendState> send;
};

std::mutex g_mutex;
std::deque<Item> g_queue;
bool g_shutDown = false;

void Finish(const std::shared_ptr<SendState>& s, bool ran) {
    if (!s) return;
    {
        std::lock_guard lock(s->mutex);
        s->done = true;
        s->ran = ran;
    }
    s->cv.notify_all();
}

void RunGuarded(const std::function<void()>& action) {
    if (action) Guarded("Main-thread action", action);
}

}  // namespace

bool MainThreadDispatcher::Post(std::function<void()> action) {
    std::lock_guard lock(g_mutex);
    if (g_shutDown) return false;
    g_queue.push_back({std::move(action), nullptr});
    return true;
}

bool MainThreadDispatcher::Send(std::function<void()> action) {
    if (Application::IsMainThread()) {
        // Blocking on ourselves would never return.
        RunGuarded(action);
        return true;
    }
    auto state = std::make_shared<SendState>();
    {
        std::lock_guard lock(g_mutex);
        if (g_shutDown) return false;
        g_queue.push_back({std::move(action), state});
    }
    std::unique_lock lock(state->mutex);
    state->cv.wait(lock, [&] { return state->done; });
    return state->ran;
}

size_t MainThreadDispatcher::Drain() {
    std::deque<Item> batch;
    {
        std::lock_guard lock(g_mutex);
        batch.swap(g_queue);
    }
    size_t n = 0;
    for (auto& item : batch) {
        RunGuarded(item.action);
        Finish(item.send, true);
        ++n;
    }
    return n;
}

size_t MainThreadDispatcher::pendingCount() {
    std::lock_guard lock(g_mutex);
    return g_queue.size();
}

void MainThreadDispatcher::Shutdown() {
    std::deque<Item> dropped;
    {
        std::lock_guard lock(g_mutex);
        g_shutDown = true;
        dropped.swap(g_queue);
    }
    for (auto& item : dropped) Finish(item.send, false);
}

void MainThreadDispatcher::Restart() {
    std::lock_guard lock(g_mutex);
    g_shutDown = false;
}

bool MainThreadDispatcher::isShutDown() {
    std::lock_guard lock(g_mutex);
    return g_shutDown;
}

}  // namespace engine
