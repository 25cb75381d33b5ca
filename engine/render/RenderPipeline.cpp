// RenderPipeline: passes' target settings, the renderer's queue, binding and execution, the
// pipeline asset's renderer cache.
#include "engine/render/RenderPipeline.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/render/ScriptableRenderContext.h"

namespace engine {

// An index past the end grows the list first: index 2 on an empty list gives three entries, the
// first two being empty strings.
void DrawingSettings::SetShaderPassName(size_t index, std::string tag) {
    if (shaderPassNames.size() <= index) shaderPassNames.resize(index + 1);
    shaderPassNames[index] = std::move(tag);
}

// The engine:: qualifier is needed because inside the class the plain name finds this member,
// which takes no arguments, and not the free function.
Matrix4x4 CameraData::GetGPUProjectionMatrix() const {
    return engine::GetGPUProjectionMatrix(projectionMatrix, true);
}

// The one identifier serves as both the colour and the depth target. This overload and the next
// forward to the list version, which is the one that stores the targets.
void ScriptableRenderPass::ConfigureTarget(const RenderTargetIdentifier& color) {
    ConfigureTarget(std::vector<RenderTargetIdentifier>{color}, color);
}

void ScriptableRenderPass::ConfigureTarget(const RenderTargetIdentifier& color, const RenderTargetIdentifier& depth) {
    ConfigureTarget(std::vector<RenderTargetIdentifier>{color}, depth);
}

void ScriptableRenderPass::ConfigureTarget(const std::vector<RenderTargetIdentifier>& colors,
                                           const RenderTargetIdentifier& depth) {
    // This flag, not the content of colors_, is what makes BindTargets use the pass's own targets.
    // It holds until ResetTarget, which Execute calls again for the next camera.
    overrideCameraTarget_ = true;
    colors_ = colors;
    depth_ = depth;
}

void ScriptableRenderPass::ConfigureClear(ClearFlag flag, Color color) {
    clearFlag_ = flag;
    clearColor_ = color;
}

void ScriptableRenderPass::ResetTarget() {
    overrideCameraTarget_ = false;
    colors_.clear();
    depth_ = {};
    clearFlag_ = ClearFlag::None;
    clearColor_ = Color::black();
}

// features_ is a copy of the asset's list, so features added to the asset later are not seen by
// this renderer; the asset has to be marked dirty to get a new one.
ScriptableRenderer::ScriptableRenderer(ScriptableRendererData& data) : features_(data.rendererFeatures) {
    // Creation steps in list order; a failing one is logged and the renderer goes on without it.
    for (const auto& f : features_) {
        if (ScriptableRendererFeature* feature = f.get()) {
            try {
                feature->Create();
            } catch (const std::exception& e) {
                Debug::LogException(e);
            }
        }
    }
}

// The queue stores the raw pointer and does not own the pass, so the pass must stay alive until
// Clear empties the queue. A pass queued twice runs twice; null is ignored.
void ScriptableRenderer::EnqueuePass(ScriptableRenderPass* pass) {
    if (pass) queue_.push_back(pass);
}

bool ScriptableRenderer::hasActiveFeatures() const {
    for (const auto& f : features_)
        if (f && f->isActive()) return true;
    return false;
}

void ScriptableRenderer::ConfigureCameraTarget(const RenderTargetIdentifier& color, const RenderTargetIdentifier& depth) {
    cameraColor_ = color;
    cameraDepth_ = depth;
}

// Must come before a camera's passes are queued, since Execute leaves the queue filled and the
// next camera would run the previous one's passes again. It also re-arms the one-time camera clear
// in BindTargets.
void ScriptableRenderer::Clear(CameraRenderType /*renderType*/) {
    queue_.clear();
    firstCameraBinding_ = true;
    cameraColor_ = RenderTargetIdentifier::CameraTarget();
    cameraDepth_ = RenderTargetIdentifier::CameraTarget();
}

void ScriptableRenderer::AddFeaturePasses(RenderingData& data) {
    for (const auto& f : features_) {
        ScriptableRendererFeature* feature = f.get();
        if (!feature || !feature->isActive()) continue;
        // The try is inside the loop so that one feature's exception does not stop the next.
        // Passes it queued before throwing stay in the queue.
        try {
            feature->AddRenderPasses(*this, data);
        } catch (const std::exception& e) {
            Debug::LogException(e);
        }
    }
}

ClearFlag ScriptableRenderer::CameraClearFlag(const CameraData& cd) const {
    Camera* cam = cd.camera.get();
    if (cd.renderType == CameraRenderType::Overlay) {
        if (m_DepthSwap) return ClearFlag::None;
        return cd.clearDepth ? ClearFlag::Depth : ClearFlag::None;
    }
    if (!cam) return ClearFlag::All;
    switch (cam->clearFlags()) {
        // A skybox camera clears colour as well as depth, just like a solid colour one.
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor:
            return ClearFlag::All;
        case CameraClearFlags::Depth:
            return ClearFlag::Depth;
        case CameraClearFlags::Nothing:
            return ClearFlag::None;
    }
    return ClearFlag::All;
}

// Records the target switch and any clear in a pooled command buffer of its own and executes it at
// once, so the targets are in place before the pass's Execute runs.
void ScriptableRenderer::BindTargets(ScriptableRenderContext& context, ScriptableRenderPass& pass,
                                     const CameraData& cd) {
    CommandBuffer* cmd = CommandBufferPool::Get("SetRenderTarget");
    ClearFlag clear = pass.clearFlag();
    Color clearColor = pass.clearColor();
    // A pass with its own targets gets only its own clear and leaves firstCameraBinding_ alone, so
    // the camera's clear still waits for the first pass that draws into the camera's targets.
    if (pass.overrideCameraTarget()) {
        cmd->SetRenderTarget(pass.colorAttachments(), pass.depthAttachment());
    } else {
        cmd->SetRenderTarget(cameraColor_, cameraDepth_);
        if (firstCameraBinding_) {
            firstCameraBinding_ = false;
            ClearFlag camera = CameraClearFlag(cd);
            // Joins the pass's and the camera's clears bit by bit: a pass asking for Color (1) on
            // a camera clearing Depth (2) gives 3, which is All.
            clear = ClearFlag(uint8_t(clear) | uint8_t(camera));
            // The background colour wins over the pass's clear colour only when the camera itself
            // clears colour; with a depth-only camera clear the pass keeps its own.
            if (Camera* cam = cd.camera.get(); cam && (uint8_t(camera) & uint8_t(ClearFlag::Color)))
                clearColor = cam->backgroundColor();
        }
    }
    if (clear != ClearFlag::None)
        cmd->ClearRenderTarget((uint8_t(clear) & uint8_t(ClearFlag::Depth)) != 0,
                               (uint8_t(clear) & uint8_t(ClearFlag::Color)) != 0, clearColor);
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

// Runs the queue in three rounds: set up every pass, then bind and execute each, then clean up
// every pass. No pass draws before all are configured, and none is cleaned up while a later one
// may still read its output.
void ScriptableRenderer::Execute(ScriptableRenderContext& context, RenderingData& data) {
    std::stable_sort(queue_.begin(), queue_.end(), [](const ScriptableRenderPass* a, const ScriptableRenderPass* b) {
        return int32_t(a->renderPassEvent) < int32_t(b->renderPassEvent);
    });
    CameraData& cd = data.cameraData;
    CommandBuffer* cmd = CommandBufferPool::Get("Camera Setup");
    for (ScriptableRenderPass* pass : queue_) {
        // Reset comes before both hooks so that targets set in either one survive, and a pass that
        // sets none falls back to the camera's targets instead of those from the last camera.
        pass->ResetTarget();
        pass->OnCameraSetup(*cmd, data);
        pass->Configure(*cmd, cd.cameraTargetDescriptor);
    }
    context.ExecuteCommandBuffer(*cmd);
    // The same buffer is used again for the cleanup below, so it is emptied here to keep the setup
    // commands from running twice.
    cmd->Clear();
    for (ScriptableRenderPass* pass : queue_) {
        BindTargets(context, *pass, cd);
        context.BeginPass(pass->passName);
        try {
            pass->Execute(context, data);
        } catch (const std::exception& e) {
            Debug::LogException(e);
        }
        // Outside the try, so BeginPass is matched even when the pass throws a std::exception.
        context.EndPass();
    }
    cmd->SetName("Camera Cleanup");
    for (ScriptableRenderPass* pass : queue_) {
        pass->OnCameraCleanup(*cmd);
        // Only the last camera of a stack gets here with the flag set: with a base and two
        // overlays, that is the second overlay.
        if (cd.resolveFinalTarget) pass->OnFinishCameraStackRendering(*cmd);
    }
    if (cd.resolveFinalTarget) FinishRendering(*cmd);
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

// The asset owns the returned renderer. The pointer is good only until a later call rebuilds or
// drops that entry, so fetch it again for each use.
ScriptableRenderer* RenderPipelineAsset::GetRenderer(int index) {
    if (index < 0) index = m_DefaultRendererIndex;
    if (index < 0 || index >= rendererCount()) return nullptr;
    // built_ runs parallel to m_RendererDataList by index. It is grown before the reference below
    // is taken, because a resize could move the entries.
    if (built_.size() < m_RendererDataList.size()) built_.resize(m_RendererDataList.size());
    Built& b = built_[size_t(index)];
    const Ref<ScriptableRendererData>& data = m_RendererDataList[size_t(index)];
    ScriptableRendererData* d = data.get();
    if (!d) {
        b = Built{};
        return nullptr;
    }
    // Rebuilds when nothing is built yet, when another data asset now sits at this index, or when
    // the version moved: built at version 0, one SetDirty makes it 1 and the next call rebuilds.
    if (!b.renderer || b.data != data || b.version != d->version()) {
        // The old renderer is destroyed before the new one is created, so the two never exist side
        // by side.
        b.renderer.reset();
        b.renderer = d->Create();
        b.data = data;
        b.version = d->version();
    }
    return b.renderer.get();
}

}  // namespace engine
