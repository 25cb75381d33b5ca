// PRFeature: planar reflection by a compute shader. Each camera frame it makes "temp1" (the camera
// target description, 8-bit RGBA, random write) and the global texture of that name, binds kernel
// 0 to "_Result" = temp1, "_Sour" = the camera colour target and "_Depth" = "_CameraDepthTexture",
// and kernel 1 to "_Result" = temp1, sets "_VP" (device projection x world-to-camera), "_InverseVP",
// "_Position" and the normalised "_Normal" (w 0), "_Width" and "_Height", dispatches kernel 1 then
// kernel 0 over (width / 8) x (height / 8) x 1 groups (truncating), and releases temp1 in the same
// list (as it always has: a later read of "temp1" in the frame is a read of a released target).
// Without a compute shader the per-camera step logs "ComputeShader missing!!" and queues nothing; a
// feature whose asset left `mysetting` empty logs an error once at creation and queues nothing.
// Main thread only. Does not: own the reflection kernels (editor assets; kernel numbers and
// property names above are their contract).
#pragma once

#include <memory>

#include "engine/render/RenderPipeline.h"
#include "engine/render/Shader.h"

namespace angler {

class PRFeature final : public engine::ScriptableRendererFeature {
public:
    struct setting {
        engine::Ref<engine::ComputeShader> CS;
        engine::RenderPassEvent Event = engine::RenderPassEvent::AfterRenderingTransparents;
        engine::Vector3 Position;
        engine::Vector3 Normal{0, 1, 0};
    };

    class CustomRenderPass final : public engine::ScriptableRenderPass {
    public:
        explicit CustomRenderPass(std::shared_ptr<setting> s);
        void setup(const engine::RenderTargetIdentifier& source) { Sour = source; }
        void Execute(engine::ScriptableRenderContext& context, engine::RenderingData& data) override;

        engine::Ref<engine::ComputeShader> CS;
        std::shared_ptr<setting> Myset;
        engine::RenderTargetIdentifier Sour;
        engine::RenderTargetHandle reflectBuffer{"temp1"};
    };

    PRFeature() : engine::ScriptableRendererFeature("PRFeature") {}
    void Create() override;
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& data) override;

    std::shared_ptr<setting> mysetting;  // from the renderer asset; none by default
    std::unique_ptr<CustomRenderPass> m_ScriptablePass;
};

}  // namespace angler
