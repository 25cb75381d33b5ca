#include "engine/timeline/PlayableDirector.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Player.h"

namespace engine {
namespace {

using Lines = std::vector<std::string>;

// Notes every callback as "<name>.<callback>" (pause callbacks with the director's time).
class Rec : public PlayableBehaviour {
public:
    std::string name;
    std::shared_ptr<Lines> lines;
    std::function<void(Rec&, const std::string&)> on;
    Ref<PlayableDirector> director;
    float lastWeight = -1;
    Ref<Object> lastPlayerData;

    void Note(const std::string& what) {
        if (lines) lines->push_back(name + "." + what);
        if (on) on(*this, what);
    }
    void OnGraphStart(Playable) override { Note("GraphStart"); }
    void OnGraphStop(Playable) override { Note("GraphStop"); }
    void OnPlayableCreate(Playable) override { Note("Create"); }
    void OnPlayableDestroy(Playable) override { Note("Destroy"); }
    void OnBehaviourDelay(Playable, const FrameData&) override { Note("Delay"); }
    void OnBehaviourPlay(Playable, const FrameData&) override { Note("Play"); }
    void OnBehaviourPause(Playable, const FrameData&) override {
        Note("Pause@" + std::to_string(director ? director->time() : -1.0).substr(0, 4));
    }
    void PrepareData(Playable, const FrameData&) override {}
    void PrepareFrame(Playable, const FrameData& f) override {
        lastWeight = f.weight;
        Note("Prepare");
    }
    void ProcessFrame(Playable, const FrameData&, const Ref<Object>& data) override {
        lastPlayerData = data;
        Note("Process");
    }
};

class RecClip : public PlayableAsset {
public:
    Rec templ;
    ClipCaps caps = ClipCaps::None;
    std::shared_ptr<Rec> made;
    Playable CreatePlayable(PlayableGraph& graph, const Ref<GameObject>&) override {
        Playable p = ScriptPlayable<Rec>::Create(graph, templ);
        made = p.GetBehaviour<Rec>();
        return p;
    }
    ClipCaps clipCaps() const override { return caps; }
};

class RecTrack : public TrackAsset {
public:
    using TrackAsset::TrackAsset;
    Rec mixer;
    Playable CreateTrackMixer(PlayableGraph& graph, const Ref<GameObject>&, int n) override {
        return ScriptPlayable<Rec>::Create(graph, mixer, n);
    }
};

class PlayableDirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Player::Reset();
        lines = std::make_shared<Lines>();
        go = GameObject::Create("director");
        director = go->AddComponent<PlayableDirector>();
        asset = Object::Create<TimelineAsset>("timeline");
        track = Object::Create<RecTrack>("track");
        track->mixer.name = "mixer";
        track->mixer.lines = lines;
        asset->AddTrack(track);
        director->SetPlayableAsset(asset);
        director->SetGenericBinding(Ref<Object>(track), Ref<Object>(go));
    }
    void TearDown() override { Player::Reset(); }

    // A clip [start, start + duration) whose behaviour copies are named `name`.
    Ref<RecClip> AddClip(const std::string& name, double start, double duration) {
        auto clip = std::make_shared<TimelineClip>();
        clip->start = start;
        clip->duration = duration;
        auto a = Object::Create<RecClip>();
        a->templ.name = name;
        a->templ.lines = lines;
        a->templ.director = director;
        clip->asset = a;
        track->AddClip(clip);
        return a;
    }
    // The noted lines without the per-frame prepare and process lines.
    Lines Edges() const {
        Lines out;
        for (const auto& l : *lines) {
            if (l.find(".Prepare") == std::string::npos && l.find(".Process") == std::string::npos) out.push_back(l);
        }
        return out;
    }
    void Step(double dt, int n = 1) { Player::Current().StepFrames(n, dt); }

    std::shared_ptr<Lines> lines;
    Ref<GameObject> go;
    Ref<PlayableDirector> director;
    Ref<TimelineAsset> asset;
    Ref<RecTrack> track;
};

TEST_F(PlayableDirectorTest, PlayBuildsStartsAndPlaysTheClipsInsideAtOnce) {
    AddClip("a", 0, 1);
    AddClip("b", 0.5, 1);
    director->Play();
    EXPECT_EQ(director->state(), PlayState::Playing);
    EXPECT_EQ(*lines, (Lines{"mixer.Create", "a.Create", "b.Create", "mixer.GraphStart", "a.GraphStart", "b.GraphStart",
                             "a.Play", "mixer.Prepare", "a.Prepare", "mixer.Process", "a.Process"}));
    EXPECT_EQ(director->duration(), 1.5);
    // The mixer's copy gets the track's binding; its template never plays.
    auto mixer = director->playableGraph()->GetRootPlayable(0).GetInput(0).GetBehaviour<Rec>();
    ASSERT_TRUE(mixer);
    EXPECT_EQ(mixer->lastPlayerData, Ref<Object>(go));
    EXPECT_EQ(track->mixer.lastPlayerData, nullptr);
}

TEST_F(PlayableDirectorTest, AClipPlaysFromItsStartAndPausesWithTheTimeAtItsEnd) {
    auto clip = AddClip("c", 0.5, 0.5);
    director->Play();
    lines->clear();
    Step(0.25);  // 0.25: before
    EXPECT_TRUE(Edges().empty());
    Step(0.25);  // 0.5: the start is inside
    EXPECT_EQ(Edges(), (Lines{"c.Play"}));
    EXPECT_EQ(clip->made->lastPlayerData, Ref<Object>(go));
    Step(0.25);  // 0.75
    Step(0.25);  // 1.0: the end is outside; the pause sees the time at the end
    EXPECT_EQ(Edges(), (Lines{"c.Play", "c.Pause@1.00"}));
    // Hold (the default) keeps playing at the end without further callbacks.
    Step(0.25);
    EXPECT_EQ(director->state(), PlayState::Playing);
    EXPECT_EQ(director->time(), 1.0);
    EXPECT_EQ(Edges(), (Lines{"c.Play", "c.Pause@1.00"}));
}

TEST_F(PlayableDirectorTest, AStepLongerThanAClipStillPlaysAndEndsIt) {
    AddClip("short", 0.1, 0.1);
    AddClip("long", 0.0, 2.0);
    director->Play();
    lines->clear();
    Step(0.5);
    EXPECT_EQ(Edges(), (Lines{"short.Play", "short.Pause@0.50"}));
    // The passed clip gets no frame of its own.
    for (const auto& l : *lines) EXPECT_EQ(l.find("short.Process"), std::string::npos);
}

TEST_F(PlayableDirectorTest, PauseSendsPausesAndPlayAfterAPausePlaysTheClipsInsideAgain) {
    AddClip("a", 0, 1);
    director->Play();
    Step(0.25);
    lines->clear();
    director->Pause();
    EXPECT_EQ(Edges(), (Lines{"a.Pause@0.25"}));
    Step(0.25);  // paused: the time stays
    EXPECT_EQ(director->time(), 0.25);
    director->Play();
    EXPECT_EQ(Edges(), (Lines{"a.Pause@0.25", "a.Play"}));
}

TEST_F(PlayableDirectorTest, StopPausesStopsAndDestroysTheGraph) {
    AddClip("a", 0, 1);
    director->Play();
    Step(0.25);
    Playable root = director->playableGraph()->GetRootPlayable(0);
    EXPECT_TRUE(root.IsValid());
    lines->clear();
    director->Stop();
    EXPECT_EQ(Edges(), (Lines{"a.Pause@0.25", "mixer.GraphStop", "a.GraphStop", "mixer.Destroy", "a.Destroy"}));
    EXPECT_EQ(director->time(), 0.0);
    EXPECT_EQ(director->playableGraph(), nullptr);
    EXPECT_FALSE(root.IsValid());
    EXPECT_EQ(root.GetSpeed(), 0.0);  // a stale handle reads defaults
}

TEST_F(PlayableDirectorTest, TheWrapModeDecidesWhatHappensAtTheEnd) {
    AddClip("a", 0, 1);
    director->extrapolationMode = DirectorWrapMode::None;
    director->Play();
    Step(0.5, 2);
    EXPECT_EQ(director->state(), PlayState::Paused);
    EXPECT_EQ(director->playableGraph(), nullptr);
    EXPECT_EQ(director->time(), 0.0);
    EXPECT_EQ(Edges().back(), "a.Destroy");

    lines->clear();
    director->extrapolationMode = DirectorWrapMode::Loop;
    director->Play();
    Step(0.4, 3);  // 0.4, 0.8, 1.2 -> the end at 1.0, then on at 0.2
    EXPECT_NEAR(director->time(), 0.2, 1e-6);  // steps of a float frame time
    EXPECT_EQ(Edges(), (Lines{"mixer.Create", "a.Create", "mixer.GraphStart", "a.GraphStart", "a.Play", "a.Pause@1.00",
                              "a.Play"}));
}

TEST_F(PlayableDirectorTest, AJumpFromAPauseCallbackEvaluatesAtOnceAndSupersedesTheOuterStep) {
    auto loop = AddClip("loop", 0.5, 0.5);
    auto after = AddClip("after", 1.0, 1.0);
    int jumps = 0;
    loop->templ.on = [&](Rec&, const std::string& what) {
        if (what.rfind("Pause", 0) == 0 && jumps < 2) {
            ++jumps;
            director->SetTime(0.5);
            director->Evaluate();
        }
    };
    director->Play();
    Step(0.5, 2);  // 0.5: play; 1.0: pause -> jump -> play again inside the callback
    EXPECT_EQ(director->time(), 0.5);
    EXPECT_EQ(Edges(), (Lines{"mixer.Create", "loop.Create", "after.Create", "mixer.GraphStart", "loop.GraphStart",
                              "after.GraphStart", "loop.Play", "loop.Pause@1.00", "loop.Play"}));
    Step(0.5);  // jumps again
    Step(0.5);  // no more jumps: on to the next clip
    EXPECT_EQ(Edges().back(), "after.Play");
    EXPECT_EQ(jumps, 2);
}

TEST_F(PlayableDirectorTest, AStopInsideACallbackIsSafeAndEndsTheStep) {
    auto a = AddClip("a", 0, 0.5);
    AddClip("b", 0.5, 1.0);
    a->templ.on = [&](Rec&, const std::string& what) {
        if (what.rfind("Pause", 0) == 0) director->Stop();
    };
    director->Play();
    Step(0.5);
    EXPECT_EQ(director->playableGraph(), nullptr);
    EXPECT_EQ(Edges().back(), "b.Destroy");
    // A play inside a stop's own callbacks is ignored.
    lines->clear();
    a->templ.on = [&](Rec&, const std::string& what) {
        if (what == "GraphStop") director->Play();
    };
    director->Play();
    director->Stop();
    EXPECT_EQ(director->playableGraph(), nullptr);
    EXPECT_EQ(director->state(), PlayState::Paused);
}

TEST_F(PlayableDirectorTest, DestroyingTheDirectorStopsItsGraph) {
    AddClip("a", 0, 1);
    director->Play();
    lines->clear();
    Object::DestroyImmediate(Ref<Object>(go));
    EXPECT_EQ(Edges(), (Lines{"a.Pause@0.00", "mixer.GraphStop", "a.GraphStop", "mixer.Destroy", "a.Destroy"}));
}

TEST_F(PlayableDirectorTest, RootSpeedScalesTheStepAndBlendingClipsEaseTheirWeights) {
    auto a = AddClip("a", 0, 2);
    a->caps = ClipCaps::Blending;
    track->GetClips()[0]->easeInDuration = 1.0;
    director->Play();
    director->playableGraph()->GetRootPlayable(0).SetSpeed(0.5);
    Step(0.5);
    EXPECT_EQ(director->time(), 0.25);
    EXPECT_FLOAT_EQ(a->made->lastWeight, 0.25f);
    // Without the capability the ease lengths are ignored (read when the graph is built).
    a->caps = ClipCaps::None;
    director->RebuildGraph();
    Step(0.5);
    EXPECT_FLOAT_EQ(a->made->lastWeight, 1.0f);
}

TEST_F(PlayableDirectorTest, TheReferenceTableTellsWhetherANameIsThere) {
    auto target = GameObject::Create("target");
    bool valid = true;
    EXPECT_EQ(director->GetReferenceValue("t", valid), nullptr);
    EXPECT_FALSE(valid);
    director->SetReferenceValue("t", Ref<Object>(target));
    director->SetReferenceValue("empty", {});
    EXPECT_EQ(director->GetReferenceValue("t", valid), Ref<Object>(target));
    EXPECT_TRUE(valid);
    director->GetReferenceValue("empty", valid);
    EXPECT_TRUE(valid);
    ExposedReference<Transform> ref{"t", {}};
    EXPECT_EQ(ref.Resolve(director.get()), target->transform());  // a GameObject gives its component
    ExposedReference<Transform> missing{"nope", go->transform()};
    EXPECT_EQ(missing.Resolve(director.get()), go->transform());  // the default value
    director->ClearReferenceValue("t");
    director->GetReferenceValue("t", valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(director->GetHashCode(), director->GetInstanceID());
}

TEST_F(PlayableDirectorTest, ScriptPlayablesAreCopiesOfTheirTemplate) {
    auto a = AddClip("copy", 0, 1);
    director->Play();
    std::shared_ptr<Rec> first = a->made;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "copy");
    EXPECT_NE(first.get(), &a->templ);
    director->RebuildGraph();
    EXPECT_NE(a->made, first);
    EXPECT_EQ(director->state(), PlayState::Playing);
    // A behaviour kept by its holder stays valid after the graph has gone.
    director->Stop();
    EXPECT_EQ(first->name, "copy");
}

TEST_F(PlayableDirectorTest, ADelayedClipGetsDelayCallbacksUntilItsDelayIsOver) {
    auto a = AddClip("d", 0, 10);
    director->Play();
    Playable p = director->playableGraph()->GetRootPlayable(0).GetInput(0).GetInput(0);
    ASSERT_TRUE(p.IsValid());
    p.SetDelay(0.5);
    lines->clear();
    Step(0.25, 3);
    int delays = 0, processed = 0;
    for (const auto& l : *lines) {
        delays += l == "d.Delay";
        processed += l == "d.Process";
    }
    EXPECT_EQ(delays, 2);
    EXPECT_EQ(processed, 1);
}

}  // namespace
}  // namespace engine
