#include "presentation/ui/CanvasInitHandler.h"

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

namespace angler {

void CanvasInitHandler::Apply() {
    if (!_canvas) _canvas = GetComponent<engine::Canvas>();
    engine::Canvas* canvas = _canvas.get();
    if (!canvas) return;
    canvas->SetPlaneDistance(static_cast<float>(_planeDistance));
    switch (_camera) {
        case CameraType::Main:
            canvas->SetWorldCamera(engine::Camera::main());
            break;
        case CameraType::UI:
            for (const auto& cam : engine::Camera::allCameras()) {
                if (cam && cam->CompareTag("UICamera")) {
                    canvas->SetWorldCamera(cam);
                    break;
                }
            }
            break;
        default:
            break;
    }
}

}  // namespace angler
