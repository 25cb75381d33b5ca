// Tests of the fish components: FishFollow's following, linking and stretch, the area test with its
// edges and what leaving it turns off; FishSignalReceiver's order, removal of the last occurrence
// and script receivers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/lua/Lua.h"
#include "presentation/PresentationReset.h"
#include "presentation/fishing/FishFollow.h"
#include "presentation/fishing/FishSignalReceiver.h"
#include "presentation/fishing/FishingRuntimeLua.h"
#include "shell/script/LuaEnvUtil.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

using engine::Vector3;

class FishComponentsTest : public ::testing::Test {
protected:
    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetPresentationForTests};
};

TEST_F(FishComponentsTest, FollowRaisesOnceWhenTheTargetLeavesTheArea) {
    auto fish = engine::GameObject::Create("fish");
    auto f = fish->AddComponent<FishFollow>();
    f->worldMax = {20, 10};
    std::vector<Vector3> out;
    f->OnTargetOutScreen = [&](engine::Ref<FishFollow> who, Vector3 p) {
        EXPECT_EQ(who.get(), f.get());
        out.push_back(p);
    };
    sp.Step();  // Start builds the area
    EXPECT_FLOAT_EQ(f->rect.xMin(), -10);
    EXPECT_FLOAT_EQ(f->rect.yMax(), 5);
    auto bait = engine::GameObject::Create("bait");
    bait->transform()->SetPosition({10, 5, 3});  // on the corner: inside
    f->SetTarget(bait->transform());
    EXPECT_TRUE(f->follow);
    EXPECT_TRUE(Approximately(fish->transform()->position(), {10, 5, 3}));
    EXPECT_TRUE(out.empty());
    bait->transform()->SetPosition({10.5f, 0, 3});
    sp.Step();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0].x, 10.5f);
    EXPECT_FALSE(f->follow);
    EXPECT_FALSE(f->link);
    sp.Step(3);
    EXPECT_EQ(out.size(), 1u);
    // A fixed point: no area test, following off; lockZ takes z.
    f->lockZ = true;
    f->z = -2;
    f->SetTarget(Vector3{50, 50, 7});
    EXPECT_TRUE(Approximately(fish->transform()->position(), {50, 50, -2}));
    EXPECT_EQ(out.size(), 1u);
}

TEST_F(FishComponentsTest, LinkLooksAtAndStretchesTheAxesWithALength) {
    auto line = engine::GameObject::Create("line");
    line->transform()->SetLocalScale({2, 3, 5});
    auto f = line->AddComponent<FishFollow>();
    f->length = {0, 1, 0};
    f->worldUp = {0, 1, 0};
    f->SetTarget2(Vector3{0, 0, 4});  // 4 units ahead
    EXPECT_TRUE(Approximately(line->transform()->localScale(), {2, 4, 5}));
    EXPECT_TRUE(Approximately(line->transform()->rotation() * Vector3{0, 0, 1}, {0, 0, 1}));
    EXPECT_FALSE(f->link);  // link follows `follow`, which is off
    // A linked transform turns linking on and is tracked each frame.
    auto hook = engine::GameObject::Create("hook");
    hook->transform()->SetPosition({3, 0, 0});
    f->length = {0.5f, 0, 0};
    f->SetTarget2(hook->transform());
    EXPECT_TRUE(f->link);
    EXPECT_TRUE(Approximately(line->transform()->localScale(), {1.5f, 4, 5}));
    EXPECT_TRUE(Approximately(line->transform()->rotation() * Vector3{0, 0, 1}, {1, 0, 0}));
    hook->transform()->SetPosition({0, 0, -6});
    sp.Step();
    EXPECT_TRUE(Approximately(f->linkPos, {0, 0, -6}));
    EXPECT_TRUE(Approximately(line->transform()->localScale(), {3, 4, 5}));
    // Leaving the area (all zero without worldMax) sets link to follow and raises with the point.
    // (x and y only: a point straight ahead on z is still at the zero area's origin.)
    hook->transform()->SetPosition({3, 0, 0});
    int raised = 0;
    f->OnTarget2OutScreen = [&](engine::Ref<FishFollow>, Vector3 p) {
        ++raised;
        EXPECT_TRUE(Approximately(p, {3, 0, 0}));
    };
    sp.Step();
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(f->link);
    f->Recover();
    EXPECT_FALSE(f->target2);
    EXPECT_FALSE(f->follow);
}

TEST_F(FishComponentsTest, ScriptsDriveTheFollower) {
    engine::lua::Registry::Global().Add(&RegisterFishingLua);
    LuaEnvUtil::Reset("", nullptr);
    auto fish = engine::GameObject::Create("fish");
    auto bait = engine::GameObject::Create("bait");
    bait->transform()->SetPosition({1, 2, 3});
    LuaEnvUtil::Global().RawSet("fish", fish);
    LuaEnvUtil::Global().RawSet("bait", bait);
    LuaEnvUtil::DoString(R"(
        local f = fish:AddComponent(CS.FishFollow)
        f.worldMax = {x = 4, y = 4}
        f.OnTargetOutScreen = function(who, p) leftAt = p.x end
        hasEvent = f.OnTargetOutScreen ~= nil
        f:SetTarget(bait.transform)
        following = f.follow
        f:SetTarget({x = 9, y = 9, z = 9})
        px = fish.transform.position.x
    )",
                         "t");
    EXPECT_TRUE(LuaEnvUtil::Get<bool>("hasEvent"));
    // Start has not run: the area is still all zero, so the bait is outside and following stops.
    EXPECT_FALSE(LuaEnvUtil::Get<bool>("following"));
    EXPECT_FLOAT_EQ(LuaEnvUtil::Get<float>("leftAt"), 1);
    EXPECT_FLOAT_EQ(LuaEnvUtil::Get<float>("px"), 9);
}

TEST_F(FishComponentsTest, SignalReceiversInOrderAndTheLastOccurrenceGoes) {
    auto go = engine::GameObject::Create("fish");
    auto s = go->AddComponent<FishSignalReceiver>();
    s->OnReceive("nobody");  // empty: nothing
    std::vector<std::string> heard;
    int keyA = 0, keyB = 0;
    ReciverDelegate a{[&](const std::string& t) { heard.push_back("a:" + t); }, {}, &keyA};
    ReciverDelegate b{[&](const std::string& t) { heard.push_back("b:" + t); }, {}, &keyB};
    s->AddReceiver(a);
    s->AddReceiver(b);
    s->AddReceiver(a);
    s->OnReceive("bite");
    EXPECT_EQ(heard, (std::vector<std::string>{"a:bite", "b:bite", "a:bite"}));
    s->RemoveReceiver(a);  // the last of the two
    heard.clear();
    s->OnReceive("x");
    EXPECT_EQ(heard, (std::vector<std::string>{"a:x", "b:x"}));
    s->RemoveReceiver(ReciverDelegate{nullptr, {}, &heard});  // not there: nothing
    EXPECT_EQ(s->Recivers.size(), 2u);
    s->RemoveAllReceiver();
    EXPECT_TRUE(s->Recivers.empty());

    engine::lua::Registry::Global().Add(&RegisterFishingLua);
    LuaEnvUtil::Reset("", nullptr);
    LuaEnvUtil::Global().RawSet("receiver", s);
    LuaEnvUtil::DoString(R"(
        got = {}
        local function one(t) got[#got + 1] = 'one ' .. t end
        local function two(t) got[#got + 1] = 'two ' .. t end
        receiver:AddReceiver(one)
        receiver:AddReceiver(two)
        receiver:AddReceiver(one)
        receiver:RemoveReceiver(one)
        receiver:OnReceive('hook')
        joined = table.concat(got, ',')
    )",
                         "t");
    EXPECT_EQ(LuaEnvUtil::Get<std::string>("joined"), "one hook,two hook");
}

}  // namespace
}  // namespace angler
