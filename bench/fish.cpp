// Fish paths: FishingRuntime::Create per fish, one frame of 1,000 swimming fish (the whole player
// step, and the tween update alone), and the warm-up of 2,000 path texts of 50 waypoints each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/core/Player.h"
#include "engine/tween/Tween.h"
#include "presentation/fishing/FishingRuntime.h"

namespace {

using angler::FishingDatas;
using angler::FishingRuntime;

std::string PathText(std::mt19937& rng, int waypoints, float duration) {
    std::uniform_real_distribution<float> pos(-10.0f, 10.0f), unit(0.0f, 1.0f);
    std::string s = R"({"ID":1,"Desc":"bench","Duration":0,"Is3D":false,"Datas":[)";
    char buf[512];
    for (int i = 0; i < waypoints; ++i) {
        float x = pos(rng), y = pos(rng);
        const char* rotY = unit(rng) < 0.5f ? "0" : "30";
        const char* anim = unit(rng) < 0.2f ? "swim" : "";
        const char* stay = unit(rng) < 0.2f ? "0.5" : "0";
        std::snprintf(buf, sizeof buf,
                      R"(%s{"WayPoint":{"x":%.4f,"y":%.4f,"z":0},"Rotation":{"x":0,"y":%s,"z":0},)"
                      R"("Scale":{"x":1,"y":1,"z":1},"Velocity":1,"AnimationName":"%s","Duration":%.3f,"StaySec":%s})",
                      i ? "," : "", double(x), double(y), rotY, anim, double(duration), stay);
        s += buf;
    }
    s += "]}";
    return s;
}

// "p<i>.bytes" (written with snprintf: GCC 12 warns falsely on "p" + std::to_string(i) here).
std::string PathKey(int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "p%d.bytes", i);
    return buf;
}

void Prepare(int paths, int waypoints, float duration) {
    engine::Debug::SetConsoleEnabled(false);
    engine::Player::Reset();
    engine::Tweens::ResetSettings();
    engine::Tweens::SetTweensCapacity(2000, 500);
    engine::Tweens::SetLogBehaviour(engine::TweenLogBehaviour::ErrorsOnly);
    engine::Tweens::AttachTo(engine::Player::Current());
    FishingRuntime::Clear();
    std::mt19937 rng(1);
    for (int i = 0; i < paths; ++i)
        FishingRuntime::DictFishingDatas()[PathKey(i)] =
            FishingDatas::ParseFrom(PathText(rng, waypoints, duration));
}

engine::Ref<engine::GameObject> NewFish() {
    auto root = engine::GameObject::Create("fish");
    engine::GameObject::Create("FishView", root->transform());
    return root;
}

void BM_CreatePerFish(benchmark::State& state) {
    const int waypoints = int(state.range(0));
    Prepare(200, waypoints, 2.0f);
    constexpr int kBatch = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Player::Reset();
        engine::Tweens::Clear();
        engine::Tweens::AttachTo(engine::Player::Current());
        std::vector<engine::Ref<engine::GameObject>> roots;
        for (int i = 0; i < kBatch; ++i) roots.push_back(NewFish());
        state.ResumeTiming();
        for (int i = 0; i < kBatch; ++i) {
            auto f = FishingRuntime::Create(roots[i], PathKey(i % 200), false, std::nullopt,
                                            i % 2 == 0, false, i % 3 == 0 ? "0,180,0" : "");
            benchmark::DoNotOptimize(f);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    engine::Player::Reset();
    engine::Tweens::ResetSettings();
}
BENCHMARK(BM_CreatePerFish)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// 1,000 fish on 20-waypoint paths of 50 s each, spread along their paths by a seek.
void SwimSetup(std::vector<engine::Ref<FishingRuntime>>& fish) {
    Prepare(200, 20, 50.0f);
    std::mt19937 rng(2);
    for (int i = 0; i < 1000; ++i) {
        auto f = FishingRuntime::Create(NewFish(), PathKey(i % 200));
        f->SetDuration(float(rng() % 100));
        fish.push_back(f);
    }
    engine::Player::Current().Step(1.0 / 60.0);
}

void BM_SwimFrame1000Fish(benchmark::State& state) {
    std::vector<engine::Ref<FishingRuntime>> fish;
    SwimSetup(fish);
    for (auto _ : state) engine::Player::Current().Step(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * 1000);
    engine::Player::Reset();
    engine::Tweens::ResetSettings();
}
BENCHMARK(BM_SwimFrame1000Fish)->Unit(benchmark::kMicrosecond);

void BM_TweenUpdate1000Fish(benchmark::State& state) {
    std::vector<engine::Ref<FishingRuntime>> fish;
    SwimSetup(fish);
    for (auto _ : state) engine::Tweens::Update(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * 1000);
    engine::Player::Reset();
    engine::Tweens::ResetSettings();
}
BENCHMARK(BM_TweenUpdate1000Fish)->Unit(benchmark::kMicrosecond);

class TextSource final : public angler::FishPathSource {
public:
    std::vector<angler::FishPathAsset> assets;
    std::optional<std::vector<angler::FishPathAsset>> LoadAllAssets(const std::string&) override { return assets; }
    void UnloadAssets(const std::string&) override {}
    void UnloadBundle(const std::string&) override {}
};

void BM_Warmup2000Paths(benchmark::State& state) {
    engine::Debug::SetConsoleEnabled(false);
    auto source = std::make_shared<TextSource>();
    std::mt19937 rng(3);
    size_t bytes = 0;
    for (int i = 0; i < 2000; ++i) {
        source->assets.push_back({PathKey(i), true, PathText(rng, 50, 2.0f)});
        bytes += source->assets.back().text.size();
    }
    FishingRuntime::SetPathSource(source);
    for (auto _ : state) {
        FishingRuntime::Clear();
        FishingRuntime::Warmup();
        benchmark::DoNotOptimize(FishingRuntime::DictFishingDatas().size());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
    state.counters["paths"] = double(FishingRuntime::DictFishingDatas().size());
    FishingRuntime::Clear();
    FishingRuntime::SetPathSource(nullptr);
}
BENCHMARK(BM_Warmup2000Paths)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
