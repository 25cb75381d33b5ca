// RenderLua: registration of the scene-side render classes (see RenderLua.h).
#include "engine/render/RenderLua.h"

#include <optional>

#include "engine/lua/LuaMath.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"

namespace engine::lua {

// Binds the scene-side render classes to script names, one builder chain per class, mostly through
// small lambdas that forward to the C++ getters and setters. A property given no setter lambda has
// only a read path here. Renderer is registered before the three classes that name it as their
// base, and those chains add just what is their own. MeshFilter offers no mesh getter, and its
// SetQuad makes a new quad mesh on each call. AdditionalCameraData differs from the rest: its two
// fields are bound by member pointer, so no setter stands between a script's write and the member.
void RegisterRenderLua(Registry& r) {
    // The main camera, the camera count and the camera list belong to the class, not to an
    // instance, and have getters only. Instance writes go through Camera's setters, so any rule a
    // setter applies holds for scripts too. cullingMask is a signed 32-bit value: a mask with
    // every bit set reads as -1. AddToStack hands its C++ result back to the caller. The
    // targetTexture setter receives a raw pointer and wraps it in a Ref before passing it on,
    // which the getter's side does not need.
    r.Class<Camera>("Camera")
        .Base<Component>()
        .ComponentType()
        .Property("main", [] { return Camera::main(); })
        .Property("allCamerasCount", [] { return Camera::allCamerasCount(); })
        .Function("GetAllCameras", [] { return Camera::allCameras(); })
        .InstanceProperty("depth", [](const Camera& c) { return c.depth(); }, [](Camera& c, float v) { c.SetDepth(v); })
        .InstanceProperty(
            "renderType", [](const Camera& c) { return c.renderType(); },
            [](Camera& c, CameraRenderType t) { c.SetRenderType(t); })
        .Method("AddToStack", [](Camera& c, Ref<Camera> overlay) { return c.AddToStack(overlay); })
        .InstanceProperty(
            "cullingMask", [](const Camera& c) { return c.cullingMask(); }, [](Camera& c, int32_t v) { c.SetCullingMask(v); })
        .InstanceProperty(
            "clearFlags", [](const Camera& c) { return c.clearFlags(); },
            [](Camera& c, CameraClearFlags v) { c.SetClearFlags(v); })
        .InstanceProperty(
            "backgroundColor", [](const Camera& c) { return c.backgroundColor(); },
            [](Camera& c, Color v) { c.SetBackgroundColor(v); })
        .InstanceProperty(
            "orthographic", [](const Camera& c) { return c.orthographic(); }, [](Camera& c, bool v) { c.SetOrthographic(v); })
        .InstanceProperty(
            "orthographicSize", [](const Camera& c) { return c.orthographicSize(); },
            [](Camera& c, float v) { c.SetOrthographicSize(v); })
        .InstanceProperty(
            "fieldOfView", [](const Camera& c) { return c.fieldOfView(); }, [](Camera& c, float v) { c.SetFieldOfView(v); })
        .InstanceProperty(
            "nearClipPlane", [](const Camera& c) { return c.nearClipPlane(); },
            [](Camera& c, float v) { c.SetNearClipPlane(v); })
        .InstanceProperty(
            "farClipPlane", [](const Camera& c) { return c.farClipPlane(); }, [](Camera& c, float v) { c.SetFarClipPlane(v); })
        .InstanceProperty("aspect", [](const Camera& c) { return c.aspect(); }, [](Camera& c, float v) { c.SetAspect(v); })
        .InstanceProperty(
            "targetTexture", [](const Camera& c) { return c.targetTexture(); },
            [](Camera& c, RenderTexture* t) { c.SetTargetTexture(Ref<RenderTexture>(t)); });

    // shaderName has no setter, so through these bindings a script picks the shader only when it
    // calls New. The color property uses the one-argument SetColor, while the SetColor method
    // takes a property name as well; they are separate overloads. Property and keyword names
    // arrive as string_view, which does not own its text, so a Material function that wants to
    // keep a name must copy it.
    r.Class<Material>("Material")
        .Base<Object>()
        .Function("New",
                  [](std::optional<std::string> name, std::optional<std::string> shader) {
                      // value_or replaces only an absent argument: New() gives a material named
                      // "New Material", whereas an empty name that was passed in is kept. The
                      // object is made by Object::Create rather than by a plain constructor call.
                      return Object::Create<Material>(name.value_or("New Material"), shader.value_or(""));
                  })
        .InstanceProperty("shaderName", [](const Material& m) { return m.shaderName(); })
        .InstanceProperty("color", [](const Material& m) { return m.color(); }, [](Material& m, Color c) { m.SetColor(c); })
        .InstanceProperty(
            "renderQueue", [](const Material& m) { return m.renderQueue(); }, [](Material& m, int q) { m.SetRenderQueue(q); })
        .Method("HasProperty", [](const Material& m, std::string_view n) { return m.HasProperty(n); })
        .Method("GetFloat", [](const Material& m, std::string_view n) { return m.GetFloat(n); })
        .Method("SetFloat", [](Material& m, std::string_view n, float v) { m.SetFloat(n, v); })
        .Method("GetInt", [](const Material& m, std::string_view n) { return m.GetInt(n); })
        .Method("SetInt", [](Material& m, std::string_view n, int v) { m.SetInt(n, v); })
        .Method("GetColor", [](const Material& m, std::string_view n) { return m.GetColor(n); })
        .Method("SetColor", [](Material& m, std::string_view n, Color v) { m.SetColor(n, v); })
        .Method("GetVector", [](const Material& m, std::string_view n) { return m.GetVector(n); })
        .Method("SetVector", [](Material& m, std::string_view n, Vector4 v) { m.SetVector(n, v); })
        .Method("EnableKeyword", [](Material& m, std::string_view k) { m.EnableKeyword(k); })
        .Method("DisableKeyword", [](Material& m, std::string_view k) { m.DisableKeyword(k); })
        .Method("IsKeywordEnabled", [](const Material& m, std::string_view k) { return m.IsKeywordEnabled(k); });

    // The getters of material and materials take a mutable Renderer, while those of the shared
    // pair take a const one, so keep the two pairs apart: even a read of material is allowed to
    // change the renderer. The list setters take a whole vector by value and move it in, so an
    // assignment passes a complete new list rather than one slot. The single-material setters wrap
    // the raw pointer in a Ref first.
    r.Class<Renderer>("Renderer")
        .Base<Component>()
        .ComponentType()
        .InstanceProperty(
            "material", [](Renderer& x) { return x.material(); },
            [](Renderer& x, Material* m) { x.SetMaterial(Ref<Material>(m)); })
        .InstanceProperty(
            "sharedMaterial", [](const Renderer& x) { return x.sharedMaterial(); },
            [](Renderer& x, Material* m) { x.SetSharedMaterial(Ref<Material>(m)); })
        .InstanceProperty(
            "materials", [](Renderer& x) { return x.materials(); },
            [](Renderer& x, std::vector<Ref<Material>> m) { x.SetMaterials(std::move(m)); })
        .InstanceProperty(
            "sharedMaterials", [](const Renderer& x) { return x.sharedMaterials(); },
            [](Renderer& x, std::vector<Ref<Material>> m) { x.SetSharedMaterials(std::move(m)); })
        .InstanceProperty(
            "sortingOrder", [](const Renderer& x) { return x.sortingOrder(); },
            [](Renderer& x, int o) { x.SetSortingOrder(o); })
        .InstanceProperty(
            "sortingLayerName", [](const Renderer& x) { return x.sortingLayerName(); },
            [](Renderer& x, std::string n) { x.SetSortingLayerName(std::move(n)); });
    // Adds no members of its own; materials and sorting come from the Renderer base, so a change
    // to that chain reaches this class too.
    r.Class<MeshRenderer>("MeshRenderer").Base<Renderer>().ComponentType();
    r.Class<SkinnedMeshRenderer>("SkinnedMeshRenderer").Base<Renderer>().ComponentType();
    // Colour and flips are set on the sprite renderer itself, beside the materials it takes from
    // Renderer. The two flips are independent flags, so setting one leaves the other's setter
    // uncalled. The sprite setter already receives a Ref, unlike the material setters above, and
    // passes it straight on.
    r.Class<SpriteRenderer>("SpriteRenderer")
        .Base<Renderer>()
        .ComponentType()
        .InstanceProperty(
            "color", [](const SpriteRenderer& s) { return s.color(); }, [](SpriteRenderer& s, Color c) { s.SetColor(c); })
        .InstanceProperty(
            "flipX", [](const SpriteRenderer& s) { return s.flipX(); }, [](SpriteRenderer& s, bool f) { s.SetFlipX(f); })
        .InstanceProperty(
            "flipY", [](const SpriteRenderer& s) { return s.flipY(); }, [](SpriteRenderer& s, bool f) { s.SetFlipY(f); })
        .InstanceProperty(
            "sprite", [](const SpriteRenderer& s) { return s.sprite(); },
            [](SpriteRenderer& s, Ref<Sprite> sprite) { s.SetSprite(sprite); });
    // The pipeline's mesh holder; SetQuad gives it a width x height quad (what the sample draws).
    r.Class<MeshFilter>("MeshFilter")
        .Base<Component>()
        .ComponentType()
        .Method("SetQuad", [](MeshFilter& f, float w, float h) { f.SetSharedMesh(Mesh::CreateQuad(w, h)); });
    // The pipeline's per-camera settings (a camera with them takes the asset's post switch).
    r.Class<AdditionalCameraData>("AdditionalCameraData")
        .Base<Component>()
        .ComponentType()
        .Field("renderPostProcessing", &AdditionalCameraData::renderPostProcessing)
        .Field("rendererIndex", &AdditionalCameraData::rendererIndex);
}

}  // namespace engine::lua
