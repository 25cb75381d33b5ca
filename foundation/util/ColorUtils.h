// Vmx::ColorUtils: colour to and from hex text, 0-255 component colours, HDR brightness and the
// named colours. Stateless; any thread. Non-hex digits in HexToColor throw std::invalid_argument.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace angler::Vmx {

class ColorUtils {
public:
    // r, g, b, a times 255, truncated, at least two lower-case hex digits each.
    static std::string ColorToHex(const engine::Color& color);
    // "#" removed; white, then r/g/b/a from digit pairs as far as the text reaches.
    static engine::Color HexToColor(std::string_view s);
    static engine::Color Color(int r, int g, int b, int a);
    static engine::Color Color(float r, float g, float b, float a);
    static float GetHDRColorBrightness(const engine::Color& c);

    static constexpr engine::Color Grey{128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f};
    static constexpr engine::Color Translucent{1.0f, 1.0f, 1.0f, 128.0f / 255.0f};
    static constexpr engine::Color Red{1.0f, 0.0f, 0.0f, 1.0f};
    static constexpr engine::Color StageColor{129.0f / 255.0f, 187.0f / 255.0f, 234.0f / 255.0f, 128.0f / 255.0f};
};

}  // namespace angler::Vmx
