// AnimationCurve: Hermite evaluation held at both ends.
#include "engine/core/AnimationCurve.h"

namespace engine {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) {
    for (const Keyframe& k : keys) AddKey(k);
}

int AnimationCurve::AddKey(Keyframe key) {
    std::size_t i = keys_.size();
    while (i > 0 && keys_[i - 1].time > key.time) --i;
    keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(i), key);
    return static_cast<int>(i);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    std::size_t i = 1;
    while (keys_[i].time <= time) ++i;  // the last key is past time, so this stops inside
    const Keyframe& a = keys_[i - 1];
    const Keyframe& b = keys_[i];
    float d = b.time - a.time;
    if (d <= 0.0f) return b.value;
    float s = (time - a.time) / d;
    float s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * d * a.outTangent + (-2 * s3 + 3 * s2) * b.value +
           (s3 - s2) * d * b.inTangent;
}

}  // namespace engine
