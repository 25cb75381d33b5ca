// Shader property ids and property sheets. PropertyToID gives each property name one id for the
// life of the process (ids count up from 1; the same name always gets the same id, and PropertyName
// turns an id back into its name for tests and messages). A PropertySheet holds typed values by id
// (floats, vectors (colours too), vector arrays, matrices, textures as render-target identifiers,
// keywords): the
// global shader properties are one, every material and compute shader has its own.
// RenderTargetIdentifier names what a command reads or writes: the camera target, a property id
// (a temporary target or a global texture of that name, resolved when used) or a texture object.
// RenderTargetHandle is a pass's named attachment ("_CameraColorTexture"): its id, or the camera
// target.
// Main thread only. Does not: resolve identifiers (the render context does).
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/RenderMath.h"
#include "engine/render/RenderImage.h"

namespace engine {

int PropertyToID(std::string_view name);
// The name an id was made from; "" for an id never made.
const std::string& PropertyName(int id);

enum class RenderTargetKind { None = 0, CameraTarget = 1, PropertyName = 2, Texture = 3 };

struct RenderTargetIdentifier {
    RenderTargetKind kind = RenderTargetKind::None;
    int nameId = 0;          // PropertyName
    Ref<Object> texture;     // Texture: a RenderTexture or a Texture2D

    RenderTargetIdentifier() = default;
    static RenderTargetIdentifier CameraTarget() { return {RenderTargetKind::CameraTarget, 0, {}}; }
    static RenderTargetIdentifier Property(int id) { return {RenderTargetKind::PropertyName, id, {}}; }
    static RenderTargetIdentifier Property(std::string_view name) { return Property(PropertyToID(name)); }
    static RenderTargetIdentifier Of(const Ref<Object>& texture) { return {RenderTargetKind::Texture, 0, texture}; }
    bool operator==(const RenderTargetIdentifier&) const = default;
    bool isCameraTarget() const { return kind == RenderTargetKind::CameraTarget; }
    // "CameraTarget", the property name, "texture:<name>" or "none".
    std::string ToString() const;

private:
    RenderTargetIdentifier(RenderTargetKind k, int id, Ref<Object> t) : kind(k), nameId(id), texture(t) {}
};

struct RenderTargetHandle {
    int id = -1;  // -1: the camera target
    RenderTargetHandle() = default;
    explicit RenderTargetHandle(std::string_view name) { Init(name); }
    void Init(std::string_view name) { id = PropertyToID(name); }
    RenderTargetIdentifier Identifier() const {
        return id == -1 ? RenderTargetIdentifier::CameraTarget() : RenderTargetIdentifier::Property(id);
    }
    bool operator==(const RenderTargetHandle&) const = default;
    static RenderTargetHandle CameraTarget() { return {}; }
};

class PropertySheet {
public:
    void SetFloat(int id, float v) { floats_[id] = v; }
    void SetVector(int id, Vector4 v) { vectors_[id] = v; }
    void SetColor(int id, Color c) { vectors_[id] = {c.r, c.g, c.b, c.a}; }
    void SetMatrix(int id, const Matrix4x4& m) { matrices_[id] = m; }
    void SetVectorArray(int id, std::vector<Vector4> v) { vectorArrays_[id] = std::move(v); }
    void SetTexture(int id, const RenderTargetIdentifier& t) { textures_[id] = t; }
    void EnableKeyword(const std::string& k) { keywords_.insert(k); }
    void DisableKeyword(const std::string& k) { keywords_.erase(k); }

    const float* FindFloat(int id) const;
    const Vector4* FindVector(int id) const;
    const Matrix4x4* FindMatrix(int id) const;
    const std::vector<Vector4>* FindVectorArray(int id) const;
    const RenderTargetIdentifier* FindTexture(int id) const;
    bool IsKeywordEnabled(const std::string& k) const { return keywords_.count(k) != 0; }
    bool HasProperty(int id) const;
    void Clear();

private:
    std::unordered_map<int, float> floats_;
    std::unordered_map<int, Vector4> vectors_;
    std::unordered_map<int, Matrix4x4> matrices_;
    std::unordered_map<int, std::vector<Vector4>> vectorArrays_;
    std::unordered_map<int, RenderTargetIdentifier> textures_;
    std::set<std::string> keywords_;
};

// The global shader properties (Shader.SetGlobal*): what every shader sees when its material and
// its own defaults have no value.
PropertySheet& GlobalShaderProperties();

}  // namespace engine
