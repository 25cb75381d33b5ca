/*
 * Checks how timeline behaviours are tracked while alive and how engine callbacks are passed on to
 * overridable hooks. A probe behaviour, with mixer, clip and track types of its own, counts the
 * hooks that fire. On Play each clip's template is copied into a live behaviour that is listed
 * under its director; Stop, or destroying the director's object, takes it out again. Play and
 * pause are filtered by m_IsPlaying, so a repeated call does not reach the hook twice.
 */
#include "timeline/TimelineBehaviourBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"
#include "timeline/CustomSignal.h"
#include "timeline/TimelineReset.h"
#include "timeline/tests/TimelineRig.h"

namespace angler {
namespace {

// Counts every hook it reaches.
class Probe : public TimelineBehaviourBase {
public:
    // Keyed by hook name; reading a name that was not reached adds it with 0, so a test can
    // compare it directly.
    std::map<std::string, int> hooks;
    // The end flag of the latest pause that got through to the hook.
    bool lastEnd = false;

protected:
    void Inherit_ResetData() override { ++hooks["ResetData"]; }
    void Inherit_OnGraphStart(engine::Playable) override { ++hooks["OnGraphStart"]; }
    void Inherit_OnGraphStop(engine::Playable) override { ++hooks["OnGraphStop"]; }
    void Inherit_OnPlayableCreate(engine::Playable) override { ++hooks["OnPlayableCreate"]; }
    void Inherit_OnPlayableDestroy(engine::Playable) override { ++hooks["OnPlayableDestroy"]; }
    void Inherit_OnBehaviourPlay(engine::Playable, const engine::FrameData&) override { ++hooks["OnBehaviourPlay"]; }
    void Inherit_OnBehaviourPause(engine::Playable, const engine::FrameData&, bool end) override {
        ++hooks["OnBehaviourPause"];
        lastEnd = end;
    }
    void Inherit_PrepareData(engine::Playable, const engine::FrameData&) override { ++hooks["PrepareData"]; }
    void Inherit_PrepareFrame(engine::Playable, const engine::FrameData&) override { ++hooks["PrepareFrame"]; }
    void Inherit_ProcessFrame(engine::Playable, const engine::FrameData&, const engine::Ref<engine::Object>&) override {
        ++hooks["ProcessFrame"];
    }
    void Inherit_OnBehaviourDelay(engine::Playable, const engine::FrameData&) override { ++hooks["OnBehaviourDelay"]; }
};

// These three types add no logic; they give the probe a full path from track to mixer to clip.
class ProbeMixer : public MixerOf<Probe> {};
class ProbeClip : public ClipAssetOf<Probe> {};
class ProbeTrack : public TrackOf<ProbeMixer, ProbeClip> {
public:
    using TrackOf::TrackOf;
};

class TimelineBehaviourBaseTest : public ::testing::Test {
protected:
    test::SteppedPlayer player{0.25};
    test::ResetScope reset{&ResetTimelineForTests};
};

TEST_F(TimelineBehaviourBaseTest, LiveBehavioursAreRegisteredPerDirectorBetweenGraphStartAndStop) {
    test::TimelineRig rig;
    auto track = rig.AddTrack<ProbeTrack>("probes");
    auto [c1, a1] = rig.AddClip<ProbeClip>(track, 0, 1);
    auto [c2, a2] = rig.AddClip<ProbeClip>(track, 1, 1);
    auto [c3, a3] = rig.AddClip<ProbeClip>(track, 2, 1);
    a1->template_->Tag = "fish";
    a2->template_->Tag = "Fish";
    EXPECT_TRUE(TimelineBehaviourBase::GetAlive(rig.director, "").empty());
    rig.director->Play();
    // The clips at 1 and 2 are counted too, although they have not started: the list follows the
    // graph, not the playing clip.
    EXPECT_EQ(TimelineBehaviourBase::GetAlive(rig.director, "").size(), 3u);
    // An empty tag selects every behaviour of the director, while a non-empty one has to match
    // exactly.
    auto fish = TimelineBehaviourBase::GetAlive(rig.director, "fish");
    ASSERT_EQ(fish.size(), 1u);  // ordinal, case-sensitive
    EXPECT_EQ(fish[0]->Tag, "fish");
    EXPECT_NE(fish[0].get(), a1->template_.get());  // a copy of the template is what lives
    EXPECT_EQ(fish[0]->m_director, rig.director);
    EXPECT_EQ(TimelineBehaviourBase::GetAlive<Probe>(rig.director, "Fish").size(), 1u);
    // The type argument filters as well: the live behaviours are probes, so another type finds
    // none even with an empty tag.
    EXPECT_TRUE(TimelineBehaviourBase::GetAlive<CustomSignalBehaviour>(rig.director, "").empty());

    test::TimelineRig other("other");
    auto otherTrack = other.AddTrack<ProbeTrack>("probes");
    other.AddClip<ProbeClip>(otherTrack, 0, 1);
    other.director->Play();
    EXPECT_EQ(TimelineBehaviourBase::GetAlive(other.director, "").size(), 1u);
    EXPECT_EQ(TimelineBehaviourBase::s_BehaviourList().size(), 2u);

    rig.director->Stop();
    EXPECT_TRUE(TimelineBehaviourBase::GetAlive(rig.director, "").empty());
    EXPECT_EQ(TimelineBehaviourBase::s_BehaviourList().count(rig.director), 0u);  // the entry goes with its last
    // No Stop comes first here: destruction alone has to clear the entry, or the static list would
    // keep behaviours of a director that is gone.
    engine::Object::DestroyImmediate(engine::Ref<engine::Object>(other.go));
    EXPECT_TRUE(TimelineBehaviourBase::GetAlive(other.director, "").empty());
    EXPECT_TRUE(TimelineBehaviourBase::s_BehaviourList().empty());
}

TEST_F(TimelineBehaviourBaseTest, PlayAndPauseReachTheirHooksOnceAndEndMeansTheTimeReachedTheClipEnd) {
    test::TimelineRig rig;
    auto clip = std::make_shared<engine::TimelineClip>();
    clip->start = 1;
    clip->duration = 1;
    auto b = std::make_shared<Probe>();
    // No graph drives this behaviour, so the director and clip that the end check reads are set by
    // hand. The clip ends at 1 + 1 = 2.
    b->m_director = rig.director;
    b->Clip = clip;
    engine::FrameData f;
    b->OnBehaviourPause({}, f);  // before any play: nothing
    EXPECT_EQ(b->hooks["OnBehaviourPause"], 0);
    b->OnBehaviourPlay({}, f);
    b->OnBehaviourPlay({}, f);
    EXPECT_EQ(b->hooks["OnBehaviourPlay"], 1);
    EXPECT_TRUE(b->m_IsPlaying);

    struct Case {
        double time;
        bool end;
    };
    // Exactly 2.0 counts as the end, and so does a later time, but a sixtieth of a second short
    // does not: the check has no tolerance of a frame.
    for (Case c : {Case{2.0, true}, Case{2.0 - 1.0 / 60, false}, Case{2.5, true}}) {
        rig.director->SetTime(c.time);
        // In the first round the behaviour is still playing and this call is ignored; in the later
        // ones it sets the flag again, without which the pause below would be ignored.
        b->OnBehaviourPlay({}, f);
        b->OnBehaviourPause({}, f);
        // The flag is already cleared, so this one stops short of the hook, and three rounds add
        // up to three pauses.
        b->OnBehaviourPause({}, f);
        EXPECT_EQ(b->lastEnd, c.end) << c.time;
    }
    EXPECT_EQ(b->hooks["OnBehaviourPause"], 3);
    // The director gone: the pause only clears the flag.
    b->OnBehaviourPlay({}, f);
    engine::Object::DestroyImmediate(engine::Ref<engine::Object>(rig.go));
    // Without a director there is no time to compare with the clip's end, so the hook is left out
    // and its count stays at 3.
    b->OnBehaviourPause({}, f);
    EXPECT_FALSE(b->m_IsPlaying);
    EXPECT_EQ(b->hooks["OnBehaviourPause"], 3);
}

TEST_F(TimelineBehaviourBaseTest, EveryCallbackReachesItsHookAndTheMixerHandsOutTheClips) {
    test::TimelineRig rig;
    auto track = rig.AddTrack<ProbeTrack>("probes", engine::Ref<engine::Object>(rig.go->transform()));
    auto [c1, a1] = rig.AddClip<ProbeClip>(track, 0, 1);
    // A clip without an asset leaves its input unconnected: the index still counts.
    track->AddClip(std::make_shared<engine::TimelineClip>());
    track->GetClips()[1]->start = 1;
    auto [c3, a3] = rig.AddClip<ProbeClip>(track, 2, 1);
    a1->template_->Tag = "first";
    a3->template_->Tag = "third";
    rig.director->Play();
    // Two behaviours for three clips: the one without an asset has none.
    ASSERT_EQ(TimelineBehaviourBase::GetAlive<Probe>(rig.director, "").size(), 2u);
    // Holding shared pointers keeps the probes and their counts readable after Stop has torn down
    // the playables.
    std::shared_ptr<Probe> first = TimelineBehaviourBase::GetAlive<Probe>(rig.director, "first").at(0);
    std::shared_ptr<Probe> third = TimelineBehaviourBase::GetAlive<Probe>(rig.director, "third").at(0);
    rig.Step(0.25);
    EXPECT_EQ(first->Clip, c1);
    // This clip sits at input 2. If unconnected inputs were skipped in the count, the probe would
    // be handed the second clip instead.
    EXPECT_EQ(third->Clip, c3);
    first->ResetData();
    // From the root, input 0 is the track's mixer, and the mixer's input 0 is the first clip.
    engine::Playable p = rig.director->playableGraph()->GetRootPlayable(0).GetInput(0).GetInput(0);
    // The delay is there for the OnBehaviourDelay hook, which the list below expects to have run.
    p.SetDelay(0.1);
    rig.Step(0.25);
    rig.Step(0.25, 2);  // 1.0: the first clip ends
    rig.director->Stop();
    for (const char* hook : {"ResetData", "OnGraphStart", "OnGraphStop", "OnPlayableCreate", "OnPlayableDestroy",
                             "OnBehaviourPlay", "OnBehaviourPause", "PrepareData", "PrepareFrame", "ProcessFrame",
                             "OnBehaviourDelay"}) {
        // A lower bound, since per-frame hooks such as ProcessFrame can run on several steps.
        EXPECT_GE(first->hooks[hook], 1) << hook;
    }
    EXPECT_TRUE(first->lastEnd);
    // Neither the delay nor the stop may start the clip a second time.
    EXPECT_EQ(first->hooks["OnBehaviourPlay"], 1);
}

}  // namespace
}  // namespace angler
