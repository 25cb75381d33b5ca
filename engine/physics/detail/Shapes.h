// Shapes: the world-space forms of the collider shapes and the exact tests the queries run on them
// (ray against box, sphere and capsule; oriented box against the three; a box swept against the
// three). Pure functions on values: any thread. Used by engine/physics/Physics.cpp and its tests.
// Does not: know about colliders, layers or triggers.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace engine::physics_detail {

struct Obb {
    Vector3 center;
    Quaternion rotation;  // unit
    Vector3 half;         // half sizes along the box's own axes, each >= 0
};

struct WorldShape {
    uint8_t kind = 0;  // ColliderShape
    Obb box;           // Box: the box; Sphere and Capsule: centre and rotation only
    float radius = 0;  // Sphere, Capsule
    Vector3 a, b;      // Capsule: the ends of its core segment
    float bound = 0;   // radius of a sphere about box.center holding the whole shape
};

// The nearest entry of a ray (unit direction) into a shape, from outside; false when the ray
// misses, starts inside or enters beyond maxDistance.
struct RayResult {
    float distance = 0;
    Vector3 normal;
};
bool RayBox(Vector3 origin, Vector3 dir, const Obb& box, float maxDistance, RayResult& out);
bool RaySphere(Vector3 origin, Vector3 dir, Vector3 center, float radius, float maxDistance, RayResult& out);
bool RayCapsule(Vector3 origin, Vector3 dir, Vector3 a, Vector3 b, float radius, float maxDistance, RayResult& out);

// Overlap (touching counts).
bool BoxBox(const Obb& a, const Obb& b);
bool BoxSphere(const Obb& box, Vector3 center, float radius);
bool BoxCapsule(const Obb& box, Vector3 a, Vector3 b, float radius);

// The point of the box nearest p (p itself when inside).
Vector3 ClosestOnBox(const Obb& box, Vector3 p);
// The point of segment ab nearest the box and the box's point nearest it.
void ClosestSegmentBox(const Obb& box, Vector3 a, Vector3 b, Vector3& onSegment, Vector3& onBox);
Vector3 ClosestOnSegment(Vector3 a, Vector3 b, Vector3 p);

// Box `moving` swept along the unit direction dir; the first contact at a distance in
// (0, maxDistance] with the other shape, which must not overlap the box where it starts.
struct SweepResult {
    float distance = 0;
    Vector3 point;
    Vector3 normal;
};
bool SweepBoxBox(const Obb& moving, Vector3 dir, const Obb& other, float maxDistance, SweepResult& out);
// The sphere is a capsule whose ends meet.
bool SweepBoxCapsule(const Obb& moving, Vector3 dir, Vector3 a, Vector3 b, float radius, float bound,
                     float maxDistance, SweepResult& out);

}  // namespace engine::physics_detail
