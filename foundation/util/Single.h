// Single<T>: a process-wide instance of T created on first use. Creation is safe across threads
// (checked once without the lock through an atomic pointer, then again under the per-T lock) and
// runs T's no-argument constructor at most once per life; a constructor that throws leaves the
// instance missing and the next call tries again. OnDispose forgets the instance so the next
// Instance() creates a new one. A forgotten instance is kept alive until process exit rather than
// deleted, so a pointer someone still holds never dangles.
//
// Use: class Foo : public Single<Foo> { ... };   Foo* foo = Foo::Instance();
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace angler {

template <class T>
class Single {
public:
    static T* Instance() {
        T* p = instance_.load(std::memory_order_acquire);
        if (p != nullptr) return p;
        std::lock_guard lock(Padlock());
        p = instance_.load(std::memory_order_relaxed);
        if (p == nullptr) {
            auto created = std::unique_ptr<T>(new T());
            p = created.get();
            Owned().push_back(std::move(created));
            instance_.store(p, std::memory_order_release);
        }
        return p;
    }

    // True when an instance exists (does not create one).
    static bool HasInstance() { return instance_.load(std::memory_order_acquire) != nullptr; }

    virtual void OnDispose() { instance_.store(nullptr, std::memory_order_release); }

    virtual ~Single() = default;

protected:
    Single() = default;

private:
    static std::mutex& Padlock() {
        static std::mutex m;
        return m;
    }
    // Every instance ever created (guarded by Padlock); freed at exit.
    static std::vector<std::unique_ptr<T>>& Owned() {
        static std::vector<std::unique_ptr<T>> owned;
        return owned;
    }

    static inline std::atomic<T*> instance_{nullptr};
};

}  // namespace angler
