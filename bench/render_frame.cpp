// One 1920 x 1080 frame of the sample game's lake view (the scene samples/game/lua/vmx/view.lua
// builds: sky, far shore, water, reeds, mist, a sun bright enough to bloom, the carp sprite, an
// overlay camera with a badge) through the CPU pipeline: the "high" pipeline asset (standard forward
// renderer and the lobby bloom, three levels) and, for comparison, "low" (no bloom). Counters give
// each pass's share of a frame in milliseconds, summed over both cameras.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>

#include "engine/EngineReset.h"
#include "engine/core/Debug.h"
#include "engine/core/Player.h"
#include "engine/net/Texture2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderPipelineManager.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "render/PipelineAssets.h"

namespace {

using namespace engine;

void Quad(const char* name, const Ref<GameObject>& root, Vector3 pos, float w, float h, Color c, bool transparent = false,
          int layer = 0) {
    Ref<GameObject> go = GameObject::Create(name, root->transform());
    go->transform()->SetPosition(pos);
    go->SetLayer(layer);
    Ref<Mesh> mesh = Mesh::CreateQuad(w, h);
    go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    Ref<Material> m = Object::Create<Material>(name, transparent ? "Unlit/Transparent" : "Unlit/Color");
    m->SetColor("_Color", c);
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
}

// The carp: a 32 x 16 orange sprite at 16 pixels a unit (decoded from a PNG the engine encodes).
Ref<Sprite> CarpSprite() {
    RenderTextureDescriptor d;
    d.width = 32;
    d.height = 16;
    RenderImage img(d);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            float dx = (x - 13) / 11.0f, dy = (y - 7.5f) / 6.0f;
            bool inside = dx * dx + dy * dy <= 1 || (x >= 23 && std::fabs(y - 7.5f) <= (x - 22) * 0.75f);
            img.SetPixel(x, y, inside ? Color{0.9f, 0.5f, 0.15f, 1} : Color::clear());
        }
    std::vector<uint8_t> png;
    img.EncodePng(&png);
    Ref<Texture2D> tex = Object::Create<Texture2D>(1, 1);
    tex->LoadImage(png);
    return Sprite::Create(tex, {0, 0, 32, 16}, {0.5f, 0.5f}, 16);
}

void BuildLake() {
    Ref<GameObject> root = GameObject::Create("LakeView");
    Ref<GameObject> eye = GameObject::Create("Main Camera", root->transform());
    eye->SetTag("MainCamera");
    eye->transform()->SetPosition({0, 1, -10});
    Ref<Camera> cam = eye->AddComponent<Camera>();
    cam->SetClearFlags(CameraClearFlags::SolidColor);
    cam->SetBackgroundColor({0.42f, 0.6f, 0.86f, 1});
    cam->SetCullingMask(~(1 << 5));
    Quad("Sun", root, {4.5f, 3.2f, 8}, 1.6f, 1.6f, {1.8f, 1.35f, 0.55f, 1});
    Quad("FarShore", root, {0, 0.4f, 6}, 30, 1.2f, {0.18f, 0.33f, 0.2f, 1});
    Quad("Water", root, {0, -3.6f, 2}, 30, 8, {0.08f, 0.27f, 0.5f, 1});
    for (int i = 0; i <= 5; ++i)
        Quad("Reed", root, {-6.5f + i * 0.45f, -0.6f + (i % 2) * 0.3f, 0}, 0.12f, 2.4f - (i % 3) * 0.4f,
             {0.25f, 0.45f + i * 0.03f, 0.15f, 1});
    Quad("Mist", root, {0, -0.5f, 1}, 30, 1, {1, 1, 1, 0.18f}, true);
    Ref<GameObject> carp = GameObject::Create("Carp", root->transform());
    carp->transform()->SetPosition({-1, -2.2f, 0.5f});
    carp->AddComponent<SpriteRenderer>()->SetSprite(CarpSprite());
    Ref<GameObject> ui = GameObject::Create("UI Camera", root->transform());
    ui->transform()->SetPosition({0, 0, -10});
    Ref<Camera> overlay = ui->AddComponent<Camera>();
    overlay->SetRenderType(CameraRenderType::Overlay);
    overlay->SetCullingMask(1 << 5);
    cam->AddToStack(overlay);
    Quad("Badge", root, {-7.2f, 3.6f, 0}, 1.2f, 0.5f, {1, 0.85f, 0.3f, 0.9f}, true, 5);
}

void Frame(benchmark::State& state, const char* pipeline) {
    Debug::SetConsoleEnabled(false);
    Player::Reset();
    engine::ResetForTests();
    angler::PipelineAssets::Reset();
    Screen::SetResolution(1920, 1080);
    RenderPipelineManager::SetRecording(false);
    GraphicsSettings::SetRenderPipelineAsset(angler::PipelineAssets::Make(pipeline));
    BuildLake();
    RenderPipelineManager::RenderFrame();  // warm: temporaries and texture images made once
    std::map<std::string, double> passes;
    long long frames = 0;
    for (auto _ : state) {
        RenderPipelineManager::RenderFrame();
        for (const auto& [name, ms] : RenderPipelineManager::lastFrame()->passTimes()) passes[name] += ms;
        ++frames;
    }
    for (const auto& [name, ms] : passes) state.counters[name + " ms"] = ms / double(frames);
    state.counters["fragments"] = double(RenderPipelineManager::lastFrame()->stats().fragments);
    Player::Reset();
    engine::ResetForTests();
}

void BM_HighPipelineFrame1080p(benchmark::State& state) { Frame(state, "high"); }
void BM_LowPipelineFrame1080p(benchmark::State& state) { Frame(state, "low"); }

BENCHMARK(BM_HighPipelineFrame1080p)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_LowPipelineFrame1080p)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
