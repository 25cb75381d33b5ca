// AnimationEventListener: one clip event per name however many callbacks, each callback called per
// registration, removal of the latest registration, the end-of-clip form, listeners for authored
// events, and unknown clips refused.
#include <gtest/gtest.h>

#include "components/AnimationEventListener.h"
#include "components/ComponentsReset.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

// Builds one object whose animator state "Jump" plays the 2 s clip "jump". State and clip names
// differ only in case, which the exact-name lookup check relies on.
class AnimationEventListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        clip = engine::Object::Create<engine::AnimationClip>("jump", 2.0f, true);
        auto ctrl = engine::Object::Create<engine::RuntimeAnimatorController>("c");
        ctrl->AddState("Jump", clip);
        auto go = engine::GameObject::Create("fish");
        animator = go->AddComponent<engine::Animator>();
        animator->SetRuntimeAnimatorController(ctrl);
        // Added after the animator, because the first test expects the listener to refer to it
        // without being assigned.
        listener = go->AddComponent<AnimationEventListener>();
    }
    // Members are destroyed in reverse order: the Refs go first, then the reset scope, and the
    // player last.
    test::SteppedPlayer sp{0.1};
    test::ResetScope reset{&ResetComponentsForTests};
    engine::Ref<engine::AnimationClip> clip;
    engine::Ref<engine::Animator> animator;
    engine::Ref<AnimationEventListener> listener;
};

TEST_F(AnimationEventListenerTest, TwoRegistrationsMakeOneEventAndTwoCallsUntilOneIsRemoved) {
    int calls = 0;
    std::string seen;
    AnimEventDelegate cb([&](const engine::AnimationEvent& e) {
        ++calls;
        seen = e.stringParameter;
    });
    ASSERT_EQ(listener->animator, animator);
    EXPECT_TRUE(listener->AddEvent("jump", 0.5f, cb));
    // The same delegate is registered again on purpose: the clip event is shared by name, while
    // the callback list keeps the duplicate.
    EXPECT_TRUE(listener->AddEvent("jump", 0.5f, cb));
    ASSERT_EQ(clip->events().size(), 1u);
    EXPECT_EQ(clip->events()[0].functionName, "OnAnimEvent");
    // The event name is the clip name, an underscore and the time as text, so 0.5 gives jump_0.5
    // and the clip length of 2 gives jump_2.
    EXPECT_EQ(clip->events()[0].stringParameter, "jump_0.5");
    EXPECT_FLOAT_EQ(clip->events()[0].time, 0.5f);

    sp.player().StepFrames(6, 0.1);  // passes 0.5 s once
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(seen, "jump_0.5");

    EXPECT_TRUE(listener->RemoveEvent("jump", 0.5f, cb));
    // Playing the state again starts it over, so the event at 0.5 s is crossed a second time; the
    // one registration left raises calls from 2 to 3.
    animator->Play("Jump");
    sp.player().StepFrames(6, 0.1);
    EXPECT_EQ(calls, 3);

    EXPECT_TRUE(listener->RemoveAllListeners());
    animator->Play("Jump");
    sp.player().StepFrames(6, 0.1);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(clip->events().size(), 1u);  // the event stays on the clip
}

TEST_F(AnimationEventListenerTest, ClipNameAloneAddsTheEventAtTheClipLength) {
    int calls = 0;
    EXPECT_TRUE(
        listener->AddEvent("jump", AnimEventDelegate([&](const engine::AnimationEvent&) { ++calls; })));
    ASSERT_EQ(clip->events().size(), 1u);
    EXPECT_EQ(clip->events()[0].stringParameter, "jump_2");
    EXPECT_FLOAT_EQ(clip->events()[0].time, 2.0f);
    // Twenty steps of 0.1 s add up to the clip length only within rounding, so one more makes sure
    // the event at 2 s is passed.
    sp.player().StepFrames(21, 0.1);
    EXPECT_EQ(calls, 1);
}

TEST_F(AnimationEventListenerTest, AuthoredEventsReachListenersAndUnknownClipsAreRefused) {
    engine::AnimationEvent authored;
    authored.time = 0.25f;
    authored.functionName = "OnAnimEvent";
    authored.stringParameter = "splash";
    clip->AddEvent(authored);
    int calls = 0;
    AnimEventDelegate cb([&](const engine::AnimationEvent&) { ++calls; });
    // Attaches to the event already on the clip by its name; the clip still holds one event at the
    // end of the test.
    EXPECT_TRUE(listener->AddListener("jump", "splash", cb));
    // An event that already carries the name is not added again.
    EXPECT_TRUE(AnimationEventListener::isAnimationEventExist(clip, "splash"));
    sp.player().StepFrames(3, 0.1);
    EXPECT_EQ(calls, 1);

    EXPECT_FALSE(listener->AddEvent("swim", 0.5f, cb));
    EXPECT_FALSE(listener->AddListener("swim", "x", cb));
    EXPECT_FALSE(listener->RemoveEvent("swim", 0.5f, cb));
    // The clip is known here, but nothing was registered at 0.75, so removal reports false just as
    // it does for an unknown clip.
    EXPECT_FALSE(listener->RemoveEvent("jump", 0.75f, cb));  // no entry
    EXPECT_FALSE(listener->getAnimationClip("Jump"));        // names compare exactly
    EXPECT_EQ(clip->events().size(), 1u);
    engine::AnimationEvent stray;
    stray.stringParameter = "nobody";
    listener->OnAnimEvent(stray);  // no entry: nothing
}

}  // namespace
}  // namespace angler
