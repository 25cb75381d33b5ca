// A long run of several directors that are made and destroyed, with jittered frame times, loop
// waits, interrupts, jumps and dilation: every run of a loop clip plays its passes exactly, and
// nothing is left registered at the end.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"
#include "timeline/CustomSignal.h"
#include "timeline/LoopControl.h"
#include "timeline/SignalManager.h"
#include "timeline/TimeDilation.h"
#include "timeline/TimelineReset.h"
#include "timeline/tests/TimelineRig.h"

namespace angler {
namespace {

constexpr int kLoopTimes = 2;

struct Show {
    std::unique_ptr<test::TimelineRig> rig;
    engine::Ref<LoopControlClip> loop;
    engine::Ref<TimeDilation> dilation;
    int64_t startId = -1, endId = -1;
    int startsSinceEnd = 0;
    int ends = 0;
    int starts = 0;
};

// A timeline of 2 s, looping: a loop clip [0, 1) of kLoopTimes passes with a 0.3 s wait and a jump
// to 1.5 after the run; a signal at each pass start ([0, 0.1)); a signal when [1.5, 2) ends; one
// dilation clip over the whole timeline.
std::unique_ptr<Show> MakeShow(int n, std::mt19937& rng, int& mismatches) {
    auto s = std::make_unique<Show>();
    s->rig = std::make_unique<test::TimelineRig>("director " + std::to_string(n));
    auto& rig = *s->rig;
    rig.director->extrapolationMode = engine::DirectorWrapMode::Loop;
    auto loops = rig.AddTrack<LoopControlTrack>("loop");
    s->loop = rig.AddClip<LoopControlClip>(loops, 0, 1).second;
    auto& l = *s->loop->template_;
    l.LoopTimes = kLoopTimes;
    l.EnterNextLoopWaitSec = 0.3f;
    l.EnableJump = true;
    l.JumpTo = 1.5;
    auto signals = rig.AddTrack<CustomSignalTrack>("signals");
    auto start = rig.AddClip<CustomSignalClip>(signals, 0, 0.1).second;
    start->template_->MsgName = "start";
    auto end = rig.AddClip<CustomSignalClip>(signals, 1.5, 0.5).second;
    end->template_->MsgName = "end";
    end->template_->ExecAtBeginFrame = false;
    auto dilations = rig.AddTrack<TimeDilationTrack>("dilation");
    auto d = rig.AddClip<TimeDilationClip>(dilations, 0, 2).second;
    d->Dilation.exposedName = "speed";
    auto holder = engine::GameObject::Create("speed");
    s->dilation = holder->AddComponent<TimeDilation>();
    s->dilation->Scale = std::uniform_real_distribution<float>(0.5f, 2.0f)(rng);
    rig.director->SetReferenceValue("speed", engine::Ref<engine::Object>(holder));
    Show* raw = s.get();
    s->startId = SignalManager::Register(rig.director, "start", [raw](const auto&, const std::string&) {
        ++raw->starts;
        ++raw->startsSinceEnd;
    });
    s->endId = SignalManager::Register(rig.director, "end", [raw, &mismatches](const auto&, const std::string&) {
        if (raw->startsSinceEnd != kLoopTimes) ++mismatches;
        raw->startsSinceEnd = 0;
        ++raw->ends;
    });
    rig.director->Play();
    return s;
}

TEST(TimelineSoakTest, ManyFramesOfSeveralDirectorsCountExactlyAndLeaveNothingBehind) {
    test::SteppedPlayer player;
    test::ResetScope reset{&ResetTimelineForTests};
    const size_t baseObjects = engine::Player::LiveObjectCount();
    std::mt19937 rng(2026);
    std::uniform_real_distribution<double> jitter(0.005, 0.05);
    std::uniform_int_distribution<int> pick(0, 3);
    int mismatches = 0, made = 0, destroyed = 0;
    long totalStarts = 0, totalEnds = 0, interrupts = 0;
    std::vector<std::unique_ptr<Show>> shows;
    for (int i = 0; i < 4; ++i) shows.push_back(MakeShow(made++, rng, mismatches));

    auto retire = [&](size_t i) {
        Show& s = *shows[i];
        // Whatever the run was doing, a run holds at most its passes since the last end.
        EXPECT_LE(s.startsSinceEnd, kLoopTimes);
        totalStarts += s.starts;
        totalEnds += s.ends;
        SignalManager::Remove(s.startId);
        SignalManager::Remove(s.endId);
        engine::Object::Destroy(engine::Ref<engine::Object>(s.dilation->gameObject()));
        for (const auto& track : s.rig->asset->GetTracks()) {
            for (const auto& clip : track->GetClips()) engine::Object::Destroy(engine::Ref<engine::Object>(clip->asset));
            engine::Object::Destroy(engine::Ref<engine::Object>(track));
        }
        engine::Object::Destroy(engine::Ref<engine::Object>(s.rig->asset));
        if (i % 2) {
            engine::Object::DestroyImmediate(engine::Ref<engine::Object>(s.rig->go));
        } else {
            engine::Object::Destroy(engine::Ref<engine::Object>(s.rig->go));
        }
        ++destroyed;
    };

    for (int frame = 0; frame < 100000; ++frame) {
        player.player().Step(jitter(rng));
        if (frame % 97 == 0) {
            // Cut a wait short, or make the next check a long one.
            auto& live = shows[static_cast<size_t>(pick(rng))]->loop->behaviour;
            if (live) {
                live->InteruptLoopWaitSec = frame % 2 ? 0.05f : 5.0f;
                ++interrupts;
            }
        }
        if (frame % 331 == 0) shows[static_cast<size_t>(pick(rng))]->dilation->Scale =
            std::uniform_real_distribution<float>(0.5f, 2.0f)(rng);
        if (frame % 2503 == 0 && frame > 0) {
            size_t i = static_cast<size_t>(pick(rng));
            retire(i);
            shows[i] = MakeShow(made++, rng, mismatches);
        }
    }
    for (size_t i = 0; i < shows.size(); ++i) retire(i);
    shows.clear();
    player.player().Step(0.01);  // deferred destruction

    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(totalEnds, 3000);
    EXPECT_GE(totalStarts, totalEnds * kLoopTimes);
    EXPECT_LE(totalStarts, totalEnds * kLoopTimes + kLoopTimes * destroyed);
    EXPECT_GT(interrupts, 1000);
    EXPECT_EQ(destroyed, made);
    EXPECT_TRUE(TimelineBehaviourBase::s_BehaviourList().empty());
    EXPECT_EQ(SignalManager::KVWithIDs.size(), 0u);
    EXPECT_TRUE(SignalManager::Event.empty());
    EXPECT_EQ(engine::Player::LiveObjectCount(), baseObjects);
}

}  // namespace
}  // namespace angler
