// Shader: a named set of passes, each a C++ fragment function with its tags ("LightMode" picks the
// pass a draw of renderers uses), a render state (blend, depth test and write) and a name; the
// shader's render queue (2000 opaque by default, 3000 and up transparent), its property defaults and
// whether the device supports it.
// A fragment function gets the interpolated texture coordinate and vertex colour, the pixel it
// shades, its depth, and a ShaderContext through which it reads properties (material first, then
// the global properties, then the shader's defaults) and samples textures; what a draw or blit binds
// as the source is the texture "_MainTex". Returning a colour writes it (blended by the state).
// ComputeShader: kernels as C++ functions over thread ids, run in 8 x 8 x 1 groups by a dispatch;
// kernel texture parameters and shader-wide values are set on the shader (by command buffers).
// Main thread only. Does not: compile anything, keep variants, run vertex programs (draws transform
// by the model-view-projection matrix themselves).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/ShaderProperties.h"

namespace engine {

class RenderImage;

enum class BlendMode { Off = 0, Alpha = 1, Additive = 2, Premultiplied = 3 };

struct RenderState {
    BlendMode blend = BlendMode::Off;
    bool zTest = true;   // less-or-equal against the bound depth
    bool zWrite = true;
    bool operator==(const RenderState&) const = default;
};

// What a fragment function reads through (implemented by the render context).
class ShaderContext {
public:
    virtual ~ShaderContext() = default;
    virtual float GetFloat(int id) const = 0;
    virtual Vector4 GetVector(int id) const = 0;
    virtual Matrix4x4 GetMatrix(int id) const = 0;
    // The resolved texture, null when none is bound (a read of a missing temporary is reported).
    virtual const RenderImage* GetTexture(int id) const = 0;
    virtual bool IsKeywordEnabled(const std::string& keyword) const = 0;
    Color Sample(int id, Vector2 uv) const;
    Color GetColor(int id) const {
        Vector4 v = GetVector(id);
        return {v.x, v.y, v.z, v.w};
    }
};

struct FragmentInput {
    Vector2 uv;          // interpolated texture coordinate (a blit: the destination pixel's)
    Color color;         // interpolated vertex colour (white for blits)
    int x = 0, y = 0;    // the pixel (bottom-left origin)
    float depth = 0;     // [0, 1], near 0
    const ShaderContext* context = nullptr;
    int pass = 0;
    int target = 0;      // which bound colour target this call writes (several bound: one call each)
};

using FragmentFunction = std::function<Color(const FragmentInput&)>;

struct ShaderPass {
    std::string name;
    std::map<std::string, std::string> tags;
    RenderState state;
    FragmentFunction fragment;
    // The pass's vertex program passes positions through as clip space: drawn meshes skip the view
    // and projection (full-screen geometry).
    bool clipSpaceVertices = false;
    // The "LightMode" tag, "SRPDefaultUnlit" when the pass has none.
    std::string lightMode() const;
};

class Shader final : public Object {
public:
    static constexpr int kQueueGeometry = 2000;
    static constexpr int kQueueAlphaTest = 2450;
    static constexpr int kQueueTransparent = 3000;

    explicit Shader(std::string name, int renderQueue = kQueueGeometry) : Object(std::move(name)), queue_(renderQueue) {}

    // Appends a pass; returns its index.
    int AddPass(ShaderPass pass);
    int passCount() const { return static_cast<int>(passes_.size()); }
    const ShaderPass* GetPass(int index) const;
    // The first pass with this "LightMode", -1 when none.
    int FindPassByLightMode(std::string_view lightMode) const;
    int renderQueue() const { return queue_; }
    // Whether the device runs this shader (true unless a test or a platform says otherwise);
    // materials are not made from unsupported shaders by code that checks.
    bool isSupported() const { return supported_; }
    void SetSupported(bool s) { supported_ = s; }
    void SetRenderQueue(int q) { queue_ = q; }
    PropertySheet& defaults() { return defaults_; }
    const PropertySheet& defaults() const { return defaults_; }

    // Makes a shader in the object table and names it for Find (a later one of the same name wins).
    static Ref<Shader> Create(std::string name, int renderQueue = kQueueGeometry);
    // The live shader registered under that name, else the first live shader of that name, else a
    // built-in shader of that name made now (engine/render/RenderSettings.h); null when none.
    static Ref<Shader> Find(std::string_view name);

    // Global properties (the same sheet command buffers write).
    static void SetGlobalFloat(int id, float v) { GlobalShaderProperties().SetFloat(id, v); }
    static void SetGlobalVector(int id, Vector4 v) { GlobalShaderProperties().SetVector(id, v); }
    static void SetGlobalMatrix(int id, const Matrix4x4& m) { GlobalShaderProperties().SetMatrix(id, m); }
    static void SetGlobalTexture(int id, const RenderTargetIdentifier& t) { GlobalShaderProperties().SetTexture(id, t); }
    static void EnableKeyword(const std::string& k) { GlobalShaderProperties().EnableKeyword(k); }
    static void DisableKeyword(const std::string& k) { GlobalShaderProperties().DisableKeyword(k); }
    static float GetGlobalFloat(int id);
    static Vector4 GetGlobalVector(int id);

private:
    std::vector<ShaderPass> passes_;
    int queue_;
    bool supported_ = true;
    PropertySheet defaults_;
};

// One invocation of a compute kernel: its thread id and the shader's bound values.
class ComputeContext {
public:
    virtual ~ComputeContext() = default;
    virtual float GetFloat(int id) const = 0;
    virtual Vector4 GetVector(int id) const = 0;
    virtual Matrix4x4 GetMatrix(int id) const = 0;
    virtual const RenderImage* GetTexture(int id) const = 0;
    // The texture for writing; null (and reported) unless it was made with random write.
    virtual RenderImage* GetRWTexture(int id) const = 0;
};

struct ComputeThread {
    int x = 0, y = 0, z = 0;  // dispatch-wide thread id
    const ComputeContext* context = nullptr;
};

using KernelFunction = std::function<void(const ComputeThread&)>;

class ComputeShader final : public Object {
public:
    static constexpr int kGroupSizeX = 8;
    static constexpr int kGroupSizeY = 8;

    explicit ComputeShader(std::string name) : Object(std::move(name)) {}
    int AddKernel(std::string name, KernelFunction fn);  // returns its index
    int FindKernel(std::string_view name) const;         // -1 when none
    int kernelCount() const { return static_cast<int>(kernels_.size()); }
    const KernelFunction* GetKernel(int index) const;
    const std::string& KernelName(int index) const;

    // Shader-wide values and per-kernel textures (what command buffers set before a dispatch).
    PropertySheet& values() { return values_; }
    const PropertySheet& values() const { return values_; }
    PropertySheet& kernelTextures(int kernel);
    const PropertySheet* FindKernelTextures(int kernel) const;

private:
    struct Kernel {
        std::string name;
        KernelFunction fn;
        PropertySheet textures;
    };
    std::vector<Kernel> kernels_;
    PropertySheet values_;
};

}  // namespace engine
