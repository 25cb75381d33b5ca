// Particle systems: counts under emission and lifetime, the cap, play/pause/stop with and without
// children, rewinding by Simulate, play on awake, and the active-only search.
#include "engine/particles/ParticleSystem.h"

#include <gtest/gtest.h>

#include "engine/core/tests/EngineTestSupport.h"

namespace engine {
namespace {

class ParticleSystemTest : public test::EngineTest {
protected:
    // A system that does not start by itself, emitting 10 a second, each living 1 s.
    Ref<ParticleSystem> Make(const std::string& name, const Ref<Transform>& parent = {}) {
        Ref<GameObject> go = parent ? GameObject::Create(name, parent) : GameObject::Create(name);
        Ref<ParticleSystem> ps = go->AddComponent<ParticleSystem>();
        // No frame has run since AddComponent, so Start will already see this value.
        ps->playOnAwake = false;
        ps->emissionRate = 10;
        ps->startLifetime = 1;
        ps->duration = 2;
        return ps;
    }
};

TEST_F(ParticleSystemTest, CountsFollowEmissionLifetimeAndTheCap) {
    Ref<ParticleSystem> ps = Make("fx");
    ps->Play();
    // At 10 a second, each 0.1 s frame gives one birth, at its end.
    player().StepFrames(5, 0.1);  // 0.5 s: 5 born, none old enough to die
    EXPECT_EQ(ps->particleCount(), 5);
    player().StepFrames(10, 0.1);  // 1.5 s: 15 born, the first 5 dead
    EXPECT_EQ(ps->particleCount(), 10);
    EXPECT_TRUE(ps->isPlaying());
    ps->maxParticles = 3;
    // The cap only refuses new births, so without this the 10 live particles would stay above it.
    // Afterwards three births fill the queue, the next two are refused, and none is old enough to
    // die.
    ps->Clear();
    player().StepFrames(5, 0.1);
    EXPECT_EQ(ps->particleCount(), 3);
}

TEST_F(ParticleSystemTest, NonLoopingSystemStopsEmittingAtItsDurationAndEndsWhenEmpty) {
    Ref<ParticleSystem> ps = Make("once");
    ps->looping = false;
    ps->Play();
    player().StepFrames(20, 0.1);  // 2 s: emission over, 10 from the last second alive
    // The system still counts as playing here; only emission has ended.
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_EQ(ps->particleCount(), 10);
    // The last birth is at 2 s and dies at 3 s. Eleven frames reach 3.1 s, so the result does not
    // hang on rounding at the exact boundary.
    player().StepFrames(11, 0.1);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleSystemTest, StopAndPlayReachChildrenOnlyWhenAsked) {
    Ref<ParticleSystem> parent = Make("root");
    Ref<ParticleSystem> child = Make("child", parent->transform());
    parent->Play(false);
    EXPECT_TRUE(parent->isPlaying());
    EXPECT_FALSE(child->isPlaying());
    // The parent is already playing and is skipped, but the walk still goes on to the child.
    parent->Play(true);
    EXPECT_TRUE(child->isPlaying());
    player().StepFrames(3, 0.1);
    parent->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(parent->isStopped());
    EXPECT_EQ(parent->particleCount(), 0);
    EXPECT_TRUE(child->isPlaying());
    // StopEmitting lets the child's particles die out first.
    parent->Stop(true);
    // The parent was stopped and empty before this call, which shows that a stopped system still
    // passes Stop on to its children.
    EXPECT_FALSE(child->isEmitting());
    EXPECT_EQ(child->particleCount(), 3);
    // The child's births fall at 0.1, 0.2 and 0.3 s, so the last dies at 1.3 s; these frames run
    // to 1.4 s.
    player().StepFrames(11, 0.1);
    EXPECT_TRUE(child->isStopped());
    parent->Pause();
    EXPECT_FALSE(parent->isPaused());  // a stopped system stays stopped
}

TEST_F(ParticleSystemTest, SimulateFromZeroRewindsAndPauses) {
    Ref<ParticleSystem> ps = Make("rewind");
    ps->Play();
    player().StepFrames(7, 0.1);
    // Advance returns at once for a zero step, so what is checked below comes from the rewind and
    // the pause alone.
    ps->Simulate(0, false, true);
    EXPECT_TRUE(ps->isPaused());
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FLOAT_EQ(ps->time(), 0.0f);
    // The system is paused, not stopped, so nothing rewinds. One 0.5 s step makes all five births,
    // spread 0.1 s apart.
    ps->Simulate(0.5f, false, false);  // fast-forward from where it is
    EXPECT_EQ(ps->particleCount(), 5);
    EXPECT_NEAR(ps->time(), 0.5f, 1e-6f);
    // Simulate does not touch the counter, so the difference below comes from Play alone.
    int starts = ps->playStarts();
    ps->Play(false);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->playStarts(), starts + 1);
    player().StepFrames(2, 0.1);
    // Resuming from a pause while still emitting keeps the clock and the queue: the 5 earlier
    // births plus 2 new ones.
    EXPECT_EQ(ps->particleCount(), 7);
}

TEST_F(ParticleSystemTest, PlayOnAwakeStartsAtStartOnly) {
    Ref<GameObject> go = GameObject::Create("awake");
    Ref<ParticleSystem> ps = go->AddComponent<ParticleSystem>();
    Ref<ParticleSystem> quiet = GameObject::Create("quiet")->AddComponent<ParticleSystem>();
    quiet->playOnAwake = false;  // set before the first frame: counts
    player().Step(0.1);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_TRUE(quiet->isStopped());
    // Stopped by hand so that a second automatic start would show: switching the object off and on
    // must not run Start again.
    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    go->SetActive(false);
    go->SetActive(true);
    player().Step(0.1);
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleSystemTest, ActiveSearchSkipsInactiveBranchesAndInactiveRoots) {
    Ref<ParticleSystem> root = Make("r");
    Ref<ParticleSystem> a = Make("a", root->transform());
    Ref<ParticleSystem> b = Make("b", root->transform());
    Ref<ParticleSystem> bChild = Make("bc", b->transform());
    Ref<ParticleSystem> c = Make("c", a->transform());
    // Only b is switched off itself; bc drops out of the search because its parent is inactive.
    b->gameObject()->SetActive(false);
    auto found = ParticleSystem::GetActiveInChildren(root->gameObject());
    // An ASSERT, so that a short result ends the test before the indexing below reads past the
    // end.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], root);
    EXPECT_EQ(found[1], a);
    // Depth-first order puts c, the child of a, straight after a.
    EXPECT_EQ(found[2], c);
    (void)bChild;
    // a and c are not switched off themselves, yet an inactive root leaves nothing to find.
    root->gameObject()->SetActive(false);
    EXPECT_TRUE(ParticleSystem::GetActiveInChildren(root->gameObject()).empty());
    EXPECT_TRUE(ParticleSystem::GetActiveInChildren({}).empty());
}

}  // namespace
}  // namespace engine
