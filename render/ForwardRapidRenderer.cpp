// The two extra forward renderers: depth alternation, the single colour attachment.
#include "render/ForwardRapidRenderer.h"

#include "engine/render/RenderSettings.h"
#include "engine/render/ScriptableRenderContext.h"

namespace angler {

using namespace engine;

// Flipped by a base camera in SetupAttachments and read by its overlays, so a base camera has to
// be set up before them. Being static, it also alternates across renderer instances: two base
// cameras set up one after the other get different depth targets.
bool ForwardRapidRenderer::m_Swap = false;

void ResetRapidRendererForTests() {
    ForwardRapidRenderer::m_Swap = false;
}

ForwardRapidRenderer::ForwardRapidRenderer(ForwardRapidRendererData& data) : ForwardRenderer(data) {
    m_CanCopyColor = data.m_CopyColor;
    m_CanCopyDepth = data.m_CopyDepth;
    m_DepthSwap = true;
}

// Traced from m_Swap false: the base camera takes m_CameraDepthAttachmentSwap and leaves m_Swap
// true, an overlay then reads true and lands on the same target, and the next base camera takes
// m_CameraDepthAttachment.
void ForwardRapidRenderer::SetupAttachments(ScriptableRenderContext& context, RenderingData& data) {
    CameraData& cd = data.cameraData;
    m_ActiveCameraColorAttachment = m_CameraColorAttachment;
    if (cd.renderType == CameraRenderType::Base) {
        const bool s = m_Swap;
        m_ActiveCameraDepthAttachment = s ? m_CameraDepthAttachment : m_CameraDepthAttachmentSwap;
        const RenderTargetHandle other = s ? m_CameraDepthAttachmentSwap : m_CameraDepthAttachment;
        // The overlay branch tests the value after this flip, so its condition is the reverse of
        // the one above; change both together.
        m_Swap = !s;
        CommandBuffer* cmd = CommandBufferPool::Get("Create Camera Textures");
        RenderTextureDescriptor depth = cd.cameraTargetDescriptor;
        depth.colorFormat = GraphicsFormat::D32;
        depth.depthBufferBits = 32;
        depth.useMipMap = false;
        cmd->GetTemporaryRT(m_ActiveCameraDepthAttachment.id, depth, FilterMode::Point);
        cmd->GetTemporaryRT(other.id, depth, FilterMode::Point);
        // Mended: the colour attachment it binds is always requested.
        RenderTextureDescriptor color = cd.cameraTargetDescriptor;
        color.depthBufferBits = 0;
        color.useMipMap = false;
        cmd->GetTemporaryRT(m_ActiveCameraColorAttachment.id, color, FilterMode::Bilinear);
        context.ExecuteCommandBuffer(*cmd);
        CommandBufferPool::Release(cmd);
    } else {
        // The attachment the base camera chose this frame (it has inverted m_Swap since).
        m_ActiveCameraDepthAttachment = m_Swap ? m_CameraDepthAttachmentSwap : m_CameraDepthAttachment;
    }
    // Runs for overlays too, which draw onto the targets their base camera requested.
    ConfigureCameraTarget(m_ActiveCameraColorAttachment.Identifier(), m_ActiveCameraDepthAttachment.Identifier());
}

void ForwardRapidRenderer::FinishRendering(CommandBuffer& cmd) {
    cmd.ReleaseTemporaryRT(m_ActiveCameraColorAttachment.id);
    cmd.ReleaseTemporaryRT(m_ActiveCameraDepthAttachment.id);
}

ForwardSingleRTRenderer::ForwardSingleRTRenderer(ForwardSingleRTRendererData& data) : ForwardRenderer(data) {
    m_CanCopyColor = data.m_CopyColor;
    m_CanCopyDepth = data.m_CopyDepth;
}

namespace {
Ref<RenderTexture>& WhiteTexture() {
    static Ref<RenderTexture> white;
    return white;
}
}  // namespace

void ForwardSingleRTRenderer::QueuePasses(ScriptableRenderContext& context, RenderingData& data) {
    CameraData& cd = data.cameraData;
    EnqueuePass(&m_RenderOpaqueForwardPass);
    if (hasSky(cd)) EnqueuePass(&m_DrawSkyboxPass);
    const bool depthAttachment = !(m_ActiveCameraDepthAttachment == RenderTargetHandle::CameraTarget());
    // A base camera that asks for depth but draws straight into the camera target falls through to
    // the white texture, because there is no separate attachment to copy. An overlay that fails
    // this test gets neither, and m_DepthTexture stays bound as it was.
    if (cd.requiresDepthTexture && depthAttachment) {
        m_CopyDepthPass.Setup(m_ActiveCameraDepthAttachment.Identifier(), m_DepthTexture.id);
        EnqueuePass(&m_CopyDepthPass);
    } else if (cd.renderType == CameraRenderType::Base) {
        // No copy: a plain white depth texture (this device's depth is not reversed).
        if (!WhiteTexture()) {
            // Made on first use and kept in a function-local static, so later frames rebind the
            // same 1x1 texture. White reads as depth 1, the far plane when depth is not reversed.
            WhiteTexture() = Object::Create<RenderTexture>(1, 1);
            if (RenderImage* img = context.Resolve(RenderTargetIdentifier::Of(WhiteTexture()))) img->Clear(Color::white());
        }
        CommandBuffer* cmd = CommandBufferPool::Get("Depth Texture");
        cmd->SetGlobalTexture(m_DepthTexture.id, RenderTargetIdentifier::Of(WhiteTexture()));
        context.ExecuteCommandBuffer(*cmd);
        CommandBufferPool::Release(cmd);
    }
    // Queued between the sky and the transparent pass, so the copy is meant to hold the scene
    // without transparent objects.
    if (cd.requiresOpaqueTexture) {
        m_CopyColorPass.Setup(m_ActiveCameraColorAttachment.Identifier(), m_OpaqueColor.id);
        EnqueuePass(&m_CopyColorPass);
    }
    EnqueuePass(&m_RenderTransparentForwardPass);
    // With the camera target itself as colour attachment the image is already in place, and there
    // is nothing to blit.
    if (cd.resolveFinalTarget && !(m_ActiveCameraColorAttachment == RenderTargetHandle::CameraTarget())) {
        m_FinalBlitPass.Setup(m_ActiveCameraColorAttachment.Identifier());
        EnqueuePass(&m_FinalBlitPass);
    }
}

}  // namespace angler
