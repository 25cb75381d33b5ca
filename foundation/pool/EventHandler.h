// EventHandler<A>: a handler of the event pool, called with (sender, argument), whose identity is
// explicit: two handlers are equal when they call the same function on the same target. A member
// function binds to its object (Bind<&C::OnEvent>(this)), a free function stands alone, and a
// callable held by a shared_ptr is its own target (equal for the same held object). The empty
// handler (default-constructed) is none: it calls nothing and is what the pool's sentinels hold.
// Copying is cheap: a handler is three words and, for held callables, one shared_ptr.
// Thread rule: none of its own; the pool that stores it decides. Does not keep a bound object alive.
#pragma once

#include <any>
#include <memory>

namespace angler {

template <class A>
class EventHandler {
public:
    using Sender = std::any;
    using Function = void (*)(const Sender& sender, A& e);

    EventHandler() = default;
    // A free function.
    EventHandler(Function function) : call_(function ? &CallFree : nullptr), function_(function) {}  // NOLINT: implicit on purpose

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
        h.target_ = target.get();
        h.keep_ = std::move(target);
        return h;
    }

    explicit operator bool() const { return call_ != nullptr; }
    void operator()(const Sender& sender, A& e) const {
        if (call_ != nullptr) call_(*this, sender, e);
    }
    bool operator==(const EventHandler& o) const {
        return call_ == o.call_ && function_ == o.function_ && target_ == o.target_;
    }

private:
    using Call = void (*)(const EventHandler& self, const Sender& sender, A& e);
    static void CallFree(const EventHandler& self, const Sender& sender, A& e) { self.function_(sender, e); }
    template <auto Method, class C>
    static void CallMember(const EventHandler& self, const Sender& sender, A& e) {
        (static_cast<C*>(self.target_)->*Method)(sender, e);
    }
    template <class F>
    static void CallHeld(const EventHandler& self, const Sender& sender, A& e) {
        (*static_cast<F*>(self.target_))(sender, e);
    }

    Call call_ = nullptr;        // with function_, the function's identity
    Function function_ = nullptr;
    void* target_ = nullptr;     // the target's identity
    std::shared_ptr<void> keep_;
};

}  // namespace angler
