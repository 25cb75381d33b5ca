// Fish components: one frame of 500 fish, each carrying FishColorProperty (a skinned body with its
// own material copy), FishFollow (following a moving bait and linked to a second point), FishShadow
// (a screen-sized image, sized on its Start) and FishSignalReceiver (one receiver, one notification
// a frame); a tenth of the school is hit each
// frame, so flashes run all the time. The whole frame is timed: the hits, the bait moves, the
// notifications and the player step (follow updates, colour tweens).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/core/Player.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "presentation/fishing/FishColorProperty.h"
#include "presentation/fishing/FishFollow.h"
#include "presentation/fishing/FishShadow.h"
#include "presentation/fishing/FishSignalReceiver.h"

namespace {

using engine::Ref;

struct School {
    std::vector<Ref<angler::FishColorProperty>> colours;
    std::vector<Ref<angler::FishSignalReceiver>> signals;
    std::vector<Ref<engine::Transform>> baits;
    size_t heard = 0;
};

School Build(int fish) {
    engine::Debug::SetConsoleEnabled(false);
    engine::Player::Reset();
    engine::Tweens::ResetSettings();
    engine::Tweens::SetTweensCapacity(2000, 500);
    engine::Tweens::SetLogBehaviour(engine::TweenLogBehaviour::ErrorsOnly);
    engine::Tweens::AttachTo(engine::Player::Current());
    angler::FishColorProperty::Clear();
    auto material = engine::Object::Create<engine::Material>("FishLit", "Fish/Lit");
    School s;
    for (int i = 0; i < fish; ++i) {
        auto root = engine::GameObject::Create("carp");
        auto body = engine::GameObject::Create("body", root->transform());
        body->AddComponent<engine::SkinnedMeshRenderer>()->SetSharedMaterial(material);
        s.colours.push_back(root->AddComponent<angler::FishColorProperty>());
        auto follow = root->AddComponent<angler::FishFollow>();
        follow->worldMax = {2000, 2000};
        follow->length = {0, 0.01f, 0};
        auto bait = engine::GameObject::Create("bait");
        bait->transform()->SetPosition({float(i), 0, 0});
        s.baits.push_back(bait->transform());
        auto hook = engine::GameObject::Create("hook");
        hook->transform()->SetPosition({float(i), 50, 0});
        follow->OnTargetOutScreen = [](Ref<angler::FishFollow>, engine::Vector3) {};
        follow->SetTarget(bait->transform());
        follow->SetTarget2(hook->transform());
        auto shadow = engine::GameObject::Create("shadow", root->transform());
        shadow->AddComponent<engine::Image>();
        shadow->AddComponent<angler::FishShadow>();
        auto signal = root->AddComponent<angler::FishSignalReceiver>();
        signal->AddReceiver({[&s](const std::string& t) { s.heard += t.size(); }, {}, &s});
        s.signals.push_back(signal);
    }
    engine::Player::Current().Step(1.0 / 60);  // Start everywhere
    return s;
}

void BM_FishFrame(benchmark::State& state) {
    const int fish = static_cast<int>(state.range(0));
    School s = Build(fish);
    size_t frame = 0;
    for (auto _ : state) {
        ++frame;
        for (size_t i = frame % 10; i < s.colours.size(); i += 10) s.colours[i]->Translate();
        for (size_t i = 0; i < s.baits.size(); ++i) s.baits[i]->Translate({0, 0.1f, 0});
        for (auto& r : s.signals) r->OnReceive("bite");
        engine::Player::Current().Step(1.0 / 60);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * fish);
    state.counters["tweens"] = engine::Tweens::ActiveTweeners();
    benchmark::DoNotOptimize(s.heard);
    engine::Player::Reset();
}
BENCHMARK(BM_FishFrame)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
