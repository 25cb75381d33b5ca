// The bloom features of the render layer: CustomBloomPassFeature (general bloom; its per-camera
// step queues nothing, scripts build and run its pass themselves), CustomSingleRTBloomFeature (for
// the single-target forward renderer, composited into "_CameraColorTexture") and
// LobbyEffectsPassFeature (the lobby's bloom, composited through a full-screen temporary). All three
// share one settings shape (CustomBloomSettings, and LobbyEffectsSettings, a separate record of the
// same fields) and one down/up sampling chain over the temporaries "_Bloom0".."_Bloom9":
//   1. the camera's target description with no depth plane; validity false: a plain copy of the
//      source to the destination and nothing else;
//   2. "_Delta" = downRate, "_Intensity" = intensity, "_Filters" = the soft-knee vector,
//      "_SourceTex" = the source;
//   3. down: level i at the screen size >> i (refused, and the chain stops, once a side is below
//      4), blit from the source (pass 0) or the level above (pass 1);
//   4. "_Delta" = upRate; up: each level into the one above (pass 1), the lower one released;
//   5. composite: back into the source (pass 2); into "_CameraColorTexture" (pass 3, single
//      target, which also sets "_CameraSingleRTColorTexture" to the source on every down level);
//      through "temporaryColorTexture" and a copy into the source (pass 2, lobby).
// Mended: `iteration` is taken clamped to 1..MaxIteration (the id arrays hold ten), and when no
// level is made at all (a screen side below 4) the source is copied to the destination instead of
// compositing a temporary that was never requested.
// The per-camera steps of the single-target and lobby features take the renderer's camera colour
// target as the source and the camera target as the destination; without a material they warn
// "丢失blit材质" (engine console) and queue nothing.
// Main thread only. Does not: own the bloom shaders (editor assets; the pass numbers, property
// names and draw order above are their contract).
#pragma once

#include <vector>
#include <memory>
#include <string>

#include "engine/render/Material.h"
#include "engine/render/RenderPipeline.h"

namespace angler {

// The fields and defaults both settings records carry.
struct BloomSettingsFields {
    static constexpr const char* PropDelta = "_Delta";
    static constexpr const char* PropFilters = "_Filters";
    static constexpr const char* PropIntensity = "_Intensity";
    static constexpr const char* PropSourceTex = "_SourceTex";
    static constexpr int MaxIteration = 10;
    static constexpr float softThreshold = 2.1f;  // bits 0x40066666

    engine::RenderPassEvent renderPassEvent = engine::RenderPassEvent::AfterRenderingTransparents;
    bool validity = true;
    engine::Ref<engine::Material> material;
    int iteration = 3;
    float threshold = 1;
    float intensity = 1;
    float downRate = 1;
    float upRate = 0.5f;
};

struct CustomBloomSettings : BloomSettingsFields {};
struct LobbyEffectsSettings : BloomSettingsFields {};

// The "_Filters" vector for a threshold t, in single precision: (t, t + k, k + k, 1 / ((k + L) * 4))
// with k = t * softThreshold and L the lowest finite float. Kept as it always was: the last term
// overflows to -0 for every threshold below about 1.2e38, and the shaders receive it so.
engine::Vector4 SoftKneeFilters(float threshold);

// The shared chain; the three passes differ in the composite.
class BloomChainPass : public engine::ScriptableRenderPass {
public:
    enum class Composite { WriteBack, SingleRT, Lobby };

    void Setup(const engine::RenderTargetIdentifier& source, const engine::RenderTargetHandle& destination);
    void Execute(engine::ScriptableRenderContext& context, engine::RenderingData& data) override;
    engine::Vector4 GetSoftKneeFilters() const;

    engine::RenderTargetIdentifier source;
    engine::RenderTargetHandle destination;
    // Ids of "_Bloom0".."_Bloom9" in the first ten entries after Setup (10 entries; the lobby pass 30).
    std::vector<int> rts;
    std::string m_ProfilerTag;

protected:
    BloomChainPass(std::string name, std::shared_ptr<BloomSettingsFields> settings, Composite composite,
                   size_t idSlots = 10);
    std::shared_ptr<BloomSettingsFields> settings_;
    Composite composite_;
    engine::RenderTargetHandle m_temporaryColorTexture;  // lobby only
};

class CustomBloomPass final : public BloomChainPass {
public:
    CustomBloomPass(std::string name, std::shared_ptr<CustomBloomSettings> s)
        : BloomChainPass(std::move(name), s, Composite::WriteBack), settings(std::move(s)) {}
    std::shared_ptr<CustomBloomSettings> settings;
};

class CustomSingleRTBloomPass final : public BloomChainPass {
public:
    CustomSingleRTBloomPass(std::string name, std::shared_ptr<CustomBloomSettings> s)
        : BloomChainPass(std::move(name), s, Composite::SingleRT), settings(std::move(s)) {}
    // The target-configuration step: no clearing (clear colour black).
    void Configure(engine::CommandBuffer& cmd, const engine::RenderTextureDescriptor& desc) override;
    std::shared_ptr<CustomBloomSettings> settings;
};

class LobbyEffectsPass final : public BloomChainPass {
public:
    LobbyEffectsPass(std::string name, std::shared_ptr<LobbyEffectsSettings> s);
    std::shared_ptr<LobbyEffectsSettings> settings;
    const engine::RenderTargetHandle& temporaryColorTexture() const { return m_temporaryColorTexture; }
};

class CustomBloomPassFeature final : public engine::ScriptableRendererFeature {
public:
    CustomBloomPassFeature() : engine::ScriptableRendererFeature("CustomBloomPassFeature") {}
    void Create() override;
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& data) override;
    std::shared_ptr<CustomBloomSettings> settings = std::make_shared<CustomBloomSettings>();
    std::unique_ptr<CustomBloomPass> m_ScriptablePass;
};

class CustomSingleRTBloomFeature final : public engine::ScriptableRendererFeature {
public:
    CustomSingleRTBloomFeature() : engine::ScriptableRendererFeature("CustomSingleRTBloomFeature") {}
    void Create() override;
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& data) override;
    std::shared_ptr<CustomBloomSettings> settings = std::make_shared<CustomBloomSettings>();
    std::unique_ptr<CustomSingleRTBloomPass> m_ScriptablePass;
};

class LobbyEffectsPassFeature final : public engine::ScriptableRendererFeature {
public:
    LobbyEffectsPassFeature() : engine::ScriptableRendererFeature("LobbyEffectsPassFeature") {}
    void Create() override;
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& data) override;
    std::shared_ptr<LobbyEffectsSettings> settings = std::make_shared<LobbyEffectsSettings>();
    std::unique_ptr<LobbyEffectsPass> m_ScriptablePass;
};

// The console warning of a feature whose material is missing ("丢失blit材质").
void WarnMissingBlitMaterial();

// The per-camera step of the blit features: queues `pass` to blit the camera's colour target to the
// camera target, or warns and queues nothing when the settings' material is missing (nothing at
// all, and the settings unread, without a pass).
template <class Pass, class Settings>
void EnqueueCameraBlit(engine::ScriptableRenderer& renderer, Pass* pass, const Settings* settings) {
    if (!pass) return;
    if (!settings->material) {
        WarnMissingBlitMaterial();
        return;
    }
    pass->Setup(renderer.cameraColorTarget(), engine::RenderTargetHandle::CameraTarget());
    renderer.EnqueuePass(pass);
}

}  // namespace angler
