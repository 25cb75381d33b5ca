// Tests of the pipeline's frame: the forward renderer's passes and pixels, pass order and targets,
// the camera stack, intermediate-texture rules, culling, compute, blits, and the system's flags.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/tests/RenderTestSupport.h"

namespace engine {
namespace {

using test::LogCatcher;
using test::RenderTest;

// A feature whose per-camera step queues the passes it holds.
class QueueFeature final : public ScriptableRendererFeature {
public:
    // Not owned: the tests keep the passes as locals, which must live until the last RenderFrame
    // that queues them.
    std::vector<ScriptableRenderPass*> passes;
    // Counts the creation steps, which lets a test tell a reused renderer from a rebuilt one.
    int created = 0;
    void Create() override { ++created; }
    void AddRenderPasses(ScriptableRenderer& renderer, RenderingData&) override {
        // Queued in list order with no sorting here; putting them in event order is left to the
        // renderer.
        for (auto* p : passes) renderer.EnqueuePass(p);
    }
};

// A pass that notes its name, and optionally blits the camera colour through a material.
class NotePass final : public ScriptableRenderPass {
public:
    // The log is kept as a pointer, so the caller's vector has to outlive the pass. Several passes
    // may share one log, which then shows the order they ran in.
    NotePass(std::string name, RenderPassEvent evt, std::vector<std::string>* log) : log_(log) {
        passName = std::move(name);
        renderPassEvent = evt;
    }
    void Execute(ScriptableRenderContext& context, RenderingData& data) override {
        log_->push_back(passName);
        if (material) {
            CommandBuffer* cmd = CommandBufferPool::Get(passName);
            // Source and destination are the same target, so a material that reads the source
            // depends on the blit reading from a copy.
            cmd->Blit(data.cameraData.renderer->cameraColorTarget(), data.cameraData.renderer->cameraColorTarget(),
                      material, 0);
            // The buffer has to be executed before it goes back to the pool, where another user
            // may pick it up.
            context.ExecuteCommandBuffer(*cmd);
            CommandBufferPool::Release(cmd);
        }
    }
    // Null unless a test sets it; the pass then only notes its name and issues no commands.
    Ref<Material> material;

private:
    std::vector<std::string>* log_;
};

TEST_F(RenderTest, ForwardRendererDrawsOpaqueThenTransparentIntoTheBackBuffer) {
    Ref<ForwardRendererData> data = Object::Create<ForwardRendererData>();
    MakeAsset(data);
    MakeCamera();
    // At 10 units one unit is about 3.1 pixels, so this quad spans roughly columns 26 to 38.
    MakeQuad("Red", {0, 0, 0}, 4, ColorMaterial("red", {1, 0, 0, 1}));
    // One unit nearer the camera, its x range 0 to 4 covers about columns 32 to 46. Column 30 is
    // therefore red only, 36 has both quads, and 42 has the veil over the background.
    MakeQuad("Veil", {2, 0, -1}, 4, ColorMaterial("veil", {0, 1, 0, 0.5f}, true));
    ASSERT_TRUE(RenderPipelineManager::RenderFrame());
    const RenderImage& img = RenderPipelineManager::backBuffer();
    ASSERT_EQ(img.width(), 64);
    ASSERT_EQ(img.height(), 36);
    // Camera 10 units away, 60 degrees: the 36-pixel height spans 11.55 units, so 4 units are ~12 px.
    Color centre = img.GetPixel(30, 18), overlap = img.GetPixel(36, 18), veil = img.GetPixel(42, 18),
          corner = img.GetPixel(1, 1);
    EXPECT_NEAR(centre.r, 1, 0.01);
    EXPECT_NEAR(overlap.r, 0.5, 0.01);  // the transparent quad blends over the opaque one
    EXPECT_NEAR(overlap.g, 0.5, 0.01);
    EXPECT_NEAR(veil.g, 0.5, 0.01);
    // Half of the background's blue: 0.25 * (1 - 0.5) = 0.125.
    EXPECT_NEAR(veil.b, 0.125, 0.01);  // over the background
    EXPECT_NEAR(corner.b, 0.25, 0.01);
    const ScriptableRenderContext& ctx = *RenderPipelineManager::lastFrame();
    auto draws = Draws(ctx);
    // One draw per queue range, opaque first; the names recorded in each show which objects it
    // took.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0]->drawn, std::vector<std::string>{"Red"});
    EXPECT_EQ(draws[0]->range, RenderQueueRange::opaque());
    EXPECT_EQ(draws[1]->drawn, std::vector<std::string>{"Veil"});
    EXPECT_EQ(draws[1]->sortingCriteria, SortingCriteria::CommonTransparent);
    // No feature, no texture asked for: straight into the camera target, no temporaries.
    for (const auto& c : Commands(ctx)) EXPECT_NE(c.kind, CommandKind::GetTemporaryRT);
    EXPECT_TRUE(draws[0]->colors[0].isCameraTarget());
}

TEST_F(RenderTest, PassesRunInEventOrderOnTheIntermediateTexturesAndTheStackEndsBalanced) {
    std::vector<std::string> log;
    // Two passes share the value 499, so the test covers both the sorting by event and the order
    // among equals.
    NotePass late("Late", RenderPassEvent(499), &log), early("Early", RenderPassEvent::AfterRenderingOpaques, &log),
        sameEvent("SameEventQueuedLater", RenderPassEvent(499), &log);
    Ref<QueueFeature> feature = Object::Create<QueueFeature>();
    // Queued as Late, Early, SameEventQueuedLater. Sorting by event moves Early to the front and
    // must leave the two equal ones in the order they were queued.
    feature->passes = {&late, &early, &sameEvent};
    Ref<ForwardRendererData> data = Object::Create<ForwardRendererData>();
    // A renderer feature makes the renderer draw into its own textures, which are created, blitted
    // to the camera target and released within the frame.
    data->rendererFeatures = {feature};
    MakeAsset(data);
    MakeCamera();
    ASSERT_TRUE(RenderPipelineManager::RenderFrame());
    EXPECT_EQ(feature->created, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"Early", "Late", "SameEventQueuedLater"}));
    const ScriptableRenderContext& ctx = *RenderPipelineManager::lastFrame();
    EXPECT_EQ(Describe(Commands(ctx, "Create Camera Textures")),
              (std::vector<std::string>{"GetTemporaryRT _CameraColorTexture 64x36",
                                        "GetTemporaryRT _CameraDepthAttachment 64x36"}));
    EXPECT_EQ(Describe(Commands(ctx, "Final Blit")),
              std::vector<std::string>{"Blit _CameraColorTexture->CameraTarget copy"});
    EXPECT_EQ(Describe(Commands(ctx, "Camera Cleanup")),
              (std::vector<std::string>{"ReleaseTemporaryRT _CameraColorTexture",
                                        "ReleaseTemporaryRT _CameraDepthAttachment"}));
    // The first binding of the base camera clears colour and depth to the background; later ones do not.
    auto binds = Commands(ctx, "SetRenderTarget");
    ASSERT_GE(binds.size(), 2u);
    EXPECT_EQ(binds[0].colors[0].ToString(), "_CameraColorTexture");
    EXPECT_EQ(binds[0].depth.ToString(), "_CameraDepthAttachment");
    ASSERT_EQ(binds[1].kind, CommandKind::ClearRenderTarget);
    EXPECT_TRUE(binds[1].clearColor && binds[1].clearDepth);
    // One clear among all the bindings: a second one would wipe what earlier passes had drawn.
    EXPECT_EQ(std::count_if(binds.begin(), binds.end(), [](auto& c) { return c.kind == CommandKind::ClearRenderTarget; }), 1);
    // Nothing is still held after the frame, so each temporary taken during it was released.
    EXPECT_EQ(RenderTargetPool::Instance().heldCount(), 0);
    // A second frame builds nothing again; a changed data asset rebuilds (creation steps run again).
    RenderPipelineManager::RenderFrame();
    EXPECT_EQ(feature->created, 1);
    // Marking the asset dirty does no work by itself; the renderer is rebuilt during the next
    // RenderFrame.
    data->SetDirty();
    RenderPipelineManager::RenderFrame();
    EXPECT_EQ(feature->created, 2);
}

TEST_F(RenderTest, OverlayCamerasDrawIntoTheBaseCamerasTargetsAfterIt) {
    Ref<ForwardRendererData> data = Object::Create<ForwardRendererData>();
    Ref<QueueFeature> feature = Object::Create<QueueFeature>();  // forces the intermediate texture
    data->rendererFeatures = {feature};
    MakeAsset(data);
    Ref<Camera> base = MakeCamera("Base");
    // The base camera sees layer 0 only and the overlay below sees layer 5 only, so each quad can
    // appear in just one camera's draws.
    base->SetCullingMask(1 << 0);
    Ref<Camera> overlay = MakeCamera("Overlay");
    overlay->SetRenderType(CameraRenderType::Overlay);
    overlay->SetCullingMask(1 << 5);
    ASSERT_TRUE(base->AddToStack(overlay));
    // This overlay is in no camera's stack, so it must not be rendered on its own.
    Ref<Camera> lone = MakeCamera("LoneOverlay");
    lone->SetRenderType(CameraRenderType::Overlay);
    MakeQuad("World", {0, 0, 0}, 20, ColorMaterial("world", {1, 0, 0, 1}));
    MakeQuad("Ui", {0, 0, 0}, 2, ColorMaterial("ui", {0, 1, 0, 1}), 5);
    ASSERT_TRUE(RenderPipelineManager::RenderFrame());
    const ScriptableRenderContext& ctx = *RenderPipelineManager::lastFrame();
    auto draws = Draws(ctx);
    ASSERT_EQ(draws.size(), 4u);  // opaque + transparent per camera; the lone overlay draws nothing
    // Indices 0 and 1 are the base camera's opaque and transparent draws, 2 and 3 the overlay's. A
    // draw is recorded even when it finds no objects, which is why the overlay's opaque draw is
    // number 2.
    EXPECT_EQ(draws[0]->drawn, std::vector<std::string>{"World"});
    EXPECT_EQ(draws[2]->drawn, std::vector<std::string>{"Ui"});
    EXPECT_EQ(draws[2]->colors[0].ToString(), "_CameraColorTexture");  // the base camera's attachment
    std::vector<std::string> cameras;
    for (const auto& r : ctx.records())
        if (r.type == ContextRecord::Type::DrawRenderers) cameras.push_back(r.camera);
    EXPECT_EQ(cameras, (std::vector<std::string>{"Base", "Base", "Overlay", "Overlay"}));
    // The final blit and the releases come after the overlay, once.
    std::vector<std::string> order;
    // Records keep the camera they ran for, so the prefix shows that the closing steps belong to
    // the last camera of the stack and not to the base.
    for (const auto& r : ctx.records())
        if (r.buffer == "Final Blit" || r.buffer == "Camera Cleanup") order.push_back(r.camera + ":" + KindName(r.command.kind));
    EXPECT_EQ(order, (std::vector<std::string>{"Overlay:Blit", "Overlay:ReleaseTemporaryRT", "Overlay:ReleaseTemporaryRT"}));
    // The overlay clears depth only: the world stays around the UI quad.
    const RenderImage& img = RenderPipelineManager::backBuffer();
    EXPECT_NEAR(img.GetPixel(32, 18).g, 1, 0.01);
    // The world quad is 20 units wide in a view of about 20.5, so pixel (5, 5) lies on it, while
    // the 2-unit quad covers only some 6 pixels around the centre.
    EXPECT_NEAR(img.GetPixel(5, 5).r, 1, 0.01);
    // Starts false so that an overlay without any clear fails as well; if there were several
    // clears, the last one would decide.
    bool overlayClearedDepthOnly = false;
    for (const auto& r : ctx.records())
        if (r.camera == "Overlay" && r.command.kind == CommandKind::ClearRenderTarget)
            overlayClearedDepthOnly = r.command.clearDepth && !r.command.clearColor;
    EXPECT_TRUE(overlayClearedDepthOnly);
}

TEST_F(RenderTest, CullingTakesTheMaskAndTheCullingMatrix) {
    Ref<ForwardRendererData> data = Object::Create<ForwardRendererData>();
    MakeAsset(data);
    Ref<Camera> cam = MakeCamera();
    // Every layer but 4, the one that "Hidden layer" is placed on.
    cam->SetCullingMask(~(1 << 4));
    Ref<Material> m = ColorMaterial("m", {1, 1, 1, 1});
    MakeQuad("Seen", {0, 0, 0}, 1, m);
    MakeQuad("Hidden layer", {0, 0, 0}, 1, m, 4);
    // The camera stands 10 units in front of the origin on the negative z side, so z = -20 is
    // behind it.
    MakeQuad("Behind", {0, 0, -20}, 1, m);
    // At the quads' distance the view reaches only about 10 units to each side, far short of x =
    // 100.
    MakeQuad("Far aside", {100, 0, 0}, 1, m);
    auto names = [](const CullingResults& r) {
        std::vector<std::string> out;
        for (auto& x : r.visibleRenderers) out.push_back(x->gameObject()->name());
        return out;
    };
    EXPECT_EQ(names(Cull(*cam, cam->cullingMatrix())), std::vector<std::string>{"Seen"});
    // A culling matrix looking elsewhere culls with it until reset.
    cam->SetCullingMatrix(cam->projectionMatrix() * cam->worldToCameraMatrix() * Matrix4x4::Translate({-100, 0, 0}));
    // The extra translation by -100 brings x = 100 to the centre of the view and pushes "Seen" out
    // to x = -100. The camera itself has not moved; only the matrix used for culling has changed.
    EXPECT_EQ(names(Cull(*cam, cam->cullingMatrix())), std::vector<std::string>{"Far aside"});
    cam->ResetCullingMatrix();
    EXPECT_EQ(names(Cull(*cam, cam->cullingMatrix())), std::vector<std::string>{"Seen"});
}

TEST_F(RenderTest, BlitsStampTheirPassAndReadACopyWhenWritingInPlace) {
    std::vector<std::string> log;
    NotePass stamp("Stamp", RenderPassEvent::AfterRenderingTransparents, &log);
    test::MakeStampShader("Test/Stamp", 3);
    stamp.material = Object::Create<Material>("stamp", "Test/Stamp");
    Ref<QueueFeature> feature = Object::Create<QueueFeature>();
    feature->passes = {&stamp};
    Ref<ForwardRendererData> data = Object::Create<ForwardRendererData>();
    data->rendererFeatures = {feature};
    MakeAsset(data);
    // A black clear colour leaves only what the stamp adds in the pixel read below.
    MakeCamera("Main Camera", {0, 0, 0, 1});
    ASSERT_TRUE(RenderPipelineManager::RenderFrame());
    Color c = RenderPipelineManager::backBuffer().GetPixel(10, 10);
    // Scaled by 64 so that one stamp of 1/64 reads as 1; the tolerance of 0.2 is then about 0.003
    // in the channel itself.
    EXPECT_NEAR(c.r * 64, 1, 0.2);  // pass 0 once, onto a copy of the cleared target
    EXPECT_NEAR(c.g * 64, 1, 0.2);
}

TEST_F(RenderTest, ComputeKernelsRunInEightByEightGroupsAndWriteOnlyRandomWriteTargets) {
    Ref<ComputeShader> cs = Object::Create<ComputeShader>("Test/Ids");
    const int result = PropertyToID("_Result"), scale = PropertyToID("_Scale");
    int calls = 0;
    // The lambda captures by reference, so the counter and the property ids have to stay alive for
    // as long as the kernel can be dispatched.
    cs->AddKernel("Ids", [&](const ComputeThread& t) {
        ++calls;
        // The target may be missing, as in the second buffer below, so the kernel writes only when
        // it gets one.
        if (RenderImage* out = t.context->GetRWTexture(result))
            out->SetPixel(t.x, t.y, {float(t.x), float(t.y), t.context->GetFloat(scale), 1});
    });
    ScriptableRenderContext ctx;
    CommandBuffer cmd("Compute");
    const int rw = PropertyToID("_RW"), plain = PropertyToID("_Plain");
    // The last argument asks for random write; the two targets differ in nothing else but their
    // ids.
    cmd.GetTemporaryRT(rw, 20, 12, 0, FilterMode::Point, GraphicsFormat::RGBA16F, true);
    cmd.GetTemporaryRT(plain, 20, 12, 0, FilterMode::Point, GraphicsFormat::RGBA16F, false);
    cmd.SetComputeTextureParam(cs, 0, result, RenderTargetIdentifier::Property(rw));
    cmd.SetComputeFloatParam(cs, scale, 3);
    // Integer division gives 20 / 8 = 2 and 12 / 8 = 1 groups, so only the lower-left 16 x 8
    // pixels of the 20 x 12 target are computed.
    cmd.DispatchCompute(cs, 0, 20 / 8, 12 / 8, 1);
    ctx.ExecuteCommandBuffer(cmd);
    // Each group runs 8 x 8 = 64 threads, which makes 128 calls.
    EXPECT_EQ(calls, 2 * 1 * 64);
    // The buffer did not release the target, so it is still held here and can be found by its id.
    RenderImage* img = RenderTargetPool::Instance().Find(rw);
    // Thread (15, 7) is the last one in the covered area.
    EXPECT_EQ(img->GetPixel(15, 7).r, 15);
    EXPECT_EQ(img->GetPixel(15, 7).b, 3);
    EXPECT_EQ(img->GetPixel(16, 7).r, 0);  // past the truncated group count
    LogCatcher logs;
    CommandBuffer second("Compute");
    // Binds the same kernel property to the target without random write, replacing the earlier
    // binding.
    second.SetComputeTextureParam(cs, 0, result, RenderTargetIdentifier::Property(plain));
    second.DispatchCompute(cs, 0, 1, 1, 1);
    // Only kernel 0 was added, so index 4 must be reported in the log and not run.
    second.DispatchCompute(cs, 4, 1, 1, 1);
    ctx.ExecuteCommandBuffer(second);
    EXPECT_TRUE(logs.Contains("which was not made for random write"));
    EXPECT_TRUE(logs.Contains("has no kernel 4"));
    EXPECT_EQ(RenderTargetPool::Instance().Find(plain)->GetPixel(1, 1).r, 0);
    // Released in a buffer of their own because the checks above still read both images.
    CommandBuffer done;
    done.ReleaseTemporaryRT(rw);
    done.ReleaseTemporaryRT(plain);
    ctx.ExecuteCommandBuffer(done);
}

TEST_F(RenderTest, AReadOfAMissingTemporaryIsReported) {
    ScriptableRenderContext ctx;
    CommandBuffer cmd("Bad");
    const int gone = PropertyToID("_GoneTemp");
    cmd.GetTemporaryRT(gone, 4, 4, 0, FilterMode::Point, GraphicsFormat::RGBA8);
    cmd.ReleaseTemporaryRT(gone);
    // One blit with two bad ends: the source was requested and released again, the destination was
    // never requested. Each end gives its own report, the source first.
    cmd.Blit(RenderTargetIdentifier::Property(gone), RenderTargetIdentifier::Property("_NeverMade"));
    LogCatcher logs;
    ctx.ExecuteCommandBuffer(cmd);
    auto& reports = RenderTargetPool::Instance().reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].kind, RenderTargetReport::Kind::AlreadyReleased);
    EXPECT_EQ(reports[1].kind, RenderTargetReport::Kind::NeverRequested);
    RenderTargetPool::Instance().ClearReports();  // seen: the fixture's check would fail the test
}

TEST_F(RenderTest, UsePostIsCopiedOnlyForCamerasWithPipelineDataAndOverlaysTakeTheCopyFlags) {
    Ref<ForwardRendererData> data = Object::Create<ForwardRendererData>();
    Ref<RenderPipelineAsset> asset = MakeAsset(data);
    asset->SetUsePost(true);
    asset->supportsCameraDepthTexture = true;
    // No AdditionalCameraData yet, so the first frame must leave the renderer's flag false
    // although the asset has it on.
    Ref<Camera> base = MakeCamera("Base");
    ASSERT_TRUE(RenderPipelineManager::RenderFrame());
    // The pointer is read again after later frames, so nothing in between may make the asset build
    // a new renderer.
    ScriptableRenderer* renderer = asset->GetRenderer();
    EXPECT_FALSE(renderer->m_UsePost);  // no per-camera settings on the camera
    // With the component in place, the next frame copies the asset's flag to the renderer.
    base->gameObject()->AddComponent<AdditionalCameraData>();
    Ref<Camera> overlay = MakeCamera("Overlay");
    overlay->SetRenderType(CameraRenderType::Overlay);
    overlay->gameObject()->AddComponent<AdditionalCameraData>()->requiresDepthOption = 1;
    base->AddToStack(overlay);
    RenderPipelineManager::RenderFrame();
    EXPECT_TRUE(renderer->m_UsePost);
    // The base camera copies its depth (the asset asks for it); the overlay, whose renderer may not
    // copy depth, gets no depth copy although its own settings ask for one.
    std::vector<std::string> copies;
    // Counts the blits of the depth copy by camera; an entry for the overlay would mean that its
    // own request had been followed.
    for (const auto& r : RenderPipelineManager::lastFrame()->records())
        if (r.buffer == "Copy Depth" && r.command.kind == CommandKind::Blit) copies.push_back(r.camera);
    EXPECT_EQ(copies, std::vector<std::string>{"Base"});
    asset->SetUsePost(false);
    RenderPipelineManager::RenderFrame();
    // The flag is copied again on a later frame, so switching it off on the asset also reaches a
    // renderer that had it on.
    EXPECT_FALSE(renderer->m_UsePost);
}

}  // namespace
}  // namespace engine
