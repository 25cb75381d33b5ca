#include "engine/lua/EffectKindsLua.h"

#include <optional>

#include "engine/lua/Lua.h"
#include "engine/lua/LuaMath.h"
#include "engine/media/MediaPlayer.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Light2D.h"
#include "engine/render/LineRenderer.h"

namespace engine::lua {

void RegisterEffectKindsLua(Registry& r) {
    r.Class<ParticleSystem>("ParticleSystem")
        .Base<Component>()
        .ComponentType()
        .Method("Play", [](ParticleSystem& p, std::optional<bool> withChildren) { p.Play(withChildren.value_or(true)); })
        .Method("Pause", [](ParticleSystem& p, std::optional<bool> withChildren) { p.Pause(withChildren.value_or(true)); })
        .Method("Stop",
                [](ParticleSystem& p, std::optional<bool> withChildren, std::optional<int> behavior) {
                    p.Stop(withChildren.value_or(true),
                           static_cast<ParticleSystemStopBehavior>(behavior.value_or(1) == 0 ? 0 : 1));
                })
        .Method("Clear", [](ParticleSystem& p, std::optional<bool> withChildren) { p.Clear(withChildren.value_or(true)); })
        .Method("Simulate",
                [](ParticleSystem& p, float t, std::optional<bool> withChildren, std::optional<bool> restart) {
                    p.Simulate(t, withChildren.value_or(true), restart.value_or(true));
                })
        .InstanceProperty("isPlaying", [](const ParticleSystem& p) { return p.isPlaying(); })
        .InstanceProperty("isPaused", [](const ParticleSystem& p) { return p.isPaused(); })
        .InstanceProperty("isStopped", [](const ParticleSystem& p) { return p.isStopped(); })
        .InstanceProperty("isEmitting", [](const ParticleSystem& p) { return p.isEmitting(); })
        .InstanceProperty("time", [](const ParticleSystem& p) { return p.time(); })
        .InstanceProperty("particleCount", [](const ParticleSystem& p) { return p.particleCount(); })
        .Field("duration", &ParticleSystem::duration)
        .Field("loop", &ParticleSystem::looping)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("emissionRate", &ParticleSystem::emissionRate)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("simulationSpeed", &ParticleSystem::simulationSpeed);

    r.Class<LineRenderer>("LineRenderer")
        .Base<Component>()
        .ComponentType()
        .InstanceProperty(
            "positionCount", [](const LineRenderer& l) { return l.positionCount(); },
            [](LineRenderer& l, int n) { l.SetPositionCount(n); })
        .Method("SetPosition", [](LineRenderer& l, int i, Vector3 p) { l.SetPosition(i, p); })
        .Method("GetPosition", [](const LineRenderer& l, int i) { return l.GetPosition(i); })
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("loop", &LineRenderer::loop);

    r.Class<Light2D>("Light2D")
        .Base<Component>()
        .ComponentType()
        .Field("color", &Light2D::color)
        .Field("intensity", &Light2D::intensity);

    r.Class<MediaPlayer>("MediaPlayer").Base<Component>().ComponentType();
}

}  // namespace engine::lua
