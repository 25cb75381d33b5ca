// RenderImage: storage by format, clamped sampling, PNG encoding.
#include "engine/render/RenderImage.h"

#include <png.h>

#include <algorithm>
#include <cmath>

namespace engine {

// Keeps a render target's pixels as float planes indexed y * width + x from the bottom row, and
// limits values to what the format tag allows. The constructor allocates the planes the descriptor
// asks for. Colour writes through SetPixel and Clear pass through Quantise, while writes through
// the mutable colors() skip it, so such a caller must quantise for itself. Reads test for an empty
// plane first, which is how an unallocated image answers without storage. EncodePng turns the
// colour plane into bytes and reports failure as text.
const char* ToString(GraphicsFormat format) {
    switch (format) {
        case GraphicsFormat::RGBA8:
            return "RGBA8";
        case GraphicsFormat::SRGB8:
            return "sRGB";
        case GraphicsFormat::RGBA16F:
            return "RGBA16F";
        case GraphicsFormat::B10G11R11:
            return "B10G11R11";
        case GraphicsFormat::R32F:
            return "R32F";
        case GraphicsFormat::D32:
            return "D32";
    }
    // Reached only by a value cast from outside the enumerators, since the switch returns for each
    // of them.
    return "?";
}

// A D32 image gets a depth plane even with depthBufferBits 0: at 4 x 4 it has no colour plane and
// 16 depths of 1, the far value.
RenderImage::RenderImage(const RenderTextureDescriptor& desc) : desc_(desc) {
    // Negative sizes must become 0 before the product below, because size_t would turn them into
    // huge counts.
    desc_.width = std::max(desc_.width, 0);
    desc_.height = std::max(desc_.height, 0);
    const size_t n = size_t(desc_.width) * size_t(desc_.height);
    if (hasColor()) color_.assign(n, Quantise(Color::clear()));
    if (desc_.depthBufferBits > 0 || desc_.colorFormat == GraphicsFormat::D32) depth_.assign(n, 1.0f);
    filter_ = FilterMode::Bilinear;
}

// The descriptor is kept as given, without the constructor's clamp of negative sizes, and both
// planes stay empty.
RenderImage RenderImage::Unallocated(const RenderTextureDescriptor& desc) {
    RenderImage r;
    r.desc_ = desc;
    r.allocated_ = false;
    return r;
}

namespace {
float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);  // NaN becomes 1: never stored as NaN
}
// Rounds to the nearest of 256 levels but stays a float: 0.5 gives 127.5, rounds to 128 and is
// kept as 128 / 255, about 0.502.
float Byte(float v) {
    return std::round(Clamp01(v) * 255.0f) / 255.0f;
}
// Limits the range only, to the largest finite half, 65504; precision stays that of a float.
// Infinities become plus or minus 65504 and NaN becomes 0.
float Half(float v) {
    if (std::isnan(v)) return 0;
    return std::clamp(v, -65504.0f, 65504.0f);
}
}  // namespace

Color RenderImage::Quantise(Color c) const {
    switch (desc_.colorFormat) {
        case GraphicsFormat::RGBA8:
        case GraphicsFormat::SRGB8:
            return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
        case GraphicsFormat::RGBA16F:
            return {Half(c.r), Half(c.g), Half(c.b), Half(c.a)};
        case GraphicsFormat::B10G11R11:
            return {std::max(Half(c.r), 0.0f), std::max(Half(c.g), 0.0f), std::max(Half(c.b), 0.0f), 1};
        case GraphicsFormat::R32F:
            // Red is not clamped here, so negative and very large values survive.
            return {std::isnan(c.r) ? 0 : c.r, 0, 0, 1};
        case GraphicsFormat::D32:
            return Color::clear();
    }
    return c;
}

Color RenderImage::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= desc_.width || y >= desc_.height || color_.empty()) return Color::clear();
    return color_[size_t(y) * desc_.width + x];
}

void RenderImage::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= desc_.width || y >= desc_.height || color_.empty()) return;
    color_[size_t(y) * desc_.width + x] = Quantise(c);
}

float RenderImage::GetDepth(int x, int y) const {
    if (x < 0 || y < 0 || x >= desc_.width || y >= desc_.height || depth_.empty()) return 1.0f;
    return depth_[size_t(y) * desc_.width + x];
}

// Depth is stored exactly as given, with no clamp to [0, 1].
void RenderImage::SetDepth(int x, int y, float d) {
    if (x < 0 || y < 0 || x >= desc_.width || y >= desc_.height || depth_.empty()) return;
    depth_[size_t(y) * desc_.width + x] = d;
}

void RenderImage::Clear(Color c) {
    std::fill(color_.begin(), color_.end(), Quantise(c));
}

void RenderImage::ClearDepth(float d) {
    std::fill(depth_.begin(), depth_.end(), d);
}

namespace {
struct Taps {
    int x0, y0, x1, y1;
    float fx, fy;
};
// Finds the four neighbouring pixels and their weights. Pixel centres lie at half steps, hence the
// 0.5: with w = 4, u = 0.5 gives px = 1.5, so pixels 1 and 2 are mixed equally. Both w and h must
// be at least 1, or the clamps get an inverted range.
Taps Bilinear(Vector2 uv, int w, int h) {
    float px = Clamp01(uv.x) * w - 0.5f, py = Clamp01(uv.y) * h - 0.5f;
    // floor, not a cast, keeps the weight in [0, 1) below zero: u = 0 gives px = -0.5, floor -1
    // and weight 0.5, and both taps clamp to pixel 0.
    float flx = std::floor(px), fly = std::floor(py);
    Taps t;
    t.fx = px - flx;
    t.fy = py - fly;
    t.x0 = std::clamp(int(flx), 0, w - 1);
    t.y0 = std::clamp(int(fly), 0, h - 1);
    t.x1 = std::clamp(int(flx) + 1, 0, w - 1);
    t.y1 = std::clamp(int(fly) + 1, 0, h - 1);
    return t;
}
Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

Color RenderImage::Sample(Vector2 uv) const {
    const int w = desc_.width, h = desc_.height;
    if (color_.empty() && !depth_.empty()) {
        float d = SampleDepth(uv);  // a depth texture reads as its depth in every channel
        return {d, d, d, 1};
    }
    if (w <= 0 || h <= 0 || color_.empty()) return Color::clear();
    if (filter_ == FilterMode::Point) {
        // A coordinate of 1 lands on w, one past the end, so the index is clamped to w - 1.
        int x = std::clamp(int(std::floor(Clamp01(uv.x) * w)), 0, w - 1);
        int y = std::clamp(int(std::floor(Clamp01(uv.y) * h)), 0, h - 1);
        return color_[size_t(y) * w + x];
    }
    Taps t = Bilinear(uv, w, h);
    const Color* c = color_.data();
    // Rows run upwards, so y1 is the upper row and fy weighs towards it.
    Color top = Mix(c[size_t(t.y1) * w + t.x0], c[size_t(t.y1) * w + t.x1], t.fx);
    Color bottom = Mix(c[size_t(t.y0) * w + t.x0], c[size_t(t.y0) * w + t.x1], t.fx);
    return Mix(bottom, top, t.fy);
}

float RenderImage::SampleDepth(Vector2 uv) const {
    const int w = desc_.width, h = desc_.height;
    if (w <= 0 || h <= 0 || depth_.empty()) return 1.0f;
    int x = std::clamp(int(std::floor(Clamp01(uv.x) * w)), 0, w - 1);
    int y = std::clamp(int(std::floor(Clamp01(uv.y) * h)), 0, h - 1);
    return depth_[size_t(y) * w + x];
}

std::string RenderImage::EncodePng(std::vector<uint8_t>* out) const {
    if (!out) return "no output buffer";
    if (desc_.width <= 0 || desc_.height <= 0) return "the image is empty";
    if (color_.empty()) return "the image has no colour plane (" + std::string(ToString(desc_.colorFormat)) + ")";
    std::vector<uint8_t> rgba(size_t(desc_.width) * desc_.height * 4);
    for (int y = 0; y < desc_.height; ++y) {
        const Color* row = color_.data() + size_t(desc_.height - 1 - y) * desc_.width;  // top row first
        uint8_t* o = rgba.data() + size_t(y) * desc_.width * 4;
        for (int x = 0; x < desc_.width; ++x) {
            // The plane may hold values above 1 (RGBA16F, for example); they are cut to 255 here
            // rather than wrapping in the byte cast.
            o[x * 4 + 0] = uint8_t(std::lround(Clamp01(row[x].r) * 255));
            o[x * 4 + 1] = uint8_t(std::lround(Clamp01(row[x].g) * 255));
            o[x * 4 + 2] = uint8_t(std::lround(Clamp01(row[x].b) * 255));
            o[x * 4 + 3] = uint8_t(std::lround(Clamp01(row[x].a) * 255));
        }
    }
    // libpng's simplified API expects a zeroed structure with the version set before use.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(desc_.width);
    image.height = png_uint_32(desc_.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call has no buffer and only reports the size needed; a failure here leaves *out
    // untouched.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
        // The message lives inside image, so it is copied before the free.
        std::string why = image.message;
        png_image_free(&image);
        return "PNG encoding failed: " + why;
    }
    out->resize(size);
    if (!png_image_write_to_memory(&image, out->data(), &size, 0, rgba.data(), 0, nullptr)) {
        std::string why = image.message;
        png_image_free(&image);
        out->clear();
        return "PNG encoding failed: " + why;
    }
    // The second call sets size to the bytes actually written, so any surplus is trimmed.
    out->resize(size);
    png_image_free(&image);
    return {};
}

}  // namespace engine
