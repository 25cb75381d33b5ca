// RenderPipelineManager: camera order and stacks, camera data, culling, the back buffer.
#include "engine/render/RenderPipelineManager.h"

#include <algorithm>
#include <cmath>

#include "engine/net/Texture2D.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTargetPool.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
// State kept between frames and shared by all the static methods; S() builds it on first use.
struct State {
    std::unique_ptr<RenderImage> backBuffer;
    // Owns the last frame's context, so a pointer from lastFrame() goes stale once the next
    // RenderFrame replaces it.
    std::unique_ptr<ScriptableRenderContext> last;
    int frames = 0;
    bool recording = true;
    bool drawing = true;
};
State& S() {
    static State s;
    return s;
}

RenderImage& EnsureBackBuffer() {
    State& s = S();
    // A changed screen size replaces the image, which drops its content and leaves references to
    // the old one dangling. Fetch it again instead of keeping it across frames.
    if (!s.backBuffer || s.backBuffer->width() != Screen::width() || s.backBuffer->height() != Screen::height()) {
        RenderTextureDescriptor d;
        d.width = Screen::width();
        d.height = Screen::height();
        d.depthBufferBits = 32;
        s.backBuffer = std::make_unique<RenderImage>(d);
    }
    return *s.backBuffer;
}

// The object-space corners of a renderer's geometry.
bool LocalBounds(Renderer& r, Vector3& lo, Vector3& hi) {
    if (auto* sr = dynamic_cast<SpriteRenderer*>(&r)) {
        Sprite* s = sr->sprite().get();
        // False means there are no bounds, and Cull then leaves the renderer out altogether.
        if (!s) return false;
        // A zero or negative setting falls back to the default, which keeps the divisions below
        // away from zero.
        float ppu = s->pixelsPerUnit() > 0 ? s->pixelsPerUnit() : Sprite::kDefaultPixelsPerUnit;
        float w = s->rect().width / ppu, h = s->rect().height / ppu;
        Vector2 pv = s->pivotFraction();
        // Places the rectangle so that the pivot lies at the origin: 200 by 100 pixels at 100 per
        // unit is 2 by 1, and a pivot of (0.5, 0.5) gives corners (-1, -0.5) and (1, 0.5).
        lo = {-pv.x * w, -pv.y * h, 0};
        hi = {lo.x + w, lo.y + h, 0};
        return true;
    }
    if (auto mf = r.GetComponent<MeshFilter>()) {
        if (Mesh* m = mf->sharedMesh().get()) {
            m->GetBounds(&lo, &hi);
            return true;
        }
    }
    return false;
}

// Tests the box's eight corners in clip space, without dividing by w, which may be zero or
// negative for corners behind the camera. The test errs towards visible: a box outside the frustum
// that is not wholly beyond any single plane is kept.
bool OutsideFrustum(const Matrix4x4& mvp, Vector3 lo, Vector3 hi) {
    Vector4 c[8];
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i pick the corner: i = 5 (binary 101) takes hi.x, lo.y and hi.z.
        Vector3 p{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        c[i] = mvp * ToVector4(p, 1);
    }
    // Wholly outside one plane of -w <= x, y, z <= w.
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            bool all = true;
            for (int i = 0; i < 8 && all; ++i) {
                float v = axis == 0 ? c[i].x : axis == 1 ? c[i].y : c[i].z;
                // One corner on the inner side rules this plane out. With w = 5, x = -6 is beyond
                // the lower plane, while x = -5 counts as inside, so a box that just touches is
                // kept.
                if (sign < 0 ? v >= -c[i].w : v <= c[i].w) all = false;
            }
            if (all) return true;
        }
    }
    return false;
}
}  // namespace

// Goes through every renderer in the scene for each camera, with the cheap state and layer checks
// ahead of the matrix work. The result keeps the order of the search and is not sorted for
// drawing.
CullingResults Cull(const Camera& camera, const Matrix4x4& cullingMatrix) {
    CullingResults out;
    for (const Ref<Renderer>& ref : Object::FindObjectsOfType<Renderer>()) {
        Renderer* r = ref.get();
        if (!r || !r->isActiveAndEnabled()) continue;
        GameObject* go = r->gameObject().get();
        if (!go || !camera.Renders(go->layer())) continue;
        Vector3 lo, hi;
        if (!LocalBounds(*r, lo, hi)) continue;
        const Transform& t = *r->transform();
        Matrix4x4 model = Matrix4x4::TRS(t.position(), t.rotation(), t.lossyScale());
        // The product takes object-space corners straight to clip space, so a rotated object is
        // tested with its own tight box and not a larger world-aligned one.
        if (OutsideFrustum(cullingMatrix * model, lo, hi)) continue;
        out.visibleRenderers.push_back(ref);
    }
    return out;
}

RenderImage& RenderPipelineManager::backBuffer() {
    return EnsureBackBuffer();
}

const ScriptableRenderContext* RenderPipelineManager::lastFrame() {
    return S().last.get();
}

int RenderPipelineManager::framesRendered() {
    return S().frames;
}

void RenderPipelineManager::SetRecording(bool on) {
    S().recording = on;
}

void RenderPipelineManager::SetDrawing(bool on) {
    S().drawing = on;
}

// Puts both switches back on as well, and frees the back buffer and last context, so references to
// them taken earlier must not be used afterwards.
void RenderPipelineManager::Reset() {
    State& s = S();
    s.backBuffer.reset();
    s.last.reset();
    s.frames = 0;
    s.recording = true;
    s.drawing = true;
    RenderTargetPool::Instance().Reset();
    ScriptableRenderContext::ClearTextureCache();
}

bool RenderPipelineManager::RenderFrame() {
    Ref<RenderPipelineAsset> asset = GraphicsSettings::currentRenderPipeline().As<RenderPipelineAsset>();
    if (!asset) return false;
    auto ctx = std::make_unique<ScriptableRenderContext>();
    ctx->SetRecording(S().recording);
    ctx->SetDrawing(S().drawing);
    const int drawn = Render(*ctx, Camera::allCameras(), *asset);
    // Stored only after Render returns, so lastFrame() still gives the previous frame while this
    // one is being drawn.
    S().last = std::move(ctx);
    // A frame without any base camera still replaces the last context and returns true, but does
    // not count.
    if (drawn > 0) ++S().frames;
    return true;
}

namespace {

// The result of Resolve is passed on unchecked, so the callers handle null by falling back to the
// screen's size.
RenderImage* TargetImageOf(ScriptableRenderContext& ctx, Camera& cam) {
    if (Ref<RenderTexture> t = cam.targetTexture()) return ctx.Resolve(RenderTargetIdentifier::Of(t));
    return &EnsureBackBuffer();
}

// Draws one camera of a stack. stackColor and stackDepth carry the attachments along the stack:
// the base camera's call writes them at its end and the overlay calls read them. camRef must not
// be null.
void RenderOne(ScriptableRenderContext& ctx, RenderPipelineAsset& asset, const Ref<Camera>& camRef,
               CameraRenderType type, bool last, RenderTargetIdentifier& stackColor, RenderTargetIdentifier& stackDepth,
               const RenderTextureDescriptor* baseDesc) {
    Camera& cam = *camRef;
    AdditionalCameraData* extra = cam.GetComponent<AdditionalCameraData>().get();
    ScriptableRenderer* renderer = asset.GetRenderer(extra ? extra->rendererIndex : -1);
    if (!renderer) return;

    RenderingData data;
    CameraData& cd = data.cameraData;
    cd.camera = camRef;
    cd.renderType = type;
    cd.renderer = renderer;
    cd.resolveFinalTarget = last;
    RenderImage* target = TargetImageOf(ctx, cam);
    int w = target ? target->width() : Screen::width();
    int h = target ? target->height() : Screen::height();
    cd.pixelWidth = w;
    cd.pixelHeight = h;
    if (type == CameraRenderType::Base) {
        cd.renderScale = asset.renderScale;
        // Rounds to the nearest pixel and never goes below 1: width 1920 at scale 0.5 gives 960,
        // while width 1 at 0.25 rounds to 0 and is raised to 1.
        cd.cameraTargetDescriptor.width = std::max(1, int(std::lround(w * asset.renderScale)));
        cd.cameraTargetDescriptor.height = std::max(1, int(std::lround(h * asset.renderScale)));
        cd.cameraTargetDescriptor.colorFormat = asset.supportsHDR ? GraphicsFormat::B10G11R11 : GraphicsFormat::RGBA8;
        cd.cameraTargetDescriptor.depthBufferBits = 32;
    } else if (baseDesc) {
        // An overlay draws into the base camera's attachments, so it takes their size and format;
        // pixelWidth and pixelHeight above still come from its own target.
        cd.cameraTargetDescriptor = *baseDesc;
        cd.renderScale = asset.renderScale;
    }
    cd.viewMatrix = cam.worldToCameraMatrix();
    cd.projectionMatrix = cam.projectionMatrix();
    // Negative means use the asset's setting, 0 is off and anything else is on.
    auto option = [](int o, bool fallback) { return o < 0 ? fallback : o != 0; };
    cd.requiresDepthTexture = option(extra ? extra->requiresDepthOption : -1, asset.supportsCameraDepthTexture);
    cd.requiresOpaqueTexture = option(extra ? extra->requiresColorOption : -1, asset.supportsCameraOpaqueTexture);
    cd.postProcessEnabled = extra && extra->renderPostProcessing;
    cd.clearDepth = extra ? extra->clearDepth : true;
    if (extra) {
        // Has to be set before postProcessingEnabled is worked out below. Without the component
        // the renderer may still hold an older value, but postProcessEnabled is then false, so
        // post-processing stays off.
        renderer->m_UsePost = asset.m_UsePost;
        if (type == CameraRenderType::Overlay) {
            // For an overlay these two replace the values just worked out from the component's
            // options and the asset.
            cd.requiresOpaqueTexture = renderer->m_CanCopyColor;
            cd.requiresDepthTexture = renderer->m_CanCopyDepth;
        }
    }
    data.postProcessingEnabled = cd.postProcessEnabled && renderer->m_UsePost;
    // For a base camera these are still the CameraTarget defaults set in Render.
    cd.stackColorTarget = stackColor;
    cd.stackDepthTarget = stackDepth;

    // The order matters: Clear empties the queue that Setup fills, and culling has to finish
    // before Setup and the passes receive data.
    renderer->Clear(type);
    renderer->SetupCullingParameters(cd);
    // The matrix is read from the camera after SetupCullingParameters, so a change that hook makes
    // to the camera still counts.
    data.cullResults = Cull(cam, cam.cullingMatrix());
    ctx.BeginCamera(cd, target);
    renderer->Setup(ctx, data);
    renderer->SetupLights(ctx, data);
    renderer->Execute(ctx, data);
    if (type == CameraRenderType::Base) {
        // Read after Execute, so it picks up targets the renderer chose during Setup or while
        // running its passes.
        stackColor = renderer->cameraColorTarget();
        stackDepth = renderer->cameraDepthTarget();
    }
    ctx.EndCamera();
}

}  // namespace

// Draws stack by stack: each base camera in depth order, followed at once by its own overlays.
int RenderPipelineManager::Render(ScriptableRenderContext& ctx, const std::vector<Ref<Camera>>& cameras,
                                  RenderPipelineAsset& asset) {
    int drawn = 0;
    std::vector<Ref<Camera>> bases;
    for (const Ref<Camera>& c : cameras)
        if (c && c->renderType() == CameraRenderType::Base) bases.push_back(c);
    // Lower depth draws first and the stable sort keeps ties in list order: cameras A, B, C with
    // depths 1, 0, 0 draw as B, C, A.
    std::stable_sort(bases.begin(), bases.end(),
                     [](const Ref<Camera>& a, const Ref<Camera>& b) { return a->depth() < b->depth(); });
    for (const Ref<Camera>& base : bases) {
        if (!base) continue;
        std::vector<Ref<Camera>> overlays;
        // The overlays are gathered before anything draws, because the base camera must know
        // whether it is the last of its stack.
        for (const Ref<Camera>& o : base->activeStack())
            if (o && o->renderType() == CameraRenderType::Overlay) overlays.push_back(o);
        RenderTargetIdentifier color = RenderTargetIdentifier::CameraTarget();
        RenderTargetIdentifier depth = RenderTargetIdentifier::CameraTarget();
        GameObject* baseObject = base->gameObject().get();
        // The pool's camera bracket spans the base and all its overlays, since the overlays go on
        // drawing into the base's attachments.
        RenderTargetPool::Instance().BeginCamera(baseObject ? baseObject->name() : base->name());
        RenderOne(ctx, asset, base, CameraRenderType::Base, overlays.empty(), color, depth, nullptr);
        ++drawn;
        RenderTextureDescriptor baseDesc;
        {
            // The overlays take the base camera's target description.
            Camera& cam = *base;
            RenderImage* target = TargetImageOf(ctx, cam);
            // Repeats the base branch of RenderOne, whose camera data is local to that call. The
            // two must be changed together, or overlays would describe the shared attachments
            // wrongly.
            baseDesc.width = std::max(1, int(std::lround((target ? target->width() : Screen::width()) * asset.renderScale)));
            baseDesc.height = std::max(1, int(std::lround((target ? target->height() : Screen::height()) * asset.renderScale)));
            baseDesc.colorFormat = asset.supportsHDR ? GraphicsFormat::B10G11R11 : GraphicsFormat::RGBA8;
            baseDesc.depthBufferBits = 32;
        }
        for (size_t i = 0; i < overlays.size(); ++i) {
            if (!overlays[i]) continue;
            // With three overlays only i = 2 passes true for last, so the stack is finished
            // exactly once.
            RenderOne(ctx, asset, overlays[i], CameraRenderType::Overlay, i + 1 == overlays.size(), color, depth,
                      &baseDesc);
            ++drawn;
        }
        RenderTargetPool::Instance().EndCamera();
    }
    return drawn;
}

}  // namespace engine
