// Colliders: the 3D collider shapes the physics queries see (engine/physics/Physics.h): box,
// sphere and capsule, each with a centre in the object's local space. A collider takes part in the
// queries while it is enabled on an object active in the hierarchy (it joins the physics world in
// OnEnable and leaves it in OnDisable); its layer is its object's layer, its trigger flag is
// Collider::isTrigger. The world shape follows the object's transform at each query (position,
// rotation, and the absolute lossy scale: a sphere takes the largest axis, a capsule's radius the
// larger of its two cross axes).
// Main thread only. Does not: simulate (no rigid bodies, no contact generation: contacts are
// raised by hand, Physics::ReportCollision / ReportTrigger), mesh or terrain shapes, shear.
// A subclass that overrides OnEnable or OnDisable must call the base, or it leaves the queries.
#pragma once

#include <cstdint>

#include "engine/core/Events.h"
#include "engine/core/Math.h"

namespace engine {

enum class ColliderShape : uint8_t { Box, Sphere, Capsule };

// What the three shapes share: the kind, the local centre and the place in the physics world.
class ShapeCollider : public Collider {
public:
    ShapeCollider(const ShapeCollider& other)
        : Collider(other), center(other.center), shape_(other.shape_) {}
    ColliderShape shape() const { return shape_; }

    Vector3 center{};

protected:
    explicit ShapeCollider(ColliderShape shape) : shape_(shape) {}
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct PhysicsWorldAccess;
    ColliderShape shape_;
    int32_t slot_ = -1;  // index in the physics world while registered; copies start unregistered
};

class BoxCollider : public ShapeCollider {
public:
    BoxCollider() : ShapeCollider(ColliderShape::Box) {}
    Vector3 size{1, 1, 1};  // full edge lengths in local space
};

class SphereCollider : public ShapeCollider {
public:
    SphereCollider() : ShapeCollider(ColliderShape::Sphere) {}
    float radius = 0.5f;
};

class CapsuleCollider : public ShapeCollider {
public:
    CapsuleCollider() : ShapeCollider(ColliderShape::Capsule) {}
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included (never less than the diameter)
    int direction = 1;    // axis of the capsule: 0 x, 1 y, 2 z
};

}  // namespace engine
