// DPFeature: depth peeling of the transparent objects on layer 3. Each peel renders them into a
// colour target "_Color<i>" (16-bit float RGBA) and a depth target "_Depth<i>" (32-bit float with a
// 32-bit depth plane, bound as colour target 1 and as the depth target), cleared to black and far;
// the first peel draws the shader passes tagged "DepthPeelingFirstPass", each later one
// "DepthPeelingPass" with the previous peel as "_MaxDepthTex" and "_LastColorTex". The peels are
// then composited over the camera colour target in reverse order (last peel first), each with
// "_DepthTex" set to its depth and the material's pass 0; every temporary is released at the end.
// Mended: `dp_iteration` is taken clamped to 0..10 (the id arrays hold ten). The releases run with
// the composite (the list is executed after them), so the pool sees every peel returned.
// The per-camera step warns "丢失blit材质" and queues nothing without a material; a feature whose
// renderer asset left `dp_setting` empty logs an error once at creation and queues nothing.
// Main thread only. Does not: own the peeling shaders (editor assets).
#pragma once

#include <array>
#include <memory>

#include "engine/render/Material.h"
#include "engine/render/RenderPipeline.h"

namespace angler {

class DPFeature final : public engine::ScriptableRendererFeature {
public:
    struct setting {
        engine::RenderPassEvent Event = engine::RenderPassEvent::AfterRenderingTransparents;
        engine::Ref<engine::Material> material;
        int dp_iteration = 0;
    };

    class CustomRenderPass final : public engine::ScriptableRenderPass {
    public:
        static constexpr int kMaxPeels = 10;
        explicit CustomRenderPass(std::shared_ptr<setting> s);
        void Setup(const engine::RenderTargetIdentifier& source, const engine::RenderTargetHandle& destination);
        void Execute(engine::ScriptableRenderContext& context, engine::RenderingData& data) override;

        std::shared_ptr<setting> dp_set;
        engine::RenderTargetIdentifier source;
        engine::RenderTargetHandle destination;
        int iteration = 0;
        std::array<int, kMaxPeels> depth_rt{};
        std::array<int, kMaxPeels> color_rt{};
    };

    DPFeature() : engine::ScriptableRendererFeature("DPFeature") {}
    void Create() override;
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& data) override;

    std::shared_ptr<setting> dp_setting;  // from the renderer asset; none by default
    std::unique_ptr<CustomRenderPass> m_ScriptablePass;
};

}  // namespace angler
