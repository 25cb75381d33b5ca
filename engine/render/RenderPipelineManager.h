// RenderPipelineManager: draws a frame with the current pipeline asset (GraphicsSettings). Every
// enabled base camera, by depth (ties: the order cameras were enabled), draws and then its active
// overlay stack in order; an overlay camera outside any stack draws nothing. For each camera it
// builds the camera data (target description from the camera's target texture or the screen, scaled
// by the asset's render scale for base cameras; texture requests from the asset and the camera's
// AdditionalCameraData; post-processing when that component asks for it), copies the asset's
// m_UsePost into the renderer when the camera carries AdditionalCameraData (and then, for an
// overlay camera, takes its opaque and depth texture requests from the renderer's m_CanCopyColor
// and m_CanCopyDepth), culls the scene's enabled renderers on active objects by the camera's
// culling mask and culling matrix, and runs the renderer's steps (Clear, SetupCullingParameters,
// Setup, SetupLights, Execute) inside the context's camera brackets.
// A camera without a target texture draws into the back buffer, a screen-sized RGBA8 image with a
// depth plane; backBuffer() is what the last frame drew (the capture reads it).
// Main thread only. Does not: run by itself (the program or a test calls RenderFrame), viewports
// other than the whole target, several displays.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/RenderImage.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/ScriptableRenderContext.h"

namespace engine {

class RenderPipelineManager {
public:
    // One frame of every camera with the current pipeline asset; false (nothing drawn) without one.
    static bool RenderFrame();
    // One frame of these cameras (base cameras and their stacks) with this asset into `context`;
    // how many cameras drew.
    static int Render(ScriptableRenderContext& context, const std::vector<Ref<Camera>>& cameras,
                       RenderPipelineAsset& asset);

    static RenderImage& backBuffer();
    // The context of the last RenderFrame (its records and pass times); null before the first.
    static const ScriptableRenderContext* lastFrame();
    // Frames in which at least one camera drew.
    static int framesRendered();
    // Records of executed commands are kept unless switched off (the player's every-frame drawing).
    static void SetRecording(bool on);
    // Off: RenderFrame runs dry (see ScriptableRenderContext::SetDrawing).
    static void SetDrawing(bool on);
    static void Reset();  // tests: back buffer, last frame, counters; the temporary pool too
};

// The renderers a camera sees: enabled, on active objects, on a layer of its culling mask, whose
// bounds are not wholly outside the culling matrix's frustum.
CullingResults Cull(const Camera& camera, const Matrix4x4& cullingMatrix);

}  // namespace engine
