// Events: delivery of the raised messages to an object's receiving components (rules in Events.h).
#include "engine/core/Events.h"

#include "engine/core/detail/PlayerState.h"

namespace engine {
namespace {

template <class F>
void Deliver(const Ref<GameObject>& target, const char* hook, F&& f) {
    GameObject* go = target.get();
    if (!go || !go->activeInHierarchy()) return;
    // A copy: a hook may add or destroy components.
    auto list = go->components();
    for (auto& ref : list) {
        Component* c = ref.get();
        if (!c || !detail::ObjectAccess::Awoken(*c)) continue;
        auto* receiver = dynamic_cast<EventReceiver*>(c);
        if (!receiver) continue;
        if (!go->activeInHierarchy()) return;  // an earlier hook deactivated the object
        detail::GuardedHook(c, hook, [&] { f(*receiver); });
    }
}

constexpr const char* kMessageNames[kMessageCount] = {
    "OnAnimatorIK",
    "OnAnimatorMove",
    "OnDisconnectedFromServer",
    "OnDrawGizmos",
    "OnDrawGizmosSelected",
    "OnFailedToConnect",
    "OnFailedToConnectToMasterServer",
    "OnMasterServerEvent",
    "OnNetworkInstantiate",
    "OnParticleSystemStopped",
    "OnParticleTrigger",
    "OnParticleUpdateJobScheduled",
    "OnPlayerConnected",
    "OnPlayerDisconnected",
    "OnPostRender",
    "OnPreCull",
    "OnPreRender",
    "OnRenderObject",
    "OnSerializeNetworkView",
    "OnServerInitialized",
    "OnWillRenderObject",
    "Reset",
};

}  // namespace

const char* MessageName(Message message) {
    int i = static_cast<int>(message);
    return i >= 0 && i < kMessageCount ? kMessageNames[i] : "";
}

#define ANGLER_EVENT(Name, Arg)                                                \
    void Events::Raise##Name(const Ref<GameObject>& go, Arg value) {           \
        Deliver(go, "On" #Name, [&](EventReceiver& r) { r.On##Name(value); }); \
    }
ANGLER_EVENT(CollisionEnter, const Collision&)
ANGLER_EVENT(CollisionStay, const Collision&)
ANGLER_EVENT(CollisionExit, const Collision&)
ANGLER_EVENT(CollisionEnter2D, const Collision2D&)
ANGLER_EVENT(CollisionStay2D, const Collision2D&)
ANGLER_EVENT(CollisionExit2D, const Collision2D&)
ANGLER_EVENT(TriggerEnter, const Ref<Collider>&)
ANGLER_EVENT(TriggerStay, const Ref<Collider>&)
ANGLER_EVENT(TriggerExit, const Ref<Collider>&)
ANGLER_EVENT(TriggerEnter2D, const Ref<Collider2D>&)
ANGLER_EVENT(TriggerStay2D, const Ref<Collider2D>&)
ANGLER_EVENT(TriggerExit2D, const Ref<Collider2D>&)
ANGLER_EVENT(JointBreak, float)
ANGLER_EVENT(JointBreak2D, const Ref<Joint2D>&)
ANGLER_EVENT(ParticleCollision, const Ref<GameObject>&)
#undef ANGLER_EVENT

void Events::RaiseRenderImage(const Ref<GameObject>& go, const Ref<RenderTexture>& source,
                              const Ref<RenderTexture>& destination) {
    Deliver(go, "OnRenderImage", [&](EventReceiver& r) { r.OnRenderImage(source, destination); });
}

void Events::Raise(const Ref<GameObject>& go, Message message) {
    Deliver(go, MessageName(message), [&](EventReceiver& r) { r.OnMessage(message); });
}

}  // namespace engine
