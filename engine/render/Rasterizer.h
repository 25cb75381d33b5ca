// Rasterizer: draws clip-space triangles into bound images, and the full-screen blit. Triangles are
// clipped against the near plane, divided by w, mapped to the target's pixels (bottom-left origin)
// and filled by the top-left rule, so two triangles that share an edge never shade a pixel twice.
// Texture coordinates and colours are interpolated with perspective correction. Each covered pixel
// runs the pass's fragment function once per bound colour target (FragmentInput::pass holds the pass
// index, FragmentInput::target the colour target), after the depth test when a depth image is bound; the result
// is blended by the pass's state. Both windings are drawn (no culling).
// Main thread only. Does not: vertex programs, MSAA, scissors beyond the target's size.
#pragma once

#include <span>
#include <vector>

#include "engine/render/RenderMath.h"
#include "engine/render/Shader.h"

namespace engine {

class RenderImage;

struct RasterTargets {
    std::vector<RenderImage*> colors;  // may be empty (depth-only draw)
    RenderImage* depth = nullptr;      // its depth plane is tested and written
};

struct RasterStats {
    long long triangles = 0;  // after clipping
    long long fragments = 0;  // fragment-function calls
};

class Rasterizer {
public:
    // indices index positions (and uvs / colours when those spans are not empty).
    static void DrawTriangles(const RasterTargets& targets, std::span<const Vector4> clipPositions,
                              std::span<const Vector2> uvs, std::span<const Color> colors,
                              std::span<const int> indices, const ShaderPass& pass, int passIndex,
                              const ShaderContext& context, RasterStats* stats = nullptr);

    // Every pixel of dst through the fragment function (uv at pixel centres); with no pass, a copy
    // of source sampled with its filter (same size: pixel for pixel).
    static void Blit(const RenderImage* source, RenderImage& dst, const ShaderPass* pass, int passIndex,
                     const ShaderContext* context, RasterStats* stats = nullptr);

    // Blends src over dst by the mode.
    static Color Blend(BlendMode mode, Color src, Color dst);
};

}  // namespace engine
