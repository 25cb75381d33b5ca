// UILua: the interface widgets under CS: RectTransform (anchors, pivot, anchored position, size
// delta, offsets, rect), Canvas, Image (colour, fill amount, sprite), RawImage, Text, Button
// (interactable, onClick) and UIEvent (AddListener, RemoveAllListeners, Invoke; a click event is a
// shared handle, safe to keep after its button goes).
// Registered with the engine's own classes (EngineLua.cpp). Main thread, start-up work.
#pragma once

#include "engine/lua/LuaClass.h"

namespace engine::lua {

void RegisterUILua(Registry& registry);

}  // namespace engine::lua
