// EventPool<A>: events dispatched to handlers by integer event id. An argument object knows its own
// id; handlers subscribe per id (GameEngineMultiDictionary, in subscription order). Fire queues an
// event from any thread for the owner's next Update; FireNow delivers it at once on the calling
// thread. After delivery the argument and its queue envelope go back to the reference pool. Mode
// flags decide whether an id may have several handlers, whether a handler may be subscribed twice,
// and whether an event nobody handles is an error ("Event '{0}' not allow no handler.").
//
// A handler unsubscribed while an event is being delivered is skipped for that event if it had not
// been called yet: each delivery records the node of its next handler, and Unsubscribe moves the
// records that point at the leaving handler past it.
//
// Thread rule: Fire and Clear from any thread; they take the queue lock (re-entrant). Update takes
// the queued events out under the lock and delivers them outside it, so a handler may wait on a
// thread that fires; events fired during an Update (by a handler or another thread) are delivered
// in that Update when they arrive before the queue is found empty. A nested Update from a handler
// returns at once (the running one drains). Everything else (Subscribe, Unsubscribe,
// SetDefaultHandler, Count, Check, FireNow, Shutdown, Update) belongs to the owner's thread.
// An error from a handler or the no-handler rule ends Update: the events not yet delivered stay
// queued, in order, for the next one. Does not catch handler errors.
#pragma once

#include <algorithm>
#include <concepts>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/pool/EventHandler.h"
#include "foundation/pool/GameEngineMultiDictionary.h"
#include "foundation/pool/IReference.h"
#include "foundation/pool/ReferencePool.h"

namespace angler {

// Mode flags, combined with |; a pool's mode is fixed at creation.
struct EventPoolMode {
    enum : uint8_t {
        Default = 0,
        AllowNoHandler = 1,
        AllowMultiHandler = 2,
        AllowDuplicateHandler = 4,
    };
};

// The base of every event argument: its id belongs to its type, so Clear() leaves it.
class EventArgsBase : public IReference {
public:
    virtual int Id() const = 0;
};

template <class A>
class EventPool {
    static_assert(std::is_base_of_v<EventArgsBase, A>, "event arguments derive from EventArgsBase");

public:
    using Handler = EventHandler<A>;
    using Sender = typename Handler::Sender;

    // The queue envelope, pooled like the arguments.
    class Event : public IReference {
    public:
        static std::shared_ptr<Event> Create(Sender sender, std::shared_ptr<A> e) {
            auto ev = ReferencePool::Acquire<Event>();
            ev->m_Sender = std::move(sender);
            ev->m_EventArgs = std::move(e);
            return ev;
        }
        const Sender& GetSender() const { return m_Sender; }
        const std::shared_ptr<A>& EventArgs() const { return m_EventArgs; }
        void Clear() override {
            m_Sender.reset();
            m_EventArgs.reset();
        }

    private:
        Sender m_Sender;
        std::shared_ptr<A> m_EventArgs;
    };

    explicit EventPool(uint8_t mode) : m_EventPoolMode(mode) {}
    EventPool(const EventPool&) = delete;
    EventPool& operator=(const EventPool&) = delete;

    int EventHandlerCount() const { return m_EventHandlers.Count(); }
    int EventCount() const { return count_.load(std::memory_order_relaxed); }

    void Update(float /*elapseSeconds*/, float /*realElapseSeconds*/) {
        if (updating_) return;
        updating_ = true;
        struct Done {
            EventPool* pool;
            ~Done() { pool->updating_ = false; }
        } done{this};
        for (;;) {
            {
                std::lock_guard lock(m_Events_lock);
                if (m_Events.Count() == 0) return;
                while (auto* n = m_Events.First()) {
                    delivering_.AddLast(std::move(n->Value()));
                    m_Events.RemoveFirst();
                }
                deliveringThread_ = std::this_thread::get_id();
            }
            try {
                while (auto* n = delivering_.First()) {
                    std::shared_ptr<Event> ev = std::move(n->Value());
                    delivering_.RemoveFirst();
                    count_.fetch_sub(1, std::memory_order_relaxed);
                    // A failure leaves this envelope out of the pool: it goes with the unwinding.
                    HandleEvent(ev->GetSender(), ev->EventArgs());
                    ReferencePool::Release(std::move(ev));
                }
            } catch (...) {
                Requeue();
                throw;
            }
            std::lock_guard lock(m_Events_lock);
            deliveringThread_ = {};
        }
    }

    void Shutdown() {
        Clear();
        m_EventHandlers.Clear();
        // Deliveries running now (Shutdown from a handler) end after the current handler.
        for (auto& record : m_CachedNodes) record.second = nullptr;
        m_DefaultHandler = Handler();
    }

    // Drops every queued event undelivered (not back to the reference pool). From a handler of the
    // running Update it also drops the rest of the batch being delivered.
    void Clear() {
        std::lock_guard lock(m_Events_lock);
        int dropped = m_Events.Count();
        m_Events.Clear();
        if (deliveringThread_ == std::this_thread::get_id()) {
            dropped += delivering_.Count();
            delivering_.Clear();
        }
        count_.fetch_sub(dropped, std::memory_order_relaxed);
    }

    int Count(int id) const { return m_EventHandlers[id].Count(); }
    bool Check(int id, const Handler& handler) const { return m_EventHandlers.Contains(id, handler); }

    void Subscribe(int id, const Handler& handler) {
        if (!handler) throw std::invalid_argument("Event handler is invalid.");
        if (!m_EventHandlers.Contains(id)) {
            m_EventHandlers.Add(id, handler);
        } else if ((m_EventPoolMode & EventPoolMode::AllowMultiHandler) == 0) {
            return;
        } else if ((m_EventPoolMode & EventPoolMode::AllowDuplicateHandler) == 0 && Check(id, handler)) {
            return;
        } else {
            m_EventHandlers.Add(id, handler);
        }
    }

    void Unsubscribe(int id, const Handler& handler) {
        if (!handler) return;
        for (auto& [e, next] : m_CachedNodes)
            if (next != nullptr && next->Value() == handler) next = next->Next();
        m_EventHandlers.Remove(id, handler);
    }

    void SetDefaultHandler(Handler handler) { m_DefaultHandler = std::move(handler); }

    void Fire(Sender sender, std::shared_ptr<A> e) {
        if (!e) throw std::invalid_argument("Event is invalid.");
        std::shared_ptr<Event> ev = Event::Create(std::move(sender), std::move(e));
        std::lock_guard lock(m_Events_lock);
        m_Events.AddLast(std::move(ev));
        count_.fetch_add(1, std::memory_order_relaxed);
    }

    void FireNow(const Sender& sender, std::shared_ptr<A> e) {
        if (!e) throw std::invalid_argument("Event is invalid.");
        HandleEvent(sender, e);
    }

private:
    using Node = LinkedListNode<Handler>;

    void HandleEvent(const Sender& sender, const std::shared_ptr<A>& e) {
        const int id = e->Id();
        bool noHandler = false;
        typename GameEngineMultiDictionary<int, Handler>::Range range;
        if (m_EventHandlers.TryGetValue(id, range)) {
            Node* terminal = range.Terminal();
            A* key = e.get();
            m_CachedNodes.emplace_back(key, nullptr);
            struct Forget {
                EventPool* pool;
                A* key;
                ~Forget() { pool->ForgetDelivery(key); }
            } forget{this, key};
            for (Node* n = range.First(); n != nullptr && n != terminal;) {
                Node* next = n->Next();
                NextOf(key) = next == terminal ? nullptr : next;
                Handler handler = n->Value();  // a copy: the node may be unlinked by the call
                handler(sender, e);
                n = NextOf(key);
            }
        } else if (m_DefaultHandler) {
            Handler handler = m_DefaultHandler;
            handler(sender, e);
        } else if ((m_EventPoolMode & EventPoolMode::AllowNoHandler) == 0) {
            noHandler = true;
        }
        ReferencePool::Release(e);
        if (noHandler) throw std::runtime_error("Event '" + std::to_string(id) + "' not allow no handler.");
    }

    // The next handler node of a delivery (the innermost delivery of that argument).
    Node*& NextOf(A* key) {
        for (auto it = m_CachedNodes.rbegin(); it != m_CachedNodes.rend(); ++it)
            if (it->first == key) return it->second;
        throw std::logic_error("event delivery record missing");
    }
    void ForgetDelivery(A* key) {
        for (auto it = m_CachedNodes.rbegin(); it != m_CachedNodes.rend(); ++it) {
            if (it->first != key) continue;
            m_CachedNodes.erase(std::next(it).base());
            return;
        }
    }

    // After a failed delivery: the batch not yet delivered goes back to the front of the queue.
    void Requeue() {
        std::lock_guard lock(m_Events_lock);
        while (auto* n = delivering_.Last()) {
            m_Events.AddFirst(std::move(n->Value()));
            delivering_.RemoveLast();
        }
        deliveringThread_ = {};
    }

    GameEngineMultiDictionary<int, Handler> m_EventHandlers;
    GameEngineLinkedList<std::shared_ptr<Event>> m_Events;  // queued, guarded by m_Events_lock
    std::recursive_mutex m_Events_lock;
    // Deliveries in progress: argument -> node of the next handler to call (none: last one).
    // A few entries at most (nested FireNow), so a vector serves and stops allocating once warm.
    std::vector<std::pair<A*, Node*>> m_CachedNodes;
    const uint8_t m_EventPoolMode;
    Handler m_DefaultHandler;

    // Taken out of the queue by the running Update; the owner thread's, except that Clear and
    // Requeue touch it under the lock from that thread only.
    GameEngineLinkedList<std::shared_ptr<Event>> delivering_;
    std::thread::id deliveringThread_;
    std::atomic<int> count_{0};
    bool updating_ = false;
};

}  // namespace angler
