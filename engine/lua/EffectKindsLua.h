// EffectKindsLua: the engine's effect-side component kinds under CS for the scripts that build and
// drive effects: ParticleSystem (Play, Pause, Stop, Clear, Simulate, the play state and particle
// count, its main settings), LineRenderer (positionCount, SetPosition, GetPosition, widths,
// useWorldSpace), Light2D (colour, intensity; its shape stays out of reach, as in the engine) and
// MediaPlayer (as a component type only: the video layer is its script surface).
// The subsystem that exposes these effects calls RegisterEffectKindsLua from its own registration;
// registering twice only describes the same classes again. Main-thread start-up work.
#pragma once

#include "engine/lua/LuaClass.h"

namespace engine::lua {

void RegisterEffectKindsLua(Registry& r);

}  // namespace engine::lua
