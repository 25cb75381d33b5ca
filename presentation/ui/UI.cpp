// UI: name and path search over the transform hierarchy, and the component lookups on top.
#include "presentation/ui/UI.h"

#include "engine/lua/LuaClass.h"
#include "engine/ui/Image.h"
#include "presentation/ui/UiLua.h"
#include "shell/LauncherServices.h"

namespace angler {

namespace {
using engine::Component;
using engine::Ref;

UI::TransformRef TransformOf(const UI::SceneObjectRef& go) {
    const engine::GameObject* g = go.get();
    return g ? g->transform() : UI::TransformRef{};
}
UI::SceneObjectRef SceneObjectOf(const UI::TransformRef& t) {
    const engine::Transform* raw = t.get();
    return raw ? raw->gameObject() : UI::SceneObjectRef{};
}
Ref<Component> ByType(const UI::TransformRef& t, UI::ComponentLookup type) {
    const engine::Transform* raw = t.get();
    if (!raw || !type) return {};
    const engine::GameObject* g = raw->gameObject().get();
    return g ? type(*g) : Ref<Component>{};
}
Ref<Component> ByTypeName(const UI::TransformRef& t, std::string_view name) {
    const engine::Transform* raw = t.get();
    if (!raw) return {};
    const engine::GameObject* g = raw->gameObject().get();
    return g ? g->GetComponentByTypeName(name) : Ref<Component>{};
}
}  // namespace

UI::TransformRef UI::FindTransform(const TransformRef& parent, std::string_view sonName) {
    const engine::Transform* p = parent.get();
    if (!p) return {};
    if (auto direct = p->Find(sonName)) return direct;
    for (const auto& child : p->children()) {
        if (auto found = FindTransform(child, sonName)) return found;
    }
    return {};
}
UI::TransformRef UI::FindTransform(const SceneObjectRef& parent, std::string_view sonName) {
    return FindTransform(TransformOf(parent), sonName);
}

UI::TransformRef UI::FindTransformByPath(const TransformRef& parent, const Names& sonNames) {
    TransformRef current = parent;
    for (const auto& name : sonNames) {
        const engine::Transform* c = current.get();
        if (!c) return {};
        current = c->Find(name);
    }
    return current.get() ? current : TransformRef{};
}
UI::TransformRef UI::FindTransformByPath(const SceneObjectRef& parent, const Names& sonNames) {
    return FindTransformByPath(TransformOf(parent), sonNames);
}

UI::SceneObjectRef UI::FindSceneObject(const TransformRef& parent, std::string_view sonName) {
    return SceneObjectOf(FindTransform(parent, sonName));
}
UI::SceneObjectRef UI::FindSceneObject(const SceneObjectRef& parent, std::string_view sonName) {
    return SceneObjectOf(FindTransform(parent, sonName));
}
UI::SceneObjectRef UI::FindSceneObjectByPath(const TransformRef& parent, const Names& sonNames) {
    return SceneObjectOf(FindTransformByPath(parent, sonNames));
}
UI::SceneObjectRef UI::FindSceneObjectByPath(const SceneObjectRef& parent, const Names& sonNames) {
    return SceneObjectOf(FindTransformByPath(parent, sonNames));
}

Ref<Component> UI::FindComponentByType(const TransformRef& parent, std::string_view sonName, ComponentLookup comType) {
    return ByType(FindTransform(parent, sonName), comType);
}
Ref<Component> UI::FindComponentByType(const SceneObjectRef& parent, std::string_view sonName,
                                       ComponentLookup comType) {
    return ByType(FindTransform(parent, sonName), comType);
}
Ref<Component> UI::FindComponentByTypeName(const TransformRef& parent, std::string_view sonName,
                                           std::string_view conName) {
    return ByTypeName(FindTransform(parent, sonName), conName);
}
Ref<Component> UI::FindComponentByTypeName(const SceneObjectRef& parent, std::string_view sonName,
                                           std::string_view comName) {
    return ByTypeName(FindTransform(parent, sonName), comName);
}
Ref<Component> UI::FindComponentByPathAndType(const TransformRef& parent, const Names& sonNames,
                                              ComponentLookup comType) {
    return ByType(FindTransformByPath(parent, sonNames), comType);
}
Ref<Component> UI::FindComponentByPathAndType(const SceneObjectRef& parent, const Names& sonNames,
                                              ComponentLookup comType) {
    return ByType(FindTransformByPath(parent, sonNames), comType);
}
Ref<Component> UI::FindComponentByPathAndTypeName(const TransformRef& parent, const Names& sonNames,
                                                  std::string_view comName) {
    return ByTypeName(FindTransformByPath(parent, sonNames), comName);
}
Ref<Component> UI::FindComponentByPathAndTypeName(const SceneObjectRef& parent, const Names& sonNames,
                                                  std::string_view comName) {
    return ByTypeName(FindTransformByPath(parent, sonNames), comName);
}

void InstallUiLauncherServices() {
    LauncherServices::Get().findImage = [](const engine::Ref<engine::Transform>& parent, const std::string& name) {
        return UI::FindComponent<engine::Image>(parent, name);
    };
    engine::lua::Registry::Global().Add(&RegisterUiLua);
}

}  // namespace angler
