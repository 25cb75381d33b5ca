// The engine's process-wide memory calls that scene changes make: Resources::UnloadUnusedAssets
// (declared with Resources in engine/core/TextAsset.h, defined here; an awaitable operation) and a
// full garbage collection (GC).
// The unload finishes in the dispatch phase of the next frame and destroys the assets that no open
// bundle owns any more (AssetBundle::UnloadUnusedAssets); the collection runs the collect hook a
// host installed (the script host collects its Lua state) and counts. Both count their calls so
// tests and benchmarks can see them. For diagnostics GC also answers the heap's bytes in use (the C
// allocator's count) and the young collection count (the counted collections); both are probes a
// test may replace. Main thread only, except the two readings, which any thread may take.
// Does not: track references between objects (what an open bundle made stays alive).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/AsyncOperation.h"
#include "engine/core/TextAsset.h"

namespace engine {

class GC {
public:
    static void Collect();
    static long long CollectCalls();
    // The host's collection (none: only counted). Returns the previous hook.
    static std::function<void()> SetCollectHook(std::function<void()> hook);

    static int64_t GetTotalMemory();
    static int CollectionCount(int generation = 0);  // 0 for any generation but the youngest
    // Null restores the defaults.
    static void SetHeapProbeForTests(std::function<int64_t()> bytesInUse);
    static void SetCollectionProbeForTests(std::function<int()> youngCollections);
};

}  // namespace engine
