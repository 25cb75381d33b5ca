// Resources and GC: the unload of unused resources and the counted garbage collection (see Resources.h).
#include "engine/asset/Resources.h"

#include <malloc.h>

#include <atomic>
#include <mutex>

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
std::mutex& ProbeLock() {
    static std::mutex m;
    return m;
}
std::function<int64_t()>& HeapProbe() {
    static std::function<int64_t()> f;
    return f;
}
std::function<int()>& CollectionProbe() {
    static std::function<int()> f;
    return f;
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

int64_t GC::GetTotalMemory() {
    {
        std::lock_guard<std::mutex> lock(ProbeLock());
        if (HeapProbe()) return HeapProbe()();
    }
    struct mallinfo2 info = ::mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

int GC::CollectionCount(int generation) {
    if (generation != 0) return 0;
    {
        std::lock_guard<std::mutex> lock(ProbeLock());
        if (CollectionProbe()) return CollectionProbe()();
    }
    return static_cast<int>(g_collects.load());
}

void GC::SetHeapProbeForTests(std::function<int64_t()> bytesInUse) {
    std::lock_guard<std::mutex> lock(ProbeLock());
    HeapProbe() = std::move(bytesInUse);
}

void GC::SetCollectionProbeForTests(std::function<int()> youngCollections) {
    std::lock_guard<std::mutex> lock(ProbeLock());
    CollectionProbe() = std::move(youngCollections);
}

}  // namespace engine
