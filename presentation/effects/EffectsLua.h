// EffectsLua: the effect components as the scripts see them under CS:
//   CS.Laser.Laser2D: SetEnable(b), SetPositions(start, end); lightRadius, circleVertices,
//     startParticles, endParticles
//   CS.LightningChain: detail, displacement, StartPosition, EndPostion, yOffset, interval, num
//   CS.ParticleTimeControl: PlayParticle(), Restart(), OnComplete(function() end); duration,
//     startOnBegin, time
//   CS.ShakeEvent: Shake(); _shakeTime, _fps, _frameTime, _shakeDelta, isShakeCamera
//   CS.ShakeParam.New() (delay, duration, times, range) and CS.ShakeScreen: Shake(); shakes (a
//     list of ShakeParam), shakeObj
// with the engine kinds they stand on (engine/lua/EffectKindsLua.h). The layer that starts the
// presentation adds RegisterEffectsLua once (engine::lua::Registry::Global().Add) before the Lua
// states that need it are made.
#pragma once

namespace engine::lua {
class Registry;
}

namespace angler {

void RegisterEffectsLua(engine::lua::Registry& r);

}  // namespace angler
