// SignalManager: registration, renumbering and delivery of timeline signals.
#include "timeline/SignalManager.h"

#include "foundation/log/Log.h"

namespace angler {

// Keeps script callbacks under a director-and-name key and calls them when a clip signals. A key
// leads to an id in KVWithIDs and the id to a callback in Event, so both tables and Seq have to
// change together. The key table pairs a vector, which holds the order, with a hash index of
// positions into it. Register fills the tables, Notify reads them, and renumbering rebuilds them.
SignalManager::Entry* SignalManager::KeyTable::Find(const std::string& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

void SignalManager::KeyTable::Add(std::string key, Entry entry) {
    if (Entry* e = Find(key)) {
        *e = entry;
        return;
    }
    // The index copies the key first, since the next line moves it away; the size before the
    // append is the new entry's position.
    index_.emplace(key, entries_.size());
    entries_.emplace_back(std::move(key), entry);
}

bool SignalManager::KeyTable::EraseFirstWithId(int64_t id) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].second.id != id) continue;
        index_.erase(entries_[i].first);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        // Entries behind the gap moved down by one, so their positions are rewritten: erasing
        // position 1 of 3 turns the last entry's 2 into 1.
        for (size_t j = i; j < entries_.size(); ++j) index_[entries_[j].first] = j;
        return true;
    }
    return false;
}

void SignalManager::KeyTable::clear() {
    entries_.clear();
    index_.clear();
}

std::string SignalManager::Key(const engine::Ref<engine::PlayableDirector>& director, const std::string& msgName) {
    engine::PlayableDirector* d = director.get();
    return std::to_string(d ? d->GetHashCode() : 0) + "-" + msgName;
}

// Rebuilds both tables aside, then swaps them in. With ids 3, 7 and 9 and no callback for 7, id 3
// becomes 0, 9 becomes 1 and Seq becomes 2.
void SignalManager::Renumber() {
    KeyTable table;
    std::unordered_map<int64_t, Callback> events;
    int64_t next = 0;
    for (const auto& [key, entry] : KVWithIDs.entries()) {
        auto it = Event.find(entry.id);
        if (it == Event.end() || !it->second) continue;
        table.Add(key, {entry.director, next});
        events.emplace(next, it->second);
        ++next;
    }
    KVWithIDs = std::move(table);
    Event = std::move(events);
    Seq = next;
}

int64_t SignalManager::Register(const engine::Ref<engine::PlayableDirector>& director, const std::string& msgName,
                                Callback callback) {
    if (msgName.empty() || !director || !callback) return -1;
    // Done before the key lookup, so that the id found or given below belongs to the new
    // numbering.
    if (Seq > NeedResetCnt) Renumber();
    std::string key = Key(director, msgName);
    int64_t id;
    if (Entry* e = KVWithIDs.Find(key)) {
        Log::Warn("signal name:" + key + " already exists, the value will be override by the new value");
        id = e->id;
    } else {
        id = Seq;
        KVWithIDs.Add(std::move(key), {director, id});
        ++Seq;
    }
    Event[id] = std::move(callback);
    return id;
}

void SignalManager::Notify(const engine::Ref<engine::PlayableDirector>& director, const std::string& msgName,
                           const std::shared_ptr<engine::PlayableBehaviour>& behaviour, const std::string& params) {
    if (msgName.empty() || !director || !behaviour) {
        Log::Warn("Notify::::::string.IsNullOrEmpty(msgName) || pd == null || pb == null");
        return;
    }
    Log::Info("Notify:" + msgName);
    Entry* e = KVWithIDs.Find(Key(director, msgName));
    if (!e) {
        Log::Warn("signal name:" + msgName + " not exists");
        return;
    }
    auto it = Event.find(e->id);
    if (it == Event.end()) {
        Log::Warn("event signal name:" + msgName + " not exists");
        return;
    }
    // A copy: the callback may register or remove signals, this one included.
    Callback callback = it->second;
    if (callback) callback(behaviour, params);
}

void SignalManager::Remove(int64_t id) {
    KVWithIDs.EraseFirstWithId(id);
    Event.erase(id);
}

void SignalManager::RemoveAll() {
    // Ids start again from 0, so an id held from before can match a later registration.
    Seq = 0;
    KVWithIDs.clear();
    Event.clear();
}

void SignalManager::ResetForTests() {
    RemoveAll();
    NeedResetCnt = 4611686018427387903LL;
}

}  // namespace angler
