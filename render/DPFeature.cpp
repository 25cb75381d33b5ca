// DPFeature: peels, then the reversed composite.
#include "render/DPFeature.h"

#include <algorithm>

#include "engine/render/ScriptableRenderContext.h"
#include "foundation/log/Log.h"
#include "render/CustomBloom.h"

namespace angler {

using namespace engine;

// The peel count is fixed here, so a later change of dp_iteration needs a new Create. A count of
// zero or less gives 0: Execute then draws and composites nothing.
DPFeature::CustomRenderPass::CustomRenderPass(std::shared_ptr<setting> s) : dp_set(std::move(s)) {
    passName = "DP";
    renderPassEvent = dp_set->Event;
    // Mended: ten prepared ids; more peels than that are not made.
    iteration = std::clamp(dp_set->dp_iteration, 0, kMaxPeels);
}

void DPFeature::CustomRenderPass::Setup(const RenderTargetIdentifier& src, const RenderTargetHandle& dst) {
    source = src;
    destination = dst;
    // Only the ids of the peels that will be made are filled in. Execute uses the same count, so
    // it never reads an entry left unset.
    for (int i = 0; i < iteration; ++i) {
        depth_rt[size_t(i)] = PropertyToID("_Depth" + std::to_string(i));
        color_rt[size_t(i)] = PropertyToID("_Color" + std::to_string(i));
    }
}

void DPFeature::CustomRenderPass::Execute(ScriptableRenderContext& context, RenderingData& data) {
    const int width = data.cameraData.cameraTargetDescriptor.width;
    const int height = data.cameraData.cameraTargetDescriptor.height;
    CommandBuffer* cmd = CommandBufferPool::Get("DP");
    cmd->Clear();
    static const int maxDepth = PropertyToID("_MaxDepthTex"), lastColor = PropertyToID("_LastColorTex"),
                     depthTex = PropertyToID("_DepthTex");
    for (int i = 0; i < iteration; ++i) {
        const int c = color_rt[size_t(i)], d = depth_rt[size_t(i)];
        cmd->GetTemporaryRT(c, width, height, 0, FilterMode::Point, GraphicsFormat::RGBA16F);
        cmd->GetTemporaryRT(d, width, height, 32, FilterMode::Point, GraphicsFormat::R32F);
        FilteringSettings filtering;
        filtering.renderQueueRange = RenderQueueRange::transparent();
        filtering.layerMask = 8;
        filtering.renderingLayerMask = 0xffffffffu;
        filtering.excludeMotionVectorObjects = false;
        DrawingSettings drawing;
        drawing.shaderPassNames = {"DepthPeelingFirstPass"};
        drawing.sortingCriteria = SortingCriteria::CommonTransparent;
        // The first peel has nothing before it and uses the first-pass shader. Each later one
        // reads the depth and colour of the peel before it, so the peels must be drawn in rising
        // order.
        if (i > 0) {
            cmd->SetGlobalTexture(maxDepth, RenderTargetIdentifier::Property(depth_rt[size_t(i - 1)]));
            cmd->SetGlobalTexture(lastColor, RenderTargetIdentifier::Property(color_rt[size_t(i - 1)]));
            drawing.SetShaderPassName(0, "DepthPeelingPass");
        }
        // The depth texture is bound twice, as the second colour target and as the depth buffer,
        // which is why it is requested with 32 depth bits and the colour texture with none.
        cmd->SetRenderTarget({RenderTargetIdentifier::Property(c), RenderTargetIdentifier::Property(d)},
                             RenderTargetIdentifier::Property(d));
        cmd->ClearRenderTarget(true, true, Color::black());
        // DrawRenderers goes to the context and not into this buffer, so the targets and globals
        // must be submitted first. The buffer is then cleared, or the next submission would repeat
        // these commands, clears of the targets included.
        context.ExecuteCommandBuffer(*cmd);
        cmd->Clear();
        context.DrawRenderers(data.cullResults, drawing, filtering);
    }
    // Runs from the last peel to the first: with three peels, 2, 1, 0, so the first peel is
    // blitted over the others. Each blit needs its own peel's depth bound beforehand.
    for (int i = iteration - 1; i >= 0; --i) {
        cmd->SetGlobalTexture(depthTex, RenderTargetIdentifier::Property(depth_rt[size_t(i)]));
        cmd->Blit(RenderTargetIdentifier::Property(color_rt[size_t(i)]), source, dp_set->material, 0);
    }
    // Released only now, because the composite above still reads the textures of all peels.
    for (int i = 0; i < iteration; ++i) {
        cmd->ReleaseTemporaryRT(color_rt[size_t(i)]);
        cmd->ReleaseTemporaryRT(depth_rt[size_t(i)]);
    }
    context.ExecuteCommandBuffer(*cmd);
    cmd->Clear();
    CommandBufferPool::Release(cmd);
}

void DPFeature::Create() {
    // Dropped first, so that a Create without a setting does not leave an earlier pass behind.
    m_ScriptablePass.reset();
    if (!dp_setting) {
        Log::Error("DPFeature: the renderer asset gives no setting; nothing is peeled");
        return;
    }
    m_ScriptablePass = std::make_unique<CustomRenderPass>(dp_setting);
    m_ScriptablePass->renderPassEvent = dp_setting->Event;
}

void DPFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData& /*data*/) {
    // Needed before the helper, which reads the settings' material without a null test whenever
    // there is a pass.
    if (!dp_setting) return;
    EnqueueCameraBlit(renderer, m_ScriptablePass.get(), dp_setting.get());
}

}  // namespace angler
