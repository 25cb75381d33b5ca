// The post-process stack: data, materials, ids, components, utilities, the pass and its effects,
// the feature and the two value drivers.
#include "render/VkPostProcess.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/render/GraphicsCaps.h"
#include "engine/render/ScriptableRenderContext.h"

namespace angler {

using namespace engine;

namespace {
int Id(const char* name) {
    return PropertyToID(name);
}
// Fills the two id tables the bloom pyramid uses. Level 0 of the up chain is named _BloomTex
// instead of _BloomMipUp0, so the last upsampling step in SetUpBloom leaves its result under that
// name for the composite. Running it again, as each new pass does, stores the same ids.
void FillBloomIds() {
    for (int i = 0; i < 16; ++i) {
        ShaderConstants::_BloomMipDown[size_t(i)] = PropertyToID("_BloomMipDown" + std::to_string(i));
        ShaderConstants::_BloomMipUp[size_t(i)] = i == 0 ? PropertyToID("_BloomTex") : PropertyToID("_BloomMipUp" + std::to_string(i));
    }
}
RenderTargetIdentifier Rt(int id) {
    return RenderTargetIdentifier::Property(id);
}
// The enum value is the index, so the entries have to stand in the order of ProfileId's values; a
// new effect needs its entry at the matching place. The array is built on the first call and kept.
const ProfilingSampler& Sampler(ProfileId id) {
    static const ProfilingSampler samplers[] = {
        ProfilingSampler(ProfileName(ProfileId::RadialBlur)), ProfilingSampler(ProfileName(ProfileId::Bloom)),
        ProfilingSampler(ProfileName(ProfileId::BokehDepthOfField)), ProfilingSampler(ProfileName(ProfileId::FilmGrain)),
        ProfilingSampler(ProfileName(ProfileId::Chromatic)), ProfilingSampler(ProfileName(ProfileId::ACES))};
    return samplers[int(id)];
}
// An empty material is accepted and ignored, which lets callers set keywords even when a shader
// could not be loaded.
void SetKeyword(const Ref<Material>& m, const char* keyword, bool on) {
    if (!m) return;
    if (on) m->EnableKeyword(keyword);
    else m->DisableKeyword(keyword);
}
}  // namespace

// These ids are looked up during static initialisation, so PropertyToID has to work before the
// program's own start-up code has run.
const int ShaderConstants::_TempTarget = Id("_TempTarget");
const int ShaderConstants::_RadialBlurTex = Id("_RadialBlurTex");
const int ShaderConstants::_DownSampleScaleFactor = Id("_DownSampleScaleFactor");
const int ShaderConstants::_DofTexture = Id("_DofTexture");
const int ShaderConstants::_BokehKernel = Id("_BokehKernel");
const int ShaderConstants::_SourceTexLowMip = Id("_SourceTexLowMip");
const int ShaderConstants::sourceTex = Id("_SourceTex");
const int ShaderConstants::_PongTexture = Id("_PongTexture");
const int ShaderConstants::_PingTexture = Id("_PingTexture");
const int ShaderConstants::_FullCoCTexture = Id("_FullCoCTexture");
const int ShaderConstants::_CoCParams = Id("_CoCParams");
const int ShaderConstants::_Params = Id("_Params");
const int ShaderConstants::_Tint = Id("_Tint");
const int ShaderConstants::_InternalLut = Id("_InternalLut");
const int ShaderConstants::_UserLut_Params = Id("_UserLut_Params");
const int ShaderConstants::_UserLut = Id("_UserLut");
const int ShaderConstants::_Lut_Params = Id("_Lut_Params");
// Both tables start as zeros and get their ids from FillBloomIds in the pass constructor, so they
// mean nothing until a pass has been made.
std::array<int, 16> ShaderConstants::_BloomMipUp{};
std::array<int, 16> ShaderConstants::_BloomMipDown{};

const int VkPostProcessUtils::ShaderConstants::_Grain_Texture = Id("_Grain_Texture");
const int VkPostProcessUtils::ShaderConstants::_Grain_Params = Id("_Grain_Params");
const int VkPostProcessUtils::ShaderConstants::_Grain_TilingParams = Id("_Grain_TilingParams");
const int VkPostProcessUtils::ShaderConstants::_BlueNoise_Texture = Id("_BlueNoise_Texture");
const int VkPostProcessUtils::ShaderConstants::_Dithering_Params = Id("_Dithering_Params");
const int VkPostProcessUtils::ShaderConstants::_SourceSize = Id("_SourceSize");

const ProfilingSampler VkPostProcessRenderPass::m_ProfilingRenderPostProcessing{
    VkPostProcessRenderPass::k_RenderPostProcessingTag};

// The switch has no default, which lets a compiler warn when a new ProfileId is left out; a value
// outside the enum falls through to "?".
const char* ProfileName(ProfileId id) {
    switch (id) {
        case ProfileId::RadialBlur: return "RadialBlur";
        case ProfileId::Bloom: return "Bloom";
        case ProfileId::BokehDepthOfField: return "BokehDepthOfField";
        case ProfileId::FilmGrain: return "FilmGrain";
        case ProfileId::Chromatic: return "Chromatic";
        case ProfileId::ACES: return "ACES";
    }
    return "?";
}

// ---- materials ----

MaterialLibrary::MaterialLibrary(const VkPostProcessData* data) {
    // With no data all five materials stay empty, and the effects skip their material settings.
    if (!data) return;
    radialBlur = Load(data->shaders.radialBlur);
    bloom = Load(data->shaders.bloom);
    bokehDepthOfField = Load(data->shaders.bokehDepthOfFieldPS);
    blit = Load(data->shaders.blit);
    vkuber = Load(data->shaders.Vkuber);
}

// Gives an empty reference for a shader that is missing or unsupported on this device. That is why
// each effect tests its material before setting values on it.
Ref<Material> MaterialLibrary::Load(const Ref<Shader>& shader) {
    if (!shader || !shader->isSupported()) return {};
    return Object::Create<Material>(shader->name(), shader->name(), "");
}

// Destroys the materials and empties the references, so a second call finds nothing left to
// destroy. The loop runs over pointers to the fields because the fields themselves have to be
// cleared; a new material field must be added to this list too.
void MaterialLibrary::Cleanup() {
    for (Ref<Material>* m : {&radialBlur, &bloom, &bokehDepthOfField, &blit, &vkuber}) {
        if (*m) Object::DestroyImmediate(*m);
        *m = {};
    }
}

// ---- components ----

VkRadialBlur::VkRadialBlur() {
    // The list points at this object's own fields, so it is good only while the object lives, and
    // a new parameter has to be added here as well as declared.
    parameters_ = {&skipIterations, &origin, &downSample, &intensity, &blur, &enabledDistance,
                   &enabled, &RadialScale, &RadialDistortion, &mode, &gradationProp};
}

VkBloom::VkBloom() {
    parameters_ = {&scatter, &intensity, &highQualityFiltering, &skipIterations, &threshold, &tint, &enabled, &renderSizeScale};
}

ACES::ACES() {
    parameters_ = {&PostExposure, &slope, &toe, &shoulder, &blackClip, &whiteClip};
}

// ---- utilities ----

void VkPostProcessUtils::SetSourceSize(CommandBuffer& cmd, const RenderTextureDescriptor& desc) {
    // Packs the size and its reciprocals so that a shader can step by texels without dividing.
    // With dynamic scaling at 0.5 on both axes, a 1920x1080 target gives {960, 540, 1/960, 1/540}.
    float w = float(desc.width), h = float(desc.height);
    if (desc.useDynamicScale) {
        w *= ScalableBufferManager::widthScaleFactor();
        h *= ScalableBufferManager::heightScaleFactor();
    }
    cmd.SetGlobalVector(ShaderConstants::_SourceSize, {w, h, 1.0f / w, 1.0f / h});
}

// Moves on to the next noise texture and returns its index, which the caller has to keep and pass
// in next time, or the same texture is used each frame. With 16 textures, 15 wraps to 0. An empty
// list returns 0 and leaves the material alone.
int VkPostProcessUtils::ConfigureDithering(const VkPostProcessData& data, int index, int width, int height,
                                           const Ref<Material>& material) {
    const auto& noise = data.textures.blueNoise16LTex;
    if (noise.empty()) return 0;
    if (++index >= int(noise.size())) index = 0;
    // Both numbers are drawn even when there is no material, so the use of the shared random
    // sequence does not depend on whether the shader loaded.
    const float r1 = Random::value(), r2 = Random::value();
    const Ref<Texture2D>& tex = noise[size_t(index)];
    if (material) {
        material->SetTexture(PropertyName(ShaderConstants::_BlueNoise_Texture), tex);
        // A missing texture counts as 1x1, which keeps the division below defined.
        const float tw = tex ? float(tex->width()) : 1, th = tex ? float(tex->height()) : 1;
        material->SetVector(PropertyName(ShaderConstants::_Dithering_Params), {float(width) / tw, float(height) / th, r1, r2});
    }
    return index;
}

int VkPostProcessUtils::ConfigureDithering(const VkPostProcessData& data, int index, const CameraData& camera,
                                           const Ref<Material>& material) {
    return ConfigureDithering(data, index, camera.pixelWidth, camera.pixelHeight, material);
}

// Picks the grain texture, then sets its strength and tiling. The tiling is how often the texture
// repeats over the screen, with a random offset drawn per call so that the grain moves: a 1920
// pixel wide camera with a 128 pixel texture gives 15 repeats.
void VkPostProcessUtils::ConfigureFilmGrain(const VkPostProcessData& data, const FilmGrain& grain, int width, int height,
                                            const Ref<Material>& material) {
    Ref<Texture2D> tex;
    const FilmGrainLookup type = grain.type.value();
    if (type == FilmGrainLookup::Custom) {
        tex = grain.texture.value();
    } else {
        // A built-in type is used as an index into the data's texture list. One past the end
        // leaves the texture empty and the tiling at zero.
        const size_t i = size_t(type);
        if (i < data.textures.filmGrainTex.size()) tex = data.textures.filmGrainTex[i];
    }
    const float r1 = Random::value(), r2 = Random::value();
    Vector4 tiling{0, 0, 0, 0};
    if (tex) tiling = {float(width) / float(tex->width()), float(height) / float(tex->height()), r1, r2};
    if (!material) return;
    material->SetTexture(PropertyName(ShaderConstants::_Grain_Texture), tex);
    // Intensity is multiplied by 4 for the shader, so the sample volume's 0.06 arrives as 0.24.
    material->SetVector(PropertyName(ShaderConstants::_Grain_Params), {grain.intensity.value() * 4, grain.response.value(), 0, 0});
    material->SetVector(PropertyName(ShaderConstants::_Grain_TilingParams), tiling);
}

void VkPostProcessUtils::ConfigureFilmGrain(const VkPostProcessData& data, const FilmGrain& grain,
                                            const CameraData& camera, const Ref<Material>& material) {
    ConfigureFilmGrain(data, grain, camera.pixelWidth, camera.pixelHeight, material);
}

// ---- the pass ----

VkPostProcessRenderPass::VkPostProcessRenderPass(const Ref<VkPostProcessData>& data, RenderPassEvent event)
    : m_Data(data) {
    m_MaterialLibrary = std::make_unique<MaterialLibrary>(data.get());
    // Chooses the format of the bloom pyramid. The packed float format holds values above 1
    // directly. Without it the pyramid falls back to 8 bits per channel, and m_UseRGBM makes
    // SetUpBloom turn on the encoding that carries brighter values in such a format. The format
    // and the flag have to change together.
    if (SystemInfo::IsFormatSupported(GraphicsFormat::B10G11R11, FormatUsage::LinearRender)) {
        m_DefaultHDRFormat = GraphicsFormat::B10G11R11;
        m_UseRGBM = false;
    } else {
        m_DefaultHDRFormat = ActiveColorSpace() == ColorSpace::Linear ? GraphicsFormat::SRGB8 : GraphicsFormat::RGBA8;
        m_UseRGBM = true;
    }
    FillBloomIds();
    renderPassEvent = event;
    passName = k_RenderPostProcessingTag;
}

// Decides which effects this pass runs and in what order, from its event and the components that
// Execute has just fetched; a missing or inactive component is left out. The order matters because
// each effect writes its result back to the source that the next one reads.
std::vector<ProfileId> VkPostProcessRenderPass::Plan() const {
    std::vector<ProfileId> plan;
    auto add = [&](ProfileId id, const VolumeComponent* c) {
        if (c && c->IsActive()) plan.push_back(id);
    };
    auto firstFour = [&] {
        add(ProfileId::RadialBlur, m_RadialBlur);
        add(ProfileId::Chromatic, m_ChromaticAberration);
        add(ProfileId::FilmGrain, m_FilmGrain);
        add(ProfileId::BokehDepthOfField, m_DepthOfField);
    };
    // A lone pass carries the whole stack, but only at BeforeRenderingOpaques; at another event
    // its plan is empty. With several passes, the one at BeforeRenderingPostProcessing does bloom
    // alone and the others do the first four effects. ACES runs only in the single-pass case.
    if (SinglePostPass) {
        if (renderPassEvent != RenderPassEvent::BeforeRenderingOpaques) return plan;
        firstFour();
        add(ProfileId::Bloom, m_Bloom);
        add(ProfileId::ACES, m_Aces);
    } else if (renderPassEvent == RenderPassEvent::BeforeRenderingPostProcessing) {
        add(ProfileId::Bloom, m_Bloom);
    } else {
        firstFour();
    }
    return plan;
}

// Fetches the components anew on each run, since Plan and the effects work from these pointers. It
// relies on the stack having been blended by AddRenderPasses beforehand.
void VkPostProcessRenderPass::Execute(ScriptableRenderContext& context, RenderingData& data) {
    VolumeStack& stack = VolumeManager::Instance().stack();
    m_RadialBlur = stack.GetComponent<VkRadialBlur>();
    m_Bloom = stack.GetComponent<VkBloom>();
    m_DepthOfField = stack.GetComponent<DepthOfField>();
    m_FilmGrain = stack.GetComponent<FilmGrain>();
    m_ChromaticAberration = stack.GetComponent<ChromaticAberration>();
    m_Aces = stack.GetComponent<ACES>();
    CommandBuffer* cmd = CommandBufferPool::Get(k_RenderPostProcessingTag);
    {
        // The inner block ends the profiling scope before the buffer is submitted, so the closing
        // marker is recorded in the same buffer as the work it measures.
        ProfilingScope scope(cmd, m_ProfilingRenderPostProcessing);
        Render(*cmd, data);
    }
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

void VkPostProcessRenderPass::Render(CommandBuffer& cmd, RenderingData& data) {
    const Camera* camera = data.cameraData.camera.get();
    // The editor's scene view gets no effects; Execute still submits and returns the buffer.
    if (camera && camera->cameraType() == CameraType::SceneView) return;
    const std::vector<ProfileId> plan = Plan();
    auto runs = [&](ProfileId id) { return std::find(plan.begin(), plan.end(), id) != plan.end(); };
    // Mended: the composite's keywords follow this frame's effects (they used to stay on for good).
    const Ref<Material>& vkuber = m_MaterialLibrary->vkuber;
    // Chromatic aberration, grain and ACES all draw with pass 0 of this one material, so its
    // keywords are what tell the shader which of them to apply.
    SetKeyword(vkuber, "_CHROMATIC_ABERRATION", runs(ProfileId::Chromatic));
    SetKeyword(vkuber, "_FILM_GRAIN", runs(ProfileId::FilmGrain));
    SetKeyword(vkuber, "_TONEMAP_ACES", runs(ProfileId::ACES));
    for (ProfileId id : plan) {
        ProfilingScope scope(&cmd, Sampler(id));
        switch (id) {
            case ProfileId::RadialBlur: SetupRadialBlur(cmd, data); break;
            case ProfileId::Chromatic: SetupChromatic(cmd, data); break;
            case ProfileId::FilmGrain: SetupGrain(cmd, data); break;
            case ProfileId::BokehDepthOfField: DoBokehDepthOfField(cmd, data); break;
            case ProfileId::Bloom: SetUpBloom(cmd, data); break;
            case ProfileId::ACES: SetUpACES(cmd, data); break;
        }
    }
}

// Binds the source under _SourceTex as well as handing it to the blit. The binding is global and
// lasts until the next call here; the plain cmd.Blit copies back to the source do not go through
// this method and leave it unchanged.
void VkPostProcessRenderPass::Blit(CommandBuffer& cmd, const RenderTargetIdentifier& source,
                                   const RenderTargetIdentifier& destination, const Ref<Material>& material, int passIndex) {
    cmd.SetGlobalTexture(ShaderConstants::sourceTex, source);
    cmd.Blit(source, destination, material, passIndex);
}

void VkPostProcessRenderPass::CleanUp() {
    if (m_MaterialLibrary) m_MaterialLibrary->Cleanup();
}

void VkPostProcessRenderPass::SetupRadialBlur(CommandBuffer& cmd, RenderingData& data) {
    const VkRadialBlur& c = *m_RadialBlur;
    RenderTextureDescriptor desc = data.cameraData.cameraTargetDescriptor;
    // Integer division drops the remainder: 1080 lines with a downSample of 4 become 270. Both
    // temporary targets get this reduced size, so the copy back to the source enlarges the
    // picture.
    desc.width /= c.downSample.value();
    desc.height /= c.downSample.value();
    desc.depthBufferBits = 0;
    const Ref<Material>& m = m_MaterialLibrary->radialBlur;
    if (m) {
        m->SetFloat("_SkipIterations", float(c.skipIterations.value()));
        m->SetVector("_Origin", {c.origin.value().x, c.origin.value().y, 0, 0});
        // The component's values are scaled to the shader's range: an intensity of 0.35 is sent as
        // 0.455, and a blur of 1 as 0.03.
        m->SetFloat("_Intensity", c.intensity.value() * 1.3f);
        m->SetFloat("_Blur", c.blur.value() * 0.03f);
        m->SetFloat("_RadialScale", 80);  // fixed: the component's RadialScale is not read
        m->SetFloat("_RadialDistortion", c.RadialDistortion.value());
        // The keyword is switched both ways because the material is kept between frames and would
        // otherwise stay black and white after the mode changed.
        if (c.mode.value() == ColorMode::BlackWhite) {
            m->EnableKeyword("_BLACK_WHITE");
            m->SetVector("_Contrast", {c.gradationProp.value().x, c.gradationProp.value().y, 0, 0});
        } else {
            m->DisableKeyword("_BLACK_WHITE");
        }
        SetKeyword(m, "_RADIAL_BLUR_DISTANCE", c.enabledDistance.value());
    }
    cmd.GetTemporaryRT(ShaderConstants::_RadialBlurTex, desc, FilterMode::Bilinear);
    cmd.GetTemporaryRT(ShaderConstants::_TempTarget, desc, FilterMode::Bilinear);
    // Pass 0 prepares _RadialBlurTex and pass 1 draws the result into _TempTarget, both from the
    // camera's picture. The first target has to stay allocated until pass 1 has been recorded.
    Blit(cmd, m_Source, Rt(ShaderConstants::_RadialBlurTex), m, 0);
    Blit(cmd, m_Source, Rt(ShaderConstants::_TempTarget), m, 1);
    cmd.Blit(Rt(ShaderConstants::_TempTarget), m_Source);
    cmd.ReleaseTemporaryRT(ShaderConstants::_RadialBlurTex);
    cmd.ReleaseTemporaryRT(ShaderConstants::_TempTarget);
}

// Runs one material pass over the source and puts the result back in its place. The detour is
// needed because a draw cannot dependably read the target it is writing. _TempTarget is released
// at the end, so the next effect can ask for it again with another size or format.
void VkPostProcessRenderPass::BlitThroughTemp(CommandBuffer& cmd, const RenderTextureDescriptor& desc,
                                              const Ref<Material>& material, int passIndex) {
    cmd.GetTemporaryRT(ShaderConstants::_TempTarget, desc, FilterMode::Bilinear);
    Blit(cmd, m_Source, Rt(ShaderConstants::_TempTarget), material, passIndex);
    cmd.Blit(Rt(ShaderConstants::_TempTarget), m_Source);
    cmd.ReleaseTemporaryRT(ShaderConstants::_TempTarget);
}

void VkPostProcessRenderPass::SetupChromatic(CommandBuffer& cmd, RenderingData& data) {
    const Ref<Material>& m = m_MaterialLibrary->vkuber;
    if (m) {
        m->EnableKeyword("_CHROMATIC_ABERRATION");
        // An intensity of 0.2 becomes a shift of 0.01.
        m->SetFloat("_ChromaAmount", m_ChromaticAberration->intensity.value() * 0.05f);
    }
    RenderTextureDescriptor desc = data.cameraData.cameraTargetDescriptor;
    desc.depthBufferBits = 0;
    BlitThroughTemp(cmd, desc, m, 0);
}

// Sets the grain texture and tiling for the camera's pixel size, then draws through the shared
// composite material. Without the data asset the grain values already on the material are left as
// they are.
void VkPostProcessRenderPass::SetupGrain(CommandBuffer& cmd, RenderingData& data) {
    const Ref<Material>& m = m_MaterialLibrary->vkuber;
    if (m_FilmGrain->IsActive()) SetKeyword(m, "_FILM_GRAIN", true);
    if (m_Data) VkPostProcessUtils::ConfigureFilmGrain(*m_Data, *m_FilmGrain, data.cameraData, m);
    if (!m_ChromaticAberration->IsActive()) SetKeyword(m, "_CHROMATIC_ABERRATION", false);
    RenderTextureDescriptor desc = data.cameraData.cameraTargetDescriptor;
    desc.depthBufferBits = 0;
    BlitThroughTemp(cmd, desc, m, 0);
}

void VkPostProcessRenderPass::DoBokehDepthOfField(CommandBuffer& cmd, RenderingData& data) {
    const DepthOfField& c = *m_DepthOfField;
    const RenderTextureDescriptor& full = data.cameraData.cameraTargetDescriptor;
    // Mended: the integer aperture is at least 1 (apertures run from 1, so this only guards).
    const int d = std::max(1, int(c.aperture.value()));
    const int wh = full.width / d, hh = full.height / d;
    // Focal length is given in millimetres and the focus distance in metres, hence the division by
    // 1000. For 50 mm at f/5.6 focused at 10 m, F is 0.05 and A about 8.93, which makes maxCoC
    // about 0.045.
    const float F = c.focalLength.value() / 1000.0f;
    const float A = c.focalLength.value() / c.aperture.value();
    const float P = c.focusDistance.value();
    // Mended: focus at the focal length is no blur, not a division by zero.
    if (P == F || wh <= 0 || hh <= 0) return;
    const float maxCoC = (A * F) / (P - F);
    // Limits the blur to 14 lines of the full picture, or to 0.05 of its height when that is less.
    // The two meet at 280 lines; at 1080 the limit is about 0.013.
    const float maxRadius = std::min(0.05f, 14.0f / float(full.height));
    const float rcpAspect = 1.0f / (float(wh) / float(hh));
    cmd.SetGlobalVector(ShaderConstants::_CoCParams, {P, maxCoC, maxRadius, rcpAspect});
    const int hash = c.GetHashCode();
    // The kernel is rebuilt only when the component's hash changes. hashSet_ forces the first
    // build, since m_BokehHash alone cannot show that nothing has been built yet.
    if (!hashSet_ || hash != m_BokehHash) {
        m_BokehHash = hash;
        hashSet_ = true;
        PrepareBokehKernel();
    }
    cmd.SetGlobalVectorArray(ShaderConstants::_BokehKernel, m_BokehKernel);
    // No target has been requested before this point, so the early return above leaves nothing to
    // release.
    RenderTextureDescriptor low;
    low.width = wh;
    low.height = hh;
    low.msaaSamples = 1;
    low.colorFormat = GraphicsFormat::RGBA16F;
    low.depthBufferBits = 0;
    cmd.GetTemporaryRT(ShaderConstants::_PingTexture, low, FilterMode::Bilinear);
    cmd.GetTemporaryRT(ShaderConstants::_PongTexture, low, FilterMode::Bilinear);
    VkPostProcessUtils::SetSourceSize(cmd, low);
    const float fd = float(d);
    // Holds the scale down and the scale back up: a factor of 5 gives {0.2, 0.2, 5, 5}.
    cmd.SetGlobalVector(ShaderConstants::_DownSampleScaleFactor, {1.0f / fd, 1.0f / fd, fd, fd});
    const Ref<Material>& m = m_MaterialLibrary->bokehDepthOfField;
    // The picture goes from the source to ping, from ping to pong, and back to the source, where
    // the plain blit enlarges it to full size.
    Blit(cmd, m_Source, Rt(ShaderConstants::_PingTexture), m, 1);
    Blit(cmd, Rt(ShaderConstants::_PingTexture), Rt(ShaderConstants::_PongTexture), m, 2);
    cmd.Blit(Rt(ShaderConstants::_PongTexture), m_Source);
    cmd.ReleaseTemporaryRT(ShaderConstants::_PingTexture);
    cmd.ReleaseTemporaryRT(ShaderConstants::_PongTexture);
}

// Lays the sample points out in three rings of 7, 14 and 21, which makes the 42 entries of the
// array. Changing either constant changes that sum, so the array size has to follow.
void VkPostProcessRenderPass::PrepareBokehKernel() {
    constexpr int kRings = 4;
    constexpr int kPointsPerRing = 7;
    if (m_BokehKernel.size() != 42) m_BokehKernel.assign(42, Vector4{0, 0, 0, 0});
    const DepthOfField& c = *m_DepthOfField;
    const float n = float(c.bladeCount.value());
    const float curvature = 1.0f - c.bladeCurvature.value();
    const float rotation = c.bladeRotation.value() * 0.017453292f;
    const float pi = 3.14159265f, twoPi = 6.28318531f;
    int idx = 0;
    for (int ring = 1; ring < kRings; ++ring) {
        const float bias = 1.0f / float(kPointsPerRing);
        // The bias of 1/7 pushes the inner rings outwards while the last stays at exactly 1: the
        // radii are about 0.364, 0.682 and 1.
        const float radius = (float(ring) + bias) / (float(kRings - 1) + bias);
        const int points = ring * kPointsPerRing;
        for (int p = 0; p < points; ++p) {
            const float phi = twoPi * float(p) / float(points);
            // Shapes the ring like an aperture with n straight blades. With six blades, phi 0 is
            // the middle of an edge, where nt/dt is about 0.866; at 30 degrees, a corner, it is 1.
            // The exponent blends towards a circle: a bladeCurvature of 1 makes it 0, so r equals
            // the radius for all angles.
            const float nt = std::cos(pi / n);
            const float dt = std::cos(phi - (twoPi / n) * std::floor((n * phi + pi) / twoPi));
            const float r = radius * std::pow(nt / dt, curvature);
            m_BokehKernel[size_t(idx++)] = {r * std::cos(phi - rotation), r * std::sin(phi - rotation), 0, 0};
        }
    }
    // Counts the builds, so it shows whether the cached kernel is being reused.
    ++kernelBuilds_;
}

// Builds a pyramid of ever smaller pictures, blends it back up from the smallest level, and
// composites the result over the source.
void VkPostProcessRenderPass::SetUpBloom(CommandBuffer& cmd, RenderingData& data) {
    const VkBloom& c = *m_Bloom;
    const RenderTextureDescriptor& full = data.cameraData.cameraTargetDescriptor;
    int tw = int(std::floor(float(full.width) / c.renderSizeScale.value()));
    int th = int(std::floor(float(full.height) / c.renderSizeScale.value()));
    const int maxSize = std::max(tw, th);
    // The level count follows the longer side: 960 gives log2 of about 9.9, less 1 and floored is
    // 8, and a skipIterations of 1 leaves 7. The clamp keeps at least one level for tiny targets
    // or large skips. k_MaxPyramidSize must not exceed 16, the length of the id tables.
    const int iterations = int(std::floor(std::log2(float(maxSize)) - 1.0f)) - c.skipIterations.value();
    const int m = std::clamp(iterations, 1, k_MaxPyramidSize);

    const Ref<Material>& mat = m_MaterialLibrary->bloom;
    if (mat) {
        // The threshold is converted to linear and sent along with its half. Scatter is squeezed
        // from 0..1 into 0.05..0.95, so 0.7 becomes 0.715 minus 0.035, that is 0.68.
        const float t = GammaToLinearSpace(c.threshold.value());
        const float scatter = 0.05f + (0.95f - 0.05f) * c.scatter.value();
        mat->SetVector(PropertyName(ShaderConstants::_Params), {scatter, c.intensity.value(), t, t * 0.5f});
        mat->SetColor(PropertyName(ShaderConstants::_Tint), ToLinear(c.tint.value()));
        SetKeyword(mat, "_BLOOM_HQ", c.highQualityFiltering.value());
        SetKeyword(mat, "_USE_RGBM", m_UseRGBM);
    }
    RenderTextureDescriptor desc = full;
    desc.width = tw;
    desc.height = th;
    desc.depthBufferBits = 0;
    desc.colorFormat = m_DefaultHDRFormat;
    const auto& down = ShaderConstants::_BloomMipDown;
    const auto& up = ShaderConstants::_BloomMipUp;
    cmd.GetTemporaryRT(down[0], desc, FilterMode::Bilinear);
    cmd.GetTemporaryRT(up[0], desc, FilterMode::Bilinear);
    Blit(cmd, m_Source, Rt(down[0]), mat, 0);
    int last = down[0];
    // Each level halves the last, never below 1: 960x540, 480x270, 240x135. Two blits make a
    // level, and up[i] serves as the scratch target between them; its content is overwritten on
    // the way back up.
    for (int i = 1; i < m; ++i) {
        tw = std::max(1, tw >> 1);
        th = std::max(1, th >> 1);
        desc.width = tw;
        desc.height = th;
        cmd.GetTemporaryRT(down[size_t(i)], desc, FilterMode::Bilinear);
        cmd.GetTemporaryRT(up[size_t(i)], desc, FilterMode::Bilinear);
        Blit(cmd, Rt(last), Rt(up[size_t(i)]), mat, 1);
        Blit(cmd, Rt(up[size_t(i)]), Rt(down[size_t(i)]), mat, 2);
        last = down[size_t(i)];
    }
    // Walks from the second smallest level to the largest. With three levels, step 1 combines
    // down[1] with down[2] into up[1], and step 0 combines down[0] with up[1] into up[0]. The
    // smallest level starts from its down target because its up target holds only scratch data.
    for (int i = m - 2; i >= 0; --i) {
        const int lowMip = i == m - 2 ? down[size_t(m - 1)] : up[size_t(i + 1)];
        cmd.SetGlobalTexture(ShaderConstants::_SourceTexLowMip, Rt(lowMip));
        Blit(cmd, Rt(down[size_t(i)]), Rt(up[size_t(i)]), mat, 3);
    }
    RenderTextureDescriptor comp = full;
    comp.depthBufferBits = 0;
    comp.useMipMap = false;
    cmd.GetTemporaryRT(ShaderConstants::_TempTarget, comp, FilterMode::Bilinear);
    // The composite runs at the camera's full size and goes through a temporary, as it reads the
    // source that it finally replaces.
    Blit(cmd, m_Source, Rt(ShaderConstants::_TempTarget), mat, 4);
    cmd.Blit(Rt(ShaderConstants::_TempTarget), m_Source);
    // Must cover the same m levels as were requested above, both chains, level 0 included.
    for (int i = 0; i < m; ++i) {
        cmd.ReleaseTemporaryRT(down[size_t(i)]);
        cmd.ReleaseTemporaryRT(up[size_t(i)]);
    }
    cmd.ReleaseTemporaryRT(ShaderConstants::_TempTarget);
}

void VkPostProcessRenderPass::SetUpACES(CommandBuffer& cmd, RenderingData& data) {
    const ACES& c = *m_Aces;
    const Ref<Material>& m = m_MaterialLibrary->vkuber;
    if (m) {
        m->EnableKeyword("_TONEMAP_ACES");
        m->SetFloat("_postExposure", c.PostExposure.value());
        m->SetFloat("_FilmSlope", c.slope.value());
        m->SetFloat("_FilmToe", c.toe.value());
        m->SetFloat("_FilmShoulder", c.shoulder.value());
        m->SetFloat("_FilmBlackClip", c.blackClip.value());
        m->SetFloat("_FilmWhiteClip", c.whiteClip.value());
    }
    // Built from a fresh descriptor instead of a copy of the camera's: only the size is taken
    // over, and the format is the platform's default HDR one.
    RenderTextureDescriptor desc;
    desc.width = data.cameraData.cameraTargetDescriptor.width;
    desc.height = data.cameraData.cameraTargetDescriptor.height;
    desc.depthBufferBits = 0;
    desc.colorFormat = SystemInfo::GetDefaultHDRFormat();
    BlitThroughTemp(cmd, desc, m, 0);
}

// ---- the feature ----

// The table is going (or the feature never reached it): its materials go with it.
VkPostProcessRenderFeature::~VkPostProcessRenderFeature() = default;

// Materials must be destroyed before the passes are dropped, since the passes hold the only handle
// through which CleanUp reaches them.
void VkPostProcessRenderFeature::TearDown() {
    // Mended: the passes' materials go with the feature.
    for (auto& p : m_Passes) p->CleanUp();
    m_Passes.clear();
}

void VkPostProcessRenderFeature::Create() {
    // An empty event list leaves any earlier passes in place; AddRenderPasses then returns early
    // and does not queue them.
    if (PassEvents.empty()) return;
    // Mended: the old passes' materials are destroyed when the passes are rebuilt.
    for (auto& p : m_Passes) p->CleanUp();
    m_Passes.clear();
    for (RenderPassEvent e : PassEvents) {
        auto pass = std::make_unique<VkPostProcessRenderPass>(m_Data, e);
        // One event means one pass for the whole stack; with two, such as 550 and 600, Plan shares
        // the effects out between them.
        pass->SinglePostPass = PassEvents.size() == 1;
        m_Passes.push_back(std::move(pass));
    }
}

void VkPostProcessRenderFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData& /*data*/) {
    if (PassEvents.empty() || !m_Data || !renderer.m_UsePost) return;
    // The stack the passes read, blended for this camera.
    VolumeManager::Instance().Update();
    for (auto& p : m_Passes) {
        // The source is set again on each call, since it belongs to the renderer being set up. The
        // renderer gets a bare pointer while m_Passes keeps ownership, so the passes have to
        // outlive their execution.
        p->m_Source = renderer.cameraColorTarget();
        p->m_Destination = RenderTargetIdentifier::CameraTarget();
        renderer.EnqueuePass(p.get());
    }
}

// ---- drivers ----

void VkRadialBlurValue::Start() {
    volume = GetComponent<Volume>();
    if (!volume) return;
    Ref<VkRadialBlur> c;
    if (!volume->profile()->TryGet(&c)) return;
    radialBlur = c;
    skipIterations = c->skipIterations.value();
    origin = c->origin.value();
    downSample = c->downSample.value();
    intensity = c->intensity.value();
    blur = c->blur.value();
    enabledDistance = c->enabledDistance.value();
}

// Writes the six fields on each call, so a change made directly on the component lasts only until
// the next Update; change the driver's fields instead. The component's other parameters are left
// alone.
void VkRadialBlurValue::Update() {
    VkRadialBlur* c = radialBlur.get();
    if (!c) return;
    c->skipIterations.SetValue(skipIterations);
    c->origin.SetValue(origin);
    c->downSample.SetValue(downSample);
    c->intensity.SetValue(intensity);
    c->blur.SetValue(blur);
    c->enabledDistance.SetValue(enabledDistance);
}

// Takes over the profile's intensity before Update starts writing it, in the same way as the
// radial blur driver.
void ChromaticAberrationValue::Start() {
    volume = GetComponent<Volume>();
    if (!volume) return;
    Ref<ChromaticAberration> c;
    if (!volume->profile()->TryGet(&c)) return;
    chromaticAberration = c;
    intensity = c->intensity.value();
}

void ChromaticAberrationValue::Update() {
    if (ChromaticAberration* c = chromaticAberration.get()) c->intensity.SetValue(intensity);
}

}  // namespace angler
