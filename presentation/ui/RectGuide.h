// RectGuide: the tutorial spotlight overlay. It sets the hole of its image's material ("_Center",
// "_Silder") and moves its centre marker there, hands pointer down, up and click on itself to one
// script callback each (a new one replaces the old; an event without one is ignored), and gives the
// scripts the two tools that pass an event on through the hole: every raycast hit under a pointer
// (GetRaycastResults) and running a handler kind on any object (ExEvents: 1 down, 2 up, 3 submit,
// 4 click; any other kind does nothing).
// The callbacks get a copy of the event data (a shared record, so a script can keep it and hand it
// back to ExEvents).
// Main thread only (interface callbacks). Does not: block or filter events itself.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"

namespace engine {
class Material;
}

namespace angler {

using PointerHandler = std::function<void(const std::shared_ptr<engine::PointerEventData>&)>;

class RectGuide : public engine::Component,
                  public engine::IPointerDownHandler,
                  public engine::IPointerUpHandler,
                  public engine::IPointerClickHandler {
public:
    engine::Ref<engine::GameObject> mCenterObj;
    engine::Ref<engine::Material> material;
    PointerHandler DownHandler;
    PointerHandler UpHandler;
    PointerHandler ClickHandler;

    void AddPointerDownAction(PointerHandler handler) { DownHandler = std::move(handler); }
    void AddPointerUpAction(PointerHandler handler) { UpHandler = std::move(handler); }
    void AddPointerClickAction(PointerHandler handler) { ClickHandler = std::move(handler); }

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnPointerClick(engine::PointerEventData& eventData) override;

    // Every hit of the current event system at the event's position, front first (none without
    // an event system).
    static std::vector<engine::RaycastResult> GetRaycastResults(const engine::PointerEventData& data);
    static void ExEvents(const engine::Ref<engine::GameObject>& obj, engine::PointerEventData& data, int funcType);
    void SetHole(engine::Vector3 centerPos, float range);

    void Start() override;
};

}  // namespace angler
