// Scene components: the layer placement of SceneObjectAlign and the selection of
// SceneObjectContainer.
#include "presentation/ui/SceneObjectAlign.h"
#include "presentation/ui/SceneObjectContainer.h"

namespace angler {

std::map<int, float>& SceneObjectAlign::Offset() {
    static std::map<int, float> offset;
    return offset;
}

void SceneObjectAlign::Repos() {
    engine::GameObject* go = gameObject().get();
    if (!go) return;
    const int key = go->layer();
    auto& offset = Offset();
    auto it = offset.try_emplace(key, Min).first;
    float a = it->second;
    if (a + Space > Max) a = Min;  // the row starts again at the left edge
    engine::Transform* t = go->transform().get();
    engine::Vector3 p = t->position();
    t->SetPosition({a + Space * 0.5f, p.y, p.z});
    it->second = a + Space;
}

std::optional<std::vector<ComponentWithTag>> SceneObjectContainer::Get(Lookup type, ComponentTag ct,
                                                                        bool bLessThan) const {
    if (objects.empty()) return std::nullopt;
    std::vector<ComponentWithTag> out;
    for (const auto& entry : objects) {
        engine::Component* c = entry.Object.get();
        if (!c) continue;
        bool selected = ct == ComponentTag::All ||
                        (bLessThan ? static_cast<int32_t>(entry.Tag) <= static_cast<int32_t>(ct) : entry.Tag == ct);
        if (!selected || !type) continue;
        engine::GameObject* go = c->gameObject().get();
        if (!go) continue;
        if (auto found = type(*go)) out.push_back({entry.Tag, found});
    }
    return out;
}

}  // namespace angler
