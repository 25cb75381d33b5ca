// RenderTextureTemporary: holds a temporary render texture of a set size and format from creation
// to destruction, shows it in an interface raw image and makes a camera render into it. An edit in
// the editor (OnValidate) brings each side of Size into 1..20000 and, when both the image and the
// camera are set, replaces the texture.
// Main thread only. Does not: resize the texture when Size changes outside the editor (scripts
// call ReleaseTemporary and GetTemporary).
#pragma once

#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexturePool.h"
#include "engine/ui/RawImage.h"

namespace angler {

enum class DepthBuffer { NoDepthBuffer = 0, AtLeast16BitsDepth = 16, AtLeast24BitsDepth = 24 };
enum class AntiAliasing { None = 1, _2Samples = 2, _4Samples = 4, _8Samples = 8 };

struct Vector2Int {
    int x = 0;
    int y = 0;
    bool operator==(const Vector2Int&) const = default;
};

class RenderTextureTemporary final : public engine::Component {
public:
    static constexpr int kMaxSide = 20000;

    engine::Ref<engine::RawImage> Image;
    engine::Ref<engine::RenderTexture> texture;
    engine::Ref<engine::Camera> OutCamera;
    Vector2Int Size{100, 100};
    AntiAliasing antiAliasing = AntiAliasing::None;
    engine::RenderTextureFormat ColorFormat = engine::RenderTextureFormat::R16G16B16A16_SFloat;
    DepthBuffer depthBuffer = DepthBuffer::NoDepthBuffer;

    void Awake() override;
    void OnDestroy() override;
    // The editor's edit callback.
    void OnValidate();

    void GetTemporary();
    void ReleaseTemporary();
};

}  // namespace angler
