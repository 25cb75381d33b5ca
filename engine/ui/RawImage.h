// RawImage: the interface widget that shows a texture (a Texture2D, a RenderTexture, any texture
// object) through a rectangle of texture coordinates, tinted by its colour.
// Main thread only, like every component.
// Does not: draw.
#pragma once

#include "engine/ui/Graphic.h"

namespace engine {

class RawImage final : public Graphic {
public:
    Ref<Object> texture() const { return texture_; }
    void SetTexture(const Ref<Object>& t) { texture_ = t; }
    Rect uvRect() const { return uv_; }
    void SetUvRect(Rect r) { uv_ = r; }

private:
    Ref<Object> texture_;
    Rect uv_{0, 0, 1, 1};
};

}  // namespace engine
