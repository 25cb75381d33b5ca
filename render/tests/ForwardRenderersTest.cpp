// Tests of the extra forward renderers and the camera override: the depth swap across frames and
// overlays, no clearing for swapping overlays, a pool that does not grow, copy flags, the single
// target's attachment and pass list, the override's events, matrices, globals and culling matrix.
#include <gtest/gtest.h>

#include "engine/render/tests/RenderTestSupport.h"
#include "render/ForwardRapidRenderer.h"
#include "render/OverrideCameraRenderFeature.h"
#include "render/tests/RenderFeatureTestSupport.h"

namespace angler {
namespace {

using namespace engine;
using test::RenderFeatureTest;

// A feature that adds nothing (its presence alone asks for the intermediate attachment).
class IdleFeature final : public ScriptableRendererFeature {
public:
    void Create() override {}
    void AddRenderPasses(ScriptableRenderer&, RenderingData&) override {}
};

// The depth target each camera bound first in a frame, "camera:target".
std::vector<std::string> DepthBindings(const ScriptableRenderContext& ctx) {
    // Takes the first depth target of each run of records with the same camera. Only one camera is
    // remembered, so a camera whose bindings were interleaved with another's would appear twice.
    std::vector<std::string> out;
    std::string last;
    for (const auto& r : ctx.records()) {
        // Only the buffer named SetRenderTarget counts, so targets bound by commands in other
        // buffers are ignored.
        if (r.buffer != "SetRenderTarget" || r.command.kind != CommandKind::SetRenderTarget || r.camera == last) continue;
        last = r.camera;
        out.push_back(r.camera + ":" + r.command.depth.ToString());
    }
    return out;
}

TEST_F(RenderFeatureTest, RapidRendererAlternatesDepthTargetsAndItsOverlaysFollowWithoutClearing) {
    allowLeaks = true;  // the inactive depth target stays held by design
    auto data = Object::Create<ForwardRapidRendererData>();
    Ref<RenderPipelineAsset> a = MakeAsset(data);
    Ref<Camera> base = MakeCamera("Base");
    Ref<Camera> overlay = MakeCamera("Overlay");
    overlay->SetRenderType(CameraRenderType::Overlay);
    base->AddToStack(overlay);
    std::vector<std::vector<std::string>> frames;
    int createdAfterFirst = 0;
    // Four frames make two full rounds of the swap. With m_Swap false at the start, the frames use
    // the Swap target, the plain one, Swap and plain again.
    for (int f = 0; f < 4; ++f) {
        frames.push_back(DepthBindings(Frame()));
        // Taken after the first frame, when the targets have been made; the same count after the
        // fourth means that later frames reuse them.
        if (f == 0) createdAfterFirst = RenderTargetPool::Instance().createdCount();
    }
    // The overlay has the same target as its base: the swap turns once per frame, not once per
    // camera.
    EXPECT_EQ(frames[0], (std::vector<std::string>{"Base:_CameraDepthAttachmentSwap", "Overlay:_CameraDepthAttachmentSwap"}));
    EXPECT_EQ(frames[1], (std::vector<std::string>{"Base:_CameraDepthAttachment", "Overlay:_CameraDepthAttachment"}));
    EXPECT_EQ(frames[2], frames[0]);
    EXPECT_EQ(frames[3], frames[1]);
    EXPECT_EQ(RenderTargetPool::Instance().createdCount(), createdAfterFirst);  // the pool does not grow
    EXPECT_EQ(RenderTargetPool::Instance().heldCount(), 1);                    // the inactive depth target
    // m_Swap belongs to the class, not to one renderer, so a value left behind by another test
    // would shift the whole pattern.
    EXPECT_TRUE(ForwardRapidRenderer::m_Swap == false);                        // four inversions
    // The fifth frame uses the Swap target again, like the first. Both depth targets are
    // requested, but only the active one is released at cleanup, which leaves
    // _CameraDepthAttachment held.
    const ScriptableRenderContext& ctx = Frame();
    EXPECT_EQ(Describe(Commands(ctx, "Create Camera Textures")),
              (std::vector<std::string>{"GetTemporaryRT _CameraDepthAttachmentSwap 64x36",
                                        "GetTemporaryRT _CameraDepthAttachment 64x36",
                                        "GetTemporaryRT _CameraColorTexture 64x36"}));
    int overlayClears = 0, baseClears = 0;
    // The conditional picks which counter to raise. One clear by the base serves the whole stack;
    // a clear by the overlay would wipe contents of the targets it shares with the base.
    for (const auto& r : ctx.records())
        if (r.command.kind == CommandKind::ClearRenderTarget) (r.camera == "Overlay" ? overlayClears : baseClears)++;
    EXPECT_EQ(overlayClears, 0);
    EXPECT_EQ(baseClears, 1);
    std::vector<std::string> releases;
    for (const auto& c : Commands(ctx, "Camera Cleanup")) releases.push_back(Describe({c})[0]);
    EXPECT_EQ(releases, (std::vector<std::string>{"ReleaseTemporaryRT _CameraColorTexture",
                                                  "ReleaseTemporaryRT _CameraDepthAttachmentSwap"}));
    EXPECT_TRUE(a->GetRenderer()->m_DepthSwap);
}

TEST_F(RenderFeatureTest, CopyFlagsComeFromTheDataAndDecideAnOverlaysTextures) {
    struct Case {
        bool copyColor, copyDepth;
    };
    // The two flags change together, so copyDepth alone is enough to name the case in the trace.
    for (Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.copyDepth);
        // SetUp has run only once for both cases, so each one starts with its own resets and
        // resolution.
        Player::Reset();
        engine::ResetForTests();
        ResetRenderForTests();
        Screen::SetResolution(64, 36);
        auto data = Object::Create<ForwardSingleRTRendererData>();
        data->m_CopyColor = c.copyColor;
        data->m_CopyDepth = c.copyDepth;
        Ref<RenderPipelineAsset> a = MakeAsset(data);
        Ref<Camera> base = MakeCamera("Base");
        base->gameObject()->AddComponent<AdditionalCameraData>()->requiresDepthOption = 1;
        Ref<Camera> overlay = MakeCamera("Overlay");
        overlay->SetRenderType(CameraRenderType::Overlay);
        auto extra = overlay->gameObject()->AddComponent<AdditionalCameraData>();
        extra->requiresDepthOption = 1;  // asked for; the renderer's flag decides
        extra->requiresColorOption = 1;
        base->AddToStack(overlay);
        const ScriptableRenderContext& ctx = Frame();
        ScriptableRenderer* r = a->GetRenderer();
        EXPECT_EQ(r->m_CanCopyColor, c.copyColor);
        EXPECT_EQ(r->m_CanCopyDepth, c.copyDepth);
        EXPECT_FALSE(r->m_DepthSwap);
        int overlayDepthCopies = 0, overlayColorCopies = 0;
        for (const auto& rec : ctx.records()) {
            // The base camera asks for depth too, so copies made for it must be left out of the
            // counts.
            if (rec.camera != "Overlay" || rec.command.kind != CommandKind::Blit) continue;
            overlayDepthCopies += rec.buffer == "Copy Depth";
            overlayColorCopies += rec.buffer == "Copy Color";
        }
        EXPECT_EQ(overlayDepthCopies, c.copyDepth ? 1 : 0);
        EXPECT_EQ(overlayColorCopies, c.copyColor ? 1 : 0);
    }
}

TEST_F(RenderFeatureTest, SingleTargetRendererUsesItsOwnColourAttachmentAndNoPostProcessing) {
    auto feature = Object::Create<IdleFeature>();  // asks for the attachment
    auto data = Object::Create<ForwardSingleRTRendererData>();
    data->rendererFeatures = {feature};
    Ref<RenderPipelineAsset> a = MakeAsset(data);
    // Post-processing is on in the asset and on the camera, so its absence from the pass list
    // below comes from the renderer.
    a->SetUsePost(true);
    Ref<Camera> cam = MakeCamera();
    cam->gameObject()->AddComponent<AdditionalCameraData>()->renderPostProcessing = true;
    const ScriptableRenderContext& ctx = Frame();
    EXPECT_EQ(Describe(Commands(ctx, "Create Camera Textures")),
              (std::vector<std::string>{"GetTemporaryRT _CameraSingleRTColorTexture 64x36",
                                        "GetTemporaryRT _CameraDepthAttachment 64x36"}));
    EXPECT_EQ(a->GetRenderer()->cameraColorTarget().ToString(), "_CameraSingleRTColorTexture");
    // No depth copy for a base camera: "_CameraDepthTexture" is a plain white texture.
    auto depth = Commands(ctx, "Depth Texture");
    ASSERT_EQ(depth.size(), 1u);
    EXPECT_EQ(PropertyName(depth[0].nameId), "_CameraDepthTexture");
    // Resolve is not const while Frame returns a const context, hence the cast.
    RenderImage* white = const_cast<ScriptableRenderContext&>(ctx).Resolve(depth[0].source);
    ASSERT_TRUE(white);
    EXPECT_EQ(white->GetPixel(0, 0), Color::white());
    std::vector<std::string> passes;
    for (auto* p : a->GetRenderer()->activeRenderPassQueue()) passes.push_back(p->passName);
    // The idle feature adds no pass of its own. Final Blit is needed because the scene was drawn
    // to the intermediate attachment and not to the camera target.
    EXPECT_EQ(passes, (std::vector<std::string>{"Render Opaques", "Render Transparents", "Final Blit"}));
    EXPECT_TRUE(a->GetRenderer()->m_UsePost);  // copied; this renderer runs no post-processing of its own
}

TEST_F(RenderFeatureTest, CameraOverrideEventsMatricesGlobalsAndTheRestoredCullingMatrix) {
    auto feature = Object::Create<OverrideCameraRenderFeature>();
    // Layer 6 belongs to the feature alone: the renderer's own masks below leave it out, so the
    // quad is not drawn a second time with the camera's normal matrices.
    feature->settings.filteringSettings.layerMask = 1 << 6;
    feature->settings.cameraSettings->cameraFieldOfView = 30;
    feature->settings.cameraSettings->offset = {1, 2, 3, 0};
    auto data = Object::Create<ForwardRendererData>();
    data->rendererFeatures = {feature};
    data->opaqueLayerMask = ~(1 << 6);
    data->transparentLayerMask = ~(1 << 6);
    MakeAsset(data);
    Ref<Camera> cam = MakeCamera();
    MakeQuad("Weapon", {0, 0, 0}, 1, ColorMaterial("w", {1, 1, 0, 1}), 6);
    const ScriptableRenderContext& ctx = Frame();
    EXPECT_EQ(int(feature->overrideCameraRenderOpaquePass->renderPassEvent), 300);
    EXPECT_EQ(int(feature->overrideCameraRenderTransparentPass->renderPassEvent), 499);
    EXPECT_EQ(feature->overrideCameraRenderOpaquePass->m_ShaderTagIdList, ForwardShaderTags());
    std::vector<RenderCommand> matrices, globals;
    std::vector<const DrawRenderersRecord*> draws;
    for (const auto& r : ctx.records()) {
        // Matches the feature's two draws, one from the opaque pass and one from the transparent
        // pass; the renderer's own masks are ~(1 << 6) and do not compare equal.
        if (r.type == ContextRecord::Type::DrawRenderers && r.draw.layerMask == (1 << 6)) draws.push_back(&r.draw);
        if (r.command.kind == CommandKind::SetViewProjectionMatrices) matrices.push_back(r.command);
        if (r.command.kind == CommandKind::SetGlobalVector || r.command.kind == CommandKind::SetGlobalFloat)
            globals.push_back(r.command);
    }
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0]->drawn, std::vector<std::string>{"Weapon"});
    EXPECT_EQ(draws[0]->range, RenderQueueRange::opaque());
    EXPECT_EQ(draws[1]->range, RenderQueueRange::transparent());
    // Only the field of view changes; aspect and clip planes stay the camera's.
    const Matrix4x4 p = Matrix4x4::Perspective(30, cam->aspect(), cam->nearClipPlane(), cam->farClipPlane());
    Matrix4x4 shifted = cam->worldToCameraMatrix();
    Vector4 t = shifted.GetColumn(3);
    // The offset is added to the translation column, so it shifts objects in view space: a
    // translation of (0, 0, -10) would become (1, 2, -7). w stays as it was.
    shifted.SetColumn(3, {t.x + 1, t.y + 2, t.z + 3, t.w});
    ASSERT_EQ(matrices.size(), 4u);  // override, restore; for each of the two passes
    EXPECT_EQ(matrices[0].matrix, shifted);
    EXPECT_EQ(matrices[0].matrix2, p);
    EXPECT_EQ(draws[0]->projection, p);
    EXPECT_EQ(matrices[1].matrix, cam->worldToCameraMatrix());
    EXPECT_EQ(matrices[1].matrix2, cam->projectionMatrix());
    // Three per pass: the _DovPerspectiveLineZ vector, then _DovPerspectiveRenderer set to 1 for
    // the draw and back to 0 afterwards.
    ASSERT_EQ(globals.size(), 6u);
    EXPECT_EQ(PropertyName(globals[0].nameId), "_DovPerspectiveLineZ");
    // Row 2 of the view-projection matrix gives clip z when multiplied with a world position. It
    // comes from the camera's own matrices, not the overridden ones.
    EXPECT_EQ(globals[0].vector, (cam->projectionMatrix() * cam->worldToCameraMatrix()).GetRow(2));
    EXPECT_EQ(globals[1].value, 1);
    EXPECT_EQ(PropertyName(globals[2].nameId), "_DovPerspectiveRenderer");
    EXPECT_EQ(globals[2].value, 0);
    // Mended: the culling matrix is the camera's own again after the pass.
    EXPECT_FALSE(cam->hasCustomCullingMatrix());
    EXPECT_EQ(cam->cullingMatrix(), cam->projectionMatrix() * cam->worldToCameraMatrix());
}

// The default layer mask is 0, which no layer can match, so the feature does not draw the quad.
// Both passes run all the same: two empty draws, and a set and a restore of the matrices each,
// four in all.
TEST_F(RenderFeatureTest, CameraOverrideDefaultsDrawNothingAndStillSetAndRestore) {
    auto feature = Object::Create<OverrideCameraRenderFeature>();
    auto data = Object::Create<ForwardRendererData>();
    data->rendererFeatures = {feature};
    MakeAsset(data);
    MakeCamera();
    MakeQuad("Anything", {0, 0, 0}, 1, ColorMaterial("a", {1, 1, 1, 1}));
    const ScriptableRenderContext& ctx = Frame();
    int emptyDraws = 0, vp = 0;
    for (const auto& r : ctx.records()) {
        if (r.type == ContextRecord::Type::DrawRenderers && r.draw.layerMask == 0) emptyDraws += r.draw.drawn.empty();
        vp += r.command.kind == CommandKind::SetViewProjectionMatrices;
    }
    EXPECT_EQ(emptyDraws, 2);
    EXPECT_EQ(vp, 4);
    // A 1 left behind would still be seen by shaders that read the global later.
    EXPECT_EQ(Shader::GetGlobalFloat(OverrideCameraRenderFeature::perspectiveRendererId()), 0);
}

}  // namespace
}  // namespace angler
