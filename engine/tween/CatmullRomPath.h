// CatmullRomPath: the curve behind path tweens. A uniform Catmull-Rom spline through the given
// points, measured by a chord-length table (`resolution` straight sub-steps per segment), so that a
// point can be found by distance along the curve and a tween can move at constant speed.
// Does not animate anything (the path tween does) and keeps no reference to a transform.
//
// End-point rule: the control point before the first point is the first point reflected through
// the second (2*p0 - p1), and likewise after the last point (2*pn - pn-1). The curve therefore
// leaves the first point along the first chord and reaches the last point along the last chord.
// The curve passes exactly through every point: t = 0 of a segment and t = 1 of any segment return
// the stored points bit for bit, and so does PointAtDistance at each waypoint's table distance.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class CatmullRomPath {
public:
    static constexpr int kDefaultResolution = 10;

    CatmullRomPath() = default;
    explicit CatmullRomPath(std::span<const Vector3> points, int resolution = kDefaultResolution) {
        Build(points, resolution);
    }

    // Replaces the points and rebuilds the table. A resolution below 1 counts as 1.
    void Build(std::span<const Vector3> points, int resolution = kDefaultResolution);

    const std::vector<Vector3>& Points() const { return points_; }
    size_t WaypointCount() const { return points_.size(); }
    int Resolution() const { return resolution_; }
    float Length() const { return table_.empty() ? 0.0f : table_.back(); }

    // Distance along the curve (chord table) at waypoint i; 0 for an index outside the path.
    float WaypointDistance(size_t i) const;
    // The last waypoint whose distance is at most `distance` (0 on an empty path).
    size_t WaypointAtDistance(float distance) const;

    // The point `distance` along the curve (clamped to the curve), linear in the curve parameter
    // between table entries.
    Vector3 PointAtDistance(float distance) const {
        size_t hint = 0;
        return PointAtDistance(distance, hint);
    }
    // Same, starting the table search at `hint` (a sub-step index, updated): callers that move
    // along the curve frame by frame mostly stay in the same or the next sub-step.
    Vector3 PointAtDistance(float distance, size_t& hint) const;
    Vector3 PointAtFraction(float fraction) const { return PointAtDistance(fraction * Length()); }
    // The raw curve: segment `segment` (from point segment to segment+1) at parameter t in [0, 1].
    Vector3 PointOnSegment(size_t segment, float t) const;

private:
    std::vector<Vector3> points_;
    int resolution_ = kDefaultResolution;
    std::vector<float> table_;  // cumulative length at every sub-step boundary: segments*resolution + 1
};

}  // namespace engine
