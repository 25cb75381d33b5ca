// LuaLeakCheck: walks every table reachable from the registry (keys, values, metatables and the
// user values of full userdata) and compares their sizes between the steps of a leak check.
#include <algorithm>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "engine/lua/LuaState.h"

namespace engine::lua {

namespace {

constexpr int kMaxDepth = 64;

size_t TableSize(lua_State* L, int idx) {
    size_t n = 0;
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
        ++n;
        lua_pop(L, 1);
    }
    return n;
}

std::string KeyText(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TSTRING) return lua_tostring(L, idx);
    if (lua_isinteger(L, idx)) return "[" + std::to_string(lua_tointeger(L, idx)) + "]";
    return std::string("[") + luaL_typename(L, idx) + "]";
}

struct Walker {
    lua_State* L;
    std::unordered_map<const void*, std::pair<std::string, size_t>> found;
    std::unordered_set<const void*> seen;

    void Visit(int idx, const std::string& path, int depth) {
        idx = lua_absindex(L, idx);
        int t = lua_type(L, idx);
        if (t != LUA_TTABLE && t != LUA_TUSERDATA && t != LUA_TFUNCTION) return;
        const void* p = lua_topointer(L, idx);
        if (!seen.insert(p).second || depth > kMaxDepth || !lua_checkstack(L, 8)) return;
        if (lua_getmetatable(L, idx)) {
            Visit(-1, path + ".<metatable>", depth + 1);
            lua_pop(L, 1);
        }
        if (t == LUA_TUSERDATA) {
            if (lua_getiuservalue(L, idx, 1) == LUA_TTABLE) Visit(-1, path + ".<peer>", depth + 1);
            lua_pop(L, 1);
            return;
        }
        if (t == LUA_TFUNCTION) {
            for (int i = 1;; ++i) {
                const char* name = lua_getupvalue(L, idx, i);
                if (name == nullptr) break;
                Visit(-1, path + ".<upvalue " + (name[0] ? name : "?") + ">", depth + 1);
                lua_pop(L, 1);
            }
            return;
        }
        found[p] = {path, TableSize(L, idx)};
        lua_pushnil(L);
        while (lua_next(L, idx) != 0) {
            std::string key = KeyText(L, -2);
            Visit(-2, path + ".<key>", depth + 1);
            Visit(-1, path + "." + key, depth + 1);
            lua_pop(L, 1);
        }
    }
};

std::unordered_map<const void*, std::pair<std::string, size_t>> Snapshot(lua_State* L) {
    Walker w{L, {}, {}};
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    w.Visit(-1, "_G", 0);
    lua_pop(L, 1);
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    w.Visit(-1, "_R", 0);
    lua_pop(L, 1);
    return std::move(w.found);
}

}  // namespace

int LeakData::PotentialLeakCount() const {
    if (updates == 0) return 0;
    int n = 0;
    for (const auto& [p, t] : tables) {
        if (t.growing) ++n;
    }
    return n;
}

LeakData LuaState::StartLeakCheck() const {
    LeakData data;
    if (!core_) return data;
    for (auto& [p, entry] : Snapshot(core_->L)) {
        LeakData::Table t;
        t.path = entry.first;
        t.startSize = t.size = entry.second;
        data.tables.emplace(p, std::move(t));
    }
    return data;
}

void LuaState::UpdateLeakCheck(LeakData& data) const {
    if (!core_) return;
    auto now = Snapshot(core_->L);
    for (auto it = data.tables.begin(); it != data.tables.end();) {
        auto f = now.find(it->first);
        if (f == now.end()) {
            it = data.tables.erase(it);  // collected: not a leak
            continue;
        }
        LeakData::Table& t = it->second;
        if (f->second.second <= t.size) t.growing = false;
        t.size = f->second.second;
        ++it;
    }
    ++data.updates;
}

std::string LuaState::LeakReport(const LeakData& data, int maxEntries) const {
    std::string out = "Lua leak report, potential leaks: " + std::to_string(data.PotentialLeakCount());
    if (data.updates == 0) return out;
    std::vector<const LeakData::Table*> leaks;
    for (const auto& [p, t] : data.tables) {
        if (t.growing) leaks.push_back(&t);
    }
    std::sort(leaks.begin(), leaks.end(), [](const auto* a, const auto* b) {
        return (a->size - a->startSize) > (b->size - b->startSize) || ((a->size - a->startSize) == (b->size - b->startSize) && a->path < b->path);
    });
    int shown = 0;
    for (const auto* t : leaks) {
        if (shown++ >= maxEntries) break;
        char line[64];
        std::snprintf(line, sizeof line, " size %zu -> %zu", t->startSize, t->size);
        out += "\n  " + t->path + line;
    }
    return out;
}

}  // namespace engine::lua
