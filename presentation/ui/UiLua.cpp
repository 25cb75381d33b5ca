// UiLua: registration of the lookups and scene components of presentation/ui.
#include "presentation/ui/UiLua.h"

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/lua/Lua.h"
#include "presentation/ui/ColliderCollision.h"
#include "presentation/ui/SceneObjectAlign.h"
#include "presentation/ui/SceneObjectContainer.h"
#include "presentation/ui/TweenHelper.h"
#include "presentation/ui/UI.h"
#include "presentation/ui/UIHelper.h"

namespace angler {

namespace {
using engine::Object;
using engine::lua::HostClass;

// The scripts' parent argument: a scene object stands for its transform.
UI::TransformRef ParentOf(Object* o) {
    if (!o) return {};
    if (auto* g = dynamic_cast<engine::GameObject*>(o)) return g->transform();
    if (auto* t = dynamic_cast<engine::Transform*>(o)) return UI::TransformRef(t);
    return {};
}
UI::ComponentLookup LookupOf(const HostClass& cls) { return cls.info ? cls.info->getComponent : nullptr; }
UI::Names NamesOf(const std::optional<UI::Names>& names) { return names.value_or(UI::Names{}); }

struct ComponentTagTag {};
struct EaseTag {};

engine::Ref<Object> R(Object* o) { return engine::Ref<Object>(o); }
std::tuple<float, float, float> Split(engine::Vector3 v) { return {v.x, v.y, v.z}; }

// A tween for scripts: a copy of the handle (nil when nothing started), so calls on a tween that
// has ended do nothing.
using TweenOut = std::shared_ptr<engine::Tween>;
TweenOut Handle(engine::Tween t) { return t.IsActive() ? std::make_shared<engine::Tween>(t) : nullptr; }
TweenOut Same(engine::Tween& t) { return std::make_shared<engine::Tween>(t); }

void RegisterHelpersLua(engine::lua::Registry& r) {
    r.Class<UIHelper>("UIHelper")
        .Variable("INVALIDID", &UIHelper::INVALIDID)
        .Function("GetInstanceID", [](Object* o) { return UIHelper::GetInstanceID(R(o)); })
        .Function("GetTransform", [](Object* o) { return UIHelper::GetTransform(R(o)); })
        .Function("GetRectTransform", [](Object* o) { return UIHelper::GetRectTransform(R(o)); })
        .Function("GetComponent",
                  [](Object* o, HostClass type) { return UIHelper::GetComponent(R(o), LookupOf(type)); })
        .Function("GetTextComponent", [](Object* o) { return UIHelper::GetTextComponent(R(o)); })
        .Function("GetButtonComponent", [](Object* o) { return UIHelper::GetButtonComponent(R(o)); })
        .Function("GetImageComponent", [](Object* o) { return UIHelper::GetImageComponent(R(o)); })
        .Function("GetRawImageComponent", [](Object* o) { return UIHelper::GetRawImageComponent(R(o)); })
        .Function("AddButtonListener",
                  [](Object* o, std::function<void()> action) { UIHelper::AddButtonListener(R(o), std::move(action)); })
        .Function("RemoveButtonListener",
                  [](Object* o, std::optional<bool> children) {
                      UIHelper::RemoveButtonListener(R(o), children.value_or(false));
                  })
        .Function("ClearAll", [](Object* o) { UIHelper::ClearAll(R(o)); })
        .Function("SetSizeDelta", [](Object* o, float x, float y) { UIHelper::SetSizeDelta(R(o), x, y); })
        .Function("SetAnchorMin", [](Object* o, float x, float y) { UIHelper::SetAnchorMin(R(o), x, y); })
        .Function("SetAnchorMax", [](Object* o, float x, float y) { UIHelper::SetAnchorMax(R(o), x, y); })
        .Function("SetAnchoredPosition",
                  [](Object* o, float x, float y) { UIHelper::SetAnchoredPosition(R(o), x, y); })
        .Function("SetPivot", [](Object* o, float x, float y) { UIHelper::SetPivot(R(o), x, y); })
        .Function("SetOffsetMin", [](Object* o, float x, float y) { UIHelper::SetOffsetMin(R(o), x, y); })
        .Function("SetOffsetMax", [](Object* o, float x, float y) { UIHelper::SetOffsetMax(R(o), x, y); })
        .Function("SetParent",
                  [](Object* child, Object* parent, std::optional<bool> stays) {
                      UIHelper::SetParent(R(child), R(parent), stays.value_or(true));
                  })
        .Function("SetLocalPositionXYZ",
                  [](Object* o, float x, float y, float z) { UIHelper::SetLocalPositionXYZ(R(o), x, y, z); })
        .Function("SetPositionXYZ", [](Object* o, float x, float y, float z) { UIHelper::SetPositionXYZ(R(o), x, y, z); })
        .Function("SetLocalScaleXYZ",
                  [](Object* o, float x, float y, float z) { UIHelper::SetLocalScaleXYZ(R(o), x, y, z); })
        .Function("SetLocalScale", [](Object* o, float s) { UIHelper::SetLocalScale(R(o), s); })
        .Function("SetLocalRotationXYZ",
                  [](Object* o, float x, float y, float z) { UIHelper::SetLocalRotationXYZ(R(o), x, y, z); })
        .Function("SetRotationXYZ", [](Object* o, float x, float y, float z) { UIHelper::SetRotationXYZ(R(o), x, y, z); })
        .Function("SetLocalRotationXYZW",
                  [](Object* o, float x, float y, float z, float w) { UIHelper::SetLocalRotationXYZW(R(o), x, y, z, w); })
        .Function("SetRotationXYZW",
                  [](Object* o, float x, float y, float z, float w) { UIHelper::SetRotationXYZW(R(o), x, y, z, w); })
        .Function("GetPositionXYZ", [](Object* o) { return Split(UIHelper::GetPositionXYZ(R(o))); })
        .Function("GetLocalPositionXYZ", [](Object* o) { return Split(UIHelper::GetLocalPositionXYZ(R(o))); })
        .Function("GetEulerAnglesXYZ", [](Object* o) { return Split(UIHelper::GetEulerAnglesXYZ(R(o))); })
        .Function("GetLocalEulerAnglesXYZ", [](Object* o) { return Split(UIHelper::GetLocalEulerAnglesXYZ(R(o))); })
        .Function("GetLocalScaleXYZ", [](Object* o) { return Split(UIHelper::GetLocalScaleXYZ(R(o))); });

    using OF = std::optional<float>;
    using OI = std::optional<int>;
    using OB = std::optional<bool>;
    r.Class<TweenHelper>("TweenHelper")
        .Function("LocalMove",
                  [](Object* o, float x, float y, float z, float time, OB snapping) {
                      return Handle(TweenHelper::LocalMove(R(o), x, y, z, time, snapping.value_or(false)));
                  })
        .Function("Move",
                  [](Object* o, float x, float y, float z, float time) {
                      return Handle(TweenHelper::Move(R(o), x, y, z, time));
                  })
        .Function("LocalRotate",
                  [](Object* o, float x, float y, float z, float time, OI mode) {
                      return Handle(TweenHelper::LocalRotate(R(o), x, y, z, time, mode.value_or(0)));
                  })
        .Function("Rotate",
                  [](Object* o, float x, float y, float z, float time, OI mode) {
                      return Handle(TweenHelper::Rotate(R(o), x, y, z, time, mode.value_or(0)));
                  })
        .Function("Scale",
                  [](Object* o, float x, float y, float z, float time) {
                      return Handle(TweenHelper::Scale(R(o), x, y, z, time));
                  })
        .Function("ShakeScale",
                  [](Object* o, float x, float y, float z, float time, OI vibrato, OF randomness, OB fadeOut) {
                      return Handle(TweenHelper::ShakeScale(R(o), x, y, z, time, vibrato.value_or(10),
                                                            randomness.value_or(90), fadeOut.value_or(true)));
                  })
        .Function("BlendableLocalRotateBy",
                  [](Object* o, float x, float y, float z, float time, OI mode) {
                      return Handle(TweenHelper::BlendableLocalRotateBy(R(o), x, y, z, time, mode.value_or(0)));
                  })
        .Function("BlendableLocalMoveBy", [](Object* o, float x, float y, float z, float time, OB snapping) {
            return Handle(TweenHelper::BlendableLocalMoveBy(R(o), x, y, z, time, snapping.value_or(false)));
        });

    // What scripts do with a returned tween; each setter returns the tween again, for chains.
    r.Class<engine::Tween>("Tweener")
        .Method("SetEase",
                [](engine::Tween& t, int ease) {
                    t.SetEase(static_cast<engine::Ease>(ease));
                    return Same(t);
                })
        .Method("SetDelay",
                [](engine::Tween& t, float s) {
                    t.SetDelay(s);
                    return Same(t);
                })
        .Method("SetAutoKill",
                [](engine::Tween& t, bool on) {
                    t.SetAutoKill(on);
                    return Same(t);
                })
        .Method("SetRecyclable",
                [](engine::Tween& t, bool on) {
                    t.SetRecyclable(on);
                    return Same(t);
                })
        .Method("SetId",
                [](engine::Tween& t, int id) {
                    t.SetId(id);
                    return Same(t);
                })
        .Method("OnComplete",
                [](engine::Tween& t, std::function<void()> f) {
                    t.OnComplete(std::move(f));
                    return Same(t);
                })
        .Method("OnKill",
                [](engine::Tween& t, std::function<void()> f) {
                    t.OnKill(std::move(f));
                    return Same(t);
                })
        .Method("Play", [](engine::Tween& t) { return Same(t.Play()); })
        .Method("Pause", [](engine::Tween& t) { return Same(t.Pause()); })
        .Method("Kill", [](engine::Tween& t, OB complete) { t.Kill(complete.value_or(false)); })
        .Method("IsActive", [](const engine::Tween& t) { return t.IsActive(); })
        .Method("IsPlaying", [](const engine::Tween& t) { return t.IsPlaying(); })
        .Method("IsComplete", [](const engine::Tween& t) { return t.IsComplete(); })
        .Method("Duration", [](const engine::Tween& t) { return t.Duration(); });
    r.Class<EaseTag>("Ease")
        .Property("Unset", [] { return int(engine::Ease::Unset); })
        .Property("Linear", [] { return int(engine::Ease::Linear); })
        .Property("InSine", [] { return int(engine::Ease::InSine); })
        .Property("OutSine", [] { return int(engine::Ease::OutSine); })
        .Property("InOutSine", [] { return int(engine::Ease::InOutSine); })
        .Property("InQuad", [] { return int(engine::Ease::InQuad); })
        .Property("OutQuad", [] { return int(engine::Ease::OutQuad); })
        .Property("InOutQuad", [] { return int(engine::Ease::InOutQuad); })
        .Property("InCubic", [] { return int(engine::Ease::InCubic); })
        .Property("OutCubic", [] { return int(engine::Ease::OutCubic); })
        .Property("InOutCubic", [] { return int(engine::Ease::InOutCubic); })
        .Property("OutBounce", [] { return int(engine::Ease::OutBounce); });
}
}  // namespace

void RegisterUiLua(engine::lua::Registry& r) {
    r.Class<UI>("UI")
        .Function("FindTransform",
                  [](Object* parent, std::string_view name) { return UI::FindTransform(ParentOf(parent), name); })
        .Function("FindTransformByPath",
                  [](Object* parent, std::optional<UI::Names> names) {
                      return names ? UI::FindTransformByPath(ParentOf(parent), *names) : UI::TransformRef{};
                  })
        .Function("FindSceneObject",
                  [](Object* parent, std::string_view name) { return UI::FindSceneObject(ParentOf(parent), name); })
        .Function("FindSceneObjectByPath",
                  [](Object* parent, std::optional<UI::Names> names) {
                      return names ? UI::FindSceneObjectByPath(ParentOf(parent), *names) : UI::SceneObjectRef{};
                  })
        .Function("FindComponentByType",
                  [](Object* parent, std::string_view name, HostClass type) {
                      return UI::FindComponentByType(ParentOf(parent), name, LookupOf(type));
                  })
        .Function("FindComponentByTypeName",
                  [](Object* parent, std::string_view name, std::string_view typeName) {
                      return UI::FindComponentByTypeName(ParentOf(parent), name, typeName);
                  })
        .Function("FindComponentByPathAndType",
                  [](Object* parent, std::optional<UI::Names> names, HostClass type) {
                      if (!names) return engine::Ref<engine::Component>{};
                      return UI::FindComponentByPathAndType(ParentOf(parent), NamesOf(names), LookupOf(type));
                  })
        .Function("FindComponentByPathAndTypeName",
                  [](Object* parent, std::optional<UI::Names> names, std::string_view typeName) {
                      if (!names) return engine::Ref<engine::Component>{};
                      return UI::FindComponentByPathAndTypeName(ParentOf(parent), NamesOf(names), typeName);
                  });

    r.Class<ColliderCollision>("ColliderCollision")
        .Base<engine::Component>()
        .ComponentType()
        .Method("OnCollEnter", [](ColliderCollision& c, ColliderCollision::CollisionDelegate d) { c.OnCollEnter(d); })
        .Method("OnCollStay", [](ColliderCollision& c, ColliderCollision::CollisionDelegate d) { c.OnCollStay(d); })
        .Method("OnCollExit", [](ColliderCollision& c, ColliderCollision::CollisionDelegate d) { c.OnCollExit(d); })
        .Method("OnTrigEnter", [](ColliderCollision& c, ColliderCollision::TriggerDelegate d) { c.OnTrigEnter(d); })
        .Method("OnTrigStay", [](ColliderCollision& c, ColliderCollision::TriggerDelegate d) { c.OnTrigStay(d); })
        .Method("OnTrigExit", [](ColliderCollision& c, ColliderCollision::TriggerDelegate d) { c.OnTrigExit(d); });

    r.Class<SceneObjectAlign>("SceneObjectAlign")
        .Base<engine::Component>()
        .ComponentType()
        .Field("Space", &SceneObjectAlign::Space)
        .Method("Repos", &SceneObjectAlign::Repos)
        .Function("Clear", [] { SceneObjectAlign::Clear(); })
        .Variable("Min", &SceneObjectAlign::Min)
        .Variable("Max", &SceneObjectAlign::Max);

    r.Class<ComponentTagTag>("ComponentTag")
        .Property("None", [] { return 0; })
        .Property("First", [] { return 1; })
        .Property("Second", [] { return 2; })
        .Property("Third", [] { return 3; })
        .Property("Fourth", [] { return 4; })
        .Property("Fifth", [] { return 5; })
        .Property("Sixth", [] { return 6; })
        .Property("Seventh", [] { return 7; })
        .Property("Eighth", [] { return 8; })
        .Property("Ninth", [] { return 9; })
        .Property("Tenth", [] { return 10; })
        .Property("All", [] { return 11; });
    r.Class<ComponentWithTag>("ComponentWithTag")
        .InstanceProperty("Tag", [](const ComponentWithTag& e) { return static_cast<int32_t>(e.Tag); })
        .InstanceProperty("Object", [](const ComponentWithTag& e) { return e.Object; });
    r.Class<SceneObjectContainer>("SceneObjectContainer")
        .Base<engine::Component>()
        .ComponentType()
        .Method("Get",
                [](const SceneObjectContainer& c, HostClass type, std::optional<int32_t> ct, std::optional<bool> less)
                    -> std::optional<std::vector<std::shared_ptr<ComponentWithTag>>> {
                    auto found = c.Get(LookupOf(type), static_cast<ComponentTag>(ct.value_or(11)), less.value_or(false));
                    if (!found) return std::nullopt;
                    std::vector<std::shared_ptr<ComponentWithTag>> out;
                    out.reserve(found->size());
                    for (auto& e : *found) out.push_back(std::make_shared<ComponentWithTag>(e));
                    return out;
                })
        .InstanceProperty("Count", [](const SceneObjectContainer& c) { return static_cast<int>(c.objects.size()); });

    RegisterHelpersLua(r);
}

}  // namespace angler
