// FrameAnimation and AnimationAdapter: the flip-book's cycle at two speeds, the update modes,
// SampleAnimation in single precision, Play of an unknown name and Stop; the adapter's rescaled and
// mirrored position after the animator has written it.
#include <gtest/gtest.h>

#include "components/AnimationAdapter.h"
#include "components/ComponentsReset.h"
#include "components/FrameAnimation.h"
#include "engine/anim/Animator.h"
#include "testing/LogCapture.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

class FrameAnimationTest : public ::testing::Test {
protected:
    // Puts an empty "idle" setting at index 0 and "swim" at index 1, so a correct index proves the
    // lookup by name. The sprites and the renderer are kept in the fixture for Shown to compare.
    engine::Ref<FrameAnimation> Make(int sprites) {
        auto tex = engine::Object::Create<engine::Texture2D>(16, 16);
        FrameSetting s{"swim", {}};
        for (int i = 0; i < sprites; ++i)
            s.sprites.push_back(engine::Sprite::Create(tex, {0, 0, 16, 16}, {0.5f, 0.5f}));
        frames = s.sprites;
        auto go = engine::GameObject::Create("fish");
        renderer = go->AddComponent<engine::SpriteRenderer>();
        auto fa = go->AddComponent<FrameAnimation>();
        fa->settings = {FrameSetting{"idle", {}}, s};
        fa->frameRenderer = renderer;
        return fa;
    }
    // Finds the frame from the sprite the renderer really holds, independent of the component's
    // own frameIndex; -1 means it shows none of the made sprites.
    int Shown() const {
        for (size_t i = 0; i < frames.size(); ++i)
            if (renderer->sprite() == frames[i]) return int(i);
        return -1;
    }
    test::SteppedPlayer sp{1.0 / 60};
    test::ResetScope reset{&ResetComponentsForTests};
    std::vector<engine::Ref<engine::Sprite>> frames;
    engine::Ref<engine::SpriteRenderer> renderer;
};

TEST_F(FrameAnimationTest, StepsThroughTheFramesAndLoops) {
    auto fa = Make(10);
    fa->Play(std::string("swim"));
    EXPECT_EQ(fa->currentIndex(), 1);
    EXPECT_FLOAT_EQ(fa->delta(), 1.0f / 30);
    // Half-frame steps: the frames change in order through a third of a second, then start again.
    auto cycle = [&](float dt, int steps) {
        // Starts with the frame shown before the first step and records only changes, so two
        // half-frame steps on one frame give one entry.
        std::vector<int> changes{fa->frameIndex()};
        for (int i = 0; i < steps; ++i) {
            fa->Step(dt);
            if (fa->frameIndex() != changes.back()) changes.push_back(fa->frameIndex());
        }
        return changes;
    };
    const std::vector<int> once{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
    // Ten frames at 30 a second take 20 steps of 1/60 s; the 21st leaves room for rounding, so the
    // wrap back to frame 0 is surely seen.
    std::vector<int> got = cycle(1.0f / 60, 21);
    // Compares at most the first 11 entries; the min keeps the end iterator in range when fewer
    // changes were recorded.
    EXPECT_EQ(std::vector<int>(got.begin(), got.begin() + std::min<size_t>(got.size(), 11)), once);
    EXPECT_EQ(Shown(), 0);
    EXPECT_LT(fa->time(), 1.0f / 30);
    fa->speed = 2;  // a sixth of a second
    fa->Play();
    // At speed 2 a step of 1/120 s advances the animation by 1/60 s, so the same 21 steps must
    // give the same sequence.
    got = cycle(1.0f / 120, 21);
    EXPECT_EQ(std::vector<int>(got.begin(), got.begin() + std::min<size_t>(got.size(), 11)), once);

    // Driven by the player (dt 0.125 s, 4 frames a second, speed 2): scaled time in mode 0, none in 1.
    fa->samples = 4;
    fa->Play();
    fa->updateMode = 1;
    // With scaled time these five updates would advance 5 x 0.125 x 2 x 4 = 5 frames, so staying
    // at 0 shows that mode 1 ignores them.
    sp.player().StepFrames(5, 0.125);
    EXPECT_EQ(fa->frameIndex(), 0);
    fa->updateMode = 0;
    // Two updates make 0.25 s, doubled by the speed to 0.5 s, which is 2 frames at 4 a second.
    // These values are exact in binary, so no spare step is needed.
    sp.player().StepFrames(2, 0.125);
    EXPECT_EQ(fa->frameIndex(), 2);
}

TEST_F(FrameAnimationTest, SampleRunsInSinglePrecisionAndUnknownNamesKeepPlaying) {
    auto fa = Make(10);
    fa->Play(std::string("swim"));
    FrameAnimation::SampleAnimation(*fa, 0.4f);
    EXPECT_EQ(fa->frameIndex(), 2);  // 12 mod 10
    FrameAnimation::SampleAnimation(*fa, 0.5f);
    // An exact 15 would give frame 5, so this check fails if the division is moved to a higher
    // precision.
    EXPECT_EQ(fa->frameIndex(), 4);  // 14.999999 gives 14
    EXPECT_EQ(Shown(), 4);
    EXPECT_FLOAT_EQ(fa->time(), 0);

    test::LogCapture logs;
    fa->Play(std::string("jump"));
    EXPECT_EQ(logs.CountContaining("jump unexist"), 1u);
    EXPECT_EQ(fa->animation, "swim");
    EXPECT_TRUE(fa->isPlaying);
    EXPECT_EQ(fa->AnimationExist(std::nullopt), -1);
    fa->Stop();
    EXPECT_FALSE(fa->isPlaying);
    // Stop goes back to the first frame; frame 4 was showing before it.
    EXPECT_EQ(Shown(), 0);
}

TEST_F(FrameAnimationTest, AdapterScalesThePositionTheAnimationWrote) {
    auto clip = engine::Object::Create<engine::AnimationClip>("place", 1.0f, true);
    // The sampler writes the same position on every update. Were the adapter to scale its own last
    // result instead, x would run -2, 4, -8 over the three steps rather than stay at -2.
    clip->SetSampler([](engine::GameObject& go, float) { go.transform()->SetPosition({1, 2, 3}); });
    auto ctrl = engine::Object::Create<engine::RuntimeAnimatorController>();
    ctrl->AddState("Place", clip);
    auto go = engine::GameObject::Create("anim");
    go->AddComponent<engine::Animator>()->SetRuntimeAnimatorController(ctrl);
    auto adapter = go->AddComponent<AnimationAdapter>();
    adapter->Init({40, 10}, true, false);
    for (int i = 0; i < 3; ++i) {
        sp.Step();
        engine::Vector3 p = go->transform()->position();
        EXPECT_FLOAT_EQ(p.x, -2);
        EXPECT_FLOAT_EQ(p.y, 2);
        EXPECT_FLOAT_EQ(p.z, 3);
    }
}

}  // namespace
}  // namespace angler
