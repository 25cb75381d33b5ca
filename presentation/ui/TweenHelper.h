// TweenHelper: starts the common tweens of the tween library on whatever UIHelper::GetTransform
// resolves from an engine object, and returns the tween so that the caller (scripts, mostly) can
// set its ease, delay and callbacks. Nothing resolves (a missing or destroyed object, an asset):
// no tween starts and the result is an inactive tween (nil for scripts). `time` is the duration in
// seconds; `mode` is the library's rotate mode (0 shortest way, 1 beyond 360 degrees, 2 added on the
// world axes, 3 added on the local axes); `snapping` rounds the written values to whole numbers.
// Each tween takes the transform as its target, so it goes with the object (safe mode).
// Main thread only. Does not: keep the tweens, or kill earlier tweens of the same transform.
#pragma once

#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace angler {

class TweenHelper {
public:
    using ObjectRef = engine::Ref<engine::Object>;

    static engine::Tween LocalMove(const ObjectRef& uObject, float x, float y, float z, float time,
                                   bool snapping = false);
    static engine::Tween Move(const ObjectRef& uObject, float x, float y, float z, float time);
    static engine::Tween LocalRotate(const ObjectRef& uObject, float x, float y, float z, float time, int mode = 0);
    static engine::Tween Rotate(const ObjectRef& uObject, float x, float y, float z, float time, int mode = 0);
    static engine::Tween Scale(const ObjectRef& uObject, float x, float y, float z, float time);
    static engine::Tween ShakeScale(const ObjectRef& uObject, float x, float y, float z, float time, int vibrato = 10,
                                    float randomness = 90, bool fadeOut = true);
    static engine::Tween BlendableLocalRotateBy(const ObjectRef& uObject, float x, float y, float z, float time,
                                                int mode = 0);
    static engine::Tween BlendableLocalMoveBy(const ObjectRef& uObject, float x, float y, float z, float time,
                                              bool snapping = false);
};

}  // namespace angler
