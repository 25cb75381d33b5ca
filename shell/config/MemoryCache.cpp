// MemoryCache: five maps with heterogeneous lookup, so string_view keys need no copy to be found.
#include "shell/config/MemoryCache.h"

#include <charconv>
#include <map>
#include <typeinfo>

#include "shell/config/ConfigLog.h"

namespace angler {
namespace {

template <class V>
using Map = std::map<std::string, V, std::less<>>;

struct Maps {
    Map<bool> dictBoolCache;
    Map<int32_t> dictIntCache;
    Map<float> dictFloatCache;
    Map<std::optional<std::string>> dictStringCache;
    Map<MemoryCache::Object> dictCustomCache;
};

Maps& M() {
    static Maps maps;
    return maps;
}

std::string Describe(bool v) { return v ? "True" : "False"; }
std::string Describe(int32_t v) { return std::to_string(v); }
std::string Describe(float v) {
    // Shortest text that reads back as the same float, as the scripts see it.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
std::string Describe(const MemoryCache::Object& v) {
    if (!v.has_value()) return "";
    if (const auto* s = std::any_cast<std::string>(&v)) return *s;
    if (const auto* i = std::any_cast<int32_t>(&v)) return Describe(*i);
    if (const auto* f = std::any_cast<float>(&v)) return Describe(*f);
    if (const auto* d = std::any_cast<double>(&v)) return std::to_string(*d);
    if (const auto* b = std::any_cast<bool>(&v)) return Describe(*b);
    return std::string("object<") + v.type().name() + ">";
}

void LogReplace(std::string_view key, const std::string& oldValue, const std::string& newValue) {
    std::string line = "[MemoryCache::SetValue] key ";
    line.append(key);
    line += " already exists, old value => ";
    line += oldValue;
    line += " the value will be reset with newValue => ";
    line += newValue;
    configlog::Info(line);
}

// The bool, int and float maps log whenever the key is present.
template <class V>
void SetPlain(Map<V>& map, std::string_view key, V value) {
    auto it = map.find(key);
    if (it != map.end()) {
        LogReplace(key, Describe(it->second), Describe(value));
        it->second = value;
        return;
    }
    map.emplace(std::string(key), value);
}

}  // namespace

bool MemoryCache::HasKey(std::string_view key) {
    auto& m = M();
    return m.dictBoolCache.contains(key) || m.dictIntCache.contains(key) || m.dictFloatCache.contains(key) ||
           m.dictStringCache.contains(key) || m.dictCustomCache.contains(key);
}

void MemoryCache::RemoveKey(std::string_view key) {
    auto& m = M();
    auto removeFrom = [&](auto& map) {
        auto it = map.find(key);
        if (it == map.end()) return false;
        map.erase(it);
        return true;
    };
    if (removeFrom(m.dictBoolCache)) return;
    if (removeFrom(m.dictIntCache)) return;
    if (removeFrom(m.dictFloatCache)) return;
    if (removeFrom(m.dictStringCache)) return;
    removeFrom(m.dictCustomCache);
}

void MemoryCache::SetValue(std::string_view key, bool value) { SetPlain(M().dictBoolCache, key, value); }
void MemoryCache::SetValue(std::string_view key, int32_t value) { SetPlain(M().dictIntCache, key, value); }
void MemoryCache::SetValue(std::string_view key, float value) { SetPlain(M().dictFloatCache, key, value); }

void MemoryCache::SetValue(std::string_view key, std::optional<std::string> value) {
    auto& map = M().dictStringCache;
    auto it = map.find(key);
    if (it == map.end()) {
        map.emplace(std::string(key), std::move(value));
        return;
    }
    if (it->second.has_value()) LogReplace(key, *it->second, value.value_or(std::string()));
    it->second = std::move(value);
}

void MemoryCache::SetValue(std::string_view key, Object value) {
    auto& map = M().dictCustomCache;
    auto it = map.find(key);
    if (it == map.end()) {
        map.emplace(std::string(key), std::move(value));
        return;
    }
    if (it->second.has_value()) LogReplace(key, Describe(it->second), Describe(value));
    it->second = std::move(value);
}

bool MemoryCache::GetValue(std::string_view key, bool defaultValue) {
    auto& map = M().dictBoolCache;
    auto it = map.find(key);
    return it == map.end() ? defaultValue : it->second;
}

int32_t MemoryCache::GetValue(std::string_view key, int32_t defaultValue) {
    auto& map = M().dictIntCache;
    auto it = map.find(key);
    return it == map.end() ? defaultValue : it->second;
}

float MemoryCache::GetValue(std::string_view key, float defaultValue) {
    auto& map = M().dictFloatCache;
    auto it = map.find(key);
    return it == map.end() ? defaultValue : it->second;
}

std::string MemoryCache::GetValue(std::string_view key, std::string_view defaultValue) {
    auto stored = GetStoredString(key);
    return stored ? std::move(*stored) : std::string(defaultValue);
}

MemoryCache::Object MemoryCache::GetValue(std::string_view key, const Object& defaultValue) {
    auto& map = M().dictCustomCache;
    auto it = map.find(key);
    return it == map.end() ? defaultValue : it->second;
}

std::optional<std::string> MemoryCache::GetStoredString(std::string_view key) {
    auto& map = M().dictStringCache;
    auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

void MemoryCache::Clear() { M() = Maps{}; }

}  // namespace angler
