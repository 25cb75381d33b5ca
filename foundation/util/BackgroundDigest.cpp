// BackgroundDigest: per-stream ordered hand-over to a fixed set of digest threads.
#include "foundation/util/BackgroundDigest.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "foundation/util/MD5Helper.h"

namespace angler {

struct BackgroundDigest::State {
    std::mutex m;
    std::condition_variable cv;
    std::atomic<bool> cancelled{false};
    bool finishing = false;  // its Then runs
    size_t queued = 0;       // bytes handed over, not yet digested
    MD5Stream md5;           // its digest thread's only
};

namespace {

// Batch buffers go round between the producers and the digest threads instead of being freed on
// the thread that did not make them: a free across threads takes the maker's heap lock, which
// stalled the network thread.
class Buffers {
public:
    static constexpr size_t kKept = 32;  // idle buffers kept, kBatchBytes each
    std::vector<uint8_t> Take() {
        {
            std::lock_guard lock(m_);
            if (!idle_.empty()) {
                std::vector<uint8_t> b = std::move(idle_.back());
                idle_.pop_back();
                return b;
            }
        }
        std::vector<uint8_t> b;
        b.reserve(BackgroundDigest::kBatchBytes);
        return b;
    }
    void Give(std::vector<uint8_t> b) {
        if (b.capacity() != BackgroundDigest::kBatchBytes) return;
        b.clear();
        std::lock_guard lock(m_);
        if (idle_.size() < kKept) idle_.push_back(std::move(b));
    }

private:
    std::mutex m_;
    std::vector<std::vector<uint8_t>> idle_;
};

Buffers& BatchBuffers() {
    static auto* buffers = new Buffers();  // outlives the digest threads at exit
    return *buffers;
}

struct Item {
    std::shared_ptr<BackgroundDigest::State> state;
    std::vector<uint8_t> bytes;
    BackgroundDigest::Then then;  // set on the stream's last item
};

class Worker {
public:
    Worker() : thread_([this] { Run(); }) {}
    ~Worker() {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void Post(Item item) {
        {
            std::lock_guard lock(m_);
            queue_.push_back(std::move(item));
        }
        wake_.notify_one();
    }

private:
    void Run() {
        pthread_setname_np(pthread_self(), "angler-digest");
        std::unique_lock lock(m_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (stop_) return;  // what is left is dropped: the process is ending
            Item item = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            Digest(item);
            lock.lock();
        }
    }
    static void Digest(Item& item) {
        BackgroundDigest::State& s = *item.state;
        if (!s.cancelled.load(std::memory_order_acquire) && !item.bytes.empty()) s.md5.Update(item.bytes);
        {
            std::lock_guard lock(s.m);
            s.queued -= item.bytes.size();
        }
        s.cv.notify_all();
        BatchBuffers().Give(std::move(item.bytes));
        if (!item.then) return;
        {
            std::lock_guard lock(s.m);
            if (s.cancelled.load(std::memory_order_relaxed)) return;
            s.finishing = true;
        }
        item.then(s.md5.FinalHex());
        {
            std::lock_guard lock(s.m);
            s.finishing = false;
        }
        s.cv.notify_all();
    }

    std::mutex m_;
    std::condition_variable wake_;
    std::deque<Item> queue_;
    bool stop_ = false;
    std::thread thread_;
};

struct Pool {
    Pool() : workers(std::clamp<unsigned>(std::thread::hardware_concurrency() / 4, 1, 4)) {}
    std::vector<Worker> workers;
    std::atomic<size_t> next{0};
    Worker& Pick() { return workers[next.fetch_add(1, std::memory_order_relaxed) % workers.size()]; }
};

Pool& Workers() {
    static Pool pool;
    return pool;
}

}  // namespace

BackgroundDigest::BackgroundDigest() : state_(std::make_shared<State>()) {}

BackgroundDigest::~BackgroundDigest() {
    Cancel();
    BatchBuffers().Give(std::move(batch_));
}

void BackgroundDigest::Update(std::span<const uint8_t> bytes) {
    if (state_->cancelled.load(std::memory_order_relaxed)) return;
    while (!bytes.empty()) {
        if (batch_.capacity() < kBatchBytes) batch_ = BatchBuffers().Take();
        const size_t n = std::min(bytes.size(), kBatchBytes - batch_.size());
        batch_.insert(batch_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        bytes = bytes.subspan(n);
        if (batch_.size() >= kBatchBytes) Hand(std::move(batch_), nullptr);
    }
}

void BackgroundDigest::Finish(Then then) {
    Hand(std::move(batch_), std::move(then));
}

void BackgroundDigest::Cancel() {
    State& s = *state_;
    std::unique_lock lock(s.m);
    s.cancelled.store(true, std::memory_order_release);
    s.cv.notify_all();  // an Update waiting for room
    s.cv.wait(lock, [&] { return !s.finishing; });
}

void BackgroundDigest::Hand(std::vector<uint8_t> bytes, Then then) {
    batch_ = {};
    State& s = *state_;
    {
        std::unique_lock lock(s.m);
        s.cv.wait(lock, [&] { return s.cancelled.load(std::memory_order_relaxed) || s.queued < kMaxQueuedBytes; });
        if (s.cancelled.load(std::memory_order_relaxed)) {
            lock.unlock();
            BatchBuffers().Give(std::move(bytes));
            return;
        }
        s.queued += bytes.size();
    }
    // One stream stays on one worker, so its pieces are digested in order.
    if (!worker_) worker_ = &Workers().Pick();
    static_cast<Worker*>(worker_)->Post(Item{state_, std::move(bytes), std::move(then)});
}

}  // namespace angler
