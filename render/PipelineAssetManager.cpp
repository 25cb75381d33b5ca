// PipelineAssetManager: stored assets and the current selection.
#include "render/PipelineAssetManager.h"

#include "engine/render/RenderSettings.h"
#include "render/PipelineAssets.h"
#include "shell/LauncherServices.h"

namespace angler {

namespace {
struct Assets {
    engine::Ref<engine::Object> low, mid, high;
};
// The single store behind the class's static methods, constructed on the first call.
Assets& A() {
    static Assets a;
    return a;
}
// The quality level's asset first, then the graphics default, as the switch has always done.
void Apply(const engine::Ref<engine::Object>& asset) {
    engine::QualitySettings::SetRenderPipeline(asset);
    engine::GraphicsSettings::SetRenderPipelineAsset(asset);
}
}  // namespace

// Stores the three references without switching: the pipeline in use stays current until one of
// the SwitchTo methods runs. A switch made before Init hands empty references to both engine
// slots.
void PipelineAssetManager::Init(const engine::Ref<engine::Object>& low,
                                const engine::Ref<engine::Object>& mid,
                                const engine::Ref<engine::Object>& high) {
    A().low = low;
    A().mid = mid;
    A().high = high;
}
void PipelineAssetManager::SwitchToLow() {
    Apply(A().low);
}
void PipelineAssetManager::SwitchToMid() {
    Apply(A().mid);
}
void PipelineAssetManager::SwitchToHigh() {
    Apply(A().high);
}
engine::Ref<engine::Object> PipelineAssetManager::lowAsset() {
    return A().low;
}
engine::Ref<engine::Object> PipelineAssetManager::midAsset() {
    return A().mid;
}
engine::Ref<engine::Object> PipelineAssetManager::highAsset() {
    return A().high;
}
// Reads the engine's slot and not the stored assets, so it also shows a pipeline that was set from
// elsewhere.
engine::Ref<engine::Object> PipelineAssetManager::CurrentQualityAsset() {
    return engine::QualitySettings::renderPipeline();
}
engine::Ref<engine::Object> PipelineAssetManager::DefaultPipelineAsset() {
    return engine::GraphicsSettings::renderPipelineAsset();
}
// Clears the stored references and leaves the engine's two slots as they are.
void PipelineAssetManager::Reset() {
    A() = Assets{};
}

// Nothing is resolved at installation; the lambdas do their work when the launcher calls them. The
// launcher has to call pipelineInit before pipelineSwitchToHigh, because the latter applies
// whatever Init stored.
void InstallPipelineLauncherServices() {
    auto& s = LauncherServices::Get();
    // The launcher's fields name its assets; the pipeline assets of those names are handed on.
    s.pipelineInit = [](const engine::Ref<engine::Object>& l, const engine::Ref<engine::Object>& m,
                        const engine::Ref<engine::Object>& h) {
        PipelineAssetManager::Init(PipelineAssets::Resolve(l), PipelineAssets::Resolve(m), PipelineAssets::Resolve(h));
    };
    s.pipelineSwitchToHigh = [] { PipelineAssetManager::SwitchToHigh(); };
}

}  // namespace angler
