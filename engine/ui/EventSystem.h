// EventSystem: the interface's pointer events, headless: the records (PointerEventData,
// BaseEventData, RaycastResult), the handler interfaces a component implements to receive pointer
// down, up, click and submit, ExecuteEvents to run a handler kind on an object (or on the nearest
// ancestor that handles it), and the event system itself with its raycast of every hit.
//
// Raycast. Every GraphicRaycaster (on a canvas) tests the Graphics below its canvas that are active,
// enabled and raycast targets: a graphic is hit when the pointer position lies inside its
// RectTransform's world rectangle (edges included). Headless, positions are taken in the root
// canvas's world x and y, as for an overlay canvas at the origin with scale 1: cameras and screen
// size are not consulted. RaycastAll gathers the hits of every active raycaster and orders them
// front first: the higher canvas sorting order first, then the later-drawn graphic first (depth:
// the order of a depth-first walk of the canvas, children after their parent).
// Execution. ExecuteEvents::Execute<H> calls the handler on every component of the object that
// implements H and is active and enabled, in component order, each guarded (an exception is
// logged, the next runs); it answers whether any handled it. ExecuteHierarchy and GetEventHandler
// walk up from the object to the first object that has such a handler.
// EventSystem::current() is the event system enabled last that is still enabled (null when none).
// Main thread only. Does not: read input devices, track drags, hover or selection, navigate.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Graphic;
class GraphicRaycaster;

struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<GraphicRaycaster> module;
    float distance = 0;
    int index = 0;         // position in the list it was returned in
    int depth = 0;         // drawing order inside its canvas
    int sortingOrder = 0;  // of the canvas
    Vector2 screenPosition;
    bool isValid() const { return static_cast<bool>(gameObject); }
};

class BaseEventData {
public:
    virtual ~BaseEventData() = default;
    bool used() const { return used_; }
    void Use() { used_ = true; }
    void Reset() { used_ = false; }
    Ref<GameObject> selectedObject;

private:
    bool used_ = false;
};

class PointerEventData : public BaseEventData {
public:
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };
    int pointerId = -1;
    InputButton button = InputButton::Left;
    Vector2 position;
    Vector2 pressPosition;
    Vector2 delta;
    int clickCount = 0;
    float clickTime = 0;
    bool eligibleForClick = false;
    Ref<GameObject> pointerEnter;
    Ref<GameObject> pointerPress;
    Ref<GameObject> rawPointerPress;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class ISubmitHandler {
public:
    virtual ~ISubmitHandler() = default;
    virtual void OnSubmit(BaseEventData& eventData) = 0;
};

namespace ui_detail {
// Runs `call` on each active, enabled component of `go` that is an H (guarded); answers whether any.
bool ExecuteOn(GameObject* go, const std::function<bool(Component&)>& tryCall, const char* what);
}

class ExecuteEvents {
public:
    template <class H, class D>
    using EventFunction = void (*)(H& handler, D& eventData);

    static void pointerDownHandler(IPointerDownHandler& h, PointerEventData& d) { h.OnPointerDown(d); }
    static void pointerUpHandler(IPointerUpHandler& h, PointerEventData& d) { h.OnPointerUp(d); }
    static void pointerClickHandler(IPointerClickHandler& h, PointerEventData& d) { h.OnPointerClick(d); }
    static void submitHandler(ISubmitHandler& h, BaseEventData& d) { h.OnSubmit(d); }

    template <class H, class D>
    static bool Execute(const Ref<GameObject>& target, D& eventData, EventFunction<H, D> fn) {
        return ui_detail::ExecuteOn(
            target.get(),
            [&](Component& c) {
                H* h = dynamic_cast<H*>(&c);
                if (!h) return false;
                fn(*h, eventData);
                return true;
            },
            "[EventSystem] handler");
    }

    template <class H>
    static bool CanHandleEvent(const GameObject& go) {
        for (const auto& c : go.components()) {
            Component* p = c.get();
            if (p && p->isActiveAndEnabled() && dynamic_cast<H*>(p)) return true;
        }
        return false;
    }

    // The object itself or its nearest ancestor with an active, enabled H; null when none.
    template <class H>
    static Ref<GameObject> GetEventHandler(const Ref<GameObject>& root) {
        for (GameObject* go = root.get(); go;) {
            if (CanHandleEvent<H>(*go)) return Ref<GameObject>(go);
            Transform* t = go->transform().get();
            Transform* p = t ? t->parent().get() : nullptr;
            go = p ? p->gameObject().get() : nullptr;
        }
        return {};
    }

    // Executes on GetEventHandler<H>(root); answers the object that handled it (null when none).
    template <class H, class D>
    static Ref<GameObject> ExecuteHierarchy(const Ref<GameObject>& root, D& eventData, EventFunction<H, D> fn) {
        Ref<GameObject> handler = GetEventHandler<H>(root);
        if (handler) Execute<H, D>(handler, eventData, fn);
        return handler;
    }
};

// On a canvas: answers the hits among that canvas's graphics.
class GraphicRaycaster : public Component {
public:
    bool ignoreReversedGraphics = true;
    void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList);
    void Awake() override;
};

class EventSystem : public Component {
public:
    static Ref<EventSystem> current();

    // Clears `raycastResults` and fills it with every hit, front first.
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& raycastResults);

    // A whole click at `position`: down on the front hit's handler, then up and, when the up lands
    // on the object that took the down, click. Answers the object that took the click (null: none).
    // For tests and the headless player, which have no input module.
    Ref<GameObject> Click(Vector2 position);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
