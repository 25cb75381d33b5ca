// ForwardRapidRenderer and ForwardSingleRTRenderer: the system's two extra forward renderers
// (renderer types 4 and 3), each built by its own data asset (ForwardRapidRendererData,
// ForwardSingleRTRendererData: the standard forward settings plus m_CopyColor and m_CopyDepth,
// copied into the renderer's m_CanCopyColor and m_CanCopyDepth).
//   ForwardRapidRenderer (m_DepthSwap set): two depth attachments, "_CameraDepthAttachment" and
//     "_CameraDepthAttachmentSwap", alternate from frame to frame through the process-wide m_Swap
//     (a base camera with m_Swap true uses the first, false the second, and inverts it; its overlay
//     cameras use the one their base camera chose and create nothing). The base camera requests
//     both depth targets (the active one first; 32-bit depth, point, no mips) and the colour
//     attachment "_CameraColorTexture" (bilinear, no depth plane, no mips) every frame, and at the
//     end of the stack releases the colour and the active depth attachment; the other depth target
//     stays held (the pool reuses a held target, so it does not grow). Mended: the colour attachment
//     it binds is always requested (this device is not Vulkan, and on any device it binds it).
//     "_CameraColorTextureSwap" and "_GrabTexture" are named and not drawn.
//   ForwardSingleRTRenderer: the camera colour attachment is "_CameraSingleRTColorTexture" (made
//     the camera colour target before the features add their passes); no post-processing; its
//     passes: opaque, sky, depth copy (or, for a base camera without one, "_CameraDepthTexture" set
//     to a plain white texture), opaque-colour copy, transparent, final blit.
// Main thread only. Does not: shadows, depth pre-pass, capture or stereo passes (none are queued).
#pragma once

#include <memory>
#include <string>

#include "engine/render/ForwardRenderer.h"

namespace angler {

class ForwardRapidRendererData;
class ForwardSingleRTRendererData;

class ForwardRapidRenderer final : public engine::ForwardRenderer {
public:
    explicit ForwardRapidRenderer(ForwardRapidRendererData& data);
    void FinishRendering(engine::CommandBuffer& cmd) override;

    static bool m_Swap;  // shared by every instance, false at start
    engine::RenderTargetHandle m_CameraDepthAttachmentSwap{"_CameraDepthAttachmentSwap"};
    engine::RenderTargetHandle m_CameraColorAttachmentSwap{"_CameraColorTextureSwap"};
    engine::RenderTargetHandle m_GrabTexture{"_GrabTexture"};

protected:
    void SetupAttachments(engine::ScriptableRenderContext& context, engine::RenderingData& data) override;
};

class ForwardSingleRTRenderer final : public engine::ForwardRenderer {
public:
    explicit ForwardSingleRTRenderer(ForwardSingleRTRendererData& data);
    engine::RenderTargetHandle m_CameraSingleRTColorAttachment{"_CameraSingleRTColorTexture"};

protected:
    // The standard attachments, with the single target in place of the camera colour texture.
    const engine::RenderTargetHandle& IntermediateColorAttachment() const override {
        return m_CameraSingleRTColorAttachment;
    }
    void QueuePasses(engine::ScriptableRenderContext& context, engine::RenderingData& data) override;
};

class ForwardRapidRendererData final : public engine::ForwardRendererData {
public:
    ForwardRapidRendererData() : engine::ForwardRendererData("ForwardRapidRendererData") {}
    bool m_CopyColor = false;
    bool m_CopyDepth = false;
    std::unique_ptr<engine::ScriptableRenderer> Create() override {
        return std::make_unique<ForwardRapidRenderer>(*this);
    }
};

class ForwardSingleRTRendererData final : public engine::ForwardRendererData {
public:
    ForwardSingleRTRendererData() : engine::ForwardRendererData("ForwardSingleRTRendererData") {}
    bool m_CopyColor = false;
    bool m_CopyDepth = false;
    std::unique_ptr<engine::ScriptableRenderer> Create() override {
        return std::make_unique<ForwardSingleRTRenderer>(*this);
    }
};

// Tests: m_Swap back to false.
void ResetRapidRendererForTests();

}  // namespace angler
