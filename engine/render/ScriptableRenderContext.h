// ScriptableRenderContext: where one frame's commands run. ExecuteCommandBuffer runs a command
// list's commands in order at once (the list itself is left as it was) and keeps a copy of each in
// records(), with the list's name and the camera being drawn; DrawRenderers draws the culled
// renderers that pass the filter (render-queue range of their material, object layer mask) with
// the first shader pass whose "LightMode" is one of the drawing settings' tags, in the sorting the
// settings ask for, and records what it drew; DrawSkybox fills the far plane with the sky material.
// Identifiers resolve as follows: the camera target is the camera's own image; a property id is
// the temporary target of that id when one is held, else the global texture of that name, else a
// reported read of a missing temporary (RenderTargetPool); a texture object is its image (a
// Texture2D is converted once and kept while its size holds).
// A shader reads a texture property from its draw's overrides, its material, the globals, its
// shader's defaults, and last a held temporary of that name.
// A Blit binds its destination as the render target afterwards; the source is "_MainTex" for the
// blit's shader; a blit of an image onto itself reads a copy. Compute dispatches run every thread
// of (groups x 8) x (groups x 8) x groups, in order; a kernel's write to a texture without random
// write is reported and dropped. Per-pass wall times (BeginPass / EndPass) are kept for benchmarks.
// Main thread only. Does not: defer to a Submit (commands run as they come), batch, cull (the
// pipeline manager hands the culling results in).
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/CommandBuffer.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/RenderPipeline.h"

namespace engine {

class Material;
class Shader;

struct DrawRenderersRecord {
    std::vector<std::string> tags;
    RenderQueueRange range;
    int32_t layerMask = -1;
    uint32_t renderingLayerMask = 0xffffffffu;
    int sortingCriteria = 0;
    std::vector<std::string> drawn;  // object names, in draw order
    std::vector<RenderTargetIdentifier> colors;
    RenderTargetIdentifier depth;
    Matrix4x4 view, projection;
};

struct ContextRecord {
    enum class Type { Command, DrawRenderers, DrawSkybox };
    Type type = Type::Command;
    std::string buffer;  // the command list's name
    std::string camera;
    RenderCommand command;
    DrawRenderersRecord draw;
};

class ScriptableRenderContext {
public:
    ScriptableRenderContext() = default;
    ScriptableRenderContext(const ScriptableRenderContext&) = delete;
    ScriptableRenderContext& operator=(const ScriptableRenderContext&) = delete;

    void ExecuteCommandBuffer(const CommandBuffer& cmd);
    void DrawRenderers(const CullingResults& cull, const DrawingSettings& drawing, const FilteringSettings& filtering);
    void DrawSkybox(const Camera& camera);
    void Submit() {}

    // The camera being drawn: its data and its own target image (the pipeline manager's). The
    // temporary pool's leak brackets are the manager's, around each camera stack.
    void BeginCamera(const CameraData& cameraData, RenderImage* cameraTarget);
    void EndCamera();
    const std::string& cameraName() const { return camera_; }

    // Resolve an identifier (see the top of this file); null when it names nothing.
    RenderImage* Resolve(const RenderTargetIdentifier& id);
    // The bound targets (after SetRenderTarget or a Blit).
    const std::vector<RenderTargetIdentifier>& boundColors() const { return boundColors_; }
    const RenderTargetIdentifier& boundDepth() const { return boundDepth_; }
    // Current view and projection (the camera's, or what SetViewProjectionMatrices set).
    const Matrix4x4& view() const { return view_; }
    const Matrix4x4& projection() const { return projection_; }

    const std::vector<ContextRecord>& records() const { return records_; }
    bool recording() const { return recording_; }
    void SetRecording(bool on) { recording_ = on; }
    // Off: a dry run. Temporaries, bindings and globals are kept and every identifier a command
    // names is still resolved (so misuse is reported), but no pixel is drawn, copied or computed;
    // command-list tests at full-screen sizes use it.
    bool drawing() const { return drawing_; }
    void SetDrawing(bool on) { drawing_ = on; }
    const RasterStats& stats() const { return stats_; }

    void BeginPass(const std::string& name);
    void EndPass();
    // Wall milliseconds per pass name, summed over the frame, in first-run order.
    const std::vector<std::pair<std::string, double>>& passTimes() const { return passTimes_; }

    // Texture2D images converted for sampling (tests and resets).
    static void ClearTextureCache();

private:
    void Run(const std::string& buffer, const RenderCommand& c);
    void Record(const std::string& buffer, const RenderCommand& c);
    void Bind(const std::vector<RenderTargetIdentifier>& colors, const RenderTargetIdentifier& depth);
    RasterTargets BoundImages();
    void DoBlit(const RenderCommand& c);
    void DoDrawMesh(const RenderCommand& c);
    void DoDispatch(const RenderCommand& c);

    std::string camera_;
    CameraData cameraData_;
    RenderImage* cameraTarget_ = nullptr;
    std::vector<RenderTargetIdentifier> boundColors_;
    RenderTargetIdentifier boundDepth_;
    Matrix4x4 view_, projection_;
    std::vector<ContextRecord> records_;
    bool recording_ = true;
    bool drawing_ = true;
    RasterStats stats_;
    std::vector<std::pair<std::string, double>> passTimes_;
    std::string passName_;
    std::chrono::steady_clock::time_point passStart_;
};

}  // namespace engine
