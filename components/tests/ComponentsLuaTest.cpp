// The scene components from Lua: the particle level, animation events reaching a script function
// and removed by the same function, the flip-book's play of an unknown name.
#include <gtest/gtest.h>

#include "components/ComponentsLua.h"
#include "components/ComponentsReset.h"
#include "components/ParticleLODController.h"
#include "engine/anim/Animator.h"
#include "engine/lua/Lua.h"
#include "testing/LuaTestSupport.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

class ComponentsLuaTest : public test::LuaTest {
protected:
    void SetUp() override {
        engine::lua::Registry::Global().Add(&RegisterComponentsLua);
        lua_ = std::make_unique<engine::lua::LuaState>();
    }
    // The Lua state is a member of the base class, which is destroyed after this class's own
    // members. Resetting it here ends it while the player and the reset scope still exist.
    void TearDown() override { lua_.reset(); }
    test::SteppedPlayer sp{0.1};
    test::ResetScope reset{&ResetComponentsForTests};
};

TEST_F(ComponentsLuaTest, ScriptsDriveLevelsEventsAndFlipBooks) {
    auto clip = engine::Object::Create<engine::AnimationClip>("jump", 1.0f, true);
    auto ctrl = engine::Object::Create<engine::RuntimeAnimatorController>();
    ctrl->AddState("Jump", clip);
    auto fish = engine::GameObject::Create("fish");
    fish->AddComponent<engine::Animator>()->SetRuntimeAnimatorController(ctrl);
    // The handler is kept in a variable because removal must receive the very function that was
    // added; a second function literal with the same body would be a different value in Lua.
    Exec(R"lua(
        CS.ParticleLODController.SetLodLevel(2)
        local fishGo = CS.GameObject.Find("fish")
        listener = fishGo:AddComponent(CS.AnimationEventListener)
        heard = {}
        handler = function(name, time) heard[#heard + 1] = name .. "@" .. time end
        added = listener:AddEvent("jump", 0.5, handler)
        listener:AddEvent("jump", 0.5, handler)
        removed = listener:RemoveEvent("jump", 0.5, handler)
        fa = fishGo:AddComponent(CS.FrameAnimation)
    )lua");
    // Two additions less one removal leave one registration. Seven steps of 0.1 s pass the event
    // at 0.5 s and stop before the clip's end at 1 s, so one entry is heard.
    sp.Step(7);
    // Each pair is a Lua chunk and the text it must return; "false30" is isPlaying followed
    // directly by samples.
    ExpectEach({
        {"return tostring(added) .. tostring(removed)", "truetrue"},
        {"return #heard .. ' ' .. heard[1]", "1 jump_0.5@0.5"},
        {"fa:Play('none'); return tostring(fa.isPlaying) .. fa.samples", "false30"},
    });
    EXPECT_EQ(static_cast<int>(ParticleLODController::particleLODLevel), 2);
}

}  // namespace
}  // namespace angler
