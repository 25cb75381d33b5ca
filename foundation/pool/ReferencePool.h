// ReferencePool: process-wide recycling of small objects by exact run-time type, so per-frame work
// (tasks, events, download records) stops allocating once the queues are warm. Release calls the
// object's Clear() and queues it; Acquire hands out the oldest idle object of the type or a new one.
// Objects are shared_ptr<IReference>: an object that is out when ClearAll runs simply stays with its
// user. Every by-type operation has a typed form (template) and a run-time form (const Type*, the
// one scripts use). Any thread; one registry lock and one lock per type, creation and Clear() run
// outside both. Once a type's queue has held its most idle objects, an acquire/release round trip
// allocates nothing. No logging.
//
// EnableStrictCheck (off by default): by-type operations refuse a type that is not a concrete
// IReference class (std::invalid_argument), typed forms refuse a mismatching type, and Release
// refuses an object that already waits in its queue or is being released by another thread (a
// double release) with std::logic_error.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/binary/Assembly.h"
#include "foundation/pool/IReference.h"

namespace angler {

struct ReferencePoolInfo {
    const Type* type = nullptr;
    int32_t UnusedReferenceCount = 0;
    int32_t UsingReferenceCount = 0;
    int32_t AcquireReferenceCount = 0;
    int32_t ReleaseReferenceCount = 0;
    int32_t AddReferenceCount = 0;
    int32_t RemoveReferenceCount = 0;
};

class ReferencePool {
public:
    class ReferenceCollection;

    static int Count();
    static bool EnableStrictCheck();
    static void SetEnableStrictCheck(bool value);
    static std::vector<ReferencePoolInfo> GetAllReferencePoolInfos();
    static void ClearAll();

    template <class T>
    static std::shared_ptr<T> Acquire();
    static std::shared_ptr<IReference> Acquire(const Type* referenceType);

    static void Release(std::shared_ptr<IReference> reference);

    template <class T>
    static void Add(int count) { Add(&Type::Get<T>(), count, true); }
    static void Add(const Type* referenceType, int count) { Add(referenceType, count, false); }
    template <class T>
    static void Remove(int count) { Remove(&Type::Get<T>(), count, true); }
    static void Remove(const Type* referenceType, int count) { Remove(referenceType, count, false); }
    template <class T>
    static void RemoveAll() { RemoveAll(&Type::Get<T>(), true); }
    static void RemoveAll(const Type* referenceType) { RemoveAll(referenceType, false); }

    // One type's collection (for diagnostics and tests); created when missing. The reference is
    // valid until the next ClearAll; the pool's own operations hold their collection shared.
    static ReferenceCollection& GetCollection(const Type* referenceType);
    static std::shared_ptr<ReferenceCollection> Find(const Type* referenceType);

    class ReferenceCollection {
    public:
        explicit ReferenceCollection(const Type* type) : m_ReferenceType(type) {}

        const Type* ReferenceType() const { return m_ReferenceType; }
        int32_t UnusedReferenceCount() const { return unused_.load(); }
        int32_t UsingReferenceCount() const { return m_UsingReferenceCount.load(); }
        int32_t AcquireReferenceCount() const { return m_AcquireReferenceCount.load(); }
        int32_t ReleaseReferenceCount() const { return m_ReleaseReferenceCount.load(); }
        int32_t AddReferenceCount() const { return m_AddReferenceCount.load(); }
        int32_t RemoveReferenceCount() const { return m_RemoveReferenceCount.load(); }

        std::shared_ptr<IReference> Acquire();
        void Release(std::shared_ptr<IReference> reference);
        void Add(int count);
        void Remove(int count);
        void RemoveAll();

    private:
        // First in, first out over one ring of slots that only grows: once it has held the most
        // idle objects the type ever had, an acquire/release round trip allocates nothing (a
        // deque frees and refetches a block each time its front crosses one).
        class Queue {
        public:
            bool empty() const { return size_ == 0; }
            size_t size() const { return size_; }
            std::shared_ptr<IReference> PopFront();
            void PushBack(std::shared_ptr<IReference> reference);
            bool Holds(const std::shared_ptr<IReference>& reference) const;
            void Clear();

        private:
            std::vector<std::shared_ptr<IReference>> slots_;
            size_t head_ = 0;
            size_t size_ = 0;
        };

        std::mutex mutex_;
        Queue m_References;
        std::vector<const IReference*> releasing_;  // strict check: released, Clear() still running
        const Type* m_ReferenceType;
        std::atomic<int32_t> m_UsingReferenceCount{0};
        std::atomic<int32_t> m_AcquireReferenceCount{0};
        std::atomic<int32_t> m_ReleaseReferenceCount{0};
        std::atomic<int32_t> m_AddReferenceCount{0};
        std::atomic<int32_t> m_RemoveReferenceCount{0};
        std::atomic<int32_t> unused_{0};  // queue length, readable without the lock
    };

private:
    static void Add(const Type* type, int count, bool typed);
    static void Remove(const Type* type, int count, bool typed);
    static void RemoveAll(const Type* type, bool typed);
    static void CheckType(const Type* type);
};

template <class T>
std::shared_ptr<T> ReferencePool::Acquire() {
    static_assert(std::is_base_of_v<IReference, T>, "pooled types implement IReference");
    const Type* type = &Type::Get<T>();
    if (EnableStrictCheck()) CheckType(type);
    std::shared_ptr<IReference> r = Find(type)->Acquire();
    // The queue holds objects of exactly T, so the cast is exact.
    return std::static_pointer_cast<T>(std::move(r));
}

}  // namespace angler
