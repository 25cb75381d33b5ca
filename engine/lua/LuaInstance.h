// LuaInstance: host objects seen from Lua. A host instance is a full userdata holding a small
// holder object (a handle, never a raw owning pointer): a std::shared_ptr for plain host objects,
// an engine::Ref (slot and generation) for engine objects. Resolving the holder yields null once the
// object is gone, so a destroyed object reads as nil when pushed and a method call on a stale
// userdata raises a Lua error instead of touching freed memory. One userdata per object and state
// (weak identity cache), with one user value slot for an attached Lua table (its "peer").
// Class descriptions live in LuaClass.h; this file only has what the stack conversions need.
#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <typeinfo>

#include "engine/lua/LuaCore.h"
#include "engine/lua/LuaError.h"

namespace engine::lua {

struct ClassInfo;

class InstanceHolder {
public:
    InstanceHolder(const ClassInfo* cls, const ClassInfo* staticCls) : cls_(cls), staticCls_(staticCls) {}
    virtual ~InstanceHolder() = default;
    // The object as a pointer to staticClass()'s type, nullptr once it is destroyed.
    virtual void* Get() const = 0;
    // The owner for shared_ptr handles (nullptr for other handles).
    virtual std::shared_ptr<void> SharedOwner() const { return nullptr; }

    const ClassInfo* cls() const { return cls_; }              // most-derived registered class
    const ClassInfo* staticClass() const { return staticCls_; }  // class of the pointer Get returns

private:
    const ClassInfo* cls_;
    const ClassInfo* staticCls_;
};

// What a handle type needs: the pointee, how to resolve it, and an identity key for the cache.
template <class H>
struct HandleTraits;

template <class T>
struct HandleTraits<std::shared_ptr<T>> {
    using Type = T;
    static T* Resolve(const std::shared_ptr<T>& h) { return h.get(); }
    static void PushKey(lua_State* L, const std::shared_ptr<T>& h) {
        lua_pushlightuserdata(L, const_cast<void*>(static_cast<const void*>(h.get())));
    }
    static std::shared_ptr<T> FromInstance(const InstanceHolder* holder, T* p) {
        return std::shared_ptr<T>(holder->SharedOwner(), p);  // shares the userdata's ownership
    }
};

template <class H, class = void>
struct IsHandle : std::false_type {};
template <class H>
struct IsHandle<H, std::void_t<typename HandleTraits<H>::Type>> : std::true_type {};

template <class H>
class HandleHolder final : public InstanceHolder {
public:
    HandleHolder(const ClassInfo* cls, const ClassInfo* staticCls, H handle)
        : InstanceHolder(cls, staticCls), handle_(std::move(handle)) {}
    void* Get() const override {
        using T = typename HandleTraits<H>::Type;
        return const_cast<void*>(static_cast<const void*>(static_cast<T*>(HandleTraits<H>::Resolve(handle_))));
    }
    std::shared_ptr<void> SharedOwner() const override {
        if constexpr (std::is_convertible_v<H, std::shared_ptr<const void>>) {
            return std::const_pointer_cast<void>(std::shared_ptr<const void>(handle_));
        } else {
            return nullptr;
        }
    }
    const H& handle() const { return handle_; }

private:
    H handle_;
};

// The registered class of C++ type T (set by ClassBuilder<T>), nullptr when T is not registered.
template <class T>
struct ClassOf {
    static inline const ClassInfo* info = nullptr;
};

// Most-derived registered class for a dynamic type, nullptr when that type is not registered.
const ClassInfo* DynamicClass(const std::type_info& type);
bool IsSameOrDerived(const ClassInfo* cls, const ClassInfo* base);
const char* ClassName(const ClassInfo* cls);
// Adjusts p (an object seen as `from`) to a pointer seen as `to`; nullptr when the classes are
// unrelated or a down-cast fails.
void* ConvertInstance(void* p, const ClassInfo* from, const ClassInfo* to);

// Our holder in the userdata at idx, nullptr when the value is not a host instance.
InstanceHolder* ToHolder(lua_State* L, int idx);

namespace detail {
// Identity cache: with the key on top, pushes the cached userdata in its place and answers true;
// otherwise leaves the key and answers false. Throws LuaArgError when cls has no metatable here.
bool LookupInstance(lua_State* L, const ClassInfo* cls);
// With the key on top: pushes a new userdata of `size` bytes (one user value) and returns its memory.
void* AllocInstance(lua_State* L, size_t size);
// With key, userdata on top: sets the class metatable, caches, and leaves only the userdata.
void FinishInstance(lua_State* L, const ClassInfo* cls);
}  // namespace detail

// Pushes the object behind handle h (nil when it is null or destroyed).
template <class H>
void PushHandle(lua_State* L, const H& h) {
    using T = typename HandleTraits<H>::Type;
    T* p = HandleTraits<H>::Resolve(h);
    if (p == nullptr) {
        lua_pushnil(L);
        return;
    }
    const ClassInfo* st = ClassOf<std::remove_cv_t<T>>::info;
    if (st == nullptr) throw LuaArgError(std::string("host class not registered: ") + typeid(T).name());
    const ClassInfo* dyn = st;
    if constexpr (std::is_polymorphic_v<T>) {
        const ClassInfo* d = DynamicClass(typeid(*p));
        if (d != nullptr && IsSameOrDerived(d, st)) dyn = d;
    }
    HandleTraits<H>::PushKey(L, h);
    if (detail::LookupInstance(L, dyn)) return;
    void* mem = detail::AllocInstance(L, sizeof(HandleHolder<H>));
    new (mem) HandleHolder<H>(dyn, st, h);
    detail::FinishInstance(L, dyn);
}

// The object at idx as a T*. nil gives nullptr when allowNil; otherwise nil, a foreign value, an
// unrelated class or a destroyed object throw LuaArgError with a clear text.
template <class T>
T* ToInstance(lua_State* L, int idx, bool allowNil) {
    const ClassInfo* want = ClassOf<std::remove_cv_t<T>>::info;
    if (lua_isnoneornil(L, idx)) {
        if (allowNil) return nullptr;
        throw LuaArgError(std::string(want ? ClassName(want) : "host object") + " expected, got nil");
    }
    InstanceHolder* h = ToHolder(L, idx);
    if (h == nullptr) {
        throw LuaArgError(std::string(want ? ClassName(want) : "host object") + " expected, got " +
                          luaL_typename(L, idx));
    }
    void* p = h->Get();
    if (p == nullptr) {
        if (allowNil) return nullptr;
        throw LuaArgError(std::string("the ") + ClassName(h->cls()) + " is destroyed");
    }
    void* q = ConvertInstance(p, h->staticClass(), want);
    if (q == nullptr) {
        throw LuaArgError(std::string(want ? ClassName(want) : "host object") + " expected, got " +
                          ClassName(h->cls()));
    }
    return static_cast<T*>(q);
}

}  // namespace engine::lua
