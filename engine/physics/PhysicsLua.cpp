// PhysicsLua: registration of the collider classes, the hit record and the layer names.
#include "engine/physics/PhysicsLua.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/physics/LayerMask.h"

namespace engine::lua {

// Binds colliders, ray hits, contact reports and layer lookups into the given registry, so that
// scripts work on the engine's own objects. Collider settings are bound as member pointers, hit
// values through getters that return copies, and the contact and mask functions through small
// lambdas that turn script arguments into engine types before calling Physics or LayerMask.
void RegisterPhysicsLua(Registry& r) {
    r.Class<Collider>("Collider").Field("isTrigger", &Collider::isTrigger);
    r.Class<ShapeCollider>("ShapeCollider").Base<Collider>().Field("center", &ShapeCollider::center);
    r.Class<BoxCollider>("BoxCollider").Base<ShapeCollider>().ComponentType().Field("size", &BoxCollider::size);
    r.Class<SphereCollider>("SphereCollider")
        .Base<ShapeCollider>()
        .ComponentType()
        .Field("radius", &SphereCollider::radius);
    r.Class<CapsuleCollider>("CapsuleCollider")
        .Base<ShapeCollider>()
        .ComponentType()
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
    r.Class<RaycastHit>("RaycastHit")
        .InstanceProperty("collider", [](const RaycastHit& h) { return h.collider; })
        .InstanceProperty("transform", [](const RaycastHit& h) { return h.transform(); })
        .InstanceProperty("point", [](const RaycastHit& h) { return h.point; })
        .InstanceProperty("normal", [](const RaycastHit& h) { return h.normal; })
        .InstanceProperty("distance", [](const RaycastHit& h) { return h.distance; });
    // Contacts raised by game code (phase 0 enter, 1 stay, 2 exit), and the global trigger rule.
    auto phase = [](int p) { return p == 1 ? ContactPhase::Stay : (p == 2 ? ContactPhase::Exit : ContactPhase::Enter); };
    // The phase lambda maps 1 to Stay, 2 to Exit and everything else to Enter, so a script passing
    // 7 or -1 raises an Enter contact and gets no error.
    r.Class<Physics>("Physics")
        .Variable("queriesHitTriggers", &Physics::queriesHitTriggers)
        .Function("ReportTrigger",
                  [phase](int p, Collider* a, Collider* b) { Physics::ReportTrigger(phase(p), Ref<Collider>(a), Ref<Collider>(b)); })
        .Function("ReportCollision", [phase](int p, Collider* a, Collider* b) {
            // The defaults fill in the rest: a collision raised from a script carries no contact
            // points and zero velocity and impulse.
            Physics::ReportCollision(phase(p), Ref<Collider>(a), Ref<Collider>(b));
        });
    r.Class<LayerMask>("LayerMask")
        .Function("NameToLayer", [](std::string_view name) { return LayerMask::NameToLayer(name); })
        .Function("LayerToName", [](int layer) { return LayerMask::LayerToName(layer); })
        .Function("GetMask", [](std::vector<std::string> names) {
            uint32_t mask = 0;
            for (const auto& n : names) {
                int layer = LayerMask::NameToLayer(n);
                // An unknown name gives -1 and must be skipped, as a shift by a negative count is
                // undefined. Layers 0 and 9 together give 1 | 512 = 513.
                if (layer >= 0) mask |= 1u << layer;
            }
            // The mask is built unsigned so that layer 31 can be shifted in; with that bit set the
            // result scripts see is negative.
            return static_cast<int32_t>(mask);
        });
}

}  // namespace engine::lua
