// PRFeature: the reflection dispatches.
#include "render/PRFeature.h"

#include "engine/render/ScriptableRenderContext.h"
#include "foundation/log/Log.h"

namespace angler {

using namespace engine;

// Members are initialised in declaration order, and CS is declared before Myset, so s->CS is read
// before s is moved from. Swapping the two declarations would dereference an empty pointer.
PRFeature::CustomRenderPass::CustomRenderPass(std::shared_ptr<setting> s) : CS(s->CS), Myset(std::move(s)) {
    passName = "PR";
    renderPassEvent = Myset->Event;
}

void PRFeature::CustomRenderPass::Execute(ScriptableRenderContext& context, RenderingData& data) {
    const CameraData& cd = data.cameraData;
    // _VP and its inverse come from the same matrix, so a kernel can go from world to clip space
    // and back without mismatch.
    const Matrix4x4 vp = GetGPUProjectionMatrix(cd.GetProjectionMatrix(), false) * cd.GetViewMatrix();
    const Matrix4x4 ivp = Inverse(vp);
    CommandBuffer* cmd = CommandBufferPool::Get("PR");
    RenderTextureDescriptor desc = cd.cameraTargetDescriptor;
    desc.colorFormat = GraphicsFormat::RGBA8;
    // A compute kernel can write to a texture only if it was created with random write, and both
    // kernels have this one as _Result.
    desc.enableRandomWrite = true;
    cmd->GetTemporaryRT(reflectBuffer.id, desc);
    cmd->SetGlobalTexture(reflectBuffer.id, reflectBuffer.Identifier());
    static const int result = PropertyToID("_Result"), sour = PropertyToID("_Sour"), depth = PropertyToID("_Depth"),
                     vpId = PropertyToID("_VP"), ivpId = PropertyToID("_InverseVP"),
                     position = PropertyToID("_Position"), normal = PropertyToID("_Normal"),
                     widthId = PropertyToID("_Width"), heightId = PropertyToID("_Height");
    cmd->SetComputeTextureParam(CS, 0, result, reflectBuffer.Identifier());
    cmd->SetComputeTextureParam(CS, 0, sour, Sour);
    cmd->SetComputeTextureParam(CS, 0, depth, RenderTargetIdentifier::Property("_CameraDepthTexture"));
    cmd->SetComputeMatrixParam(CS, vpId, vp);
    cmd->SetComputeMatrixParam(CS, ivpId, ivp);
    cmd->SetComputeVectorParam(CS, position, ToVector4(Myset->Position, 0));
    // Normalised here, so the setting may hold a normal of another length: (0, 2, 0) arrives as
    // (0, 1, 0).
    cmd->SetComputeVectorParam(CS, normal, ToVector4(Myset->Normal.normalized(), 0));
    cmd->SetComputeFloatParam(CS, widthId, float(desc.width));
    cmd->SetComputeFloatParam(CS, heightId, float(desc.height));
    // Texture bindings belong to one kernel, so _Result is bound again for kernel 1; the matrices,
    // vectors and floats above are set once for the whole shader.
    cmd->SetComputeTextureParam(CS, 1, result, reflectBuffer.Identifier());
    // Integer division: a target 1366 wide gives 170 groups, while _Width still receives 1366.
    cmd->DispatchCompute(CS, 1, desc.width / 8, desc.height / 8, 1);
    cmd->DispatchCompute(CS, 0, desc.width / 8, desc.height / 8, 1);
    cmd->ReleaseTemporaryRT(reflectBuffer.id);
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

// The old pass is dropped first, so a Create that finds no setting leaves nothing for
// AddRenderPasses to queue.
void PRFeature::Create() {
    m_ScriptablePass.reset();
    if (!mysetting) {
        Log::Error("PRFeature: the renderer asset gives no setting; nothing is reflected");
        return;
    }
    m_ScriptablePass = std::make_unique<CustomRenderPass>(mysetting);
    m_ScriptablePass->renderPassEvent = mysetting->Event;
}

void PRFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData& /*data*/) {
    if (!m_ScriptablePass || !mysetting) return;
    if (!mysetting->CS) {
        Log::Error("ComputeShader missing!!");
        return;
    }
    // Fetched again for each camera, since Execute binds Sour as kernel 0's input and the colour
    // target can differ between cameras.
    m_ScriptablePass->Sour = renderer.cameraColorTarget();
    renderer.EnqueuePass(m_ScriptablePass.get());
}

}  // namespace angler
