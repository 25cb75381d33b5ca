// Physics: the world of registered colliders, the query loops with their filters, and the raised
// contacts.
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/LayerMask.h"
#include "engine/physics/detail/Shapes.h"

namespace engine {

namespace pd = physics_detail;

struct PhysicsWorldAccess {
    static int32_t& Slot(ShapeCollider& c) { return c.slot_; }
};

namespace {

// One registered collider. The raw pointers are valid while the collider is registered (it leaves
// in OnDisable, before its object can go); `ref` is checked anyway, so a collider that vanished
// without OnDisable is skipped and swept out instead of read.
struct Entry {
    ShapeCollider* collider;
    Ref<Collider> ref;
    GameObject* gameObject;
    Transform* transform;
};

std::vector<Entry>& World() {
    static std::vector<Entry> world;
    return world;
}

void RemoveAt(size_t i) {
    auto& w = World();
    if (i + 1 != w.size()) {
        w[i] = w.back();
        if (w[i].ref.get()) PhysicsWorldAccess::Slot(*w[i].collider) = static_cast<int32_t>(i);
    }
    w.pop_back();
}

// Entries whose collider went without leaving (no allocation: swap and pop).
void SweepDead() {
    auto& w = World();
    for (size_t i = w.size(); i-- > 0;) {
        if (!w[i].ref.get()) RemoveAt(i);
    }
}

bool HitsTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::Collide ||
           (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}

Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Where a collider is now: its world centre, the world rotation, the absolute lossy scale. A root
// transform (the common case) reads its local values without walking a chain.
struct Pose {
    Vector3 center;
    Vector3 scale;
};

Pose PoseOf(const Entry& e) {
    const Transform& t = *e.transform;
    const ShapeCollider& c = *e.collider;
    if (!t.parent().get()) {
        const Vector3 scale = t.localScale();
        const bool offset = c.center.x != 0 || c.center.y != 0 || c.center.z != 0;
        return {offset ? t.localPosition() + t.localRotation() * Vector3::Scale(scale, c.center) : t.localPosition(),
                Abs(scale)};
    }
    return {t.TransformPoint(c.center), Abs(t.lossyScale())};
}

Quaternion RotationOf(const Transform& t) { return t.parent().get() ? t.rotation() : t.localRotation(); }

// The radius about the centre that holds the whole shape (no rotation needed).
float BoundOf(const ShapeCollider& c, Vector3 scale) {
    switch (c.shape()) {
        case ColliderShape::Box: {
            // The sum of the half sizes: a little looser than the half diagonal, and no square root
            // in the loop that every collider passes through.
            const Vector3 h = Vector3::Scale(Abs(static_cast<const BoxCollider&>(c).size), scale) * 0.5f;
            return h.x + h.y + h.z;
        }
        case ColliderShape::Sphere:
            return std::fabs(static_cast<const SphereCollider&>(c).radius) * std::max({scale.x, scale.y, scale.z});
        case ColliderShape::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            const int axis = std::clamp(cap.direction, 0, 2);
            const float along = axis == 0 ? scale.x : (axis == 1 ? scale.y : scale.z);
            const float across = axis == 0 ? std::max(scale.y, scale.z)
                                           : (axis == 1 ? std::max(scale.x, scale.z) : std::max(scale.x, scale.y));
            return std::max(std::fabs(cap.height) * along * 0.5f, std::fabs(cap.radius) * across);
        }
    }
    return 0;
}

// The rest of the world shape, for the colliders the bounding test let through.
void CompleteShape(const Entry& e, const Pose& pose, pd::WorldShape& s) {
    const ShapeCollider& c = *e.collider;
    const Vector3 scale = pose.scale;
    s.kind = static_cast<uint8_t>(c.shape());
    s.box.center = pose.center;
    s.box.rotation = RotationOf(*e.transform);
    switch (c.shape()) {
        case ColliderShape::Box: {
            const auto& box = static_cast<const BoxCollider&>(c);
            s.box.half = Vector3::Scale(Abs(box.size), scale) * 0.5f;
            break;
        }
        case ColliderShape::Sphere: {
            const auto& sphere = static_cast<const SphereCollider&>(c);
            s.radius = std::fabs(sphere.radius) * std::max({scale.x, scale.y, scale.z});
            s.box.half = {};
            s.a = s.b = s.box.center;
            break;
        }
        case ColliderShape::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            const int axis = std::clamp(cap.direction, 0, 2);
            const float across = axis == 0 ? std::max(scale.y, scale.z)
                                           : (axis == 1 ? std::max(scale.x, scale.z) : std::max(scale.x, scale.y));
            s.radius = std::fabs(cap.radius) * across;
            Vector3 local{axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f};
            Vector3 dir = s.box.rotation * local;
            const float core = s.bound - s.radius;
            s.a = s.box.center - dir * core;
            s.b = s.box.center + dir * core;
            s.box.half = {};
            break;
        }
    }
}

// For every live collider that passes the mask and the trigger rule: keep(centre, bound) decides
// from the bounding sphere alone whether the exact test is worth it; f(entry, shape) then runs on
// the full world shape and returns false to stop the walk.
template <class Keep, class F>
void ForEachCandidate(int32_t layerMask, QueryTriggerInteraction query, Keep&& keep, F&& f) {
    auto& w = World();
    const bool triggers = HitsTriggers(query);
    bool dead = false;
    pd::WorldShape shape;
    const size_t n = w.size();
    for (size_t i = 0; i < n; ++i) {
        const Entry& e = w[i];
        if (!e.ref.get()) {
            dead = true;
            continue;
        }
        if (!LayerMask::Contains(layerMask, e.gameObject->layer())) continue;
        if (e.collider->isTrigger && !triggers) continue;
        const Pose pose = PoseOf(e);
        const float bound = BoundOf(*e.collider, pose.scale);
        if (!keep(pose.center, bound)) continue;
        shape.bound = bound;
        CompleteShape(e, pose, shape);
        if (!f(e, shape)) break;
    }
    if (dead) SweepDead();
}

// The candidate `test` hits first: `best` shrinks to each nearer hit (tests may cut off at it) and
// `found` keeps that hit; null when nothing was hit.
template <class Keep, class Result, class Test>
const Entry* Nearest(int32_t layerMask, QueryTriggerInteraction query, Keep&& keep, float& best, Result& found,
                     Test&& test) {
    const Entry* nearest = nullptr;
    ForEachCandidate(layerMask, query, keep, [&](const Entry& e, const pd::WorldShape& s) {
        Result r;
        if (test(s, r) && (!nearest || r.distance < best)) {
            best = r.distance;
            found = r;
            nearest = &e;
        }
        return true;
    });
    return nearest;
}

}  // namespace

bool Physics::queriesHitTriggers = true;

Ref<Transform> RaycastHit::transform() const {
    Collider* c = collider.get();
    return c ? c->transform() : Ref<Transform>{};
}

void ShapeCollider::OnEnable() {
    if (slot_ >= 0) return;
    GameObject* go = gameObject().get();
    Transform* t = go ? go->transform().get() : nullptr;
    if (!t) return;
    auto& w = World();
    slot_ = static_cast<int32_t>(w.size());
    w.push_back({this, Ref<Collider>(this), go, t});
}

void ShapeCollider::OnDisable() {
    if (slot_ < 0) return;
    auto& w = World();
    const auto i = static_cast<size_t>(slot_);
    slot_ = -1;
    if (i < w.size() && w[i].collider == this) RemoveAt(i);
}

bool Physics::Raycast(const Ray& ray, RaycastHit* hit, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction query) {
    const Vector3 dir = ray.direction.normalized();
    if (dir.sqrMagnitude() == 0 || !(maxDistance >= 0)) return false;
    const Vector3 o = ray.origin;
    float best = maxDistance;
    pd::RayResult found;
    // Bounding sphere first: off the line, behind the origin, or beyond the nearest hit so far.
    auto keep = [&](Vector3 c, float bound) {
        Vector3 m = c - o;
        float along = Vector3::Dot(m, dir);
        float off2 = Vector3::Dot(m, m) - along * along;
        return !(off2 > bound * bound || along + bound < 0 || along - bound > best);
    };
    const Entry* nearest = Nearest(layerMask, query, keep, best, found, [&](const pd::WorldShape& s, pd::RayResult& r) {
        switch (static_cast<ColliderShape>(s.kind)) {
            case ColliderShape::Box: return pd::RayBox(o, dir, s.box, best, r);
            case ColliderShape::Sphere: return pd::RaySphere(o, dir, s.box.center, s.radius, best, r);
            case ColliderShape::Capsule: return pd::RayCapsule(o, dir, s.a, s.b, s.radius, best, r);
        }
        return false;
    });
    if (!nearest) return false;
    if (hit) {
        hit->collider = nearest->ref;
        hit->distance = found.distance;
        hit->point = o + dir * found.distance;
        hit->normal = found.normal;
    }
    return true;
}

bool Physics::Linecast(Vector3 start, Vector3 end, RaycastHit* hit, int32_t layerMask, QueryTriggerInteraction query) {
    const Vector3 d = end - start;
    const float length = d.magnitude();
    if (!(length > 0)) return false;
    return Raycast(Ray{start, d}, hit, length, layerMask, query);
}

bool Physics::BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction, RaycastHit* hit, Quaternion orientation,
                      float maxDistance, int32_t layerMask, QueryTriggerInteraction query) {
    const Vector3 dir = direction.normalized();
    if (dir.sqrMagnitude() == 0 || !(maxDistance >= 0)) return false;
    const pd::Obb box{center, orientation.normalized(), Abs(halfExtents)};
    const float reach = box.half.magnitude();
    float best = maxDistance;
    pd::SweepResult found;
    auto keep = [&](Vector3 c, float bound) {
        Vector3 m = c - center;
        float along = Vector3::Dot(m, dir);
        float r = bound + reach;
        float off2 = Vector3::Dot(m, m) - along * along;
        return !(off2 > r * r || along + r < 0 || along - r > best);
    };
    const Entry* nearest = Nearest(layerMask, query, keep, best, found, [&](const pd::WorldShape& s, pd::SweepResult& sr) {
        if (static_cast<ColliderShape>(s.kind) == ColliderShape::Box) return pd::SweepBoxBox(box, dir, s.box, best, sr);
        return pd::SweepBoxCapsule(box, dir, s.a, s.b, s.radius, s.bound, best, sr);
    });
    if (!nearest) return false;
    if (hit) {
        hit->collider = nearest->ref;
        hit->distance = found.distance;
        hit->point = found.point;
        hit->normal = found.normal;
    }
    return true;
}

int Physics::OverlapBoxNonAlloc(Vector3 center, Vector3 halfExtents, std::span<Ref<Collider>> results,
                                Quaternion orientation, int32_t layerMask, QueryTriggerInteraction query) {
    if (results.empty()) return 0;
    const pd::Obb box{center, orientation.normalized(), Abs(halfExtents)};
    const float reach = box.half.magnitude();
    size_t count = 0;
    auto keep = [&](Vector3 c, float bound) {
        float r = bound + reach;
        return (c - center).sqrMagnitude() <= r * r;
    };
    ForEachCandidate(layerMask, query, keep, [&](const Entry& e, const pd::WorldShape& s) {
        bool ok = false;
        switch (static_cast<ColliderShape>(s.kind)) {
            case ColliderShape::Box: ok = pd::BoxBox(box, s.box); break;
            case ColliderShape::Sphere: ok = pd::BoxSphere(box, s.box.center, s.radius); break;
            case ColliderShape::Capsule: ok = pd::BoxCapsule(box, s.a, s.b, s.radius); break;
        }
        if (ok) results[count++] = e.ref;
        return count < results.size();
    });
    return static_cast<int>(count);
}

namespace {
// The three event raisers of one contact kind, one per phase.
template <class Payload>
struct PhaseRaisers {
    void (*enter)(const Ref<GameObject>&, const Payload&);
    void (*stay)(const Ref<GameObject>&, const Payload&);
    void (*exit)(const Ref<GameObject>&, const Payload&);
};

// Tells both sides of a contact, `ga` first, each with what it met.
template <class Payload>
void RaiseBoth(ContactPhase phase, const PhaseRaisers<Payload>& raisers, const Ref<GameObject>& ga, const Payload& toA,
               const Ref<GameObject>& gb, const Payload& toB) {
    void (*raise)(const Ref<GameObject>&, const Payload&) = nullptr;
    switch (phase) {
        case ContactPhase::Enter: raise = raisers.enter; break;
        case ContactPhase::Stay: raise = raisers.stay; break;
        case ContactPhase::Exit: raise = raisers.exit; break;
    }
    if (!raise) return;
    raise(ga, toA);
    raise(gb, toB);
}
}  // namespace

void Physics::ReportCollision(ContactPhase phase, const Ref<Collider>& a, const Ref<Collider>& b,
                              std::span<const ContactPoint> contacts, Vector3 relativeVelocity, Vector3 impulse) {
    Collider* ca = a.get();
    Collider* cb = b.get();
    if (!ca || !cb) return;
    Ref<GameObject> ga = ca->gameObject(), gb = cb->gameObject();
    Collision toA{b, gb, relativeVelocity, impulse, {contacts.begin(), contacts.end()}};
    Collision toB{a, ga, -relativeVelocity, impulse, {contacts.begin(), contacts.end()}};
    for (auto& p : toB.contacts) p.normal = -p.normal;
    RaiseBoth(phase, {&Events::RaiseCollisionEnter, &Events::RaiseCollisionStay, &Events::RaiseCollisionExit}, ga,
              toA, gb, toB);
}

void Physics::ReportTrigger(ContactPhase phase, const Ref<Collider>& a, const Ref<Collider>& b) {
    Collider* ca = a.get();
    Collider* cb = b.get();
    if (!ca || !cb) return;
    Ref<GameObject> ga = ca->gameObject(), gb = cb->gameObject();
    RaiseBoth(phase, {&Events::RaiseTriggerEnter, &Events::RaiseTriggerStay, &Events::RaiseTriggerExit}, ga, b, gb,
              a);
}

int Physics::ColliderCount() {
    SweepDead();
    return static_cast<int>(World().size());
}

void Physics::ResetSettings() { queriesHitTriggers = true; }

}  // namespace engine
