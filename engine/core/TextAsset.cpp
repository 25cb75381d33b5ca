// TextAsset: the built-in asset registry and the per-name TextAsset cache.
#include "engine/core/TextAsset.h"

#include <map>
#include <mutex>

namespace engine {
namespace {
std::mutex g_mutex;
std::map<std::string, std::string>& Registry() {
    static std::map<std::string, std::string> r;
    return r;
}
std::map<std::string, Ref<TextAsset>>& Cache() {
    static std::map<std::string, Ref<TextAsset>> c;
    return c;
}
}  // namespace

void BuiltinAssets::Register(const std::string& name, std::string bytes) {
    std::lock_guard lock(g_mutex);
    Registry()[name] = std::move(bytes);
    Cache().erase(name);  // the next Load sees the new bytes
}

bool BuiltinAssets::Unregister(const std::string& name) {
    std::lock_guard lock(g_mutex);
    Cache().erase(name);
    return Registry().erase(name) != 0;
}

bool BuiltinAssets::Has(const std::string& name) {
    std::lock_guard lock(g_mutex);
    return Registry().count(name) != 0;
}

bool BuiltinAssets::TryGet(const std::string& name, std::string& bytes) {
    std::lock_guard lock(g_mutex);
    auto it = Registry().find(name);
    if (it == Registry().end()) return false;
    bytes = it->second;
    return true;
}

void BuiltinAssets::Clear() {
    std::lock_guard lock(g_mutex);
    Registry().clear();
    Cache().clear();
}

Ref<TextAsset> Resources::Load(const std::string& name) {
    std::string bytes;
    {
        std::lock_guard lock(g_mutex);
        auto cached = Cache().find(name);
        if (cached != Cache().end() && cached->second.alive()) return cached->second;
        auto it = Registry().find(name);
        if (it == Registry().end()) return {};
        bytes = it->second;
    }
    Ref<TextAsset> asset = TextAsset::Create(name, std::move(bytes));
    std::lock_guard lock(g_mutex);
    Cache()[name] = asset;
    return asset;
}

}  // namespace engine
