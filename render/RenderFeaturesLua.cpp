// Registration of the render layer's script-facing members.
#include "render/RenderFeaturesLua.h"

#include "engine/lua/Lua.h"
#include "render/Boss2DLightPassFeature.h"
#include "render/CustomBloom.h"
#include "render/DPFeature.h"
#include "render/ForwardRapidRenderer.h"
#include "render/PipelineAssetManager.h"

namespace angler {

namespace {

using engine::Ref;

// The settings fields of a bloom feature, read and written through the feature (its settings are
// shared with its pass, so a change shows from the next frame).
template <class Feature>
void BloomFields(engine::lua::ClassBuilder<Feature>& c) {
    // Works for each feature type whose settings carry these eight fields and which has a Create,
    // so the three bloom classes get the same script names from one place. renderPassEvent crosses
    // to the script as a plain integer and is cast back without a range test: writing 550 stores
    // RenderPassEvent(550), and a number with no named event is stored just the same.
    c.InstanceProperty(
         "validity", [](const Feature& f) { return f.settings->validity; },
         [](Feature& f, bool v) { f.settings->validity = v; })
        .InstanceProperty(
            "material", [](const Feature& f) { return f.settings->material; },
            [](Feature& f, Ref<engine::Material> m) { f.settings->material = m; })
        .InstanceProperty(
            "iteration", [](const Feature& f) { return f.settings->iteration; },
            [](Feature& f, int v) { f.settings->iteration = v; })
        .InstanceProperty(
            "threshold", [](const Feature& f) { return f.settings->threshold; },
            [](Feature& f, float v) { f.settings->threshold = v; })
        .InstanceProperty(
            "intensity", [](const Feature& f) { return f.settings->intensity; },
            [](Feature& f, float v) { f.settings->intensity = v; })
        .InstanceProperty(
            "downRate", [](const Feature& f) { return f.settings->downRate; },
            [](Feature& f, float v) { f.settings->downRate = v; })
        .InstanceProperty(
            "upRate", [](const Feature& f) { return f.settings->upRate; }, [](Feature& f, float v) { f.settings->upRate = v; })
        .InstanceProperty(
            "renderPassEvent", [](const Feature& f) { return int(f.settings->renderPassEvent); },
            [](Feature& f, int v) { f.settings->renderPassEvent = engine::RenderPassEvent(v); })
        .Method("Create", [](Feature& f) { f.Create(); });
}

}  // namespace

// Binds each class by small lambdas that forward to the C++ object. Function and Property entries
// take no object and reach static state, while InstanceProperty and Method entries receive the
// feature they act on.
void RegisterRenderFeaturesLua(engine::lua::Registry& r) {
    // The three asset properties have a getter and no setter, so a script reads them here but
    // replaces them through Init.
    r.Class<PipelineAssetManager>("PipelineAssetManager")
        .Function("Init", [](Ref<engine::Object> low, Ref<engine::Object> mid, Ref<engine::Object> high) {
            PipelineAssetManager::Init(low, mid, high);
        })
        .Function("SwitchToLow", [] { PipelineAssetManager::SwitchToLow(); })
        .Function("SwitchToMid", [] { PipelineAssetManager::SwitchToMid(); })
        .Function("SwitchToHigh", [] { PipelineAssetManager::SwitchToHigh(); })
        .Property("lowAsset", [] { return PipelineAssetManager::lowAsset(); })
        .Property("midAsset", [] { return PipelineAssetManager::midAsset(); })
        .Property("highAsset", [] { return PipelineAssetManager::highAsset(); });
    // isActive sits on the shared base, which the five feature classes below name as theirs. The
    // setter goes through SetActive, not through a field.
    r.Class<engine::ScriptableRendererFeature>("ScriptableRendererFeature")
        .Base<engine::Object>()
        .InstanceProperty(
            "isActive", [](const engine::ScriptableRendererFeature& f) { return f.isActive(); },
            [](engine::ScriptableRendererFeature& f, bool v) { f.SetActive(v); });
    // The builder needs a name here because BloomFields takes it by non-const reference, which a
    // temporary could not bind to.
    auto general = r.Class<CustomBloomPassFeature>("CustomBloomPassFeature").Base<engine::ScriptableRendererFeature>();
    BloomFields(general);
    auto single = r.Class<CustomSingleRTBloomFeature>("CustomSingleRTBloomFeature").Base<engine::ScriptableRendererFeature>();
    BloomFields(single);
    auto lobby = r.Class<LobbyEffectsPassFeature>("LobbyEffectsPassFeature").Base<engine::ScriptableRendererFeature>();
    BloomFields(lobby);
    // dp_setting may be null. The getters then answer 0 or an empty material, so a script cannot
    // tell a missing setting from a real 0.
    r.Class<DPFeature>("DPFeature")
        .Base<engine::ScriptableRendererFeature>()
        .InstanceProperty(
            "dp_iteration", [](const DPFeature& f) { return f.dp_setting ? f.dp_setting->dp_iteration : 0; },
            [](DPFeature& f, int v) {
                // Without a setting the written value is dropped silently, and reading it back
                // gives 0 again.
                if (f.dp_setting) f.dp_setting->dp_iteration = v;
            })
        .InstanceProperty(
            "material", [](const DPFeature& f) { return f.dp_setting ? f.dp_setting->material : Ref<engine::Material>{}; },
            [](DPFeature& f, Ref<engine::Material> m) {
                if (f.dp_setting) f.dp_setting->material = m;
            })
        .Method("Create", [](DPFeature& f) { f.Create(); });
    // Only validity and material are offered; unlike the other features, this one gives scripts no
    // Create.
    r.Class<Boss2DLightPassFeature>("Boss2DLightPassFeature")
        .Base<engine::ScriptableRendererFeature>()
        .InstanceProperty(
            "validity", [](const Boss2DLightPassFeature& f) { return f.settings->validity; },
            [](Boss2DLightPassFeature& f, bool v) { f.settings->validity = v; })
        .InstanceProperty(
            "material", [](const Boss2DLightPassFeature& f) { return f.settings->material; },
            [](Boss2DLightPassFeature& f, Ref<engine::Material> m) { f.settings->material = m; });
    // m_Swap is a static member, so a script's write changes one flag shared by the whole process,
    // not that of a single renderer.
    r.Class<ForwardRapidRenderer>("ForwardRapidRenderer")
        .Property("m_Swap", [] { return ForwardRapidRenderer::m_Swap; }, [](bool v) { ForwardRapidRenderer::m_Swap = v; });
}

}  // namespace angler
