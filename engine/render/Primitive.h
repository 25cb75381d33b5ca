// Primitive: the engine's built-in shapes as scene objects, as an editor tool makes them for
// markers and handles. A sphere is an object named "Sphere" with a MeshFilter of the shared
// built-in sphere mesh (radius 0.5, coarse), a MeshRenderer that shares the built-in material
// "Default-Material" and a SphereCollider of radius 0.5; a cube is "Cube" with the unit cube mesh
// and a BoxCollider of size 1. The object is a new root of the active scene.
// Callers that want no collider remove it at once with Object::DestroyImmediate: it leaves the
// physics queries within that call.
// Main thread only. Does not: make planes, capsules or cylinders, or normals for the meshes.
#pragma once

#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

enum class PrimitiveType { Sphere = 0, Cube = 3 };

class Primitive {
public:
    static Ref<GameObject> Create(PrimitiveType type);
    // The one material every primitive shares (made on first use, kept for the process).
    static Ref<Material> DefaultMaterial();
    // The mesh every primitive of that type shares (made on first use).
    static Ref<Mesh> SharedMesh(PrimitiveType type);
};

}  // namespace engine
