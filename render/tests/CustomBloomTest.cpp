// Tests of the bloom features: the soft-knee bits, the chain's command lists (levels, blits,
// composites, the mended edges), the stamped pixels of each composite, the features' steps.
#include "render/CustomBloom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "engine/render/tests/RenderTestSupport.h"
#include "render/ForwardRapidRenderer.h"
#include "render/tests/RenderFeatureTestSupport.h"

namespace angler {
namespace {

using namespace engine;
using test::RenderFeatureTest;

// Compares floats by their bits, because == treats -0 and +0 as equal. The memcpy reads the bits
// without breaking the aliasing rules.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

TEST(CustomBloomSettingsTest, DefaultsConstantsAndTheSoftKneeVector) {
    CustomBloomSettings s;
    EXPECT_EQ(int(s.renderPassEvent), 500);
    EXPECT_TRUE(s.validity);
    EXPECT_EQ(s.iteration, 3);
    EXPECT_EQ(s.threshold, 1);
    EXPECT_EQ(s.upRate, 0.5f);
    // These are the bits of 2.1f. For threshold 1, the y and z expected below are 1 + 2.1 and 2 x
    // 2.1, and they must match to the last bit.
    EXPECT_EQ(Bits(BloomSettingsFields::softThreshold), 0x40066666u);
    EXPECT_EQ(LobbyEffectsSettings{}.downRate, 1);
    Vector4 f = SoftKneeFilters(1);
    EXPECT_EQ(Bits(f.x), Bits(1.0f));
    EXPECT_EQ(Bits(f.y), Bits(3.1f));
    EXPECT_EQ(Bits(f.z), Bits(4.2f));
    EXPECT_EQ(Bits(f.w), 0x80000000u);  // -0, as the shaders have always received it
    // The sign of the zero must hold for a zero, a fractional and a very large threshold alike.
    for (float t : {0.0f, 0.5f, 7.0f, 1e30f}) EXPECT_EQ(Bits(SoftKneeFilters(t).w), 0x80000000u) << t;
}

// One row of the chain test: the screen size and settings that go in, and the exact command list
// that must come out, order included.
struct ChainCase {
    const char* name;
    int screenW, screenH;
    int iteration;
    bool validity;
    std::vector<std::string> expected;  // the pass's own command list
};

TEST_F(RenderFeatureTest, SingleTargetChainCommandsByScreenIterationAndValidity) {
    const std::vector<std::string> globals{"SetGlobalFloat _Delta", "SetGlobalFloat _Intensity",
                                           "SetGlobalVector _Filters",
                                           "SetGlobalTexture _SourceTex=_CameraColorTexture"};
    // The commands for going down to level i. Level 0 reads the camera colour with pass 0, and
    // each later level reads the one before it with pass 1. The camera texture is bound again at
    // every level, so that line repeats in the expected lists.
    auto level = [](int i, int w, int h) {
        std::vector<std::string> v{"GetTemporaryRT _Bloom" + std::to_string(i) + " " + std::to_string(w) + "x" +
                                       std::to_string(h),
                                   "SetGlobalTexture _CameraSingleRTColorTexture=_CameraColorTexture"};
        v.push_back(i == 0 ? "Blit _CameraColorTexture->_Bloom0 pass 0"
                           : "Blit _Bloom" + std::to_string(i - 1) + "->_Bloom" + std::to_string(i) + " pass 1");
        return v;
    };
    auto join = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // The end of every chain that has a level: _Bloom0 is composited with pass 3 and released only
    // afterwards, since the blit still reads it.
    const std::vector<std::string> composite{"Blit _Bloom0->_CameraColorTexture pass 3", "ReleaseTemporaryRT _Bloom0"};
    // Sizes halve per level: 1920 x 1080, 960 x 540, 480 x 270. Going up, each level is released
    // right after the blit that reads it. At 6 x 6 the next level would be 3 x 3, which is
    // refused, so the chain goes from level 0 straight to the composite. A 3 x 40 screen fails at
    // level 0 already and ends in a plain copy, though the globals are set by then; with validity
    // off not even those are set.
    const ChainCase cases[] = {
        {"validity off: a plain copy, no temporaries", 1920, 1080, 3, false,
         {"Blit _CameraColorTexture->CameraTarget copy"}},
        {"three levels at 1920 x 1080", 1920, 1080, 3, true,
         join({globals, level(0, 1920, 1080), level(1, 960, 540), level(2, 480, 270), {"SetGlobalFloat _Delta"},
               {"Blit _Bloom2->_Bloom1 pass 1", "ReleaseTemporaryRT _Bloom2", "Blit _Bloom1->_Bloom0 pass 1",
                "ReleaseTemporaryRT _Bloom1"},
               composite})},
        {"6 x 6: the 3 x 3 level is refused", 6, 6, 3, true,
         join({globals, level(0, 6, 6), {"SetGlobalFloat _Delta"}, composite})},
        {"iteration 0 is taken as 1", 64, 36, 0, true, join({globals, level(0, 64, 36), {"SetGlobalFloat _Delta"}, composite})},
        {"mended: no level at all copies the source", 3, 40, 3, true, join({globals, {"Blit _CameraColorTexture->CameraTarget copy"}})},
    };
    engine::test::MakeStampShader("Test/Bloom", 4);
    Ref<Material> material = Object::Create<Material>("bloom", "Test/Bloom");
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from reset engine and render state, so commands and pool reports of the
        // previous one cannot count here.
        Player::Reset();
        engine::ResetForTests();
        ResetRenderForTests();
        // Made again after the resets, shader first, because the material names its shader by
        // string.
        engine::test::MakeStampShader("Test/Bloom", 4);
        material = Object::Create<Material>("bloom", "Test/Bloom");
        Screen::SetResolution(c.screenW, c.screenH);
        RenderPipelineManager::SetDrawing(false);  // command lists only: full-screen sizes stay cheap
        Ref<CustomSingleRTBloomFeature> feature = Object::Create<CustomSingleRTBloomFeature>();
        feature->settings->material = material;
        feature->settings->iteration = c.iteration;
        feature->settings->validity = c.validity;
        Ref<ForwardRendererData> data = Object::Create<ForwardRendererData>();
        data->rendererFeatures = {feature};
        MakeAsset(data);
        MakeCamera();
        const ScriptableRenderContext& ctx = Frame();
        // Only the list recorded under this pass's tag is compared, so commands of the renderer
        // itself do not matter.
        EXPECT_EQ(Describe(Commands(ctx, "BloomEffectRender")), c.expected);
        // Every temporary taken must have been given back by the end of the frame, on the early
        // copy paths too.
        EXPECT_EQ(RenderTargetPool::Instance().heldCount(), 0);
        for (const auto& r : RenderTargetPool::Instance().reports()) ADD_FAILURE() << r.message;
        // Cleared once reported, so that a problem is not counted again in the next case.
        RenderTargetPool::Instance().ClearReports();
    }
}

TEST_F(RenderFeatureTest, IterationsPastTheTenIdsAreClamped) {
    Screen::SetResolution(4096, 4096);  // ten levels fit (4096 >> 9 = 8), an eleventh would too
    RenderPipelineManager::SetDrawing(false);
    Ref<LobbyEffectsPassFeature> feature = Object::Create<LobbyEffectsPassFeature>();
    engine::test::MakeStampShader("Test/Bloom", 4);
    feature->settings->material = Object::Create<Material>("bloom", "Test/Bloom");
    // Far above the ten level ids, so the count below shows the clamp at work and not a limit set
    // by the screen size.
    feature->settings->iteration = 25;
    Ref<ForwardRendererData> data = Object::Create<ForwardRendererData>();
    data->rendererFeatures = {feature};
    MakeAsset(data);
    MakeCamera();
    int levels = 0;
    // rfind with position 0 tests for a prefix. It counts the pyramid levels and leaves out the
    // pass's other temporary, "temporaryColorTexture".
    for (const auto& c : Commands(Frame(), "LobbyEffectRender"))
        if (c.kind == CommandKind::GetTemporaryRT && PropertyName(c.nameId).rfind("_Bloom", 0) == 0) ++levels;
    EXPECT_EQ(levels, 10);
    // The array has 30 slots, but only the first ten hold ids; slot 10 must still be 0.
    EXPECT_EQ(feature->m_ScriptablePass->rts.size(), 30u);
    EXPECT_EQ(PropertyName(feature->m_ScriptablePass->rts[9]), "_Bloom9");
    EXPECT_EQ(feature->m_ScriptablePass->rts[10], 0);
}

TEST_F(RenderFeatureTest, EachCompositeStampsItsPassesAndWritesBack) {
    // 64 x 36, three levels: down passes 0, 1, 1; up 1, 1; then the composite's own pass.
    struct Case {
        const char* name;
        // Builds the feature only when its case runs, after the resets, with the material made for
        // that run.
        std::function<Ref<ScriptableRendererFeature>(Ref<Material>)> make;
        bool rapid;
        // Each blit with pass p adds p + 1 to red and 1 to green, so red tells which passes ran
        // and green how many. Passes 0, 1, 1, 1, 1 and then 2 give red 12 and green 6; a composite
        // with pass 3 gives 13 and 6.
        float red, green;  // in 1/64 steps
    };
    // The test owns this pass, and the feature gets only a raw pointer to it, so it must outlive
    // the frame. It is declared before the cases because the first one captures it by reference.
    std::unique_ptr<CustomBloomPass> scripted;
    const Case cases[] = {
        {"CustomBloomPass built by a script writes back into the source",
         [&](Ref<Material> m) {
             auto s = std::make_shared<CustomBloomSettings>();
             s->material = m;
             scripted = std::make_unique<CustomBloomPass>("BloomEffectRender", s);
             auto f = Object::Create<test::ScriptedPassFeature<CustomBloomPass>>();
             f->pass = scripted.get();
             return Ref<ScriptableRendererFeature>(f);
         },
         false, 1 + 2 + 2 + 2 + 2 + 3, 6},
        {"LobbyEffectsPass composites through its temporary and copies back",
         [](Ref<Material> m) {
             // Same totals as the scripted pass: the copy back from the temporary adds no stamp of
             // its own.
             auto f = Object::Create<LobbyEffectsPassFeature>();
             f->settings->material = m;
             return Ref<ScriptableRendererFeature>(f);
         },
         false, 12, 6},
        {"CustomSingleRTBloomPass composites into _CameraColorTexture with pass 3",
         [](Ref<Material> m) {
             auto f = Object::Create<CustomSingleRTBloomFeature>();
             f->settings->material = m;
             return Ref<ScriptableRendererFeature>(f);
         },
         true, 13, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player::Reset();
        engine::ResetForTests();
        ResetRenderForTests();
        Screen::SetResolution(64, 36);
        engine::test::MakeStampShader("Test/Bloom", 4);
        Ref<Material> m = Object::Create<Material>("bloom", "Test/Bloom");
        Ref<ScriptableRendererData> data;
        // The data type chooses the renderer: the third case runs under the rapid one, the others
        // under the forward one.
        if (c.rapid) {
            auto d = Object::Create<ForwardRapidRendererData>();
            d->rendererFeatures = {c.make(m)};
            data = d;
        } else {
            auto d = Object::Create<ForwardRendererData>();
            d->rendererFeatures = {c.make(m)};
            data = d;
        }
        MakeAsset(data);
        // A black background, so that the pixel read back holds nothing but the stamps.
        MakeCamera("Main Camera", {0, 0, 0, 1});
        Frame();
        Color px = RenderPipelineManager::backBuffer().GetPixel(20, 20);
        // The tolerance is a fifth of one step, so a single missing or extra pass fails the check.
        EXPECT_NEAR(px.r * 64, c.red, 0.2);
        EXPECT_NEAR(px.g * 64, c.green, 0.2);
        if (c.rapid) allowLeaks = true;  // the swapping renderer keeps its other depth target
        // Leak reports are skipped in all three cases here; any other kind of pool report still
        // fails the test.
        for (const auto& r : RenderTargetPool::Instance().reports())
            if (r.kind != RenderTargetReport::Kind::Leak) ADD_FAILURE() << r.message;
        RenderTargetPool::Instance().ClearReports();
        scripted.reset();
    }
}

TEST_F(RenderFeatureTest, FeaturesWithoutAMaterialWarnAndQueueNothingAndTheGeneralOneNeverQueues) {
    Ref<CustomSingleRTBloomFeature> single = Object::Create<CustomSingleRTBloomFeature>();
    Ref<LobbyEffectsPassFeature> lobby = Object::Create<LobbyEffectsPassFeature>();
    Ref<CustomBloomPassFeature> general = Object::Create<CustomBloomPassFeature>();
    engine::test::MakeStampShader("Test/Bloom", 4);
    // The general feature does get a material, so its missing commands cannot be put down to the
    // lack of one.
    general->settings->material = Object::Create<Material>("bloom", "Test/Bloom");
    Ref<ForwardRendererData> data = Object::Create<ForwardRendererData>();
    data->rendererFeatures = {single, lobby, general};
    MakeAsset(data);
    MakeCamera();
    // Has to exist before the frame runs, or the warnings would not be caught.
    engine::test::LogCatcher logs;
    const ScriptableRenderContext& ctx = Frame();
    size_t warnings = 0;
    // Adds 1 for each entry that matches in both text and type; the two features without a
    // material must give exactly two.
    for (auto& e : logs.entries) warnings += e.message == "丢失blit材质" && e.type == LogType::Warning;
    EXPECT_EQ(warnings, 2u);
    // The general feature uses this same tag, as checked below, so one empty list covers both it
    // and the single-target feature.
    EXPECT_TRUE(Commands(ctx, "BloomEffectRender").empty());
    EXPECT_TRUE(Commands(ctx, "LobbyEffectRender").empty());
    // The pass exists even though it is never queued. ASSERT stops the test here if it does not,
    // before the pointer is used.
    ASSERT_TRUE(general->m_ScriptablePass);
    EXPECT_EQ(general->m_ScriptablePass->m_ProfilerTag, "BloomEffectRender");
    EXPECT_EQ(lobby->m_ScriptablePass->temporaryColorTexture().id, PropertyToID("temporaryColorTexture"));
    // The pass event is fixed when the pass is built.
    general->settings->renderPassEvent = RenderPassEvent(321);
    // Changing the setting leaves the existing pass at 500; only the new pass built by Create()
    // takes 321.
    EXPECT_EQ(int(general->m_ScriptablePass->renderPassEvent), 500);
    general->Create();
    EXPECT_EQ(int(general->m_ScriptablePass->renderPassEvent), 321);
}

}  // namespace
}  // namespace angler
