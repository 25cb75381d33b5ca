// OverrideCameraRenderFeature: draws the objects of a layer mask twice per camera, the opaque
// queue after opaque objects (event 300) and the transparent queue at `_event` - `eventOffset`,
// through a projection of its own field of view (the camera's aspect and clip planes) and the
// camera's view shifted by `offset` in its translation column, and publishes the z row of the
// camera's own device projection x view as "_DovPerspectiveLineZ" with "_DovPerspectiveRenderer"
// = 1 while drawing (0 after, when the camera's own matrices are back).
// The camera's culling matrix is set to P x V for the pass. Mended: it is put back as it was when
// the pass ends, so later frames do not cull with the override frustum.
// Main thread only. Does not: own the shaders that read the two properties.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderPipeline.h"

namespace angler {

class OverrideCameraRenderFeature final : public engine::ScriptableRendererFeature {
public:
    struct FilterSettings {
        int32_t layerMask = 0;
    };
    struct CameraSettings {
        engine::Vector4 offset{0, 0, 0, 0};
        float cameraFieldOfView = 60;
    };
    struct Settings {
        engine::RenderPassEvent _event = engine::RenderPassEvent::AfterRenderingTransparents;
        int eventOffset = 1;
        FilterSettings filteringSettings;
        // Shared with the passes: a change shows in the next frame's draws.
        std::shared_ptr<CameraSettings> cameraSettings = std::make_shared<CameraSettings>();
    };
    enum class RenderQueueType { Opaque = 0, Transparent = 1 };

    class OverrideCameraRenderPass final : public engine::ScriptableRenderPass {
    public:
        OverrideCameraRenderPass(const std::string& profilerTag, engine::RenderPassEvent evt, RenderQueueType queue,
                                 int32_t layerMask, std::shared_ptr<CameraSettings> cameraSettings);
        void Execute(engine::ScriptableRenderContext& context, engine::RenderingData& data) override;

        std::shared_ptr<CameraSettings> m_CameraSettings;
        RenderQueueType m_RenderQueueType;
        std::vector<std::string> m_ShaderTagIdList;
        std::string m_ProfilingSampler;
        engine::FilteringSettings m_FilteringSettings;
    };

    static constexpr const char* passTag = "OverrideCameraRenderFeature";
    static int perspectiveLineZId();
    static int perspectiveRendererId();

    OverrideCameraRenderFeature() : engine::ScriptableRendererFeature("OverrideCameraRenderFeature") {}
    void Create() override;
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& data) override;

    Settings settings;
    std::unique_ptr<OverrideCameraRenderPass> overrideCameraRenderOpaquePass;
    std::unique_ptr<OverrideCameraRenderPass> overrideCameraRenderTransparentPass;
};

}  // namespace angler
