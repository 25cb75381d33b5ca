// ShakeScreen: shakes a background object with a sequence of tweens, one step per ShakeParam: a
// pause of `delay`, then a shake of the local scale (strength 0.01 on every axis) joined by a shake
// of the rotation (strength `range` degrees), both over `duration` with `times` vibrations,
// randomness `range`, fading out, fully random, bounce-out ease. Shake() first kills what is
// running on the object (without completing it) and puts it back at local position 0 and scale 1;
// it also runs each time the component is enabled. Without shakeObj the object named "bg_root" is
// looked up at each shake; with no object or no steps nothing happens.
// The sequence is targeted at the shaken transform, so a new shake (or anything that kills the
// object's tweens) also ends a sequence still running.
// Main thread only. Does not: shake the camera (ShakeEvent does), or keep the sequence.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace angler {

// One step of ShakeScreen. Scripts create these.
struct ShakeParam {
    float delay = 0.0f;
    float duration = 0.4f;
    int times = 4;
    float range = 15.0f;
};

class ShakeScreen : public engine::Component {
public:
    std::vector<std::shared_ptr<ShakeParam>> shakes;
    engine::Ref<engine::Transform> shakeObj;

    void Shake();
    void OnEnable() override { Shake(); }

    // The sequence of the last shake (inactive once done or killed).
    engine::Sequence sequence() const { return sequence_; }

private:
    engine::Sequence sequence_;
};

}  // namespace angler
