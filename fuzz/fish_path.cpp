// Fuzz target: the fish path JSON reader (FishingDatas::ParseFrom). Any text must give a path or
// null with an error text, never a crash; a parsed path must clone to an equal one and keep its
// totals (UpdateDuration) over its own waypoints.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "presentation/fishing/FishingData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLogs();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    angler::FishingDatasPtr path = angler::FishingDatas::ParseFrom(text, &error);
    if (!path) {
        if (error.empty()) std::abort();
        return 0;
    }
    angler::FishingDatasPtr copy = path->Clone();
    if (!copy || copy->ID != path->ID || copy->Desc != path->Desc || copy->Is3D != path->Is3D ||
        copy->Datas.size() != path->Datas.size())
        std::abort();
    for (size_t i = 0; i < path->Datas.size(); ++i)
        if (copy->Datas[i].AnimationName != path->Datas[i].AnimationName) std::abort();
    copy->UpdateDuration();
    return 0;
}
