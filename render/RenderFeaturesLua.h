// RenderFeaturesLua: the render layer's script-facing classes under CS: PipelineAssetManager (Init,
// SwitchToLow/Mid/High and the three stored assets), the bloom features with their settings'
// fields (validity, material, iteration, threshold, intensity, downRate, upRate, renderPassEvent),
// DPFeature's and Boss2DLightPassFeature's settings, and ForwardRapidRenderer.m_Swap.
// Registered by the program at start-up (Registry::Global().Add). Main thread, start-up work.
// Does not: expose passes' execution steps (the pipeline runs them).
#pragma once

#include "engine/lua/LuaClass.h"

namespace angler {

void RegisterRenderFeaturesLua(engine::lua::Registry& registry);

}  // namespace angler
