// TimelineLua: the timeline tracks under CS: TimelineBehaviourBase (GetAlive, Tag, Clip,
// ResetData), SignalManager, TimelineWrapper, and for each of the six tracks its behaviour (public
// fields), clip asset (`template`, and `behaviour` where the clip keeps it; New()), mixer fields
// and track (New(name)); the TimeDilation component; AdjustAnimationAsset and its two channel
// classes. Exposed references travel as their names (text). TweenType travels as its number.
// InstallTimelineLua adds the registration once (before the Lua states that need it are made).
// Main thread only. Does not reach the Inherit_ hooks, AdjustWidth, the channels' stored lists or
// the adjust-animation behaviour's clipController and clipParent.
#pragma once

#include "engine/lua/LuaClass.h"

namespace angler {

void RegisterTimelineLua(engine::lua::Registry& registry);
void InstallTimelineLua();

}  // namespace angler
