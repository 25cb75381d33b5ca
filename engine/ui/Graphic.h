// Graphic: what every drawn interface widget shares: a colour (tint and alpha), a material slot
// (none: the interface's default), and whether pointer raycasts may hit it. Like every widget it
// gets a RectTransform on its object when it wakes and there is none.
// Main thread only, like every component.
// Does not: draw, build meshes, or raycast (the event system and render pipeline read these).
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    Ref<Material> material() const { return material_; }
    void SetMaterial(const Ref<Material>& m) { material_ = m; }
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }

    Ref<RectTransform> rectTransform() const;
    // The nearest canvas on this object or above it.
    Ref<Canvas> canvas() const;

    void Awake() override;

private:
    Color color_ = Color::white();
    Ref<Material> material_;
    bool raycastTarget_ = true;
};

}  // namespace engine
