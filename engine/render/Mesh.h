// Mesh: triangle geometry the pipeline draws: positions, optional texture coordinates and colours
// (one per vertex when present), triangle indices in 16- or 32-bit form. A mesh drawn with a
// transform has its positions taken through model, view and projection; the full-screen triangle of
// the overlay pass is positioned in clip space directly (an identity matrix draw).
// MeshFilter: the component that gives a MeshRenderer its mesh.
// Main thread only (it lives in the object table). Does not: normals, tangents, sub-meshes, bounds
// beyond the vertices' box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

enum class IndexFormat { UInt16 = 0, UInt32 = 1 };

class Mesh final : public Object {
public:
    explicit Mesh(std::string name = "Mesh") : Object(std::move(name)) {}

    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    std::vector<int> triangles;
    IndexFormat indexFormat = IndexFormat::UInt32;

    // Refused (false) when an index is out of range, the count is not a multiple of three, or a
    // 16-bit mesh names a vertex above 65535.
    bool SetTriangles(std::vector<int> indices);
    // Lowest and highest corner of the vertices (zero for an empty mesh).
    void GetBounds(Vector3* min, Vector3* max) const;

    // A width x height quad in the x-y plane centred on the origin, texture coordinates 0..1.
    static Ref<Mesh> CreateQuad(float width = 1, float height = 1);
};

class MeshFilter final : public Component {
public:
    Ref<Mesh> sharedMesh() const { return mesh_; }
    void SetSharedMesh(const Ref<Mesh>& m) { mesh_ = m; }

private:
    Ref<Mesh> mesh_;
};

}  // namespace engine
