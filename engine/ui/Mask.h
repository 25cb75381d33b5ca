// Mask: the interface's clipping pieces, scene side: CanvasRenderer (per widget: rectangle clipping
// switched on with a clip rectangle, or off), RectMask2D (clips what lies below it to its own
// rectangle), Mask (the stencil mask: clips to its graphic's shape; showMaskGraphic), and Clipping,
// the helper that turns a list of rectangle masks into the one rectangle to clip to.
// Rectangles are in the root canvas's space: a mask's canvasRect is its RectTransform's world
// corners taken into the local space of the root canvas above it (its own world space without one).
// Clipping::FindCullAndClipWorldRect intersects the canvasRects of the enabled, active masks of the
// list; the answer is valid when at least one took part and the intersection is not empty
// (an empty one is a zero-size rectangle, invalid).
// Main thread only. Does not: draw, cull, or clip by the stencil (the render side reads Mask).
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class CanvasRenderer : public Component {
public:
    void EnableRectClipping(Rect rect) {
        hasRectClipping_ = true;
        clipRect_ = rect;
    }
    void DisableRectClipping() { hasRectClipping_ = false; }
    bool hasRectClipping() const { return hasRectClipping_; }
    Rect clipRect() const { return clipRect_; }
    bool cull = false;

private:
    bool hasRectClipping_ = false;
    Rect clipRect_;
};

class RectMask2D : public Component {
public:
    // Extra room on each side (left, bottom, right, top) taken off the rectangle.
    Vector4 padding;
    Rect canvasRect() const;
    void Awake() override;
};

class Mask : public Component {
public:
    bool showMaskGraphic = true;
    void Awake() override;
};

class Clipping {
public:
    static Rect FindCullAndClipWorldRect(const std::vector<Ref<RectMask2D>>& rectMaskParents, bool& validRect);
};

}  // namespace engine
