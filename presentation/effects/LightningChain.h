// LightningChain: a jagged lightning line between two transforms, drawn by the line renderer on the
// same object and rebuilt every `interval` seconds (0: every frame) by random midpoint
// displacement: each segment's midpoint moves sideways by up to half the current offset in x and
// y, and the offset halves at each level until it falls below `detail`. `num` strokes alternate
// direction (start to end, then back). Randomness comes from engine::Random (rx, then ry, per
// midpoint, depth first), so a seeded stream replays a line exactly.
//
// Guard rails the plain rule lacks: `detail` at or below 0 (or not a number) would recurse for
// ever and a tiny one grows the line exponentially, so detail is clamped to kMinDetail and a stroke
// stops subdividing at kMaxDepth levels (kMaxPointsPerStroke points); either logs one warning per
// offending setting.
// Main thread only (engine Update). Does not: draw, animate the width, or keep old lines.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class LineRenderer;
}

namespace angler {

class LightningChain : public engine::Component {
public:
    static constexpr float kMinDetail = 1e-4f;
    static constexpr int kMaxDepth = 12;
    static constexpr int kMaxPointsPerStroke = 1 << kMaxDepth;  // 4096, the destination not counted

    engine::Ref<engine::Transform> StartPosition;
    engine::Ref<engine::Transform> EndPostion;  // spelled so: the scripts use this name
    float yOffset = 0.0f;
    float detail = 1.0f;
    float displacement = 15.0f;
    float interval = 0.0f;
    int num = 1;

    // The points of the last rebuild, in line order.
    const std::vector<engine::Vector3>& points() const { return points_; }
    float elapsed() const { return time_; }
    // Rebuilds made so far (tests, benchmarks).
    int rebuilds() const { return rebuilds_; }

    void Awake() override;
    void Update() override;

private:
    void Rebuild();
    void Displace(engine::Vector3 a, engine::Vector3 b, float d, float minDetail, int depth);

    engine::Ref<engine::LineRenderer> line_;
    std::vector<engine::Vector3> points_;
    float time_ = 0.0f;
    int rebuilds_ = 0;
    bool depthCapped_ = false;  // this rebuild hit kMaxDepth
    float warnedDetail_ = 1.0f;        // the detail last warned about (no repeat per frame)
    float warnedDisplacement_ = -1.0f;  // and the displacement of the last depth warning
};

}  // namespace angler
