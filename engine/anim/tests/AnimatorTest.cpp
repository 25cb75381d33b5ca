// Animator: default state, Play and CrossFade by name, the playing flag of looping and one-shot
// clips, event intervals (entry includes 0, wraps fire each loop), dispatch by function name, and
// clip sampling.
#include "engine/anim/Animator.h"

#include <gtest/gtest.h>

#include "engine/core/tests/EngineTestSupport.h"

namespace engine {
namespace {

struct Catcher final : Component, AnimationEventReceiver {
    std::vector<std::string> got;
    bool ReceiveAnimationEvent(std::string_view fn, const AnimationEvent& e) override {
        if (fn != "OnAnimEvent") return false;
        got.push_back(e.stringParameter);
        return true;
    }
};

class AnimatorTest : public test::EngineTest {
protected:
    Ref<AnimationClip> Clip(const std::string& name, float length, bool loop) {
        return Object::Create<AnimationClip>(name, length, loop);
    }
    static AnimationEvent Ev(float t, const std::string& param, const std::string& fn = "OnAnimEvent") {
        AnimationEvent e;
        e.time = t;
        e.functionName = fn;
        e.stringParameter = param;
        return e;
    }
};

TEST_F(AnimatorTest, PlaysDefaultStateAndSwitchesByNameWithCrossFade) {
    Ref<AnimationClip> idle = Clip("idle", 1, true);
    Ref<AnimationClip> hit = Clip("hit", 0.5f, false);
    auto ctrl = Object::Create<RuntimeAnimatorController>("fish");
    ctrl->AddState("Idle", idle);
    ctrl->AddState("Hit", hit);
    ctrl->AddState("Idle2", idle);
    EXPECT_EQ(ctrl->animationClips().size(), 2u);

    Ref<GameObject> go = GameObject::Create("fish");
    Ref<Animator> an = go->AddComponent<Animator>();
    an->SetRuntimeAnimatorController(ctrl);
    EXPECT_EQ(an->currentStateName(), "Idle");
    EXPECT_TRUE(an->isPlaying());

    EXPECT_NE(an->Play("Nope"), "");
    EXPECT_EQ(an->currentStateName(), "Idle");

    EXPECT_EQ(an->Play("Hit"), "");
    player().StepFrames(3, 0.1);
    EXPECT_TRUE(an->isPlaying());
    player().StepFrames(3, 0.1);  // 0.6 s > 0.5 s: a one-shot ends and stays current
    EXPECT_FALSE(an->isPlaying());
    EXPECT_EQ(an->currentStateName(), "Hit");

    EXPECT_EQ(an->CrossFade("Idle", 0.25f), "");
    EXPECT_TRUE(an->isInTransition());
    EXPECT_EQ(an->nextStateName(), "Idle");
    player().StepFrames(3, 0.1);
    EXPECT_FALSE(an->isInTransition());
    EXPECT_EQ(an->currentStateName(), "Idle");
    EXPECT_NEAR(an->stateTime(), 0.3f, 1e-5);
}

TEST_F(AnimatorTest, EventsFireOncePerPassIncludingTimeZeroAndTheEnd) {
    Ref<AnimationClip> clip = Clip("swim", 1, true);
    clip->AddEvent(Ev(0.5f, "mid"));
    clip->AddEvent(Ev(0.0f, "start"));
    clip->AddEvent(Ev(1.0f, "end"));
    clip->AddEvent(Ev(0.2f, "other", "OnFootstep"));  // nobody has it: a warning
    auto ctrl = Object::Create<RuntimeAnimatorController>();
    ctrl->AddState("Swim", clip);
    Ref<GameObject> go = GameObject::Create("fish");
    Ref<Catcher> catcher = go->AddComponent<Catcher>();
    Ref<Animator> an = go->AddComponent<Animator>();
    an->SetRuntimeAnimatorController(ctrl);

    test::LogCatcher logs;
    an->Advance(0.4f);  // [0, 0.4]
    EXPECT_EQ(catcher->got, (std::vector<std::string>{"start"}));
    EXPECT_TRUE(logs.Contains("AnimationEvent 'OnFootstep' has no receiver!"));
    an->Advance(0.7f);  // (0.4, 1] then [0, 0.1]
    EXPECT_EQ(catcher->got, (std::vector<std::string>{"start", "mid", "end", "start"}));
    an->Advance(2.0f);  // two more whole loops
    EXPECT_EQ(catcher->got.size(), 10u);
}

TEST_F(AnimatorTest, SamplingWritesThePoseAtAClampedTime) {
    Ref<AnimationClip> clip = Clip("move", 2, false);
    clip->SetSampler([](GameObject& go, float t) { go.transform()->SetLocalPosition({t, 0, 0}); });
    Ref<GameObject> go = GameObject::Create("o");
    clip->SampleAnimation(go, 1.5f);
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 1.5f);
    clip->SampleAnimation(go, 5);
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 2.0f);

    auto ctrl = Object::Create<RuntimeAnimatorController>();
    ctrl->AddState("Move", clip);
    Ref<Animator> an = go->AddComponent<Animator>();
    an->SetRuntimeAnimatorController(ctrl);
    an->Play("Move", 0.25f);
    player().Step(0.5);
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(an->normalizedTime(), 0.5f);
}

}  // namespace
}  // namespace engine
