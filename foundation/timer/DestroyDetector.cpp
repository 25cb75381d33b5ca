#include "foundation/timer/DestroyDetector.h"

namespace angler {

engine::Ref<DestroyDetector> DestroyDetector::Get(const engine::Ref<engine::GameObject>& object) {
    if (!object) return {};
    auto d = object->GetComponent<DestroyDetector>();
    if (!d) d = object->AddComponent<DestroyDetector>();
    return d;
}

void DestroyDetector::OnDestroy() {
    if (onDestroy) {
        auto callback = onDestroy;  // the callback may replace the member
        callback(gameObject());
    }
}

}  // namespace angler
