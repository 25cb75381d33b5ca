// UIEvent: an interface event's listener list, in two parts kept apart: persistent listeners (set
// up with the scene, like an editor's event list) and run-time listeners (added by code and
// scripts). RemoveAllListeners removes the run-time ones only; Invoke runs the persistent ones,
// then the run-time ones, each in the order added. A listener that throws is logged and the rest
// still run; listeners added or removed during Invoke take effect from the next Invoke.
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Guard.h"

namespace engine {

template <class... A>
class UIEvent {
public:
    using Listener = std::function<void(A...)>;

    // Answers an id for RemoveListener.
    int AddListener(Listener f) {
        runtime_.push_back({++nextId_, std::move(f)});
        return nextId_;
    }
    bool RemoveListener(int id) {
        return std::erase_if(runtime_, [id](const Entry& e) { return e.id == id; }) > 0;
    }
    void RemoveAllListeners() { runtime_.clear(); }
    int listenerCount() const { return static_cast<int>(runtime_.size()); }

    void AddPersistentListener(Listener f) { persistent_.push_back({++nextId_, std::move(f)}); }
    int GetPersistentEventCount() const { return static_cast<int>(persistent_.size()); }

    void Invoke(A... args) const {
        std::vector<Entry> calls = persistent_;
        calls.insert(calls.end(), runtime_.begin(), runtime_.end());
        for (auto& e : calls) {
            if (e.f) Guarded("[UI] event listener", e.f, args...);
        }
    }

private:
    struct Entry {
        int id;
        Listener f;
    };
    std::vector<Entry> persistent_;
    std::vector<Entry> runtime_;
    int nextId_ = 0;
};

}  // namespace engine
