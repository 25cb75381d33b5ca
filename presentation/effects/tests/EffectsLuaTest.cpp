// The effect components from Lua: built with AddComponent, driven through their fields and
// methods, and the periodic callback reaching a script function.
#include "presentation/effects/EffectsLua.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/lua/Lua.h"
#include "engine/render/Light2D.h"
#include "engine/tween/Tween.h"
#include "presentation/PresentationReset.h"
#include "presentation/effects/Laser2D.h"
#include "presentation/effects/LightningChain.h"
#include "testing/LuaTestSupport.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

// Fixture that runs scripts against a stepped player. TearDown drops the Lua state by hand because
// lua_ is not a member of this class: left to the destructors, it would outlive sp and reset,
// which are destroyed first.
class EffectsLuaTest : public test::LuaTest {
protected:
    void SetUp() override {
        engine::Tweens::AttachTo(sp.player());
        // Added before the state is created, so the effects' bindings are already in the registry
        // when the state comes up.
        engine::lua::Registry::Global().Add(&RegisterEffectsLua);
        lua_ = std::make_unique<engine::lua::LuaState>();
    }
    void TearDown() override { lua_.reset(); }

    test::SteppedPlayer sp{0.25};
    test::ResetScope reset{&ResetPresentationForTests};
};

// One script sets up all the effects, then a single run of frames drives them together. The
// script's globals (chain, laser, timed, calls, shaker, cameraShake) are what the later checks
// read.
TEST_F(EffectsLuaTest, ScriptsBuildAndDriveTheEffects) {
    Exec(R"lua(
        local a = CS.GameObject.New("fishA")
        local b = CS.GameObject.New("fishB")
        b.transform.position = {x = 6, y = 0, z = 0}
        local bolt = CS.GameObject.New("bolt")
        bolt:AddComponent(CS.LineRenderer)
        chain = bolt:AddComponent(CS.LightningChain)
        chain.StartPosition = a.transform
        chain.EndPostion = b.transform
        chain.num = 2
        local beam = CS.GameObject.New("beam")
        beam:AddComponent(CS.LineRenderer)
        beam:AddComponent(CS.Light2D)
        laser = beam:AddComponent(CS.Laser.Laser2D)
        laser.circleVertices = 6
        laser:SetPositions({x = 0, y = 0, z = 0}, {x = 3, y = 0, z = 0})
        local fx = CS.GameObject.New("fx")
        local ps = fx:AddComponent(CS.ParticleSystem)
        ps.emissionRate = 4
        timed = fx:AddComponent(CS.ParticleTimeControl)
        timed.duration = 0.5
        calls = 0
        timed:OnComplete(function() calls = calls + 1 end)
        local bg = CS.GameObject.New('bg_root')
        bg.transform.localScale = {x = 2, y = 2, z = 2}
        local step = CS.ShakeParam.New()
        step.duration = 0.5
        step.range = 10
        shaker = CS.GameObject.New('shaker'):AddComponent(CS.ShakeScreen)
        shaker.shakes = {step}
        shaker:Shake()
        cameraShake = CS.GameObject.New('camshake'):AddComponent(CS.ShakeEvent)
        cameraShake._shakeTime = 0.5
        cameraShake:Shake()
    )lua");
    // Four frames of 0.25 s make one second. That is two periods of the 0.5 s callback, and it
    // covers both the half-second camera preset and the 1 s that ShakeEvent::Start sets.
    sp.Step(4);
    // Two strokes of 17 points give the 34 positions. The script never assigns shakeObj, so its
    // name shows that the lookup of bg_root filled it in.
    ExpectEach({
        {"return chain.num", "2"},
        {"return CS.GameObject.Find('bolt'):GetComponent(CS.LineRenderer).positionCount", "34"},
        {"return calls", "2"},
        {"return laser.circleVertices", "6"},
        {"return CS.GameObject.Find('fx'):GetComponent(CS.ParticleSystem).isPlaying", "true"},
        {"return shaker.shakeObj.name", "bg_root"},
        {"return shaker.shakes[1].range", "10.0"},
        {"return cameraShake.isShakeCamera", "false"},  // half a second: over
    });
    auto beam = engine::GameObject::Find("beam");
    ASSERT_TRUE(beam);
    // Six circle vertices plus two give eight points, so the count set from Lua reached the light.
    EXPECT_EQ(beam->GetComponent<engine::Light2D>()->shapePath().size(), 8u);
}

}  // namespace
}  // namespace angler
