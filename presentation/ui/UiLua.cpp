// UiLua: registration of the lookups and scene components of presentation/ui.
#include "presentation/ui/UiLua.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/lua/Lua.h"
#include "presentation/ui/ColliderCollision.h"
#include "presentation/ui/SceneObjectAlign.h"
#include "presentation/ui/SceneObjectContainer.h"
#include "presentation/ui/UI.h"

namespace angler {

namespace {
using engine::Object;
using engine::lua::HostClass;

// The scripts' parent argument: a scene object stands for its transform.
UI::TransformRef ParentOf(Object* o) {
    // A stricter rule than UIHelper::GetTransform: a component such as a Button is not traced to
    // its object but gives an empty parent, as null does. What an empty parent means is left to
    // the UI lookups.
    if (!o) return {};
    if (auto* g = dynamic_cast<engine::GameObject*>(o)) return g->transform();
    if (auto* t = dynamic_cast<engine::Transform*>(o)) return UI::TransformRef(t);
    return {};
}
// The info pointer is tested before the read; when it is null, the UI lookup receives a null
// function pointer.
UI::ComponentLookup LookupOf(const HostClass& cls) { return cls.info ? cls.info->getComponent : nullptr; }
UI::Names NamesOf(const std::optional<UI::Names>& names) { return names.value_or(UI::Names{}); }

// An empty type that gives the script class ComponentTag something to be registered under; the
// tags themselves travel as plain numbers.
struct ComponentTagTag {};
}  // namespace

// Most lambdas here are adapters: they turn script arguments into what the C++ call takes (a
// parent object into a transform, a class into its lookup function) and leave the work to that
// call.
void RegisterUiLua(engine::lua::Registry& r) {
    r.Class<UI>("UI")
        .Function("FindTransform",
                  [](Object* parent, std::string_view name) { return UI::FindTransform(ParentOf(parent), name); })
        .Function("FindTransformByPath",
                  [](Object* parent, std::optional<UI::Names> names) {
                      // Names given as nil return nil at once, while an empty table still reaches
                      // FindTransformByPath as a path of no names.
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
                      // The empty result is spelled out as Ref<Component> because a lambda with no
                      // declared return type must deduce the same type from every return.
                      if (!names) return engine::Ref<engine::Component>{};
                      return UI::FindComponentByPathAndType(ParentOf(parent), NamesOf(names), LookupOf(type));
                  })
        .Function("FindComponentByPathAndTypeName",
                  [](Object* parent, std::optional<UI::Names> names, std::string_view typeName) {
                      if (!names) return engine::Ref<engine::Component>{};
                      return UI::FindComponentByPathAndTypeName(ParentOf(parent), NamesOf(names), typeName);
                  });

    // Collision slots take a CollisionDelegate and trigger slots a TriggerDelegate, so the script
    // function is converted to the matching type before the component gets it.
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

    // These numbers must stay equal to the values of the C++ ComponentTag, because Get casts a
    // script's number straight to it. Third, for example, reaches Get as 3.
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
    // Tag leaves as an integer, so a script can compare it with the ComponentTag numbers above.
    r.Class<ComponentWithTag>("ComponentWithTag")
        .InstanceProperty("Tag", [](const ComponentWithTag& e) { return static_cast<int32_t>(e.Tag); })
        .InstanceProperty("Object", [](const ComponentWithTag& e) { return e.Object; });
    r.Class<SceneObjectContainer>("SceneObjectContainer")
        .Base<engine::Component>()
        .ComponentType()
        .Method("Get",
                [](const SceneObjectContainer& c, HostClass type, std::optional<int32_t> ct, std::optional<bool> less)
                    -> std::optional<std::vector<std::shared_ptr<ComponentWithTag>>> {
                    // An omitted ct becomes 11, the number of All, and an omitted less becomes
                    // false, so Get(type) means Get(type, 11, false). The 11 is written out here
                    // and must change together with All above.
                    auto found = c.Get(LookupOf(type), static_cast<ComponentTag>(ct.value_or(11)), less.value_or(false));
                    // No result becomes nil, which scripts can tell from an empty array.
                    if (!found) return std::nullopt;
                    std::vector<std::shared_ptr<ComponentWithTag>> out;
                    out.reserve(found->size());
                    // Each entry is copied into a record of its own, so a script may keep it after
                    // found is gone.
                    for (auto& e : *found) out.push_back(std::make_shared<ComponentWithTag>(e));
                    return out;
                })
        .InstanceProperty("Count", [](const SceneObjectContainer& c) { return static_cast<int>(c.objects.size()); });
}

}  // namespace angler
