// Resources and GC: the unload of unused resources and the counted garbage collection (see Resources.h).
#include "engine/asset/Resources.h"

#include <atomic>

#include "engine/asset/AssetBundle.h"
#include "engine/core/Guard.h"

namespace engine {
namespace {
std::atomic<long long> g_unloads{0};
std::atomic<long long> g_collects{0};
std::function<void()>& Hook() {
    static auto* hook = new std::function<void()>();
    return *hook;
}
}  // namespace

std::shared_ptr<AsyncOperation> Resources::UnloadUnusedAssets() {
    ++g_unloads;
    return AssetBundle::UnloadUnusedAssets();
}

long long Resources::UnloadUnusedAssetsCalls() { return g_unloads.load(); }

void GC::Collect() {
    ++g_collects;
    if (auto hook = Hook()) Guarded("GC collect hook", hook);
}

long long GC::CollectCalls() { return g_collects.load(); }

std::function<void()> GC::SetCollectHook(std::function<void()> hook) {
    auto previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

}  // namespace engine
