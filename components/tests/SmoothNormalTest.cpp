// SmoothNormal: a cube whose corners are split into three vertices, one per face, gets at every
// corner the mean of the three face normals (length about 0.577, not re-normalised).
#include <gtest/gtest.h>

#include <cmath>

#include "components/SmoothNormal.h"

namespace angler {
namespace {

TEST(SmoothNormalTest, SplitCubeCornersGetTheMeanOfTheirFaceNormals) {
    std::vector<engine::Vector3> vertices;
    std::vector<engine::Vector3> normals;
    const engine::Vector3 faces[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& f : faces) {
        // The four corners of this face, each a vertex of its own with the face's normal.
        for (float a : {-0.5f, 0.5f}) {
            for (float b : {-0.5f, 0.5f}) {
                engine::Vector3 v = f.x != 0   ? engine::Vector3{f.x * 0.5f, a, b}
                                    : f.y != 0 ? engine::Vector3{a, f.y * 0.5f, b}
                                               : engine::Vector3{a, b, f.z * 0.5f};
                vertices.push_back(v);
                normals.push_back(f);
            }
        }
    }
    std::vector<engine::Vector3> out = SmoothNormal::MeshNormalAverage(vertices, normals);
    ASSERT_EQ(out.size(), 24u);
    double sumLength = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const engine::Vector3& v = vertices[i];
        const engine::Vector3& n = out[i];
        // Points outward from the corner, a third of each axis.
        EXPECT_FLOAT_EQ(n.x, v.x > 0 ? 1.0f / 3 : -1.0f / 3);
        EXPECT_FLOAT_EQ(n.y, v.y > 0 ? 1.0f / 3 : -1.0f / 3);
        EXPECT_FLOAT_EQ(n.z, v.z > 0 ? 1.0f / 3 : -1.0f / 3);
        sumLength += std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
    }
    EXPECT_NEAR(sumLength / 24, 0.577, 0.001);
    // A vertex alone keeps its own normal.
    EXPECT_FLOAT_EQ(SmoothNormal::MeshNormalAverage({{9, 9, 9}}, {{0, 2, 0}})[0].y, 2.0f);
}

}  // namespace
}  // namespace angler
