// FishShadow: sizes a full-screen shadow image to the screen: on Start, when the object has an
// image widget and a RectTransform, the RectTransform's size becomes the screen's width and height
// in pixels (engine/core/Screen.h).
// Main thread only. Does not: follow later changes of the screen size, touch anchors or pivot.
#pragma once

#include "engine/core/Object.h"

namespace angler {

class FishShadow : public engine::Component {
public:
    void Start() override;
};

}  // namespace angler
