// RectTransform: the 2D layout of an interface object: anchors (min, max) as fractions of the
// parent's rectangle, a pivot as a fraction of its own, the anchored position (pivot relative to
// the anchor reference point) and the size delta (size beyond the anchors' span), with the derived
// offsets, rectangle and corners.
//
// How it relates to Transform: Transform stays the one placement of every object (it is final, and
// tweens, parenting and world positions all go through it). A RectTransform is a companion
// component on the same object that holds only the layout values (anchors, pivot, size delta);
// the anchored position is not stored but read from and written to the Transform's local x and y,
// so moving the Transform moves the layout and the other way round. A parent without a
// RectTransform counts as a zero-size rectangle at its origin. Changing a rectangle (size, anchors,
// pivot, offsets) keeps the anchored position of this object and of every RectTransform below it,
// as a layout would, by moving their Transforms, and tells each rectangle whose size changed
// (RectTransformDimensionsReceiver).
// Main thread only, like every component.
// Does not: run layout groups, fit content, size a canvas to the screen, or replace the object's
// Transform (GetComponent<Transform> still answers the Transform).
#pragma once

#include <array>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

// A component that also derives from this hears when its object's rectangle changes size.
class RectTransformDimensionsReceiver {
public:
    virtual ~RectTransformDimensionsReceiver() = default;
    virtual void OnRectTransformDimensionsChange() = 0;
};

class RectTransform final : public Component {
public:
    RectTransform() = default;
    RectTransform(const RectTransform& other) = default;

    // The object's RectTransform, added when it has none.
    static Ref<RectTransform> Require(GameObject& go);

    Vector2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vector2 v);
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vector2 v);
    Vector2 pivot() const { return pivot_; }
    void SetPivot(Vector2 v);
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vector2 v);
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 v);
    // Lower-left and upper-right corners relative to the anchors.
    Vector2 offsetMin() const;
    void SetOffsetMin(Vector2 v);
    Vector2 offsetMax() const;
    void SetOffsetMax(Vector2 v);

    // The rectangle in the object's local space (the pivot at the origin).
    Rect rect() const;
    // Corners in the order lower-left, upper-left, upper-right, lower-right; local: in the
    // object's own space (z 0); world: through its Transform.
    std::array<Vector3, 4> GetLocalCorners() const;
    std::array<Vector3, 4> GetWorldCorners() const;

    // Tells the active, enabled RectTransformDimensionsReceivers of this object (each guarded) that
    // the rectangle's size changed; the setters above call it for every rectangle whose size they
    // change (this one and any below it).
    void NotifyDimensionsChanged();

private:
    // The parent's rectangle (zero without a parent RectTransform).
    Rect ParentRect() const;
    // The point the anchored position is measured from, in the parent's space.
    Vector2 AnchorReference() const;
    // Runs `change` while keeping the anchored positions of this object and everything below it.
    template <class F>
    void KeepAnchoredPositions(F change);

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
};

}  // namespace engine
