// Tests of the volume framework (parameters, hash, profiles, the blended stack, the built-in
// components) and the small render services beside it: format support, colour space, dynamic
// resolution, the sRGB curve, nested profiling scopes and global vector arrays.
#include "engine/render/Volume.h"

#include <gtest/gtest.h>

#include "engine/render/GraphicsCaps.h"
#include "engine/render/ProfilingScope.h"
#include "engine/render/tests/RenderTestSupport.h"

namespace engine {
namespace {

using test::RenderTest;

// Follows a blended value from single parameters through components and profiles to the volume
// manager's stack, then checks device-wide graphics settings and command recording. Parameter and
// component tests work mostly on plain local values, while the stack tests need the render fixture
// for game objects. There each volume contributes a chromatic aberration intensity, and the
// manager is updated before the result is read, so most cases come down to comparing one float.
// The graphics settings are global state, which is why their test resets them at both ends.
TEST(VolumeParameterTest, ClampingOverrideAndInterpolationRules) {
    // The arguments are value, minimum, maximum, so 12 is cut to 10. Construction leaves the
    // override flag off; Override() clamps too (0 becomes 1) and turns the flag on.
    ClampedIntParameter i{12, 1, 10};
    EXPECT_EQ(i.value(), 10);
    EXPECT_FALSE(i.overrideState);
    i.Override(0);
    EXPECT_EQ(i.value(), 1);
    EXPECT_TRUE(i.overrideState);
    ClampedFloatParameter f{0.5f, 0, 1};
    FloatRangeParameter r{{-1, 2}, 0, 1};
    // Both ends of a range are clamped separately: {-1, 2} within 0 to 1 becomes {0, 1}.
    EXPECT_EQ(r.value().x, 0);
    EXPECT_EQ(r.value().y, 1);

    // Each blend builds fresh parameters, because Interp writes its result into `a` and a reused
    // one would start from the previous blend.
    struct Case {
        const char* name;
        std::function<float(float)> blend;  // result after Interp from a to b at t
        float t, expected;
    };
    // The weights are picked to tell the rules apart. For the int, 10 x 0.37 = 3.7 must give 3,
    // where rounding would give 4. Stepping types take the target at any weight above 0, so the
    // enum reaches Bokeh (2) at 0.2 already.
    const Case cases[] = {
        {"float lerps", [](float t) { FloatParameter a{0}, b{10}; a.Interp(b, t); return a.value(); }, 0.25f, 2.5f},
        {"int lerps and truncates", [](float t) { IntParameter a{0}, b{10}; a.Interp(b, t); return float(a.value()); }, 0.37f, 3},
        {"clamped float clamps the blend", [](float t) { ClampedFloatParameter a{0, 0, 1}, b{1, 0, 1}; a.Interp(b, t); return a.value(); }, 0.5f, 0.5f},
        {"bool steps at any weight", [](float t) { BoolParameter a{false}, b{true}; a.Interp(b, t); return a.value() ? 1.0f : 0.0f; }, 0.01f, 1},
        {"bool keeps at weight 0", [](float t) { BoolParameter a{false}, b{true}; a.Interp(b, t); return a.value() ? 1.0f : 0.0f; }, 0, 0},
        {"range without interpolation steps", [](float t) { FloatRangeParameter a{{0, 0}, 0, 1, false, false}, b{{1, 1}, 0, 1, false, false}; a.Interp(b, t); return a.value().x; }, 0.3f, 1},
        {"range with interpolation lerps", [](float t) { FloatRangeParameter a{{0, 0}, 0, 1}, b{{1, 1}, 0, 1}; a.Interp(b, t); return a.value().y; }, 0.3f, 0.3f},
        {"enum steps", [](float t) { EnumParameter<DepthOfFieldMode> a{DepthOfFieldMode::Off}, b{DepthOfFieldMode::Bokeh}; a.Interp(b, t); return float(int(a.value())); }, 0.2f, 2},
        {"colour lerps", [](float t) { ColorParameter a{{0, 0, 0, 0}}, b{{1, 1, 1, 1}}; a.Interp(b, t); return a.value().g; }, 0.5f, 0.5f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(c.blend(c.t), c.expected) << c.name;
}

TEST(VolumeComponentTest, HashIsStableAndFollowsValuesAndOverrides) {
    DepthOfField a, b;
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());  // same values: same number, every time
    const int32_t base = a.GetHashCode();
    a.aperture.SetValue(8);
    EXPECT_NE(a.GetHashCode(), base);
    b.aperture.SetValue(8);
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    // The override flag counts in the hash even when the values are equal, since it decides
    // whether the parameter takes part in blending.
    b.aperture.overrideState = true;
    EXPECT_NE(a.GetHashCode(), b.GetHashCode());
    // 5.6 is the default aperture. Setting it back restores the first hash, so the hash depends on
    // the present state and not on how many edits were made, and SetValue() does not turn the
    // override flag on.
    a.aperture.SetValue(5.6f);
    EXPECT_EQ(a.GetHashCode(), base);
    EXPECT_FALSE(a.IsTileCompatible());
}

TEST(VolumeComponentTest, BuiltInActivity) {
    DepthOfField dof;
    EXPECT_FALSE(dof.IsActive());
    dof.mode.SetValue(DepthOfFieldMode::Bokeh);
    EXPECT_TRUE(dof.IsActive());
    ChromaticAberration ca;
    EXPECT_FALSE(ca.IsActive());
    ca.intensity.SetValue(0.1f);
    EXPECT_TRUE(ca.IsActive());
    FilmGrain g;
    // Pins the number itself, so an enumerator inserted ahead of Custom fails here.
    EXPECT_EQ(int(FilmGrainLookup::Custom), 10);
    g.intensity.SetValue(0.5f);
    EXPECT_TRUE(g.IsActive());
    g.type.SetValue(FilmGrainLookup::Custom);
    EXPECT_FALSE(g.IsActive());  // a custom grain needs its texture
    // A plain TEST has no fixture to prepare the player, so it is reset here before an engine
    // object is created.
    Player::Reset();
    g.texture.SetValue(Object::Create<Texture2D>(4, 4));
    EXPECT_TRUE(g.IsActive());
}

// Supplies volumes that differ only in priority, weight and one intensity, so that a blended
// result can be worked out by hand.
class VolumeStackTest : public RenderTest {
protected:
    Ref<Volume> MakeVolume(const char* name, float priority, float weight, float intensity) {
        Ref<GameObject> go = GameObject::Create(name);
        Ref<Volume> v = go->AddComponent<Volume>();
        v->priority = priority;
        v->weight = weight;
        v->sharedProfile = Object::Create<VolumeProfile>(std::string(name) + "Profile");
        // Override() is used rather than SetValue(), because a parameter without its override flag
        // is left out of the blend.
        v->sharedProfile->Add<ChromaticAberration>()->intensity.Override(intensity);
        return v;
    }
    // Reblends before reading, so each call reflects the volumes as they stand. The number comes
    // from the stack's own component, not from a profile.
    float Blended() {
        VolumeManager::Instance().Update();
        return VolumeManager::Instance().stack().GetComponent<ChromaticAberration>()->intensity.value();
    }
};

TEST_F(VolumeStackTest, BlendsByPriorityAndWeightPerComponentType) {
    EXPECT_EQ(Blended(), 0);  // no volume: the defaults
    // High is created first on purpose, so creation order would give a different answer. By
    // priority the result is 0.4 + 0.5 x (1 - 0.4) = 0.7; with High first, Low at full weight
    // would overwrite it with 0.4.
    Ref<Volume> high = MakeVolume("High", 2, 0.5f, 1.0f);
    Ref<Volume> low = MakeVolume("Low", 1, 1, 0.4f);
    // Low first (0.4), then High halfway toward 1.
    EXPECT_FLOAT_EQ(Blended(), 0.7f);
    high->SetEnabled(false);
    EXPECT_FLOAT_EQ(Blended(), 0.4f);
    Ref<ChromaticAberration> c;
    ASSERT_TRUE(low->sharedProfile->TryGet(&c));
    c->active = false;  // an inactive profile component is skipped
    EXPECT_FLOAT_EQ(Blended(), 0);
    c->active = true;
    c->intensity.overrideState = false;  // so is a parameter without its override
    EXPECT_FLOAT_EQ(Blended(), 0);
    c->intensity.overrideState = true;
    low->isGlobal = false;  // local volumes are not blended
    EXPECT_FLOAT_EQ(Blended(), 0);
    low->isGlobal = true;
    low->gameObject()->SetActive(false);
    EXPECT_FLOAT_EQ(Blended(), 0);
    low->gameObject()->SetActive(true);
    EXPECT_FLOAT_EQ(Blended(), 0.4f);
    // Other component types of the stack are untouched and made on first query, already blended.
    low->sharedProfile->Add<FilmGrain>()->intensity.Override(0.25f);
    // No update runs between adding the film grain and this read, so the first query for a type
    // has to blend it on the spot.
    EXPECT_FLOAT_EQ(VolumeManager::Instance().stack().GetComponent<FilmGrain>()->intensity.value(), 0.25f);
    // No profile holds a depth of field, so the stack answers with that component's default.
    EXPECT_EQ(VolumeManager::Instance().stack().GetComponent<DepthOfField>()->aperture.value(), 5.6f);
}

TEST_F(VolumeStackTest, PerObjectProfileIsACopyThatTakesOver) {
    Ref<Volume> v = MakeVolume("V", 0, 1, 0.4f);
    EXPECT_FALSE(v->HasInstantiatedProfile());
    // The first call copies the shared profile and later calls return the same copy. From then on
    // this volume blends the copy.
    Ref<VolumeProfile> own = v->profile();
    ASSERT_TRUE(own);
    EXPECT_NE(own.get(), v->sharedProfile.get());
    EXPECT_EQ(v->profile().get(), own.get());
    Ref<ChromaticAberration> mine, shared;
    ASSERT_TRUE(own->TryGet(&mine));
    ASSERT_TRUE(v->sharedProfile->TryGet(&shared));
    EXPECT_NE(mine.get(), shared.get());
    // The flag has to survive the copying. SetValue() below does not set it, and without it the
    // blend would fall back to 0 instead of reaching 0.9.
    EXPECT_TRUE(mine->intensity.overrideState);
    mine->intensity.SetValue(0.9f);
    EXPECT_FLOAT_EQ(shared->intensity.value(), 0.4f);
    EXPECT_FLOAT_EQ(Blended(), 0.9f);
    EXPECT_FALSE(own->Add<ChromaticAberration>());  // one per type
}

TEST(GraphicsCapsTest, FormatsColourSpaceDynamicScaleAndTheSrgbCurve) {
    ResetGraphicsCapsForTests();
    EXPECT_TRUE(SystemInfo::IsFormatSupported(GraphicsFormat::B10G11R11, FormatUsage::LinearRender));
    EXPECT_EQ(SystemInfo::GetDefaultHDRFormat(), GraphicsFormat::B10G11R11);
    // Turning a format off removes it for rendering too, and the default HDR format must then move
    // on to one that is still supported.
    SystemInfo::SetFormatSupport(GraphicsFormat::B10G11R11, false);
    EXPECT_FALSE(SystemInfo::IsFormatSupported(GraphicsFormat::B10G11R11, FormatUsage::Render));
    EXPECT_EQ(SystemInfo::GetDefaultHDRFormat(), GraphicsFormat::RGBA16F);
    EXPECT_EQ(ActiveColorSpace(), ColorSpace::Linear);
    SetActiveColorSpace(ColorSpace::Gamma);
    EXPECT_EQ(ActiveColorSpace(), ColorSpace::Gamma);
    EXPECT_EQ(ScalableBufferManager::widthScaleFactor(), 1);
    // Scale factors are capped at 1: the width takes 0.5, while the requested height of 2 stays at
    // 1.
    ScalableBufferManager::ResizeBuffers(0.5f, 2);
    EXPECT_EQ(ScalableBufferManager::widthScaleFactor(), 0.5f);
    EXPECT_EQ(ScalableBufferManager::heightScaleFactor(), 1);
    // The sRGB curve has two parts. 0.5 is on the power part, ((0.5 + 0.055) / 1.055)^2.4 =
    // 0.21404, while 0.02 lies below the 0.04045 threshold and is simply divided by 12.92.
    EXPECT_NEAR(GammaToLinearSpace(0.5f), 0.21404f, 1e-5);
    EXPECT_NEAR(GammaToLinearSpace(0.02f), 0.02f / 12.92f, 1e-7);
    EXPECT_NEAR(LinearToGammaSpace(GammaToLinearSpace(0.7f)), 0.7f, 1e-5);
    Color c = ToLinear({1, 0.5f, 0, 0.3f});
    EXPECT_NEAR(c.g, 0.21404f, 1e-5);
    // Alpha is coverage, not light, so it passes through unconverted.
    EXPECT_EQ(c.a, 0.3f);
    // Without this, gamma space, the halved width and the disabled format would carry over into
    // later tests in the same process.
    ResetGraphicsCapsForTests();
    EXPECT_EQ(ActiveColorSpace(), ColorSpace::Linear);
}

TEST_F(RenderTest, NestedProfilingScopesAndGlobalVectorArrays) {
    CommandBuffer cmd("outer");
    {
        // Scopes record their end in the destructor. C++ destroys locals in reverse order, so B
        // closes before A, and the block must end before the commands are read.
        ProfilingScope a(&cmd, ProfilingSampler("A"));
        ProfilingScope b(&cmd, ProfilingSampler("B"));
        cmd.SetGlobalVectorArray(PropertyToID("_Arr"), {{1, 2, 3, 4}, {5, 6, 7, 8}});
    }
    std::vector<std::string> seen;
    // Commands without a text still get the separating space, hence the trailing space in the
    // expected "SetGlobalVectorArray ".
    for (const auto& c : cmd.commands()) seen.push_back(std::string(KindName(c.kind)) + " " + c.text);
    EXPECT_EQ(seen, (std::vector<std::string>{"BeginSample A", "BeginSample B", "SetGlobalVectorArray ",
                                              "EndSample B", "EndSample A"}));
    ScriptableRenderContext ctx;
    // The global table is read right after this call, with no submit in between.
    ctx.ExecuteCommandBuffer(cmd);
    const std::vector<Vector4>* arr = GlobalShaderProperties().FindVectorArray(PropertyToID("_Arr"));
    ASSERT_NE(arr, nullptr);
    ASSERT_EQ(arr->size(), 2u);
    EXPECT_EQ((*arr)[1].z, 7);
}

}  // namespace
}  // namespace engine
