// Registration of the effect components' script-facing members.
#include "presentation/effects/EffectsLua.h"

#include <functional>
#include <memory>

#include "engine/lua/EffectKindsLua.h"
#include "engine/lua/Lua.h"
#include "engine/lua/LuaMath.h"
#include "presentation/effects/Laser2D.h"
#include "presentation/effects/LightningChain.h"
#include "presentation/effects/ParticleTimeControl.h"
#include "presentation/effects/ShakeEvent.h"
#include "presentation/effects/ShakeScreen.h"

namespace angler {

// The quoted names are what scripts write, separate from the C++ members they are bound to.
// Renaming a member needs a change only on the C++ side of its row, while changing a quoted name
// breaks the scripts that use it.
void RegisterEffectsLua(engine::lua::Registry& r) {
    engine::lua::RegisterEffectKindsLua(r);

    // The dotted name places the class under CS.Laser. lightRadius and circleVertices are bound as
    // plain fields with no setter behind them, so a value written by a script shows in the light
    // only at the next SetPositions, which reads both.
    r.Class<Laser::Laser2D>("Laser.Laser2D")
        .Base<engine::Component>()
        .ComponentType()
        .Method("SetEnable", &Laser::Laser2D::SetEnable)
        .Method("SetPositions", &Laser::Laser2D::SetPositions)
        .Field("lightRadius", &Laser::Laser2D::lightRadius)
        .Field("circleVertices", &Laser::Laser2D::circleVertices)
        .Field("startParticles", &Laser::Laser2D::startParticles)
        .Field("endParticles", &Laser::Laser2D::endParticles);

    // Only fields are bound here, so a script steers the chain by writing values. EndPostion must
    // be spelled in scripts exactly as it stands.
    r.Class<LightningChain>("LightningChain")
        .Base<engine::Component>()
        .ComponentType()
        .Field("detail", &LightningChain::detail)
        .Field("displacement", &LightningChain::displacement)
        .Field("StartPosition", &LightningChain::StartPosition)
        .Field("EndPostion", &LightningChain::EndPostion)
        .Field("yOffset", &LightningChain::yOffset)
        .Field("interval", &LightningChain::interval)
        .Field("num", &LightningChain::num);

    // OnComplete goes through a lambda that takes the script's function as a std::function by
    // value and moves it into the component's own call.
    r.Class<ParticleTimeControl>("ParticleTimeControl")
        .Base<engine::Component>()
        .ComponentType()
        .Method("PlayParticle", &ParticleTimeControl::PlayParticle)
        .Method("Restart", &ParticleTimeControl::Restart)
        .Method("OnComplete",
                [](ParticleTimeControl& p, std::function<void()> callback) { p.OnComplete(std::move(callback)); })
        .Field("duration", &ParticleTimeControl::duration)
        .Field("startOnBegin", &ParticleTimeControl::startOnBegin)
        .Field("time", &ParticleTimeControl::time);

    r.Class<ShakeEvent>("ShakeEvent")
        .Base<engine::Component>()
        .ComponentType()
        .Method("Shake", &ShakeEvent::Shake)
        .Field("isShakeCamera", &ShakeEvent::isShakeCamera)
        .Field("_shakeTime", &ShakeEvent::_shakeTime)
        .Field("_fps", &ShakeEvent::_fps)
        .Field("_frameTime", &ShakeEvent::_frameTime)
        .Field("_shakeDelta", &ShakeEvent::_shakeDelta);

    // Unlike its neighbours this is no component, so it has neither a base nor a component type
    // and scripts make it with New. The shared_ptr keeps an entry alive for as long as something
    // holds it.
    r.Class<ShakeParam>("ShakeParam")
        .Function("New", [] { return std::make_shared<ShakeParam>(); })
        .Field("delay", &ShakeParam::delay)
        .Field("duration", &ShakeParam::duration)
        .Field("times", &ShakeParam::times)
        .Field("range", &ShakeParam::range);

    // The shakes list takes ShakeParam entries, which scripts get from the New bound above.
    r.Class<ShakeScreen>("ShakeScreen")
        .Base<engine::Component>()
        .ComponentType()
        .Method("Shake", &ShakeScreen::Shake)
        .Field("shakes", &ShakeScreen::shakes)
        .Field("shakeObj", &ShakeScreen::shakeObj);
}

}  // namespace angler
