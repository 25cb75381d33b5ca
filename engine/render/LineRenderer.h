// LineRenderer: a polyline through a list of points with a width at each end, the scene side of the
// engine's line renderer (lasers, lightning). The points are kept as given, in world space unless
// useWorldSpace is off (then in the object's local space); the widths and colours are plain values
// the drawing side reads. A Renderer: materials and sorting as every renderer has them; enabling is
// the component's own flag.
// Main thread only. Headless: nothing is drawn here; does not simplify, smooth or bake a mesh.
#pragma once

#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Renderer.h"

namespace engine {

class LineRenderer : public Renderer {
public:
    bool useWorldSpace = true;
    bool loop = false;
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    Color startColor = Color::white();
    Color endColor = Color::white();

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Grows with points at the origin or cuts the tail; a negative count is taken as 0.
    void SetPositionCount(int count);
    // Out-of-range indices are ignored on write and read as the origin.
    void SetPosition(int index, Vector3 position);
    Vector3 GetPosition(int index) const;
    // Replaces the first points.size() points (the count stays; extra points are ignored), as the
    // engine's bulk setter does: callers set positionCount first.
    void SetPositions(std::span<const Vector3> points);
    const std::vector<Vector3>& positions() const { return positions_; }

private:
    std::vector<Vector3> positions_;
};

}  // namespace engine
