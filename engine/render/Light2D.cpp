/*
 * Builds a light's mesh as a triangle fan over its outline, first in the constructor and again at
 * each UpdateMesh call, which other code reaches by name.
 */
#include "engine/render/Light2D.h"

#include "engine/core/MemberTable.h"

namespace engine {

Light2D::Light2D() {
    // The by-name members, listed once when the first light is made.
    static const bool registered = [] {
        MemberTable::RegisterField<Light2D>("m_ShapePath", &Light2D::m_ShapePath);
        MemberTable::RegisterMethod<Light2D>("UpdateMesh", &Light2D::UpdateMesh);
        return true;
    }();
    (void)registered;
    UpdateMesh();
    // The constructor's own build is not counted.
    meshRebuilds_ = 0;
}

void Light2D::UpdateMesh() {
    meshVertices_ = m_ShapePath;
    meshTriangles_.clear();
    // Four points give (0, 1, 2) and (0, 2, 3); fewer than three give no triangles.
    for (int i = 1; i + 1 < static_cast<int>(m_ShapePath.size()); ++i) {
        meshTriangles_.insert(meshTriangles_.end(), {0, i, i + 1});
    }
    ++meshRebuilds_;
}

}  // namespace engine
