// EventSystemLua: the interface event records and clipping kinds under CS for the scripts that
// pass pointer events on and set up masks: PointerEventData (position, pressPosition, button,
// clickCount, pointerId, pointerPress, pointerCurrentRaycast, Use), RaycastResult (gameObject,
// distance, depth, sortingOrder, index, screenPosition), EventSystem (current, RaycastAll
// answering a list), GraphicRaycaster, RectMask2D, Mask and CanvasRenderer. Records travel as
// shared copies: a script may keep one and hand it back.
// The subsystem that exposes interface widgets calls RegisterEventSystemLua from its own
// registration; registering twice only describes the same classes again. Main-thread start-up work.
#pragma once

#include "engine/lua/LuaClass.h"

namespace engine::lua {

void RegisterEventSystemLua(Registry& r);

}  // namespace engine::lua
