// Catmull-Rom evaluation and the chord-length table.
#include "engine/tween/CatmullRomPath.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

float Distance(const Vector3& a, const Vector3& b) {
    double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

float CatmullRom(float p0, float p1, float p2, float p3, float t) {
    float t2 = t * t;
    float t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

}  // namespace

void CatmullRomPath::Build(std::span<const Vector3> points, int resolution) {
    points_.assign(points.begin(), points.end());
    resolution_ = std::max(1, resolution);
    table_.clear();
    if (points_.empty()) return;
    size_t segments = points_.size() - 1;
    table_.reserve(segments * resolution_ + 1);
    // Accumulated in double, so that long paths of short steps keep their tail.
    double total = 0.0;
    table_.push_back(0.0f);
    for (size_t s = 0; s < segments; ++s) {
        Vector3 prev = points_[s];
        for (int j = 1; j <= resolution_; ++j) {
            Vector3 next = (j == resolution_) ? points_[s + 1] : PointOnSegment(s, float(j) / float(resolution_));
            total += Distance(prev, next);
            table_.push_back(static_cast<float>(total));
            prev = next;
        }
    }
}

float CatmullRomPath::WaypointDistance(size_t i) const {
    if (i >= points_.size()) return 0.0f;
    return table_[i * resolution_];
}

size_t CatmullRomPath::WaypointAtDistance(float distance) const {
    if (points_.empty()) return 0;
    // Waypoint i sits at table_[i * resolution_]; find the last one not beyond `distance`.
    size_t lo = 0, hi = points_.size() - 1;
    while (lo < hi) {
        size_t mid = (lo + hi + 1) / 2;
        if (table_[mid * resolution_] <= distance)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

Vector3 CatmullRomPath::PointOnSegment(size_t segment, float t) const {
    if (points_.empty()) return Vector3{};
    size_t n = points_.size();
    if (n == 1) return points_[0];
    if (segment >= n - 1) return points_[n - 1];
    if (t <= 0.0f) return points_[segment];
    if (t >= 1.0f) return points_[segment + 1];
    const Vector3& p1 = points_[segment];
    const Vector3& p2 = points_[segment + 1];
    Vector3 p0 = segment > 0 ? points_[segment - 1] : p1 * 2.0f - p2;
    Vector3 p3 = segment + 2 < n ? points_[segment + 2] : p2 * 2.0f - p1;
    return Vector3(CatmullRom(p0.x, p1.x, p2.x, p3.x, t), CatmullRom(p0.y, p1.y, p2.y, p3.y, t),
                   CatmullRom(p0.z, p1.z, p2.z, p3.z, t));
}

Vector3 CatmullRomPath::PointAtDistance(float distance, size_t& hint) const {
    if (points_.empty()) return Vector3{};
    if (points_.size() == 1 || !(distance > 0.0f)) return points_[0];
    if (distance >= table_.back()) return points_.back();
    // The sub-step k with table_[k] <= distance < table_[k+1]; an exact table entry starts its
    // sub-step, so a waypoint's own distance returns the waypoint.
    const size_t last = table_.size() - 2;
    size_t k = hint;
    if (k > last || !(table_[k] <= distance)) {
        k = size_t(std::upper_bound(table_.begin(), table_.end(), distance) - table_.begin()) - 1;
    } else if (!(distance < table_[k + 1])) {
        if (k + 1 <= last && distance < table_[k + 2])
            ++k;
        else
            k = size_t(std::upper_bound(table_.begin() + k, table_.end(), distance) - table_.begin()) - 1;
    }
    if (k > last) k = last;
    hint = k;
    float a = table_[k], b = table_[k + 1];
    float local = b > a ? (distance - a) / (b - a) : 0.0f;
    size_t segment = k / resolution_;
    int step = int(k % resolution_);
    float t = (float(step) + local) / float(resolution_);
    return PointOnSegment(segment, t);
}

}  // namespace engine
