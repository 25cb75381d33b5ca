// Tests of depth peeling, planar reflection and the full-screen overlay: command lists and globals
// by peel count, the reversed composite, peeled pixels, the reflection's dispatches and parameters,
// the overlay's event, triangle and coverage.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/tests/RenderTestSupport.h"
#include "render/Boss2DLightPassFeature.h"
#include "render/DPFeature.h"
#include "render/PRFeature.h"
#include "render/tests/RenderFeatureTestSupport.h"
#include "testing/LogCapture.h"

namespace angler {
namespace {

using namespace engine;
using test::RenderFeatureTest;

// Peeling test shaders: the peel passes write the object's colour and its depth (target 1); the
// composite adds the peel's colour over the target.
void MakePeelShaders() {
    // The peel draws filter on the transparent range, so a shader in another queue would not be
    // drawn.
    Ref<Shader> obj = Shader::Create("Test/Peelable", Shader::kQueueTransparent);
    static const int color = PropertyToID("_Color");
    // Neither pass compares its depth with an earlier peel, so these shaders show which passes
    // run, not that layers get separated.
    for (const char* tag : {"DepthPeelingFirstPass", "DepthPeelingPass"}) {
        ShaderPass p;
        p.tags["LightMode"] = tag;
        p.fragment = [](const FragmentInput& in) {
            return in.target == 0 ? in.context->GetColor(color) : Color{in.depth, 0, 0, 1};
        };
        obj->AddPass(std::move(p));
    }
    Ref<Shader> comp = Shader::Create("Test/PeelComposite");
    // Static locals need no capture, so the lambda may outlive this call. They are set once per
    // process while resets happen between calls, so property ids must survive a reset.
    static const int mainTex = PropertyToID("_MainTex"), depthTex = PropertyToID("_DepthTex");
    ShaderPass c;
    // Addition gives the same sum in either order, so pixels cannot reveal the order of the
    // composites; the command list has to.
    c.state.blend = BlendMode::Additive;
    c.fragment = [](const FragmentInput& in) {
        Color peel = in.context->Sample(mainTex, in.uv);
        (void)in.context->GetTexture(depthTex);  // the composite reads the peel's depth
        return Color{peel.r, peel.g, peel.b, 1};
    };
    comp->AddPass(std::move(c));
}

// Builds the expected command list by hand and compares it whole, so an extra, missing or moved
// command fails. Two peels give 4 + 6 commands for drawing, 4 for compositing and 4 for releases,
// 18 in all.
TEST_F(RenderFeatureTest, DepthPeelingCommandsGlobalsAndTheReversedCompositeByPeelCount) {
    struct Case {
        int dp_iteration;
        int peels;
    };
    // 14 is cut to the limit of 10, and 0 gives no commands at all, not even a composite.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{14, 10}}) {
        SCOPED_TRACE(c.dp_iteration);
        // The fixture's SetUp runs once per test and not per case, so each case repeats the resets
        // and then sets its own resolution, which shows up in the GetTemporaryRT lines.
        Player::Reset();
        engine::ResetForTests();
        ResetRenderForTests();
        Screen::SetResolution(16, 16);
        MakePeelShaders();
        auto feature = Object::Create<DPFeature>();
        feature->dp_setting = std::make_shared<DPFeature::setting>();
        feature->dp_setting->dp_iteration = c.dp_iteration;
        feature->dp_setting->material = Object::Create<Material>("composite", "Test/PeelComposite");
        auto data = Object::Create<ForwardRendererData>();
        data->rendererFeatures = {feature};
        MakeAsset(data);
        MakeCamera();
        const ScriptableRenderContext& ctx = Frame();
        EXPECT_EQ(feature->m_ScriptablePass->iteration, c.peels);
        std::vector<std::string> expected;
        for (int i = 0; i < c.peels; ++i) {
            const std::string n = std::to_string(i);
            expected.push_back("GetTemporaryRT _Color" + n + " 16x16");
            expected.push_back("GetTemporaryRT _Depth" + n + " 16x16");
            // Peel 0 has no earlier layer to compare with. Peel 1 reads _Depth0 and _Color0, which
            // are bound before its own targets are set.
            if (i > 0) {
                expected.push_back("SetGlobalTexture _MaxDepthTex=_Depth" + std::to_string(i - 1));
                expected.push_back("SetGlobalTexture _LastColorTex=_Color" + std::to_string(i - 1));
            }
            expected.push_back("SetRenderTarget");
            expected.push_back("ClearRenderTarget");
        }
        // Runs from the last peel down: with two peels _Color1 is blitted before _Color0, so the
        // first peel lands on top. _DepthTex changes along with the colour.
        for (int i = c.peels - 1; i >= 0; --i) {
            expected.push_back("SetGlobalTexture _DepthTex=_Depth" + std::to_string(i));
            expected.push_back("Blit _Color" + std::to_string(i) + "->_CameraColorTexture pass 0");
        }
        // Releases follow the last blit because the composites still read the textures of all
        // peels.
        for (int i = 0; i < c.peels; ++i) {
            expected.push_back("ReleaseTemporaryRT _Color" + std::to_string(i));
            expected.push_back("ReleaseTemporaryRT _Depth" + std::to_string(i));
        }
        EXPECT_EQ(Describe(Commands(ctx, "DP")), expected);
        // Peel draws: layer 3 only, transparent queue, the first tag then the later one.
        std::vector<std::string> tags;
        for (const auto* d : Draws(ctx)) {
            // 8 is 1 << 3, layer 3 alone; draws with other masks would add their own tags to the
            // list.
            if (d->layerMask != 8) continue;
            tags.push_back(d->tags.at(0));
            EXPECT_EQ(d->range, RenderQueueRange::transparent());
            EXPECT_EQ(d->sortingCriteria, 23);
            EXPECT_EQ(d->colors.size(), 2u);
        }
        std::vector<std::string> want;
        for (int i = 0; i < c.peels; ++i) want.push_back(i == 0 ? "DepthPeelingFirstPass" : "DepthPeelingPass");
        EXPECT_EQ(tags, want);
        // With no peels the command list is empty and indexing it would be undefined behaviour.
        // Commands 0 and 1 are the requests for _Color0 and _Depth0.
        if (c.peels > 0) {
            auto cmds = Commands(ctx, "DP");
            auto formats = std::vector<GraphicsFormat>{cmds[0].descriptor.colorFormat, cmds[1].descriptor.colorFormat};
            EXPECT_EQ(formats, (std::vector<GraphicsFormat>{GraphicsFormat::RGBA16F, GraphicsFormat::R32F}));
            EXPECT_EQ(cmds[1].descriptor.depthBufferBits, 32);
            EXPECT_EQ(cmds[0].filter, FilterMode::Point);
        }
        // Pool reports become failures under this case's trace; clearing them keeps the next case
        // from reporting them again.
        for (const auto& r : RenderTargetPool::Instance().reports()) ADD_FAILURE() << r.message;
        RenderTargetPool::Instance().ClearReports();
    }
}

// Test/Peelable has passes only for the two peel tags, so the green can reach the back buffer only
// through the composite: black background plus 0.5 gives 0.5. Pixel (8, 8) lies on the centred
// quad and (0, 0) outside it.
TEST_F(RenderFeatureTest, PeeledLayersAreCompositedOverTheCameraColour) {
    Screen::SetResolution(16, 16);
    MakePeelShaders();
    auto feature = Object::Create<DPFeature>();
    feature->dp_setting = std::make_shared<DPFeature::setting>();
    feature->dp_setting->dp_iteration = 1;
    feature->dp_setting->material = Object::Create<Material>("composite", "Test/PeelComposite");
    auto data = Object::Create<ForwardRendererData>();
    data->rendererFeatures = {feature};
    MakeAsset(data);
    MakeCamera("Main Camera", {0, 0, 0, 1});
    Ref<Material> glass = Object::Create<Material>("glass", "Test/Peelable");
    glass->SetColor("_Color", {0, 0.5f, 0, 1});
    MakeQuad("Glass", {0, 0, 0}, 2, glass, 3);
    MakeQuad("Elsewhere", {0, 0, 0}, 2, glass, 0);  // not layer 3: not peeled (and drawn by no forward pass)
    Frame();
    const RenderImage& img = RenderPipelineManager::backBuffer();
    EXPECT_NEAR(img.GetPixel(8, 8).g, 0.5, 0.01);
    EXPECT_NEAR(img.GetPixel(0, 0).g, 0, 0.01);
}

// One feature has a setting without a material, the other no setting at all. Both sit in one
// asset, so a single frame must get through both and record no DP commands.
TEST_F(RenderFeatureTest, DepthPeelingWithoutMaterialOrSettingQueuesNothing) {
    auto noMaterial = Object::Create<DPFeature>();
    noMaterial->dp_setting = std::make_shared<DPFeature::setting>();
    auto noSetting = Object::Create<DPFeature>();
    auto data = Object::Create<ForwardRendererData>();
    data->rendererFeatures = {noMaterial, noSetting};
    // Both captures start before MakeAsset, so messages logged while the features are set up count
    // as well as those of the frame.
    engine::test::LogCatcher logs;
    test::LogCapture systemLog;
    MakeAsset(data);
    MakeCamera();
    const ScriptableRenderContext& ctx = Frame();
    EXPECT_TRUE(Commands(ctx, "DP").empty());
    // The text says that the blit material is missing.
    EXPECT_TRUE(logs.Contains("丢失blit材质"));
    EXPECT_EQ(systemLog.CountContaining("DPFeature: the renderer asset gives no setting"), 1u);
    EXPECT_EQ(int(noMaterial->m_ScriptablePass->renderPassEvent), 500);
}

TEST_F(RenderFeatureTest, ReflectionDispatchesKernelOneThenZeroOverTruncatedGroups) {
    Screen::SetResolution(1000, 500);
    RenderPipelineManager::SetDrawing(false);
    auto cs = Object::Create<ComputeShader>("Test/Reflect");
    // Kernel indices follow the order of adding: Reflect is 0 and Clear is 1. The dispatch list
    // below therefore means clear first, then reflect.
    cs->AddKernel("Reflect", [](const ComputeThread&) {});
    cs->AddKernel("Clear", [](const ComputeThread&) {});
    auto feature = Object::Create<PRFeature>();
    feature->mysetting = std::make_shared<PRFeature::setting>();
    feature->mysetting->CS = cs;
    feature->mysetting->Position = {0, -1, 0};
    // A length of 2 shows that the pass normalises the vector: the shader gets (0, 1, 0, 0).
    feature->mysetting->Normal = {0, 2, 0};
    auto data = Object::Create<ForwardRendererData>();
    data->rendererFeatures = {feature};
    Ref<RenderPipelineAsset> asset = MakeAsset(data);
    asset->supportsCameraDepthTexture = true;
    Ref<Camera> cam = MakeCamera();
    const ScriptableRenderContext& ctx = Frame();
    auto cmds = Commands(ctx, "PR");
    ASSERT_FALSE(cmds.empty());
    EXPECT_EQ(cmds.front().kind, CommandKind::GetTemporaryRT);
    EXPECT_EQ(PropertyName(cmds.front().nameId), "temp1");
    EXPECT_EQ(cmds.front().descriptor.colorFormat, GraphicsFormat::RGBA8);
    EXPECT_TRUE(cmds.front().descriptor.enableRandomWrite);
    std::vector<std::string> dispatches, kernel0, kernel1;
    Vector4 normal, position;
    Matrix4x4 vp, ivp;
    float width = 0, height = 0;
    for (const auto& c : cmds) {
        if (c.kind == CommandKind::DispatchCompute)
            dispatches.push_back(std::to_string(c.kernel) + ":" + std::to_string(c.groupsX) + "x" +
                                 std::to_string(c.groupsY) + "x" + std::to_string(c.groupsZ));
        if (c.kind == CommandKind::SetComputeTextureParam)
            (c.kernel == 0 ? kernel0 : kernel1).push_back(PropertyName(c.nameId) + "=" + c.source.ToString());
        // Here and in the next two lines, a name other than the one compared falls into the second
        // variable, so a wrong parameter name shows up as a wrong value in the checks below.
        if (c.kind == CommandKind::SetComputeVectorParam) (PropertyName(c.nameId) == "_Normal" ? normal : position) = c.vector;
        if (c.kind == CommandKind::SetComputeMatrixParam) (PropertyName(c.nameId) == "_VP" ? vp : ivp) = c.matrix;
        if (c.kind == CommandKind::SetComputeFloatParam) (PropertyName(c.nameId) == "_Width" ? width : height) = c.value;
    }
    // Groups are the size divided by 8 with the fraction dropped: 1000 / 8 = 125, and 500 / 8 =
    // 62.5 becomes 62.
    EXPECT_EQ(dispatches, (std::vector<std::string>{"1:125x62x1", "0:125x62x1"}));
    EXPECT_EQ(kernel0, (std::vector<std::string>{"_Result=temp1", "_Sour=_CameraColorTexture",
                                                 "_Depth=_CameraDepthTexture"}));
    EXPECT_EQ(kernel1, std::vector<std::string>{"_Result=temp1"});
    EXPECT_EQ(normal, (Vector4{0, 1, 0, 0}));
    EXPECT_EQ(position, (Vector4{0, -1, 0, 0}));
    EXPECT_EQ(width, 1000);
    EXPECT_EQ(height, 500);
    EXPECT_EQ(vp, cam->projectionMatrix() * cam->worldToCameraMatrix());
    // The inverse is checked through its product with _VP, with a tolerance because float
    // inversion is not exact.
    Matrix4x4 product = vp * ivp;
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col) EXPECT_NEAR(product(r, col), r == col ? 1 : 0, 1e-3);
    EXPECT_EQ(Describe({cmds.back()}), std::vector<std::string>{"ReleaseTemporaryRT temp1"});
}

TEST_F(RenderFeatureTest, ReflectionKernelsRunOnTheirTexturesAndAMissingShaderIsAnError) {
    Screen::SetResolution(16, 16);
    auto cs = Object::Create<ComputeShader>("Test/Reflect");
    static const int result = PropertyToID("_Result"), sour = PropertyToID("_Sour");
    int written = 0;
    cs->AddKernel("Reflect", [&](const ComputeThread& t) {
        RenderImage* out = t.context->GetRWTexture(result);
        const RenderImage* in = t.context->GetTexture(sour);
        // Counting only threads that found both textures makes the total of 256 = 16 x 16 prove
        // the bindings as well as the dispatch of 2 x 2 groups.
        if (out && in) {
            // 15 - y mirrors the image top to bottom and fits only a height of 16.
            out->SetPixel(t.x, t.y, in->GetPixel(t.x, 15 - t.y));
            ++written;
        }
    });
    cs->AddKernel("Clear", [&](const ComputeThread& t) {
        if (RenderImage* out = t.context->GetRWTexture(result)) out->SetPixel(t.x, t.y, Color::clear());
    });
    auto feature = Object::Create<PRFeature>();
    feature->mysetting = std::make_shared<PRFeature::setting>();
    feature->mysetting->CS = cs;
    auto missing = Object::Create<PRFeature>();
    missing->mysetting = std::make_shared<PRFeature::setting>();
    auto data = Object::Create<ForwardRendererData>();
    data->rendererFeatures = {feature, missing};
    Ref<RenderPipelineAsset> asset = MakeAsset(data);
    asset->supportsCameraDepthTexture = true;
    MakeCamera();
    test::LogCapture systemLog;
    Frame();
    EXPECT_EQ(written, 256);
    // The feature without a shader logs one error and does not stop the other one from running.
    EXPECT_EQ(systemLog.CountContaining("ComputeShader missing!!"), 1u);
}

TEST_F(RenderFeatureTest, OverlayTriangleRunsOneEventEarlierAndCoversTheTarget) {
    Screen::SetResolution(16, 16);
    Ref<Shader> s = Shader::Create("Test/Overlay", Shader::kQueueTransparent);
    ShaderPass p;
    // Vertices are taken as clip positions, so no camera matrix moves the triangle and the draw
    // can pass the identity.
    p.clipSpaceVertices = true;
    p.fragment = [](const FragmentInput&) { return Color{1, 0, 1, 1}; };
    s->AddPass(std::move(p));
    auto feature = Object::Create<Boss2DLightPassFeature>();
    feature->settings->material = Object::Create<Material>("overlay", "Test/Overlay");
    auto data = Object::Create<ForwardRendererData>();
    data->rendererFeatures = {feature};
    Ref<RenderPipelineAsset> asset = MakeAsset(data);
    MakeCamera();
    const ScriptableRenderContext& ctx = Frame();
    EXPECT_EQ(int(feature->m_ScriptablePass->renderPassEvent), 498);
    auto cmds = Commands(ctx, "Boss2DLight");
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].kind, CommandKind::DrawMesh);
    EXPECT_EQ(cmds[0].matrix, Matrix4x4::identity());
    Mesh* tri = feature->m_ScriptablePass->m_BigTriangle.get();
    ASSERT_TRUE(tri);
    EXPECT_EQ(tri->indexFormat, IndexFormat::UInt16);
    EXPECT_EQ(tri->triangles, (std::vector<int>{0, 2, 1}));
    // A vertex at y = 3 lies far above the clip square, which ends at 1, so one triangle can
    // contain the whole square without a seam.
    EXPECT_EQ(tri->vertices[1], (Vector3{-1, 3, 0}));
    const RenderImage& img = RenderPipelineManager::backBuffer();
    int covered = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) covered += img.GetPixel(x, y) == Color{1, 0, 1, 1};
    EXPECT_EQ(covered, 256);
    // The mesh is kept; validity off leaves the pass queued and drawing nothing.
    feature->settings->validity = false;
    const ScriptableRenderContext& second = Frame();
    EXPECT_TRUE(Commands(second, "Boss2DLight").empty());
    EXPECT_EQ(feature->m_ScriptablePass->m_BigTriangle.get(), tri);
    bool queued = false;
    // The feature still enqueues its pass with validity off; it is the recording of the draw that
    // stops.
    for (auto* pass : asset->GetRenderer()->activeRenderPassQueue()) queued = queued || pass == feature->m_ScriptablePass.get();
    EXPECT_TRUE(queued);
}

}  // namespace
}  // namespace angler
