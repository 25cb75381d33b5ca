// The engine's own per-frame overhead: one Step of a player holding 10,000 components that do
// nothing, either with empty Update/LateUpdate/FixedUpdate overrides (every hook is called) or with
// no overrides at all (the player skips them), plus the cost of resolving a Ref.
#include <benchmark/benchmark.h>

#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/core/Player.h"

namespace {

struct EmptyHooks : engine::Component {
    void Update() override {}
    void LateUpdate() override {}
    void FixedUpdate() override {}
};

struct NoHooks : engine::Component {};

template <class C>
void EmptyFrame(benchmark::State& state) {
    engine::Player& player = engine::Player::Reset();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) engine::GameObject::Create("c")->AddComponent<C>();
    player.Step(1.0 / 60.0);  // Start runs here, outside the measurement
    for (auto _ : state) player.Step(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * count);
    engine::Player::Reset();
}

void BM_EmptyFrameEmptyHooks(benchmark::State& state) { EmptyFrame<EmptyHooks>(state); }
void BM_EmptyFrameNoHooks(benchmark::State& state) { EmptyFrame<NoHooks>(state); }
BENCHMARK(BM_EmptyFrameEmptyHooks)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyFrameNoHooks)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_RefResolve(benchmark::State& state) {
    engine::Player::Reset();
    std::vector<engine::Ref<engine::GameObject>> refs;
    for (int i = 0; i < 1024; ++i) refs.push_back(engine::GameObject::Create("r"));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(refs[i & 1023].get());
        ++i;
    }
    engine::Player::Reset();
}
BENCHMARK(BM_RefResolve);

}  // namespace

BENCHMARK_MAIN();
