// The 2D light's by-name members (found for the exact type only, checked value type, the mesh
// rebuild) and the line renderer's point list.
#include "engine/render/Light2D.h"

#include <gtest/gtest.h>

#include <any>
#include <stdexcept>
#include <vector>

#include "engine/core/MemberTable.h"
#include "engine/core/tests/EngineTestSupport.h"
#include "engine/render/LineRenderer.h"

namespace engine {
namespace {

// Reaches a light's shape path and mesh rebuild through name look-ups, then pushes a line
// renderer's point list past its limits. A look-up returns a descriptor that is not tied to one
// object, so the light is passed again to SetValue, GetValue and Invoke. Each test creates its own
// game object and adds the component it needs.
class Light2DTest : public test::EngineTest {};

class TintedLight2D : public Light2D {};

TEST_F(Light2DTest, ShapePathAndMeshRebuildAreReachedByName) {
    Ref<Light2D> light = GameObject::Create("lit")->AddComponent<Light2D>();
    const MemberTable::Field* path = MemberTable::FindField(*light, "m_ShapePath");
    const MemberTable::Method* rebuild = MemberTable::FindMethod(*light, "UpdateMesh");
    ASSERT_NE(path, nullptr);
    ASSERT_NE(rebuild, nullptr);
    // Five points, so that the fan from point 0 must give 5 - 2 = 3 triangles, the last being 0,
    // 3, 4.
    std::vector<Vector3> square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 2, 0}};
    path->SetValue(*light, std::any(square));
    EXPECT_EQ(light->shapePath(), square);
    // Writing the path leaves the mesh alone; the rebuild has to be invoked after it.
    EXPECT_EQ(light->meshRebuilds(), 0);
    rebuild->Invoke(*light);
    EXPECT_EQ(light->meshRebuilds(), 1);
    EXPECT_EQ(light->meshVertices(), square);
    EXPECT_EQ(light->meshTriangles(), (std::vector<int>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
    EXPECT_EQ(std::any_cast<std::vector<Vector3>>(path->GetValue(*light)), square);
    EXPECT_THROW(path->SetValue(*light, std::any(3.0f)), std::invalid_argument);
    EXPECT_EQ(MemberTable::FindField(*light, "m_ShapePat"), nullptr);
    // Fields and methods are looked up separately, so a field's name finds no method.
    EXPECT_EQ(MemberTable::FindMethod(*light, "m_ShapePath"), nullptr);
}

TEST_F(Light2DTest, DerivedTypeListsNoneOfItsBasesMembers) {
    Ref<TintedLight2D> light = GameObject::Create("tinted")->AddComponent<TintedLight2D>();
    EXPECT_EQ(MemberTable::FindField(*light, "m_ShapePath"), nullptr);
    EXPECT_EQ(MemberTable::FindMethod(*light, "UpdateMesh"), nullptr);
}

TEST_F(Light2DTest, LineRendererKeepsItsCountAndIgnoresOutOfRangeWrites) {
    Ref<LineRenderer> line = GameObject::Create("line")->AddComponent<LineRenderer>();
    line->SetPositionCount(3);
    std::vector<Vector3> pts{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    line->SetPositions(pts);
    // Four points were passed to a count of 3: the fourth is dropped and the count does not grow.
    EXPECT_EQ(line->positionCount(), 3);
    EXPECT_EQ(line->GetPosition(2), (Vector3{3, 0, 0}));
    line->SetPosition(5, {9, 9, 9});
    EXPECT_EQ(line->GetPosition(5), Vector3{});
    line->SetPositionCount(-1);
    EXPECT_EQ(line->positionCount(), 0);
}

}  // namespace
}  // namespace engine
