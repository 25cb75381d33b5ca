// CatmullRom: the path tool's sampler of the curve through a path's waypoints, for drawing. It
// repeats the end points as outer control points, samples the uniform Catmull-Rom spline at
// evenly spaced parameters (not by length), and splits the samples into one list per segment.
// The path tween's own curve (engine/tween/CatmullRomPath.h) differs at the ends (reflected, not
// repeated, control points) and is measured by length; the drawing only has to look right.
// Main thread only, like the tool. Does not: measure lengths, time anything, or draw.
#pragma once

#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace angler {

class CatmullRom {
public:
    // The lists of the last SplitWayPoints, one per segment.
    std::vector<std::vector<engine::Vector3>> Nodes;

    // n + 2 points: the path with its first point repeated in front and its last at the end.
    static std::vector<engine::Vector3> PathControlPointGenerator(std::span<const engine::Vector3> path);
    // The uniform spline through pts[1 .. n-2] at t in [0, 1] over the whole run of sections.
    // Fewer than four points: the second point (or the only one; the origin for none).
    static engine::Vector3 Interp(std::span<const engine::Vector3> pts, float t);
    // amountRadio * (n - 1) + 1 samples from the first point to the last; fewer than two points
    // logs "points is empty!" and gives none (as does an amountRadio below 1).
    static std::vector<engine::Vector3> GetWayPoints(std::span<const engine::Vector3> points, int amountRadio);
    // Splits the samples into n - 1 lists (see the .cpp for the rule) and returns Nodes.
    std::vector<std::vector<engine::Vector3>>& SplitWayPoints(std::span<const engine::Vector3> wayPoints,
                                                               int amountRadio);
};

}  // namespace angler
