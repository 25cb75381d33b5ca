// Shapes: ray, overlap and sweep tests on world-space boxes, spheres and capsules.
#include "engine/physics/detail/Shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::physics_detail {
namespace {

// Finds whether, and for rays and sweeps where, a ray, a resting box or a moving box meets a box,
// sphere or capsule. Ray and point tests against a box move into its local frame, where it is
// axis-aligned; box against box uses separating axes. A capsule is treated as a core segment with
// a radius, so the segment-to-box distance decides its overlap and also drives its sweep.
// Directions must be unit vectors for the distances to be true lengths, and the ray and sweep
// results are written only when the test returns true.
constexpr float kInf = std::numeric_limits<float>::infinity();
// Slack of the separating-axis tests, so that edges almost parallel do not make a zero axis look
// like a separating one.
constexpr float kAxisEps = 1e-6f;
// How close a conservative sweep gets before it calls the shapes touching.
constexpr float kContactEps = 1e-4f;
// Bounds the advance in SweepBoxCapsule, where a glancing approach closes the gap in ever smaller
// steps; running out of steps counts as a miss.
constexpr int kAdvanceSteps = 96;

// This is the inverse rotation only for a unit quaternion, which Obb requires.
Quaternion Conjugate(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
Vector3 ToLocal(const Obb& box, Vector3 p) { return Conjugate(box.rotation) * (p - box.center); }
Vector3 ToWorld(const Obb& box, Vector3 p) { return box.center + box.rotation * p; }
float Get(Vector3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
void Set(Vector3& v, int i, float f) { (i == 0 ? v.x : (i == 1 ? v.y : v.z)) = f; }
Vector3 Axis(const Obb& box, int i) {
    Vector3 e{i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f};
    return box.rotation * e;
}
// Needs each half size to be at least 0, since std::clamp is undefined when the lower bound
// exceeds the upper. A point inside the box comes back unchanged, which is why the distance below
// is 0 there.
Vector3 ClampLocal(Vector3 p, Vector3 h) {
    return {std::clamp(p.x, -h.x, h.x), std::clamp(p.y, -h.y, h.y), std::clamp(p.z, -h.z, h.z)};
}
float DistSqToLocalBox(Vector3 p, Vector3 h) { return (ClampLocal(p, h) - p).sqrMagnitude(); }

// Clips the local segment p + t*d, t in [0, 1], to the box; true with the entry t when it touches.
bool ClipSegmentLocal(Vector3 p, Vector3 d, Vector3 h, float& tEnter) {
    // Starting from [0, 1] confines the result to the segment, so a segment that begins inside the
    // box enters at 0. With p.x = -3, d.x = 4 and h.x = 1 the x slab leaves [0.5, 1], and the
    // entry is 0.5.
    float lo = 0.0f, hi = 1.0f;
    for (int i = 0; i < 3; ++i) {
        float pi = Get(p, i), di = Get(d, i), hi_ = Get(h, i);
        // Parallel to this pair of faces: dividing would blow up, and the segment lies either
        // between them for its whole length or not at all.
        if (std::fabs(di) < 1e-12f) {
            if (pi < -hi_ || pi > hi_) return false;
            continue;
        }
        float t1 = (-hi_ - pi) / di, t2 = (hi_ - pi) / di;
        if (t1 > t2) std::swap(t1, t2);
        lo = std::max(lo, t1);
        hi = std::min(hi, t2);
        if (lo > hi) return false;
    }
    tEnter = lo;
    return true;
}

}  // namespace

// Slab test: each axis gives the interval of travel between its two faces, and the ray is in the
// box where all three overlap. From the origin along z to a box of half size 1 at z = 10, the z
// slab gives 9 to 11, so the hit is at 9 with normal -z.
bool RayBox(Vector3 origin, Vector3 dir, const Obb& box, float maxDistance, RayResult& out) {
    Vector3 o = ToLocal(box, origin);
    // A direction is rotated but not translated. Rotation keeps its length, so the distances found
    // in the local frame hold in the world.
    Vector3 d = Conjugate(box.rotation) * dir;
    const Vector3 h = box.half;
    // The comparison includes the faces, so an origin lying exactly on the surface also counts as
    // inside and is not hit.
    if (std::fabs(o.x) <= h.x && std::fabs(o.y) <= h.y && std::fabs(o.z) <= h.z) return false;  // inside
    float tmin = -kInf, tmax = kInf;
    int axis = -1;
    float sign = 1.0f;
    for (int i = 0; i < 3; ++i) {
        float oi = Get(o, i), di = Get(d, i), hi = Get(h, i);
        if (std::fabs(di) < 1e-12f) {
            if (oi < -hi || oi > hi) return false;
            continue;
        }
        float t1 = (-hi - oi) / di, t2 = (hi - oi) / di;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            // The entry face looks back at the ray: moving towards +x enters through the -x face.
            // The axis entered last gives the normal, because only then are all slabs entered.
            sign = di > 0 ? -1.0f : 1.0f;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    // The origin is known to be outside, so a negative entry means that the box lies behind it.
    if (axis < 0 || tmin < 0 || tmin > maxDistance) return false;
    Vector3 n{};
    Set(n, axis, sign);
    out.distance = tmin;
    out.normal = box.rotation * n;
    return true;
}

// Solves t*t + 2*b*t + c = 0 for the nearer root, which relies on dir being unit. With the centre
// 10 ahead, the ray 0.6 off centre and radius 1, b = -10, c = 99.36 and disc = 0.64, so t = 10 -
// 0.8 = 9.2.
bool RaySphere(Vector3 origin, Vector3 dir, Vector3 center, float radius, float maxDistance, RayResult& out) {
    Vector3 m = origin - center;
    float c = Vector3::Dot(m, m) - radius * radius;
    if (c <= 0) return false;  // inside
    float b = Vector3::Dot(m, dir);
    // From outside, a positive b means the ray is already moving away from the centre, so both
    // roots are behind it.
    if (b > 0) return false;
    float disc = b * b - c;
    if (disc < 0) return false;
    float t = -b - std::sqrt(disc);
    // For an origin outside, the nearer root can fall below 0 only by rounding, so it is pulled
    // back to the start.
    if (t < 0) t = 0;
    if (t > maxDistance) return false;
    Vector3 n = origin + dir * t - center;
    out.distance = t;
    // At the contact n is already radius long, so dividing normalises it; a zero radius needs the
    // general form to avoid dividing by 0.
    out.normal = radius > 0 ? n / radius : n.normalized();
    return true;
}

Vector3 ClosestOnSegment(Vector3 a, Vector3 b, Vector3 p) {
    Vector3 ab = b - a;
    float l2 = Vector3::Dot(ab, ab);
    // Coincident ends make a single point; returning here avoids a division by 0.
    if (l2 <= 0) return a;
    float t = std::clamp(Vector3::Dot(p - a, ab) / l2, 0.0f, 1.0f);
    return a + ab * t;
}

// Takes the nearest entry among the side cylinder and a sphere at each end. best.distance starts
// at maxDistance and shrinks with each hit, and it is passed on as the limit, so a later part can
// only win by being nearer.
bool RayCapsule(Vector3 origin, Vector3 dir, Vector3 a, Vector3 b, float radius, float maxDistance,
                RayResult& out) {
    if ((origin - ClosestOnSegment(a, b, origin)).sqrMagnitude() <= radius * radius) return false;  // inside
    bool found = false;
    RayResult best;
    best.distance = maxDistance;
    Vector3 ab = b - a;
    float len = ab.magnitude();
    if (len > 1e-7f) {
        // The side: a cylinder about ab, entered where the axial coordinate lies between the ends.
        Vector3 n = ab / len;
        Vector3 m = origin - a;
        float md = Vector3::Dot(m, n), nd = Vector3::Dot(dir, n);
        // Removing the parts along the axis leaves a ray against a circle in the plane across it.
        // dp is then usually shorter than 1, so the quadratic keeps its leading coefficient A.
        Vector3 mp = m - n * md, dp = dir - n * nd;
        float A = Vector3::Dot(dp, dp), B = Vector3::Dot(mp, dp), C = Vector3::Dot(mp, mp) - radius * radius;
        // A ray parallel to the axis never crosses the side; it can enter only through a cap.
        if (A > 1e-12f) {
            float disc = B * B - A * C;
            if (disc >= 0) {
                float t = (-B - std::sqrt(disc)) / A;
                float s = md + t * nd;
                // An entry with s outside [0, len] lies on the endless cylinder beyond the
                // capsule's ends, where the caps decide instead.
                if (t >= 0 && t <= best.distance && s >= 0 && s <= len) {
                    found = true;
                    best.distance = t;
                    Vector3 radial = mp + dp * t;
                    best.normal = radius > 0 ? radial / radius : radial.normalized();
                }
            }
        }
    }
    // The caps (the origin is outside both, being outside the capsule).
    RayResult cap;
    if (RaySphere(origin, dir, a, radius, best.distance, cap) && (!found || cap.distance < best.distance)) {
        best = cap;
        found = true;
    }
    if (RaySphere(origin, dir, b, radius, best.distance, cap) && (!found || cap.distance < best.distance)) {
        best = cap;
        found = true;
    }
    if (found) out = best;
    return found;
}

// Two boxes are apart exactly when some axis separates their projections, and the candidates are
// the three face axes of each and the nine edge cross products. All is measured in a's frame, with
// R[i][j] the cosine between a's axis i and b's axis j. The strict comparisons make touching boxes
// overlap.
bool BoxBox(const Obb& a, const Obb& b) {
    Vector3 A[3] = {Axis(a, 0), Axis(a, 1), Axis(a, 2)};
    Vector3 B[3] = {Axis(b, 0), Axis(b, 1), Axis(b, 2)};
    float R[3][3], AbsR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            R[i][j] = Vector3::Dot(A[i], B[j]);
            AbsR[i][j] = std::fabs(R[i][j]) + kAxisEps;
        }
    }
    Vector3 tw = b.center - a.center;
    float t[3] = {Vector3::Dot(tw, A[0]), Vector3::Dot(tw, A[1]), Vector3::Dot(tw, A[2])};
    float ea[3] = {a.half.x, a.half.y, a.half.z};
    float eb[3] = {b.half.x, b.half.y, b.half.z};
    for (int i = 0; i < 3; ++i) {
        float ra = ea[i], rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
        if (std::fabs(t[i]) > ra + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j], rb = eb[j];
        if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + rb) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // The axis is A[i] x B[j], so neither a's size along i nor b's along j contributes. It
            // is left unnormalised, because both sides of the comparison scale by the same length.
            float ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
            float rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
            if (std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

Vector3 ClosestOnBox(const Obb& box, Vector3 p) { return ToWorld(box, ClampLocal(ToLocal(box, p), box.half)); }

// Compares squares to save the root; a centre inside the box has distance 0 and always overlaps.
bool BoxSphere(const Obb& box, Vector3 center, float radius) {
    return DistSqToLocalBox(ToLocal(box, center), box.half) <= radius * radius;
}

// When the segment crosses the box, both outputs are its entry point, so callers see a distance of
// 0. Otherwise the search finds the parameter of least distance.
void ClosestSegmentBox(const Obb& box, Vector3 a, Vector3 b, Vector3& onSegment, Vector3& onBox) {
    Vector3 p = ToLocal(box, a);
    Vector3 d = ToLocal(box, b) - p;
    const Vector3 h = box.half;
    float t = 0;
    if (!ClipSegmentLocal(p, d, h, t)) {
        // The squared distance to the box is convex along the segment: golden-section search.
        constexpr float kInvPhi = 0.6180339887f;
        // Each pass keeps about 0.618 of the interval and reuses one of its two samples, so it
        // costs one new distance. Forty passes narrow it to about 4e-9 of the segment.
        float lo = 0.0f, hi = 1.0f;
        float x1 = hi - kInvPhi * (hi - lo), x2 = lo + kInvPhi * (hi - lo);
        float f1 = DistSqToLocalBox(p + d * x1, h), f2 = DistSqToLocalBox(p + d * x2, h);
        for (int i = 0; i < 40; ++i) {
            if (f1 <= f2) {
                hi = x2;
                x2 = x1;
                f2 = f1;
                x1 = hi - kInvPhi * (hi - lo);
                f1 = DistSqToLocalBox(p + d * x1, h);
            } else {
                lo = x1;
                x1 = x2;
                f1 = f2;
                x2 = lo + kInvPhi * (hi - lo);
                f2 = DistSqToLocalBox(p + d * x2, h);
            }
        }
        t = 0.5f * (lo + hi);
        // The ends, where the search interval cannot quite reach.
        float ft = DistSqToLocalBox(p + d * t, h);
        if (DistSqToLocalBox(p, h) < ft) {
            t = 0;
            ft = DistSqToLocalBox(p, h);
        }
        if (DistSqToLocalBox(p + d, h) < ft) t = 1;
    }
    Vector3 s = p + d * t;
    onSegment = ToWorld(box, s);
    onBox = ToWorld(box, ClampLocal(s, h));
}

// A capsule is every point within radius of its core segment, so the nearest distance from segment
// to box settles it.
bool BoxCapsule(const Obb& box, Vector3 a, Vector3 b, float radius) {
    Vector3 s, p;
    ClosestSegmentBox(box, a, b, s, p);
    return (s - p).sqrMagnitude() <= radius * radius;
}

bool SweepBoxBox(const Obb& moving, Vector3 dir, const Obb& other, float maxDistance, SweepResult& out) {
    Vector3 A[3] = {Axis(moving, 0), Axis(moving, 1), Axis(moving, 2)};
    Vector3 B[3] = {Axis(other, 0), Axis(other, 1), Axis(other, 2)};
    Vector3 axes[15];
    int count = 0;
    for (int i = 0; i < 3; ++i) axes[count++] = A[i];
    for (int j = 0; j < 3; ++j) axes[count++] = B[j];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            Vector3 c = Vector3::Cross(A[i], B[j]);
            // Nearly parallel edges give no usable direction, and the face axes already cover that
            // case. The rest are normalised because an axis may become the contact normal.
            if (c.sqrMagnitude() > 1e-8f) axes[count++] = c.normalized();
        }
    }
    // On each axis the projections overlap during one interval of the travel; the boxes touch first
    // where the latest of those intervals begins, if it begins before the earliest one ends.
    float first = -kInf, last = kInf;
    Vector3 normal{};
    for (int k = 0; k < count; ++k) {
        Vector3 L = axes[k];
        float ra = moving.half.x * std::fabs(Vector3::Dot(A[0], L)) + moving.half.y * std::fabs(Vector3::Dot(A[1], L)) +
                   moving.half.z * std::fabs(Vector3::Dot(A[2], L));
        float rb = other.half.x * std::fabs(Vector3::Dot(B[0], L)) + other.half.y * std::fabs(Vector3::Dot(B[1], L)) +
                   other.half.z * std::fabs(Vector3::Dot(B[2], L));
        float r = ra + rb;
        float s = Vector3::Dot(other.center - moving.center, L);
        float v = Vector3::Dot(dir, L);
        // No motion along this axis, so its overlap never changes: either it separates the boxes
        // for the whole sweep or it sets no limit.
        if (std::fabs(v) < 1e-9f) {
            if (std::fabs(s) > r) return false;  // never meet on this axis
            continue;
        }
        // With centres 10 apart, r = 1.5 and v = 1, the projections overlap from 8.5 to 11.5 of
        // the travel.
        float t1 = (s - r) / v, t2 = (s + r) / v;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > first) {
            first = t1;
            // The sign is chosen against the motion, so the normal points out of the box that is
            // hit.
            normal = v > 0 ? -L : L;
        }
        last = std::min(last, t2);
        if (first > last) return false;
    }
    // Also rejects boxes that just touch at the start (first is 0) and a zero direction, where
    // first is still minus infinity.
    if (!(first > 0) || first > maxDistance) return false;  // overlapping at the start, or too far
    Obb at = moving;
    at.center = moving.center + dir * first;
    // The moving box's corner deepest towards the other, pulled onto the other's surface.
    Vector3 corner = at.center;
    float h[3] = {at.half.x, at.half.y, at.half.z};
    // The normal points from the other box back to the moving one, so each axis steps against it.
    // When faces meet flat, the dot products of 0 still pick one side, and the reported point is a
    // corner of the contact, not its middle.
    for (int i = 0; i < 3; ++i) corner -= A[i] * (h[i] * (Vector3::Dot(A[i], normal) >= 0 ? 1.0f : -1.0f));
    out.distance = first;
    out.normal = normal;
    out.point = ClosestOnBox(other, corner);
    return true;
}

bool SweepBoxCapsule(const Obb& moving, Vector3 dir, Vector3 a, Vector3 b, float radius, float bound,
                     float maxDistance, SweepResult& out) {
    // Where the bounding spheres meet and part: nothing can touch outside that stretch.
    Vector3 mid = (a + b) * 0.5f;
    // bound must hold the whole capsule about the midpoint of its ends; if it is too small, real
    // contacts fall outside the stretch searched.
    float reach = moving.half.magnitude() + bound;
    Vector3 m = moving.center - mid;
    float bq = Vector3::Dot(m, dir), cq = Vector3::Dot(m, m) - reach * reach;
    float disc = bq * bq - cq;
    if (disc < 0) return false;
    float root = std::sqrt(disc);
    float t0 = -bq - root, t1 = -bq + root;
    if (t1 < 0) return false;
    float end = std::min(t1, maxDistance);

    Obb at = moving;
    Vector3 s, p;
    // Besides returning the distance between surfaces, this moves at and leaves the nearest points
    // in s and p. The hit below reads s and p, so they must come from the latest call at the final
    // t.
    auto gap = [&](float t) {
        at.center = moving.center + dir * t;
        ClosestSegmentBox(at, a, b, s, p);
        return (s - p).magnitude() - radius;
    };
    if (gap(0) <= 0) return false;  // overlapping at the start
    // Conservative advancement: the box moves one unit per unit of travel, so the gap never closes
    // faster than the travel and a step of the gap cannot jump past the contact.
    float t = std::max(0.0f, t0);
    for (int i = 0; i < kAdvanceSteps; ++i) {
        if (t > end) return false;
        float g = gap(t);
        if (g <= kContactEps) {
            Vector3 n = p - s;
            // The two points can all but coincide when the radius is about 0, leaving no direction
            // to normalise; the reversed sweep direction stands in.
            n = n.sqrMagnitude() > 1e-12f ? n.normalized() : -dir;
            out.distance = t;
            out.normal = n;
            out.point = s + n * radius;
            return true;
        }
        t += g;
    }
    return false;
}

}  // namespace engine::physics_detail
