// SignalManager: the process-wide registry of script callbacks for timeline signals, keyed by
// director and message name. The key of a pair is "{0}-{1}": the director's 32-bit identity in
// decimal, a dash and the message name. Each key holds (director, id); each id its callback.
// Registering a key again keeps its id and replaces the callback (with a warning); ids count up
// from Seq, and once Seq has passed NeedResetCnt the next registration first renumbers: the
// entries whose id still has a callback are kept, in KVWithIDs's order, with new ids from 0 (ids
// held from before then name other registrations or none).
// KVWithIDs keeps the order of first registration. Registrations outlive their directors (a
// destroyed director's key is simply never notified); only Remove, RemoveAll and renumbering end them.
// Main thread only; no locks. Does not: catch what a callback throws (it reaches Notify's caller).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/timeline/PlayableDirector.h"

namespace angler {

class SignalManager {
public:
    using Callback = std::function<void(const std::shared_ptr<engine::PlayableBehaviour>&, const std::string&)>;
    struct Entry {
        engine::Ref<engine::PlayableDirector> director;
        int64_t id = 0;
    };
    // Key -> entry, in the order keys were first stored.
    class KeyTable {
    public:
        Entry* Find(const std::string& key);
        void Add(std::string key, Entry entry);
        bool EraseFirstWithId(int64_t id);
        const std::vector<std::pair<std::string, Entry>>& entries() const { return entries_; }
        size_t size() const { return entries_.size(); }
        void clear();

    private:
        std::vector<std::pair<std::string, Entry>> entries_;
        std::unordered_map<std::string, size_t> index_;
    };

    static inline KeyTable KVWithIDs;
    static inline std::unordered_map<int64_t, Callback> Event;
    static inline int64_t Seq = 0;
    static inline int64_t NeedResetCnt = 4611686018427387903LL;  // 2^62 - 1

    static std::string Key(const engine::Ref<engine::PlayableDirector>& director, const std::string& msgName);
    // The id, or -1 (nothing changed) for an empty name, a missing director or a missing callback.
    static int64_t Register(const engine::Ref<engine::PlayableDirector>& director, const std::string& msgName,
                            Callback callback);
    static void Notify(const engine::Ref<engine::PlayableDirector>& director, const std::string& msgName,
                       const std::shared_ptr<engine::PlayableBehaviour>& behaviour, const std::string& params);
    static void Remove(int64_t id);
    static void RemoveAll();
    static void ResetForTests();  // RemoveAll and NeedResetCnt back to its start value

private:
    static void Renumber();
};

}  // namespace angler
