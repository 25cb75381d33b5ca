// RenderLua: the scene-side render classes under CS: Camera (settings, render type and overlay
// stack, main camera, camera count),
// Material (properties, main colour, keywords, render queue; CS.Material.New(name, shader)) and the
// renderers (materials, shared materials, sorting; a sprite renderer's colour, flips and sprite),
// the pipeline's MeshFilter (SetQuad(width, height)) and AdditionalCameraData (renderPostProcessing,
// rendererIndex).
// Registered with the engine's own classes (EngineLua.cpp). Main thread, start-up work.
#pragma once

#include "engine/lua/LuaClass.h"

namespace engine::lua {

void RegisterRenderLua(Registry& registry);

}  // namespace engine::lua
