// Built-in shapes as scene objects.
#include "engine/render/Primitive.h"

#include "engine/physics/Colliders.h"
#include "engine/render/Renderer.h"

namespace engine {

Ref<Material> Primitive::DefaultMaterial() {
    static Ref<Material> material;
    if (!material) material = Object::Create<Material>("Default-Material", "Standard");
    return material;
}

Ref<GameObject> Primitive::Create(PrimitiveType type) {
    const bool sphere = type == PrimitiveType::Sphere;
    Ref<GameObject> go = GameObject::Create(sphere ? "Sphere" : "Cube");
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(DefaultMaterial());
    if (sphere)
        go->AddComponent<SphereCollider>();
    else
        go->AddComponent<BoxCollider>();
    return go;
}

}  // namespace engine
