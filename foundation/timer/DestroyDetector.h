// DestroyDetector: a component that reports its object's destruction through onDestroy (called
// with its game object when the component is destroyed, with its object or alone). Main thread.
#pragma once

#include <functional>

#include "engine/core/Object.h"

namespace angler {

class DestroyDetector : public engine::Component {
public:
    std::function<void(const engine::Ref<engine::GameObject>&)> onDestroy;

    // Null for a missing object; otherwise its detector, added when missing.
    static engine::Ref<DestroyDetector> Get(const engine::Ref<engine::GameObject>& object);

    void OnDestroy() override;
};

}  // namespace angler
