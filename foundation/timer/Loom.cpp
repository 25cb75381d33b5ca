#include "foundation/timer/Loom.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <string>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "foundation/timer/TimerLog.h"

namespace angler {
namespace {

// The queues are process-wide (any thread enqueues before or after the component exists).
struct Queues {
    std::mutex actionsLock;
    std::vector<Loom::Action> actions;
    std::mutex delayedLock;
    struct Item {
        float time;
        bool timeKnown;
        Loom::Action action;
    };
    std::vector<Item> delayed;
};

Queues& Q() {
    static Queues q;
    return q;
}

// A small growing pool for RunAsync: a worker per action that runs at once, kept for reuse.
class Pool {
public:
    void Submit(std::function<void()> job) {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (idle_ == 0) workers_.emplace_back([this] { Work(); });
        else cv_.notify_one();
    }
    ~Pool() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        cv_.notify_all();
        for (auto& w : workers_) w.join();
    }

private:
    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            cv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            --idle_;
            if (jobs_.empty()) return;  // stopping
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> workers_;
    int idle_ = 0;
    bool stop_ = false;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

void Loom::Initialize() {
    if (initialized_.load() || !engine::Application::isPlaying()) return;
    // Scene objects are made on the main thread only; a worker's first call waits for the main
    // thread to initialise (its action is then dropped with a warning).
    if (!engine::Application::IsMainThread()) return;
    initialized_.store(true);
    auto go = engine::GameObject::Create("Loom");
    current_ = go->AddComponent<Loom>();
    alive_.store(static_cast<bool>(current_));
    engine::Object::DontDestroyOnLoad(go);
}

engine::Ref<Loom> Loom::Current() {
    Initialize();
    return current_;
}

void Loom::QueueOnMainThread(Action action) { QueueOnMainThread(std::move(action), 0); }

void Loom::QueueOnMainThread(Action action, float seconds) {
    const bool mainThread = engine::Application::IsMainThread();
    bool hasCurrent;
    if (mainThread) {
        hasCurrent = static_cast<bool>(Current());
    } else {
        // Off the main thread only the flag is read; the component itself is main-thread state.
        hasCurrent = alive_.load();
    }
    if (!hasCurrent) {
        detail::TimerWarn("Loom: no dispatcher (not initialised or disabled); action dropped");
        return;
    }
    auto& q = Q();
    if (seconds == 0) {
        std::lock_guard lock(q.actionsLock);
        q.actions.push_back(std::move(action));
        return;
    }
    std::lock_guard lock(q.delayedLock);
    if (mainThread) q.delayed.push_back({engine::Time::time() + seconds, true, std::move(action)});
    else q.delayed.push_back({seconds, false, std::move(action)});
}

void Loom::RunAsync(Action action) {
    Initialize();
    // One admission step: take a place only while fewer than maxThreads are taken.
    for (;;) {
        int32_t n = numThreads.load();
        if (n < maxThreads.load() && numThreads.compare_exchange_weak(n, n + 1)) break;
        if (n >= maxThreads.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ThePool().Submit([action = std::move(action)] {
        try {
            if (action) action();
        } catch (...) {
        }
        numThreads.fetch_sub(1);
    });
}

size_t Loom::QueuedCount() {
    std::lock_guard lock(Q().actionsLock);
    return Q().actions.size();
}

size_t Loom::DelayedCount() {
    std::lock_guard lock(Q().delayedLock);
    return Q().delayed.size();
}

void Loom::ResetForTests() {
    initialized_.store(false);
    alive_.store(false);
    current_ = {};
    {
        std::lock_guard lock(Q().actionsLock);
        Q().actions.clear();
    }
    std::lock_guard lock(Q().delayedLock);
    Q().delayed.clear();
}

void Loom::RunGuarded(const Action& action) {
    if (!action) return;
    try {
        action();
    } catch (const std::exception& e) {
        detail::TimerError(std::string("Loom action error ") + e.what());
    } catch (...) {
        detail::TimerError("Loom action error (unknown exception)");
    }
}

void Loom::Update() {
    auto& q = Q();
    {
        std::lock_guard lock(q.actionsLock);
        currentActions_.clear();
        currentActions_.swap(q.actions);
    }
    for (auto& a : currentActions_) RunGuarded(a);
    currentActions_.clear();

    const float now = engine::Time::time();
    {
        std::lock_guard lock(q.delayedLock);
        currentDelayed_.clear();
        size_t keep = 0;
        for (size_t i = 0; i < q.delayed.size(); ++i) {
            auto& item = q.delayed[i];
            if (!item.timeKnown) {
                item.time = now + item.time;
                item.timeKnown = true;
            }
            if (item.time <= now) currentDelayed_.push_back({item.time, true, std::move(item.action)});
            else q.delayed[keep++] = std::move(item);
        }
        q.delayed.resize(keep);
    }
    for (auto& d : currentDelayed_) RunGuarded(d.action);
    currentDelayed_.clear();
}

void Loom::OnDisable() {
    if (current_.get() == this) {
        current_ = {};
        alive_.store(false);
    }
}

}  // namespace angler
