/*
 * Runs a timed viewport jitter as a small state machine: Shake loads the presets and raises
 * isShakeCamera, and Update counts down, jitters and finally clears the flag.
 */
#include "presentation/effects/ShakeEvent.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

namespace angler {

// The flag is left alone here, so a shake begun before Start goes on with these values, not the
// presets.
void ShakeEvent::Start() {
    cam = engine::Camera::main();
    shakeTime = 1.0f;
    fps = 20.0f;
    frameTime = 0.03f;
    shakeDelta = 0.01f;
}

void ShakeEvent::TakePresets() {
    shakeTime = _shakeTime;
    fps = _fps;
    frameTime = _frameTime;
    shakeDelta = _shakeDelta;
}

void ShakeEvent::Shake() {
    TakePresets();
    isShakeCamera = true;
}

void ShakeEvent::Update() {
    if (!isShakeCamera || !(shakeTime > 0)) return;
    const float dt = engine::Time::deltaTime();
    shakeTime -= dt;
    engine::Camera* camera = cam.get();
    if (shakeTime <= 0) {
        if (camera) camera->SetRect({0, 0, 1, 1});
        TakePresets();
        isShakeCamera = false;
        return;
    }
    frameTime += dt;
    // With the presets 20 and 0.03, the first move comes once more than 0.02 s has been added,
    // later ones after more than 0.05 s.
    if (1.0 / static_cast<double>(fps) < static_cast<double>(frameTime)) {
        frameTime = 0;
        float rx = engine::Random::value();
        float ry = engine::Random::value();
        if (camera) {
            camera->SetRect({-std::fabs(shakeDelta * (2 * rx - 1)), -std::fabs(shakeDelta * (2 * ry - 1)), 1, 1});
        }
    }
}

}  // namespace angler
