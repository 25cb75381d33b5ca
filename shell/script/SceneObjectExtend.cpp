// SceneObjectExtend: scene-object operations for scripts.
#include "shell/script/SceneObjectExtend.h"

#include <optional>
#include <stdexcept>

#include "engine/ui/RectTransform.h"
#include "foundation/timer/Timer.h"

namespace angler {

namespace {
using GO = SceneObjectExtend::GO;

engine::GameObject& Need(const GO& obj) {
    engine::GameObject* g = obj.get();
    if (!g) throw std::invalid_argument("SceneObjectExtend: the object is missing");
    return *g;
}
engine::Transform& T(const GO& obj) { return *Need(obj).transform(); }
engine::RectTransform& Rect(const GO& obj) {
    auto rt = Need(obj).GetComponent<engine::RectTransform>();
    if (!rt) throw std::invalid_argument("SceneObjectExtend: " + obj->name() + " has no RectTransform");
    return *rt;
}
void SetLocal(const GO& obj, auto change) {
    engine::Transform& t = T(obj);
    engine::Vector3 p = t.localPosition();
    change(p);
    t.SetLocalPosition(p);
}
void SetWorld(const GO& obj, auto change) {
    engine::Transform& t = T(obj);
    engine::Vector3 p = t.position();
    change(p);
    t.SetPosition(p);
}
// The rectangle takes the new size around its pivot (the pivot stays in place).
void Resize(engine::RectTransform& rt, std::optional<float> width, std::optional<float> height) {
    const engine::Rect r = rt.rect();
    const engine::Vector2 pivot = rt.pivot();
    engine::Vector2 mn = rt.offsetMin(), mx = rt.offsetMax();
    if (width) {
        const float dw = *width - r.width;
        mn.x -= dw * pivot.x;
        mx.x += dw * (1 - pivot.x);
    }
    if (height) {
        const float dh = *height - r.height;
        mn.y -= dh * pivot.y;
        mx.y += dh * (1 - pivot.y);
    }
    rt.SetOffsetMin(mn);
    rt.SetOffsetMax(mx);
}
}  // namespace

void SceneObjectExtend::StopTimer(const GO& obj, bool cleanUp) {
    auto timer = Need(obj).GetComponent<Timer>();
    if (!timer) return;
    timer->Clear();
    if (cleanUp) engine::Object::Destroy(timer.As<engine::Object>());
}
void SceneObjectExtend::PauseTimer(const GO& obj) {
    if (auto timer = Need(obj).GetComponent<Timer>()) timer->Pause(0);
}
void SceneObjectExtend::ResumeTimer(const GO& obj) {
    if (auto timer = Need(obj).GetComponent<Timer>()) timer->Resume(0);
}
GO SceneObjectExtend::GetParent(const GO& obj) {
    auto p = T(obj).parent();
    return p ? p->gameObject() : GO{};
}
GO SceneObjectExtend::GetChildByName(const GO& obj, const std::string* name) {
    engine::GameObject* g = obj.get();
    if (!g || !name) return {};
    auto t = g->transform()->Find(*name);
    return t ? t->gameObject() : GO{};
}
void SceneObjectExtend::RemoveFromParent(const GO& obj) { engine::Object::Destroy(GO(&Need(obj)).As<engine::Object>()); }
void SceneObjectExtend::RemoveChildByName(const GO& obj, const std::string* name) {
    if (GO child = GetChildByName(obj, name)) engine::Object::Destroy(child.As<engine::Object>());
}
void SceneObjectExtend::AddChild(const GO& obj, const GO& child) {
    if (!obj || !child) return;
    child->transform()->SetParent(obj->transform(), false);
}
void SceneObjectExtend::RemoveAllChildren(const GO& obj) {
    engine::Transform& t = T(obj);
    const auto children = t.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (engine::Transform* c = it->get()) engine::Object::Destroy(c->gameObject().As<engine::Object>());
    }
    for (const auto& c : children) {
        if (engine::Transform* ct = c.get()) ct->SetParent({}, true);
    }
}
std::tuple<float, float> SceneObjectExtend::GetContentSize(const GO& obj) {
    auto rt = Need(obj).GetComponent<engine::RectTransform>();
    if (!rt) return {0.0f, 0.0f};
    const engine::Rect r = rt->rect();
    return {r.width, r.height};
}
void SceneObjectExtend::SetContentSize(const GO& obj, float width, float height) { Resize(Rect(obj), width, height); }
void SceneObjectExtend::SetContentWidth(const GO& obj, float width) { Resize(Rect(obj), width, std::nullopt); }
void SceneObjectExtend::SetContentHeight(const GO& obj, float height) { Resize(Rect(obj), std::nullopt, height); }
std::tuple<float, float, float, float> SceneObjectExtend::GetContentRect(const GO& obj) {
    auto rt = Need(obj).GetComponent<engine::RectTransform>();
    if (!rt) return {0.0f, 0.0f, 0.0f, 0.0f};
    const engine::Rect r = rt->rect();
    return {r.x, r.y, r.width, r.height};
}
void SceneObjectExtend::SetLocalScale(const GO& obj, float s) { T(obj).SetLocalScale({s, s, s}); }
void SceneObjectExtend::SetLocalPosition(const GO& obj, float x, float y, float z) { T(obj).SetLocalPosition({x, y, z}); }
void SceneObjectExtend::SetLocalPositionX(const GO& obj, float v) { SetLocal(obj, [&](engine::Vector3& p) { p.x = v; }); }
void SceneObjectExtend::SetLocalPositionY(const GO& obj, float v) { SetLocal(obj, [&](engine::Vector3& p) { p.y = v; }); }
void SceneObjectExtend::SetLocalPositionZ(const GO& obj, float v) { SetLocal(obj, [&](engine::Vector3& p) { p.z = v; }); }
void SceneObjectExtend::SetLocalPositionXY(const GO& obj, float x, float y) {
    SetLocal(obj, [&](engine::Vector3& p) { p.x = x, p.y = y; });
}
void SceneObjectExtend::SetLocalPositionXZ(const GO& obj, float x, float z) {
    SetLocal(obj, [&](engine::Vector3& p) { p.x = x, p.z = z; });
}
void SceneObjectExtend::SetLocalPositionYZ(const GO& obj, float y, float z) {
    SetLocal(obj, [&](engine::Vector3& p) { p.y = y, p.z = z; });
}
void SceneObjectExtend::SetPosition(const GO& obj, float x, float y, float z) { T(obj).SetPosition({x, y, z}); }
void SceneObjectExtend::SetPositionX(const GO& obj, float v) { SetWorld(obj, [&](engine::Vector3& p) { p.x = v; }); }
void SceneObjectExtend::SetPositionY(const GO& obj, float v) { SetWorld(obj, [&](engine::Vector3& p) { p.y = v; }); }
void SceneObjectExtend::SetPositionZ(const GO& obj, float v) { SetWorld(obj, [&](engine::Vector3& p) { p.z = v; }); }
void SceneObjectExtend::SetPositionXY(const GO& obj, float x, float y) {
    SetWorld(obj, [&](engine::Vector3& p) { p.x = x, p.y = y; });
}
void SceneObjectExtend::SetPositionXZ(const GO& obj, float x, float z) {
    SetWorld(obj, [&](engine::Vector3& p) { p.x = x, p.z = z; });
}
void SceneObjectExtend::SetPositionYZ(const GO& obj, float y, float z) {
    SetWorld(obj, [&](engine::Vector3& p) { p.y = y, p.z = z; });
}
GO SceneObjectExtend::Clone(const GO& obj) { return engine::Object::Instantiate(GO(&Need(obj))); }
void SceneObjectExtend::Destroy(const GO& obj) { engine::Object::Destroy(GO(&Need(obj)).As<engine::Object>()); }
void SceneObjectExtend::DestroyImmediate(const GO& obj) {
    engine::Object::DestroyImmediate(GO(&Need(obj)).As<engine::Object>());
}

}  // namespace angler
