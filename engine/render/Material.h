// Material: the scene side of a material: a name, the name of its shader, named float, integer,
// colour and vector properties, shader keywords, a render queue and the name of the property the
// shader flags as its main colour ("_Color" unless set otherwise; empty: the shader has none).
// A material lives in the object table (Object::Create<Material>); copying one (the copy
// constructor) copies every property and keyword under the same name, which is how a renderer
// makes its own instances (engine/render/Renderer.h).
// Main thread only, like every object.
// Does not: compile or run shaders, check a property against a shader's declarations (a property
// exists once it has been set), or draw. The render pipeline reads these values.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Material final : public Object {
public:
    static constexpr int kQueueFromShader = -1;

    explicit Material(std::string name = "New Material", std::string shaderName = "",
                      std::string mainColorProperty = "_Color");
    Material(const Material& other) = default;

    const std::string& shaderName() const { return shaderName_; }
    void SetShaderName(std::string name) { shaderName_ = std::move(name); }

    // True when a value of that name has been set (of any kind).
    bool HasProperty(std::string_view name) const;

    float GetFloat(std::string_view name) const;  // 0 when missing
    void SetFloat(std::string_view name, float value);
    int GetInt(std::string_view name) const;  // 0 when missing
    void SetInt(std::string_view name, int value);
    Color GetColor(std::string_view name) const;  // clear (0, 0, 0, 0) when missing
    void SetColor(std::string_view name, Color value);
    Vector4 GetVector(std::string_view name) const;  // zero when missing
    void SetVector(std::string_view name, Vector4 value);
    // Textures by property name (a Texture2D or a RenderTexture); null when missing.
    Ref<Object> GetTexture(std::string_view name) const;
    void SetTexture(std::string_view name, const Ref<Object>& texture);
    // The render pipeline's typed reads: a float (or integer) property; a vector (or colour) one.
    bool TryGetFloat(std::string_view name, float* out) const;
    bool TryGetVector(std::string_view name, Vector4* out) const;

    // The shader's main colour: the property named mainColorProperty(); without one the setter does
    // nothing and the getter answers white.
    const std::string& mainColorProperty() const { return mainColor_; }
    void SetMainColorProperty(std::string name) { mainColor_ = std::move(name); }
    bool hasMainColor() const { return !mainColor_.empty(); }
    Color color() const;
    void SetColor(Color value);

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    const std::set<std::string, std::less<>>& keywords() const { return keywords_; }

    // kQueueFromShader until set.
    int renderQueue() const { return renderQueue_; }
    void SetRenderQueue(int queue) { renderQueue_ = queue; }

private:
    std::string shaderName_;
    std::string mainColor_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, int, std::less<>> ints_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, Vector4, std::less<>> vectors_;
    std::map<std::string, Ref<Object>, std::less<>> textures_;
    std::set<std::string, std::less<>> keywords_;
    int renderQueue_ = kQueueFromShader;
};

}  // namespace engine
