// ColliderCollision: a scene component that forwards the engine's 3D collision and trigger
// callbacks of its object to script callbacks, one slot per callback: OnCollEnter / OnCollStay /
// OnCollExit take a callback of the collision record, OnTrigEnter / OnTrigStay / OnTrigExit one of
// the other collider. Setting a slot replaces what it held (an empty callback empties it); each
// engine callback calls its slot once, or nothing when the slot is empty.
// Main thread only (the engine's contact delivery, engine/core/Events.h). Does not: filter by
// layer or collider, queue, or hold more than one callback per slot.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Events.h"
#include "engine/core/Object.h"

namespace angler {

class ColliderCollision : public engine::Component, public engine::EventReceiver {
public:
    // Scripts receive the record as a shared copy (the engine's record lives only for the call).
    using CollisionDelegate = std::function<void(std::shared_ptr<engine::Collision>)>;
    using TriggerDelegate = std::function<void(engine::Ref<engine::Collider>)>;

    void OnCollEnter(CollisionDelegate d) { collEnterDelegate = std::move(d); }
    void OnCollStay(CollisionDelegate d) { collStayDelegate = std::move(d); }
    void OnCollExit(CollisionDelegate d) { collExitDelegate = std::move(d); }
    void OnTrigEnter(TriggerDelegate d) { trigEnterDelegate = std::move(d); }
    void OnTrigStay(TriggerDelegate d) { trigStayDelegate = std::move(d); }
    void OnTrigExit(TriggerDelegate d) { trigExitDelegate = std::move(d); }

    void OnCollisionEnter(const engine::Collision& c) override { Forward(collEnterDelegate, c); }
    void OnCollisionStay(const engine::Collision& c) override { Forward(collStayDelegate, c); }
    void OnCollisionExit(const engine::Collision& c) override { Forward(collExitDelegate, c); }
    void OnTriggerEnter(const engine::Ref<engine::Collider>& other) override { Forward(trigEnterDelegate, other); }
    void OnTriggerStay(const engine::Ref<engine::Collider>& other) override { Forward(trigStayDelegate, other); }
    void OnTriggerExit(const engine::Ref<engine::Collider>& other) override { Forward(trigExitDelegate, other); }

    CollisionDelegate collEnterDelegate, collStayDelegate, collExitDelegate;
    TriggerDelegate trigEnterDelegate, trigStayDelegate, trigExitDelegate;

private:
    // A copy of the slot runs, so a callback that replaces its own slot finishes as it began.
    static void Forward(const CollisionDelegate& slot, const engine::Collision& c) {
        if (!slot) return;
        CollisionDelegate run = slot;
        run(std::make_shared<engine::Collision>(c));
    }
    static void Forward(const TriggerDelegate& slot, const engine::Ref<engine::Collider>& other) {
        if (!slot) return;
        TriggerDelegate run = slot;
        run(other);
    }
};

}  // namespace angler
