// Fuzz target: the adjust-animation asset's stored form (the data-asset serialiser's JSON and the
// channels' after-load rebuild). Any text must load or be refused with a reason, never crash; a
// refused text leaves the asset as it was, and whatever loaded evaluates without a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/asset/DataAsset.h"
#include "engine/core/Player.h"
#include "fuzz/FuzzSupport.h"
#include "timeline/AdjustAnimation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLogs();
    static engine::Ref<angler::AdjustAnimationAsset> asset = engine::Object::Create<angler::AdjustAnimationAsset>();
    angler::AdjustAnimationAsset& a = *asset;
    a.Duration = 7;
    a.Position->m_Keys.reset();
    a.Position->Datas.clear();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error = engine::DataAssetSerializer::Load(a, text);
    if (!error.empty()) {
        if (a.Duration != 7 || a.Position->m_Keys) std::abort();  // a refusal takes nothing
        return 0;
    }
    for (float t : {-1.0f, 0.0f, 0.5f, 1.0f, 1e9f}) {
        (void)a.Evaluate(t, true);
        (void)a.Evaluate(t, false);
        (void)a.Evaluate(t);
    }
    return 0;
}
