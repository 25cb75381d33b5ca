// GraphicsCaps: what the device and the player settings tell render passes about the platform:
//   SystemInfo::IsFormatSupported: whether a colour format can be used for an intent (linear
//     filtering, rendering; bit flags); every format answers yes unless a test or a platform
//     narrows it with SetFormatSupport.
//   The active colour space (linear by default, as the game's player settings have it).
//   ScalableBufferManager: the dynamic-resolution width and height factors (1 until resized).
//   GammaToLinearSpace / LinearToGammaSpace for floats, and ToLinear for colours (the sRGB curve;
//     alpha unchanged).
//   SystemInfo::GetDefaultHDRFormat: the platform's default HDR colour format (B10G11R11 when
//     supported for linear filtering and rendering, else RGBA16F).
// Main thread only. Does not: probe any hardware (the answers are settings).
#pragma once

#include "engine/core/Math.h"
#include "engine/render/RenderImage.h"

namespace engine {

enum class FormatUsage : int { Sample = 0, Linear = 1, Render = 2, LinearRender = 3 };

class SystemInfo {
public:
    static bool IsFormatSupported(GraphicsFormat format, FormatUsage usage);
    // Tests and platforms: whether `format` supports the usages in `usage` (all of them or none).
    static void SetFormatSupport(GraphicsFormat format, bool supported);
    static GraphicsFormat GetDefaultHDRFormat();
    static void Reset();
};

enum class ColorSpace { Gamma = 0, Linear = 1 };
ColorSpace ActiveColorSpace();
void SetActiveColorSpace(ColorSpace space);

class ScalableBufferManager {
public:
    static float widthScaleFactor();
    static float heightScaleFactor();
    // Factors in (0, 1]; out-of-range values are clamped.
    static void ResizeBuffers(float widthScale, float heightScale);
    static void Reset();
};

float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);
Color ToLinear(Color c);

// Back to the defaults above (engine test resets).
void ResetGraphicsCapsForTests();

}  // namespace engine
