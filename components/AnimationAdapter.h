// AnimationAdapter: rescales an animated object's world position every frame from the design
// world size its animation was authored for (desingWorld, spelled as the scripts know it) to the
// actual window world size, mirroring an axis on request. It runs in LateUpdate, after the
// animator has written this frame's position; without an animation writing the position every
// frame the scaling compounds from frame to frame.
// Main thread only. Does not: touch z, rotation or scale.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace angler {

class AnimationAdapter final : public engine::Component {
public:
    engine::Vector2 desingWorld{20, 10};
    engine::Vector2 winWorld{};
    bool xReverse = false;
    bool yReverse = false;

    void Init(engine::Vector2 win, bool xRev, bool yRev);
    void LateUpdate() override;
};

}  // namespace angler
