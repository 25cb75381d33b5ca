// Renderer: the scene side of what draws an object: enabled flag, sorting layer and order, the
// shared materials (assets, used by every renderer that names them) and the renderer's own material
// instances. Asking for materials() gives every slot whose material is not yet this renderer's own
// a copy named "<name> (Instance)", once; later requests return the same copies. SetMaterials puts
// any materials in the slots (copies this renderer made stay its own). The kinds: MeshRenderer,
// SkinnedMeshRenderer, SpriteRenderer (colour, flips, sprite).
// A renderer's own copies are destroyed with it (deferred), so copies cannot pile up in the table
// when objects come and go; shared materials are never touched.
// Main thread only, like every component.
// Does not: draw, cull, hold meshes or bones. The render pipeline (engine/render) reads these.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/net/Texture2D.h"
#include "engine/render/Material.h"

namespace engine {

class Renderer : public Component {
public:
    Renderer() = default;
    // A copy (Instantiate) shares the original's materials; its own copies start empty.
    Renderer(const Renderer& other);

    // Slots as they are now (shared assets or this renderer's copies).
    const std::vector<Ref<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<Ref<Material>> materials) { materials_ = std::move(materials); }
    Ref<Material> sharedMaterial() const { return materials_.empty() ? Ref<Material>{} : materials_[0]; }
    void SetSharedMaterial(const Ref<Material>& material);

    // This renderer's own copies, made on first request (see the top of this file). Empty slots stay empty.
    std::vector<Ref<Material>> materials();
    void SetMaterials(std::vector<Ref<Material>> materials) { materials_ = std::move(materials); }
    Ref<Material> material();  // materials()[0], null without slots
    void SetMaterial(const Ref<Material>& material) { SetSharedMaterial(material); }
    // True when `material` is a copy this renderer made.
    bool OwnsInstance(const Ref<Material>& material) const;
    int instancesMade() const { return static_cast<int>(owned_.size()); }

    const std::string& sortingLayerName() const { return sortingLayerName_; }
    void SetSortingLayerName(std::string name) { sortingLayerName_ = std::move(name); }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    // Rendering layers (a bit each; the first by default) that draw filters match against.
    uint32_t renderingLayerMask() const { return renderingLayerMask_; }
    void SetRenderingLayerMask(uint32_t mask) { renderingLayerMask_ = mask; }

    void OnDestroy() override;

private:
    std::vector<Ref<Material>> materials_;
    std::vector<Ref<Material>> owned_;
    std::string sortingLayerName_ = "Default";
    int sortingOrder_ = 0;
    uint32_t renderingLayerMask_ = 1;
};

class MeshRenderer final : public Renderer {};

class SkinnedMeshRenderer final : public Renderer {};

class SpriteRenderer final : public Renderer {
public:
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    bool flipX() const { return flipX_; }
    void SetFlipX(bool f) { flipX_ = f; }
    bool flipY() const { return flipY_; }
    void SetFlipY(bool f) { flipY_ = f; }
    Ref<Sprite> sprite() const { return sprite_; }
    void SetSprite(const Ref<Sprite>& s) { sprite_ = s; }

private:
    Color color_ = Color::white();
    bool flipX_ = false;
    bool flipY_ = false;
    Ref<Sprite> sprite_;
};

}  // namespace engine
