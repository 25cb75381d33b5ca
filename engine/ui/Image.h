// Image: the interface image widget: a Graphic (colour, material, raycast target) showing a sprite,
// simply or filled (the fill amount, 0 to 1, is what a bar shows of itself).
// Main thread only, like every component.
// Does not: slice, tile, keep aspect, or draw.
#pragma once

#include "engine/net/Texture2D.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
public:
    enum class Type : uint8_t { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };

    Ref<Sprite> sprite() const { return sprite_; }
    void SetSprite(const Ref<Sprite>& s) { sprite_ = s; }
    Type type() const { return type_; }
    void SetType(Type t) { type_ = t; }
    float fillAmount() const { return fill_; }
    // Clamped to 0..1.
    void SetFillAmount(float f) { fill_ = f < 0 ? 0 : (f > 1 ? 1 : f); }

private:
    Ref<Sprite> sprite_;
    Type type_ = Type::Simple;
    float fill_ = 1;
};

}  // namespace engine
