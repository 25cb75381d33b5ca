// Events: entry points for the engine systems this stand-in does not simulate (physics contacts,
// triggers and joints, animator passes, particles, cameras, networking and the editor), so that
// tests and later presentation code can raise on a game object what those systems would deliver,
// with the records the callbacks carry. A component receives them by also deriving from
// EventReceiver; the application events (focus, pause, quit) stay on Component and Player.
//
// Delivery: Events::Raise* calls the hook on every receiving component of the object, in component
// order, when the object is active in the hierarchy and the component's Awake has run (enabled or
// not: contact and trigger messages reach disabled components too). Each call is guarded like any
// component hook (an exception is logged and the next component runs). A null or destroyed object
// receives nothing.
// Main thread only. Does not simulate anything: no contacts, broad phase, joints, particles or
// rendering; the caller decides what happened and fills the records.
#pragma once

#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

// A 3D collider on an object. The base marks a collider for the records below and carries the
// trigger flag; the shapes the physics queries see (box, sphere, capsule) derive from it in
// engine/physics/Colliders.h. A plain Collider has no geometry and is never hit by a query.
class Collider : public Component {
public:
    bool isTrigger = false;
};
// A 2D collider on an object (same role as Collider).
class Collider2D : public Component {};
// A 2D joint; breakForce is the force above which it breaks (what the raiser compares against).
class Joint2D : public Component {
public:
    float breakForce = std::numeric_limits<float>::infinity();
};
// A render target named by camera image callbacks (size only: nothing is drawn into it here).
class RenderTexture : public Object {
public:
    RenderTexture() = default;
    RenderTexture(int width_, int height_) : width(width_), height(height_) {}
    int width = 0;
    int height = 0;
};

struct ContactPoint {
    Vector3 point;
    Vector3 normal;
    float separation = 0;
};

// What a 3D collision message carries: the other collider and its object, the relative velocity
// of the two bodies, the impulse that resolved the contact, and the contact points.
struct Collision {
    Ref<Collider> collider;
    Ref<GameObject> gameObject;
    Vector3 relativeVelocity;
    Vector3 impulse;
    std::vector<ContactPoint> contacts;
};

// What a 2D collision message carries: the other collider, this object's own collider, the other
// object, the relative velocity and the number of contact points.
struct Collision2D {
    Ref<Collider2D> collider;
    Ref<Collider2D> otherCollider;
    Ref<GameObject> gameObject;
    Vector2 relativeVelocity;
    int contactCount = 0;
};

// The messages that carry nothing but their name (animator passes, particle system states, camera
// passes, networking, editor). MessageName gives the callback name ("OnPreCull").
enum class Message {
    OnAnimatorIK,
    OnAnimatorMove,
    OnDisconnectedFromServer,
    OnDrawGizmos,
    OnDrawGizmosSelected,
    OnFailedToConnect,
    OnFailedToConnectToMasterServer,
    OnMasterServerEvent,
    OnNetworkInstantiate,
    OnParticleSystemStopped,
    OnParticleTrigger,
    OnParticleUpdateJobScheduled,
    OnPlayerConnected,
    OnPlayerDisconnected,
    OnPostRender,
    OnPreCull,
    OnPreRender,
    OnRenderObject,
    OnSerializeNetworkView,
    OnServerInitialized,
    OnWillRenderObject,
    Reset,
};
inline constexpr int kMessageCount = static_cast<int>(Message::Reset) + 1;
const char* MessageName(Message message);

// Mixed into a component that wants these messages. Every hook does nothing by default.
class EventReceiver {
public:
    virtual ~EventReceiver() = default;
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnCollisionEnter2D(const Collision2D&) {}
    virtual void OnCollisionStay2D(const Collision2D&) {}
    virtual void OnCollisionExit2D(const Collision2D&) {}
    virtual void OnTriggerEnter(const Ref<Collider>& /*other*/) {}
    virtual void OnTriggerStay(const Ref<Collider>& /*other*/) {}
    virtual void OnTriggerExit(const Ref<Collider>& /*other*/) {}
    virtual void OnTriggerEnter2D(const Ref<Collider2D>& /*other*/) {}
    virtual void OnTriggerStay2D(const Ref<Collider2D>& /*other*/) {}
    virtual void OnTriggerExit2D(const Ref<Collider2D>& /*other*/) {}
    virtual void OnJointBreak(float /*breakForce*/) {}
    virtual void OnJointBreak2D(const Ref<Joint2D>& /*joint*/) {}
    virtual void OnParticleCollision(const Ref<GameObject>& /*other*/) {}
    virtual void OnRenderImage(const Ref<RenderTexture>& /*source*/,
                               const Ref<RenderTexture>& /*destination*/) {}
    virtual void OnMessage(Message) {}
};

class Events {
public:
    static void RaiseCollisionEnter(const Ref<GameObject>& go, const Collision& collision);
    static void RaiseCollisionStay(const Ref<GameObject>& go, const Collision& collision);
    static void RaiseCollisionExit(const Ref<GameObject>& go, const Collision& collision);
    static void RaiseCollisionEnter2D(const Ref<GameObject>& go, const Collision2D& collision);
    static void RaiseCollisionStay2D(const Ref<GameObject>& go, const Collision2D& collision);
    static void RaiseCollisionExit2D(const Ref<GameObject>& go, const Collision2D& collision);
    static void RaiseTriggerEnter(const Ref<GameObject>& go, const Ref<Collider>& other);
    static void RaiseTriggerStay(const Ref<GameObject>& go, const Ref<Collider>& other);
    static void RaiseTriggerExit(const Ref<GameObject>& go, const Ref<Collider>& other);
    static void RaiseTriggerEnter2D(const Ref<GameObject>& go, const Ref<Collider2D>& other);
    static void RaiseTriggerStay2D(const Ref<GameObject>& go, const Ref<Collider2D>& other);
    static void RaiseTriggerExit2D(const Ref<GameObject>& go, const Ref<Collider2D>& other);
    static void RaiseJointBreak(const Ref<GameObject>& go, float breakForce);
    static void RaiseJointBreak2D(const Ref<GameObject>& go, const Ref<Joint2D>& joint);
    static void RaiseParticleCollision(const Ref<GameObject>& go, const Ref<GameObject>& other);
    static void RaiseRenderImage(const Ref<GameObject>& go, const Ref<RenderTexture>& source,
                                 const Ref<RenderTexture>& destination);
    static void Raise(const Ref<GameObject>& go, Message message);
};

}  // namespace engine
