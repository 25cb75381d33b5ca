// UI: static lookups of descendants and their components by name or by path of names, for the
// scripts and for the launcher's splash ("splash_1"). A missing parent or object gives null.
// Name search: the engine's child lookup by name (which also follows "a/b" paths) first, then each
// child's subtree in child order; the parent itself never matches.
// Does not: look at inactive state (inactive objects are found too), cache anything.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace angler {

class UI {
public:
    static engine::Ref<engine::Transform> FindTransform(const engine::Ref<engine::Transform>& parent,
                                                        std::string_view sonName);
    static engine::Ref<engine::Transform> FindTransform(const engine::Ref<engine::GameObject>& parent,
                                                        std::string_view sonName);
    static engine::Ref<engine::Transform> FindTransformByPath(const engine::Ref<engine::Transform>& parent,
                                                              const std::vector<std::string>& sonNames);
    static engine::Ref<engine::GameObject> FindSceneObject(const engine::Ref<engine::Transform>& parent,
                                                           std::string_view sonName);

    template <class T>
    static engine::Ref<T> FindComponent(const engine::Ref<engine::Transform>& parent,
                                        std::string_view sonName) {
        engine::Ref<engine::Transform> t = FindTransform(parent, sonName);
        engine::Transform* raw = t.get();
        return raw ? raw->GetComponent<T>() : engine::Ref<T>{};
    }
    template <class T>
    static engine::Ref<T> FindComponent(const engine::Ref<engine::GameObject>& parent,
                                        std::string_view sonName) {
        const engine::GameObject* go = parent.get();
        return go ? FindComponent<T>(go->transform(), sonName) : engine::Ref<T>{};
    }
};

// Fills the launcher's "splash_1" lookup slot with FindComponent<Image>.
void InstallUiLauncherServices();

}  // namespace angler
