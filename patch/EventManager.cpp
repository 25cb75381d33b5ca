// EventManager and EventGroup: listener table, delivery walk and post queue.
#include "patch/EventManager.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "foundation/log/Log.h"

namespace angler {
namespace {

struct Bus {
    std::unordered_map<int32_t, std::vector<EventCallback>> listeners;
    std::vector<EventManager::PostWrapper> posted;
    Bus() {
        listeners.reserve(1000);
        posted.reserve(1000);
    }
};

Bus& B() {
    static Bus bus;
    return bus;
}

}  // namespace

int32_t EventManager::EventIdOf(const std::type_info& type) {
    const size_t h = type.hash_code();
    return static_cast<int32_t>(static_cast<uint32_t>(h) ^
                                static_cast<uint32_t>(static_cast<uint64_t>(h) >> 32));
}

void EventManager::AddListener(int32_t eventId, const EventCallback& callback) {
    if (!callback) return;
    auto& list = B().listeners[eventId];
    if (std::find(list.begin(), list.end(), callback) == list.end()) list.push_back(callback);
}

void EventManager::RemoveListener(int32_t eventId, const EventCallback& callback) {
    auto& map = B().listeners;
    auto it = map.find(eventId);
    if (it == map.end()) return;
    auto& list = it->second;
    auto pos = std::find(list.begin(), list.end(), callback);
    if (pos != list.end()) list.erase(pos);
}

void EventManager::SendMessage(int32_t eventId, IEventMessage& message) {
    auto& map = B().listeners;
    auto it = map.find(eventId);
    if (it == map.end()) return;
    // The list object stays put (unordered_map nodes are stable) even if other ids are added.
    std::vector<EventCallback>& list = it->second;
    for (size_t i = list.size(); i-- > 0;) {
        if (i >= list.size()) {
            if (list.empty()) return;
            i = list.size() - 1;  // callbacks already called were removed: go on with what is left below
        }
        EventCallback cb = list[i];  // held: the callback may remove itself
        (*cb)(message);
    }
}

void EventManager::PostMessage(std::shared_ptr<IEventMessage> message) {
    if (!message) return;
    const int32_t id = EventIdOf(typeid(*message));
    PostMessage(id, std::move(message));
}

void EventManager::PostMessage(int32_t eventId, std::shared_ptr<IEventMessage> message) {
    PostWrapper w;
    w.PostFrame = static_cast<int32_t>(engine::Time::frameCount());
    w.EventID = eventId;
    w.Message = std::move(message);
    B().posted.push_back(std::move(w));
}

void EventManager::Update() {
    auto& posted = B().posted;
    const int64_t frame = engine::Time::frameCount();
    for (size_t i = posted.size(); i-- > 0;) {
        if (i >= posted.size()) continue;
        if (posted[i].PostFrame < frame) {
            PostWrapper w = std::move(posted[i]);
            posted.erase(posted.begin() + static_cast<std::ptrdiff_t>(i));
            if (w.Message) SendMessage(w.EventID, *w.Message);
            w.OnRelease();
        }
    }
}

void EventManager::ClearListeners() {
    auto& map = B().listeners;
    for (auto& [id, list] : map) list.clear();
    map.clear();
}

int EventManager::GetAllListenerCount() {
    int n = 0;
    for (const auto& [id, list] : B().listeners) n += static_cast<int>(list.size());
    return n;
}

size_t EventManager::PostedCount() {
    return B().posted.size();
}

void EventGroup::AddListener(const std::type_info& type, const EventCallback& callback) {
    if (!callback) return;
    auto it = std::find_if(table_.begin(), table_.end(), [&](const auto& e) { return *e.first == type; });
    if (it != table_.end() && std::find(it->second.begin(), it->second.end(), callback) != it->second.end()) {
        Log::Warn("Event listener is exist : {0}", type.name());
        return;
    }
    if (it == table_.end()) {
        table_.emplace_back(&type, std::vector<EventCallback>{});
        it = table_.end() - 1;
    }
    it->second.push_back(callback);
    EventManager::AddListener(type, callback);
}

void EventGroup::RemoveAllListener() {
    for (auto& [type, list] : table_) {
        for (const auto& cb : list) EventManager::RemoveListener(*type, cb);
        list.clear();
    }
    table_.clear();
}

size_t EventGroup::Count() const {
    size_t n = 0;
    for (const auto& [type, list] : table_) n += list.size();
    return n;
}

}  // namespace angler
