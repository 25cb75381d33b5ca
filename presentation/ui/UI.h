// UI: static lookups of descendants and their components by name, by path of names, by type or by
// type name, for the scripts (CS.UI, every lookup but FindComponent) and for the launcher's splash
// ("splash_1"). Each lookup takes the parent as a transform or as a scene object (replaced by its
// transform first); a missing parent or object gives null, never an error.
// Name search: the engine's child lookup by name (which also follows "a/b" paths) first, then each
// child's subtree in child order; the parent itself never matches. Path search: each name in turn
// replaces the current transform by its direct child of that name (the same engine lookup); a step
// that finds nothing gives null, an empty path gives the parent.
// Main thread only. Does not: look at inactive state (inactive objects are found too), cache
// anything, match base classes by type name (the exact class's name, with or without namespaces).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace angler {

class UI {
public:
    // The component of one type on an object (the binding's per-class lookup, or GetComponent<T>).
    using ComponentLookup = engine::Ref<engine::Component> (*)(const engine::GameObject&);
    using TransformRef = engine::Ref<engine::Transform>;
    using SceneObjectRef = engine::Ref<engine::GameObject>;
    using Names = std::vector<std::string>;

    static TransformRef FindTransform(const TransformRef& parent, std::string_view sonName);
    static TransformRef FindTransform(const SceneObjectRef& parent, std::string_view sonName);
    static TransformRef FindTransformByPath(const TransformRef& parent, const Names& sonNames);
    static TransformRef FindTransformByPath(const SceneObjectRef& parent, const Names& sonNames);
    static SceneObjectRef FindSceneObject(const TransformRef& parent, std::string_view sonName);
    static SceneObjectRef FindSceneObject(const SceneObjectRef& parent, std::string_view sonName);
    static SceneObjectRef FindSceneObjectByPath(const TransformRef& parent, const Names& sonNames);
    static SceneObjectRef FindSceneObjectByPath(const SceneObjectRef& parent, const Names& sonNames);

    static engine::Ref<engine::Component> FindComponentByType(const TransformRef& parent, std::string_view sonName,
                                                              ComponentLookup comType);
    static engine::Ref<engine::Component> FindComponentByType(const SceneObjectRef& parent, std::string_view sonName,
                                                              ComponentLookup comType);
    static engine::Ref<engine::Component> FindComponentByTypeName(const TransformRef& parent, std::string_view sonName,
                                                                  std::string_view conName);
    static engine::Ref<engine::Component> FindComponentByTypeName(const SceneObjectRef& parent,
                                                                  std::string_view sonName, std::string_view comName);
    static engine::Ref<engine::Component> FindComponentByPathAndType(const TransformRef& parent, const Names& sonNames,
                                                                     ComponentLookup comType);
    static engine::Ref<engine::Component> FindComponentByPathAndType(const SceneObjectRef& parent,
                                                                     const Names& sonNames, ComponentLookup comType);
    static engine::Ref<engine::Component> FindComponentByPathAndTypeName(const TransformRef& parent,
                                                                         const Names& sonNames,
                                                                         std::string_view comName);
    static engine::Ref<engine::Component> FindComponentByPathAndTypeName(const SceneObjectRef& parent,
                                                                         const Names& sonNames,
                                                                         std::string_view comName);

    // C++ callers only (the launcher's splash image).
    template <class T>
    static engine::Ref<T> FindComponent(const TransformRef& parent, std::string_view sonName) {
        return ComponentOn<T>(FindTransform(parent, sonName));
    }
    template <class T>
    static engine::Ref<T> FindComponent(const SceneObjectRef& parent, std::string_view sonName) {
        return ComponentOn<T>(FindTransform(parent, sonName));
    }
    template <class T>
    static engine::Ref<T> FindComponent(const TransformRef& parent, const Names& sonNames) {
        return ComponentOn<T>(FindTransformByPath(parent, sonNames));
    }
    template <class T>
    static engine::Ref<T> FindComponent(const SceneObjectRef& parent, const Names& sonNames) {
        return ComponentOn<T>(FindTransformByPath(parent, sonNames));
    }

private:
    template <class T>
    static engine::Ref<T> ComponentOn(const TransformRef& t) {
        engine::Transform* raw = t.get();
        return raw ? raw->GetComponent<T>() : engine::Ref<T>{};
    }
};

// Fills the launcher's "splash_1" lookup slot with FindComponent<Image>, and registers the
// scripts' classes of this folder (CS.UI and the scene components; see UiLua.h).
void InstallUiLauncherServices();

}  // namespace angler
