// Canvas: the root of a tree of interface widgets: how it is placed (over the screen, in front of
// a camera at a plane distance, or in the world), its sorting order, the camera it is drawn with,
// and its scale factor. A canvas with no canvas above it is a root canvas.
// Main thread only, like every component.
// Does not: size itself to the screen, batch, sort or draw widgets.
#pragma once

#include "engine/core/Object.h"
#include "engine/render/Camera.h"

namespace engine {

enum class RenderMode : uint8_t { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas final : public Component {
public:
    RenderMode renderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode m) { renderMode_ = m; }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int o) { sortingOrder_ = o; }
    Ref<Camera> worldCamera() const { return camera_; }
    void SetWorldCamera(const Ref<Camera>& c) { camera_ = c; }
    float scaleFactor() const { return scale_; }
    void SetScaleFactor(float s) { scale_ = s; }
    float planeDistance() const { return planeDistance_; }
    void SetPlaneDistance(float d) { planeDistance_ = d; }

    bool isRootCanvas() const;
    // The topmost canvas at or above this one.
    Ref<Canvas> rootCanvas() const;

    void Awake() override;

private:
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    int sortingOrder_ = 0;
    Ref<Camera> camera_;
    float scale_ = 1;
    float planeDistance_ = 100;
};

}  // namespace engine
