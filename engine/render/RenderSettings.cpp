// Render settings, graphics and quality pipeline slots, screen size, built-in shaders.
#include "engine/render/RenderSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"

namespace engine {

namespace {
// The process-wide slots shared by the settings classes below. RenderSettings::Reset clears the
// two materials and GraphicsSettings::Reset clears the two pipeline assets.
struct State {
    Ref<Material> skybox;
    Ref<Material> spriteDefault;
    Ref<Object> graphicsAsset;
    Ref<Object> qualityAsset;
    int width = 1920, height = 1080;
};
// Built on the first call, so a caller running during static initialisation still finds a
// constructed State.
State& S() {
    static State s;
    return s;
}

// Componentwise, alpha included and unclamped. White is the neutral factor, which is why the
// shaders below use it for a missing texture and for the default tint.
Color Mul(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

const int kMainTex = PropertyToID("_MainTex");
const int kColor = PropertyToID("_Color");

Ref<Shader> MakeBuiltin(const char* name) {
    // Every built-in shader here gets one pass. The white "_Color" default keeps a material that
    // sets no tint from being multiplied by zero.
    auto add = [](Ref<Shader> s, RenderState state, FragmentFunction fn) {
        ShaderPass p;
        p.name = "Unlit";
        p.state = state;
        p.fragment = std::move(fn);
        s->AddPass(std::move(p));
        s->defaults().SetColor(kColor, Color::white());
        return s;
    };
    RenderState opaque{};
    RenderState blended{BlendMode::Alpha, true, false};
    if (std::strcmp(name, "Sprites/Default") == 0 || std::strcmp(name, "Unlit/Transparent") == 0) {
        return add(Shader::Create(name, Shader::kQueueTransparent), blended, [](const FragmentInput& in) {
            const RenderImage* t = in.context->GetTexture(kMainTex);
            // With no texture bound the sample counts as white, so the result is vertex colour
            // times "_Color".
            Color c = t ? t->Sample(in.uv) : Color::white();
            return Mul(Mul(c, in.color), in.context->GetColor(kColor));
        });
    }
    if (std::strcmp(name, "Unlit/Color") == 0) {
        return add(Shader::Create(name, Shader::kQueueGeometry), opaque,
                   [](const FragmentInput& in) { return Mul(in.color, in.context->GetColor(kColor)); });
    }
    if (std::strcmp(name, "Unlit/Texture") == 0) {
        return add(Shader::Create(name, Shader::kQueueGeometry), opaque, [](const FragmentInput& in) {
            const RenderImage* t = in.context->GetTexture(kMainTex);
            Color c = t ? t->Sample(in.uv) : Color::white();
            return Mul(Mul(c, in.color), in.context->GetColor(kColor));
        });
    }
    if (std::strcmp(name, "Hidden/BlitCopy") == 0) {
        return add(Shader::Create(name, Shader::kQueueGeometry), opaque,
                   [](const FragmentInput& in) { return in.context->Sample(kMainTex, in.uv); });
    }
    if (std::strcmp(name, "Skybox/Gradient") == 0) {
        // Static, so the capture-free fragment lambda below can read the ids.
        static const int sky = PropertyToID("_SkyTint"), ground = PropertyToID("_GroundColor");
        Ref<Shader> s = add(Shader::Create(name, 1000), opaque, [](const FragmentInput& in) {
            Color a = in.context->GetColor(ground), b = in.context->GetColor(sky);
            // Clamping keeps t a blend weight from ground to sky. With the defaults below, uv.y
            // 0.25 gives red 0.8 + (0.45 - 0.8) * 0.25 = 0.7125.
            float t = std::clamp(in.uv.y, 0.0f, 1.0f);
            return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
        });
        s->defaults().SetColor(sky, {0.45f, 0.62f, 0.85f, 1});
        s->defaults().SetColor(ground, {0.8f, 0.86f, 0.92f, 1});
        return s;
    }
    return {};
}
}  // namespace

// Builds nothing itself: Shader::Find falls back to Make for a name it does not know.
Ref<Shader> BuiltinShaders::Get(const char* name) {
    return Shader::Find(name);
}

Ref<Shader> BuiltinShaders::Make(std::string_view name) {
    // A string_view need not end in a null character, which strcmp relies on, so the name is
    // copied first. The temporary lives until MakeBuiltin returns.
    return MakeBuiltin(std::string(name).c_str());
}

Ref<Material> RenderSettings::skybox() {
    return S().skybox;
}
void RenderSettings::SetSkybox(const Ref<Material>& m) {
    S().skybox = m;
}
Ref<Material> RenderSettings::DefaultMaterialFor(const Renderer& renderer) {
    if (!dynamic_cast<const SpriteRenderer*>(&renderer)) return {};
    State& s = S();
    // One material is created on the first request and shared by all sprite renderers without
    // their own, so a change to it shows in each of them. After Reset the next request makes a new
    // one.
    if (!s.spriteDefault) {
        BuiltinShaders::Get("Sprites/Default");
        s.spriteDefault = Object::Create<Material>("Sprites-Default", "Sprites/Default");
    }
    return s.spriteDefault;
}
void RenderSettings::Reset() {
    S().skybox = {};
    S().spriteDefault = {};
}

Ref<Object> GraphicsSettings::renderPipelineAsset() {
    return S().graphicsAsset;
}
void GraphicsSettings::SetRenderPipelineAsset(const Ref<Object>& asset) {
    S().graphicsAsset = asset;
}
Ref<Object> GraphicsSettings::currentRenderPipeline() {
    return S().qualityAsset ? S().qualityAsset : S().graphicsAsset;
}
// Clears the quality level's slot as well, since it takes precedence in currentRenderPipeline and
// would otherwise still be in use.
void GraphicsSettings::Reset() {
    S().graphicsAsset = {};
    S().qualityAsset = {};
}

Ref<Object> QualitySettings::renderPipeline() {
    return S().qualityAsset;
}
void QualitySettings::SetRenderPipeline(const Ref<Object>& asset) {
    S().qualityAsset = asset;
}

}  // namespace engine
