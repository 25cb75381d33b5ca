// MaskedObject: clips its own canvas renderer to the rectangle of the rect mask above it, for a
// widget under a stencil mask that must also honour a rectangle mask. At start it takes its canvas,
// its canvas renderer, the nearest stencil mask's layout and the nearest rect mask above it (itself
// included); with the canvas and both masks present it initialises, otherwise it does nothing. The
// clip is applied again whenever its layout's size changes after that.
// Main thread only. Does not: follow masks added later, or undo the clip.
#pragma once

#include "engine/core/Object.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class Canvas;
class RectTransform;
}  // namespace engine

namespace angler {

class MaskedObject : public engine::Component, public engine::RectTransformDimensionsReceiver {
public:
    engine::Ref<engine::CanvasRenderer> canvasRendererToClip;
    engine::Ref<engine::Canvas> rootCanvas;
    engine::Ref<engine::RectTransform> rectTransform;  // not used
    engine::Ref<engine::RectTransform> maskRectTransform;
    engine::Ref<engine::RectMask2D> rectMask2D;
    bool initialized = false;

    void Initialize(const engine::Ref<engine::Canvas>& canvas, const engine::Ref<engine::RectTransform>& mask);

    void Start() override;
    void OnRectTransformDimensionsChange() override;

private:
    void ApplyClip();
};

}  // namespace angler
