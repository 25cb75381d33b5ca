// The sample game's post-process shaders and textures (stand-ins for the editor assets the stack
// names): "Hidden/VkRadialBlur" (0: blur along rays toward "_Origin"; 1: mix the blurred image in by
// "_Intensity" and distance), "Hidden/VkBloom" (0 threshold, 1 down, 2 blur, 3 up with
// "_SourceTexLowMip" by scatter, 4 composite "_BloomTex" x intensity x tint), "Hidden/VkBokehDoF"
// (1: the 42-tap "_BokehKernel" disc of radius min(maxCoC, maxRadius); 2: a tent post-filter),
// "Hidden/VkBlit" (copy) and "Hidden/Vkuber" (0: chromatic split, film grain, and the tone curve
// under their keywords). The tone curve is the common rational fit of the film curve,
// x (slope x + toe) / (x (shoulder x + blackClip) + whiteClip) after x = colour x "_postExposure",
// clamped to [0, 1]; it is this shader's, the stack only passes the five parameters.
// MakeData: a VkPostProcessData over these, with two 16 x 16 blue-noise textures and ten 32 x 32
// film-grain textures (seeded noise, the same every run).
// Main thread only. Does not: match any platform's shader output; it is for the sample and tests.
#pragma once

#include "engine/core/Object.h"

namespace angler {

class VkPostProcessData;

class VkPostProcessShaders {
public:
    static engine::Ref<VkPostProcessData> MakeData();
    // The composite's tone curve for one channel (what the shader applies; tests compare it).
    static float ToneCurve(float x, float slope, float toe, float shoulder, float blackClip, float whiteClip);
};

}  // namespace angler
