// PipelineAssets: the quality levels' assets and the sample bloom shader.
#include "render/PipelineAssets.h"

#include <algorithm>
#include <map>

#include "engine/render/ForwardRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/RenderImage.h"
#include "render/CustomBloom.h"
#include "render/VkPostProcess.h"
#include "render/VkPostProcessShaders.h"

namespace angler {

using namespace engine;

namespace {
// Assets built by Make, keyed by name. The map holds a reference to each, which keeps them alive
// until Reset.
std::map<std::string, Ref<RenderPipelineAsset>>& Made() {
    static std::map<std::string, Ref<RenderPipelineAsset>> m;
    return m;
}

// Adds b scaled by k to the colour channels and keeps a's alpha, so the composite passes preserve
// the alpha of the scene colour.
Color Add(Color a, Color b, float k) {
    return {a.r + b.r * k, a.g + b.g * k, a.b + b.b * k, a.a};
}
}  // namespace

// An already registered shader is returned first, so repeated calls do not add the passes again.
// The passes are added in a fixed order, and draws that select a pass by number depend on it.
Ref<Shader> PipelineAssets::BloomShader() {
    if (Ref<Shader> s = Shader::Find("Hidden/CustomBloom")) return s;
    Ref<Shader> s = Shader::Create("Hidden/CustomBloom");
    // Static storage lets the fragment lambdas use the ids without capturing them, and still after
    // this function has returned.
    static const int mainTex = PropertyToID("_MainTex"), filters = PropertyToID("_Filters"),
                     delta = PropertyToID("_Delta"), intensity = PropertyToID("_Intensity"),
                     sourceTex = PropertyToID("_SourceTex"), singleRT = PropertyToID("_CameraSingleRTColorTexture");
    auto pass = [&](const char* name, FragmentFunction fn) {
        ShaderPass p;
        p.name = name;
        p.fragment = std::move(fn);
        s->AddPass(std::move(p));
    };
    pass("Prefilter", [](const FragmentInput& in) {
        Color c = in.context->Sample(mainTex, in.uv);
        const float threshold = in.context->GetVector(filters).x;
        const float bright = std::max({c.r, c.g, c.b});
        // Scales the colour so that its brightest channel becomes the excess over the threshold
        // and the hue is kept. With threshold 0.9, (1.5, 0.75, 0) has brightness 1.5, keep is 0.6
        // / 1.5 = 0.4, and the result is (0.6, 0.3, 0).
        const float keep = bright > threshold ? (bright - threshold) / std::max(bright, 1e-4f) : 0.0f;
        return Color{c.r * keep, c.g * keep, c.b * keep, 1};
    });
    pass("Sample", [](const FragmentInput& in) {
        const RenderImage* src = in.context->GetTexture(mainTex);
        if (!src || src->width() == 0) return Color::clear();
        const float d = in.context->GetFloat(delta);
        // _Delta counts texels: a delta of 1 on a source 200 wide gives dx 0.005. The four
        // diagonal samples weigh 0.25 each, so a uniform area keeps its brightness.
        const float dx = d / float(src->width()), dy = d / float(src->height());
        Color sum{0, 0, 0, 0};
        for (Vector2 o : {Vector2{-dx, -dy}, Vector2{dx, -dy}, Vector2{-dx, dy}, Vector2{dx, dy}}) sum = Add(sum, src->Sample(in.uv + o), 0.25f);
        // Add leaves the alpha of the running sum at its starting 0, so it is set here.
        sum.a = 1;
        return sum;
    });
    pass("Composite", [](const FragmentInput& in) {
        return Add(in.context->Sample(sourceTex, in.uv), in.context->Sample(mainTex, in.uv), in.context->GetFloat(intensity));
    });
    // The same sum as Composite, but the scene colour comes from the attachment that
    // ForwardSingleRTRenderer draws into.
    pass("CompositeSingleRT", [](const FragmentInput& in) {
        return Add(in.context->Sample(singleRT, in.uv), in.context->Sample(mainTex, in.uv), in.context->GetFloat(intensity));
    });
    return s;
}

// The object outlives scene loads, so a later call finds it by name and returns its volume
// unchanged, including edits made since.
Ref<Volume> PipelineAssets::SampleVolume() {
    if (Ref<GameObject> go = GameObject::Find("PostProcessVolume"))
        if (Ref<Volume> v = go->GetComponent<Volume>()) return v;
    Ref<GameObject> go = GameObject::Create("PostProcessVolume");
    Object::DontDestroyOnLoad(go);
    Ref<Volume> v = go->AddComponent<Volume>();
    Ref<VolumeProfile> p = Object::Create<VolumeProfile>("SamplePostProfile");
    Ref<VkBloom> bloom = p->Add<VkBloom>();
    bloom->intensity.Override(0.8f);
    bloom->threshold.Override(1.0f);
    bloom->scatter.Override(0.7f);
    p->Add<ChromaticAberration>()->intensity.Override(0.2f);
    Ref<FilmGrain> grain = p->Add<FilmGrain>();
    grain->intensity.Override(0.06f);
    grain->response.Override(0.8f);
    Ref<VkRadialBlur> radial = p->Add<VkRadialBlur>();
    radial->intensity.Override(0.35f);
    radial->blur.Override(0.3f);
    radial->enabledDistance.Override(true);
    v->sharedProfile = p;
    return v;
}

// The name alone decides the content: "low" gets no renderer features, "mid" gets bloom with 2
// iterations and post-processing off, and every other name gets 3 iterations, post-processing and
// the sample volume. The comparison is exact, so "Low" is built like "high".
Ref<RenderPipelineAsset> PipelineAssets::Make(const std::string& name) {
    Ref<RenderPipelineAsset> asset = Object::Create<RenderPipelineAsset>(name);
    Ref<ForwardRendererData> data = Object::Create<ForwardRendererData>(name + "_Renderer");
    if (name != "low") {
        // Must run before the material below is created, which refers to this shader by name.
        BloomShader();
        Ref<LobbyEffectsPassFeature> bloom = Object::Create<LobbyEffectsPassFeature>();
        bloom->settings->material = Object::Create<Material>("CustomBloom", "Hidden/CustomBloom");
        bloom->settings->iteration = name == "mid" ? 2 : 3;
        bloom->settings->threshold = 0.9f;
        bloom->settings->intensity = 1;
        data->rendererFeatures = {bloom};
        asset->SetUsePost(name != "mid");
        if (name != "mid") {
            Ref<VkPostProcessRenderFeature> post = Object::Create<VkPostProcessRenderFeature>();
            post->PassEvents = {RenderPassEvent::BeforeRenderingPostProcessing, RenderPassEvent::AfterRenderingPostProcessing};
            post->m_Data = VkPostProcessShaders::MakeData();
            data->rendererFeatures.push_back(post);
            SampleVolume();
        }
    }
    asset->m_RendererDataList = {data};
    asset->m_RendererType = RendererType::ForwardRenderer;
    asset->supportsHDR = true;
    return asset;
}

// An empty reference gives an empty result, and a real pipeline asset is returned as it is. Any
// other object serves only as a name: the first request builds the asset, and later ones with that
// name share it.
Ref<RenderPipelineAsset> PipelineAssets::Resolve(const Ref<Object>& stand) {
    Object* o = stand.get();
    if (!o) return {};
    if (auto asset = stand.As<RenderPipelineAsset>()) return asset;
    // Indexing inserts an empty slot for a new name, which the next line fills through the
    // reference.
    Ref<RenderPipelineAsset>& slot = Made()[o->name()];
    if (!slot) slot = Make(o->name());
    return slot;
}

// Holders of assets already handed out keep them, but the next Resolve of the same name builds a
// different object. The bloom shader and the sample volume are left in place.
void PipelineAssets::Reset() {
    Made().clear();
}

}  // namespace angler
