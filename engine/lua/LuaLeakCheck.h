// LuaLeakCheck: the record kept between the steps of the memory-leak check (LuaState::StartLeakCheck,
// UpdateLeakCheck, LeakReport). A potential leak is a table that grew at every update since the
// check started; tables are found by walking everything reachable from the registry.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

namespace engine::lua {

struct LeakData {
    struct Table {
        std::string path;        // first path found from the registry, e.g. "_G.cache.items"
        size_t startSize = 0;
        size_t size = 0;
        bool growing = true;     // grew at every update so far
    };
    std::unordered_map<const void*, Table> tables;
    int updates = 0;

    // Tables that grew at every update since the start (0 before the first update).
    int PotentialLeakCount() const;
};

}  // namespace engine::lua
