// Effects: one frame of 50 lightning chains rebuilt every frame (the whole player step; points
// made per second as a rate), at the default displacement (17 points a stroke) and at 16 times it
// (257 points a stroke); and one frame of 20 objects shaking (ShakeScreen, three steps each, shaken
// again as soon as a sequence ends, so every frame carries 20 running sequences) with the camera
// shaking too (ShakeEvent).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/core/Player.h"
#include "engine/core/Random.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "presentation/effects/LightningChain.h"
#include "presentation/effects/ShakeEvent.h"
#include "presentation/effects/ShakeScreen.h"

namespace {

using angler::LightningChain;

void BM_LightningChainsFrame(benchmark::State& state) {
    const float displacement = static_cast<float>(state.range(0));
    constexpr int kChains = 50;
    engine::Debug::SetConsoleEnabled(false);
    engine::Player::Reset();
    engine::Random::InitState(1);
    std::vector<engine::Ref<LightningChain>> chains;
    for (int i = 0; i < kChains; ++i) {
        auto from = engine::GameObject::Create("fishA");
        auto to = engine::GameObject::Create("fishB");
        from->transform()->SetPosition({float(i), 0, 0});
        to->transform()->SetPosition({float(i) + 8, 3, 0});
        auto bolt = engine::GameObject::Create("bolt");
        bolt->AddComponent<engine::LineRenderer>();
        auto chain = bolt->AddComponent<LightningChain>();
        chain->StartPosition = from->transform();
        chain->EndPostion = to->transform();
        chain->displacement = displacement;
        chains.push_back(chain);
    }
    engine::Player& player = engine::Player::Current();
    player.Step(1.0 / 60);
    int64_t points = 0;
    for (auto _ : state) {
        player.Step(1.0 / 60);
        for (const auto& c : chains) points += static_cast<int64_t>(c->points().size());
    }
    state.counters["points"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
    state.counters["points_per_frame"] = static_cast<double>(chains[0]->points().size() * kChains);
    engine::Player::Reset();
}
BENCHMARK(BM_LightningChainsFrame)->Arg(15)->Arg(240)->Unit(benchmark::kMicrosecond);

void BM_ShakingObjectsFrame(benchmark::State& state) {
    constexpr int kObjects = 20;
    engine::Debug::SetConsoleEnabled(false);
    engine::Player::Reset();
    engine::Tweens::ResetSettings();
    engine::Tweens::SetLogBehaviour(engine::TweenLogBehaviour::ErrorsOnly);
    engine::Tweens::AttachTo(engine::Player::Current());
    auto camGo = engine::GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->AddComponent<engine::Camera>();
    auto cameraShake = engine::GameObject::Create("shake")->AddComponent<angler::ShakeEvent>();
    std::vector<engine::Ref<angler::ShakeScreen>> shakers;
    for (int i = 0; i < kObjects; ++i) {
        auto bg = engine::GameObject::Create("bg");
        auto go = engine::GameObject::Create("shaker");
        go->SetActive(false);
        auto s = go->AddComponent<angler::ShakeScreen>();
        s->shakeObj = bg->transform();
        for (float delay : {0.0f, 0.05f, 0.1f}) {
            auto p = std::make_shared<angler::ShakeParam>();
            p->delay = delay;
            s->shakes.push_back(p);
        }
        go->SetActive(true);
        shakers.push_back(s);
    }
    engine::Player& player = engine::Player::Current();
    player.Step(1.0 / 60);
    int64_t restarts = 0;
    for (auto _ : state) {
        if (!cameraShake->isShakeCamera) cameraShake->Shake();
        for (const auto& s : shakers) {
            if (!s->sequence().IsActive()) {
                s->Shake();
                ++restarts;
            }
        }
        player.Step(1.0 / 60);
    }
    state.counters["restarts"] = static_cast<double>(restarts);
    engine::Player::Reset();
    engine::Tweens::ResetSettings();
}
BENCHMARK(BM_ShakingObjectsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
