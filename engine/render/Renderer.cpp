// Renderer: material slots and the renderer's own instances.
#include "engine/render/Renderer.h"

#include <algorithm>

namespace engine {

Renderer::Renderer(const Renderer& other)
    : Component(other),
      materials_(other.materials_),
      sortingLayerName_(other.sortingLayerName_),
      sortingOrder_(other.sortingOrder_) {
    // The original's copies stay the original's: the new renderer makes its own when asked.
}

void Renderer::SetSharedMaterial(const Ref<Material>& material) {
    if (materials_.empty())
        materials_.push_back(material);
    else
        materials_[0] = material;
}

bool Renderer::OwnsInstance(const Ref<Material>& material) const {
    return material && std::find(owned_.begin(), owned_.end(), material) != owned_.end();
}

std::vector<Ref<Material>> Renderer::materials() {
    for (auto& slot : materials_) {
        Material* m = slot.get();
        if (!m || OwnsInstance(slot)) continue;
        Ref<Material> copy = Object::Create<Material>(*m);
        copy->SetName(m->name() + " (Instance)");
        owned_.push_back(copy);
        slot = copy;
    }
    return materials_;
}

Ref<Material> Renderer::material() {
    if (materials_.empty()) return {};
    return materials()[0];
}

void Renderer::OnDestroy() {
    for (auto& m : owned_) Object::Destroy(m);
    owned_.clear();
}

}  // namespace engine
