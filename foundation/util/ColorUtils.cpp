// Vmx::ColorUtils: hex conversions.
#include "foundation/util/ColorUtils.h"

#include <algorithm>
#include <stdexcept>

#include "foundation/util/CompositeFormat.h"

namespace angler::Vmx {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::invalid_argument("Could not find any recognizable digits.");
}
float Pair(std::string_view s, size_t at) {
    return static_cast<float>(HexDigit(s[at]) * 16 + HexDigit(s[at + 1])) / 255.0f;
}
void AppendComponent(std::string& out, float v) {
    const FormatArg arg[] = {FormatArg(static_cast<int32_t>(v * 255.0f))};
    CompositeFormat::Append(out, "{0:x2}", arg);
}
}  // namespace

std::string ColorUtils::ColorToHex(const engine::Color& color) {
    std::string out;
    AppendComponent(out, color.r);
    AppendComponent(out, color.g);
    AppendComponent(out, color.b);
    AppendComponent(out, color.a);
    return out;
}

engine::Color ColorUtils::HexToColor(std::string_view in) {
    std::string s;
    for (char c : in) {
        if (c != '#') s.push_back(c);
    }
    engine::Color c{1, 1, 1, 1};
    // A lone trailing digit of a pair reads as that one digit, as the platform's parse of a
    // one-character text would.
    auto component = [&](size_t at) {
        if (at + 1 < s.size()) return Pair(s, at);
        return static_cast<float>(HexDigit(s[at])) / 255.0f;
    };
    if (s.size() > 1) c.r = component(0);
    if (s.size() > 3) c.g = component(2);
    if (s.size() > 5) c.b = component(4);
    if (s.size() > 7) c.a = component(6);
    return c;
}

engine::Color ColorUtils::Color(int r, int g, int b, int a) {
    return engine::Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

engine::Color ColorUtils::Color(float r, float g, float b, float a) {
    return engine::Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

float ColorUtils::GetHDRColorBrightness(const engine::Color& c) { return std::max({c.r, c.g, c.b}); }

}  // namespace angler::Vmx
