// Physics: the 3D query layer over the colliders of engine/physics/Colliders.h: ray cast, line
// cast, box cast, and a box overlap that fills the caller's buffer without allocating; layer masks
// and the trigger rule; and the entry points through which tests and game code raise collision
// and trigger contacts (there is no simulation to find them).
//
// Queries look at every registered collider with its world shape computed from its transform at
// the time of the call (no stale poses: a script may move an object and cast at once). Casts find
// the nearest hit along the direction (normalised; a zero direction hits nothing); a collider that
// already holds the ray's origin, or overlaps the cast box where it starts, is not hit, as the
// engine's casts do. Colliders pass when their layer is in `layerMask` and, for triggers, when
// the trigger rule lets them: QueryTriggerInteraction UseGlobal (0) follows queriesHitTriggers
// (default true), Ignore (1) skips triggers, Collide (2) hits them.
// Accuracy: rays and box-against-box casts are exact; box casts against spheres and capsules
// advance conservatively to within 1e-4 of contact.
// Cost: linear in the number of colliders, with a bounding-sphere rejection before each exact test
// (the walk reads each collider's object and transform, so it runs at memory speed: about 20 ns a
// collider); no query allocates. There is no sync step and no broad phase to keep up to date.
// Main thread only. Does not: rigid bodies, joints, mesh colliders, 2D physics, the *All forms.
#pragma once

#include <cstdint>
#include <limits>
#include <span>

#include "engine/core/Events.h"
#include "engine/core/Math.h"
#include "engine/physics/Colliders.h"

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction;
    Vector3 GetPoint(float distance) const { return origin + direction.normalized() * distance; }
};

// The nearest hit of a cast: the collider, the point on its surface, the surface normal there
// (pointing out of the collider, against the cast) and the distance travelled along the direction.
struct RaycastHit {
    Ref<Collider> collider;
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
    Ref<Transform> transform() const;
};

enum class QueryTriggerInteraction : uint8_t { UseGlobal = 0, Ignore = 1, Collide = 2 };

enum class ContactPhase : uint8_t { Enter, Stay, Exit };

class Physics {
public:
    static constexpr int kIgnoreRaycastLayer = 2;
    static constexpr int32_t kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);  // -5
    static constexpr int32_t kAllLayers = -1;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // Whether UseGlobal queries hit triggers.
    static bool queriesHitTriggers;

    // `hit` may be null. A negative maxDistance hits nothing.
    static bool Raycast(const Ray& ray, RaycastHit* hit, float maxDistance = kInfinity,
                        int32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    // The ray from start towards end, as long as the two are apart.
    static bool Linecast(Vector3 start, Vector3 end, RaycastHit* hit, int32_t layerMask = kDefaultRaycastLayers,
                         QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    // Sweeps the oriented box (centre, half sizes, rotation) along direction.
    static bool BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction, RaycastHit* hit,
                        Quaternion orientation = Quaternion::identity(), float maxDistance = kInfinity,
                        int32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    // Writes the colliders touching or inside the oriented box into results[0 .. count) and
    // returns count (at most results.size(); the rest of the buffer is left as it was). Colliders
    // come in the physics world's order. Never allocates.
    static int OverlapBoxNonAlloc(Vector3 center, Vector3 halfExtents, std::span<Ref<Collider>> results,
                                  Quaternion orientation = Quaternion::identity(), int32_t layerMask = kAllLayers,
                                  QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);

    // Raise a contact between two colliders on both objects, as the simulation would: each object
    // receives the record naming the other (engine/core/Events.h rules). Collision contacts are given
    // as seen from `a` (normals pointing to a); b receives them with the normals turned round and
    // the relative velocity negated. A dead collider on either side raises nothing.
    static void ReportCollision(ContactPhase phase, const Ref<Collider>& a, const Ref<Collider>& b,
                                std::span<const ContactPoint> contacts = {}, Vector3 relativeVelocity = {},
                                Vector3 impulse = {});
    static void ReportTrigger(ContactPhase phase, const Ref<Collider>& a, const Ref<Collider>& b);

    // Colliders in the world now (tests, diagnostics).
    static int ColliderCount();
    // queriesHitTriggers back to true (tests). The world itself empties as objects go.
    static void ResetSettings();
};

}  // namespace engine
