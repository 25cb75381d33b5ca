#include "presentation/ui/MaskedObject.h"

#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace angler {

void MaskedObject::Start() {
    rootCanvas = GetComponent<engine::Canvas>();
    canvasRendererToClip = GetComponent<engine::CanvasRenderer>();
    auto mask = GetComponentInParent<engine::Mask>();
    maskRectTransform = mask ? mask->GetComponent<engine::RectTransform>() : engine::Ref<engine::RectTransform>{};
    rectMask2D = GetComponentInParent<engine::RectMask2D>();
    if (rootCanvas && maskRectTransform && rectMask2D) Initialize(rootCanvas, maskRectTransform);
}

void MaskedObject::Initialize(const engine::Ref<engine::Canvas>& canvas, const engine::Ref<engine::RectTransform>& mask) {
    rootCanvas = canvas;
    maskRectTransform = mask;
    ApplyClip();
    initialized = true;
}

void MaskedObject::ApplyClip() {
    bool valid = false;
    engine::Rect clip = engine::Clipping::FindCullAndClipWorldRect({rectMask2D}, valid);
    if (engine::CanvasRenderer* cr = canvasRendererToClip.get()) cr->EnableRectClipping(clip);
}

void MaskedObject::OnRectTransformDimensionsChange() {
    if (initialized) ApplyClip();
}

}  // namespace angler
