// The post-process stack on one 1920 x 1080 frame, per effect: a flat-lit test image in the camera
// colour target, the stack at a single 250 pass with only that effect's component active (bloom
// also as it runs at 550 in the sample), every temporary released by the end of the frame (a
// counter says how many are still held: 0). The sample shaders (render/VkPostProcessShaders.h).
#include <benchmark/benchmark.h>

#include "engine/EngineReset.h"
#include "engine/core/Player.h"
#include "engine/render/Camera.h"
#include "engine/render/ForwardRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderPipelineManager.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTargetPool.h"
#include "engine/render/Renderer.h"
#include "render/VkPostProcess.h"
#include "render/VkPostProcessShaders.h"

namespace {

using namespace engine;
using namespace angler;

enum Effect { kNone, kRadialBlur, kChromatic, kGrain, kDof, kBloom, kAces, kAll };

void Build(int effect) {
    Player::Reset();
    engine::ResetForTests();
    Screen::SetResolution(1920, 1080);
    Ref<VkPostProcessRenderFeature> f = Object::Create<VkPostProcessRenderFeature>();
    f->PassEvents = {RenderPassEvent::BeforeRenderingOpaques};
    f->m_Data = VkPostProcessShaders::MakeData();
    Ref<ForwardRendererData> rd = Object::Create<ForwardRendererData>();
    rd->rendererFeatures = {f};
    Ref<RenderPipelineAsset> asset = Object::Create<RenderPipelineAsset>("bench");
    asset->m_RendererDataList = {rd};
    asset->supportsHDR = true;
    asset->SetUsePost(true);
    GraphicsSettings::SetRenderPipelineAsset(asset);
    Ref<GameObject> eye = GameObject::Create("Main Camera");
    eye->transform()->SetPosition({0, 0, -10});
    Ref<Camera> cam = eye->AddComponent<Camera>();
    cam->SetClearFlags(CameraClearFlags::SolidColor);
    cam->SetBackgroundColor({0.42f, 0.6f, 0.86f, 1});
    eye->AddComponent<AdditionalCameraData>();
    Ref<Volume> v = GameObject::Create("Volume")->AddComponent<Volume>();
    Ref<VolumeProfile> p = Object::Create<VolumeProfile>();
    v->sharedProfile = p;
    if (effect == kRadialBlur || effect == kAll) p->Add<VkRadialBlur>()->intensity.Override(0.4f);
    if (effect == kChromatic || effect == kAll) p->Add<ChromaticAberration>()->intensity.Override(0.3f);
    if (effect == kGrain || effect == kAll) p->Add<FilmGrain>()->intensity.Override(0.2f);
    if (effect == kDof || effect == kAll) p->Add<DepthOfField>()->mode.Override(DepthOfFieldMode::Bokeh);
    if (effect == kBloom || effect == kAll) p->Add<VkBloom>()->intensity.Override(0.8f);
    if (effect == kAces || effect == kAll) p->Add<ACES>()->PostExposure.Override(1);
}

void BM_PostProcessFrame(benchmark::State& state) {
    const int effect = int(state.range(0));
    Build(effect);
    RenderPipelineManager::SetRecording(false);
    RenderPipelineManager::RenderFrame();  // first frame: renderer, materials, kernels
    for (auto _ : state) RenderPipelineManager::RenderFrame();
    state.counters["held_temporaries"] = RenderTargetPool::Instance().heldCount();
    state.counters["images_made"] = RenderTargetPool::Instance().createdCount();
    Player::Reset();
    engine::ResetForTests();
}

}  // namespace

BENCHMARK(BM_PostProcessFrame)
    ->ArgName("effect")  // 0 none, 1 radial blur, 2 chromatic, 3 grain, 4 bokeh DoF, 5 bloom, 6 ACES, 7 all
    ->DenseRange(0, 7)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
