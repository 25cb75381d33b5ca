// Camera: the enabled-camera list, the overlay stack and the matrices.
#include "engine/render/Camera.h"

#include <algorithm>

namespace engine {

namespace {
// Enabled cameras in enabling order. Entries go on disable; dead ones (a reset) are skipped.
std::vector<Ref<Camera>>& Enabled() {
    static std::vector<Ref<Camera>> list;
    return list;
}
}  // namespace

std::vector<Ref<Camera>> Camera::allCameras() {
    std::vector<Ref<Camera>> out;
    auto& list = Enabled();
    // Destroyed entries go first, so the loop below can dereference each ref that remains. A
    // listed camera that isn't active is left out of the result but keeps its place in the list.
    std::erase_if(list, [](const Ref<Camera>& c) { return !c; });
    for (auto& c : list) {
        if (c->isActiveAndEnabled()) out.push_back(c);
    }
    return out;
}

int Camera::allCamerasCount() { return static_cast<int>(allCameras().size()); }

Ref<Camera> Camera::main() {
    for (auto& c : Enabled()) {
        Camera* cam = c.get();
        // The null test is needed here because this search doesn't prune the list as allCameras
        // does.
        if (cam && cam->isActiveAndEnabled() && cam->CompareTag(kMainCameraTag)) return c;
    }
    return {};
}

void Camera::OnEnable() {
    auto& list = Enabled();
    Ref<Camera> self(this);
    // A camera already listed keeps its place; one disabled and enabled again goes to the end,
    // because OnDisable removed it.
    if (std::find(list.begin(), list.end(), self) == list.end()) list.push_back(self);
}

void Camera::OnDisable() {
    auto& list = Enabled();
    Ref<Camera> self(this);
    std::erase_if(list, [&](const Ref<Camera>& c) { return c == self || !c; });
}

bool Camera::AddToStack(const Ref<Camera>& overlay) {
    Camera* o = overlay.get();
    if (!o || o == this || renderType_ != CameraRenderType::Base || o->renderType_ != CameraRenderType::Overlay)
        return false;
    if (IndexInStack(overlay) >= 0) return false;
    stack_.push_back(overlay);
    return true;
}

bool Camera::RemoveFromStack(const Ref<Camera>& overlay) {
    int i = IndexInStack(overlay);
    if (i < 0) return false;
    stack_.erase(stack_.begin() + i);
    return true;
}

int Camera::IndexInStack(const Ref<Camera>& overlay) const {
    for (size_t i = 0; i < stack_.size(); ++i) {
        if (stack_[i] == overlay) return static_cast<int>(i);
    }
    return -1;
}

std::vector<Ref<Camera>> Camera::activeStack() const {
    std::vector<Ref<Camera>> out;
    if (renderType_ != CameraRenderType::Base) return out;
    for (auto& c : stack_) {
        Camera* cam = c.get();
        // The type is tested again because SetRenderType, or a direct edit through cameraStack,
        // can change the stack's contents after AddToStack made its checks.
        if (cam && cam->isActiveAndEnabled() && cam->renderType_ == CameraRenderType::Overlay) out.push_back(c);
    }
    return out;
}

float Camera::aspect() const {
    // A target with a zero side falls through, which avoids a division by zero.
    if (RenderTexture* t = target_.get(); t && t->width > 0 && t->height > 0) return float(t->width) / float(t->height);
    return aspect_ > 0 ? aspect_ : 16.0f / 9.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    Transform* t = transform().get();
    Vector3 p = t ? t->position() : Vector3{};
    Quaternion q = t ? t->rotation() : Quaternion{};
    // Inverse of the rigid placement, then z flipped so that the camera looks down -z.
    Matrix4x4 inv = Matrix4x4::Rotate(Quaternion::Inverse(q)) * Matrix4x4::Translate(-p);
    // For an unrotated camera at (0, 0, -10), the world origin first becomes (0, 0, 10), and the
    // flip then puts it at z = -10, in front of the camera.
    return Matrix4x4::Scale({1, 1, -1}) * inv;
}

Matrix4x4 Camera::projectionMatrix() const {
    float a = aspect();
    // orthoSize_ is half the view height: size 5 with aspect 2 spans -10 to 10 across and -5 to 5
    // upwards.
    if (orthographic_) return Matrix4x4::Ortho(-orthoSize_ * a, orthoSize_ * a, -orthoSize_, orthoSize_, near_, far_);
    return Matrix4x4::Perspective(fov_, a, near_, far_);
}

Matrix4x4 Camera::cullingMatrix() const {
    // A set matrix is returned as it stands, so later changes to the transform or lens values
    // don't affect it.
    return customCulling_ ? culling_ : projectionMatrix() * worldToCameraMatrix();
}

}  // namespace engine
