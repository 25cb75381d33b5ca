// Image: the engine's user-interface image widget, as far as the system needs it so far: a colour
// (tint and alpha) on a scene object. Headless: nothing is drawn.
// Does not: hold sprites, lay out, raycast. Those arrive with the widgets that need them.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Image : public Component {
public:
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }

private:
    Color color_ = Color::white();
};

}  // namespace engine
