// Registration of the interface widgets' script-facing members.
#include "presentation/ui/WidgetsLua.h"

#include <functional>
#include <memory>
#include <vector>

#include "engine/lua/Lua.h"
#include "engine/lua/LuaMath.h"
#include "engine/render/Material.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystemLua.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "presentation/ui/CanvasInitHandler.h"
#include "presentation/ui/LifeBar.h"
#include "presentation/ui/MaskedObject.h"
#include "presentation/ui/RectGuide.h"
#include "presentation/ui/TransmissionClick.h"

namespace engine::lua {

// A preset as a plain table {upDowns = {{x, y, z, w}, ...}}.
template <>
struct Stack<angler::upDownValue, void> {
    // Leaves exactly one new value on the Lua stack: the table is made first, the list is pushed
    // above it, and lua_setfield pops the list into the table at -2. The key must match the one
    // Get reads.
    static void Push(lua_State* L, const angler::upDownValue& v) {
        lua_createtable(L, 0, 1);
        Stack<std::vector<engine::Vector4>>::Push(L, v.upDowns);
        lua_setfield(L, -2, "upDowns");
    }
    // A table without upDowns is accepted and leaves the default list, so {} reads as a default
    // preset.
    static angler::upDownValue Get(lua_State* L, int idx) {
        idx = detail::CheckTable(L, idx, "upDownValue");
        angler::upDownValue v;
        lua_getfield(L, idx, "upDowns");
        if (!lua_isnil(L, -1)) v.upDowns = Stack<std::vector<engine::Vector4>>::Get(L, -1);
        // lua_getfield pushed a value, nil included, so this pop is needed on both paths to leave
        // the stack as it was found.
        lua_pop(L, 1);
        return v;
    }
};

}  // namespace engine::lua

namespace angler {

namespace {

using LuaPointerHandler = std::function<void(std::shared_ptr<engine::PointerEventData>)>;

// An empty script function has to become an empty PointerHandler. Wrapped in the lambda it would
// look like a set handler, and calling it would throw std::bad_function_call.
PointerHandler FromLua(LuaPointerHandler f) {
    if (!f) return nullptr;
    // f is captured by copy because the handler outlives this call, and d is passed as a shared
    // pointer, so whoever keeps the event keeps it alive.
    return [f](const std::shared_ptr<engine::PointerEventData>& d) { f(d); };
}

}  // namespace

void RegisterWidgetsLua(engine::lua::Registry& r) {
    engine::lua::RegisterEventSystemLua(r);

    // Fields are bound straight to the members, so this registration adds no range check or
    // notification to a script's write. Assigning OnLifeBarEnd replaces the stored callback, so
    // only the last one assigned is kept.
    r.Class<LifeBar>("LifeBar")
        .Base<engine::Component>()
        .ComponentType()
        .Method("StartLifeBar", &LifeBar::StartLifeBar)
        .Method("GetLifeTotalTime", &LifeBar::GetLifeTotalTime)
        // Reads as whether a callback is stored (a host callback cannot be handed back as a function).
        .InstanceProperty(
            "OnLifeBarEnd", [](const LifeBar& b) { return static_cast<bool>(b.OnLifeBarEnd); },
            [](LifeBar& b, std::function<void()> f) { b.OnLifeBarEnd = std::move(f); })
        .Field("bar", &LifeBar::bar)
        .Field("clotsRoot", &LifeBar::clotsRoot)
        .Field("clots", &LifeBar::clots)
        .Field("clotsAmount", &LifeBar::clotsAmount)
        .Field("fxEffct", &LifeBar::fxEffct)
        .Field("fadeDuration", &LifeBar::fadeDuration)
        .Field("shakeInterval", &LifeBar::shakeInterval)
        .Field("shakeMagnitude", &LifeBar::shakeMagnitude)
        .Field("lastTurnDuration", &LifeBar::lastTurnDuration)
        .Field("upDown", &LifeBar::upDown)
        .Field("isVictory", &LifeBar::isVictory)
        .Field("debugOn", &LifeBar::debugOn)
        .Field("upDownIndex", &LifeBar::upDownIndex);

    // The Add methods pass their function through FromLua, so an empty one reaches RectGuide as an
    // empty handler. The OnPointer methods let a script deliver an event itself.
    r.Class<RectGuide>("RectGuide")
        .Base<engine::Component>()
        .ComponentType()
        .Method("AddPointerDownAction", [](RectGuide& g, LuaPointerHandler f) { g.AddPointerDownAction(FromLua(f)); })
        .Method("AddPointerUpAction", [](RectGuide& g, LuaPointerHandler f) { g.AddPointerUpAction(FromLua(f)); })
        .Method("AddPointerClickAction", [](RectGuide& g, LuaPointerHandler f) { g.AddPointerClickAction(FromLua(f)); })
        .Method("OnPointerDown", [](RectGuide& g, engine::PointerEventData& d) { g.OnPointerDown(d); })
        .Method("OnPointerUp", [](RectGuide& g, engine::PointerEventData& d) { g.OnPointerUp(d); })
        .Method("OnPointerClick", [](RectGuide& g, engine::PointerEventData& d) { g.OnPointerClick(d); })
        .Method("GetRaycastResults",
                [](RectGuide&, engine::PointerEventData& d) {
                    // The lookup is static in RectGuide; the unnamed instance parameter is there
                    // so that scripts can call it as a method.
                    std::vector<std::shared_ptr<engine::RaycastResult>> out;
                    // Each hit is copied to its own record in the order found, so scripts can hold
                    // it after the temporary list is gone.
                    for (auto& h : RectGuide::GetRaycastResults(d)) out.push_back(std::make_shared<engine::RaycastResult>(h));
                    return out;
                })
        .Method("ExEvents",
                [](RectGuide&, engine::GameObject* obj, engine::PointerEventData& d, int kind) {
                    RectGuide::ExEvents(engine::Ref<engine::GameObject>(obj), d, kind);
                })
        .Method("SetHole", &RectGuide::SetHole)
        .Field("mCenterObj", &RectGuide::mCenterObj)
        .Field("material", &RectGuide::material);

    r.Class<TransmissionClick>("TransmissionClick")
        .Base<engine::Component>()
        .ComponentType()
        .Method("OnPointerClick", [](TransmissionClick& t, engine::PointerEventData& d) { t.OnPointerClick(d); });

    r.Class<MaskedObject>("MaskedObject")
        .Base<engine::Component>()
        .ComponentType()
        .Method("Initialize",
                [](MaskedObject& m, engine::Canvas* canvas, engine::RectTransform* mask) {
                    m.Initialize(engine::Ref<engine::Canvas>(canvas), engine::Ref<engine::RectTransform>(mask));
                })
        .Field("initialized", &MaskedObject::initialized);

    // _camera crosses as a plain int, and the setter casts it without a range check, so a script's
    // 7 is stored as CameraType 7.
    r.Class<CanvasInitHandler>("CanvasInitHandler")
        .Base<engine::Component>()
        .ComponentType()
        .InstanceProperty(
            "_camera", [](const CanvasInitHandler& h) { return static_cast<int>(h._camera); },
            [](CanvasInitHandler& h, int v) { h._camera = static_cast<CameraType>(v); })
        .Field("_canvas", &CanvasInitHandler::_canvas)
        .Field("_planeDistance", &CanvasInitHandler::_planeDistance);
}

}  // namespace angler
