/*
 * Borrows a texture from the pool, connects it to the image and camera, and gives it back. A held
 * texture must be released before the next GetTemporary, which overwrites the only reference kept
 * here.
 */
#include "components/RenderTextureTemporary.h"

#include <algorithm>

namespace angler {

void RenderTextureTemporary::Awake() {
    if (!Image) Image = GetComponent<engine::RawImage>();
    GetTemporary();
}

void RenderTextureTemporary::OnDestroy() {
    ReleaseTemporary();
}

void RenderTextureTemporary::OnValidate() {
    // A side of 0 becomes 1 and 25000 becomes 20000.
    Size.x = std::clamp(Size.x, 1, kMaxSide);
    Size.y = std::clamp(Size.y, 1, kMaxSide);
    if (Image && OutCamera) {
        ReleaseTemporary();
        GetTemporary();
    }
}

void RenderTextureTemporary::GetTemporary() {
    texture = engine::RenderTexturePool::GetTemporary(Size.x, Size.y, static_cast<int>(depthBuffer),
                                                      ColorFormat, static_cast<int>(antiAliasing));
    if (!Image) Image = GetComponent<engine::RawImage>();
    if (engine::RawImage* img = Image.get()) img->SetTexture(texture);
    if (engine::Camera* cam = OutCamera.get()) cam->SetTargetTexture(texture);
}

void RenderTextureTemporary::ReleaseTemporary() {
    // Both users are detached before the return, because the pool may hand the texture to someone
    // else.
    if (engine::RawImage* img = Image.get()) img->SetTexture({});
    if (engine::Camera* cam = OutCamera.get()) cam->SetTargetTexture({});
    // Makes a repeated release harmless, such as OnDestroy after a script's own call.
    if (texture) {
        engine::RenderTexturePool::ReleaseTemporary(texture);
        texture = {};
    }
}

}  // namespace angler
