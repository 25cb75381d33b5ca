// PipelineAssetManager: the low/mid/high render-pipeline quality switch. Keeps three pipeline assets
// (any may be none; they belong to the scene that supplied them) and makes one of them the current
// pipeline: the quality level's asset and the graphics default (engine/render/RenderSettings.h),
// in that order; the engine's pipeline draws with it from the next frame.
// Does not: build or validate pipelines.
#pragma once

#include "engine/core/Object.h"

namespace angler {

class PipelineAssetManager {
public:
    static void Init(const engine::Ref<engine::Object>& low, const engine::Ref<engine::Object>& mid,
                     const engine::Ref<engine::Object>& high);
    static void SwitchToLow();
    static void SwitchToMid();
    static void SwitchToHigh();

    static engine::Ref<engine::Object> lowAsset();
    static engine::Ref<engine::Object> midAsset();
    static engine::Ref<engine::Object> highAsset();
    // The quality level's pipeline asset and the graphics settings' default (the engine's slots).
    static engine::Ref<engine::Object> CurrentQualityAsset();
    static engine::Ref<engine::Object> DefaultPipelineAsset();
    static void Reset();  // tests: the three stored assets
};

// Fills the launcher's pipeline slots with Init (of the pipeline assets the launcher's fields name,
// PipelineAssets::Resolve) and SwitchToHigh.
void InstallPipelineLauncherServices();

}  // namespace angler
