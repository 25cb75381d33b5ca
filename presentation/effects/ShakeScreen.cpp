/*
 * Builds one tween sequence from the list of steps and plays it on the target, after ending
 * whatever ran there before. The target is cached in shakeObj once found.
 */
#include "presentation/effects/ShakeScreen.h"


namespace angler {

void ShakeScreen::Shake() {
    if (!shakeObj) {
        if (auto bg = engine::GameObject::Find("bg_root")) shakeObj = bg->transform();
    }
    engine::Transform* t = shakeObj.get();
    if (!t || shakes.empty()) return;
    engine::Tweens::Kill(shakeObj, false);
    // Done after the kill, so that no running tween can write over it and the new shake starts
    // from the rest pose.
    t->SetLocalPosition({0, 0, 0});
    t->SetLocalScale({1, 1, 1});
    engine::Sequence seq = engine::Tweens::NewSequence();
    seq.SetTarget(shakeObj);
    for (const auto& p : shakes) {
        // An empty entry is skipped whole and adds no pause.
        if (!p) continue;
        seq.AppendInterval(p->delay);
        engine::Tween scale = engine::Tweens::ShakeScale(shakeObj, p->duration, {0.01f, 0.01f, 0.01f}, p->times,
                                                         p->range, true, engine::ShakeRandomness::Full);
        scale.SetEase(engine::Ease::OutBounce).SetAutoKill(true);
        seq.Append(scale);
        engine::Tween rotation = engine::Tweens::ShakeRotation(shakeObj, p->duration, {p->range, p->range, p->range},
                                                               p->times, p->range, true, engine::ShakeRandomness::Full);
        rotation.SetEase(engine::Ease::OutBounce).SetAutoKill(true);
        // Joined, not appended, so the rotation starts together with the scale shake instead of
        // after it.
        seq.Join(rotation);
    }
    seq.Play();
    sequence_ = seq;
}

}  // namespace angler
