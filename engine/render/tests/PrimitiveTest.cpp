// Built-in shapes: what a sphere carries, and the immediate removal of its collider from the
// physics queries.
#include "engine/render/Primitive.h"

#include <gtest/gtest.h>

#include "engine/core/tests/EngineTestSupport.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

// Builds primitives and checks the parts they carry, with the physics queries as witness that the
// collider is registered and later gone. The sphere test goes in order: mesh and material first,
// then a ray that hits, then the removal of the collider and the same ray again. The collider
// count is global to Physics, so the expected 1 and 0 also need a world with no other collider in
// it.
class PrimitiveTest : public test::EngineTest {};

TEST_F(PrimitiveTest, SphereCarriesARendererAndAColliderThatLeavesAtOnce) {
    auto sphere = Primitive::Create(PrimitiveType::Sphere);
    ASSERT_TRUE(sphere);
    EXPECT_EQ(sphere->name(), "Sphere");
    auto filter = sphere->GetComponent<MeshFilter>();
    ASSERT_TRUE(filter);
    ASSERT_TRUE(filter->sharedMesh());
    Vector3 lo, hi;
    filter->sharedMesh()->GetBounds(&lo, &hi);
    EXPECT_NEAR(hi.y, 0.5f, 1e-6f);
    EXPECT_NEAR(lo.y, -0.5f, 1e-6f);
    EXPECT_EQ(filter->sharedMesh()->triangles.size() % 3, 0u);
    auto renderer = sphere->GetComponent<MeshRenderer>();
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->sharedMaterial(), Primitive::DefaultMaterial());
    auto collider = sphere->GetComponent<SphereCollider>();
    ASSERT_TRUE(collider);
    EXPECT_FLOAT_EQ(collider->radius, 0.5f);
    sphere->transform()->SetPosition({0, 0, 5});
    EXPECT_EQ(Physics::ColliderCount(), 1);
    // The sphere of radius 0.5 sits at z = 5, so a ray along +z from the origin enters it at z =
    // 4.5.
    EXPECT_TRUE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, nullptr));

    Object::DestroyImmediate(collider);  // within the call, not at the end of the frame
    EXPECT_EQ(Physics::ColliderCount(), 0);
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, nullptr));
    // Asking for the base type would find a collider of another shape too.
    EXPECT_FALSE(sphere->GetComponent<Collider>());
    EXPECT_TRUE(sphere->GetComponent<MeshRenderer>());

    auto cube = Primitive::Create(PrimitiveType::Cube);
    EXPECT_EQ(cube->name(), "Cube");
    EXPECT_TRUE(cube->GetComponent<BoxCollider>());
}

}  // namespace
}  // namespace engine
