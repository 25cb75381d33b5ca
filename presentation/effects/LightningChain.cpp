/*
 * Rebuilds a jagged polyline on a timer and hands it to the line renderer that Awake looks up.
 * Update decides when a rebuild is due, Rebuild runs the strokes, and Displace splits each stroke
 * recursively, appending to points_ in line order. Displace reports a cut stroke only through
 * depthCapped_, so Rebuild clears that flag before the strokes and reads it after them.
 */
#include "presentation/effects/LightningChain.h"

#include <cmath>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/LineRenderer.h"

namespace angler {

using engine::Vector3;

void LightningChain::Awake() { line_ = GetComponent<engine::LineRenderer>(); }

void LightningChain::Update() {
    // The test for 0 makes the first frame draw at once. The frame time is added after the reset,
    // so with interval 0.5 and frames of 0.125 s rebuilds fall in frames 1, 5 and 9.
    if (engine::Time::timeScale() != 0.0f && (time_ == 0.0f || time_ >= interval)) {
        Rebuild();
        time_ = 0.0f;
    }
    time_ += engine::Time::deltaTime();
}

void LightningChain::Rebuild() {
    points_.clear();
    float minDetail = detail;
    // Written as a negation so that NaN is clamped too. NaN never equals itself, hence the
    // separate isnan test that keeps it from warning at each rebuild.
    if (!(detail >= kMinDetail)) {
        minDetail = kMinDetail;
        bool alreadyWarned = warnedDetail_ == detail || (std::isnan(warnedDetail_) && std::isnan(detail));
        if (!alreadyWarned) {
            warnedDetail_ = detail;
            engine::Debug::LogWarning("[LightningChain] detail " + std::to_string(detail) + " is below " +
                                      std::to_string(kMinDetail) + ", using " + std::to_string(kMinDetail));
        }
    }
    depthCapped_ = false;
    Vector3 start, destination;
    for (int i = 0; i < num; ++i) {
        const engine::Ref<engine::Transform>& from = (i % 2 == 0) ? StartPosition : EndPostion;
        const engine::Ref<engine::Transform>& to = (i % 2 == 0) ? EndPostion : StartPosition;
        // A missing end stays where the previous stroke (or the origin) had it.
        if (const engine::Transform* t = from.get()) start = t->position() + Vector3{0, yOffset, 0};
        if (const engine::Transform* t = to.get()) destination = t->position() + Vector3{0, yOffset, 0};
        Displace(start, destination, displacement, minDetail, 0);
        // Displace adds only the start of each piece, so the stroke's last point is added here.
        points_.push_back(destination);
    }
    if (depthCapped_ && warnedDisplacement_ != displacement) {
        warnedDisplacement_ = displacement;
        engine::Debug::LogWarning("[LightningChain] displacement " + std::to_string(displacement) + " over detail " +
                                  std::to_string(minDetail) + " needs more than " +
                                  std::to_string(kMaxPointsPerStroke) + " points a stroke; cut there");
    }
    if (engine::LineRenderer* line = line_.get()) {
        line->SetPositionCount(static_cast<int>(points_.size()));
        line->SetPositions(points_);
    }
    ++rebuilds_;
}

void LightningChain::Displace(Vector3 a, Vector3 b, float d, float minDetail, int depth) {
    if (d < minDetail) {
        points_.push_back(a);
        return;
    }
    if (depth >= kMaxDepth) {
        depthCapped_ = true;
        points_.push_back(a);
        return;
    }
    float rx = engine::Random::value();
    float ry = engine::Random::value();
    Vector3 m{(a.x + b.x) / 2 + d * (rx - 0.5f), (a.y + b.y) / 2 + d * (ry - 0.5f), (a.z + b.z) / 2};
    // The first half must be finished before the second, or the points would leave line order.
    Displace(a, m, d / 2, minDetail, depth + 1);
    Displace(m, b, d / 2, minDetail, depth + 1);
}

}  // namespace angler
