// PlayableLua: the engine's timeline classes under CS: PlayableDirector (a component), TimelineAsset,
// TrackAsset, TimelineClip, PlayableAsset and PlayableBehaviour (the base scripts see behaviours as).
// Every LuaState registers them, like the engine's object classes. Enumerations travel as their
// numbers: PlayState Paused 0, Playing 1; DirectorWrapMode Hold 0, Loop 1, None 2.
// Main thread only. Does not expose graphs or playable handles (the tracks' own classes reach them).
#pragma once

#include "engine/lua/LuaClass.h"

namespace engine::lua {

void RegisterPlayableLua(Registry& registry);

}  // namespace engine::lua
