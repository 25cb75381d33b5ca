// Fuzz target: the three catalogue readers (asset map, dependence table, pack map) over raw
// plaintext; the first byte picks the reader. Counts in the data must never pre-size a table or
// outrun the bytes; every failure ends in none (or false) with a log line.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/core/Debug.h"
#include "resources/AssetBundleDependence.h"
#include "resources/AssetBundleMap.h"
#include "resources/AssetBundlePackMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Debug::SetConsoleEnabled(false);
        return true;
    }();
    (void)quiet;
    if (size == 0) return 0;
    std::span<const uint8_t> rest(data + 1, size - 1);
    switch (data[0] % 3) {
        case 0:
            if (auto m = angler::AssetBundleMap::Read(rest)) (void)m->GetEntity("a");
            break;
        case 1:
            if (auto d = angler::AssetBundleDependence::Read(rest)) {
                for (const auto& name : d->RowOrder()) (void)d->FindCycle(name);
            }
            break;
        default: {
            angler::AssetBundlePackMap map;
            (void)map.ParseBytes(rest);
            (void)map.GetAbPackName(0);
            break;
        }
    }
    return 0;
}
