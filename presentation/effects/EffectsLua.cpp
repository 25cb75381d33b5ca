// Registration of the effect components' script-facing members.
#include "presentation/effects/EffectsLua.h"

#include <functional>

#include "engine/lua/EffectKindsLua.h"
#include "engine/lua/Lua.h"
#include "engine/lua/LuaMath.h"
#include "presentation/effects/Laser2D.h"
#include "presentation/effects/LightningChain.h"
#include "presentation/effects/ParticleTimeControl.h"

namespace angler {

void RegisterEffectsLua(engine::lua::Registry& r) {
    engine::lua::RegisterEffectKindsLua(r);

    r.Class<Laser::Laser2D>("Laser.Laser2D")
        .Base<engine::Component>()
        .ComponentType()
        .Method("SetEnable", &Laser::Laser2D::SetEnable)
        .Method("SetPositions", &Laser::Laser2D::SetPositions)
        .Field("lightRadius", &Laser::Laser2D::lightRadius)
        .Field("circleVertices", &Laser::Laser2D::circleVertices)
        .Field("startParticles", &Laser::Laser2D::startParticles)
        .Field("endParticles", &Laser::Laser2D::endParticles);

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
}

}  // namespace angler
