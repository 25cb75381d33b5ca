#include "components/AnimationAdapter.h"

namespace angler {

void AnimationAdapter::Init(engine::Vector2 win, bool xRev, bool yRev) {
    winWorld = win;
    xReverse = xRev;
    yReverse = yRev;
}

void AnimationAdapter::LateUpdate() {
    engine::Transform* t = transform().get();
    if (!t) return;
    engine::Vector3 p = t->position();
    float sx = xReverse ? -1.0f : 1.0f;
    float sy = yReverse ? -1.0f : 1.0f;
    t->SetPosition({p.x * winWorld.x / desingWorld.x * sx, p.y * winWorld.y / desingWorld.y * sy, p.z});
}

}  // namespace angler
