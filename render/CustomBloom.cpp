// The bloom chain and the three bloom features.
#include "render/CustomBloom.h"

#include <algorithm>
#include <limits>

#include "engine/core/Debug.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ScriptableRenderContext.h"

namespace angler {

using namespace engine;

void WarnMissingBlitMaterial() {
    Debug::LogWarning("丢失blit材质");
}

// With threshold 1, k is 2.1 and the result is (1, 3.1, 4.2, -0). Adding 2.1 does not change the
// lowest float, times 4 it becomes minus infinity, and 1 divided by that is -0.
Vector4 SoftKneeFilters(float threshold) {
    const float t = threshold;
    const float k = t * BloomSettingsFields::softThreshold;
    // As it always was (see the header): the lowest finite float, not the smallest positive one.
    const float lowest = std::numeric_limits<float>::lowest();
    const float denominator = (k + lowest) * 4.0f;
    return {t, t + k, k + k, 1.0f / denominator};
}

// Ids start as 0 and are filled in by Setup, which writes ten entries whatever the size, so
// idSlots must be at least 10. The pass event is copied here, while the other settings are read
// through the shared pointer at each Execute.
BloomChainPass::BloomChainPass(std::string name, std::shared_ptr<BloomSettingsFields> settings, Composite composite,
                               size_t idSlots)
    : rts(idSlots, 0), m_ProfilerTag(std::move(name)), settings_(std::move(settings)), composite_(composite) {
    passName = m_ProfilerTag;
    renderPassEvent = settings_->renderPassEvent;
}

// Has to run before Execute: it supplies the source and destination and gives each level its own
// id. Until then all ids are 0 and the levels could not be told apart.
void BloomChainPass::Setup(const RenderTargetIdentifier& src, const RenderTargetHandle& dst) {
    source = src;
    destination = dst;
    for (int i = 0; i < 10; ++i) rts[size_t(i)] = PropertyToID("_Bloom" + std::to_string(i));
}

Vector4 BloomChainPass::GetSoftKneeFilters() const {
    return SoftKneeFilters(settings_->threshold);
}

void BloomChainPass::Execute(ScriptableRenderContext& context, RenderingData& data) {
    const BloomSettingsFields& s = *settings_;
    CommandBuffer* cmd = CommandBufferPool::Get(m_ProfilerTag);
    // A copy, so the size changes made for the levels below do not reach the camera's own
    // description.
    RenderTextureDescriptor desc = data.cameraData.cameraTargetDescriptor;
    desc.depthBufferBits = 0;
    if (!s.validity) {
        cmd->Blit(source, destination.Identifier());
        context.ExecuteCommandBuffer(*cmd);
        CommandBufferPool::Release(cmd);
        return;
    }
    int w = Screen::width(), h = Screen::height();
    // Globals are recorded in the buffer in order with the blits, so the down blits see downRate
    // and the up blits see the upRate set later under the same name.
    cmd->SetGlobalFloat(PropertyToID(BloomSettingsFields::PropDelta), s.downRate);
    cmd->SetGlobalFloat(PropertyToID(BloomSettingsFields::PropIntensity), s.intensity);
    cmd->SetGlobalVector(PropertyToID(BloomSettingsFields::PropFilters), GetSoftKneeFilters());
    cmd->SetGlobalTexture(PropertyToID(BloomSettingsFields::PropSourceTex), source);
    static const int singleRT = PropertyToID("_CameraSingleRTColorTexture");
    // Mended: the id array holds ten levels; a count outside 1..10 is taken clamped.
    const int iteration = std::clamp(s.iteration, 1, BloomSettingsFields::MaxIteration);
    // Counts the textures really requested. The up pass and the releases go by this and not by
    // iteration, as the loop may stop early: with a height of 1080 and ten levels asked for,
    // heights run 1080, 540, 270, 135, 67, 33, 16, 8, 4, and the tenth, 2, is refused, leaving 9.
    int levels = 0;
    for (int i = 0; i < iteration; ++i) {
        desc.width = w;
        desc.height = h;
        // Tested before the texture is requested, so a refused level is neither allocated nor
        // counted.
        if (h < 4 || w < 4) break;
        const int ri = rts[size_t(i)];
        cmd->GetTemporaryRT(ri, desc, FilterMode::Bilinear);
        if (composite_ == Composite::SingleRT) cmd->SetGlobalTexture(singleRT, source);
        RenderTargetIdentifier from = i == 0 ? source : RenderTargetIdentifier::Property(rts[size_t(i - 1)]);
        cmd->Blit(from, RenderTargetIdentifier::Property(ri), s.material, i == 0 ? 0 : 1);
        ++levels;
        w >>= 1;
        h >>= 1;
    }
    if (levels == 0) {
        // Mended: nothing to composite; the frame gets the unbloomed source.
        cmd->Blit(source, destination.Identifier());
        context.ExecuteCommandBuffer(*cmd);
        CommandBufferPool::Release(cmd);
        return;
    }
    cmd->SetGlobalFloat(PropertyToID(BloomSettingsFields::PropDelta), s.upRate);
    // With three levels this blits 2 into 1, then 1 into 0, and releases each texture once it has
    // been read. Level 0 is left for the composite; with a single level the loop does not run.
    for (int j = levels - 1; j >= 1; --j) {
        cmd->Blit(RenderTargetIdentifier::Property(rts[size_t(j)]), RenderTargetIdentifier::Property(rts[size_t(j - 1)]),
                  s.material, 1);
        cmd->ReleaseTemporaryRT(rts[size_t(j)]);
    }
    const RenderTargetIdentifier r0 = RenderTargetIdentifier::Property(rts[0]);
    // Level 0 is not released by the loop above, so each case has to release it after its last
    // read.
    switch (composite_) {
        case Composite::WriteBack:
            cmd->Blit(r0, source, s.material, 2);
            cmd->ReleaseTemporaryRT(rts[0]);
            break;
        case Composite::SingleRT:
            cmd->Blit(r0, RenderTargetIdentifier::Property("_CameraColorTexture"), s.material, 3);
            cmd->ReleaseTemporaryRT(rts[0]);
            break;
        case Composite::Lobby: {
            // The down loop has left a small level's size in desc, so the full screen size is put
            // back before the temporary is requested.
            desc.width = Screen::width();
            desc.height = Screen::height();
            cmd->GetTemporaryRT(m_temporaryColorTexture.id, desc, FilterMode::Bilinear);
            cmd->Blit(r0, m_temporaryColorTexture.Identifier(), s.material, 2);
            cmd->Blit(m_temporaryColorTexture.Identifier(), source);
            cmd->ReleaseTemporaryRT(rts[0]);
            cmd->ReleaseTemporaryRT(m_temporaryColorTexture.id);
            break;
        }
    }
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

void CustomSingleRTBloomPass::Configure(CommandBuffer& /*cmd*/, const RenderTextureDescriptor& /*desc*/) {
    ConfigureClear(ClearFlag::None, Color::black());
}

// The base takes a copy of the pointer before the member takes the original by move; bases are
// initialised first, so s is still valid there. Both then point to one record, and a change made
// through settings is seen by Execute.
LobbyEffectsPass::LobbyEffectsPass(std::string name, std::shared_ptr<LobbyEffectsSettings> s)
    : BloomChainPass(std::move(name), s, Composite::Lobby, 30), settings(std::move(s)) {
    m_temporaryColorTexture.Init("temporaryColorTexture");
}

// The pass shares the feature's settings, so later changes to them take effect without a new pass,
// except renderPassEvent, which is copied when the pass is built.
void CustomBloomPassFeature::Create() {
    m_ScriptablePass = std::make_unique<CustomBloomPass>("BloomEffectRender", settings);
}

void CustomBloomPassFeature::AddRenderPasses(ScriptableRenderer& /*renderer*/, RenderingData& /*data*/) {}

void CustomSingleRTBloomFeature::Create() {
    m_ScriptablePass = std::make_unique<CustomSingleRTBloomPass>("BloomEffectRender", settings);
}

// A feature whose Create has not run has no pass yet, and the helper then returns without queuing
// or warning.
void CustomSingleRTBloomFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData& /*data*/) {
    EnqueueCameraBlit(renderer, m_ScriptablePass.get(), settings.get());
}

void LobbyEffectsPassFeature::Create() {
    m_ScriptablePass = std::make_unique<LobbyEffectsPass>("LobbyEffectRender", settings);
}

void LobbyEffectsPassFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData& /*data*/) {
    EnqueueCameraBlit(renderer, m_ScriptablePass.get(), settings.get());
}

}  // namespace angler
