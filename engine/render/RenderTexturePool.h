// RenderTexturePool: the engine's temporary render textures. GetTemporary hands out a render
// texture of a size, depth bits, colour format and sample count, reusing a released one of the
// same description when there is one; ReleaseTemporary takes it back for reuse. What a texture was
// asked with stays readable (DescriptorOf) while it lives. A texture released twice, or never
// handed out by the pool, is refused with a warning.
// Main thread only. Does not: allocate pixels (a render texture here is a size and a description),
// free released textures between frames (Reset, for tests, destroys them all).
#pragma once

#include <optional>

#include "engine/core/Events.h"
#include "engine/core/Object.h"

namespace engine {

// The colour formats the system asks temporary render textures in (values as the engine numbers
// them); the pipeline's image tags are GraphicsFormat (RenderImage.h).
enum class RenderTextureFormat : int {
    None = 0,
    R8G8B8A8_UNorm = 4,
    R8G8B8A8_SRGB = 8,
    R16G16B16A16_SFloat = 48,
    R32G32B32A32_SFloat = 52,
    B10G11R11_UFloatPack32 = 74,
};

struct RenderTextureDesc {
    int width = 0;
    int height = 0;
    int depthBufferBits = 0;
    RenderTextureFormat format = RenderTextureFormat::R8G8B8A8_UNorm;
    int msaaSamples = 1;
    bool operator==(const RenderTextureDesc&) const = default;
};

class RenderTexturePool {
public:
    // Sizes below 1 are taken as 1; sample counts other than 1, 2, 4, 8 as 1.
    static Ref<RenderTexture> GetTemporary(int width, int height, int depthBufferBits = 0,
                                           RenderTextureFormat format = RenderTextureFormat::R8G8B8A8_UNorm,
                                           int msaaSamples = 1);
    static void ReleaseTemporary(const Ref<RenderTexture>& texture);
    static std::optional<RenderTextureDesc> DescriptorOf(const Ref<RenderTexture>& texture);
    static int heldCount();
    static int freeCount();
    static int createdCount();
    static void Reset();
};

}  // namespace engine
