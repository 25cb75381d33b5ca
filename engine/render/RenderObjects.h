// RenderObjects: the pipeline's standard render-objects feature: at its event it draws the culled
// objects of a layer mask and render-queue type (the forward tags, or the pass names given), with
// an optional override material pass, and optionally through an overridden camera (a perspective
// projection of its own field of view, the camera's view with `offset` added to its translation
// column). When it overrides the camera it also sets the system's "_DovPerspectiveLineZ" (the z
// row of the camera's own device projection x view), as the camera-override feature does; with
// restoreCamera the camera's own matrices come back after the draw.
// Main thread only. Does not: stencil or depth-state overrides.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/RenderPipeline.h"

namespace engine {

class RenderObjects final : public ScriptableRendererFeature {
public:
    enum class RenderQueueType { Opaque = 0, Transparent = 1 };
    struct FilterSettings {
        RenderObjects::RenderQueueType RenderQueueType = RenderObjects::RenderQueueType::Opaque;
        int32_t LayerMask = 0;
        std::vector<std::string> PassNames;  // empty: the forward tags
    };
    struct CustomCameraSettings {
        bool overrideCamera = false;
        bool restoreCamera = true;
        Vector4 offset{0, 0, 0, 0};
        float cameraFieldOfView = 60;
    };
    struct Settings {
        std::string passTag = "RenderObjectsFeature";
        RenderPassEvent Event = RenderPassEvent::AfterRenderingOpaques;
        FilterSettings filterSettings;
        Ref<Material> overrideMaterial;
        int overrideMaterialPassIndex = 0;
        CustomCameraSettings cameraSettings;
    };

    class RenderObjectsPass final : public ScriptableRenderPass {
    public:
        explicit RenderObjectsPass(std::shared_ptr<Settings> settings);
        void Execute(ScriptableRenderContext& context, RenderingData& data) override;
        std::shared_ptr<Settings> settings;
    };

    RenderObjects() : ScriptableRendererFeature("RenderObjects") {}
    void Create() override;
    void AddRenderPasses(ScriptableRenderer& renderer, RenderingData& data) override;

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::unique_ptr<RenderObjectsPass> renderObjectsPass;
};

}  // namespace engine
