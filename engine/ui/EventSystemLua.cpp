/*
 * Describes the pointer event records, the event system and the clipping components to the script
 * registry. Each entry pairs a script-side name with a small lambda or a member pointer, so the
 * engine classes themselves know nothing of scripts. Event data and raycast results go out in
 * shared pointers, which lets a script hold them after the call that made them has returned.
 */
#include "engine/ui/EventSystemLua.h"

#include <memory>
#include <vector>

#include "engine/lua/Lua.h"
#include "engine/lua/LuaMath.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Mask.h"

namespace engine::lua {

void RegisterEventSystemLua(Registry& r) {
    // Getters only: a script reads a hit but has no setter to change one.
    r.Class<RaycastResult>("RaycastResult")
        .InstanceProperty("gameObject", [](const RaycastResult& h) { return h.gameObject; })
        .InstanceProperty("distance", [](const RaycastResult& h) { return h.distance; })
        .InstanceProperty("depth", [](const RaycastResult& h) { return h.depth; })
        .InstanceProperty("sortingOrder", [](const RaycastResult& h) { return h.sortingOrder; })
        .InstanceProperty("index", [](const RaycastResult& h) { return h.index; })
        .InstanceProperty("screenPosition", [](const RaycastResult& h) { return h.screenPosition; });

    // A script creates an event with New, sets its position and hands it to RaycastAll. Only
    // position and pressPosition have setters, and Use is the one other way to change the record
    // from here. The button goes out as its number: 0 left, 1 right, 2 middle. Reading
    // pointerCurrentRaycast makes a fresh copy each time, so a result kept by a script does not
    // follow later changes to the event.
    r.Class<PointerEventData>("PointerEventData")
        .Function("New", [] { return std::make_shared<PointerEventData>(); })
        .InstanceProperty("position", [](const PointerEventData& d) { return d.position; },
                          [](PointerEventData& d, Vector2 p) { d.position = p; })
        .InstanceProperty("pressPosition", [](const PointerEventData& d) { return d.pressPosition; },
                          [](PointerEventData& d, Vector2 p) { d.pressPosition = p; })
        .InstanceProperty("button", [](const PointerEventData& d) { return static_cast<int>(d.button); })
        .InstanceProperty("clickCount", [](const PointerEventData& d) { return d.clickCount; })
        .InstanceProperty("pointerId", [](const PointerEventData& d) { return d.pointerId; })
        .InstanceProperty("pointerPress", [](const PointerEventData& d) { return d.pointerPress; })
        .InstanceProperty("pointerCurrentRaycast",
                          [](const PointerEventData& d) { return std::make_shared<RaycastResult>(d.pointerCurrentRaycast); })
        .InstanceProperty("used", [](const PointerEventData& d) { return d.used(); })
        .Method("Use", [](PointerEventData& d) { d.Use(); });

    r.Class<EventSystem>("EventSystems.EventSystem")
        .Base<Component>()
        .ComponentType()
        .Property("current", [] { return EventSystem::current(); })
        .Method("RaycastAll", [](EventSystem& es, PointerEventData& d) {
            // The engine call fills a vector passed in, whereas the script gets the list as the
            // return value. The hits live in a local vector that ends with this call, so each is
            // copied into its own shared pointer, keeping the front-first order.
            std::vector<RaycastResult> hits;
            es.RaycastAll(d, hits);
            std::vector<std::shared_ptr<RaycastResult>> out;
            out.reserve(hits.size());
            for (auto& h : hits) out.push_back(std::make_shared<RaycastResult>(h));
            return out;
        });
    r.Class<GraphicRaycaster>("GraphicRaycaster").Base<Component>().ComponentType();
    // The rectangle is worked out anew at each read, so it follows changes to the transform and
    // the padding.
    r.Class<RectMask2D>("RectMask2D").Base<Component>().ComponentType().InstanceProperty(
        "canvasRect", [](const RectMask2D& m) { return m.canvasRect(); });
    // Bound as a field through its member pointer, with no accessor in between.
    r.Class<Mask>("Mask").Base<Component>().ComponentType().Field("showMaskGraphic", &Mask::showMaskGraphic);
    // Clipping is switched through the two methods, while the flag and the rectangle can only be
    // read.
    r.Class<CanvasRenderer>("CanvasRenderer")
        .Base<Component>()
        .ComponentType()
        .Method("EnableRectClipping", &CanvasRenderer::EnableRectClipping)
        .Method("DisableRectClipping", &CanvasRenderer::DisableRectClipping)
        .InstanceProperty("hasRectClipping", [](const CanvasRenderer& c) { return c.hasRectClipping(); })
        .InstanceProperty("clipRect", [](const CanvasRenderer& c) { return c.clipRect(); });
}

}  // namespace engine::lua
