// Format support, colour space, dynamic-resolution factors and the sRGB curve.
#include "engine/render/GraphicsCaps.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace engine {

namespace {
// One shared record for all the settings here. Formats are held as exceptions, so an empty set
// means every format is supported.
struct Caps {
    std::set<GraphicsFormat> unsupported;
    ColorSpace space = ColorSpace::Linear;
    float widthScale = 1, heightScale = 1;
};
Caps& C() {
    // Built on first call, so code running during static initialisation can use it whatever the
    // order.
    static Caps c;
    return c;
}
}  // namespace

bool SystemInfo::IsFormatSupported(GraphicsFormat format, FormatUsage usage) {
    // Sampling is granted even for a format marked unsupported; the other three usages share one
    // answer per format.
    if (usage == FormatUsage::Sample) return true;
    return C().unsupported.count(format) == 0;
}

void SystemInfo::SetFormatSupport(GraphicsFormat format, bool supported) {
    if (supported) C().unsupported.erase(format);
    else C().unsupported.insert(format);
}

GraphicsFormat SystemInfo::GetDefaultHDRFormat() {
    return IsFormatSupported(GraphicsFormat::B10G11R11, FormatUsage::LinearRender) ? GraphicsFormat::B10G11R11
                                                                                 : GraphicsFormat::RGBA16F;
}

void SystemInfo::Reset() {
    // Restores format support only; colour space and scale factors keep their values.
    C().unsupported.clear();
}

ColorSpace ActiveColorSpace() {
    return C().space;
}

void SetActiveColorSpace(ColorSpace space) {
    C().space = space;
}

float ScalableBufferManager::widthScaleFactor() {
    return C().widthScale;
}

float ScalableBufferManager::heightScaleFactor() {
    return C().heightScale;
}

void ScalableBufferManager::ResizeBuffers(float w, float h) {
    // Each factor is limited separately: (1.5, 0.5) stores 1 and 0.5.
    C().widthScale = std::clamp(w, 0.0f, 1.0f);
    C().heightScale = std::clamp(h, 0.0f, 1.0f);
}

void ScalableBufferManager::Reset() {
    C().widthScale = C().heightScale = 1;
}

float GammaToLinearSpace(float v) {
    // Near black the curve is a straight line, which also keeps negative values away from pow.
    // Above it, 0.5 gives about 0.214.
    if (v <= 0.04045f) return v / 12.92f;
    return std::pow((v + 0.055f) / 1.055f, 2.4f);
}

float LinearToGammaSpace(float v) {
    if (v <= 0.0031308f) return v * 12.92f;
    return 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

Color ToLinear(Color c) {
    return {GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a};
}

void ResetGraphicsCapsForTests() {
    // Assigning a fresh Caps brings every setting back to its member default.
    C() = Caps{};
}

}  // namespace engine
