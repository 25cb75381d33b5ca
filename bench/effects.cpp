// Effects: one frame of 50 lightning chains rebuilt every frame (the whole player step; points
// made per second as a rate), at the default displacement (17 points a stroke) and at 16 times it
// (257 points a stroke).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/core/Player.h"
#include "engine/core/Random.h"
#include "engine/render/LineRenderer.h"
#include "presentation/effects/LightningChain.h"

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

}  // namespace

BENCHMARK_MAIN();
