// TweenHelper: the eight tweens on a resolved transform.
#include "presentation/ui/TweenHelper.h"

#include "presentation/ui/UIHelper.h"

namespace angler {

namespace {
using engine::Tween;
using engine::Tweens;
using engine::Vector3;

engine::RotateMode ModeOf(int mode) {
    return mode >= 0 && mode <= 3 ? static_cast<engine::RotateMode>(mode) : engine::RotateMode::Fast;
}

// Starts make(transform) when a transform resolves, with the transform as the tween's target.
template <class Make>
Tween On(const TweenHelper::ObjectRef& o, Make&& make) {
    engine::Ref<engine::Transform> t = UIHelper::GetTransform(o);
    if (!t) return {};
    Tween tween = make(t);
    tween.SetTarget(engine::Ref<engine::Object>(t));
    return tween;
}
}  // namespace

Tween TweenHelper::LocalMove(const ObjectRef& o, float x, float y, float z, float time, bool snapping) {
    return On(o, [&](auto t) { return Tweens::LocalMove(t, Vector3{x, y, z}, time, snapping); });
}
Tween TweenHelper::Move(const ObjectRef& o, float x, float y, float z, float time) {
    return On(o, [&](auto t) { return Tweens::Move(t, Vector3{x, y, z}, time, false); });
}
Tween TweenHelper::LocalRotate(const ObjectRef& o, float x, float y, float z, float time, int mode) {
    return On(o, [&](auto t) { return Tweens::LocalRotate(t, Vector3{x, y, z}, time, ModeOf(mode)); });
}
Tween TweenHelper::Rotate(const ObjectRef& o, float x, float y, float z, float time, int mode) {
    return On(o, [&](auto t) { return Tweens::Rotate(t, Vector3{x, y, z}, time, ModeOf(mode)); });
}
Tween TweenHelper::Scale(const ObjectRef& o, float x, float y, float z, float time) {
    return On(o, [&](auto t) { return Tweens::Scale(t, Vector3{x, y, z}, time); });
}
Tween TweenHelper::ShakeScale(const ObjectRef& o, float x, float y, float z, float time, int vibrato, float randomness,
                              bool fadeOut) {
    return On(o, [&](auto t) {
        return Tweens::ShakeScale(t, time, Vector3{x, y, z}, vibrato, randomness, fadeOut,
                                  engine::ShakeRandomness::Full);
    });
}
Tween TweenHelper::BlendableLocalRotateBy(const ObjectRef& o, float x, float y, float z, float time, int mode) {
    return On(o, [&](auto t) { return Tweens::BlendableLocalRotateBy(t, Vector3{x, y, z}, time, ModeOf(mode)); });
}
Tween TweenHelper::BlendableLocalMoveBy(const ObjectRef& o, float x, float y, float z, float time, bool snapping) {
    return On(o, [&](auto t) { return Tweens::BlendableLocalMoveBy(t, Vector3{x, y, z}, time, snapping); });
}

}  // namespace angler
