// CommandBuffer: a named list of recorded render commands that a render context executes in order.
// Every command is a plain record tests can read: its kind (and KindName, "Blit"), the property id
// it names, the pass, the source and target identifiers, the target description and the values it
// carries (a vector array too). Recording does nothing else; executing is the render context's
// (ScriptableRenderContext),
// which also keeps a copy of every executed command for tests.
// CommandBufferPool: the pipeline's pool of command lists: Get(name) hands out a cleared list named
// so, Release takes it back (cleared); counts of lists out and handed out are there for tests.
// Main thread only. Does not: validate (a bad command is reported when it runs), reorder, merge.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/RenderMath.h"
#include "engine/render/RenderImage.h"
#include "engine/render/ShaderProperties.h"

namespace engine {

class Material;
class Mesh;
class ComputeShader;

enum class CommandKind {
    GetTemporaryRT,
    ReleaseTemporaryRT,
    SetRenderTarget,
    ClearRenderTarget,
    Blit,
    SetGlobalFloat,
    SetGlobalVector,
    SetGlobalVectorArray,
    SetGlobalMatrix,
    SetGlobalTexture,
    EnableShaderKeyword,
    DisableShaderKeyword,
    DrawMesh,
    SetViewProjectionMatrices,
    SetComputeTextureParam,
    SetComputeFloatParam,
    SetComputeVectorParam,
    SetComputeMatrixParam,
    DispatchCompute,
    BeginSample,
    EndSample,
};

const char* KindName(CommandKind kind);

struct RenderCommand {
    CommandKind kind = CommandKind::BeginSample;
    int nameId = 0;                   // the property a command names (temporary, global, parameter)
    RenderTargetIdentifier source;    // Blit source; SetGlobalTexture / SetComputeTextureParam value
    RenderTargetIdentifier target;    // Blit destination
    std::vector<RenderTargetIdentifier> colors;  // SetRenderTarget: the colour targets
    RenderTargetIdentifier depth;     // SetRenderTarget: the depth target
    RenderTextureDescriptor descriptor;  // GetTemporaryRT
    FilterMode filter = FilterMode::Point;
    Ref<Material> material;           // Blit (none: a plain copy), DrawMesh
    int pass = -1;                    // Blit / DrawMesh shader pass (-1: every pass for DrawMesh)
    float value = 0;                  // SetGlobalFloat, SetComputeFloatParam
    Vector4 vector;                   // SetGlobalVector, SetComputeVectorParam
    std::vector<Vector4> vectors;     // SetGlobalVectorArray
    Matrix4x4 matrix;                 // SetGlobalMatrix, SetComputeMatrixParam, DrawMesh (model), view
    Matrix4x4 matrix2;                // SetViewProjectionMatrices: projection
    bool clearDepth = false, clearColor = false;
    Color color;                      // ClearRenderTarget
    float depthValue = 1;             // ClearRenderTarget
    Ref<Mesh> mesh;                   // DrawMesh
    Ref<ComputeShader> compute;       // compute commands
    int kernel = -1;
    int groupsX = 0, groupsY = 0, groupsZ = 0;
    std::string text;                 // sample names, keywords
};

class CommandBuffer {
public:
    explicit CommandBuffer(std::string name = {}) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::vector<RenderCommand>& commands() const { return commands_; }
    size_t size() const { return commands_.size(); }
    void Clear() { commands_.clear(); }

    void GetTemporaryRT(int nameId, const RenderTextureDescriptor& desc, FilterMode filter = FilterMode::Point);
    // Width x height, a depth plane of depthBits (0: none), the colour format, read-write flag.
    void GetTemporaryRT(int nameId, int width, int height, int depthBits, FilterMode filter,
                        GraphicsFormat format, bool randomWrite = false);
    void ReleaseTemporaryRT(int nameId);
    void SetRenderTarget(const RenderTargetIdentifier& color);
    void SetRenderTarget(const RenderTargetIdentifier& color, const RenderTargetIdentifier& depth);
    void SetRenderTarget(const std::vector<RenderTargetIdentifier>& colors, const RenderTargetIdentifier& depth);
    void ClearRenderTarget(bool clearDepth, bool clearColor, Color color, float depth = 1.0f);
    // With no material the source is copied (pass ignored).
    void Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& dest,
              const Ref<Material>& material = {}, int pass = 0);
    void SetGlobalFloat(int nameId, float v);
    void SetGlobalVector(int nameId, Vector4 v);
    void SetGlobalVectorArray(int nameId, const std::vector<Vector4>& values);
    void SetGlobalMatrix(int nameId, const Matrix4x4& m);
    void SetGlobalTexture(int nameId, const RenderTargetIdentifier& t);
    void EnableShaderKeyword(const std::string& k);
    void DisableShaderKeyword(const std::string& k);
    // pass -1 draws every pass of the material's shader.
    void DrawMesh(const Ref<Mesh>& mesh, const Matrix4x4& matrix, const Ref<Material>& material, int pass = -1);
    void SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection);
    void SetComputeTextureParam(const Ref<ComputeShader>& cs, int kernel, int nameId, const RenderTargetIdentifier& t);
    void SetComputeFloatParam(const Ref<ComputeShader>& cs, int nameId, float v);
    void SetComputeVectorParam(const Ref<ComputeShader>& cs, int nameId, Vector4 v);
    void SetComputeMatrixParam(const Ref<ComputeShader>& cs, int nameId, const Matrix4x4& m);
    void DispatchCompute(const Ref<ComputeShader>& cs, int kernel, int groupsX, int groupsY, int groupsZ);
    void BeginSample(const std::string& name);
    void EndSample(const std::string& name);

private:
    RenderCommand& Add(CommandKind kind);
    std::string name_;
    std::vector<RenderCommand> commands_;
};

class CommandBufferPool {
public:
    // A cleared list named `name` (reused from the pool when one is free).
    static CommandBuffer* Get(const std::string& name = {});
    static void Release(CommandBuffer* cmd);
    static int OutstandingCount();  // handed out, not yet released
    static int GetCount();          // Get calls since the last reset
    static void ResetForTests();
};

}  // namespace engine
