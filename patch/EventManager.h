// EventManager: the patch system's static message bus keyed by a 32-bit event id (the hash of the
// message's run-time type), delivering synchronously from the last registered listener to the first.
// PostMessage queues a record stamped with the frame number; EventManager::Update delivers records
// posted in earlier frames, newest first. EventGroup keeps one owner's registrations so they can all
// be dropped at once.
//
// A listener is a shared callback object: its identity (the pointer) is what "the same callback"
// means, so registering one object twice delivers once. During a delivery a listener may remove
// itself or listeners already called; removing listeners not yet called is not supported.
// Main thread only. Does not: compare types (only ids), own the messages it delivers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "foundation/pool/IReference.h"

namespace angler {

class IEventMessage {
public:
    virtual ~IEventMessage() = default;
};

using EventCallback = std::shared_ptr<const std::function<void(IEventMessage&)>>;

inline EventCallback MakeEventCallback(std::function<void(IEventMessage&)> fn) {
    return std::make_shared<const std::function<void(IEventMessage&)>>(std::move(fn));
}

class EventManager {
public:
    // The id of a message class: the hash of its type object folded to 32 bits.
    static int32_t EventIdOf(const std::type_info& type);
    template <class T>
    static int32_t EventIdOf() {
        return EventIdOf(typeid(T));
    }

    static void AddListener(int32_t eventId, const EventCallback& callback);
    static void AddListener(const std::type_info& type, const EventCallback& callback) {
        AddListener(EventIdOf(type), callback);
    }
    template <class T>
    static void AddListener(const EventCallback& callback) {
        AddListener(EventIdOf<T>(), callback);
    }
    static void RemoveListener(int32_t eventId, const EventCallback& callback);
    static void RemoveListener(const std::type_info& type, const EventCallback& callback) {
        RemoveListener(EventIdOf(type), callback);
    }
    template <class T>
    static void RemoveListener(const EventCallback& callback) {
        RemoveListener(EventIdOf<T>(), callback);
    }

    static void SendMessage(IEventMessage& message) { SendMessage(EventIdOf(typeid(message)), message); }
    static void SendMessage(int32_t eventId, IEventMessage& message);

    static void PostMessage(std::shared_ptr<IEventMessage> message);
    static void PostMessage(int32_t eventId, std::shared_ptr<IEventMessage> message);
    static void Update();

    static void ClearListeners();
    static int GetAllListenerCount();
    static size_t PostedCount();

    // One queued message.
    class PostWrapper : public IReference {
    public:
        int32_t PostFrame = 0;
        int32_t EventID = 0;
        std::shared_ptr<IEventMessage> Message;
        void OnRelease() {
            PostFrame = 0;
            EventID = 0;
            Message.reset();
        }
        void Clear() override { OnRelease(); }
    };
};

class EventGroup {
public:
    EventGroup() = default;
    EventGroup(const EventGroup&) = delete;
    EventGroup& operator=(const EventGroup&) = delete;
    ~EventGroup() = default;

    template <class T>
    void AddListener(const EventCallback& callback) {
        AddListener(typeid(T), callback);
    }
    void AddListener(const std::type_info& type, const EventCallback& callback);
    void RemoveAllListener();
    size_t Count() const;

private:
    std::vector<std::pair<const std::type_info*, std::vector<EventCallback>>> table_;
};

}  // namespace angler
