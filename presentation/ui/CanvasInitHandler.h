// CanvasInitHandler: sets up its canvas when it is created: the plane distance, then the camera
// (CameraType Main: the main camera; UI: the first enabled camera tagged "UICamera", none: the
// camera stays; any other value: left alone). Without a canvas in _canvas it takes the one on its
// object. The fields are read only then.
// Main thread only. Does not: follow later camera changes.
#pragma once

#include "engine/core/Object.h"

namespace engine {
class Canvas;
}

namespace angler {

enum class CameraType { Main = 0, UI = 1 };

class CanvasInitHandler : public engine::Component {
public:
    CameraType _camera = CameraType::Main;
    engine::Ref<engine::Canvas> _canvas;
    int _planeDistance = 99980;

    void Awake() override { Apply(); }

private:
    void Apply();
};

}  // namespace angler
