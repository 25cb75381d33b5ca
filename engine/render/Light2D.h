// Light2D: the light of the render pipeline's 2D renderer, scene side: its kind, colour and
// intensity, and for the freeform kind a shape path (a closed outline in the light's local space)
// with the mesh the drawing side fills. The shape path and the mesh rebuild are not public: like the
// engine's own light, they are reached by name through MemberTable ("m_ShapePath", a
// std::vector<Vector3>, and "UpdateMesh", no arguments), registered for this exact type; a class
// derived from Light2D lists no such members. shapePath() and the mesh are public for reading.
// Main thread only. Headless: nothing is lit or drawn; the mesh is a triangle fan of the path.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

enum class Light2DType { Parametric = 0, Freeform = 1, Sprite = 2, Point = 3, Global = 4 };

class Light2D : public Component {
public:
    Light2D();
    Light2D(const Light2D& other) = default;

    Light2DType lightType = Light2DType::Freeform;
    Color color = Color::white();
    float intensity = 1.0f;

    const std::vector<Vector3>& shapePath() const { return m_ShapePath; }
    // The mesh as the last UpdateMesh left it; meshRebuilds counts the rebuilds.
    const std::vector<Vector3>& meshVertices() const { return meshVertices_; }
    const std::vector<int>& meshTriangles() const { return meshTriangles_; }
    int meshRebuilds() const { return meshRebuilds_; }

private:
    void UpdateMesh();

    std::vector<Vector3> m_ShapePath{{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    std::vector<Vector3> meshVertices_;
    std::vector<int> meshTriangles_;
    int meshRebuilds_ = 0;
};

}  // namespace engine
