// ParticleSystemRenderer: the renderer that draws a particle system's particles; its materials are
// what particle masks and checkers read and replace. A renderer like any other (engine/render/
// Renderer.h): shared materials, own copies on request.
// Main thread only. Does not: draw (nothing is drawn here), sort or batch particles.
#pragma once

#include "engine/render/Renderer.h"

namespace engine {

class ParticleSystemRenderer final : public Renderer {};

}  // namespace engine
