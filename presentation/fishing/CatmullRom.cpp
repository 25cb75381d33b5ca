// The drawing sampler of the path tool.
#include "presentation/fishing/CatmullRom.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/log/Log.h"

namespace angler {

using engine::Vector3;

std::vector<Vector3> CatmullRom::PathControlPointGenerator(std::span<const Vector3> path) {
    std::vector<Vector3> out;
    if (path.empty()) return out;
    out.reserve(path.size() + 2);
    out.push_back(path.front());
    out.insert(out.end(), path.begin(), path.end());
    out.push_back(path.back());
    return out;
}

Vector3 CatmullRom::Interp(std::span<const Vector3> pts, float t) {
    if (pts.size() < 4) return pts.empty() ? Vector3{} : pts[std::min<size_t>(1, pts.size() - 1)];
    const int sections = int(pts.size()) - 3;
    const int c = std::min(int(std::floor(t * float(sections))), sections - 1);
    const int cur = std::max(c, 0);
    const float u = t * float(sections) - float(cur);
    const Vector3& a = pts[size_t(cur)];
    const Vector3& b = pts[size_t(cur) + 1];
    const Vector3& cc = pts[size_t(cur) + 2];
    const Vector3& d = pts[size_t(cur) + 3];
    return ((-a + b * 3.0f - cc * 3.0f + d) * (u * u * u) + (a * 2.0f - b * 5.0f + cc * 4.0f - d) * (u * u) +
            (-a + cc) * u + b * 2.0f) *
           0.5f;
}

std::vector<Vector3> CatmullRom::GetWayPoints(std::span<const Vector3> points, int amountRadio) {
    std::vector<Vector3> samples;
    if (points.size() < 2) {
        Log::Info("points is empty!");
        return samples;
    }
    if (amountRadio < 1) return samples;  // a zero step count would divide by zero
    const std::vector<Vector3> pts = PathControlPointGenerator(points);
    const int m = amountRadio * int(points.size() - 1);
    samples.reserve(size_t(m) + 1);
    for (int i = 0; i <= m; ++i) samples.push_back(Interp(pts, float(i) / float(m)));
    return samples;
}

// List k (toward waypoint k) takes the samples from its start on while each lies strictly closer to
// waypoint k than the one before; the first that does not ends the list and starts the next one.
// A taken sample joins only when it lies more than 0.2 from the last one that joined (the first is
// compared with a point far off the play area). When the samples run out first, the next list
// starts over at the same sample.
std::vector<std::vector<Vector3>>& CatmullRom::SplitWayPoints(std::span<const Vector3> wayPoints, int amountRadio) {
    Nodes.clear();
    if (wayPoints.empty() || amountRadio == 0 || wayPoints.size() < 2) return Nodes;
    const std::vector<Vector3> samples = GetWayPoints(wayPoints, amountRadio);
    if (samples.empty()) return Nodes;
    size_t start = 0;
    for (size_t k = 1; k < wayPoints.size(); ++k) {
        std::vector<Vector3> list;
        Vector3 lastJoined(-1.0f, -11.0f, -1111.0f);
        float previous = std::numeric_limits<float>::max();
        size_t next = start;
        bool ended = false;
        for (size_t i = start; i < samples.size(); ++i) {
            const float d = Vector3::Distance(samples[i], wayPoints[k]);
            if (!(d < previous)) {
                next = i;
                ended = true;
                break;
            }
            previous = d;
            if (Vector3::Distance(samples[i], lastJoined) > 0.2f) {
                list.push_back(samples[i]);
                lastJoined = samples[i];
            }
        }
        start = ended ? next : start;
        Nodes.push_back(std::move(list));
    }
    return Nodes;
}

}  // namespace angler
