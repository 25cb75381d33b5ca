// ForwardRenderer: attachments, the standard passes and their order.
#include "engine/render/ForwardRenderer.h"

#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ScriptableRenderContext.h"

namespace engine {

// Decides, for each camera, whether to draw into temporary attachments or straight into the camera
// target, and queues the passes that fill, copy and present them. Setup picks the attachments
// first, then lets the features add passes, then queues the renderer's own. The active colour and
// depth handles carry that choice from SetupAttachments through QueuePasses to FinishRendering,
// which releases what was requested. Each pass draws through the render context or records into a
// short-lived pooled command list that it executes and returns.
const std::vector<std::string>& ForwardShaderTags() {
    static const std::vector<std::string> tags{"SRPDefaultUnlit", "UniversalForward", "UniversalForwardOnly",
                                               "LightweightForward", "SRPDefaultUnlit"};
    return tags;
}

DrawObjectsPass::DrawObjectsPass(std::string name, bool opaque, RenderPassEvent evt, RenderQueueRange range,
                                 int32_t layerMask)
    : tags(ForwardShaderTags()), opaque_(opaque) {
    passName = std::move(name);
    renderPassEvent = evt;
    filtering.renderQueueRange = range;
    filtering.layerMask = layerMask;
}

void DrawObjectsPass::Execute(ScriptableRenderContext& context, RenderingData& data) {
    DrawingSettings drawing;
    drawing.shaderPassNames = tags;
    drawing.sortingCriteria = opaque_ ? SortingCriteria::CommonOpaque : SortingCriteria::CommonTransparent;
    context.DrawRenderers(data.cullResults, drawing, filtering);
}

DrawSkyboxPass::DrawSkyboxPass(RenderPassEvent evt) {
    passName = "Draw Skybox";
    renderPassEvent = evt;
}

void DrawSkyboxPass::Execute(ScriptableRenderContext& context, RenderingData& data) {
    // Without a camera the pass draws nothing.
    if (Camera* cam = data.cameraData.camera.get()) context.DrawSkybox(*cam);
}

CopyAttachmentPass::CopyAttachmentPass(std::string name, RenderPassEvent evt, FilterMode filter) : filter_(filter) {
    passName = std::move(name);
    renderPassEvent = evt;
}

// Must run before the pass's other steps. destination_ is at once the temporary texture's id, the
// global texture property and the id released in cleanup, so it must not change between them.
void CopyAttachmentPass::Setup(const RenderTargetIdentifier& source, int destinationId) {
    source_ = source;
    destination_ = destinationId;
}

void CopyAttachmentPass::OnCameraSetup(CommandBuffer& cmd, RenderingData& data) {
    RenderTextureDescriptor d = data.cameraData.cameraTargetDescriptor;
    // Works on a copy of the camera's description, so the camera's own stays as it was. The copy
    // is single-sampled even if the camera is not: 4 samples become 1. Describe runs afterwards
    // and so has the last word on every field.
    d.msaaSamples = 1;
    Describe(d);
    cmd.GetTemporaryRT(destination_, d, filter_);
}

void CopyAttachmentPass::Execute(ScriptableRenderContext& context, RenderingData& /*data*/) {
    CommandBuffer* cmd = CommandBufferPool::Get(passName);
    cmd->Blit(source_, RenderTargetIdentifier::Property(destination_));
    // Comes after the blit in the same list, so the global property is bound once the copy has
    // been recorded. No material is given to the blit, making it a plain copy.
    cmd->SetGlobalTexture(destination_, RenderTargetIdentifier::Property(destination_));
    context.ExecuteCommandBuffer(*cmd);
    // Release clears the list, so it has to follow ExecuteCommandBuffer.
    CommandBufferPool::Release(cmd);
}

void CopyAttachmentPass::OnCameraCleanup(CommandBuffer& cmd) {
    cmd.ReleaseTemporaryRT(destination_);
}

CopyDepthPass::CopyDepthPass(RenderPassEvent evt) : CopyAttachmentPass("Copy Depth", evt, FilterMode::Point) {}

void CopyDepthPass::Describe(RenderTextureDescriptor& d) const {
    d.colorFormat = GraphicsFormat::D32;
    d.depthBufferBits = 32;
}

CopyColorPass::CopyColorPass(RenderPassEvent evt) : CopyAttachmentPass("Copy Color", evt, FilterMode::Bilinear) {}

// Drops only the depth plane; the colour format stays that of the camera target.
void CopyColorPass::Describe(RenderTextureDescriptor& d) const { d.depthBufferBits = 0; }

FinalBlitPass::FinalBlitPass(RenderPassEvent evt) {
    passName = "Final Blit";
    renderPassEvent = evt;
}

void FinalBlitPass::Execute(ScriptableRenderContext& context, RenderingData& /*data*/) {
    CommandBuffer* cmd = CommandBufferPool::Get(passName);
    cmd->Blit(source_, RenderTargetIdentifier::CameraTarget());
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

// The passes are members and are queued by address, so the renderer must outlive any queue that
// holds them. The layer masks are copied here, and changing them in data later does not alter
// these passes.
ForwardRenderer::ForwardRenderer(ForwardRendererData& data)
    : ScriptableRenderer(data),
      m_RenderOpaqueForwardPass("Render Opaques", true, RenderPassEvent::BeforeRenderingOpaques,
                                RenderQueueRange::opaque(), data.opaqueLayerMask),
      m_DrawSkyboxPass(RenderPassEvent::BeforeRenderingSkybox),
      m_CopyDepthPass(RenderPassEvent::AfterRenderingSkybox),
      m_CopyColorPass(RenderPassEvent::AfterRenderingSkybox),
      m_RenderTransparentForwardPass("Render Transparents", false, RenderPassEvent::BeforeRenderingTransparents,
                                     RenderQueueRange::transparent(), data.transparentLayerMask),
      m_FinalBlitPass(RenderPassEvent::AfterRendering) {}

bool ForwardRenderer::RequiresIntermediateColorTexture(const RenderingData& data) const {
    const CameraData& cd = data.cameraData;
    if (cd.renderType != CameraRenderType::Base) return false;
    return (hasActiveFeatures() && !cd.isPreviewCamera) || cd.requiresDepthTexture || cd.requiresOpaqueTexture ||
           cd.renderScale != 1.0f || cd.postProcessEnabled;
}

bool ForwardRenderer::hasSky(const CameraData& cd) const {
    Camera* cam = cd.camera.get();
    return cam && cd.renderType == CameraRenderType::Base && cam->clearFlags() == CameraClearFlags::Skybox &&
           RenderSettings::skybox();
}

// Requests the textures under the ids of the active handles, so those must be assigned first.
// Colour and depth both start from desc and keep its sample count, which lets them be used
// together; depth lives in its own texture, hence no depth plane on the colour one.
void ForwardRenderer::CreateCameraRenderTarget(ScriptableRenderContext& context, const RenderTextureDescriptor& desc,
                                               bool createColor, bool createDepth) {
    CommandBuffer* cmd = CommandBufferPool::Get("Create Camera Textures");
    if (createColor) {
        RenderTextureDescriptor c = desc;
        c.depthBufferBits = 0;
        c.useMipMap = false;
        cmd->GetTemporaryRT(m_ActiveCameraColorAttachment.id, c, FilterMode::Bilinear);
    }
    if (createDepth) {
        RenderTextureDescriptor d = desc;
        d.colorFormat = GraphicsFormat::D32;
        d.depthBufferBits = 32;
        d.useMipMap = false;
        cmd->GetTemporaryRT(m_ActiveCameraDepthAttachment.id, d, FilterMode::Point);
    }
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

void ForwardRenderer::Setup(ScriptableRenderContext& context, RenderingData& data) {
    CameraData& cd = data.cameraData;
    // A depth-only target needs no intermediate textures, sky, copies or final blit, so only the
    // features' passes and the two object passes are queued.
    if (cd.isDepthOnlyTarget) {
        ConfigureCameraTarget(RenderTargetIdentifier::CameraTarget(), RenderTargetIdentifier::CameraTarget());
        AddFeaturePasses(data);
        EnqueuePass(&m_RenderOpaqueForwardPass);
        EnqueuePass(&m_RenderTransparentForwardPass);
        return;
    }
    SetupAttachments(context, data);
    AddFeaturePasses(data);
    // Has to follow SetupAttachments, because it reads the active handles set there to choose the
    // copy sources and decide on the final blit.
    QueuePasses(context, data);
}

void ForwardRenderer::SetupAttachments(ScriptableRenderContext& context, RenderingData& data) {
    CameraData& cd = data.cameraData;
    if (cd.renderType == CameraRenderType::Base) {
        const bool intermediate = RequiresIntermediateColorTexture(data);
        // The colour handle comes from a virtual method, so a subclass can draw into another
        // texture; the depth handle is fixed. Both switch together, either to temporaries or to
        // the camera target.
        m_ActiveCameraColorAttachment = intermediate ? IntermediateColorAttachment() : RenderTargetHandle::CameraTarget();
        m_ActiveCameraDepthAttachment = intermediate ? m_CameraDepthAttachment : RenderTargetHandle::CameraTarget();
        if (intermediate) CreateCameraRenderTarget(context, cd.cameraTargetDescriptor, true, true);
    } else {
        // An overlay camera creates nothing and takes over the stack's targets. A camera target
        // maps to id -1, and anything else keeps its nameId, so a nameId of 42 gives id 42.
        m_ActiveCameraColorAttachment.id = cd.stackColorTarget.isCameraTarget() ? -1 : cd.stackColorTarget.nameId;
        m_ActiveCameraDepthAttachment.id = cd.stackDepthTarget.isCameraTarget() ? -1 : cd.stackDepthTarget.nameId;
    }
    ConfigureCameraTarget(m_ActiveCameraColorAttachment.Identifier(), m_ActiveCameraDepthAttachment.Identifier());
}

void ForwardRenderer::QueuePasses(ScriptableRenderContext& /*context*/, RenderingData& data) {
    CameraData& cd = data.cameraData;
    EnqueuePass(&m_RenderOpaqueForwardPass);
    if (hasSky(cd)) EnqueuePass(&m_DrawSkyboxPass);
    // A base camera that asks for a depth texture gets a depth attachment from SetupAttachments,
    // so this test matters for overlays whose stack draws straight into the camera target, where
    // there is no separate depth texture to copy.
    const bool depthAttachment = !(m_ActiveCameraDepthAttachment == RenderTargetHandle::CameraTarget());
    if (cd.requiresDepthTexture && depthAttachment) {
        // Setup is repeated for each camera because the active attachment can differ from one to
        // the next.
        m_CopyDepthPass.Setup(m_ActiveCameraDepthAttachment.Identifier(), m_DepthTexture.id);
        EnqueuePass(&m_CopyDepthPass);
    }
    if (cd.requiresOpaqueTexture) {
        m_CopyColorPass.Setup(m_ActiveCameraColorAttachment.Identifier(), m_OpaqueColor.id);
        EnqueuePass(&m_CopyColorPass);
    }
    EnqueuePass(&m_RenderTransparentForwardPass);
    // If the colour attachment already is the camera target, the image is in place and no blit is
    // queued.
    if (cd.resolveFinalTarget && !(m_ActiveCameraColorAttachment == RenderTargetHandle::CameraTarget())) {
        m_FinalBlitPass.Setup(m_ActiveCameraColorAttachment.Identifier());
        EnqueuePass(&m_FinalBlitPass);
    }
}

// Releases by id what CreateCameraRenderTarget requested, also when the last camera was an
// overlay, since it carries the same ids. Colour and depth are tested separately because an
// overlay's two handles are set independently. Calling this before the last camera of the stack
// has drawn would take the attachments away from the remaining overlays.
void ForwardRenderer::FinishRendering(CommandBuffer& cmd) {
    if (!(m_ActiveCameraColorAttachment == RenderTargetHandle::CameraTarget()))
        cmd.ReleaseTemporaryRT(m_ActiveCameraColorAttachment.id);
    if (!(m_ActiveCameraDepthAttachment == RenderTargetHandle::CameraTarget()))
        cmd.ReleaseTemporaryRT(m_ActiveCameraDepthAttachment.id);
}

}  // namespace engine
