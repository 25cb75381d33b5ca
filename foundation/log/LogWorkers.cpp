// LogWorkers: two threads over one queue; enough for parallel files without a thread per line.
#include "foundation/log/LogWorkers.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace angler::logdetail {

namespace {
thread_local bool t_onWorker = false;

class Pool {
public:
    explicit Pool(int threads) {
        for (int i = 0; i < threads; ++i) {
            threads_.emplace_back([this] { Run(); });
        }
    }
    ~Pool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            exitDeadline_ = std::chrono::steady_clock::now() + kExitDrainBound;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }

    void Post(std::function<void()> work) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(work));
            ++pending_;
        }
        wake_.notify_one();
    }

    void WaitIdle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return pending_ == 0; });
    }

private:
    void Run() {
        t_onWorker = true;
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) {
                if (stopping_) return;
                continue;
            }
            if (stopping_ && std::chrono::steady_clock::now() >= exitDeadline_) {
                // Past the exit bound: what has not started is dropped.
                pending_ -= queue_.size();
                queue_.clear();
                idle_.notify_all();
                return;
            }
            auto work = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            try {
                work();
            } catch (...) {
                // Work items report their own failures; nothing may escape a pool thread.
            }
            work = nullptr;
            lock.lock();
            if (--pending_ == 0) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    size_t pending_ = 0;
    bool stopping_ = false;
    std::chrono::steady_clock::time_point exitDeadline_{};
    std::vector<std::thread> threads_;
};

Pool& Instance() {
    static Pool pool(2);
    return pool;
}

struct Observer {
    std::mutex mutex;
    std::function<void(const std::string&)> observe;  // guarded by mutex
};
Observer& TheObserver() {
    static Observer* o = new Observer();  // read by the pool's exit drain, after other statics die
    return *o;
}
}  // namespace

void SetWriteObserver(std::function<void(const std::string& path)> observer) {
    Observer& o = TheObserver();
    std::lock_guard lock(o.mutex);
    o.observe = std::move(observer);
}

void ObserveWrite(const std::string& path) {
    std::function<void(const std::string&)> observe;
    {
        Observer& o = TheObserver();
        std::lock_guard lock(o.mutex);
        if (!o.observe) return;
        observe = o.observe;
    }
    observe(path);
}

void Post(std::function<void()> work) { Instance().Post(std::move(work)); }
void WaitIdle() { Instance().WaitIdle(); }
bool OnWorkerThread() { return t_onWorker; }

}  // namespace angler::logdetail
