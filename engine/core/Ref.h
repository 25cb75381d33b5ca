// Ref<T>: the handle through which everything keeps an engine object. It is a slot index plus a
// generation into the process-wide object table; once the object is destroyed the slot's generation
// moves on and every Ref to it reads as null. Cheap to copy (8 bytes), comparable, hashable, and
// resolvable to T* (null when dead) and to the object's instance id (0 when dead).
// The table and Refs are main-thread only. Does not keep an object alive: objects live until
// destroyed (or until the player is reset).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace engine {

class Object;

// Thrown by Ref::operator-> / operator* on a dead or null Ref; component hooks that hit it are
// caught at the component boundary like any other exception.
class MissingReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

// Identity fields every engine object carries (set when the object enters the table).
struct ObjectIdentity {
    uint32_t refIndex_ = 0;
    uint32_t refGeneration_ = 0;  // 0: never registered
    int32_t instanceId_ = 0;
};

struct ObjectSlot {
    std::unique_ptr<Object> object;
    uint32_t generation = 1;
};

// Slot 0 stays empty so that a zero Ref is null.
inline std::vector<ObjectSlot> g_objectSlots(1);

inline Object* ResolveObject(uint32_t index, uint32_t generation) noexcept {
    if (index >= g_objectSlots.size()) return nullptr;
    const ObjectSlot& s = g_objectSlots[index];
    return s.generation == generation ? s.object.get() : nullptr;
}

int32_t InstanceIdOf(const Object* object) noexcept;
[[noreturn]] void ThrowMissingReference();

}  // namespace detail

template <class T>
class Ref {
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    // From a live object; an object not in the table gives a null Ref.
    Ref(T* object) noexcept {
        if (object) {
            const detail::ObjectIdentity* id = object;
            index_ = id->refIndex_;
            generation_ = id->refGeneration_;
        }
    }
    template <class U>
        requires std::is_base_of_v<T, U> && (!std::is_same_v<T, U>)
    Ref(const Ref<U>& other) noexcept : index_(other.index()), generation_(other.generation()) {}

    // Rebuilds a Ref from stored parts (the Lua binding keeps these in userdata). The caller vouches
    // for the type; use Ref<Object>::FromParts(...).As<U>() when unsure.
    static Ref FromParts(uint32_t index, uint32_t generation) noexcept {
        Ref r;
        r.index_ = index;
        r.generation_ = generation;
        return r;
    }

    T* get() const noexcept {
        Object* o = detail::ResolveObject(index_, generation_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const {
        T* p = get();
        if (!p) detail::ThrowMissingReference();
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const noexcept { return get() != nullptr; }
    bool alive() const noexcept { return get() != nullptr; }
    int32_t instanceId() const noexcept {
        T* p = get();
        return p ? detail::InstanceIdOf(p) : 0;
    }

    // Checked down-cast: null when dead or not a U.
    template <class U>
    Ref<U> As() const noexcept {
        T* p = get();
        if (!p) return {};
        U* u = dynamic_cast<U*>(p);
        return u ? Ref<U>(u) : Ref<U>{};
    }

    uint32_t index() const noexcept { return index_; }
    uint32_t generation() const noexcept { return generation_; }

    // Identity comparison: two Refs are equal when they name the same object incarnation; any two
    // dead Refs compare equal to nullptr.
    template <class U>
    bool operator==(const Ref<U>& o) const noexcept {
        return index_ == o.index() && generation_ == o.generation();
    }
    bool operator==(std::nullptr_t) const noexcept { return get() == nullptr; }
    bool operator==(const T* p) const noexcept { return get() == p; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
    size_t operator()(const engine::Ref<T>& r) const noexcept {
        return std::hash<uint64_t>{}((uint64_t(r.index()) << 32) | r.generation());
    }
};
