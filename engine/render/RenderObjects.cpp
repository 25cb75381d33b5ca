// RenderObjects: the filtered draw, the camera override and "_DovPerspectiveLineZ".
#include "engine/render/RenderObjects.h"

#include "engine/render/ForwardRenderer.h"
#include "engine/render/ScriptableRenderContext.h"

namespace engine {

// Draws a filtered set of culled objects, optionally under a changed camera. Create builds the
// pass, AddRenderPasses queues it for the renderer, and Execute does the drawing. Feature and pass
// share one Settings object, so filter and camera edits show at the next Execute, but the name and
// event copied here need a new Create.
RenderObjects::RenderObjectsPass::RenderObjectsPass(std::shared_ptr<Settings> s) : settings(std::move(s)) {
    passName = settings->passTag;
    renderPassEvent = settings->Event;
}

void RenderObjects::RenderObjectsPass::Execute(ScriptableRenderContext& context, RenderingData& data) {
    const Settings& s = *settings;
    CameraData& cd = data.cameraData;
    const bool transparent = s.filterSettings.RenderQueueType == RenderObjects::RenderQueueType::Transparent;
    DrawingSettings drawing;
    drawing.shaderPassNames = s.filterSettings.PassNames.empty() ? ForwardShaderTags() : s.filterSettings.PassNames;
    drawing.sortingCriteria = transparent ? SortingCriteria::CommonTransparent : SortingCriteria::CommonOpaque;
    drawing.overrideMaterial = s.overrideMaterial;
    drawing.overrideMaterialPassIndex = s.overrideMaterialPassIndex;
    FilteringSettings filtering;
    filtering.renderQueueRange = transparent ? RenderQueueRange::transparent() : RenderQueueRange::opaque();
    filtering.layerMask = s.filterSettings.LayerMask;
    Camera* camera = cd.camera.get();
    CommandBuffer* cmd = CommandBufferPool::Get(s.passTag);
    // Without a camera the override is skipped and the objects are still drawn.
    const bool overriding = s.cameraSettings.overrideCamera && camera;
    if (overriding) {
        const Matrix4x4 projection = GetGPUProjectionMatrix(
            Matrix4x4::Perspective(s.cameraSettings.cameraFieldOfView, camera->aspect(), camera->nearClipPlane(),
                                   camera->farClipPlane()),
            false);
        Matrix4x4 view = cd.GetViewMatrix();
        // Column 3 is the view's translation, so the offset acts along the camera's axes, not the
        // world's.
        const Vector4 t = view.GetColumn(3), o = s.cameraSettings.offset;
        view.SetColumn(3, {t.x + o.x, t.y + o.y, t.z + o.z, t.w + o.w});
        cmd->SetViewProjectionMatrices(view, projection);
        static const int lineZ = PropertyToID("_DovPerspectiveLineZ");
        // Built from the camera's own matrices, not the overridden pair set above.
        const Matrix4x4 own = GetGPUProjectionMatrix(cd.GetProjectionMatrix(), false) * cd.GetViewMatrix();
        cmd->SetGlobalVector(lineZ, own.GetRow(2));
    }
    // Must run before DrawRenderers, or the draw would miss the new matrices.
    context.ExecuteCommandBuffer(*cmd);
    // Emptied so that the restore below does not replay the override.
    cmd->Clear();
    context.DrawRenderers(data.cullResults, drawing, filtering);
    // With restoreCamera off, the overridden matrices stay set after this pass.
    if (overriding && s.cameraSettings.restoreCamera) {
        cmd->SetViewProjectionMatrices(cd.GetViewMatrix(), cd.GetGPUProjectionMatrix());
        context.ExecuteCommandBuffer(*cmd);
    }
    CommandBufferPool::Release(cmd);
}

void RenderObjects::Create() {
    renderObjectsPass = std::make_unique<RenderObjectsPass>(settings);
}

void RenderObjects::AddRenderPasses(ScriptableRenderer& renderer, RenderingData& /*data*/) {
    // The renderer gets a raw pointer while the feature keeps ownership, so the pass must outlive
    // its time in the queue; calling Create again destroys the old one.
    if (renderObjectsPass) renderer.EnqueuePass(renderObjectsPass.get());
}

}  // namespace engine
