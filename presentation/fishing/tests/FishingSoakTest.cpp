// Soak: a full school of fish from cached paths, seeking at random, paused, sped up, re-created and
// destroyed in the middle of their stays (deferred and immediate, from inside their own events),
// for a minute of game time at 60 frames per second. Nothing may crash, no tween may be left on a
// destroyed object, and none may be left for the tween library's safe mode to drop.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "presentation/fishing/FishingRuntime.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

using engine::GameObject;
using engine::Object;
using engine::Ref;
using engine::Tweens;

constexpr int kPaths = 200;
constexpr int kFish = 1000;
constexpr int kFrames = 3600;  // 60 s at 60 frames per second

FishingDatasPtr RandomPath(std::mt19937& rng, int id) {
    std::uniform_real_distribution<float> pos(-10.0f, 10.0f), dur(0.3f, 2.5f), unit(0.0f, 1.0f), vel(0.5f, 2.0f);
    auto p = std::make_shared<FishingDatas>();
    p->ID = uint32_t(id);
    p->Is3D = (id % 3) == 0;
    int n = 2 + int(rng() % 12);
    for (int i = 0; i < n; ++i) {
        FishingData d;
        d.WayPoint = {pos(rng), pos(rng), p->Is3D ? pos(rng) : 0.0f};
        d.Rotation = {unit(rng) < 0.5f ? 0.0f : 15.0f, unit(rng) < 0.7f ? 0.0f : 90.0f, 0.0f};
        d.Scale = {1.0f + unit(rng), 1.0f, 1.0f};
        d.Velocity = vel(rng);
        d.Duration = dur(rng);
        d.StaySec = unit(rng) < 0.3f ? unit(rng) * 1.5f : 0.0f;
        d.AnimationName = unit(rng) < 0.2f ? "anim" + std::to_string(i) : "";
        p->Datas.push_back(d);
    }
    p->UpdateDuration();
    return p;
}

struct Fish {
    Ref<GameObject> root;
    Ref<FishingRuntime> player;
    bool inStay = false;
};

TEST(FishingSoakTest, SchoolOfFishForAMinute) {
    test::SteppedPlayer stepped(1.0 / 60.0);
    Tweens::ResetSettings();
    Tweens::SetTweensCapacity(2000, 500);
    Tweens::SetLogBehaviour(engine::TweenLogBehaviour::ErrorsOnly);
    Tweens::AttachTo(stepped.player());
    FishingRuntime::Clear();
    std::mt19937 rng(12345);
    std::vector<std::string> names;
    for (int i = 0; i < kPaths; ++i) {
        names.push_back("path" + std::to_string(i) + ".bytes");
        FishingRuntime::DictFishingDatas()[names.back()] = RandomPath(rng, i);
    }
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Fish> school(kFish);
    long events = 0, created = 0, destroyedInStay = 0, immediate = 0;

    auto spawn = [&](Fish& f, bool reuseRoot) {
        if (!reuseRoot || !f.root) {
            f.root = GameObject::Create("fish" + std::to_string(created));
            GameObject::Create("FishView", f.root->transform());
        }
        const std::string& name = names[rng() % names.size()];
        std::string fix = unit(rng) < 0.3f ? "0,180,0" : "";
        f.player = FishingRuntime::Create(f.root, name, unit(rng) < 0.1f, engine::Vector3(unit(rng), 0, 0),
                                          unit(rng) < 0.5f, unit(rng) < 0.5f, fix);
        ASSERT_TRUE(f.player);
        f.player->IsNoRecycle = unit(rng) < 0.5f;
        f.inStay = false;
        ++created;
        Fish* self = &f;
        for (const char* tag : {"OnPlay", "OnComplete", "OnScale", "OnAnim", "OnStayExit", "OnDestroy"})
            f.player->RegisterEvent(tag, [&events](const std::string&) { ++events; });
        f.player->RegisterEvent("OnStayEnter", [&, self](const std::string&) {
            ++events;
            self->inStay = true;
            float r = unit(rng);
            if (r < 0.05f) {
                // Destroyed from inside its own event, while its sequence is being stepped.
                ++immediate;
                ++destroyedInStay;
                Object::DestroyImmediate(self->root);
            } else if (r < 0.25f) {
                ++destroyedInStay;
                Object::Destroy(self->root);
            }
        });
        f.player->RegisterEvent("OnStayExit", [&events, self](const std::string&) {
            ++events;
            self->inStay = false;
        });
        float total = FishingRuntime::DictFishingDatas()[name]->Duration;
        f.player->SetDuration(unit(rng) * (total + 2.0f));
    };
    for (Fish& f : school) spawn(f, false);

    for (int frame = 0; frame < kFrames; ++frame) {
        for (int k = 0; k < 20; ++k) {
            Fish& f = school[rng() % school.size()];
            if (!f.root) continue;
            float r = unit(rng);
            FishingRuntime* p = f.player.get();
            if (!p) continue;
            if (r < 0.2f) {
                p->Pause();
            } else if (r < 0.45f) {
                p->Resume();
            } else if (r < 0.6f) {
                p->SetSpeed(0.5f + unit(rng) * 2.0f);
            } else if (r < 0.7f) {
                p->SetDuration(unit(rng) * 20.0f);
            } else if (r < 0.75f) {
                p->Kill();
            } else if (r < 0.8f && f.inStay) {
                ++destroyedInStay;
                Object::Destroy(f.root);
            } else if (r < 0.85f) {
                spawn(f, true);  // a second Create on the same root
            }
        }
        stepped.Step();
        // Ten times a second: a tween left on a destroyed object between two looks would still be
        // caught, because the safe mode drops it at the next update and counts it (checked below).
        if (frame % 6 == 0) {
            ASSERT_EQ(Tweens::TweensOnDestroyedObjects(), 0) << "frame " << frame;
        }
        // Keep the school full: replace the fish that are gone or done.
        for (Fish& f : school) {
            if (!f.root) spawn(f, false);
            else if (!f.player->FishSeq.IsActive() && unit(rng) < 0.02f) spawn(f, true);
        }
        ASSERT_LE(Tweens::ActiveSequences(), kFish);
    }
    EXPECT_EQ(Tweens::TweensOnDestroyedObjects(), 0);
    EXPECT_EQ(Tweens::DroppedBySafeMode(), 0);  // the players cleaned up after themselves
    EXPECT_GT(destroyedInStay, 100);
    EXPECT_GT(immediate, 10);
    EXPECT_GT(events, 10000);
    std::printf("soak: %ld fish created, %ld destroyed in a stay (%ld immediately), %ld events\n", created,
                destroyedInStay, immediate, events);
    for (Fish& f : school)
        if (f.root) Object::DestroyImmediate(f.root);
    EXPECT_EQ(Tweens::ActiveSequences(), 0);
    EXPECT_EQ(Tweens::ActiveTweeners(), 0);
    FishingRuntime::Clear();
    Tweens::ResetSettings();
}

}  // namespace
}  // namespace angler
