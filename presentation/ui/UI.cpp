// UI: name and path search over the transform hierarchy.
#include "presentation/ui/UI.h"

#include "engine/ui/Image.h"
#include "shell/LauncherServices.h"

namespace angler {

engine::Ref<engine::Transform> UI::FindTransform(const engine::Ref<engine::Transform>& parent,
                                                 std::string_view sonName) {
    const engine::Transform* p = parent.get();
    if (!p) return {};
    if (auto direct = p->Find(sonName)) return direct;
    for (const auto& child : p->children()) {
        if (auto found = FindTransform(child, sonName)) return found;
    }
    return {};
}

engine::Ref<engine::Transform> UI::FindTransform(const engine::Ref<engine::GameObject>& parent,
                                                 std::string_view sonName) {
    const engine::GameObject* go = parent.get();
    return go ? FindTransform(go->transform(), sonName) : engine::Ref<engine::Transform>{};
}

engine::Ref<engine::Transform> UI::FindTransformByPath(const engine::Ref<engine::Transform>& parent,
                                                       const std::vector<std::string>& sonNames) {
    engine::Ref<engine::Transform> current = parent;
    for (const auto& name : sonNames) {
        const engine::Transform* c = current.get();
        if (!c) return {};
        current = c->Find(name);
    }
    return current.get() ? current : engine::Ref<engine::Transform>{};
}

engine::Ref<engine::GameObject> UI::FindSceneObject(const engine::Ref<engine::Transform>& parent,
                                                    std::string_view sonName) {
    auto t = FindTransform(parent, sonName);
    const engine::Transform* raw = t.get();
    return raw ? raw->gameObject() : engine::Ref<engine::GameObject>{};
}

void InstallUiLauncherServices() {
    LauncherServices::Get().findImage = [](const engine::Ref<engine::Transform>& parent,
                                           const std::string& name) {
        return UI::FindComponent<engine::Image>(parent, name);
    };
}

}  // namespace angler
