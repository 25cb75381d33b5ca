// EventHandler<A>: a handler of the event pool, called with (sender, argument), whose identity is
// explicit: two handlers are equal when they call the same function on the same target. A member
// function binds to its object (Bind<&C::OnEvent>(this)), a free function stands alone, and a
// callable held by a shared_ptr is its own target: equal for the same held object, or, when the
// callable type has an operator==, for equal callables (a script handler compares its function).
// The empty handler (default-constructed) is none: it calls nothing and is what the pool's sentinels
// hold. The argument is passed shared (it is a reference-pool object the pool releases after
// delivery: keeping it past the call sees it reused). Copying is cheap: a few words and, for held
// callables, one shared_ptr.
// Thread rule: none of its own; the pool that stores it decides. Does not keep a bound object alive.
#pragma once

#include <any>
#include <concepts>
#include <memory>

namespace angler {

template <class A>
class EventHandler {
public:
    using Sender = std::any;
    using Args = std::shared_ptr<A>;
    using Function = void (*)(const Sender& sender, const Args& e);

    EventHandler() = default;
    // A free function (implicit, so a function's name serves as a handler).
    EventHandler(Function function) : call_(function ? &CallFree : nullptr), function_(function) {}  // NOLINT

    template <auto Method, class C>
    static EventHandler Bind(C* target) {
        EventHandler h;
        if (target == nullptr) return h;
        h.call_ = &CallMember<Method, C>;
        h.target_ = target;
        return h;
    }
    // The callable object is kept alive by every copy of the handler.
    template <class F>
    static EventHandler Bind(std::shared_ptr<F> target) {
        EventHandler h;
        if (!target) return h;
        h.call_ = &CallHeld<F>;
        if constexpr (requires(const F& f) { { f == f } -> std::convertible_to<bool>; }) h.same_ = &SameHeld<F>;
        h.target_ = target.get();
        h.keep_ = std::move(target);
        return h;
    }

    explicit operator bool() const { return call_ != nullptr; }
    void operator()(const Sender& sender, const Args& e) const {
        if (call_ != nullptr) call_(*this, sender, e);
    }
    bool operator==(const EventHandler& o) const {
        if (call_ != o.call_ || function_ != o.function_) return false;
        return target_ == o.target_ || (same_ != nullptr && same_(target_, o.target_));
    }

private:
    using Call = void (*)(const EventHandler& self, const Sender& sender, const Args& e);
    static void CallFree(const EventHandler& self, const Sender& sender, const Args& e) { self.function_(sender, e); }
    template <auto Method, class C>
    static void CallMember(const EventHandler& self, const Sender& sender, const Args& e) {
        (static_cast<C*>(self.target_)->*Method)(sender, e);
    }
    template <class F>
    static void CallHeld(const EventHandler& self, const Sender& sender, const Args& e) {
        (*static_cast<F*>(self.target_))(sender, e);
    }
    template <class F>
    static bool SameHeld(const void* a, const void* b) {
        return *static_cast<const F*>(a) == *static_cast<const F*>(b);
    }

    Call call_ = nullptr;         // with function_, the function's identity
    Function function_ = nullptr;
    void* target_ = nullptr;      // the target's identity
    bool (*same_)(const void*, const void*) = nullptr;  // held callables that compare by value
    std::shared_ptr<void> keep_;
};

}  // namespace angler
