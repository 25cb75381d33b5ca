// ParticleTimeControl: the callback every `duration` seconds (and no clock without one), the
// restart rewinding each collected system, and startOnBegin on enable.
#include "presentation/effects/ParticleTimeControl.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Time.h"
#include "engine/particles/ParticleSystem.h"
#include "presentation/PresentationReset.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

// Fixture with frames of 0.25 s, so that eight frames make exactly 2 s.
class ParticleTimeControlTest : public ::testing::Test {
protected:
    test::SteppedPlayer sp{0.25};
    test::ResetScope reset{&ResetPresentationForTests};
};

TEST_F(ParticleTimeControlTest, CallbackRunsEveryDurationAndTheClockWaitsForOne) {
    auto ptc = engine::GameObject::Create("fx")->AddComponent<ParticleTimeControl>();
    ptc->duration = 2;
    // These 2 s would be a full period if the clock ran without a callback.
    sp.Step(8);
    EXPECT_EQ(ptc->time, 0.0f);  // no callback: no clock
    std::vector<double> at;
    ptc->OnComplete([&] { at.push_back(engine::Time::timeAsDouble()); });
    sp.Step(24);
    EXPECT_EQ(at, (std::vector<double>{4.0, 6.0, 8.0}));  // 2, 4 and 6 s after it was stored
    int replaced = 0;
    ptc->OnComplete([&] { ++replaced; });
    // The last call at 8 s set the clock back to 0, so the new callback needs a whole period of
    // its own: eight frames, one call. The old list stays at three entries.
    sp.Step(8);
    EXPECT_EQ(at.size(), 3u);
    EXPECT_EQ(replaced, 1);
}

TEST_F(ParticleTimeControlTest, RestartRewindsAndPlaysEachActiveSystemAlone) {
    auto root = engine::GameObject::Create("fx");
    auto a = root->AddComponent<engine::ParticleSystem>();
    auto childGo = engine::GameObject::Create("spark", root->transform());
    auto b = childGo->AddComponent<engine::ParticleSystem>();
    auto offGo = engine::GameObject::Create("off", root->transform());
    auto off = offGo->AddComponent<engine::ParticleSystem>();
    // The child must be inactive before the component is added, since the systems are collected at
    // that moment and never again.
    offGo->SetActive(false);
    off->playOnAwake = false;
    auto ptc = root->AddComponent<ParticleTimeControl>();
    ASSERT_EQ(ptc->particles.size(), 2u);
    // Lets particles build up first; otherwise the zero count after the restart would prove
    // nothing.
    sp.Step(4);
    ASSERT_GT(a->particleCount(), 0);
    ptc->time = 1.5f;
    ptc->Restart();
    EXPECT_EQ(ptc->time, 0.0f);
    for (const auto& ps : {a, b}) {
        EXPECT_TRUE(ps->isPlaying());
        EXPECT_EQ(ps->particleCount(), 0);
        EXPECT_FLOAT_EQ(ps->time(), 0.0f);
    }
    // The system that was not collected must stay untouched by the restart.
    EXPECT_TRUE(off->isStopped());
}

TEST_F(ParticleTimeControlTest, StartOnBeginRestartsOnEveryEnable) {
    auto go = engine::GameObject::Create("fx");
    auto ps = go->AddComponent<engine::ParticleSystem>();
    auto ptc = go->AddComponent<ParticleTimeControl>();
    // Set after the component was added, so its first enable ran without a restart.
    ptc->startOnBegin = true;
    sp.Step(4);
    // Counted after the warm-up frames, so that only the disable and enable below can add to it.
    const int starts = ps->playStarts();
    ptc->time = 1;
    ptc->SetEnabled(false);
    ptc->SetEnabled(true);
    EXPECT_EQ(ptc->time, 0.0f);
    // Exactly one more start: enabling restarts the system and disabling does not.
    EXPECT_EQ(ps->playStarts(), starts + 1);
    EXPECT_EQ(ps->particleCount(), 0);
}

}  // namespace
}  // namespace angler
