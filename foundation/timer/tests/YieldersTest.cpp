// Yielders' shared waits and the fixed-time wait; DestroyDetector's report.
#include "foundation/timer/Yielders.h"

#include <gtest/gtest.h>

#include "engine/core/Player.h"
#include "engine/core/Time.h"
#include "foundation/timer/DestroyDetector.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

TEST(Yielders, WaitForSecondsIsSharedPerDuration) {
    EXPECT_EQ(&Yielders::WaitForSeconds(0.5f), &Yielders::WaitForSeconds(0.5f));
    EXPECT_NE(&Yielders::WaitForSeconds(0.5f), &Yielders::WaitForSeconds(0.25f));
    EXPECT_EQ(&Yielders::EndOfFrame(), &Yielders::EndOfFrame());
    EXPECT_EQ(Yielders::WaitForSecondsRealtime(0.5f).seconds, 0.5f);
}

engine::Routine WaitShared(float seconds, bool& done) {
    co_await Yielders::WaitForSeconds(seconds);
    done = true;
}

engine::Routine WaitFixed(float seconds, float& endedAt) {
    co_await Yielders::WaitForFixedSeconds(seconds);
    endedAt = engine::Time::fixedTime();
}

TEST(Yielders, RoutinesWaitOnTheSharedAndFixedWaits) {
    test::SteppedPlayer player(0.02);
    bool a = false, b = false;
    float fixedEnd = -1;
    const float fixedStart = engine::Time::fixedTime();
    player.player().StartCoroutine(WaitShared(0.5f, a));
    player.player().StartCoroutine(WaitShared(0.5f, b));
    player.player().StartCoroutine(WaitFixed(0.3f, fixedEnd));
    player.StepSeconds(0.25);
    EXPECT_FALSE(a);
    EXPECT_LT(fixedEnd, 0);
    player.StepSeconds(0.5);
    EXPECT_TRUE(a);
    EXPECT_TRUE(b);
    EXPECT_GE(fixedEnd, fixedStart + 0.3f - 1e-4f);
}

TEST(DestroyDetector, ReportsItsObjectOnce) {
    test::SteppedPlayer player;
    EXPECT_FALSE(DestroyDetector::Get({}));
    auto go = engine::GameObject::Create("bait");
    auto d = DestroyDetector::Get(go);
    ASSERT_TRUE(d);
    EXPECT_EQ(DestroyDetector::Get(go).get(), d.get());
    int calls = 0;
    std::string name;
    d->onDestroy = [&](const engine::Ref<engine::GameObject>& o) {
        ++calls;
        if (o) name = o->name();
    };
    engine::Object::Destroy(go);
    player.Step(2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(name, "bait");
}

}  // namespace
}  // namespace angler
