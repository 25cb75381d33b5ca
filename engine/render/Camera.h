// Camera: the scene side of a camera: enabled flag, depth, culling mask (a bit per layer), clear
// flags and background colour, camera type (game, scene view, preview: what passes may skip),
// render type (a base camera draws the scene and then its overlay stack; an overlay camera draws
// over a base camera and has no stack of its own), the ordered overlay stack, the viewport
// rectangle, a target texture slot, and the projection values (orthographic or perspective)
// with the view and projection matrices they give.
// allCameras() lists the enabled cameras on active objects in the order they were enabled;
// main() is the first of them tagged "MainCamera". The stack keeps whatever is put in it, in order;
// activeStack() is what a frame draws: the live, enabled overlay cameras of the stack, in order
// (dead and disabled entries are skipped, never removed behind the caller's back).
// Main thread only, like every component.
// Does not: render, cull, or own per-camera pipeline data (the render pipeline keeps that).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Events.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

enum class CameraClearFlags : uint8_t { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
enum class CameraRenderType : uint8_t { Base = 0, Overlay = 1 };
// What a camera is for: the game, the editor's scene view, a preview (passes skip the editor kinds).
enum class CameraType : uint8_t { Game = 1, SceneView = 2, Preview = 4, VR = 8, Reflection = 16 };

class Camera final : public Component {
public:
    static constexpr const char* kMainCameraTag = "MainCamera";

    Camera() = default;
    // A copy (Instantiate) takes the settings and the stack as they are.
    Camera(const Camera& other) = default;

    // Enabled cameras on active objects, in the order they were enabled.
    static std::vector<Ref<Camera>> allCameras();
    static int allCamerasCount();
    // The first enabled camera tagged "MainCamera"; null when there is none.
    static Ref<Camera> main();

    float depth() const { return depth_; }
    void SetDepth(float d) { depth_ = d; }
    int32_t cullingMask() const { return cullingMask_; }
    void SetCullingMask(int32_t mask) { cullingMask_ = mask; }
    // True when objects of `layer` (0..31) are drawn by this camera.
    bool Renders(int layer) const { return layer >= 0 && layer < 32 && ((uint32_t(cullingMask_) >> layer) & 1u); }
    CameraClearFlags clearFlags() const { return clearFlags_; }
    void SetClearFlags(CameraClearFlags f) { clearFlags_ = f; }
    Color backgroundColor() const { return background_; }
    void SetBackgroundColor(Color c) { background_ = c; }

    CameraType cameraType() const { return cameraType_; }
    void SetCameraType(CameraType t) { cameraType_ = t; }
    CameraRenderType renderType() const { return renderType_; }
    void SetRenderType(CameraRenderType t) { renderType_ = t; }
    // The overlay stack of a base camera (null for an overlay camera: it has none). Callers may
    // reorder and edit the list directly.
    std::vector<Ref<Camera>>* cameraStack() { return renderType_ == CameraRenderType::Base ? &stack_ : nullptr; }
    // Appends (a camera already in the stack is not added twice; an overlay camera or a base
    // camera's own stack refuses); answers whether it was added.
    bool AddToStack(const Ref<Camera>& overlay);
    // Removes the first occurrence; the others keep their order.
    bool RemoveFromStack(const Ref<Camera>& overlay);
    int IndexInStack(const Ref<Camera>& overlay) const;  // -1 when absent
    std::vector<Ref<Camera>> activeStack() const;

    // The viewport in normalised screen coordinates (x, y, width, height): (0, 0, 1, 1) is the whole
    // screen. Kept as given (a shake may move it off the screen's edge).
    Rect rect() const { return rect_; }
    void SetRect(Rect r) { rect_ = r; }

    Ref<RenderTexture> targetTexture() const { return target_; }
    void SetTargetTexture(const Ref<RenderTexture>& t) { target_ = t; }

    bool orthographic() const { return orthographic_; }
    void SetOrthographic(bool o) { orthographic_ = o; }
    float orthographicSize() const { return orthoSize_; }
    void SetOrthographicSize(float s) { orthoSize_ = s; }
    float fieldOfView() const { return fov_; }
    void SetFieldOfView(float deg) { fov_ = deg; }
    float nearClipPlane() const { return near_; }
    void SetNearClipPlane(float n) { near_ = n; }
    float farClipPlane() const { return far_; }
    void SetFarClipPlane(float f) { far_ = f; }
    // The target texture's width / height, else the value set, else 16:9.
    float aspect() const;
    void SetAspect(float a) { aspect_ = a; }
    void ResetAspect() { aspect_ = 0; }

    // World to camera space (camera space looks down -z) and the projection of the values above.
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;
    // What the render pipeline culls with: projection x world-to-camera unless set; a set one stays
    // until ResetCullingMatrix.
    Matrix4x4 cullingMatrix() const;
    void SetCullingMatrix(const Matrix4x4& m) {
        culling_ = m;
        customCulling_ = true;
    }
    void ResetCullingMatrix() { customCulling_ = false; }
    bool hasCustomCullingMatrix() const { return customCulling_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    float depth_ = 0;
    int32_t cullingMask_ = -1;
    CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
    Color background_{0.19f, 0.3f, 0.47f, 0};
    CameraType cameraType_ = CameraType::Game;
    CameraRenderType renderType_ = CameraRenderType::Base;
    std::vector<Ref<Camera>> stack_;
    Ref<RenderTexture> target_;
    bool orthographic_ = false;
    float orthoSize_ = 5;
    float fov_ = 60;
    float near_ = 0.3f;
    float far_ = 1000;
    float aspect_ = 0;
    Matrix4x4 culling_;
    bool customCulling_ = false;
    Rect rect_{0, 0, 1, 1};
};

}  // namespace engine
