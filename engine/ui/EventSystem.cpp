/*
 * Finds which graphics lie under a position and runs a whole click on the front one. Enabling an
 * event system appends it to a shared list and disabling removes it, so the back of that list is
 * the current one. A click first gathers hits from the active raycasters, each of which walks the
 * tree of its own canvas, and sorts them. It then sends down, up and click through the
 * ExecuteEvents templates, which end in the guarded component loop here.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <string>

#include "engine/core/Guard.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace ui_detail {

// The flag is set only when tryCall returns, so a handler that throws counts as not having handled
// the event, while the components after it still run.
bool ExecuteOn(GameObject* go, const std::function<bool(Component&)>& tryCall, const char* what) {
    if (!go || !go->activeInHierarchy()) return false;
    std::vector<Ref<Component>> components = go->components();  // a handler may add or remove some
    bool handled = false;
    for (const auto& ref : components) {
        Component* c = ref.get();
        // Tested inside the loop because an earlier handler may have destroyed or disabled a
        // component that is still in the copied list.
        if (!c || !c->isActiveAndEnabled()) continue;
        bool took = false;
        Guarded(what, [&] { took = tryCall(*c); });
        handled |= took;
    }
    return handled;
}

}  // namespace ui_detail

namespace {

// Kept in order of enabling.
std::vector<Ref<EventSystem>>& Enabled() {
    static std::vector<Ref<EventSystem>> systems;
    return systems;
}

// Tests the upright box around the four corners and ignores z. A unit square turned by 45 degrees
// is therefore hit anywhere in a box about 1.41 wide.
bool Contains(const RectTransform& rt, Vector2 p) {
    auto corners = rt.GetWorldCorners();
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vector3& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}

// Depth-first over the canvas's own graphics (a nested canvas answers for its own).
void Collect(Transform* t, const Canvas* canvas, int& depth, const PointerEventData& data, GraphicRaycaster* module,
             std::vector<RaycastResult>& out) {
    GameObject* go = t->gameObject().get();
    if (!go || !go->activeInHierarchy()) return;
    // Ends the walk for the whole subtree. The canvas the walk started from has to be let through,
    // hence the comparison.
    if (auto nested = go->GetComponent<Canvas>(); nested && nested.get() != canvas) return;
    for (const auto& g : go->GetComponents<Graphic>()) {
        Graphic* graphic = g.get();
        if (!graphic) continue;
        // Counted before the filters, so a graphic that is disabled or not a raycast target still
        // uses up a number: with the middle one of three disabled, the others keep 0 and 2.
        int d = depth++;
        if (!graphic->isActiveAndEnabled() || !graphic->raycastTarget()) continue;
        auto rt = go->GetComponent<RectTransform>();
        if (!rt || !Contains(*rt, data.position)) continue;
        RaycastResult r;
        r.gameObject = Ref<GameObject>(go);
        r.module = Ref<GraphicRaycaster>(module);
        r.depth = d;
        r.sortingOrder = canvas->sortingOrder();
        r.screenPosition = data.position;
        out.push_back(r);
    }
    for (const auto& child : t->children()) {
        if (Transform* c = child.get()) Collect(c, canvas, depth, data, module, out);
    }
}

}  // namespace

void GraphicRaycaster::Awake() {
    if (GameObject* go = gameObject().get()) RectTransform::Require(*go);
}

void GraphicRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) {
    Ref<Canvas> canvas = GetComponent<Canvas>();
    Transform* t = transform().get();
    if (!canvas || !t) return;
    int depth = 0;
    Collect(t, canvas.get(), depth, eventData, this, resultAppendList);
}

Ref<EventSystem> EventSystem::current() {
    auto& list = Enabled();
    // Destroyed systems are dropped first, so that back() is a live one.
    std::erase_if(list, [](const Ref<EventSystem>& e) { return !e; });
    return list.empty() ? Ref<EventSystem>{} : list.back();
}

void EventSystem::OnEnable() { Enabled().push_back(Ref<EventSystem>(this)); }

void EventSystem::OnDisable() {
    auto& list = Enabled();
    std::erase_if(list, [this](const Ref<EventSystem>& e) { return !e || e.get() == this; });
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& raycastResults) {
    raycastResults.clear();
    for (const auto& r : Object::FindObjectsOfType<GraphicRaycaster>()) {
        GraphicRaycaster* raycaster = r.get();
        if (raycaster && raycaster->isActiveAndEnabled()) raycaster->Raycast(eventData, raycastResults);
    }
    // The sort is stable, so hits equal in both keys, which can come from different canvases, stay
    // in the order they were gathered. As (order, depth), the hits (0,2), (1,0), (0,5) become
    // (1,0), (0,5), (0,2).
    std::stable_sort(raycastResults.begin(), raycastResults.end(), [](const RaycastResult& a, const RaycastResult& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        return a.depth > b.depth;
    });
    // Numbered after sorting, so index 0 is the front hit.
    for (size_t i = 0; i < raycastResults.size(); ++i) raycastResults[i].index = static_cast<int>(i);
}

Ref<GameObject> EventSystem::Click(Vector2 position) {
    PointerEventData data;
    data.pointerId = 0;
    data.position = position;
    data.pressPosition = position;
    std::vector<RaycastResult> hits;
    RaycastAll(data, hits);
    if (hits.empty()) return {};
    data.pointerCurrentRaycast = hits[0];
    data.pointerPressRaycast = hits[0];
    Ref<GameObject> hit = hits[0].gameObject;
    data.pointerEnter = hit;
    data.rawPointerPress = hit;
    data.eligibleForClick = true;
    Ref<GameObject> pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler, PointerEventData>(
        hit, data, &ExecuteEvents::pointerDownHandler);
    // Looked up after the down handlers have run, so a change they make to the components is taken
    // into account.
    Ref<GameObject> clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    // With no down handler in the hierarchy, the click handler's object counts as pressed and also
    // gets the up.
    if (!pressed) pressed = clickHandler;
    data.pointerPress = pressed;
    data.clickCount = 1;
    if (pressed) ExecuteEvents::Execute<IPointerUpHandler, PointerEventData>(pressed, data, &ExecuteEvents::pointerUpHandler);
    // If a child takes the down and only its parent handles clicks, the two differ and no click is
    // sent. Handlers get the event data by reference, so one may also clear eligibleForClick to
    // stop the click.
    if (pressed && pressed == clickHandler && data.eligibleForClick) {
        ExecuteEvents::Execute<IPointerClickHandler, PointerEventData>(pressed, data, &ExecuteEvents::pointerClickHandler);
        return pressed;
    }
    return {};
}

}  // namespace engine
