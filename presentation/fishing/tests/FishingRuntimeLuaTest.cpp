// The swim-path player from Lua: create, seek, events with their arguments, kill.
#include "presentation/fishing/FishingRuntimeLua.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/lua/Lua.h"
#include "engine/tween/Tween.h"
#include "presentation/fishing/FishingRuntime.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

TEST(FishingRuntimeLuaTest, ScriptsCreateSeekAndHearEvents) {
    test::SteppedPlayer stepped;
    engine::Tweens::ResetSettings();
    engine::Tweens::AttachTo(stepped.player());
    FishingRuntime::Clear();
    FishingRuntime::DictFishingDatas()["lua.bytes"] = FishingDatas::ParseFrom(
        R"({"ID":1,"Desc":"","Duration":0,"Datas":[
            {"WayPoint":{"x":0,"y":0,"z":0},"Rotation":{"x":0,"y":0,"z":0},"Scale":{"x":1,"y":1,"z":1},
             "Velocity":1,"AnimationName":"swim","Duration":1,"StaySec":0.5},
            {"WayPoint":{"x":1,"y":0,"z":0},"Rotation":{"x":0,"y":0,"z":0},"Scale":{"x":1,"y":1,"z":1},
             "Velocity":1,"Duration":1}]})");
    auto root = engine::GameObject::Create("luafish");
    engine::GameObject::Create("FishView", root->transform());

    engine::lua::Registry::Global().Add(&RegisterFishingLua);
    auto lua = std::make_unique<engine::lua::LuaState>();
    lua->DoString(R"lua(
        events = {}
        local root = CS.GameObject.Find("luafish")
        missing = CS.FishingRuntime.Create(root, "lua")
        fish = CS.FishingRuntime.Create(root, "lua.bytes", false, nil, false, false, "")
        for _, tag in ipairs({"OnPlay", "OnComplete", "OnScale", "OnAnim", "OnStayEnter", "OnStayExit"}) do
            fish:RegisterEvent(tag, function(arg) events[#events + 1] = tag .. "(" .. arg .. ")" end)
        end
        fish.IsNoRecycle = false
        fish:SetDuration(0.2)
        fish:SetSpeed(2)
    )lua", "test");
    auto f = root->GetComponent<FishingRuntime>();
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->IsNoRecycle);
    EXPECT_EQ(f->speed, 2.0f);
    ASSERT_TRUE(stepped.StepUntil([&] { return !f->FishSeq.IsActive(); }, 600));
    auto joined = lua->DoString("return table.concat(events, ' ') .. ' ' .. tostring(missing)", "test");
    ASSERT_EQ(joined.size(), 1u);
    joined[0].Push(lua->L());
    std::string text = lua_tostring(lua->L(), -1);
    lua_pop(lua->L(), 1);
    EXPECT_EQ(text, "OnScale() OnAnim(swim) OnStayEnter() OnPlay() OnStayExit() OnScale() OnComplete() nil");
    lua->DoString("fish:Kill() CS.FishingRuntime.Clear()", "test");
    EXPECT_TRUE(FishingRuntime::DictFishingDatas().empty());
    lua.reset();
    engine::Tweens::ResetSettings();
}

}  // namespace
}  // namespace angler
