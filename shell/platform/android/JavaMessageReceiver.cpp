// JavaMessageReceiver: registration with the engine's Java message queue for the object's lifetime.
#include "shell/platform/android/JavaMessageReceiver.h"

#include "engine/android/Java.h"

namespace angler {

void JavaMessageReceiver::Awake() {
    engine::Ref<engine::GameObject> go = gameObject();
    receiverId_ = engine::android::JavaMessages::AddReceiver(
        [go] {
            const engine::GameObject* g = go.get();
            return g ? g->name() : std::string();
        },
        handler_);
}

void JavaMessageReceiver::Update() {
    engine::android::JavaMessages::Deliver();
}

void JavaMessageReceiver::OnDestroy() {
    if (receiverId_) engine::android::JavaMessages::RemoveReceiver(receiverId_);
    receiverId_ = 0;
}

}  // namespace angler
