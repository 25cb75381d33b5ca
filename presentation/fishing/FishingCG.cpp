// FishingCG: the overlay stack's order, the queue of early cameras and the node's registration.
#include "presentation/fishing/FishingCG.h"

#include <algorithm>

#include "engine/physics/LayerMask.h"

namespace angler {

namespace {
using CameraRef = FishingCG::CameraRef;

// State shared by every FishingCG through S(). The queue holds cameras that could not go straight
// into a stack, and the manager is the one component whose stack and priorities AddNode,
// RemoveNode and PushDirty2Stack work on.
struct Statics {
    std::vector<std::pair<CameraRef, CameraPriorityOrder>> dirty;
    engine::Ref<FishingCG> manager;
};
Statics& S() {
    // Built on the first call, so no caller can reach the queue before it exists, whatever the
    // order of static initialisation.
    static Statics s;
    return s;
}

// The position of a name is the numeric value of its CameraPriority, because ParseCameraPriority
// casts the index. "Third" stands at index 3 and gives CameraPriority::Third, so this list and the
// enum have to change together.
constexpr std::string_view kPriorityNames[] = {"None",  "First", "Second",  "Third",  "Fourth", "Fifth",
                                               "Sixth", "Seventh", "Eighth", "Ninth", "Tenth"};

// Picks which number becomes the order value. With orderValue 7 and index 3, a Static camera gets
// 7 and a Dynamic one gets 3.
CameraPriorityOrder Entry(CameraPriority priority, CameraOrder order, int32_t orderValue, int32_t index) {
    return {priority, order, order == CameraOrder::Dynamic ? index : orderValue};
}
}  // namespace

// The match is exact, case included, and "None" counts as a valid name. On failure `out` is left
// as it was.
bool ParseCameraPriority(std::string_view name, CameraPriority& out) {
    for (size_t i = 0; i < std::size(kPriorityNames); ++i) {
        if (kPriorityNames[i] == name) {
            out = static_cast<CameraPriority>(i);
            return true;
        }
    }
    return false;
}

engine::Ref<FishingCG> FishingCG::cgManager() { return S().manager; }

const std::vector<std::pair<CameraRef, CameraPriorityOrder>>& FishingCG::DirtyCameras() { return S().dirty; }

void FishingCG::ResetStatics() {
    S().dirty.clear();
    S().manager = {};
}

// Null covers two cases: CameraData is unset or gone, or the camera offers no stack. Callers treat
// both as "cannot add now".
std::vector<CameraRef>* FishingCG::Stack() const {
    engine::Camera* c = CameraData.get();
    return c ? c->cameraStack() : nullptr;
}

// Taking over as manager does not touch the queue. Cameras that were waiting go into the stack at
// this component's next Update.
void FishingCG::Awake() {
    if (!CameraData) CameraData = GetComponent<engine::Camera>();
    S().manager = engine::Ref<FishingCG>(this);  // a later one replaces an earlier one
}

void FishingCG::Update() { PushDirty2Stack(); }

void FishingCG::OnDestroy() {
    // Only the current manager takes the queue with it: an older one going must not empty the
    // queue of the one that replaced it.
    if (S().manager.get() != this) return;
    S().dirty.clear();
    S().manager = {};
}

// Unlike Awake, this takes the manager's place only when it is free, so calling it repeatedly from
// the editor never displaces a living manager.
void FishingCG::AwakeEditor() {
    if (!CameraData) CameraData = GetComponent<engine::Camera>();
    if (!S().manager) S().manager = engine::Ref<FishingCG>(this);
}

void FishingCG::Add2Dict(const CameraRef& camera, CameraPriority priority, CameraOrder order, int32_t orderValue,
                         int32_t index) {
    CameraPriorities[camera] = Entry(priority, order, orderValue, index);
}

// The cameras sorted are those of this component's stack, but their keys come from the current
// manager's CameraPriorities. Keys compare by priority, then by order value: First/5, Second/0,
// First/2 becomes First/2, First/5, Second/0.
void FishingCG::Sort() {
    std::vector<CameraRef>* stack = Stack();
    if (!stack) return;
    FishingCG* manager = S().manager.get();
    auto key = [manager](const CameraRef& c) -> std::pair<int32_t, int32_t> {
        if (manager) {
            auto it = manager->CameraPriorities.find(c);
            if (it != manager->CameraPriorities.end())
                return {static_cast<int32_t>(it->second.Priority), it->second.OrderValue};
        }
        // A camera without an entry ranks as priority None with order value 0, so it goes before
        // any camera of priority First or higher.
        return {0, 0};
    };
    std::sort(stack->begin(), stack->end(), [&](const CameraRef& a, const CameraRef& b) { return key(a) < key(b); });
}

// There are three outcomes: queued when the manager or its stack is absent, only given an entry
// when already stacked, or appended and sorted.
void FishingCG::AddNode(const CameraRef& camera, CameraPriority priority, CameraOrder order, int32_t orderValue) {
    if (!camera) return;
    FishingCG* manager = S().manager.get();
    std::vector<CameraRef>* stack = manager ? manager->Stack() : nullptr;
    if (!stack) {
        // The configured value also goes in as the index. For a Dynamic camera it is merely a
        // placeholder, which PushDirty2Stack overwrites with the camera's place in its walk.
        AddDirtyCamera(camera, priority, order, orderValue, orderValue);
        return;
    }
    RemoveDirtyCamera(camera);  // in the stack now: no longer waiting
    auto at = std::find(stack->begin(), stack->end(), camera);
    if (at != stack->end()) {
        // An existing entry is kept as it is, even when the arguments differ. A stacked camera
        // without one gets it here: a Dynamic camera found at position 2 receives order value 2.
        if (!manager->CameraPriorities.contains(camera))
            manager->Add2Dict(camera, priority, order, orderValue, static_cast<int32_t>(at - stack->begin()));
        return;  // already in place: not re-sorted
    }
    // The size is read before the append, so it equals the position the camera is about to take:
    // with three cameras stacked, a Dynamic one gets 3. The entry must exist before Sort, or the
    // camera would rank as None.
    manager->Add2Dict(camera, priority, order, orderValue, static_cast<int32_t>(stack->size()));
    stack->push_back(camera);
    manager->Sort();
}

void FishingCG::RemoveNode(const CameraRef& camera) {
    if (!camera) return;
    // Out of the queue in every case: a camera queued before the manager came and disabled before
    // the manager's first frame must not be pushed into the stack afterwards.
    RemoveDirtyCamera(camera);
    FishingCG* manager = S().manager.get();
    if (!manager || !manager->CameraData) return;
    std::vector<CameraRef>* stack = manager->Stack();
    if (!stack || stack->empty()) return;
    auto at = std::find(stack->begin(), stack->end(), camera);
    if (at == stack->end()) return;
    // The entry goes first, while `camera` is certain to be intact: it is a reference and might
    // name the very stack element erased next. Taking one element out leaves the others in their
    // sorted order, so no Sort is needed.
    manager->CameraPriorities.erase(camera);
    stack->erase(at);
}

void FishingCG::AddDirtyCamera(const CameraRef& camera, CameraPriority priority, CameraOrder order,
                               int32_t orderValue, int32_t index) {
    auto& dirty = S().dirty;
    const CameraPriorityOrder entry = Entry(priority, order, orderValue, index);
    // A replaced entry keeps its old place in the queue, which matters because the walk in
    // PushDirty2Stack turns places into Dynamic order values.
    for (auto& [c, e] : dirty) {
        if (c == camera) {
            e = entry;  // one place per camera: the newer entry wins
            return;
        }
    }
    dirty.emplace_back(camera, entry);
}

void FishingCG::RemoveDirtyCamera(const CameraRef& camera) {
    std::erase_if(S().dirty, [&](const auto& p) { return p.first == camera; });
}

void FishingCG::PushDirty2Stack() {
    auto& dirty = S().dirty;
    if (dirty.empty()) return;
    FishingCG* manager = S().manager.get();
    // Returning here leaves the queue whole, so a manager whose camera or stack comes later still
    // finds every waiting camera.
    if (!manager || !manager->CameraData) return;
    std::vector<CameraRef>* stack = manager->Stack();
    if (!stack) return;
    // Counts the living cameras handled in this walk, Static ones included, and starts at 0
    // whatever the stack already holds. For a queue of a Static camera, one that is gone and a
    // Dynamic one, the Dynamic camera gets 1.
    int32_t count = 0;
    for (auto& [camera, queued] : dirty) {
        if (!camera) continue;  // gone while it waited
        // A camera already in the stack is not added twice, but its entry below is still replaced
        // by the queued one.
        if (std::find(stack->begin(), stack->end(), camera) == stack->end()) stack->push_back(camera);
        CameraPriorityOrder entry = queued;
        if (entry.Order == CameraOrder::Dynamic) entry.OrderValue = count;
        manager->CameraPriorities[camera] = entry;
        ++count;
    }
    dirty.clear();
    // The stack that was appended to is the manager's; sort that one.
    manager->Sort();
}

// ---- FishingCGNode ----

void FishingCGNode::Reset() {
    // A priority set by hand is never overwritten; only None is filled in from the layer name. On
    // a layer called "Third" the node becomes CameraPriority::Third.
    if (Priority != CameraPriority::None) return;
    engine::GameObject* go = gameObject().get();
    if (!go) return;
    CameraPriority p;
    if (ParseCameraPriority(engine::LayerMask::LayerToName(go->layer()), p)) Priority = p;
}

void FishingCGNode::OnMessage(engine::Message message) {
    if (message == engine::Message::Reset) Reset();
}

void FishingCGNode::Awake() {
    if (!CameraData) CameraData = GetComponent<engine::Camera>();
}

// Relies on CameraData having been assigned or found by Awake. Without a camera the node registers
// nothing, and OnDisable then has nothing to undo.
void FishingCGNode::OnEnable() {
    if (CameraData) AddCamera();
}

void FishingCGNode::OnDisable() {
    if (CameraData) RemoveCamera();
}

void FishingCGNode::AddCamera() {
    if (CameraData) FishingCG::AddNode(CameraData, Priority, Order, OrderValue);
}

void FishingCGNode::RemoveCamera() {
    if (CameraData) FishingCG::RemoveNode(CameraData);
}

void FishingCGNode::EditorAddCamera() {
    if (!CameraData) CameraData = GetComponent<engine::Camera>();
    // The main camera's FishingCG is offered as manager before AddNode runs, so the camera can go
    // directly into a stack instead of the queue.
    if (engine::Camera* main = engine::Camera::main().get()) {
        if (auto cg = main->GetComponent<FishingCG>()) cg->AwakeEditor();
    }
    FishingCG::AddNode(CameraData, Priority, Order, OrderValue);
}

}  // namespace angler
