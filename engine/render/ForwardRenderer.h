// ForwardRenderer: the pipeline's standard forward renderer and its passes.
//   Attachments: "_CameraColorTexture" (bilinear, no depth plane) and "_CameraDepthAttachment"
//     (32-bit depth, point), made by a base camera when it needs an intermediate texture (active
//     features on a non-preview camera, a depth or opaque texture asked for, a render scale other
//     than 1, post-processing); otherwise the camera renders straight into its own target. Overlay
//     cameras draw into their base camera's attachments. The attachments are released at the end
//     of the camera stack.
//   Passes, by event: opaque objects (BeforeRenderingOpaques), sky (BeforeRenderingSkybox; a base
//     camera that clears to the sky with a sky material), depth copy into "_CameraDepthTexture"
//     (AfterRenderingSkybox; when a depth texture is asked for and a depth attachment is used),
//     opaque-colour copy into "_CameraOpaqueTexture" (AfterRenderingSkybox, when asked for),
//     transparent objects (BeforeRenderingTransparents), and the final blit of the colour
//     attachment to the camera target (AfterRendering, at the end of the stack). Objects are drawn
//     with the tags "SRPDefaultUnlit", "UniversalForward", "UniversalForwardOnly", "LightweightForward"
//     and "SRPDefaultUnlit" is also what a shader pass without a "LightMode" tag answers to.
//   ForwardRendererData: the data asset (opaque and transparent layer masks, features).
// Main thread only. Does not: shadows, lights, depth pre-pass, the pipeline's own post-processing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderPipeline.h"

namespace engine {

// The pipeline's standard forward shader-pass tags, in order: default unlit, forward, forward only
// and the two legacy forward tags.
const std::vector<std::string>& ForwardShaderTags();

class DrawObjectsPass : public ScriptableRenderPass {
public:
    DrawObjectsPass(std::string name, bool opaque, RenderPassEvent evt, RenderQueueRange range, int32_t layerMask);
    void Execute(ScriptableRenderContext& context, RenderingData& data) override;
    bool isOpaque() const { return opaque_; }
    FilteringSettings filtering;
    std::vector<std::string> tags;

private:
    bool opaque_;
};

class DrawSkyboxPass : public ScriptableRenderPass {
public:
    explicit DrawSkyboxPass(RenderPassEvent evt);
    void Execute(ScriptableRenderContext& context, RenderingData& data) override;
};

// Copies an attachment into a temporary texture of its own (made in OnCameraSetup from the camera's
// target description as `Describe` shapes it, released in OnCameraCleanup) and makes it the global
// texture of its name. The depth and colour copies differ only in that description.
class CopyAttachmentPass : public ScriptableRenderPass {
public:
    void Setup(const RenderTargetIdentifier& source, int destinationId);
    void OnCameraSetup(CommandBuffer& cmd, RenderingData& data) override;
    void Execute(ScriptableRenderContext& context, RenderingData& data) override;
    void OnCameraCleanup(CommandBuffer& cmd) override;

protected:
    CopyAttachmentPass(std::string name, RenderPassEvent evt, FilterMode filter);
    virtual void Describe(RenderTextureDescriptor& d) const = 0;

private:
    FilterMode filter_;
    RenderTargetIdentifier source_;
    int destination_ = 0;
};

// Copies the depth attachment into a 32-bit depth texture (point filtered).
class CopyDepthPass : public CopyAttachmentPass {
public:
    explicit CopyDepthPass(RenderPassEvent evt);

protected:
    void Describe(RenderTextureDescriptor& d) const override;
};

// Copies the colour attachment into "_CameraOpaqueTexture" (bilinear, no depth plane).
class CopyColorPass : public CopyAttachmentPass {
public:
    explicit CopyColorPass(RenderPassEvent evt);

protected:
    void Describe(RenderTextureDescriptor& d) const override;
};

class FinalBlitPass : public ScriptableRenderPass {
public:
    explicit FinalBlitPass(RenderPassEvent evt);
    void Setup(const RenderTargetIdentifier& source) { source_ = source; }
    void Execute(ScriptableRenderContext& context, RenderingData& data) override;

private:
    RenderTargetIdentifier source_;
};

class ForwardRendererData;

class ForwardRenderer : public ScriptableRenderer {
public:
    explicit ForwardRenderer(ForwardRendererData& data);
    void Setup(ScriptableRenderContext& context, RenderingData& data) override;
    void FinishRendering(CommandBuffer& cmd) override;

    RenderTargetHandle m_CameraColorAttachment{"_CameraColorTexture"};
    RenderTargetHandle m_CameraDepthAttachment{"_CameraDepthAttachment"};
    RenderTargetHandle m_DepthTexture{"_CameraDepthTexture"};
    RenderTargetHandle m_OpaqueColor{"_CameraOpaqueTexture"};
    RenderTargetHandle m_ActiveCameraColorAttachment;  // the camera target until set
    RenderTargetHandle m_ActiveCameraDepthAttachment;

protected:
    // Setup's two halves around the features' per-camera steps: the camera's attachments (made
    // and set as the camera targets), then the renderer's own passes.
    virtual void SetupAttachments(ScriptableRenderContext& context, RenderingData& data);
    virtual void QueuePasses(ScriptableRenderContext& context, RenderingData& data);
    // The colour attachment a base camera draws into when it needs an intermediate texture.
    virtual const RenderTargetHandle& IntermediateColorAttachment() const { return m_CameraColorAttachment; }
    // The standard rules for an intermediate colour texture (see the top of this file).
    bool RequiresIntermediateColorTexture(const RenderingData& data) const;
    // Requests the attachments: depth (when not the camera target) and colour (when asked).
    void CreateCameraRenderTarget(ScriptableRenderContext& context, const RenderTextureDescriptor& desc,
                                  bool createColor, bool createDepth);
    bool hasSky(const CameraData& cd) const;

    DrawObjectsPass m_RenderOpaqueForwardPass;
    DrawSkyboxPass m_DrawSkyboxPass;
    CopyDepthPass m_CopyDepthPass;
    CopyColorPass m_CopyColorPass;
    DrawObjectsPass m_RenderTransparentForwardPass;
    FinalBlitPass m_FinalBlitPass;
};

class ForwardRendererData : public ScriptableRendererData {
public:
    explicit ForwardRendererData(std::string name = "ForwardRendererData") : ScriptableRendererData(std::move(name)) {}
    int32_t opaqueLayerMask = -1;
    int32_t transparentLayerMask = -1;
    std::unique_ptr<ScriptableRenderer> Create() override { return std::make_unique<ForwardRenderer>(*this); }
};

}  // namespace engine
