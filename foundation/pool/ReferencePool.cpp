#include "foundation/pool/ReferencePool.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>
#include <unordered_map>

namespace angler {
namespace {

struct Registry {
    std::mutex mutex;
    // Insertion order is the enumeration order of GetAllReferencePoolInfos.
    // Shared: an operation that found a collection keeps it alive even if ClearAll runs meanwhile.
    std::vector<std::shared_ptr<ReferencePool::ReferenceCollection>> collections;
    std::unordered_map<const Type*, std::shared_ptr<ReferencePool::ReferenceCollection>> byType;
    // Release's road from an object's dynamic type to its collection without the type registry's
    // lock and name hash: keyed by the type_info object itself (one per type in this program).
    std::unordered_map<const std::type_info*, std::shared_ptr<ReferencePool::ReferenceCollection>> byTypeInfo;
    std::atomic<int> count{0};
};

Registry& R() {
    static Registry r;
    return r;
}

std::atomic<bool> g_strict{false};

void RequireType(const Type* type) {
    if (type == nullptr) throw std::invalid_argument("Value cannot be null. (Parameter 'referenceType')");
}

}  // namespace

int ReferencePool::Count() { return R().count.load(); }
bool ReferencePool::EnableStrictCheck() { return g_strict.load(); }
void ReferencePool::SetEnableStrictCheck(bool value) { g_strict.store(value); }

void ReferencePool::CheckType(const Type* type) {
    if (!type->IsReference())
        throw std::invalid_argument("Reference type '" + type->FullName() + "' is invalid.");
    if (!type->CanCreateReference())
        throw std::invalid_argument("Reference type '" + type->FullName() + "' is not a non-abstract class type.");
}

std::shared_ptr<ReferencePool::ReferenceCollection> ReferencePool::Find(const Type* type) {
    RequireType(type);
    auto& r = R();
    std::lock_guard lock(r.mutex);
    auto it = r.byType.find(type);
    if (it != r.byType.end()) return it->second;
    auto c = std::make_shared<ReferenceCollection>(type);
    r.collections.push_back(c);
    r.byType.emplace(type, c);
    r.count.store(static_cast<int>(r.collections.size()));
    return c;
}

ReferencePool::ReferenceCollection& ReferencePool::GetCollection(const Type* type) { return *Find(type); }

std::vector<ReferencePoolInfo> ReferencePool::GetAllReferencePoolInfos() {
    auto& r = R();
    std::lock_guard lock(r.mutex);
    std::vector<ReferencePoolInfo> infos;
    infos.reserve(r.collections.size());
    for (auto& c : r.collections) {
        infos.push_back({c->ReferenceType(), c->UnusedReferenceCount(), c->UsingReferenceCount(),
                         c->AcquireReferenceCount(), c->ReleaseReferenceCount(), c->AddReferenceCount(),
                         c->RemoveReferenceCount()});
    }
    return infos;
}

void ReferencePool::ClearAll() {
    auto& r = R();
    std::vector<std::shared_ptr<ReferenceCollection>> dropped;
    {
        std::lock_guard lock(r.mutex);
        for (auto& c : r.collections) c->RemoveAll();
        dropped.swap(r.collections);
        r.byType.clear();
        r.byTypeInfo.clear();
        r.count.store(0);
    }
    // Collections are freed outside the registry lock; idle objects were already dropped.
}

std::shared_ptr<IReference> ReferencePool::Acquire(const Type* referenceType) {
    RequireType(referenceType);
    if (EnableStrictCheck()) CheckType(referenceType);
    return Find(referenceType)->Acquire();
}

void ReferencePool::Release(std::shared_ptr<IReference> reference) {
    if (!reference) throw std::invalid_argument("Value cannot be null. (Parameter 'reference')");
    const std::type_info& info = typeid(*reference);
    std::shared_ptr<ReferenceCollection> collection;
    {
        auto& r = R();
        std::lock_guard lock(r.mutex);
        auto it = r.byTypeInfo.find(&info);
        if (it != r.byTypeInfo.end()) collection = it->second;
    }
    if (!collection) {
        collection = Find(&Type::Of(*reference));
        auto& r = R();
        std::lock_guard lock(r.mutex);
        // Only while that collection is still the registered one (a ClearAll may have run between).
        auto it = r.byType.find(collection->ReferenceType());
        if (it != r.byType.end() && it->second == collection) r.byTypeInfo.emplace(&info, collection);
    }
    collection->Release(std::move(reference));
}

void ReferencePool::Add(const Type* type, int count, bool) {
    RequireType(type);
    if (EnableStrictCheck()) CheckType(type);
    Find(type)->Add(count);
}

void ReferencePool::Remove(const Type* type, int count, bool) {
    RequireType(type);
    if (EnableStrictCheck()) CheckType(type);
    Find(type)->Remove(count);
}

void ReferencePool::RemoveAll(const Type* type, bool) {
    RequireType(type);
    if (EnableStrictCheck()) CheckType(type);
    Find(type)->RemoveAll();
}

std::shared_ptr<IReference> ReferencePool::ReferenceCollection::Acquire() {
    m_UsingReferenceCount.fetch_add(1);
    m_AcquireReferenceCount.fetch_add(1);
    {
        std::lock_guard lock(mutex_);
        if (!m_References.empty()) {
            std::shared_ptr<IReference> r = m_References.PopFront();
            unused_.store(static_cast<int32_t>(m_References.size()));
            return r;
        }
    }
    m_AddReferenceCount.fetch_add(1);
    return m_ReferenceType->CreateReference();
}

void ReferencePool::ReferenceCollection::Release(std::shared_ptr<IReference> reference) {
    const bool strict = ReferencePool::EnableStrictCheck();
    if (strict) {
        // The check and the claim are one critical section: of two threads releasing one object,
        // the later one finds it queued or still being cleared, and is refused.
        std::lock_guard lock(mutex_);
        if (m_References.Holds(reference) ||
            std::find(releasing_.begin(), releasing_.end(), reference.get()) != releasing_.end())
            throw std::logic_error("The reference has been released.");
        releasing_.push_back(reference.get());
    }
    auto unclaim = [&] {
        if (strict) releasing_.erase(std::find(releasing_.begin(), releasing_.end(), reference.get()));
    };
    try {
        reference->Clear();  // may throw: then nothing is queued and no counter moves
    } catch (...) {
        std::lock_guard lock(mutex_);
        unclaim();
        throw;
    }
    {
        std::lock_guard lock(mutex_);
        unclaim();
        m_References.PushBack(std::move(reference));
        unused_.store(static_cast<int32_t>(m_References.size()));
    }
    m_ReleaseReferenceCount.fetch_add(1);
    m_UsingReferenceCount.fetch_sub(1);
}

void ReferencePool::ReferenceCollection::Add(int count) {
    std::lock_guard lock(mutex_);
    m_AddReferenceCount.fetch_add(count);
    for (int i = 0; i < count; ++i) {
        m_References.PushBack(m_ReferenceType->CreateReference());
        unused_.store(static_cast<int32_t>(m_References.size()));
    }
}

void ReferencePool::ReferenceCollection::Remove(int count) {
    std::lock_guard lock(mutex_);
    int n = std::min<int>(count, static_cast<int>(m_References.size()));
    m_RemoveReferenceCount.fetch_add(n);
    for (int i = 0; i < n; ++i) m_References.PopFront();
    unused_.store(static_cast<int32_t>(m_References.size()));
}

void ReferencePool::ReferenceCollection::RemoveAll() {
    std::lock_guard lock(mutex_);
    m_RemoveReferenceCount.fetch_add(static_cast<int32_t>(m_References.size()));
    m_References.Clear();
    unused_.store(0);
}

std::shared_ptr<IReference> ReferencePool::ReferenceCollection::Queue::PopFront() {
    std::shared_ptr<IReference> r = std::move(slots_[head_]);
    head_ = (head_ + 1) % slots_.size();
    --size_;
    return r;
}

void ReferencePool::ReferenceCollection::Queue::PushBack(std::shared_ptr<IReference> reference) {
    if (size_ == slots_.size()) {
        // Full: lay the ring out again from its head into twice the slots.
        std::vector<std::shared_ptr<IReference>> grown(std::max<size_t>(8, slots_.size() * 2));
        for (size_t i = 0; i < size_; ++i) grown[i] = std::move(slots_[(head_ + i) % slots_.size()]);
        slots_.swap(grown);
        head_ = 0;
    }
    slots_[(head_ + size_) % slots_.size()] = std::move(reference);
    ++size_;
}

bool ReferencePool::ReferenceCollection::Queue::Holds(const std::shared_ptr<IReference>& reference) const {
    for (size_t i = 0; i < size_; ++i)
        if (slots_[(head_ + i) % slots_.size()] == reference) return true;
    return false;
}

void ReferencePool::ReferenceCollection::Queue::Clear() {
    // Idle objects go now; the slots stay for the next warm-up.
    for (size_t i = 0; i < size_; ++i) slots_[(head_ + i) % slots_.size()].reset();
    head_ = 0;
    size_ = 0;
}

}  // namespace angler
