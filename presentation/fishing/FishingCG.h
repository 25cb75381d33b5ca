// FishingCG and FishingCGNode: the overlay-camera order of the game's base camera. FishingCG sits
// on the base camera and keeps its overlay stack sorted by a priority and an order value per
// camera (lower priority first, i.e. further back; at equal priority the lower order value; ties in
// no fixed order). FishingCGNode sits on each overlay camera and registers it while enabled: into
// the current manager's stack, or, while there is no manager, into a static queue that the
// manager's next frame appends in queue order (Dynamic cameras then take their place in that walk
// as their order value). A Dynamic camera added to a running manager takes the stack's length on
// arrival; a Static one its configured value.
// The newest FishingCG is the manager. Destroying the manager empties the queue and leaves no
// manager; destroying an older one changes nothing. Queued cameras that are gone when the queue is
// walked are skipped; a camera has at most one place in the queue (queuing it again replaces its
// entry) and at most one entry in the manager's CameraPriorities (adding again replaces it).
// Removing a camera takes it out of the stack without re-sorting, and out of the queue.
// Main thread only; the static queue and manager are not locked. Does not: draw, or order base
// cameras among themselves.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Events.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"

namespace angler {

enum class CameraPriority : int32_t {
    None = 0,
    First = 1,
    Second = 2,
    Third = 3,
    Fourth = 4,
    Fifth = 5,
    Sixth = 6,
    Seventh = 7,
    Eighth = 8,
    Ninth = 9,
    Tenth = 10,
};
// The member named `name` ("Third"); false when no member has that name.
bool ParseCameraPriority(std::string_view name, CameraPriority& out);

enum class CameraOrder : int32_t { Static = 0, Dynamic = 1 };

struct CameraPriorityOrder {
    CameraPriority Priority = CameraPriority::None;
    CameraOrder Order = CameraOrder::Dynamic;
    int32_t OrderValue = 0;
};

class FishingCG : public engine::Component {
public:
    using CameraRef = engine::Ref<engine::Camera>;

    // The base camera whose overlay stack this component orders.
    CameraRef CameraData;
    std::unordered_map<CameraRef, CameraPriorityOrder> CameraPriorities;

    static void AddNode(const CameraRef& camera, CameraPriority priority, CameraOrder order, int32_t orderValue);
    static void RemoveNode(const CameraRef& camera);
    void Add2Dict(const CameraRef& camera, CameraPriority priority, CameraOrder order, int32_t orderValue,
                  int32_t index);
    void Sort();
    void AwakeEditor();

    static engine::Ref<FishingCG> cgManager();
    // The queue of cameras waiting for a manager, in queue order.
    static const std::vector<std::pair<CameraRef, CameraPriorityOrder>>& DirtyCameras();
    static void AddDirtyCamera(const CameraRef& camera, CameraPriority priority, CameraOrder order,
                               int32_t orderValue, int32_t index);
    static void RemoveDirtyCamera(const CameraRef& camera);
    void PushDirty2Stack();
    // The queue and the manager back to none (tests).
    static void ResetStatics();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The stack of CameraData, null when there is none.
    std::vector<CameraRef>* Stack() const;
};

class FishingCGNode : public engine::Component, public engine::EventReceiver {
public:
    FishingCG::CameraRef CameraData;
    CameraPriority Priority = CameraPriority::None;
    CameraOrder Order = CameraOrder::Dynamic;
    int32_t OrderValue = 0;

    void AddCamera();
    void RemoveCamera();
    void EditorAddCamera();
    // What adding the component in the editor (or resetting it) does: a None priority becomes the
    // priority named like the object's layer, when one is.
    void Reset();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnMessage(engine::Message message) override;
};

}  // namespace angler
