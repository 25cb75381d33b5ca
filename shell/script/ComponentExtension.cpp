// ComponentExtension: object, component and transform extensions.
#include "shell/script/ComponentExtension.h"

#include "foundation/log/Log.h"

namespace angler {

namespace {
using TF = ComponentExtension::TF;
template <class F>
void World(TF& t, F f) {
    engine::Vector3 p = t.position();
    f(p);
    t.SetPosition(p);
}
template <class F>
void Local(TF& t, F f) {
    engine::Vector3 p = t.localPosition();
    f(p);
    t.SetLocalPosition(p);
}
template <class F>
void Scale(TF& t, F f) {
    engine::Vector3 s = t.localScale();
    f(s);
    t.SetLocalScale(s);
}
}  // namespace

bool ComponentExtension::InScene(const engine::GameObject& g) {
    const engine::Scene s = g.scene();
    return s.IsValid() && !s.name().empty();
}

void ComponentExtension::SetLayerRecursively(engine::GameObject& g, int layer) {
    g.SetLayer(layer);
    for (const auto& c : g.transform()->children()) {
        if (engine::Transform* ct = c.get()) {
            if (engine::GameObject* cg = ct->gameObject().get()) SetLayerRecursively(*cg, layer);
        }
    }
}

void ComponentExtension::SetPositionX(TF& t, float v) { World(t, [&](auto& p) { p.x = v; }); }
void ComponentExtension::SetPositionY(TF& t, float v) { World(t, [&](auto& p) { p.y = v; }); }
void ComponentExtension::SetPositionZ(TF& t, float v) { World(t, [&](auto& p) { p.z = v; }); }
void ComponentExtension::AddPositionX(TF& t, float d) { World(t, [&](auto& p) { p.x += d; }); }
void ComponentExtension::AddPositionY(TF& t, float d) { World(t, [&](auto& p) { p.y += d; }); }
void ComponentExtension::AddPositionZ(TF& t, float d) { World(t, [&](auto& p) { p.z += d; }); }
void ComponentExtension::SetLocalPositionX(TF& t, float v) { Local(t, [&](auto& p) { p.x = v; }); }
void ComponentExtension::SetLocalPositionY(TF& t, float v) { Local(t, [&](auto& p) { p.y = v; }); }
void ComponentExtension::SetLocalPositionZ(TF& t, float v) { Local(t, [&](auto& p) { p.z = v; }); }
void ComponentExtension::AddLocalPositionX(TF& t, float d) { Local(t, [&](auto& p) { p.x += d; }); }
void ComponentExtension::AddLocalPositionY(TF& t, float d) { Local(t, [&](auto& p) { p.y += d; }); }
void ComponentExtension::AddLocalPositionZ(TF& t, float d) { Local(t, [&](auto& p) { p.z += d; }); }
void ComponentExtension::SetLocalScaleX(TF& t, float v) { Scale(t, [&](auto& s) { s.x = v; }); }
void ComponentExtension::SetLocalScaleY(TF& t, float v) { Scale(t, [&](auto& s) { s.y = v; }); }
void ComponentExtension::SetLocalScaleZ(TF& t, float v) { Scale(t, [&](auto& s) { s.z = v; }); }
void ComponentExtension::SetLocalScale(TF& t, float x, float y, float z) { t.SetLocalScale({x, y, z}); }
void ComponentExtension::AddLocalScaleX(TF& t, float d) { Scale(t, [&](auto& s) { s.x += d; }); }
void ComponentExtension::AddLocalScaleY(TF& t, float d) { Scale(t, [&](auto& s) { s.y += d; }); }
void ComponentExtension::AddLocalScaleZ(TF& t, float d) { Scale(t, [&](auto& s) { s.z += d; }); }

void ComponentExtension::LookAt2D(TF& t, engine::Vector2 point) {
    const engine::Vector3 p = t.position();
    const engine::Vector3 dir{point.x - p.x, 0, point.y - p.z};
    if (dir.magnitude() > 0) t.SetRotation(engine::Quaternion::LookRotation(dir.normalized(), engine::Vector3::up()));
}

void ComponentExtension::UtilitySetParent(TF* transform, TF* parent) {
    if (!transform) {
        Log::Warn("SetParent from is null");
        return;
    }
    if (!parent) {
        Log::Warn("SetParent parent is null");
        return;
    }
    transform->SetParent(engine::Ref<TF>(parent), false);
    transform->SetLocalPosition({0, 0, 0});
    transform->SetLocalRotation(engine::Quaternion::identity());
    transform->SetLocalScale({1, 1, 1});
}

}  // namespace angler
