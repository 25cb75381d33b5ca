// RenderImage: the pixels of one render target of the CPU pipeline: float RGBA colour (rows from the
// bottom, as texture coordinates run) with an optional depth plane, a format tag that decides how a
// stored value is kept (RGBA8 and sRGB quantise to 8 bits a channel and clamp to [0, 1], RGBA16F
// clamps to the half range, B10G11R11 keeps non-negative RGB and alpha 1, R32F keeps red only, D32
// keeps depth only), a filter mode for sampling (clamped addressing) and a random-write flag that
// compute kernels must find set before they write. EncodePng makes 8-bit RGBA PNG bytes of the
// colour plane (libpng), the top row first; writing them to a file is the caller's.
// Main thread only. Does not: mip maps, MSAA resolves, colour-space conversion (values are shown as
// stored).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/RenderMath.h"

namespace engine {

enum class GraphicsFormat { RGBA8 = 0, SRGB8 = 1, RGBA16F = 2, B10G11R11 = 3, R32F = 4, D32 = 5 };
enum class FilterMode { Point = 0, Bilinear = 1 };

const char* ToString(GraphicsFormat format);

// What a target is made from (size, formats, depth bits, flags), the pipeline's "target description".
struct RenderTextureDescriptor {
    int width = 0;
    int height = 0;
    GraphicsFormat colorFormat = GraphicsFormat::RGBA8;
    int depthBufferBits = 0;  // 0: no depth plane; D32 colour format: depth only
    int msaaSamples = 1;
    bool enableRandomWrite = false;
    bool useMipMap = false;
    bool useDynamicScale = false;  // scaled by ScalableBufferManager's factors (engine/render/GraphicsCaps.h)
    bool operator==(const RenderTextureDescriptor&) const = default;
};

class RenderImage {
public:
    RenderImage() = default;
    explicit RenderImage(const RenderTextureDescriptor& desc);
    // The description without pixel storage (a dry run's bookkeeping): reads give clear and far,
    // writes are dropped.
    static RenderImage Unallocated(const RenderTextureDescriptor& desc);
    bool allocated() const { return allocated_; }

    int width() const { return desc_.width; }
    int height() const { return desc_.height; }
    GraphicsFormat format() const { return desc_.colorFormat; }
    const RenderTextureDescriptor& descriptor() const { return desc_; }
    bool hasColor() const { return desc_.colorFormat != GraphicsFormat::D32; }
    bool hasDepth() const { return !depth_.empty(); }
    FilterMode filterMode() const { return filter_; }
    void SetFilterMode(FilterMode f) { filter_ = f; }
    bool randomWrite() const { return desc_.enableRandomWrite; }

    // (0, 0) is the bottom-left pixel; outside reads give clear (colour) and 1 (depth).
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);  // kept as the format keeps it
    float GetDepth(int x, int y) const;
    void SetDepth(int x, int y, float d);
    // Texture-coordinate sample (u, v in [0, 1], clamped) with the image's filter mode; an image
    // with depth only reads its depth (point sampled) in every channel.
    Color Sample(Vector2 uv) const;
    float SampleDepth(Vector2 uv) const;

    void Clear(Color c);
    void ClearDepth(float d);
    // The value the format keeps for c.
    Color Quantise(Color c) const;

    std::vector<Color>& colors() { return color_; }
    const std::vector<Color>& colors() const { return color_; }

    // 8-bit RGBA PNG bytes of the colour plane into *out; an empty text on success, else why not.
    std::string EncodePng(std::vector<uint8_t>* out) const;

private:
    RenderTextureDescriptor desc_;
    bool allocated_ = true;
    FilterMode filter_ = FilterMode::Bilinear;
    std::vector<Color> color_;
    std::vector<float> depth_;
};

}  // namespace engine
