// Per-frame cost of Lua component tables: one Step of a player holding 1,000 LuaFullBehaviour
// components whose table has an empty Lua "Update", with the default updateInterval (0.1 s at
// 60 frames per second: the Lua call runs on about one frame in six) and with updateInterval 0
// (a Lua call every frame), against 1,000 LuaBehaviour components (every frame, no interval) and
// 1,000 plain C++ components with an empty Update.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/core/Player.h"
#include "shell/script/LuaBehaviour.h"
#include "shell/script/LuaEnvUtil.h"

namespace {

struct PlainUpdate : engine::Component {
    void Update() override { benchmark::ClobberMemory(); }
};

void Frames(benchmark::State& state, const char* cls, const char* interval) {
    engine::Player& player = engine::Player::Reset();
    engine::Application::SetPlaying(true);
    angler::LuaEnvUtil::ResetForTests();
    angler::LuaEnvUtil::Reset("", nullptr);
    const int count = static_cast<int>(state.range(0));
    angler::LuaEnvUtil::DoString(
        std::string("for i = 1, ") + std::to_string(count) +
            " do local c = CS.GameObject.New('c'):AddComponent(CS." + cls +
            ") c:AttachLuaBehavior({ Update = function(self) end }) c:InitAllLuaFunction() " +
            (interval ? std::string("c.updateInterval = ") + interval : std::string()) + " end",
        "bench");
    player.Step(1.0 / 60.0);  // Start runs here, outside the measurement
    for (auto _ : state) player.Step(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * count);
    engine::Player::Reset();
    angler::LuaEnvUtil::ResetForTests();
}

void BM_LuaFullBehaviourDefaultInterval(benchmark::State& state) {
    Frames(state, "LuaFullBehaviour", nullptr);
}
void BM_LuaFullBehaviourEveryFrame(benchmark::State& state) {
    Frames(state, "LuaFullBehaviour", "0");
}
void BM_LuaBehaviourEveryFrame(benchmark::State& state) {
    Frames(state, "LuaBehaviour", nullptr);
}

void BM_PlainComponent(benchmark::State& state) {
    engine::Player& player = engine::Player::Reset();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) engine::GameObject::Create("c")->AddComponent<PlainUpdate>();
    player.Step(1.0 / 60.0);
    for (auto _ : state) player.Step(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * count);
    engine::Player::Reset();
}

BENCHMARK(BM_LuaFullBehaviourDefaultInterval)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaFullBehaviourEveryFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaBehaviourEveryFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainComponent)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
