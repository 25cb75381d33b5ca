/*
 * Works out the rectangles that rect masks clip to. Each mask gives its box in the root canvas's
 * space, shrunk by its padding, and the clipping helper intersects the boxes of the active masks.
 */
#include "engine/ui/Mask.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void RectMask2D::Awake() {
    if (GameObject* go = gameObject().get()) RectTransform::Require(*go);
}

void Mask::Awake() {
    if (GameObject* go = gameObject().get()) RectTransform::Require(*go);
}

Rect RectMask2D::canvasRect() const {
    auto rt = GetComponent<RectTransform>();
    if (!rt) return {};
    auto corners = rt->GetWorldCorners();
    // Into the root canvas's space, when there is a canvas above.
    Transform* canvasT = nullptr;
    if (auto c = GetComponentInParent<Canvas>()) {
        if (auto root = c->rootCanvas()) canvasT = root->transform().get();
    }
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
        Vector3 p = canvasT ? canvasT->InverseTransformPoint(corners[i]) : corners[i];
        // Seeded from the first corner, since starting at zero would stretch the box to the
        // origin.
        if (i == 0) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
        }
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // Padding moves each edge inwards: a box from 0 to 10 with padding x 2 and z 3 spans 2 to 7.
    // Padding wider than the box gives size 0, not a negative one.
    x0 += padding.x;
    y0 += padding.y;
    x1 -= padding.z;
    y1 -= padding.w;
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect Clipping::FindCullAndClipWorldRect(const std::vector<Ref<RectMask2D>>& rectMaskParents, bool& validRect) {
    validRect = false;
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const auto& m : rectMaskParents) {
        const RectMask2D* mask = m.get();
        if (!mask || !mask->isActiveAndEnabled()) continue;
        Rect r = mask->canvasRect();
        if (!any) {
            x0 = r.xMin();
            y0 = r.yMin();
            x1 = r.xMax();
            y1 = r.yMax();
            any = true;
        } else {
            x0 = std::max(x0, r.xMin());
            y0 = std::max(y0, r.yMin());
            x1 = std::min(x1, r.xMax());
            y1 = std::min(y1, r.yMax());
        }
    }
    if (!any) return {};
    // Boxes that merely touch count as no overlap. Spans 0 to 10 and 6 to 20 leave 6 to 10, width
    // 4. validRect stays false both here and when no mask is active.
    if (x1 <= x0 || y1 <= y0) return {};
    validRect = true;
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace engine
