// Mesh: index checks, bounds, the quad.
#include "engine/render/Mesh.h"

#include <algorithm>

namespace engine {

bool Mesh::SetTriangles(std::vector<int> indices) {
    if (indices.size() % 3 != 0) return false;
    // Indices are checked against the current vertices, so fill those first. A refusal leaves the
    // previous triangles in place.
    const int limit = static_cast<int>(vertices.size());
    for (int i : indices) {
        if (i < 0 || i >= limit) return false;
        if (indexFormat == IndexFormat::UInt16 && i > 65535) return false;
    }
    triangles = std::move(indices);
    return true;
}

void Mesh::GetBounds(Vector3* min, Vector3* max) const {
    Vector3 lo{}, hi{};
    // Starts from a real vertex rather than zero: x values 2 and 5 must give 2 to 5, not 0 to 5.
    if (!vertices.empty()) lo = hi = vertices[0];
    for (const Vector3& v : vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    // Either pointer may be null when the caller wants one corner.
    if (min) *min = lo;
    if (max) *max = hi;
}

Ref<Mesh> Mesh::CreateQuad(float width, float height) {
    Ref<Mesh> m = Object::Create<Mesh>("Quad");
    const float hx = width * 0.5f, hy = height * 0.5f;
    m->vertices = {{-hx, -hy, 0}, {hx, -hy, 0}, {hx, hy, 0}, {-hx, hy, 0}};
    m->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Two triangles share the diagonal from corner 0 to corner 2.
    m->SetTriangles({0, 1, 2, 0, 2, 3});
    return m;
}

}  // namespace engine
