// SpinLock: a lock for critical sections of a few instructions (queue push, queue swap) that many
// threads hit at once. Spins briefly, then yields, so a storm of writers does not turn into a
// convoy of sleeping threads. Lockable, for std::lock_guard. Internal to foundation/log.
#pragma once

#include <atomic>
#include <thread>

namespace angler::logdetail {

class SpinLock {
public:
    void lock() noexcept {
        for (int spins = 0; flag_.exchange(true, std::memory_order_acquire); ++spins) {
            while (flag_.load(std::memory_order_relaxed)) {
                if (++spins > 64) {
                    std::this_thread::yield();
                } else {
#if defined(__x86_64__) || defined(__i386__)
                    __builtin_ia32_pause();
#endif
                }
            }
        }
    }
    bool try_lock() noexcept { return !flag_.exchange(true, std::memory_order_acquire); }
    void unlock() noexcept { flag_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> flag_{false};
};

}  // namespace angler::logdetail
