// Built-in shapes as scene objects, with shared built-in meshes.
#include "engine/render/Primitive.h"

#include <cmath>

#include "engine/physics/Colliders.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

// A latitude-longitude sphere of radius 0.5: coarse, since nothing in the tools looks closely.
Ref<Mesh> MakeSphere() {
    constexpr int kRings = 8, kSegments = 12;
    constexpr float kPi = 3.14159265358979f;
    auto mesh = Object::Create<Mesh>("Sphere");
    // Both loops include their end value, giving 9 x 13 = 117 vertices. The last column repeats
    // the first one's positions so that u can reach 1 at the seam instead of jumping back to 0.
    for (int r = 0; r <= kRings; ++r) {
        const float theta = kPi * float(r) / float(kRings);
        for (int s = 0; s <= kSegments; ++s) {
            const float phi = 2.0f * kPi * float(s) / float(kSegments);
            mesh->vertices.push_back({0.5f * std::sin(theta) * std::cos(phi), 0.5f * std::cos(theta),
                                      0.5f * std::sin(theta) * std::sin(phi)});
            mesh->uv.push_back({float(s) / float(kSegments), 1.0f - float(r) / float(kRings)});
        }
    }
    std::vector<int> tris;
    for (int r = 0; r < kRings; ++r) {
        for (int s = 0; s < kSegments; ++s) {
            // A row holds kSegments + 1 = 13 vertices, so b lies directly below a. For r = 1, s =
            // 2: a = 15, b = 28, and the cell becomes (15, 28, 16) and (16, 28, 29).
            const int a = r * (kSegments + 1) + s, b = a + kSegments + 1;
            tris.insert(tris.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    mesh->SetTriangles(std::move(tris));
    return mesh;
}

Ref<Mesh> MakeCube() {
    auto mesh = Object::Create<Mesh>("Cube");
    // Bits 0, 1 and 2 of i choose the sign of x, y and z: corner 5 (binary 101) is (0.5, -0.5,
    // 0.5). The index list below depends on this numbering.
    for (int i = 0; i < 8; ++i)
        mesh->vertices.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
    mesh->SetTriangles({0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                        2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5});
    return mesh;
}

}  // namespace

Ref<Material> Primitive::DefaultMaterial() {
    // Every caller gets the same object, so a change to it shows on all primitives that use it.
    static Ref<Material> material;
    if (!material) material = Object::Create<Material>("Default-Material", "Standard");
    return material;
}

Ref<Mesh> Primitive::SharedMesh(PrimitiveType type) {
    static Ref<Mesh> sphere, cube;
    // A reference to the static slot, so the mesh made below is stored for later calls. Any type
    // other than Sphere takes the cube slot.
    Ref<Mesh>& slot = type == PrimitiveType::Sphere ? sphere : cube;
    if (!slot) slot = type == PrimitiveType::Sphere ? MakeSphere() : MakeCube();
    return slot;
}

Ref<GameObject> Primitive::Create(PrimitiveType type) {
    const bool sphere = type == PrimitiveType::Sphere;
    Ref<GameObject> go = GameObject::Create(sphere ? "Sphere" : "Cube");
    go->AddComponent<MeshFilter>()->SetSharedMesh(SharedMesh(type));
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(DefaultMaterial());
    // The collider follows the same sphere-or-cube choice as the mesh, so the two agree.
    if (sphere)
        go->AddComponent<SphereCollider>();
    else
        go->AddComponent<BoxCollider>();
    return go;
}

}  // namespace engine
