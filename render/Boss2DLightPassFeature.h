// Boss2DLightPassFeature: a full-screen overlay. Its pass draws one cached triangle, (-1, -1),
// (-1, 3), (3, -1) with indices 0, 2, 1 and 16-bit indices, that covers the clip-space square, with
// the identity transform and the settings' material, into the currently bound target; it runs one
// pass event before its setting (498 with the default 499). With `validity` false the queued pass
// draws nothing. Without a material the per-camera step warns "丢失blit材质" and queues nothing.
// The overlay shader's pass must take its vertices as clip-space positions (ShaderPass::
// clipSpaceVertices), as the editor shader does.
// Main thread only. Does not: own the overlay shader.
#pragma once

#include <memory>
#include <string>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderPipeline.h"

namespace angler {

struct Boss2DLightSettings {
    // The bloom settings' constants, carried along and not used here.
    static constexpr const char* PropDelta = "_Delta";
    static constexpr const char* PropFilters = "_Filters";
    static constexpr const char* PropIntensity = "_Intensity";
    static constexpr const char* PropSourceTex = "_SourceTex";
    static constexpr int MaxIteration = 10;
    static constexpr float softThreshold = 2.1f;

    engine::RenderPassEvent renderPassEvent = engine::RenderPassEvent(499);
    bool validity = true;
    engine::Ref<engine::Material> material;
};

class Boss2DLightPass final : public engine::ScriptableRenderPass {
public:
    Boss2DLightPass(std::string name, std::shared_ptr<Boss2DLightSettings> s);
    void Setup(const engine::RenderTargetIdentifier& src, const engine::RenderTargetHandle& dst) {
        source = src;
        destination = dst;
    }
    void Execute(engine::ScriptableRenderContext& context, engine::RenderingData& data) override;
    static engine::Ref<engine::Mesh> CreateBigTriangle();

    engine::RenderTargetIdentifier source;
    engine::RenderTargetHandle destination;
    std::shared_ptr<Boss2DLightSettings> settings;
    std::string m_ProfilerTag;
    engine::Ref<engine::Mesh> m_BigTriangle;
};

class Boss2DLightPassFeature final : public engine::ScriptableRendererFeature {
public:
    Boss2DLightPassFeature() : engine::ScriptableRendererFeature("Boss2DLightPassFeature") {}
    void Create() override;
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& data) override;
    std::shared_ptr<Boss2DLightSettings> settings = std::make_shared<Boss2DLightSettings>();
    std::unique_ptr<Boss2DLightPass> m_ScriptablePass;
};

}  // namespace angler
