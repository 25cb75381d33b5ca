// SmoothNormal: smooths the shading of its object's mesh by averaging normals over vertices that
// share a position exactly (all three coordinates equal): every member of such a group gets the
// arithmetic mean of the group's normals as they were before, not re-normalised (a cube corner
// split into three vertices gets a normal of length about 0.577). The averaging reads the old
// normals only and writes the new ones in one step.
// On creation the component copies the shared mesh of the object's static-mesh component and of
// its skinned-mesh component, averages each copy and makes it the shared mesh; that wiring waits
// for the engine's mesh object with normals (MeshNormalAverage takes the mesh's vertex and normal
// arrays meanwhile).
// Main thread only. Does not: weld vertices, recompute normals from faces, or touch tangents.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace angler {

class SmoothNormal final : public engine::Component {
public:
    // Returns the averaged normals (one per vertex; missing normals count as zero).
    static std::vector<engine::Vector3> MeshNormalAverage(const std::vector<engine::Vector3>& vertices,
                                                          const std::vector<engine::Vector3>& normals);
};

}  // namespace angler
