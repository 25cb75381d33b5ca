// Tests of the post-process stack: the dispatch by pass count and event, activity, the HDR format
// choice, the id tables, the utilities (dithering wrap, grain, source size), the drivers, each
// effect's command list and values, the bloom pyramid sizes, the bokeh kernel and its rebuild, the
// composite keywords across frames (mended), material clean-up on rebuild (mended), and a few
// pixels through the sample shaders.
#include "render/VkPostProcess.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/GraphicsCaps.h"
#include "engine/render/tests/RenderTestSupport.h"
#include "render/VkPostProcessShaders.h"
#include "render/tests/RenderFeatureTestSupport.h"

namespace angler {
namespace {

using namespace engine;
using test::RenderFeatureTest;

// Builds a small scene with a forward renderer, a camera and a global volume, renders frames
// through the post-process feature, and checks what came out. Build makes the scene, and a test
// that uses it then adds effects to the volume's shared profile and calls Frame. Most checks read
// the commands recorded under the pass tag, through Stack or Scopes, while others look at material
// values, keywords or back-buffer pixels. Some tests need no scene and call the utilities,
// components or material library directly. The Ref members hold the scene of the latest Build, so
// a test that loops over cases replaces them.
class VkPostProcessTest : public RenderFeatureTest {
protected:
    // A forward renderer with the stack at `events`, a camera with its pipeline data, a global volume.
    void Build(std::vector<int> events, bool usePost = true) {
        data = VkPostProcessShaders::MakeData();
        feature = Object::Create<VkPostProcessRenderFeature>();
        // The order of the events is the order of the passes: later tests take m_Passes[0] for the
        // first event and m_Passes.back() for the last.
        for (int e : events) feature->PassEvents.push_back(RenderPassEvent(e));
        feature->m_Data = data;
        Ref<ForwardRendererData> rd = Object::Create<ForwardRendererData>();
        rd->rendererFeatures = {feature};
        asset = MakeAsset(rd);
        asset->SetUsePost(usePost);
        camera = MakeCamera();
        camera->gameObject()->AddComponent<AdditionalCameraData>();
        volume = GameObject::Create("Volume")->AddComponent<Volume>();
        volume->sharedProfile = Object::Create<VolumeProfile>();
    }
    // Every effect active.
    void AllActive() {
        // Effects go into the shared profile, so Build has to run first. Depth of field is
        // switched on by its mode, ACES by its exposure and the other four by an intensity above
        // zero.
        Ref<VolumeProfile> p = volume->sharedProfile;
        p->Add<VkRadialBlur>()->intensity.Override(0.5f);
        p->Add<ChromaticAberration>()->intensity.Override(0.4f);
        p->Add<FilmGrain>()->intensity.Override(0.5f);
        p->Add<DepthOfField>()->mode.Override(DepthOfFieldMode::Bokeh);
        p->Add<VkBloom>()->intensity.Override(1);
        p->Add<ACES>()->PostExposure.Override(1);
    }
    template <class T>
    Ref<T> Get() {
        // c starts out empty and the result of TryGet is dropped, so a caller that dereferences
        // the return value must have added that component before.
        Ref<T> c;
        volume->sharedProfile->TryGet(&c);
        return c;
    }
    // The effect scopes each pass ran, "event:Name".
    static std::vector<std::string> Scopes(const ScriptableRenderContext& ctx) {
        // EndSample is left out, so the list gives the order in which scopes were opened but not
        // how they nest. The pass tag is itself a scope and shows up once for each pass that ran.
        std::vector<std::string> out;
        for (const auto& c : Commands(ctx, VkPostProcessRenderPass::k_RenderPostProcessingTag))
            if (c.kind == CommandKind::BeginSample) out.push_back(c.text);
        return out;
    }
    // Commands keep their recorded order, with index 0 being the BeginSample of the tag, so a test
    // may pick out one command by its position.
    std::vector<RenderCommand> Stack(const ScriptableRenderContext& ctx) {
        return Commands(ctx, VkPostProcessRenderPass::k_RenderPostProcessingTag);
    }
    Ref<VkPostProcessData> data;
    Ref<VkPostProcessRenderFeature> feature;
    Ref<RenderPipelineAsset> asset;
    Ref<Camera> camera;
    Ref<Volume> volume;
};

// The same six active effects are rendered under different event lists, so a difference in scopes
// comes from the dispatch, the camera type or the asset's post switch.
TEST_F(VkPostProcessTest, DispatchByPassCountAndEvent) {
    const std::string tag = VkPostProcessRenderPass::k_RenderPostProcessingTag;
    struct Case {
        const char* name;
        std::vector<int> events;
        bool usePost;
        bool sceneView;
        // An empty list means that no pass recorded anything, while a lone tag means that a pass
        // ran and skipped its effects.
        std::vector<std::string> scopes;
    };
    const Case cases[] = {
        {"[250]: one pass, every effect, bloom and ACES last", {250}, true, false,
         {tag, "RadialBlur", "Chromatic", "FilmGrain", "BokehDepthOfField", "Bloom", "ACES"}},
        {"[250] without m_UsePost: no pass", {250}, false, false, {}},
        {"[300, 550]: the four, then bloom alone; no ACES", {300, 550}, true, false,
         {tag, "RadialBlur", "Chromatic", "FilmGrain", "BokehDepthOfField", tag, "Bloom"}},
        {"[550] alone: a single pass off 250 does nothing", {550}, true, false, {tag}},
        {"scene-view camera: nothing", {250}, true, true, {tag}},
        {"no events: nothing", {}, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is set up once per test and not per loop round, so the state shared by the
        // process is reset by hand before the next scene is built.
        Player::Reset();
        engine::ResetForTests();
        ResetRenderForTests();
        Screen::SetResolution(64, 36);
        // Scopes are read from the recorded commands, so no pixels have to be drawn.
        RenderPipelineManager::SetDrawing(false);
        Build(c.events, c.usePost);
        AllActive();
        // The camera is made by Build, so its type can only be changed after that call.
        if (c.sceneView) camera->SetCameraType(CameraType::SceneView);
        const ScriptableRenderContext& ctx = Frame();
        EXPECT_EQ(Scopes(ctx), c.scopes);
        // Temporary targets and command buffers have to be back in their pools after the frame,
        // also in the cases where the pass skips its effects.
        EXPECT_EQ(RenderTargetPool::Instance().heldCount(), 0);
        EXPECT_EQ(CommandBufferPool::OutstandingCount(), 0);
        if (!c.events.empty()) {
            // ASSERT stops the test here on a wrong count, before [0] and back() index into the
            // list. The case without events is kept out because its list would be empty.
            ASSERT_EQ(feature->m_Passes.size(), c.events.size());
            // The flag follows the number of events and not their values: {550} sets it as {250}
            // does, which is why bloom runs at 550 only when 300 is there too.
            EXPECT_EQ(feature->m_Passes[0]->SinglePostPass, c.events.size() == 1);
            EXPECT_EQ(int(feature->m_Passes.back()->renderPassEvent), c.events.back());
        }
    }
}

// Components are made on their own here, without a volume, so these are their constructed defaults
// and IsActive is seen to follow the values set by hand.
TEST_F(VkPostProcessTest, ActivityRulesAndDefaults) {
    VkBloom bloom;
    bloom.enabled.SetValue(true);
    EXPECT_FALSE(bloom.IsActive());  // intensity 0 (its default) even with enabled on
    bloom.intensity.SetValue(0.1f);
    EXPECT_TRUE(bloom.IsActive());
    ACES aces;
    EXPECT_FALSE(aces.IsActive());
    // PixelsThroughTheSampleShaders writes the same curve constants out as literals, so a changed
    // default shows up there as well.
    EXPECT_EQ(aces.slope.value(), 2.51f);
    EXPECT_EQ(aces.whiteClip.value(), 0.14f);
    aces.PostExposure.SetValue(0.5f);
    EXPECT_TRUE(aces.IsActive());
    VkRadialBlur rb;
    EXPECT_FALSE(rb.IsActive());
    EXPECT_TRUE(rb.origin.overrideState);
    EXPECT_FALSE(rb.origin.interpolates());
    EXPECT_TRUE(rb.gradationProp.overrideState);
    EXPECT_EQ(rb.skipIterations.value(), 5);
    EXPECT_EQ(bloom.renderSizeScale.value(), 2);
    rb.intensity.SetValue(0.01f);
    EXPECT_TRUE(rb.IsActive());
    EXPECT_FALSE(rb.IsTileCompatible() || bloom.IsTileCompatible() || aces.IsTileCompatible());
    // Pinning the numbers makes the test fail when an enumerator is inserted ahead of these.
    EXPECT_EQ(int(ColorMode::BlackWhite), 1);
    EXPECT_EQ(int(ProfileId::ACES), 5);
}

// Covers three things fixed at construction: the HDR format of a pass, the names behind the id
// tables, and which materials the library makes from its shaders.
TEST_F(VkPostProcessTest, HdrFormatChoiceIdNamesAndMaterials) {
    struct Case {
        bool packedSupported;
        ColorSpace space;
        GraphicsFormat format;
        bool rgbm;
    };
    // With the packed format supported the color space makes no difference. Without it, linear
    // falls back to SRGB8 and gamma to RGBA8, and both need RGBM encoding.
    const Case cases[] = {{true, ColorSpace::Linear, GraphicsFormat::B10G11R11, false},
                          {true, ColorSpace::Gamma, GraphicsFormat::B10G11R11, false},
                          {false, ColorSpace::Linear, GraphicsFormat::SRGB8, true},
                          {false, ColorSpace::Gamma, GraphicsFormat::RGBA8, true}};
    Ref<VkPostProcessData> d = VkPostProcessShaders::MakeData();
    for (const Case& c : cases) {
        ResetGraphicsCapsForTests();
        // Support and color space must be in place before the pass is constructed, since
        // m_DefaultHDRFormat and m_UseRGBM are read straight after the constructor.
        SystemInfo::SetFormatSupport(GraphicsFormat::B10G11R11, c.packedSupported);
        SetActiveColorSpace(c.space);
        VkPostProcessRenderPass pass(d, RenderPassEvent(250));
        EXPECT_EQ(pass.m_DefaultHDRFormat, c.format);
        EXPECT_EQ(pass.m_UseRGBM, c.rgbm);
        // This pass is a local that belongs to no feature, so the loop has to clean it up itself.
        pass.CleanUp();
    }
    // Entry 0 of the up table breaks the numbering and is named _BloomTex, while entry 15 carries
    // its index. The down table is numbered from 0.
    EXPECT_EQ(PropertyName(ShaderConstants::_BloomMipUp[0]), "_BloomTex");
    EXPECT_EQ(PropertyName(ShaderConstants::_BloomMipUp[15]), "_BloomMipUp15");
    EXPECT_EQ(PropertyName(ShaderConstants::_BloomMipDown[0]), "_BloomMipDown0");
    EXPECT_EQ(PropertyName(ShaderConstants::sourceTex), "_SourceTex");
    EXPECT_EQ(PropertyName(ShaderConstants::_CoCParams), "_CoCParams");
    EXPECT_EQ(PropertyName(VkPostProcessUtils::ShaderConstants::_Grain_TilingParams), "_Grain_TilingParams");
    // Materials from shaders; none for an unsupported or missing one.
    d->shaders.bloom->SetSupported(false);
    // The shaders are spoiled only now, after the loop, so the passes above were built from
    // complete data.
    d->shaders.blit = {};
    MaterialLibrary lib(d.get());
    EXPECT_FALSE(lib.bloom);
    EXPECT_FALSE(lib.blit);
    ASSERT_TRUE(lib.vkuber);
    EXPECT_EQ(lib.vkuber->shaderName(), "Hidden/Vkuber");
    // A second Ref tells destruction from a mere release: it still points at the material, but
    // tests false once Cleanup has destroyed the object.
    Ref<Material> kept = lib.vkuber;
    lib.Cleanup();
    EXPECT_FALSE(kept);
}

// Calls the utilities with hand-made textures of known size, so that the tiling values can be
// worked out as target size divided by texture size.
TEST_F(VkPostProcessTest, DitheringWrapGrainParametersAndSourceSize) {
    Ref<VkPostProcessData> d = Object::Create<VkPostProcessData>();
    Ref<Material> m = Object::Create<Material>("m");
    // With an empty noise list the index 5 comes back as 0 and the material is not touched, so
    // there is no modulo by a zero count.
    EXPECT_EQ(VkPostProcessUtils::ConfigureDithering(*d, 5, 100, 100, m), 0);
    EXPECT_FALSE(m->HasProperty("_Dithering_Params"));
    for (int i = 0; i < 3; ++i) d->textures.blueNoise16LTex.push_back(Object::Create<Texture2D>(16, 16));
    // The argument is the last index used and the result is the one now bound: with three
    // textures, 2 goes to 3 and wraps to 0.
    EXPECT_EQ(VkPostProcessUtils::ConfigureDithering(*d, 2, 160, 80, m), 0);  // wraps
    EXPECT_EQ(m->GetTexture("_BlueNoise_Texture").get(), d->textures.blueNoise16LTex[0].get());
    EXPECT_EQ(VkPostProcessUtils::ConfigureDithering(*d, 0, 160, 80, m), 1);
    Vector4 p = m->GetVector("_Dithering_Params");
    // 160 / 16 = 10 tiles across and 80 / 16 = 5 down. The offsets in z and w are only held to the
    // range 0 to 1.
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 5);
    EXPECT_TRUE(p.z >= 0 && p.z <= 1 && p.w >= 0 && p.w <= 1);

    FilmGrain g;
    g.intensity.SetValue(0.3f);
    g.response.SetValue(0.6f);
    // Without a texture there is no size to divide by, so the tiling stays 0 while the intensity
    // and response are still written.
    VkPostProcessUtils::ConfigureFilmGrain(*d, g, 64, 32, m);  // no grain textures at all
    EXPECT_FLOAT_EQ(m->GetVector("_Grain_Params").x, 1.2f);     // intensity x 4
    EXPECT_FLOAT_EQ(m->GetVector("_Grain_Params").y, 0.6f);
    EXPECT_EQ(m->GetVector("_Grain_TilingParams").x, 0);
    EXPECT_FALSE(m->GetTexture("_Grain_Texture"));
    // Entry i is 8 * (i + 1) wide, so picking a wrong entry would change the tiling as well as the
    // texture.
    for (int i = 0; i < 10; ++i) d->textures.filmGrainTex.push_back(Object::Create<Texture2D>(8 * (i + 1), 8));
    g.type.SetValue(FilmGrainLookup::Medium1);  // entry 2
    VkPostProcessUtils::ConfigureFilmGrain(*d, g, 48, 32, m);
    EXPECT_EQ(m->GetTexture("_Grain_Texture").get(), d->textures.filmGrainTex[2].get());
    // Entry 2 is 24 by 8, so a 48 by 32 target gives 48 / 24 = 2 and 32 / 8 = 4.
    EXPECT_EQ(m->GetVector("_Grain_TilingParams").x, 2);
    EXPECT_EQ(m->GetVector("_Grain_TilingParams").y, 4);
    Ref<Texture2D> custom = Object::Create<Texture2D>(4, 4);
    g.type.SetValue(FilmGrainLookup::Custom);
    g.texture.SetValue(custom);
    VkPostProcessUtils::ConfigureFilmGrain(*d, g, 48, 32, m);
    EXPECT_EQ(m->GetTexture("_Grain_Texture").get(), custom.get());
    // The custom texture is 4 wide and replaces the table entry: 48 / 4 = 12.
    EXPECT_EQ(m->GetVector("_Grain_TilingParams").x, 12);

    RenderTextureDescriptor desc;
    desc.width = 200;
    desc.height = 100;
    // The scale is set before both rounds, so the first round shows that it is ignored unless the
    // descriptor asks for dynamic scaling.
    ScalableBufferManager::ResizeBuffers(0.5f, 0.25f);
    for (bool dynamic : {false, true}) {
        desc.useDynamicScale = dynamic;
        CommandBuffer cmd;
        VkPostProcessUtils::SetSourceSize(cmd, desc);
        ASSERT_EQ(cmd.size(), 1u);
        const RenderCommand& c = cmd.commands()[0];
        EXPECT_EQ(PropertyName(c.nameId), "_SourceSize");
        // With scaling, 200 * 0.5 = 100 and 100 * 0.25 = 25. The last two parts are the
        // reciprocals of the first two, 1 / 100 and 1 / 25.
        const Vector4 want = dynamic ? Vector4{100, 25, 0.01f, 0.04f} : Vector4{200, 100, 0.005f, 0.01f};
        EXPECT_FLOAT_EQ(c.vector.x, want.x);
        EXPECT_FLOAT_EQ(c.vector.y, want.y);
        EXPECT_FLOAT_EQ(c.vector.z, want.z);
        EXPECT_FLOAT_EQ(c.vector.w, want.w);
    }
}

// A driver copies its start values from the volume's component once, then its own fields win and
// are written to the component on each step.
TEST_F(VkPostProcessTest, DriversWriteTheirFieldsBackEveryFrame) {
    Build({250});
    volume->sharedProfile->Add<VkRadialBlur>()->downSample.Override(3);
    volume->sharedProfile->Add<ChromaticAberration>()->intensity.Override(0.2f);
    Ref<VkRadialBlurValue> rb = volume->gameObject()->AddComponent<VkRadialBlurValue>();
    Ref<ChromaticAberrationValue> ca = volume->gameObject()->AddComponent<ChromaticAberrationValue>();
    // The drivers find their volume and component during this first step, so their fields are not
    // looked at before it.
    player().Step(1.0 / 30);
    ASSERT_TRUE(rb->radialBlur);
    EXPECT_EQ(rb->volume.get(), volume.get());
    EXPECT_EQ(rb->downSample, 3);  // copied from the component at start
    EXPECT_FLOAT_EQ(ca->intensity, 0.2f);
    Ref<VkRadialBlur> own;
    // Writing to the per-object profile keeps one object's animation from changing other volumes
    // that share the profile.
    ASSERT_TRUE(volume->profile()->TryGet(&own));  // the per-object profile, not the shared one
    EXPECT_EQ(own.get(), rb->radialBlur.get());
    for (int frame = 1; frame <= 3; ++frame) {
        // The fields change before the step and the component is read after it, so a value that
        // reached the component only at start would fail in the first round.
        rb->intensity = 0.1f * float(frame);
        rb->origin = {0.25f, 0.75f};
        rb->enabledDistance = frame % 2 == 1;
        ca->intensity = 0.3f * float(frame);
        player().Step(1.0 / 30);
        EXPECT_FLOAT_EQ(own->intensity.value(), 0.1f * float(frame));
        EXPECT_EQ(own->origin.value().x, 0.25f);
        EXPECT_EQ(own->enabledDistance.value(), frame % 2 == 1);
        EXPECT_FLOAT_EQ(ca->chromaticAberration->intensity.value(), std::min(1.0f, 0.3f * float(frame)));
        Ref<VkRadialBlur> shared = Get<VkRadialBlur>();
        // Only downSample was overridden in the shared profile, so its intensity is still the
        // default 0, whatever the driver wrote.
        EXPECT_EQ(shared->intensity.value(), 0);  // the shared profile is left alone
    }
    // Without a volume, or without the component: nothing, every frame.
    Ref<GameObject> bare = GameObject::Create("Bare");
    // The first object has no volume at all and the second has one without the chromatic
    // component, so the two lookups fail at different points.
    Ref<VkRadialBlurValue> none = bare->AddComponent<VkRadialBlurValue>();
    Ref<Volume> empty = GameObject::Create("Empty")->AddComponent<Volume>();
    Ref<ChromaticAberrationValue> none2 = empty->gameObject()->AddComponent<ChromaticAberrationValue>();
    // The first step covers the start with nothing found, the second an update that follows such a
    // start.
    for (int i = 0; i < 2; ++i) player().Step(1.0 / 30);
    EXPECT_FALSE(none->volume);
    EXPECT_FALSE(none->radialBlur);
    EXPECT_TRUE(none2->volume);
    EXPECT_FALSE(none2->chromaticAberration);
    EXPECT_EQ(none->intensity, 0.5f);
}

// Pins the whole command list for three effects in one pass. A changed order, an extra blit or a
// target that is not released shows up as a difference in the list.
TEST_F(VkPostProcessTest, RadialBlurChromaticAndAcesListsAndValues) {
    Screen::SetResolution(1000, 500);
    RenderPipelineManager::SetDrawing(false);
    Build({250});
    Ref<VkRadialBlur> rb = volume->sharedProfile->Add<VkRadialBlur>();
    rb->intensity.Override(0.5f);
    // The down-sampled size is cut to whole pixels: 1000 / 3 gives 333 and 500 / 3 gives 166.
    rb->downSample.Override(3);
    rb->blur.Override(0.5f);
    rb->RadialScale.Override(30);
    rb->mode.Override(ColorMode::BlackWhite);
    rb->gradationProp.Override({0.2f, 0.8f});
    volume->sharedProfile->Add<ChromaticAberration>()->intensity.Override(0.4f);
    volume->sharedProfile->Add<ACES>()->PostExposure.Override(1.5f);
    const ScriptableRenderContext& ctx = Frame();
    const std::string src = "_CameraColorTexture";
    // A target can't be read and written in one draw, so an effect draws into _TempTarget and
    // copies back. Each effect releases that name before the next one takes it, which lets its
    // size go from 333x166 to 1000x500.
    const std::vector<std::string> expected{
        "BeginSample", "BeginSample",
        "GetTemporaryRT _RadialBlurTex 333x166", "GetTemporaryRT _TempTarget 333x166",
        "SetGlobalTexture _SourceTex=" + src, "Blit " + src + "->_RadialBlurTex pass 0",
        "SetGlobalTexture _SourceTex=" + src, "Blit " + src + "->_TempTarget pass 1",
        "Blit _TempTarget->" + src + " copy", "ReleaseTemporaryRT _RadialBlurTex", "ReleaseTemporaryRT _TempTarget",
        "EndSample", "BeginSample",
        "GetTemporaryRT _TempTarget 1000x500", "SetGlobalTexture _SourceTex=" + src,
        "Blit " + src + "->_TempTarget pass 0", "Blit _TempTarget->" + src + " copy", "ReleaseTemporaryRT _TempTarget",
        "EndSample", "BeginSample",
        "GetTemporaryRT _TempTarget 1000x500", "SetGlobalTexture _SourceTex=" + src,
        "Blit " + src + "->_TempTarget pass 0", "Blit _TempTarget->" + src + " copy", "ReleaseTemporaryRT _TempTarget",
        "EndSample", "EndSample"};
    EXPECT_EQ(Describe(Stack(ctx)), expected);
    const VkPostProcessRenderPass& pass = *feature->m_Passes[0];
    const Ref<Material>& m = pass.m_MaterialLibrary->radialBlur;
    // The volume values are scaled on their way to the material: 0.5 * 1.3 = 0.65, and for the
    // blur 0.5 * 0.03 = 0.015.
    EXPECT_FLOAT_EQ(m->GetFloat("_Intensity"), 0.65f);  // x 1.3
    EXPECT_FLOAT_EQ(m->GetFloat("_Blur"), 0.015f);      // x 0.03
    // The override of 30 has no effect on this property, which is written as 80.
    EXPECT_EQ(m->GetFloat("_RadialScale"), 80);         // fixed
    EXPECT_EQ(m->GetFloat("_SkipIterations"), 5);
    EXPECT_TRUE(m->IsKeywordEnabled("_BLACK_WHITE"));
    EXPECT_EQ(m->GetVector("_Contrast").y, 0.8f);
    // enabledDistance was not overridden, so its keyword has to stay off.
    EXPECT_FALSE(m->IsKeywordEnabled("_RADIAL_BLUR_DISTANCE"));
    const Ref<Material>& u = pass.m_MaterialLibrary->vkuber;
    EXPECT_FLOAT_EQ(u->GetFloat("_ChromaAmount"), 0.02f);  // x 0.05
    EXPECT_EQ(u->GetFloat("_postExposure"), 1.5f);
    EXPECT_EQ(u->GetFloat("_FilmShoulder"), 2.43f);
    EXPECT_TRUE(u->IsKeywordEnabled("_TONEMAP_ACES"));
    const auto cmds = Stack(ctx);
    // Index 20 is the GetTemporaryRT of the third effect, ACES, and index 2 that of
    // _RadialBlurTex. Both indices shift when a command is added before them.
    EXPECT_EQ(cmds[20].descriptor.colorFormat, GraphicsFormat::B10G11R11);  // ACES: the default HDR format
    EXPECT_EQ(cmds[2].descriptor.depthBufferBits, 0);
}

// Checks the number of levels, the size of each, and that the count of draws follows from the
// count of levels.
TEST_F(VkPostProcessTest, BloomPyramidLevelsAndSizes) {
    struct Case {
        float scale;
        int skip;
        std::vector<std::string> sizes;
    };
    // The first level is the screen divided by the scale, 1920 / 2 = 960, and each further one is
    // half of the last, rounded down: 135, 67, 33, 16, 8. Doubling the scale drops the top level.
    const Case cases[] = {
        {2, 1, {"960x540", "480x270", "240x135", "120x67", "60x33", "30x16", "15x8"}},
        {4, 1, {"480x270", "240x135", "120x67", "60x33", "30x16", "15x8"}},
        {2, 16, {"960x540"}},  // clamped to one level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        Player::Reset();
        engine::ResetForTests();
        ResetRenderForTests();
        Screen::SetResolution(1920, 1080);
        RenderPipelineManager::SetDrawing(false);
        Build({250});
        Ref<VkBloom> b = volume->sharedProfile->Add<VkBloom>();
        b->intensity.Override(0.8f);
        b->renderSizeScale.Override(c.scale);
        b->skipIterations.Override(c.skip);
        b->threshold.Override(0.5f);
        b->scatter.Override(0.5f);
        const ScriptableRenderContext& ctx = Frame();
        std::vector<std::string> downs;
        int blits = 0, lowMips = 0;
        for (const RenderCommand& cmd : Stack(ctx)) {
            // Only the down targets are counted, found by a name prefix, since rfind with position
            // 0 can match nowhere else.
            if (cmd.kind == CommandKind::GetTemporaryRT && PropertyName(cmd.nameId).rfind("_BloomMipDown", 0) == 0)
                downs.push_back(std::to_string(cmd.descriptor.width) + "x" + std::to_string(cmd.descriptor.height));
            if (cmd.kind == CommandKind::Blit) ++blits;
            if (cmd.kind == CommandKind::SetGlobalTexture && PropertyName(cmd.nameId) == "_SourceTexLowMip") ++lowMips;
        }
        const int m = int(c.sizes.size());
        EXPECT_EQ(downs, c.sizes);
        // Seven levels give 1 + 12 + 6 + 2 = 21 blits. A single level gives 1 + 0 + 0 + 2 = 3, so
        // the composite still runs without any up step.
        EXPECT_EQ(blits, 1 + 2 * (m - 1) + (m - 1) + 2);  // prefilter, down pairs, ups, composite and copy
        // Each up step binds the smaller level once, so there is one binding fewer than there are
        // levels.
        EXPECT_EQ(lowMips, m - 1);
        EXPECT_EQ(RenderTargetPool::Instance().heldCount(), 0);
        const Ref<Material>& mat = feature->m_Passes[0]->m_MaterialLibrary->bloom;
        const Vector4 p = mat->GetVector("_Params");
        EXPECT_FLOAT_EQ(p.x, 0.5f);
        EXPECT_FLOAT_EQ(p.y, 0.8f);
        // The sRGB curve turns 0.5 into ((0.5 + 0.055) / 1.055) ^ 2.4 = 0.21404, and w is half of
        // that.
        EXPECT_NEAR(p.z, 0.21404f, 1e-5);  // threshold to linear
        EXPECT_NEAR(p.w, 0.10702f, 1e-5);
        EXPECT_FALSE(mat->IsKeywordEnabled("_USE_RGBM"));
    }
}

// Follows the kernel from its first build through an unchanged frame to a changed blade count, and
// checks the values handed to the shader along the way.
TEST_F(VkPostProcessTest, BokehKernelSizesAndRebuildOnlyOnHashChange) {
    Screen::SetResolution(1920, 1080);
    RenderPipelineManager::SetDrawing(false);
    Build({300, 550});
    Ref<DepthOfField> dof = volume->sharedProfile->Add<DepthOfField>();
    dof->mode.Override(DepthOfFieldMode::Bokeh);
    dof->aperture.Override(5.6f);  // d = 5
    const ScriptableRenderContext& ctx = Frame();
    // The reference holds only while the feature keeps its passes. Running Create again would
    // replace them, so this test never does.
    VkPostProcessRenderPass& pass = *feature->m_Passes[0];
    // The three rings have 7, 14 and 21 points, 42 in all, so index 0 opens ring 1 and index 41
    // closes ring 3.
    ASSERT_EQ(pass.m_BokehKernel.size(), 42u);
    EXPECT_EQ(pass.bokehKernelBuilds(), 1);
    // Ring 1, point 0 with curvature 1 (round blades) and no rotation: (8/22, 0).
    EXPECT_NEAR(pass.m_BokehKernel[0].x, 8.0f / 22.0f, 1e-6);
    EXPECT_NEAR(pass.m_BokehKernel[0].y, 0, 1e-6);
    EXPECT_NEAR(pass.m_BokehKernel[41].x, std::cos(6.2831853f * 20 / 21), 1e-5);  // ring 3 radius 1
    std::vector<std::string> temps;
    Vector4 coc, scale;
    for (const RenderCommand& c : Stack(ctx)) {
        if (c.kind == CommandKind::GetTemporaryRT) {
            temps.push_back(PropertyName(c.nameId) + " " + std::to_string(c.descriptor.width) + "x" + std::to_string(c.descriptor.height));
            EXPECT_EQ(c.descriptor.colorFormat, GraphicsFormat::RGBA16F);
        }
        if (c.kind == CommandKind::SetGlobalVector && PropertyName(c.nameId) == "_CoCParams") coc = c.vector;
        if (c.kind == CommandKind::SetGlobalVector && PropertyName(c.nameId) == "_DownSampleScaleFactor") scale = c.vector;
        if (c.kind == CommandKind::SetGlobalVectorArray) {
            EXPECT_EQ(c.vectors.size(), 42u);
        }
    }
    // Both targets are a fifth of the screen: 1920 / 5 = 384 and 1080 / 5 = 216.
    EXPECT_EQ(temps, (std::vector<std::string>{"_PingTexture 384x216", "_PongTexture 384x216"}));
    EXPECT_EQ(coc.x, 10);
    // The focal length of 50 mm enters as 0.05 m. The aperture width is 50 / 5.6 = 8.93, so the
    // result is 8.93 * 0.05 / 9.95, or about 0.0449.
    EXPECT_FLOAT_EQ(coc.y, (50.0f / 5.6f * 0.05f) / (10 - 0.05f));
    EXPECT_FLOAT_EQ(coc.z, 14.0f / 1080);
    // This is the inverse of the aspect ratio, 216 / 384 = 0.5625.
    EXPECT_FLOAT_EQ(coc.w, 1.0f / (384.0f / 216.0f));
    EXPECT_EQ(scale.x, 0.2f);
    EXPECT_EQ(scale.w, 5);
    Frame();
    EXPECT_EQ(pass.bokehKernelBuilds(), 1);  // same hash: kept
    // The blade count goes into the hash, so this one change has to cause exactly one more build.
    dof->bladeCount.Override(6);
    Frame();
    EXPECT_EQ(pass.bokehKernelBuilds(), 2);
    // Mended: focus at the focal length draws nothing (no division by zero).
    dof->focalLength.Override(100);
    // 100 mm is 0.1 m, the same as the focus distance, so the divisor of the formula above,
    // distance minus focal length, becomes 0.
    dof->focusDistance.Override(0.1f);
    const ScriptableRenderContext& same = Frame();
    for (const RenderCommand& c : Stack(same)) EXPECT_NE(c.kind, CommandKind::Blit) << ::testing::PrintToString(Describe(Stack(same)));
}

// Keywords live on a material that outlasts the frame, so an effect that goes inactive must have
// its keyword turned off. A fresh material for each step would hide a stale keyword.
TEST_F(VkPostProcessTest, CompositeKeywordsFollowTheEffectsAcrossFrames) {
    RenderPipelineManager::SetDrawing(false);
    Build({250});
    AllActive();
    // The other three effects are silenced, which leaves chromatic aberration, grain and ACES as
    // the ones to count.
    Get<VkRadialBlur>()->intensity.Override(0);
    Get<DepthOfField>()->mode.Override(DepthOfFieldMode::Off);
    Get<VkBloom>()->intensity.Override(0);
    struct Step {
        const char* name;
        float ca, grain, exposure;
        bool caOn, grainOn, acesOn;
        int composites;
    };
    // The order matters: a step that expects a keyword off mostly follows one that had it on, such
    // as ACES in the second step and grain in the third.
    const Step steps[] = {
        {"all three: three composite draws", 0.4f, 0.5f, 1, true, true, true, 3},
        {"ACES off: tone mapping off (mended)", 0.4f, 0.5f, 0, true, true, false, 2},
        {"grain off too (mended)", 0.4f, 0, 0, true, false, false, 1},
        {"grain alone turns chromatic off", 0, 0.5f, 0, false, true, false, 1},
        {"nothing: every keyword off", 0, 0, 0, false, false, false, 0},
        {"ACES alone", 0, 0, 2, false, false, true, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        Get<ChromaticAberration>()->intensity.Override(s.ca);
        Get<FilmGrain>()->intensity.Override(s.grain);
        Get<ACES>()->PostExposure.Override(s.exposure);
        const ScriptableRenderContext& ctx = Frame();
        ASSERT_EQ(feature->m_Passes.size(), 1u);
        // Taken anew in each step, so the checks look at the material that the current pass draws
        // with.
        const Ref<Material> u = feature->m_Passes[0]->m_MaterialLibrary->vkuber;
        int composites = 0;
        // Copies back to the camera target don't use this material, so comparing materials counts
        // only the effect draws.
        for (const RenderCommand& c : Stack(ctx))
            if (c.kind == CommandKind::Blit && c.material && c.material.get() == u.get()) ++composites;
        EXPECT_EQ(composites, s.composites);
        EXPECT_EQ(u->IsKeywordEnabled("_CHROMATIC_ABERRATION"), s.caOn);
        EXPECT_EQ(u->IsKeywordEnabled("_FILM_GRAIN"), s.grainOn);
        EXPECT_EQ(u->IsKeywordEnabled("_TONEMAP_ACES"), s.acesOn);
    }
}

// Checks that materials die with the passes that made them, both when the feature is created again
// and when it is destroyed.
TEST_F(VkPostProcessTest, RebuildAndDestroyCleanTheOldMaterials) {
    Build({300, 550});
    feature->Create();
    // This Ref is kept across the next Create. It turning false shows that the object was
    // destroyed and not just dropped by the old pass.
    Ref<Material> old = feature->m_Passes[0]->m_MaterialLibrary->vkuber;
    ASSERT_TRUE(old);
    feature->Create();
    EXPECT_FALSE(old);  // destroyed with the old pass
    // The second pass is used this time, so clean-up that reached only the first one would be
    // noticed.
    Ref<Material> current = feature->m_Passes[1]->m_MaterialLibrary->bloom;
    ASSERT_TRUE(current);
    Object::DestroyImmediate(feature);
    EXPECT_FALSE(current);
    // No events: the creation step leaves the passes as they are.
    Ref<VkPostProcessRenderFeature> f = Object::Create<VkPostProcessRenderFeature>();
    // This feature has neither events nor m_Data, so Create must get through without using the
    // data.
    f->Create();
    EXPECT_TRUE(f->m_Passes.empty());
}

// Drawing stays on here, unlike in the tests that read only commands, because the result is taken
// from the back buffer.
TEST_F(VkPostProcessTest, PixelsThroughTheSampleShaders) {
    Screen::SetResolution(8, 8);
    Build({250});
    camera->SetBackgroundColor({0.5f, 0.25f, 0.125f, 1});
    Ref<ACES> aces = volume->sharedProfile->Add<ACES>();
    aces->PostExposure.Override(1);
    Frame();
    const Color out = RenderPipelineManager::backBuffer().GetPixel(4, 4);
    // The exposure of 1 leaves the red input at 0.5, for which the curve gives 0.6425 / 1.0425,
    // about 0.616. The tolerance is one step of an 8-bit channel.
    const float want = VkPostProcessShaders::ToneCurve(0.5f, 2.51f, 0.03f, 2.43f, 0.59f, 0.14f);
    EXPECT_NEAR(out.r, want, 1.0f / 255);
    // The expected pixel comes from this helper, so the helper itself is pinned by known points:
    // an input of 1 gives 2.54 / 3.16 = 0.8038, and 0 gives 0.
    EXPECT_NEAR(VkPostProcessShaders::ToneCurve(1, 2.51f, 0.03f, 2.43f, 0.59f, 0.14f), 0.8038f, 1e-3);
    EXPECT_EQ(VkPostProcessShaders::ToneCurve(0, 2.51f, 0.03f, 2.43f, 0.59f, 0.14f), 0);
    // Chromatic aberration leaves a flat image flat; bloom of an image under its threshold adds nothing.
    aces->PostExposure.Override(0);
    volume->sharedProfile->Add<ChromaticAberration>()->intensity.Override(1);
    Ref<VkBloom> bloom = volume->sharedProfile->Add<VkBloom>();
    bloom->intensity.Override(1);
    // The brightest channel is 0.5, well below 0.9, so full bloom intensity still has nothing to
    // add.
    bloom->threshold.Override(0.9f);
    Frame();
    const Color flat = RenderPipelineManager::backBuffer().GetPixel(1, 6);
    EXPECT_NEAR(flat.r, 0.5f, 1.0f / 255);
    EXPECT_NEAR(flat.g, 0.25f, 1.0f / 255);
    EXPECT_NEAR(flat.b, 0.125f, 1.0f / 255);
    // Radial blur of a flat image is flat too, film grain moves it only a little.
    Ref<VkRadialBlur> radial = volume->sharedProfile->Add<VkRadialBlur>();
    radial->intensity.Override(0.5f);
    radial->enabledDistance.Override(true);
    // Chromatic aberration and bloom are still in the profile, so this frame runs four effects in
    // a row over the flat image.
    volume->sharedProfile->Add<FilmGrain>()->intensity.Override(0.1f);
    Frame();
    // Two opposite corners and the middle are sampled, as blur samples taken near a corner can
    // fall outside the image.
    for (Vector2 at : {Vector2{0, 0}, Vector2{7, 7}, Vector2{4, 4}}) {
        const Color c = RenderPipelineManager::backBuffer().GetPixel(int(at.x), int(at.y));
        EXPECT_NEAR(c.r, 0.5f, 0.03f);
        EXPECT_NEAR(c.g, 0.25f, 0.03f);
        EXPECT_NEAR(c.b, 0.125f, 0.03f);
    }
}

}  // namespace
}  // namespace angler
