// UIHelper: resolution of transforms, layout transforms and widgets from any engine object.
#include "presentation/ui/UIHelper.h"

namespace angler {

namespace {
using engine::Ref;

// Goes from a transform to its scene object, passing null through, so callers chain it onto
// GetTransform without a check of their own. The pointer returned does not own the object: use it
// at once and don't store it.
engine::GameObject* ObjectOf(const Ref<engine::Transform>& t) {
    engine::Transform* raw = t.get();
    return raw ? raw->gameObject().get() : nullptr;
}

// Looks for T on the scene object behind whatever was passed, so a Text can be reached from a
// Button if both sit on one object. A T passed in is not returned directly; its object is asked
// again.
template <class T>
Ref<T> WidgetOn(const Ref<engine::Object>& o) {
    engine::GameObject* go = ObjectOf(UIHelper::GetTransform(o));
    return go ? go->GetComponent<T>() : Ref<T>{};
}

// Calls f at once, and only when a RectTransform resolves. The setters' lambdas can therefore
// capture their arguments by reference, which would dangle if f were kept for later.
template <class F>
void WithRect(const Ref<engine::Object>& o, F&& f) {
    if (engine::RectTransform* r = UIHelper::GetRectTransform(o).get()) f(*r);
}
template <class F>
void WithTransform(const Ref<engine::Object>& o, F&& f) {
    if (engine::Transform* t = UIHelper::GetTransform(o).get()) f(*t);
}
// The zero vector covers a missing object, so the result alone can't tell that from an object at
// the origin; check GetTransform first when the difference matters.
template <class F>
engine::Vector3 ReadTransform(const Ref<engine::Object>& o, F&& f) {
    engine::Transform* t = UIHelper::GetTransform(o).get();
    return t ? f(*t) : engine::Vector3{};
}
}  // namespace

// Asks the object itself rather than its transform or scene object. INVALIDID is read on each
// call, so a value changed by a script applies from the next call on.
int32_t UIHelper::GetInstanceID(const Ref<engine::Object>& uObject) {
    engine::Object* o = uObject.get();
    return o ? o->GetInstanceID() : INVALIDID;
}

// The casts run from the special case to the general one: a transform is also a component, so
// testing Component first would add a needless trip through transform().
Ref<engine::Transform> UIHelper::GetTransform(const Ref<engine::Object>& uObject) {
    engine::Object* o = uObject.get();
    if (!o) return {};
    if (auto* t = dynamic_cast<engine::Transform*>(o)) return Ref<engine::Transform>(t);
    if (auto* g = dynamic_cast<engine::GameObject*>(o)) return g->transform();
    if (auto* c = dynamic_cast<engine::Component*>(o)) return c->transform();
    return {};
}

Ref<engine::RectTransform> UIHelper::GetRectTransform(const Ref<engine::Object>& uObject) {
    engine::Object* o = uObject.get();
    if (!o) return {};
    if (auto* r = dynamic_cast<engine::RectTransform*>(o)) return Ref<engine::RectTransform>(r);
    if (auto* g = dynamic_cast<engine::GameObject*>(o)) return g->GetComponent<engine::RectTransform>();
    if (auto* c = dynamic_cast<engine::Component*>(o)) return c->GetComponent<engine::RectTransform>();
    return {};
}

// Both go and type are tested before the call, so neither a null object nor a null lookup function
// is dereferenced; either one gives null.
Ref<engine::Component> UIHelper::GetComponent(const Ref<engine::Object>& uObject, ComponentLookup type) {
    engine::GameObject* go = ObjectOf(GetTransform(uObject));
    return go && type ? type(*go) : Ref<engine::Component>{};
}
Ref<engine::Text> UIHelper::GetTextComponent(const Ref<engine::Object>& o) { return WidgetOn<engine::Text>(o); }
Ref<engine::Button> UIHelper::GetButtonComponent(const Ref<engine::Object>& o) { return WidgetOn<engine::Button>(o); }
Ref<engine::Image> UIHelper::GetImageComponent(const Ref<engine::Object>& o) { return WidgetOn<engine::Image>(o); }
Ref<engine::RawImage> UIHelper::GetRawImageComponent(const Ref<engine::Object>& o) {
    return WidgetOn<engine::RawImage>(o);
}

// The old listeners go even when action is empty, so passing an empty function just clears the
// button.
void UIHelper::AddButtonListener(const Ref<engine::Object>& uObject, std::function<void()> action) {
    engine::Button* b = GetButtonComponent(uObject).get();
    if (!b) return;
    b->onClick().RemoveAllListeners();
    if (action) b->onClick().AddListener(std::move(action));
}

void UIHelper::RemoveButtonListener(const Ref<engine::Object>& uObject, bool isIncludeChildren) {
    engine::Object* o = uObject.get();
    if (!o) return;
    if (isIncludeChildren) {
        engine::GameObject* go = ObjectOf(GetTransform(uObject));
        if (!go) return;
        for (auto& b : go->GetComponentsInChildren<engine::Button>(true)) {
            if (engine::Button* raw = b.get()) raw->onClick().RemoveAllListeners();
        }
        return;
    }
    // A Button passed in is cleared itself, without asking its object for one; anything else goes
    // through GetButtonComponent.
    engine::Button* b = dynamic_cast<engine::Button*>(o);
    if (!b) b = GetButtonComponent(uObject).get();
    if (b) b->onClick().RemoveAllListeners();
}

// Both axes are written together, as in the other layout setters, so a caller changing only the
// width must pass the current height too.
void UIHelper::SetSizeDelta(const Ref<engine::Object>& o, float x, float y) {
    WithRect(o, [&](engine::RectTransform& r) { r.SetSizeDelta({x, y}); });
}
void UIHelper::SetAnchorMin(const Ref<engine::Object>& o, float x, float y) {
    WithRect(o, [&](engine::RectTransform& r) { r.SetAnchorMin({x, y}); });
}
void UIHelper::SetAnchorMax(const Ref<engine::Object>& o, float x, float y) {
    WithRect(o, [&](engine::RectTransform& r) { r.SetAnchorMax({x, y}); });
}
void UIHelper::SetAnchoredPosition(const Ref<engine::Object>& o, float x, float y) {
    WithRect(o, [&](engine::RectTransform& r) { r.SetAnchoredPosition({x, y}); });
}
void UIHelper::SetPivot(const Ref<engine::Object>& o, float x, float y) {
    WithRect(o, [&](engine::RectTransform& r) { r.SetPivot({x, y}); });
}
void UIHelper::SetOffsetMin(const Ref<engine::Object>& o, float x, float y) {
    WithRect(o, [&](engine::RectTransform& r) { r.SetOffsetMin({x, y}); });
}
void UIHelper::SetOffsetMax(const Ref<engine::Object>& o, float x, float y) {
    WithRect(o, [&](engine::RectTransform& r) { r.SetOffsetMax({x, y}); });
}

// Both ends must resolve. An empty parent leaves the child where it is, so this can't be used to
// detach a child from its parent.
void UIHelper::SetParent(const Ref<engine::Object>& child, const Ref<engine::Object>& parent, bool worldPositionStays) {
    Ref<engine::Transform> c = GetTransform(child), p = GetTransform(parent);
    if (!c || !p) return;
    c->SetParent(p, worldPositionStays);
}

void UIHelper::SetLocalPositionXYZ(const Ref<engine::Object>& o, float x, float y, float z) {
    WithTransform(o, [&](engine::Transform& t) { t.SetLocalPosition({x, y, z}); });
}
void UIHelper::SetPositionXYZ(const Ref<engine::Object>& o, float x, float y, float z) {
    WithTransform(o, [&](engine::Transform& t) { t.SetPosition({x, y, z}); });
}
void UIHelper::SetLocalScaleXYZ(const Ref<engine::Object>& o, float x, float y, float z) {
    WithTransform(o, [&](engine::Transform& t) { t.SetLocalScale({x, y, z}); });
}
void UIHelper::SetLocalRotationXYZ(const Ref<engine::Object>& o, float x, float y, float z) {
    WithTransform(o, [&](engine::Transform& t) { t.SetLocalRotation(engine::Quaternion::Euler(x, y, z)); });
}
void UIHelper::SetRotationXYZ(const Ref<engine::Object>& o, float x, float y, float z) {
    WithTransform(o, [&](engine::Transform& t) { t.SetRotation(engine::Quaternion::Euler(x, y, z)); });
}
// Takes the four quaternion components with w last, so (0, 0, 0, 1) means no rotation, whereas
// SetLocalRotationXYZ takes Euler angles and converts them.
void UIHelper::SetLocalRotationXYZW(const Ref<engine::Object>& o, float x, float y, float z, float w) {
    WithTransform(o, [&](engine::Transform& t) { t.SetLocalRotation({x, y, z, w}); });
}
void UIHelper::SetRotationXYZW(const Ref<engine::Object>& o, float x, float y, float z, float w) {
    WithTransform(o, [&](engine::Transform& t) { t.SetRotation({x, y, z, w}); });
}

engine::Vector3 UIHelper::GetPositionXYZ(const Ref<engine::Object>& o) {
    return ReadTransform(o, [](engine::Transform& t) { return t.position(); });
}
engine::Vector3 UIHelper::GetLocalPositionXYZ(const Ref<engine::Object>& o) {
    return ReadTransform(o, [](engine::Transform& t) { return t.localPosition(); });
}
engine::Vector3 UIHelper::GetEulerAnglesXYZ(const Ref<engine::Object>& o) {
    return ReadTransform(o, [](engine::Transform& t) { return t.eulerAngles(); });
}
engine::Vector3 UIHelper::GetLocalEulerAnglesXYZ(const Ref<engine::Object>& o) {
    return ReadTransform(o, [](engine::Transform& t) { return t.localEulerAngles(); });
}
// A missing object reads as scale 0, not 1, so a caller that divides by the result needs its own
// check.
engine::Vector3 UIHelper::GetLocalScaleXYZ(const Ref<engine::Object>& o) {
    return ReadTransform(o, [](engine::Transform& t) { return t.localScale(); });
}

}  // namespace angler
