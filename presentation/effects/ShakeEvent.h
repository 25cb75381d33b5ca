// ShakeEvent: shakes the main camera by jittering its viewport rectangle. Shake() copies the presets
// (_shakeTime, _fps, _frameTime, _shakeDelta) into the working values and starts; each frame takes
// the frame time off shakeTime and, once more than 1/fps has passed since the last step, moves the
// viewport to (-|shakeDelta (2rx - 1)|, -|shakeDelta (2ry - 1)|, 1, 1) with rx then ry from
// engine::Random: the view only ever moves left and down. When the time is up the viewport goes
// back to (0, 0, 1, 1), the presets are copied in again and the shake stops.
// Construction sets fps 60 and shakeDelta 0.5; Start takes the main camera and sets the working
// values to 1 s, 20, 0.03 and 0.01 (they matter only when isShakeCamera was set beforehand).
// Main thread only (engine Update). Does not: move the camera itself, or pick up a camera that
// becomes main later.
#pragma once

#include "engine/core/Object.h"

namespace engine {
class Camera;
}

namespace angler {

class ShakeEvent : public engine::Component {
public:
    bool isShakeCamera = false;
    float shakeTime = 0.0f;
    float fps = 60.0f;
    float frameTime = 0.0f;
    float shakeDelta = 0.5f;
    float _shakeTime = 10.0f;
    float _fps = 20.0f;
    float _frameTime = 0.03f;
    float _shakeDelta = 0.5f;
    engine::Ref<engine::Camera> cam;

    void Shake();

    void Start() override;
    void Update() override;

private:
    void TakePresets();
};

}  // namespace angler
