// Ease: the easing curves of the tween library, as functions of normalised time t in [0, 1] that
// return 0 at t = 0 and 1 at t = 1 exactly.
//
// Defaults: a tween created without SetEase uses kDefaultEase (OutQuad, 1 - (1 - t)^2); path
// tweens are created Linear, because constant speed along the curve is their point. Sequences have
// no ease of their own: their children's eases apply.
#pragma once

namespace engine {

enum class Ease {
    Unset = 0,  // the library default (kDefaultEase)
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    OutBounce,  // three bounces, the last one touching 1 at t = 1
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;

// t outside [0, 1] is clamped; Unset evaluates as kDefaultEase.
float EaseValue(Ease ease, float t);
const char* ToString(Ease ease);

}  // namespace engine
