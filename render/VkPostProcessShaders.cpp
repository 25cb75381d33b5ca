// The sample post-process shaders (see the header).
#include "render/VkPostProcessShaders.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderImage.h"
#include "engine/render/Shader.h"
#include "render/VkPostProcess.h"

namespace angler {

using namespace engine;

namespace {

// Scales colour only and keeps the alpha of `a`; AddC also leaves alpha alone. A sum that starts
// at {0, 0, 0, 0} therefore still has alpha 0 after all its taps, which is why the blurs set alpha
// to 1 by hand at the end.
Color Mul(Color a, float k) {
    return {a.r * k, a.g * k, a.b * k, a.a};
}
Color AddC(Color a, Color b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a};
}
Color LerpC(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
float Sat(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Appends a pass, so the order of the calls is the pass index that a blit asks for: moving or
// dropping a call renumbers every pass after it. Depth test and write are off, so a full-screen
// draw neither depends on nor changes the depth buffer.
void Pass(const Ref<Shader>& s, const char* name, FragmentFunction fn) {
    ShaderPass p;
    p.name = name;
    p.fragment = std::move(fn);
    p.state.zTest = false;
    p.state.zWrite = false;
    s->AddPass(std::move(p));
}

// Returns the registered shader when it already has passes, otherwise a newly created one. Each
// builder checks passCount() straight after this call and returns early, so building twice does
// not append a second set of passes.
Ref<Shader> Make(const char* name) {
    if (Ref<Shader> s = Shader::Find(name); s && s->passCount() > 0) return s;
    return Shader::Create(name);
}

const int kMainTex = PropertyToID("_MainTex");

// 4 taps a texel apart (box).
Color Box4(const RenderImage* src, Vector2 uv, float texels) {
    // A missing texture or one of zero width gives transparent black, and the check also keeps the
    // divisions below from dividing by a zero width.
    if (!src || src->width() == 0) return Color::clear();
    // `texels` is the offset to each side, so the taps lie twice that far apart: 0.5 puts them one
    // texel apart, 1 puts them two apart. For a source 64 wide, 0.5 gives dx = 0.0078.
    const float dx = texels / float(src->width()), dy = texels / float(src->height());
    Color sum{0, 0, 0, 0};
    for (Vector2 o : {Vector2{-dx, -dy}, Vector2{dx, -dy}, Vector2{-dx, dy}, Vector2{dx, dy}})
        sum = AddC(sum, Mul(src->Sample({uv.x + o.x, uv.y + o.y}), 0.25f));
    sum.a = 1;
    return sum;
}

Ref<Shader> RadialBlurShader() {
    Ref<Shader> s = Make("Hidden/VkRadialBlur");
    if (s->passCount() > 0) return s;
    // The ids are static locals so that the lambdas below can use them without capturing anything;
    // they are looked up once, on the first build.
    static const int origin = PropertyToID("_Origin"), blur = PropertyToID("_Blur"), skip = PropertyToID("_SkipIterations"),
                     intensity = PropertyToID("_Intensity"), blurTex = PropertyToID("_RadialBlurTex"),
                     contrast = PropertyToID("_Contrast");
    Pass(s, "RadialBlur", [](const FragmentInput& in) {
        const ShaderContext& ctx = *in.context;
        const RenderImage* src = ctx.GetTexture(kMainTex);
        if (!src) return Color::clear();
        const Vector4 o = ctx.GetVector(origin);
        const float step = ctx.GetFloat(blur);
        // A larger skip value means fewer taps: 1 gives 11, 5 gives 7, and from 10 upwards the
        // floor of 2 holds, so the average below has at least two samples.
        const int taps = std::max(2, 12 - int(ctx.GetFloat(skip)));
        Color sum{0, 0, 0, 0};
        for (int k = 0; k < taps; ++k) {
            // Tap 0 is the pixel itself, and later taps slide along the line to the origin. With
            // step 0.02 and 7 taps the factor runs from 1 to 0.88; a negative step moves the taps
            // away from the origin instead.
            const float f = 1.0f - step * float(k);
            sum = AddC(sum, src->Sample({o.x + (in.uv.x - o.x) * f, o.y + (in.uv.y - o.y) * f}));
        }
        sum = Mul(sum, 1.0f / float(taps));
        if (ctx.IsKeywordEnabled("_BLACK_WHITE")) {
            const Vector4 c = ctx.GetVector(contrast);
            const float l = 0.2126f * sum.r + 0.7152f * sum.g + 0.0722f * sum.b;
            // Remaps luminance so that c.x becomes black and c.y white: with (0.2, 0.8), 0.5 stays
            // 0.5 and 0.2 becomes 0. The floor on the divisor turns equal bounds into a near-hard
            // threshold rather than a division by zero.
            const float v = Sat((l - c.x) / std::max(1e-4f, c.y - c.x));
            sum = {v, v, v, 1};
        }
        sum.a = 1;
        return sum;
    });
    Pass(s, "Composite", [](const FragmentInput& in) {
        const ShaderContext& ctx = *in.context;
        const Vector4 o = ctx.GetVector(origin);
        const Color src = ctx.Sample(kMainTex, in.uv);
        const Color blurred = ctx.Sample(blurTex, in.uv);
        float k = ctx.GetFloat(intensity);
        if (ctx.IsKeywordEnabled("_RADIAL_BLUR_DISTANCE")) {
            const float dx = in.uv.x - o.x, dy = in.uv.y - o.y;
            // The mix grows with distance and reaches the full intensity half a UV unit from the
            // origin; at 0.25 it is half. The distance is in UV units, so on a wide image the less
            // blurred area is an ellipse in pixels.
            k *= Sat(std::sqrt(dx * dx + dy * dy) * 2);
        }
        Color c = LerpC(src, blurred, Sat(k));
        c.a = 1;
        return c;
    });
    return s;
}

Ref<Shader> BloomShader() {
    Ref<Shader> s = Make("Hidden/VkBloom");
    if (s->passCount() > 0) return s;
    // The passes share "_Params": x is the scatter, y the intensity and z the threshold, so
    // whoever sets the vector must fill all three.
    static const int params = PropertyToID("_Params"), tint = PropertyToID("_Tint"), lowMip = PropertyToID("_SourceTexLowMip"),
                     bloomTex = PropertyToID("_BloomTex");
    Pass(s, "Prefilter", [](const FragmentInput& in) {
        const Color c = Box4(in.context->GetTexture(kMainTex), in.uv, 0.5f);
        const float t = in.context->GetVector(params).z;
        const float bright = std::max({c.r, c.g, c.b});
        // Scales the three channels by one factor, which keeps the hue: (2, 1, 0.5) with threshold
        // 1 has factor 0.5 and becomes (1, 0.5, 0.25). A pixel whose brightest channel is at or
        // below the threshold turns black. The floor on the divisor matters only for thresholds
        // near or below zero.
        const float keep = bright > t ? (bright - t) / std::max(bright, 1e-4f) : 0.0f;
        return Color{c.r * keep, c.g * keep, c.b * keep, 1};
    });
    Pass(s, "Down", [](const FragmentInput& in) { return Box4(in.context->GetTexture(kMainTex), in.uv, 1); });
    Pass(s, "Blur", [](const FragmentInput& in) { return Box4(in.context->GetTexture(kMainTex), in.uv, 0.5f); });
    Pass(s, "Up", [](const FragmentInput& in) {
        const float scatter = in.context->GetVector(params).x;
        // "_MainTex" is this level's own image and "_SourceTexLowMip" the smaller one: scatter 0
        // ignores the smaller level, 1 replaces this level with it.
        Color c = LerpC(in.context->Sample(kMainTex, in.uv), in.context->Sample(lowMip, in.uv), scatter);
        c.a = 1;
        return c;
    });
    Pass(s, "Composite", [](const FragmentInput& in) {
        const Vector4 p = in.context->GetVector(params);
        const Color t = in.context->GetColor(tint);
        const Color b = in.context->Sample(bloomTex, in.uv);
        Color c = in.context->Sample(kMainTex, in.uv);
        // Adds the bloom without clamping, so bright results can pass 1: source 0.8 plus bloom 0.5
        // at intensity 2 and a white tint gives 1.8.
        c = {c.r + b.r * p.y * t.r, c.g + b.g * p.y * t.g, c.b + b.b * p.y * t.b, 1};
        return c;
    });
    return s;
}

Ref<Shader> BokehShader() {
    Ref<Shader> s = Make("Hidden/VkBokehDoF");
    if (s->passCount() > 0) return s;
    static const int coc = PropertyToID("_CoCParams"), kernel = PropertyToID("_BokehKernel");
    auto unused = [](const FragmentInput& in) { return in.context->Sample(kMainTex, in.uv); };
    // Holds index 0 so that the disc blur stays at pass 1 and the post-filter at pass 2. It simply
    // copies the source, as do the two fillers at the end.
    Pass(s, "CoC (unused)", unused);
    Pass(s, "Bokeh", [](const FragmentInput& in) {
        const ShaderContext& ctx = *in.context;
        const RenderImage* src = ctx.GetTexture(kMainTex);
        // The kernel comes from the global properties, not from the material. Until it has been
        // set there, the pass returns the source pixel unchanged.
        const std::vector<Vector4>* k = GlobalShaderProperties().FindVectorArray(kernel);
        if (!src) return Color::clear();
        Color sum = src->Sample(in.uv);
        if (!k) return sum;
        const Vector4 p = ctx.GetVector(coc);
        // One radius serves the whole image, since no depth is read here. The smaller of the two
        // limits wins, and a negative one becomes 0, where every tap falls on the pixel itself.
        const float r = std::max(0.0f, std::min(p.y, p.z));
        int n = 1;
        for (const Vector4& o : *k) {
            // Only the horizontal offset is scaled by p.w. A disc that is round in pixels needs
            // height / width there, for example 0.5625 at 1920 x 1080.
            sum = AddC(sum, src->Sample({in.uv.x + o.x * r * p.w, in.uv.y + o.y * r}));
            ++n;
        }
        sum = Mul(sum, 1.0f / float(n));
        sum.a = 1;
        return sum;
    });
    Pass(s, "PostFilter", [](const FragmentInput& in) { return Box4(in.context->GetTexture(kMainTex), in.uv, 0.5f); });
    Pass(s, "Combine (unused)", unused);
    Pass(s, "Combine2 (unused)", unused);
    return s;
}

Ref<Shader> BlitShader() {
    Ref<Shader> s = Make("Hidden/VkBlit");
    if (s->passCount() > 0) return s;
    Pass(s, "Blit", [](const FragmentInput& in) { return in.context->Sample(kMainTex, in.uv); });
    return s;
}

Ref<Shader> UberShader() {
    Ref<Shader> s = Make("Hidden/Vkuber");
    if (s->passCount() > 0) return s;
    static const int chroma = PropertyToID("_ChromaAmount"), grainTex = PropertyToID("_Grain_Texture"),
                     grainParams = PropertyToID("_Grain_Params"), grainTiling = PropertyToID("_Grain_TilingParams"),
                     exposure = PropertyToID("_postExposure"), slope = PropertyToID("_FilmSlope"),
                     toe = PropertyToID("_FilmToe"), shoulder = PropertyToID("_FilmShoulder"),
                     black = PropertyToID("_FilmBlackClip"), white = PropertyToID("_FilmWhiteClip");
    // The order matters: the channel split samples the source again, so it must come first; grain
    // is then added to the colour, and the tone curve maps the grained result.
    Pass(s, "Uber", [](const FragmentInput& in) {
        const ShaderContext& ctx = *in.context;
        Color c;
        if (ctx.IsKeywordEnabled("_CHROMATIC_ABERRATION")) {
            const float a = ctx.GetFloat(chroma);
            const Vector2 d{(in.uv.x - 0.5f) * a, (in.uv.y - 0.5f) * a};
            // Red is read nearer the centre and blue farther out, while green stays put. With
            // amount 0.02 at the right edge (uv.x = 1), red reads 0.99 and blue 1.01; at the
            // centre all three agree.
            c.r = ctx.Sample(kMainTex, {in.uv.x - d.x, in.uv.y - d.y}).r;
            c.g = ctx.Sample(kMainTex, in.uv).g;
            c.b = ctx.Sample(kMainTex, {in.uv.x + d.x, in.uv.y + d.y}).b;
        } else {
            c = ctx.Sample(kMainTex, in.uv);
        }
        c.a = 1;
        if (ctx.IsKeywordEnabled("_FILM_GRAIN")) {
            const Vector4 p = ctx.GetVector(grainParams), t = ctx.GetVector(grainTiling);
            // Subtracting 0.5 centres the noise, so mid-grey grain changes nothing and the rest
            // brightens or darkens all channels equally.
            const float g = ctx.Sample(grainTex, {in.uv.x * t.x + t.z, in.uv.y * t.y + t.w}).r - 0.5f;
            // Clamped so that a colour above 1 cannot push the response factor below 1 - p.y.
            const float l = Sat(0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b);
            const float k = g * p.x * (1.0f - p.y * l) * 0.25f;  // the response keeps highlights clean
            c = {c.r + k, c.g + k, c.b + k, 1};
        }
        if (ctx.IsKeywordEnabled("_TONEMAP_ACES")) {
            const float e = ctx.GetFloat(exposure), a = ctx.GetFloat(slope), b = ctx.GetFloat(toe),
                        cc = ctx.GetFloat(shoulder), d = ctx.GetFloat(black), w = ctx.GetFloat(white);
            c = {VkPostProcessShaders::ToneCurve(c.r * e, a, b, cc, d, w), VkPostProcessShaders::ToneCurve(c.g * e, a, b, cc, d, w),
                 VkPostProcessShaders::ToneCurve(c.b * e, a, b, cc, d, w), 1};
        }
        return c;
    });
    return s;
}

// Seeded noise (xorshift), so the textures are the same every run.
Ref<Texture2D> NoiseTexture(int size, uint32_t seed, float mean, float spread) {
    RenderTextureDescriptor d;
    d.width = d.height = size;
    RenderImage img(d);
    // Xorshift never leaves zero, so a zero seed would give a flat texture; it is replaced by 1.
    uint32_t x = seed ? seed : 1;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            // The random part spans -0.5 to 0.5, so mean 0.5 with spread 0.3 gives values from
            // 0.35 to 0.65.
            const float v = Sat(mean + (float(x % 1000) / 999.0f - 0.5f) * spread);
            img.SetPixel(px, py, {v, v, v, 1});
        }
    std::vector<uint8_t> png;
    img.EncodePng(&png);
    Ref<Texture2D> t = Object::Create<Texture2D>(1, 1);
    t->LoadImage(png);
    return t;
}

}  // namespace

// Negative input counts as 0. With slope 2.51, toe 0.03, shoulder 2.43, black clip 0.59 and white
// clip 0.14, an input of 1 gives 2.54 / 3.16 = 0.80; very large inputs approach 2.51 / 2.43, which
// the clamp cuts to 1.
float VkPostProcessShaders::ToneCurve(float x, float a, float b, float c, float d, float e) {
    x = std::max(0.0f, x);
    return Sat((x * (a * x + b)) / (x * (c * x + d) + e));
}

// Shaders are found again by name through Make, while the noise textures are built anew on each
// call.
Ref<VkPostProcessData> VkPostProcessShaders::MakeData() {
    Ref<VkPostProcessData> data = Object::Create<VkPostProcessData>("VkPostProcessData");
    data->shaders.radialBlur = RadialBlurShader();
    data->shaders.bloom = BloomShader();
    data->shaders.bokehDepthOfFieldPS = BokehShader();
    data->shaders.blit = BlitShader();
    data->shaders.Vkuber = UberShader();
    for (uint32_t i = 0; i < 2; ++i) data->textures.blueNoise16LTex.push_back(NoiseTexture(16, 0x9e3779b9u + i, 0.5f, 1));
    // The index doubles as the film-grain type, and the spread rises from 0.3 to 0.93, so later
    // types are stronger.
    for (uint32_t i = 0; i < 10; ++i)
        data->textures.filmGrainTex.push_back(NoiseTexture(32, 0x85ebca6bu * (i + 1), 0.5f, 0.3f + 0.07f * float(i)));
    return data;
}

}  // namespace angler
