// RenderPipeline: the engine's programmable render pipeline, the part passes and features see.
//   RenderPassEvent: where in a camera's frame a pass runs (a 32-bit value; any value between the
//     named ones is allowed, e.g. 499 runs just before AfterRenderingTransparents).
//   ScriptableRenderPass: a pass with its event, clear settings and targets (the camera's targets
//     unless the pass configures its own), and its steps: OnCameraSetup, Configure, Execute,
//     OnCameraCleanup, OnFinishCameraStackRendering.
//   ScriptableRendererFeature: an asset-authored object with a creation step (Create, run when its
//     renderer is built) and a per-camera step (AddRenderPasses, every camera every frame).
//   ScriptableRenderer: a camera's renderer: builds from its data (features created in list order),
//     queues passes per camera (EnqueuePass, then Setup queues its own), runs them sorted by event
//     (stable: same event, queue order), binds and clears targets, and finishes the camera stack.
//     The system's flags are here too: m_CanCopyColor / m_CanCopyDepth (what an overlay camera may
//     ask for), m_DepthSwap (an overlay camera binds without clearing), m_UsePost (the pipeline
//     asset's post switch, copied every frame).
//   ScriptableRendererData: the asset a renderer is built from (its feature list, Create).
//   RenderPipelineAsset: renderer data list, default index, renderer type, render scale, m_UsePost,
//     depth / opaque texture support; builds each renderer on first use and keeps it until its
//     data is changed (SetDirty) or the asset goes.
//   CameraData / RenderingData: what one camera's frame knows (see the fields).
// The frame itself (camera stacks, culling, the context) is RenderPipelineManager's
// (engine/render/RenderPipelineManager.h); drawing is ScriptableRenderContext's.
// Main thread only (the render-submitting thread is the main thread here).
// Does not: shadows, lights, deferred rendering, XR, MSAA.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/RenderMath.h"

namespace engine {

class Renderer;
class ScriptableRenderContext;
class ScriptableRenderer;
class ScriptableRendererData;

enum class RenderPassEvent : int32_t {
    BeforeRendering = 0,
    BeforeRenderingShadows = 50,
    AfterRenderingShadows = 100,
    BeforeRenderingPrePasses = 150,
    AfterRenderingPrePasses = 200,
    BeforeRenderingOpaques = 250,
    AfterRenderingOpaques = 300,
    BeforeRenderingSkybox = 350,
    AfterRenderingSkybox = 400,
    BeforeRenderingTransparents = 450,
    AfterRenderingTransparents = 500,
    BeforeRenderingPostProcessing = 550,
    AfterRenderingPostProcessing = 600,
    AfterRendering = 1000,
};
constexpr RenderPassEvent operator+(RenderPassEvent e, int d) { return RenderPassEvent(int32_t(e) + d); }
constexpr RenderPassEvent operator-(RenderPassEvent e, int d) { return RenderPassEvent(int32_t(e) - d); }

enum class ClearFlag : uint8_t { None = 0, Color = 1, Depth = 2, All = 3 };

// Renderer kinds of the pipeline asset (3 and 4 are the system's own forward renderers).
enum class RendererType : int32_t {
    Custom = 0,
    ForwardRenderer = 1,
    _2DRenderer = 2,
    ForwardSingleRTRenderer = 3,
    ForwardRapidRenderer = 4,
};

struct RenderQueueRange {
    int lowerBound = 0;
    int upperBound = 5000;
    static RenderQueueRange all() { return {0, 5000}; }
    static RenderQueueRange opaque() { return {0, 2500}; }
    static RenderQueueRange transparent() { return {2501, 5000}; }
    bool Contains(int q) const { return q >= lowerBound && q <= upperBound; }
    bool operator==(const RenderQueueRange&) const = default;
};

// Sorting flags (the pipeline's values: common opaque 59, common transparent 23).
namespace SortingCriteria {
constexpr int None = 0;
constexpr int SortingLayer = 1;
constexpr int RenderQueue = 2;
constexpr int BackToFront = 4;
constexpr int QuantizedFrontToBack = 8;
constexpr int OptimizeStateChanges = 16;
constexpr int CanvasOrder = 32;
constexpr int CommonOpaque = SortingLayer | RenderQueue | QuantizedFrontToBack | OptimizeStateChanges | CanvasOrder;
constexpr int CommonTransparent = SortingLayer | RenderQueue | BackToFront | OptimizeStateChanges;
}  // namespace SortingCriteria

struct FilteringSettings {
    RenderQueueRange renderQueueRange = RenderQueueRange::all();
    int32_t layerMask = -1;
    uint32_t renderingLayerMask = 0xffffffffu;
    bool excludeMotionVectorObjects = false;
};

struct DrawingSettings {
    std::vector<std::string> shaderPassNames;  // "LightMode" tags, first match wins
    int sortingCriteria = SortingCriteria::CommonOpaque;
    void SetShaderPassName(size_t index, std::string tag);
};

struct CameraData {
    Ref<Camera> camera;
    CameraRenderType renderType = CameraRenderType::Base;
    RenderTextureDescriptor cameraTargetDescriptor;
    Matrix4x4 viewMatrix;        // world to camera
    Matrix4x4 projectionMatrix;  // the camera's own projection
    bool requiresDepthTexture = false;
    bool requiresOpaqueTexture = false;
    bool postProcessEnabled = false;
    bool isPreviewCamera = false;
    bool isDepthOnlyTarget = false;  // rendering into a depth-format texture
    bool resolveFinalTarget = true;  // the last camera of its stack
    bool clearDepth = true;          // overlay cameras
    float renderScale = 1;
    int pixelWidth = 0, pixelHeight = 0;
    ScriptableRenderer* renderer = nullptr;
    // The base camera's attachments, for the overlay cameras drawn over them.
    RenderTargetIdentifier stackColorTarget = RenderTargetIdentifier::CameraTarget();
    RenderTargetIdentifier stackDepthTarget = RenderTargetIdentifier::CameraTarget();
    Matrix4x4 GetViewMatrix() const { return viewMatrix; }
    Matrix4x4 GetProjectionMatrix() const { return projectionMatrix; }
    Matrix4x4 GetGPUProjectionMatrix() const;
};

struct CullingResults {
    std::vector<Ref<Renderer>> visibleRenderers;
};

struct RenderingData {
    CameraData cameraData;
    CullingResults cullResults;
    bool postProcessingEnabled = false;
};

class ScriptableRenderPass {
public:
    virtual ~ScriptableRenderPass() = default;

    RenderPassEvent renderPassEvent = RenderPassEvent::AfterRenderingOpaques;
    std::string passName;  // profiling name

    virtual void OnCameraSetup(CommandBuffer& /*cmd*/, RenderingData& /*data*/) {}
    virtual void Configure(CommandBuffer& /*cmd*/, const RenderTextureDescriptor& /*desc*/) {}
    virtual void Execute(ScriptableRenderContext& context, RenderingData& data) = 0;
    virtual void OnCameraCleanup(CommandBuffer& /*cmd*/) {}
    virtual void OnFinishCameraStackRendering(CommandBuffer& /*cmd*/) {}

    void ConfigureTarget(const RenderTargetIdentifier& color);
    void ConfigureTarget(const RenderTargetIdentifier& color, const RenderTargetIdentifier& depth);
    void ConfigureTarget(const std::vector<RenderTargetIdentifier>& colors, const RenderTargetIdentifier& depth);
    void ConfigureClear(ClearFlag flag, Color color);

    bool overrideCameraTarget() const { return overrideCameraTarget_; }
    const std::vector<RenderTargetIdentifier>& colorAttachments() const { return colors_; }
    const RenderTargetIdentifier& depthAttachment() const { return depth_; }
    ClearFlag clearFlag() const { return clearFlag_; }
    Color clearColor() const { return clearColor_; }
    // Back to the camera's targets and no clear (the renderer does it before Configure each camera).
    void ResetTarget();

private:
    bool overrideCameraTarget_ = false;
    std::vector<RenderTargetIdentifier> colors_;
    RenderTargetIdentifier depth_;
    ClearFlag clearFlag_ = ClearFlag::None;
    Color clearColor_ = Color::black();
};

class ScriptableRendererFeature : public Object {
public:
    explicit ScriptableRendererFeature(std::string name = "NewRendererFeature") : Object(std::move(name)) {}
    virtual void Create() = 0;
    virtual void AddRenderPasses(ScriptableRenderer& renderer, RenderingData& data) = 0;
    bool isActive() const { return active_; }
    void SetActive(bool a) { active_ = a; }

private:
    bool active_ = true;
};

class ScriptableRenderer {
public:
    explicit ScriptableRenderer(ScriptableRendererData& data);
    virtual ~ScriptableRenderer() = default;
    ScriptableRenderer(const ScriptableRenderer&) = delete;
    ScriptableRenderer& operator=(const ScriptableRenderer&) = delete;

    // The system's flags (see the top of this file).
    bool m_CanCopyColor = false;
    bool m_CanCopyDepth = false;
    bool m_DepthSwap = false;
    bool m_UsePost = false;

    void EnqueuePass(ScriptableRenderPass* pass);
    const std::vector<ScriptableRenderPass*>& activeRenderPassQueue() const { return queue_; }
    const std::vector<Ref<ScriptableRendererFeature>>& rendererFeatures() const { return features_; }
    bool hasActiveFeatures() const;

    // The camera's colour and depth targets as passes see them this camera.
    const RenderTargetIdentifier& cameraColorTarget() const { return cameraColor_; }
    const RenderTargetIdentifier& cameraDepthTarget() const { return cameraDepth_; }
    void ConfigureCameraTarget(const RenderTargetIdentifier& color, const RenderTargetIdentifier& depth);

    // The pipeline's renderer steps, once per camera: Clear, Setup (which sets the camera targets,
    // runs the features' AddRenderPasses through AddFeaturePasses and queues its own passes),
    // SetupLights, then Execute; FinishRendering at the end of the camera stack, inside Execute.
    void Clear(CameraRenderType renderType);
    // Every active feature's per-camera step, in list order (a throwing one is logged, the rest run).
    void AddFeaturePasses(RenderingData& data);
    virtual void Setup(ScriptableRenderContext& context, RenderingData& data) = 0;
    virtual void SetupLights(ScriptableRenderContext& /*context*/, RenderingData& /*data*/) {}
    virtual void SetupCullingParameters(CameraData& /*cameraData*/) {}
    virtual void FinishRendering(CommandBuffer& /*cmd*/) {}
    void Execute(ScriptableRenderContext& context, RenderingData& data);

    // Target binding of a pass that renders into the camera's targets: the renderer's clear for the
    // camera (first binding of a base camera: by its clear flags; overlay cameras: depth, or nothing
    // when m_DepthSwap is set).
    virtual ClearFlag CameraClearFlag(const CameraData& cameraData) const;

protected:
    RenderTargetIdentifier cameraColor_ = RenderTargetIdentifier::CameraTarget();
    RenderTargetIdentifier cameraDepth_ = RenderTargetIdentifier::CameraTarget();

private:
    void BindTargets(ScriptableRenderContext& context, ScriptableRenderPass& pass, const CameraData& cameraData);
    std::vector<Ref<ScriptableRendererFeature>> features_;
    std::vector<ScriptableRenderPass*> queue_;
    bool firstCameraBinding_ = true;
};

class ScriptableRendererData : public Object {
public:
    explicit ScriptableRendererData(std::string name = "RendererData") : Object(std::move(name)) {}
    std::vector<Ref<ScriptableRendererFeature>> rendererFeatures;
    virtual std::unique_ptr<ScriptableRenderer> Create() = 0;
    // Makes the owning asset rebuild its renderer (and so run the features' creation steps) on next use.
    void SetDirty() { ++version_; }
    int version() const { return version_; }

private:
    int version_ = 0;
};

class RenderPipelineAsset : public Object {
public:
    explicit RenderPipelineAsset(std::string name = "RenderPipelineAsset") : Object(std::move(name)) {}

    std::vector<Ref<ScriptableRendererData>> m_RendererDataList;
    int m_DefaultRendererIndex = 0;
    RendererType m_RendererType = RendererType::ForwardRenderer;
    float renderScale = 1;
    bool supportsCameraDepthTexture = false;
    bool supportsCameraOpaqueTexture = false;
    bool supportsHDR = false;
    bool m_UsePost = false;
    bool usePost() const { return m_UsePost; }
    void SetUsePost(bool v) { m_UsePost = v; }

    // The renderer of list entry `index` (-1: the default), built on first use; null when the entry
    // is missing.
    ScriptableRenderer* GetRenderer(int index = -1);
    int rendererCount() const { return static_cast<int>(m_RendererDataList.size()); }

private:
    struct Built {
        Ref<ScriptableRendererData> data;
        int version = -1;
        std::unique_ptr<ScriptableRenderer> renderer;
    };
    std::vector<Built> built_;
};

// The per-camera settings of this pipeline on a camera's object: render type handled by Camera;
// here the texture requests and the renderer choice.
class AdditionalCameraData final : public Component {
public:
    bool renderPostProcessing = false;
    // -1: the pipeline asset's setting; 0 off; 1 on.
    int requiresDepthOption = -1;
    int requiresColorOption = -1;
    int rendererIndex = -1;  // -1: the asset's default renderer
    bool clearDepth = true;  // overlay cameras
};

}  // namespace engine
