// OverrideCameraRenderFeature: the two passes with the overridden projection and view.
#include "render/OverrideCameraRenderFeature.h"

#include "engine/render/ForwardRenderer.h"
#include "engine/render/ScriptableRenderContext.h"

namespace angler {

using namespace engine;

// The id is looked up on the first call and then kept, so drawing does not repeat the lookup by
// name.
int OverrideCameraRenderFeature::perspectiveLineZId() {
    static const int id = PropertyToID("_DovPerspectiveLineZ");
    return id;
}

int OverrideCameraRenderFeature::perspectiveRendererId() {
    static const int id = PropertyToID("_DovPerspectiveRenderer");
    return id;
}

// The queue type is used twice: here it selects the range of render queues, and in Execute it
// selects the sort order. The layer mask is copied, while the camera settings stay shared through
// the pointer.
OverrideCameraRenderFeature::OverrideCameraRenderPass::OverrideCameraRenderPass(
    const std::string& profilerTag, RenderPassEvent evt, RenderQueueType queue, int32_t layerMask,
    std::shared_ptr<CameraSettings> cameraSettings)
    : m_CameraSettings(std::move(cameraSettings)),
      m_RenderQueueType(queue),
      m_ShaderTagIdList(ForwardShaderTags()),
      m_ProfilingSampler(profilerTag) {
    passName = profilerTag;
    renderPassEvent = evt;
    m_FilteringSettings.renderQueueRange =
        queue == RenderQueueType::Transparent ? RenderQueueRange::transparent() : RenderQueueRange::opaque();
    m_FilteringSettings.layerMask = layerMask;
    // All bits set, so rendering layers filter nothing out and the layer mask and queue range
    // decide alone.
    m_FilteringSettings.renderingLayerMask = 0xffffffffu;
}

// Sends two command lists around one draw: the first installs the override matrices and the flag,
// the second puts the camera's own matrices back and clears the flag. The early return comes
// before a buffer is taken or camera state is touched.
void OverrideCameraRenderFeature::OverrideCameraRenderPass::Execute(ScriptableRenderContext& context,
                                                                    RenderingData& data) {
    CameraData& cd = data.cameraData;
    Camera* camera = cd.camera.get();
    if (!camera) return;
    DrawingSettings drawing;
    drawing.shaderPassNames = m_ShaderTagIdList;
    drawing.sortingCriteria = m_RenderQueueType == RenderQueueType::Transparent ? SortingCriteria::CommonTransparent
                                                                                : SortingCriteria::CommonOpaque;
    CommandBuffer* cmd = CommandBufferPool::Get();
    cmd->BeginSample(m_ProfilingSampler);
    const Matrix4x4 projection = GetGPUProjectionMatrix(
        Matrix4x4::Perspective(m_CameraSettings->cameraFieldOfView, camera->aspect(), camera->nearClipPlane(),
                               camera->farClipPlane()),
        false);
    const Matrix4x4 view = cd.GetViewMatrix();
    // Mended: the camera's culling matrix is the override's only for this pass.
    const Matrix4x4 savedCulling = camera->cullingMatrix();
    // Remembered separately from the matrix, because a camera without a custom culling matrix must
    // be reset at the end; writing the saved matrix back would turn it into a custom one.
    const bool hadCulling = camera->hasCustomCullingMatrix();
    camera->SetCullingMatrix(projection * view);
    Matrix4x4 shifted = view;
    const Vector4 t = shifted.GetColumn(3);
    const Vector4 o = m_CameraSettings->offset;
    // The offset acts in view space, after the camera's rotation: a translation of (0, 0, -10, 1)
    // with offset (1, 0, 0, 0) becomes (1, 0, -10, 1), which moves the drawn objects one unit
    // along the view's x axis.
    shifted.SetColumn(3, {t.x + o.x, t.y + o.y, t.z + o.z, t.w + o.w});
    cmd->SetViewProjectionMatrices(shifted, projection);
    const Matrix4x4 own = GetGPUProjectionMatrix(cd.GetProjectionMatrix(), false) * cd.GetViewMatrix();
    // The dot product of this row with a world position (w 1) is the clip-space z under the
    // camera's own projection and unshifted view.
    cmd->SetGlobalVector(perspectiveLineZId(), own.GetRow(2));
    cmd->SetGlobalFloat(perspectiveRendererId(), 1);
    context.ExecuteCommandBuffer(*cmd);
    // Without the clear, the second submission would replay the setup and open the profiling
    // sample twice against one EndSample.
    cmd->Clear();
    context.DrawRenderers(data.cullResults, drawing, m_FilteringSettings);
    cmd->SetViewProjectionMatrices(cd.GetViewMatrix(), cd.GetGPUProjectionMatrix());
    cmd->SetGlobalFloat(perspectiveRendererId(), 0);
    cmd->EndSample(m_ProfilingSampler);
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
    if (hadCulling)
        camera->SetCullingMatrix(savedCulling);
    else
        camera->ResetCullingMatrix();
}

// The events and the layer mask are copied into the passes here, so changing them takes another
// Create; field of view and offset are read at draw time. Replacing the cameraSettings pointer
// itself also needs a new Create.
void OverrideCameraRenderFeature::Create() {
    if (!settings.cameraSettings) settings.cameraSettings = std::make_shared<CameraSettings>();
    overrideCameraRenderOpaquePass = std::make_unique<OverrideCameraRenderPass>(
        passTag, RenderPassEvent::AfterRenderingOpaques, RenderQueueType::Opaque,
        settings.filteringSettings.layerMask, settings.cameraSettings);
    // With the default settings this lands one step before AfterRenderingTransparents.
    overrideCameraRenderTransparentPass = std::make_unique<OverrideCameraRenderPass>(
        passTag, settings._event - settings.eventOffset, RenderQueueType::Transparent,
        settings.filteringSettings.layerMask, settings.cameraSettings);
}

// The renderer receives raw pointers while this feature keeps ownership, so the passes must
// outlive the frame they are queued for. Before Create has run, nothing is queued.
void OverrideCameraRenderFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData& /*data*/) {
    if (overrideCameraRenderOpaquePass) renderer.EnqueuePass(overrideCameraRenderOpaquePass.get());
    if (overrideCameraRenderTransparentPass) renderer.EnqueuePass(overrideCameraRenderTransparentPass.get());
}

}  // namespace angler
