// The render settings the pipeline reads, process-wide:
//   RenderSettings: the scene's sky material (none by default), and the built-in material a
//     renderer without one draws with (sprites: "Sprites/Default").
//   GraphicsSettings / QualitySettings: the default pipeline asset and the current quality level's
//     one; the pipeline in use is the quality level's when set, else the default.
//   The back buffer's size is engine/core/Screen's.
//   BuiltinShaders: the engine's own shaders, made on first use (again after a player reset):
//     "Sprites/Default" (texture x vertex colour x "_Color", alpha blended, queue 3000),
//     "Unlit/Color" ("_Color" x vertex colour, queue 2000), "Unlit/Texture" (texture x "_Color",
//     queue 2000), "Unlit/Transparent" (the same alpha blended, queue 3000), "Hidden/BlitCopy"
//     ("_MainTex"), "Skybox/Gradient" ("_GroundColor" to "_SkyTint" by height).
// Main thread only. Does not: lighting, fog, ambient settings.
#pragma once

#include <string_view>

#include "engine/core/Screen.h"

#include "engine/core/Object.h"

namespace engine {

class Material;
class Renderer;
class Shader;

class RenderSettings {
public:
    static Ref<Material> skybox();
    static void SetSkybox(const Ref<Material>& m);
    // The material a renderer with no material draws with (null: not drawn).
    static Ref<Material> DefaultMaterialFor(const Renderer& renderer);
    static void Reset();
};

class GraphicsSettings {
public:
    static Ref<Object> renderPipelineAsset();
    static void SetRenderPipelineAsset(const Ref<Object>& asset);
    // The quality level's asset when set, else the default.
    static Ref<Object> currentRenderPipeline();
    static void Reset();
};

class QualitySettings {
public:
    static Ref<Object> renderPipeline();
    static void SetRenderPipeline(const Ref<Object>& asset);
};

class BuiltinShaders {
public:
    static Ref<Shader> Get(const char* name);  // one of the names above, made on first use
    // Makes the built-in shader of that name (null for other names); Shader::Find calls it for a
    // name it does not know, so a material naming a built-in shader finds it.
    static Ref<Shader> Make(std::string_view name);
};

}  // namespace engine
