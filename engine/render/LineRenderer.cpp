/*
 * Keeps the line's points in one vector whose size is the position count, so SetPositionCount has
 * to make room before the other setters can store anything.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>

namespace engine {

// Clamped before the cast, since -1 as size_t would request an enormous vector.
void LineRenderer::SetPositionCount(int count) { positions_.resize(static_cast<size_t>(std::max(0, count))); }

void LineRenderer::SetPosition(int index, Vector3 position) {
    if (index < 0 || index >= positionCount()) return;
    positions_[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return {};
    return positions_[static_cast<size_t>(index)];
}

void LineRenderer::SetPositions(std::span<const Vector3> points) {
    size_t n = std::min(points.size(), positions_.size());
    std::copy_n(points.begin(), n, positions_.begin());
}

}  // namespace engine
