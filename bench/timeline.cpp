// The timeline's per-frame cost: one Step of a player holding 100 directors, each playing a looping
// 4 s timeline of three tracks (a fixed-pose transform tween moving its own object, a time-dilation
// clip, and signal clips that reach a registered callback), so every frame evaluates 300 mixers and
// their active clips; and the same with a loop-control track in place of the dilation track.
#include <benchmark/benchmark.h>

#include "engine/core/Debug.h"
#include "engine/core/Player.h"
#include "engine/timeline/PlayableDirector.h"
#include "timeline/CustomSignal.h"
#include "timeline/LoopControl.h"
#include "timeline/SignalManager.h"
#include "timeline/TimeDilation.h"
#include "timeline/TransformTween.h"

namespace {

using namespace angler;

template <class Clip>
engine::Ref<Clip> AddClip(const engine::Ref<engine::TrackAsset>& track, double start, double duration) {
    auto clip = track->CreateDefaultClip();
    clip->start = start;
    clip->duration = duration;
    return clip->asset.As<Clip>();
}

long g_signals = 0;

void MakeDirector(int i, bool loopTrack) {
    auto go = engine::GameObject::Create("director " + std::to_string(i));
    auto director = go->AddComponent<engine::PlayableDirector>();
    director->extrapolationMode = engine::DirectorWrapMode::Loop;
    auto asset = engine::Object::Create<engine::TimelineAsset>("timeline");
    auto tween = engine::Object::Create<CustomTransformTweenTrack>("tween");
    asset->AddTrack(tween);
    director->SetGenericBinding(engine::Ref<engine::Object>(tween), engine::Ref<engine::Object>(go->transform()));
    auto move = AddClip<CustomTransformTweenClip>(tween, 0, 4);
    move->template_->endingPosition = {10, 0, 0};
    move->template_->endingRotation = {0, 90, 0};
    move->template_->tweenType = TweenType::Harmonic;
    if (loopTrack) {
        auto loops = engine::Object::Create<LoopControlTrack>("loop");
        asset->AddTrack(loops);
        AddClip<LoopControlClip>(loops, 1, 1)->template_->LoopTimes = 2;
    } else {
        auto dilation = engine::Object::Create<TimeDilationTrack>("dilation");
        asset->AddTrack(dilation);
        AddClip<TimeDilationClip>(dilation, 0, 4);
    }
    auto signals = engine::Object::Create<CustomSignalTrack>("signals");
    asset->AddTrack(signals);
    for (int c = 0; c < 4; ++c) AddClip<CustomSignalClip>(signals, c, 0.5)->template_->MsgName = "beat";
    SignalManager::Register(director, "beat", [](const auto&, const std::string&) { ++g_signals; });
    director->SetPlayableAsset(asset);
    director->SetTime(0.04 * i);  // spread over the timeline
    director->Play();
}

void HundredDirectors(benchmark::State& state, bool loopTrack) {
    engine::Debug::SetConsoleEnabled(false);
    engine::Player& player = engine::Player::Reset();
    SignalManager::RemoveAll();
    for (int i = 0; i < 100; ++i) MakeDirector(i, loopTrack);
    player.Step(1.0 / 60.0);
    g_signals = 0;
    for (auto _ : state) player.Step(1.0 / 60.0);
    state.counters["signals_per_frame"] = benchmark::Counter(static_cast<double>(g_signals) / state.iterations());
    state.SetItemsProcessed(state.iterations() * 100);
    engine::Player::Reset();
    SignalManager::RemoveAll();
}

void BM_Timeline100DirectorsTweenDilationSignals(benchmark::State& state) { HundredDirectors(state, false); }
void BM_Timeline100DirectorsTweenLoopSignals(benchmark::State& state) { HundredDirectors(state, true); }
BENCHMARK(BM_Timeline100DirectorsTweenDilationSignals)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Timeline100DirectorsTweenLoopSignals)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
