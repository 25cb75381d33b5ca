// ScriptableRenderContext: command execution, target resolution, renderer drawing, compute.
#include "engine/render/ScriptableRenderContext.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/Debug.h"
#include "engine/net/Texture2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTargetPool.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"

namespace engine {

namespace {

// Looked up on the first call and kept, since SourceOverride compares against it on each texture
// read.
int MainTexId() {
    static const int id = PropertyToID("_MainTex");
    return id;
}

// A texture's converted image with the size it was converted at, which ImageOfTexture2D compares
// to decide on a rebuild.
struct TextureEntry {
    int width = 0, height = 0;
    RenderImage image;
};
std::unordered_map<Ref<Object>, TextureEntry>& TextureCache() {
    static std::unordered_map<Ref<Object>, TextureEntry> cache;
    return cache;
}

// Converts on first use or when the size differs, flipping the rows: in a texture 4 pixels high,
// row 0 lands in image row 3. The returned pointer stays valid while other entries are added,
// because an unordered_map does not move its elements, but not past ClearTextureCache.
RenderImage* ImageOfTexture2D(const Ref<Object>& ref, Texture2D& t) {
    auto& entry = TextureCache()[ref];
    if (entry.width != t.width() || entry.height != t.height() || entry.image.width() != t.width()) {
        RenderTextureDescriptor d;
        d.width = t.width();
        d.height = t.height();
        entry.image = RenderImage(d);
        entry.width = t.width();
        entry.height = t.height();
        // Texture2D rows run from the top; images from the bottom.
        for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x) entry.image.SetPixel(x, t.height() - 1 - y, t.GetPixel(x, y));
    }
    return &entry.image;
}

std::unordered_map<Ref<Object>, RenderImage>& RenderTextureImages() {
    static std::unordered_map<Ref<Object>, RenderImage> images;
    return images;
}

// A draw's looked-up values: a few ids, read once per pixel each; a short list beats a hash map.
template <class V>
class IdCache {
public:
    // Null means the id was not looked up yet, which differs from a stored null texture: for that,
    // the result points at a null pointer. The result is valid until the next Put, which may move
    // the items, so callers copy the value at once.
    const V* Find(int id) const {
        for (const auto& [k, v] : items_)
            if (k == id) return &v;
        return nullptr;
    }
    void Put(int id, V v) { items_.emplace_back(id, v); }

private:
    std::vector<std::pair<int, V>> items_;
};

// What a draw's fragments read: overrides (what the draw binds), the material, the globals, the
// shader's defaults, in that order; ids looked up once per draw.
class DrawShaderContext final : public ShaderContext {
public:
    // Keeps plain pointers, so the material and shader must outlive the context. The draw methods
    // build one per draw on the stack.
    DrawShaderContext(ScriptableRenderContext& ctx, const Material* material, const Shader* shader)
        : ctx_(ctx), material_(material), shader_(shader) {}
    // Fill this before the first read: a float, vector or texture already cached hides a later
    // override.
    PropertySheet overrides;

    float GetFloat(int id) const override {
        if (const float* cached = floats_.Find(id)) return *cached;
        float v = 0;
        if (const float* f = overrides.FindFloat(id)) {
            // The empty body is deliberate: TryGetFloat has already written v, and a true result
            // only has to stop the chain before the globals. GetVector uses the same form.
            v = *f;
        } else if (material_ && material_->TryGetFloat(PropertyName(id), &v)) {
        } else if (const float* g = GlobalShaderProperties().FindFloat(id)) {
            v = *g;
        } else if (const float* d = shader_ ? shader_->defaults().FindFloat(id) : nullptr) {
            v = *d;
        }
        // The fallback 0 is cached as well, so an id set nowhere goes through the chain once per
        // draw.
        floats_.Put(id, v);
        return v;
    }
    Vector4 GetVector(int id) const override {
        if (const Vector4* cached = vectors_.Find(id)) return *cached;
        Vector4 v{};
        if (const Vector4* o = overrides.FindVector(id)) {
            v = *o;
        } else if (material_ && material_->TryGetVector(PropertyName(id), &v)) {
        } else if (const Vector4* g = GlobalShaderProperties().FindVector(id)) {
            v = *g;
        } else if (const Vector4* d = shader_ ? shader_->defaults().FindVector(id) : nullptr) {
            v = *d;
        }
        vectors_.Put(id, v);
        return v;
    }
    // Matrices skip the material and the cache: the order is override, global, shader default,
    // then identity.
    Matrix4x4 GetMatrix(int id) const override {
        if (const Matrix4x4* o = overrides.FindMatrix(id)) return *o;
        if (const Matrix4x4* g = GlobalShaderProperties().FindMatrix(id)) return *g;
        if (const Matrix4x4* d = shader_ ? shader_->defaults().FindMatrix(id) : nullptr) return *d;
        return Matrix4x4::identity();
    }
    // Each source but the last holds an identifier or object that the context turns into an image.
    // The first source that has an entry decides, even when it resolves to null; later ones are
    // not tried.
    const RenderImage* GetTexture(int id) const override {
        if (const RenderImage* const* cached = textures_.Find(id)) return *cached;
        const RenderImage* image = nullptr;
        if (const RenderTargetIdentifier* o = overrides.FindTexture(id)) {
            image = ctx_.Resolve(*o);
        } else if (Ref<Object> t = material_ ? material_->GetTexture(PropertyName(id)) : Ref<Object>{}) {
            image = ctx_.Resolve(RenderTargetIdentifier::Of(t));
        } else if (const RenderTargetIdentifier* g = GlobalShaderProperties().FindTexture(id)) {
            image = ctx_.Resolve(*g);
        } else if (const RenderTargetIdentifier* d = shader_ ? shader_->defaults().FindTexture(id) : nullptr) {
            image = ctx_.Resolve(*d);
        } else if (RenderTargetPool::Instance().IsHeld(id)) {
            // A held temporary is visible to shaders under its name, as the pipeline's are.
            image = RenderTargetPool::Instance().Find(id);
        }
        // Null is cached too. Resolving a target that is not held files a pool report, so without
        // this each pixel could file another one.
        textures_.Put(id, image);
        return image;
    }
    // The sources are joined with "or", so a keyword enabled globally cannot be switched off by a
    // material.
    bool IsKeywordEnabled(const std::string& k) const override {
        return (material_ && material_->IsKeywordEnabled(k)) || overrides.IsKeywordEnabled(k) ||
               GlobalShaderProperties().IsKeywordEnabled(k);
    }

private:
    ScriptableRenderContext& ctx_;
    const Material* material_;
    const Shader* shader_;
    mutable IdCache<float> floats_;
    mutable IdCache<Vector4> vectors_;
    mutable IdCache<const RenderImage*> textures_;
};

// What a compute kernel reads and writes during one dispatch. Numbers come from the shader's own
// values, shared by its kernels, while textures are bound per kernel; both fall back to the
// globals.
class DispatchContext final : public ComputeContext {
public:
    DispatchContext(ScriptableRenderContext& ctx, const ComputeShader& cs, int kernel)
        : ctx_(ctx), cs_(cs), textures_(cs.FindKernelTextures(kernel)) {}
    float GetFloat(int id) const override {
        if (const float* f = cs_.values().FindFloat(id)) return *f;
        return Shader::GetGlobalFloat(id);
    }
    Vector4 GetVector(int id) const override {
        if (const Vector4* v = cs_.values().FindVector(id)) return *v;
        return Shader::GetGlobalVector(id);
    }
    Matrix4x4 GetMatrix(int id) const override {
        if (const Matrix4x4* m = cs_.values().FindMatrix(id)) return *m;
        if (const Matrix4x4* g = GlobalShaderProperties().FindMatrix(id)) return *g;
        return Matrix4x4::identity();
    }
    const RenderImage* GetTexture(int id) const override { return Find(id); }
    // Returns null both for an unbound texture and for one not made for random write, so a kernel
    // must check before writing. The second case is logged once per dispatch, since the kernel
    // runs for each thread.
    RenderImage* GetRWTexture(int id) const override {
        RenderImage* image = Find(id);
        if (image && !image->randomWrite()) {
            if (!reported_) {
                Debug::LogError("ComputeShader '" + cs_.name() + "': write to '" + PropertyName(id) +
                                "', which was not made for random write; the write is dropped");
                reported_ = true;
            }
            return nullptr;
        }
        return image;
    }

private:
    RenderImage* Find(int id) const {
        if (auto it = cache_.find(id); it != cache_.end()) return it->second;
        RenderImage* image = nullptr;
        if (const RenderTargetIdentifier* t = textures_ ? textures_->FindTexture(id) : nullptr) {
            image = ctx_.Resolve(*t);
        } else if (const RenderTargetIdentifier* g = GlobalShaderProperties().FindTexture(id)) {
            image = ctx_.Resolve(*g);
        }
        // Failed lookups are stored as well, so the remaining threads do not resolve, and possibly
        // report, the same id again.
        cache_[id] = image;
        return image;
    }
    ScriptableRenderContext& ctx_;
    const ComputeShader& cs_;
    const PropertySheet* textures_;
    mutable std::unordered_map<int, RenderImage*> cache_;
    mutable bool reported_ = false;
};

Matrix4x4 LocalToWorld(const Transform& t) {
    return Matrix4x4::TRS(t.position(), t.rotation(), t.lossyScale());
}

// The geometry of a renderer in its object's space.
struct Geometry {
    std::vector<Vector3> positions;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<int> indices;
    Ref<Object> texture;  // a sprite's texture, bound as "_MainTex"
};

// Fills g from the sprite or from the MeshFilter's mesh. False means there is nothing to draw, and
// the caller then skips the renderer.
bool GeometryOf(Renderer& r, Geometry& g) {
    if (auto* sr = dynamic_cast<SpriteRenderer*>(&r)) {
        Sprite* sprite = sr->sprite().get();
        if (!sprite) return false;
        Texture2D* tex = sprite->texture().get();
        if (!tex || tex->width() <= 0 || tex->height() <= 0) return false;
        SpriteRect rc = sprite->rect();
        // A pixelsPerUnit of zero or less would divide by zero or mirror the quad, so the default
        // replaces it.
        float ppu = sprite->pixelsPerUnit() > 0 ? sprite->pixelsPerUnit() : Sprite::kDefaultPixelsPerUnit;
        float w = rc.width / ppu, h = rc.height / ppu;
        Vector2 pv = sprite->pivotFraction();
        // Places the pivot at the object's origin. A 200x100 rect at 100 pixels per unit is 2x1
        // units; with pivot (0.5, 0.5) it spans x from -1 to 1 and y from -0.5 to 0.5.
        float x0 = -pv.x * w, x1 = x0 + w, y0 = -pv.y * h, y1 = y0 + h;
        // The rect in pixels becomes a fraction of the whole texture: x 64 and width 64 in a
        // texture 256 wide give u from 0.25 to 0.5.
        float u0 = rc.x / tex->width(), u1 = (rc.x + rc.width) / tex->width();
        float v0 = rc.y / tex->height(), v1 = (rc.y + rc.height) / tex->height();
        // Flipping swaps texture coordinates and leaves the corners alone, so the quad keeps its
        // place around the pivot and its winding.
        if (sr->flipX()) std::swap(u0, u1);
        if (sr->flipY()) std::swap(v0, v1);
        g.positions = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
        g.uvs = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        g.colors.assign(4, sr->color());
        // Two triangles sharing the diagonal from corner 0 to corner 2.
        g.indices = {0, 1, 2, 0, 2, 3};
        g.texture = sprite->texture();
        return true;
    }
    Mesh* mesh = nullptr;
    if (auto mf = r.GetComponent<MeshFilter>()) mesh = mf->sharedMesh().get();
    if (!mesh || mesh->vertices.empty()) return false;
    g.positions = mesh->vertices;
    g.uvs = mesh->uv;
    g.colors = mesh->colors;
    g.indices = mesh->triangles;
    return true;
}

}  // namespace

// Destroys the images behind pointers Resolve returned for textures, so it must not run while a
// draw or blit still uses one.
void ScriptableRenderContext::ClearTextureCache() {
    TextureCache().clear();
    RenderTextureImages().clear();
}

// Declared ahead because Resolve calls it before its definition.
RenderImage* RenderTextureImageOf(const Ref<Object>& texture);

// Sets up the state that commands rely on: target, matrices, bindings and the name used in records
// and pool reports. Colour and depth both start on the camera target, so a pass that binds nothing
// draws there.
void ScriptableRenderContext::BeginCamera(const CameraData& cameraData, RenderImage* cameraTarget) {
    cameraData_ = cameraData;
    Camera* cam = cameraData.camera.get();
    // The name comes from the camera's game object when it has one, else from the camera itself,
    // and is empty without a camera.
    camera_ = cam ? cam->gameObject() ? cam->gameObject()->name() : cam->name() : std::string();
    cameraTarget_ = cameraTarget;
    view_ = cameraData.viewMatrix;
    projection_ = cameraData.GetGPUProjectionMatrix();
    Bind({RenderTargetIdentifier::CameraTarget()}, RenderTargetIdentifier::CameraTarget());
    RenderTargetPool::Instance().SetDrawingCamera(camera_);
}

// From here on the camera target resolves to null. The matrices and bindings keep their last
// values until the next BeginCamera.
void ScriptableRenderContext::EndCamera() {
    RenderTargetPool::Instance().SetDrawingCamera({});
    cameraTarget_ = nullptr;
    camera_.clear();
}

// Turns an identifier into the image it stands for at this moment, or null. Temporaries and
// globals can change between commands, so callers resolve right before use and do not keep the
// pointer.
RenderImage* ScriptableRenderContext::Resolve(const RenderTargetIdentifier& id) {
    switch (id.kind) {
        case RenderTargetKind::CameraTarget:
            return cameraTarget_;
        case RenderTargetKind::PropertyName: {
            RenderTargetPool& pool = RenderTargetPool::Instance();
            // A held temporary wins over a global texture of the same name. Find is used because a
            // miss is not yet an error here.
            if (RenderImage* held = pool.Find(id.nameId)) return held;
            if (const RenderTargetIdentifier* g = GlobalShaderProperties().FindTexture(id.nameId)) {
                // A global may point at another target, which is followed. One that names its own
                // id is not, since Resolve would call itself with the same identifier without end.
                if (g->kind != RenderTargetKind::PropertyName || g->nameId != id.nameId) return Resolve(*g);
            }
            // Find has already failed, so this returns null; it is called for the report, which
            // says whether the id was released or never requested.
            return pool.Read(id.nameId);  // reported
        }
        case RenderTargetKind::Texture: {
            Object* o = id.texture.get();
            if (!o) return nullptr;
            if (auto* t2 = dynamic_cast<Texture2D*>(o)) return ImageOfTexture2D(id.texture, *t2);
            return RenderTextureImageOf(id.texture);
        }
        case RenderTargetKind::None:
            break;
    }
    return nullptr;
}

// A RenderTexture's image, made at its size (with a depth plane) on first use, remade on a resize.
RenderImage* RenderTextureImageOf(const Ref<Object>& texture) {
    auto* rt = dynamic_cast<RenderTexture*>(texture.get());
    if (!rt) return nullptr;
    // The index operator inserts an empty image for a new texture, and the size check below then
    // builds it.
    RenderImage& image = RenderTextureImages()[texture];
    if (image.width() != rt->width || image.height() != rt->height) {
        RenderTextureDescriptor d;
        d.width = rt->width;
        d.height = rt->height;
        // The depth plane lets the texture serve as a depth target as well; BoundImages drops a
        // depth image without one.
        d.depthBufferBits = 32;
        image = RenderImage(d);
    }
    return &image;
}

// Stores identifiers, not images, so a temporary that is remade after binding is picked up by the
// next draw.
void ScriptableRenderContext::Bind(const std::vector<RenderTargetIdentifier>& colors, const RenderTargetIdentifier& depth) {
    boundColors_ = colors;
    boundDepth_ = depth;
}

// The colour list keeps its length and order, with null for a target that did not resolve, so its
// users must test each entry.
RasterTargets ScriptableRenderContext::BoundImages() {
    RasterTargets t;
    for (const auto& c : boundColors_) t.colors.push_back(Resolve(c));
    t.depth = Resolve(boundDepth_);
    // Without a depth plane the image cannot take part in depth work, so targets count as having
    // no depth.
    if (t.depth && !t.depth->hasDepth()) t.depth = nullptr;
    return t;
}

void ScriptableRenderContext::Record(const std::string& buffer, const RenderCommand& c) {
    if (!recording_) return;
    ContextRecord r;
    r.type = ContextRecord::Type::Command;
    r.buffer = buffer;
    r.camera = camera_;
    r.command = c;
    records_.push_back(std::move(r));
}

void ScriptableRenderContext::ExecuteCommandBuffer(const CommandBuffer& cmd) {
    // A copy: a command may not change the list it came from, but be safe if a pass re-records.
    const std::vector<RenderCommand> commands = cmd.commands();
    for (const RenderCommand& c : commands) {
        // Recorded before it runs, so a command that fails or draws nothing still appears, in
        // execution order.
        Record(cmd.name(), c);
        Run(cmd.name(), c);
    }
}

// Executes one command. State changes such as bindings, globals and matrices apply in a dry run
// too (drawing_ false), so later commands see the same state; pixel work is skipped.
void ScriptableRenderContext::Run(const std::string& /*buffer*/, const RenderCommand& c) {
    RenderTargetPool& pool = RenderTargetPool::Instance();
    PropertySheet& globals = GlobalShaderProperties();
    switch (c.kind) {
        case CommandKind::GetTemporaryRT:
            // In a dry run drawing_ is false, so the pool makes a bookkeeping image without taking
            // a spare.
            pool.Get(c.nameId, c.descriptor, c.filter, drawing_);
            break;
        case CommandKind::ReleaseTemporaryRT:
            pool.Release(c.nameId);
            break;
        case CommandKind::SetRenderTarget:
            Bind(c.colors, c.depth);
            break;
        case CommandKind::ClearRenderTarget: {
            // Resolved before the dry-run check, so a target that is not held is reported even
            // when nothing is drawn.
            RasterTargets t = BoundImages();
            if (!drawing_) break;
            if (c.clearColor)
                for (RenderImage* img : t.colors)
                    if (img) img->Clear(c.color);
            if (c.clearDepth) {
                if (t.depth) t.depth->ClearDepth(c.depthValue);
                // A colour image can carry its own depth plane, which is cleared too. The
                // comparison with t.depth avoids clearing the same image twice.
                for (RenderImage* img : t.colors)
                    if (img && img != t.depth && img->hasDepth()) img->ClearDepth(c.depthValue);
            }
            break;
        }
        case CommandKind::Blit:
            DoBlit(c);
            break;
        case CommandKind::SetGlobalFloat:
            globals.SetFloat(c.nameId, c.value);
            break;
        case CommandKind::SetGlobalVector:
            globals.SetVector(c.nameId, c.vector);
            break;
        case CommandKind::SetGlobalVectorArray:
            globals.SetVectorArray(c.nameId, c.vectors);
            break;
        case CommandKind::SetGlobalMatrix:
            globals.SetMatrix(c.nameId, c.matrix);
            break;
        case CommandKind::SetGlobalTexture:
            // Stores the identifier; which image it means is decided when a shader reads it.
            globals.SetTexture(c.nameId, c.source);
            break;
        case CommandKind::EnableShaderKeyword:
            globals.EnableKeyword(c.text);
            break;
        case CommandKind::DisableShaderKeyword:
            globals.DisableKeyword(c.text);
            break;
        case CommandKind::DrawMesh:
            DoDrawMesh(c);
            break;
        case CommandKind::SetViewProjectionMatrices:
            view_ = c.matrix;
            projection_ = c.matrix2;
            break;
        case CommandKind::SetComputeTextureParam:
            // Bound for this kernel alone, whereas the float, vector and matrix parameters below
            // are shared by the shader's kernels.
            if (ComputeShader* cs = c.compute.get()) cs->kernelTextures(c.kernel).SetTexture(c.nameId, c.source);
            break;
        case CommandKind::SetComputeFloatParam:
            if (ComputeShader* cs = c.compute.get()) cs->values().SetFloat(c.nameId, c.value);
            break;
        case CommandKind::SetComputeVectorParam:
            if (ComputeShader* cs = c.compute.get()) cs->values().SetVector(c.nameId, c.vector);
            break;
        case CommandKind::SetComputeMatrixParam:
            if (ComputeShader* cs = c.compute.get()) cs->values().SetMatrix(c.nameId, c.matrix);
            break;
        case CommandKind::DispatchCompute:
            DoDispatch(c);
            break;
        case CommandKind::BeginSample:
        case CommandKind::EndSample:
            break;
    }
}

void ScriptableRenderContext::DoBlit(const RenderCommand& c) {
    // Source and target are resolved ahead of any early return, so a dry run also reports targets
    // that are not held.
    RenderImage* src = Resolve(c.source);
    RenderImage* dst = Resolve(c.target);
    // A blit leaves its target bound for colour and depth, even when nothing is drawn, so a
    // following draw without SetRenderTarget goes there.
    Bind({c.target}, c.target);
    if (!dst || !drawing_) return;
    Material* mat = c.material.get();
    if (!mat) {
        // A plain copy onto itself would change nothing, so it is skipped.
        if (src && src != dst) Rasterizer::Blit(src, *dst, nullptr, 0, nullptr, &stats_);
        return;
    }
    Ref<Shader> shader = Shader::Find(mat->shaderName());
    const ShaderPass* pass = shader ? shader->GetPass(c.pass) : nullptr;
    if (!pass) {
        Debug::LogError("Blit: material '" + mat->name() + "' has no shader pass " + std::to_string(c.pass) +
                        " (shader '" + mat->shaderName() + "')");
        return;
    }
    // A blit onto its own source reads a copy.
    RenderImage copy;
    const RenderImage* source = src;
    // dst is known to be non-null here, so equality means src is too. Without the copy, later
    // pixels would read ones this blit has already written.
    if (src == dst) {
        copy = *src;
        source = &copy;
    }
    DrawShaderContext ctx(*this, mat, shader.get());
    // The source (or its copy) is "_MainTex", whatever the material binds there.
    struct SourceOverride final : ShaderContext {
        // Wraps the material's context and answers "_MainTex" itself. This bypasses the normal
        // lookup, in which an override needs an identifier; the local copy has none.
        const DrawShaderContext& base;
        const RenderImage* mainTex;
        SourceOverride(const DrawShaderContext& b, const RenderImage* m) : base(b), mainTex(m) {}
        float GetFloat(int id) const override { return base.GetFloat(id); }
        Vector4 GetVector(int id) const override { return base.GetVector(id); }
        Matrix4x4 GetMatrix(int id) const override { return base.GetMatrix(id); }
        const RenderImage* GetTexture(int id) const override {
            return id == MainTexId() ? mainTex : base.GetTexture(id);
        }
        bool IsKeywordEnabled(const std::string& k) const override { return base.IsKeywordEnabled(k); }
    } sctx(ctx, source);
    Rasterizer::Blit(source, *dst, pass, c.pass, &sctx, &stats_);
}

void ScriptableRenderContext::DoDrawMesh(const RenderCommand& c) {
    Mesh* mesh = c.mesh.get();
    Material* mat = c.material.get();
    if (!mesh || !mat || !drawing_) return;
    Ref<Shader> shader = Shader::Find(mat->shaderName());
    if (!shader) return;
    // Applied from right to left: object to world, then view, then projection.
    const Matrix4x4 mvp = projection_ * view_ * c.matrix;
    DrawShaderContext ctx(*this, mat, shader.get());
    RasterTargets targets = BoundImages();
    auto drawPass = [&](int p) {
        const ShaderPass* pass = shader->GetPass(p);
        if (!pass) return;
        // Passes whose vertices are already in clip space skip view and projection but still get
        // the command's own matrix.
        const Matrix4x4 m = pass->clipSpaceVertices ? c.matrix : mvp;
        std::vector<Vector4> clip;
        clip.reserve(mesh->vertices.size());
        for (const Vector3& v : mesh->vertices) clip.push_back(m * ToVector4(v, 1));
        Rasterizer::DrawTriangles(targets, clip, mesh->uv, mesh->colors, mesh->triangles, *pass, p, ctx, &stats_);
    };
    // A negative pass index draws all passes of the shader in order; an index without a pass draws
    // nothing.
    if (c.pass < 0) {
        for (int p = 0; p < shader->passCount(); ++p) drawPass(p);
    } else {
        drawPass(c.pass);
    }
}

void ScriptableRenderContext::DoDispatch(const RenderCommand& c) {
    ComputeShader* cs = c.compute.get();
    if (!cs) return;
    const KernelFunction* fn = cs->GetKernel(c.kernel);
    // Both a missing kernel and an empty function are refused, as calling an empty std::function
    // throws. This comes before the dry-run check, so the error is logged there too.
    if (!fn || !*fn) {
        Debug::LogError("DispatchCompute: compute shader '" + cs->name() + "' has no kernel " + std::to_string(c.kernel));
        return;
    }
    DispatchContext ctx(*this, *cs, c.kernel);
    if (!drawing_) return;
    ComputeThread t;
    t.context = &ctx;
    // Threads run one after another, x fastest, so a kernel sees the writes of earlier threads. A
    // group count of zero runs nothing.
    for (int gz = 0; gz < c.groupsZ; ++gz)
        for (int gy = 0; gy < c.groupsY; ++gy)
            for (int gx = 0; gx < c.groupsX; ++gx)
                for (int ty = 0; ty < ComputeShader::kGroupSizeY; ++ty)
                    for (int tx = 0; tx < ComputeShader::kGroupSizeX; ++tx) {
                        // Thread coordinates continue across groups: group 2, thread 3 has x = 2 *
                        // kGroupSizeX + 3. Groups are one thread deep, so z is the group's own
                        // index.
                        t.x = gx * ComputeShader::kGroupSizeX + tx;
                        t.y = gy * ComputeShader::kGroupSizeY + ty;
                        t.z = gz;
                        (*fn)(t);
                    }
}

// Works in three steps: filter renderers and materials into items, sort the items, then draw them
// into the bound targets. A renderer gives one item per material that passes, so its name can
// appear several times in the record.
void ScriptableRenderContext::DrawRenderers(const CullingResults& cull, const DrawingSettings& drawing,
                                            const FilteringSettings& filtering) {
    struct Item {
        Renderer* renderer;
        Material* material;
        Shader* shader;
        int pass;
        int queue;
        float distance;
        int order;
        size_t index;
    };
    std::vector<Item> items;
    Vector3 camPos{};
    // Without a camera, distances are measured from the world origin.
    if (Camera* cam = cameraData_.camera.get()) camPos = cam->transform()->position();
    size_t index = 0;
    for (const Ref<Renderer>& ref : cull.visibleRenderers) {
        Renderer* r = ref.get();
        if (!r) continue;
        GameObject* go = r->gameObject().get();
        if (!go) continue;
        int layer = go->layer();
        // The range test comes first because shifting a 32-bit value by 32 or more is undefined.
        // Layer 5 passes when bit 5 (0x20) of the mask is set.
        if (layer < 0 || layer > 31 || !((uint32_t(filtering.layerMask) >> layer) & 1u)) continue;
        if ((r->renderingLayerMask() & filtering.renderingLayerMask) == 0) continue;
        std::vector<Ref<Material>> mats = r->sharedMaterials();
        // Only the first slot decides: when it is empty, the default material replaces the whole
        // list. With no default either, the loop below skips the empty slots.
        if (mats.empty() || !mats[0]) {
            if (Ref<Material> def = RenderSettings::DefaultMaterialFor(*r)) mats = {def};
        }
        for (const Ref<Material>& mref : mats) {
            Material* m = mref.get();
            if (!m) continue;
            Ref<Shader> sh = Shader::Find(m->shaderName());
            if (!sh) continue;
            // A queue set on the material wins; kQueueFromShader defers to the shader. The result
            // serves both the range filter and the sort.
            int queue = m->renderQueue() == Material::kQueueFromShader ? sh->renderQueue() : m->renderQueue();
            if (!filtering.renderQueueRange.Contains(queue)) continue;
            int pass = -1;
            // Tags are tried in the order given, so when a shader has passes for several of them,
            // the earliest tag picks the pass.
            for (const std::string& tag : drawing.shaderPassNames) {
                pass = sh->FindPassByLightMode(tag);
                if (pass >= 0) break;
            }
            if (pass < 0) continue;
            // An override material draws instead, with its given pass (the object's own passed the filter).
            if (Material* om = drawing.overrideMaterial.get()) {
                Ref<Shader> osh = Shader::Find(om->shaderName());
                if (!osh || !osh->GetPass(drawing.overrideMaterialPassIndex)) continue;
                m = om;
                sh = osh;
                pass = drawing.overrideMaterialPassIndex;
            }
            // The squared length orders items just as the true distance would, without a square
            // root. It is taken to the object's position, so all materials of one renderer tie and
            // fall back to index.
            Vector3 d = go->transform()->position() - camPos;
            items.push_back({r, m, sh.get(), pass, queue, d.sqrMagnitude(), r->sortingOrder(), index++});
        }
    }
    const int sc = drawing.sortingCriteria;
    // Each flag adds a key, compared in this order: sorting order, queue, distance, then the order
    // of collection. Under QuantizedFrontToBack, squared distances 4 and 9 in one queue draw 4
    // first; under BackToFront 9 goes first, which blending needs.
    std::stable_sort(items.begin(), items.end(), [sc](const Item& a, const Item& b) {
        if ((sc & SortingCriteria::SortingLayer) && a.order != b.order) return a.order < b.order;
        if ((sc & SortingCriteria::RenderQueue) && a.queue != b.queue) return a.queue < b.queue;
        if ((sc & SortingCriteria::BackToFront) && a.distance != b.distance) return a.distance > b.distance;
        if ((sc & SortingCriteria::QuantizedFrontToBack) && a.distance != b.distance) return a.distance < b.distance;
        return a.index < b.index;
    });

    // Captures the filters, bindings and matrices this draw uses; names are added as items are
    // handled.
    DrawRenderersRecord rec;
    rec.tags = drawing.shaderPassNames;
    rec.range = filtering.renderQueueRange;
    rec.layerMask = filtering.layerMask;
    rec.renderingLayerMask = filtering.renderingLayerMask;
    rec.sortingCriteria = sc;
    rec.colors = boundColors_;
    rec.depth = boundDepth_;
    rec.view = view_;
    rec.projection = projection_;

    // Resolved once for all items, since no command runs between them that could change the
    // bindings.
    RasterTargets targets = BoundImages();
    const Matrix4x4 vp = projection_ * view_;
    for (const Item& it : items) {
        // A dry run names each item that passed the filters without building geometry, while a
        // real draw names those whose geometry was found.
        if (!drawing_) {
            rec.drawn.push_back(it.renderer->gameObject()->name());
            continue;
        }
        Geometry g;
        if (!GeometryOf(*it.renderer, g)) continue;
        Matrix4x4 mvp = vp * LocalToWorld(*it.renderer->transform());
        std::vector<Vector4> clip;
        clip.reserve(g.positions.size());
        for (const Vector3& p : g.positions) clip.push_back(mvp * ToVector4(p, 1));
        DrawShaderContext ctx(*this, it.material, it.shader);
        // The sprite's texture is bound only when the material has none. It goes in as an
        // override, which is looked up first and so also beats a global "_MainTex".
        if (g.texture && !it.material->GetTexture("_MainTex")) ctx.overrides.SetTexture(MainTexId(), RenderTargetIdentifier::Of(g.texture));
        // Not null: the pass index came from a tag match or was checked when the override was
        // taken.
        const ShaderPass* pass = it.shader->GetPass(it.pass);
        Rasterizer::DrawTriangles(targets, clip, g.uvs, g.colors, g.indices, *pass, it.pass, ctx, &stats_);
        rec.drawn.push_back(it.renderer->gameObject()->name());
    }
    if (recording_) {
        ContextRecord r;
        r.type = ContextRecord::Type::DrawRenderers;
        r.camera = camera_;
        r.draw = std::move(rec);
        records_.push_back(std::move(r));
    }
}

// Fills the background by running the sky shader's first pass for each pixel of the bound colour
// images, without geometry. The view direction plays no part: the shader gets just the position on
// screen.
void ScriptableRenderContext::DrawSkybox(const Camera& /*camera*/) {
    Material* sky = RenderSettings::skybox().get();
    if (!sky || !drawing_) return;
    Ref<Shader> shader = Shader::Find(sky->shaderName());
    const ShaderPass* pass = shader ? shader->GetPass(0) : nullptr;
    RasterTargets t = BoundImages();
    if (pass && pass->fragment) {
        DrawShaderContext ctx(*this, sky, shader.get());
        for (RenderImage* img : t.colors) {
            if (!img) continue;
            const int w = img->width(), h = img->height();
            FragmentInput in;
            in.context = &ctx;
            in.color = Color::white();
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // With no depth image each pixel counts as empty and the sky covers
                    // everything, so it then has to be drawn before the objects.
                    float depth = t.depth ? t.depth->GetDepth(x, y) : 1.0f;
                    if (depth < 1.0f) continue;  // only where nothing was drawn
                    // Samples at the pixel's centre: in an image 4 wide, x 0 gives u 0.125 and x 3
                    // gives 0.875.
                    in.uv = {(x + 0.5f) / w, (y + 0.5f) / h};
                    in.x = x;
                    in.y = y;
                    in.depth = 1;
                    img->SetPixel(x, y, pass->fragment(in));
                }
        }
    }
    if (recording_) {
        ContextRecord r;
        r.type = ContextRecord::Type::DrawSkybox;
        r.camera = camera_;
        records_.push_back(std::move(r));
    }
}

// Holds one name and one start time, so passes cannot be nested: a second BeginPass before EndPass
// replaces the first.
void ScriptableRenderContext::BeginPass(const std::string& name) {
    passName_ = name;
    passStart_ = std::chrono::steady_clock::now();
}

void ScriptableRenderContext::EndPass() {
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - passStart_).count();
    // Times add up by name, so a pass run for two cameras at 1.5 and 2 ms shows 3.5 ms. The list
    // is searched in order and keeps names as first seen.
    for (auto& [n, t] : passTimes_) {
        if (n == passName_) {
            t += ms;
            return;
        }
    }
    passTimes_.emplace_back(passName_, ms);
}

}  // namespace engine
