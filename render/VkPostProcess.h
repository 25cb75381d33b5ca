// The system's own post-process stack, a renderer feature used instead of the pipeline's built-in
// post-processing:
//   VkPostProcessData: the editor-authored asset naming the stack's shaders (radial blur, bloom,
//     bokeh depth of field, blit and the composite "Vkuber") and textures (blue noise, film grain).
//   MaterialLibrary: one material per shader (none for an empty or unsupported shader); Cleanup
//     destroys them.
//   ShaderConstants / VkPostProcessUtils::ShaderConstants: the property ids, and the two 16-entry
//     bloom id arrays every pass constructor refills ("_BloomMipDown<i>"; "_BloomTex", then
//     "_BloomMipUp<i>").
//   VkRadialBlur, VkBloom, ACES: the stack's own volume components (active when intensity,
//     intensity and PostExposure are above 0).
//   VkPostProcessRenderFeature: one VkPostProcessRenderPass per configured pass event. Its per-camera
//     step queues them only when PassEvents is not empty, the data asset is live and the renderer's
//     m_UsePost is set; it refreshes the volume stack for the camera first.
//   VkPostProcessRenderPass: reads the blended components each frame and runs, in place on its
//     source: with one pass event, at 250 only, radial blur, chromatic aberration, film grain, bokeh
//     depth of field, bloom and the ACES curve, each when active; with several, bloom alone at 550
//     and the first four at any other event. Scene-view cameras get nothing. Each effect runs in a
//     profiling scope inside "Render VkPostProcessing Effects"; every temporary is released within
//     its effect.
// Mended: the feature destroys the old passes' materials when it rebuilds its passes and when it is
// destroyed; the composite material's keywords "_CHROMATIC_ABERRATION", "_FILM_GRAIN" and
// "_TONEMAP_ACES" are set every frame from whether that effect runs in the pass (they no longer stay
// on after their component goes inactive); the depth of field divides by max(1, integer aperture),
// and a focus distance equal to the focal length (in metres) draws nothing instead of dividing by 0.
// Main thread only. Does not: own the shaders (editor assets; the sample's are in
// render/VkPostProcessShaders.h), run the pipeline's built-in post-processing.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/Texture2D.h"
#include "engine/render/Material.h"
#include "engine/render/ProfilingScope.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Shader.h"
#include "engine/render/Volume.h"

namespace angler {

class VkPostProcessData final : public engine::Object {
public:
    explicit VkPostProcessData(std::string name = "VkPostProcessData") : engine::Object(std::move(name)) {}
    struct ShaderResources {
        engine::Ref<engine::Shader> radialBlur, bloom, bokehDepthOfFieldPS, blit, Vkuber;
    };
    struct TextureResources {
        std::vector<engine::Ref<engine::Texture2D>> blueNoise16LTex;
        std::vector<engine::Ref<engine::Texture2D>> filmGrainTex;  // indexed by the film-grain type
        engine::Ref<engine::Texture2D> smaaAreaTex, smaaSearchTex;   // not read by the stack
    };
    ShaderResources shaders;
    TextureResources textures;
};

class MaterialLibrary {
public:
    explicit MaterialLibrary(const VkPostProcessData* data);
    engine::Ref<engine::Material> radialBlur, bloom, bokehDepthOfField, blit, vkuber;
    // A material from the shader; none for an empty or unsupported one.
    static engine::Ref<engine::Material> Load(const engine::Ref<engine::Shader>& shader);
    void Cleanup();
};

struct ShaderConstants {
    static const int _TempTarget, _RadialBlurTex, _DownSampleScaleFactor, _DofTexture, _BokehKernel,
        _SourceTexLowMip, sourceTex, _PongTexture, _PingTexture, _FullCoCTexture, _CoCParams, _Params, _Tint,
        _InternalLut, _UserLut_Params, _UserLut, _Lut_Params;
    static std::array<int, 16> _BloomMipUp;
    static std::array<int, 16> _BloomMipDown;
};

enum class ColorMode { Colorful = 0, BlackWhite = 1 };
using ColorModeParameter = engine::EnumParameter<ColorMode>;

class VkRadialBlur final : public engine::VolumeComponentOf<VkRadialBlur> {
public:
    VkRadialBlur();
    engine::ClampedIntParameter skipIterations{5, 1, 10};
    engine::FloatRangeParameter origin{{0.5f, 0.5f}, 0, 1, true, false};
    engine::ClampedIntParameter downSample{1, 1, 8};
    engine::ClampedFloatParameter intensity{0, 0, 1};
    engine::ClampedFloatParameter blur{0.5f, -1, 1};
    engine::BoolParameter enabledDistance{false};
    engine::BoolParameter enabled{false};
    engine::ClampedIntParameter RadialScale{0, 0, 100};
    engine::ClampedFloatParameter RadialDistortion{0, 0, 10};
    ColorModeParameter mode{ColorMode::Colorful};
    engine::FloatRangeParameter gradationProp{{0, 1}, 0, 1, true, false};
    bool IsActive() const override { return intensity.value() > 0; }
    bool IsTileCompatible() const override { return false; }
};

class VkBloom final : public engine::VolumeComponentOf<VkBloom> {
public:
    VkBloom();
    engine::ClampedFloatParameter scatter{0.5f, 0, 1};
    engine::FloatParameter intensity{0};
    engine::BoolParameter highQualityFiltering{false};
    engine::ClampedIntParameter skipIterations{1, 1, 16};
    engine::FloatParameter threshold{0.5f};
    engine::ColorParameter tint{engine::Color::white(), false, false};
    engine::BoolParameter enabled{false};
    engine::ClampedFloatParameter renderSizeScale{2, 2, 4};
    bool IsActive() const override { return intensity.value() > 0; }
    bool IsTileCompatible() const override { return false; }
};

class ACES final : public engine::VolumeComponentOf<ACES> {
public:
    ACES();
    engine::FloatParameter PostExposure{0};
    engine::ClampedFloatParameter slope{2.51f, 0, 3};
    engine::ClampedFloatParameter toe{0.03f, 0, 1};
    engine::ClampedFloatParameter shoulder{2.43f, 0, 3};
    engine::ClampedFloatParameter blackClip{0.59f, 0, 1};
    engine::ClampedFloatParameter whiteClip{0.14f, 0, 1};
    bool IsActive() const override { return PostExposure.value() > 0; }
    bool IsTileCompatible() const override { return false; }
};

enum class ProfileId { RadialBlur = 0, Bloom = 1, BokehDepthOfField = 2, FilmGrain = 3, Chromatic = 4, ACES = 5 };
const char* ProfileName(ProfileId id);

class VkPostProcessUtils {
public:
    struct ShaderConstants {
        static const int _Grain_Texture, _Grain_Params, _Grain_TilingParams, _BlueNoise_Texture, _Dithering_Params,
            _SourceSize;
    };
    // "_SourceSize" = (w, h, 1/w, 1/h), w and h scaled by the dynamic-resolution factors when the
    // description uses dynamic scale.
    static void SetSourceSize(engine::CommandBuffer& cmd, const engine::RenderTextureDescriptor& desc);
    // The next blue-noise index (wrapping), with its texture and "_Dithering_Params" set on the
    // material; 0 and nothing set without blue-noise textures.
    static int ConfigureDithering(const VkPostProcessData& data, int index, int width, int height,
                                  const engine::Ref<engine::Material>& material);
    static int ConfigureDithering(const VkPostProcessData& data, int index, const engine::CameraData& camera,
                                  const engine::Ref<engine::Material>& material);
    static void ConfigureFilmGrain(const VkPostProcessData& data, const engine::FilmGrain& grain, int width, int height,
                                   const engine::Ref<engine::Material>& material);
    static void ConfigureFilmGrain(const VkPostProcessData& data, const engine::FilmGrain& grain,
                                   const engine::CameraData& camera, const engine::Ref<engine::Material>& material);
};

class VkPostProcessRenderPass final : public engine::ScriptableRenderPass {
public:
    static constexpr const char* k_RenderPostProcessingTag = "Render VkPostProcessing Effects";
    static constexpr int k_MaxPyramidSize = 16;
    static const engine::ProfilingSampler m_ProfilingRenderPostProcessing;

    VkPostProcessRenderPass(const engine::Ref<VkPostProcessData>& data, engine::RenderPassEvent event);

    engine::RenderTargetIdentifier m_Destination;
    engine::RenderTargetIdentifier m_Source;
    std::unique_ptr<MaterialLibrary> m_MaterialLibrary;
    engine::Ref<VkPostProcessData> m_Data;
    bool SinglePostPass = false;

    VkRadialBlur* m_RadialBlur = nullptr;
    VkBloom* m_Bloom = nullptr;
    engine::DepthOfField* m_DepthOfField = nullptr;
    engine::FilmGrain* m_FilmGrain = nullptr;
    engine::ChromaticAberration* m_ChromaticAberration = nullptr;
    ACES* m_Aces = nullptr;

    std::vector<engine::Vector4> m_BokehKernel;  // 42 entries once built
    int m_BokehHash = 0;
    engine::GraphicsFormat m_DefaultHDRFormat = engine::GraphicsFormat::RGBA8;
    bool m_UseRGBM = false;

    void Execute(engine::ScriptableRenderContext& context, engine::RenderingData& data) override;
    void Render(engine::CommandBuffer& cmd, engine::RenderingData& data);
    void Blit(engine::CommandBuffer& cmd, const engine::RenderTargetIdentifier& source,
              const engine::RenderTargetIdentifier& destination, const engine::Ref<engine::Material>& material,
              int passIndex);
    // The source through `material`'s pass into a temporary target of `desc` (bilinear), and back.
    void BlitThroughTemp(engine::CommandBuffer& cmd, const engine::RenderTextureDescriptor& desc,
                         const engine::Ref<engine::Material>& material, int passIndex);
    void CleanUp();

    void SetupRadialBlur(engine::CommandBuffer& cmd, engine::RenderingData& data);
    void SetupChromatic(engine::CommandBuffer& cmd, engine::RenderingData& data);
    void SetupGrain(engine::CommandBuffer& cmd, engine::RenderingData& data);
    void DoBokehDepthOfField(engine::CommandBuffer& cmd, engine::RenderingData& data);
    void SetUpBloom(engine::CommandBuffer& cmd, engine::RenderingData& data);
    void SetUpACES(engine::CommandBuffer& cmd, engine::RenderingData& data);
    void PrepareBokehKernel();

    // The effects this pass runs this frame, in order (the dispatch above); tests read it too.
    std::vector<ProfileId> Plan() const;
    int bokehKernelBuilds() const { return kernelBuilds_; }

private:
    bool hashSet_ = false;
    int kernelBuilds_ = 0;
};

class VkPostProcessRenderFeature final : public engine::ScriptableRendererFeature {
public:
    VkPostProcessRenderFeature() : engine::ScriptableRendererFeature("VkPostProcessRenderFeature") {}
    ~VkPostProcessRenderFeature() override;

    std::vector<engine::RenderPassEvent> PassEvents;
    engine::Ref<VkPostProcessData> m_Data;
    std::vector<std::unique_ptr<VkPostProcessRenderPass>> m_Passes;

    void Create() override;
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& data) override;

protected:
    void TearDown() override;
};

// Drivers: scene components on the object that carries a volume; scripts and animations write the
// fields, and every frame they go into the volume's own (per-object) profile component found at
// start. Without a volume or without the component they do nothing.
class VkRadialBlurValue final : public engine::Component {
public:
    int skipIterations = 5;
    engine::Vector2 origin{0.5f, 0.5f};
    int downSample = 1;
    float intensity = 0.5f;
    float blur = 0.5f;
    bool enabledDistance = false;
    engine::Ref<engine::Volume> volume;
    engine::Ref<VkRadialBlur> radialBlur;
    void Start() override;
    void Update() override;
};

class ChromaticAberrationValue final : public engine::Component {
public:
    float intensity = 0.5f;
    engine::Ref<engine::Volume> volume;
    engine::Ref<engine::ChromaticAberration> chromaticAberration;
    void Start() override;
    void Update() override;
};

}  // namespace angler
