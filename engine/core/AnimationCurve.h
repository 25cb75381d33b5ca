// AnimationCurve: a keyed curve of cubic Hermite segments (each key: time, value, incoming and
// outgoing slope), held at its first and last value outside the keys (the default wrap of the
// engine's curves). The easing curves of the timeline tracks are two-key curves from (0, 0) to (1, 1).
// Plain values without shared state: any thread.
// Does not: sort keys (AddKey keeps them in time order as it inserts), loop or ping-pong outside the
// keys, or weight tangents.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
    constexpr Keyframe() = default;
    constexpr Keyframe(float t, float v, float in = 0, float out = 0) : time(t), value(v), inTangent(in), outTangent(out) {}
    constexpr bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);

    // Inserts in time order (a key at an existing time goes after it); returns its index.
    int AddKey(Keyframe key);
    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }

    // No keys: 0. Before the first key its value, after the last key its value; between keys k0 and
    // k1 with s = (t - k0.time) / (k1.time - k0.time) and d = k1.time - k0.time:
    //   (2s^3 - 3s^2 + 1)·v0 + (s^3 - 2s^2 + s)·d·m0 + (-2s^3 + 3s^2)·v1 + (s^3 - s^2)·d·m1
    // with m0 the outgoing slope of k0 and m1 the incoming slope of k1.
    float Evaluate(float time) const;

private:
    std::vector<Keyframe> keys_;
};

}  // namespace engine
