// LuaBehaviour and LuaFullBehaviour: scene components that give an object the behaviour of a Lua
// table. A script adds the component, attaches its table (AttachLuaBehavior: the table becomes the
// component's peer and gets the field "self"), fetches the table's functions into slots
// (InitAllLuaFunction), and from then on each engine callback the component receives calls the
// function of the same name ("Awake", "Update", "OnTriggerEnter", ...) with the component first.
// Slots keep what was fetched last: a later change of the table is seen only after another
// InitAllLuaFunction, or through SetLuaCallback. Every forwarding is also a script method named after
// its key (comp:Awake(), comp:OnTriggerEnter(collider)), for callbacks the engine delivered before
// the table was attached.
//   LuaBehaviour     the nine common callbacks; "Update" on every frame.
//   LuaFullBehaviour forty more (physics, animator, particles, cameras, networking, editor: the
//                    messages of engine/core/Events.h); its "Update" is throttled to one call per
//                    updateInterval seconds of game time, and needs no attached table.
// Every call into Lua is a protected call with a traceback: a script error is written to the engine
// log and the next callback runs normally. The engine's destruction of the component calls
// "OnDestroy", then releases every slot and the table, so nothing of it is called again. (The
// script-facing "OnDestroy" forwarding alone clears only the "OnDestroy", "Update" and "Start"
// slots.)
// Main thread only. Does not forward pointer events, "OnConnectedToServer" or
// "OnControllerColliderHit" (fetched, never raised), and does not use lateUpdateInterval.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/core/Events.h"
#include "engine/core/Object.h"
#include "engine/lua/Lua.h"

namespace angler {

class LuaBehaviour : public engine::Component {
public:
    // The base keys in the order InitAllLuaFunction fetches them.
    enum Slot {
        kAwake,
        kStart,
        kUpdate,
        kOnApplicationFocus,
        kOnApplicationPause,
        kOnApplicationQuit,
        kOnDestroy,
        kOnDisable,
        kOnEnable,
        kSlotCount
    };
    static const std::array<const char*, kSlotCount>& Keys();

    LuaBehaviour() = default;
    // A copy (Instantiate) starts without a table or slots: the script attaches its own.
    LuaBehaviour(const LuaBehaviour& other);

    float updateInterval = 0.1f;    // seconds between two "Update" calls of the full component
    float lastUpdateTime = 0;       // game time of its last "Update" call
    float lateUpdateInterval = 10;  // carried for scripts
    float lastLateUpdateTime = 0;   // carried for scripts
    const std::string& scriptName() const { return scriptName_; }  // "Name" in scripts
    void SetScriptName(std::string name) { scriptName_ = std::move(name); }

    // Keeps the table (an empty one drops it). With a table, attaches it to this component through
    // the binding's setpeer and sets its "self" to this component. Throws LuaError without a current
    // Lua state.
    virtual void AttachLuaBehavior(const engine::lua::LuaTable& luaInstance);
    // Reads every key into its slot (an absent key empties it). Throws LuaError without a table.
    virtual void InitAllLuaFunction();
    // The slot of the key (exact, letter case included): false when there is none.
    virtual bool SetLuaCallback(std::string_view fieldName, const engine::lua::LuaFunction& luaFunc);
    // The function in the key's slot, empty when unset or when there is no such slot.
    virtual engine::lua::LuaFunction GetLuaCallback(std::string_view fieldName) const;
    engine::Ref<LuaBehaviour> GetCSharpBehavior() { return engine::Ref<LuaBehaviour>(this); }
    const engine::lua::LuaTable& GetLuaInstance() const { return luaInstance_; }

    // Forwarding, also script-facing under the key's name.
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnEnable() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

protected:
    void TearDown() override;
    // Releases every slot and the table.
    virtual void ReleaseLua();
    // Calls fn(component, args...) when the table and fn are set.
    template <class... A>
    void Forward(const engine::lua::LuaFunction& fn, const A&... args) {
        if (luaInstance_.IsValid() && fn.IsValid()) fn.Invoke(Self(fn), args...);
    }
    // This component's userdata in fn's state, kept once made: pushing it from the registry is
    // cheaper than the binding's identity lookup on every call.
    const engine::lua::LuaRef& Self(const engine::lua::LuaFunction& fn);
    std::array<engine::lua::LuaFunction, kSlotCount> slots_;
    engine::lua::LuaTable luaInstance_;
    engine::lua::LuaRef self_;

private:
    std::string scriptName_;
};

class LuaFullBehaviour : public LuaBehaviour, public engine::EventReceiver {
public:
    // The added keys in the order InitAllLuaFunction fetches them (after the base keys).
    enum FullSlot {
        kOnAnimatorIK,
        kOnAnimatorMove,
        kOnCollisionEnter,
        kOnCollisionEnter2D,
        kOnCollisionExit,
        kOnCollisionExit2D,
        kOnCollisionStay,
        kOnCollisionStay2D,
        kOnConnectedToServer,
        kOnControllerColliderHit,
        kOnDisconnectedFromServer,
        kOnDrawGizmos,
        kOnDrawGizmosSelected,
        kOnFailedToConnect,
        kOnFailedToConnectToMasterServer,
        kOnJointBreak,
        kOnJointBreak2D,
        kOnMasterServerEvent,
        kOnNetworkInstantiate,
        kOnParticleCollision,
        kOnParticleSystemStopped,
        kOnParticleTrigger,
        kOnParticleUpdateJobScheduled,
        kOnPlayerConnected,
        kOnPlayerDisconnected,
        kOnPostRender,
        kOnPreCull,
        kOnPreRender,
        kOnRenderImage,
        kOnRenderObject,
        kOnSerializeNetworkView,
        kOnServerInitialized,
        kOnTriggerEnter,
        kOnTriggerEnter2D,
        kOnTriggerExit,
        kOnTriggerExit2D,
        kOnTriggerStay,
        kOnTriggerStay2D,
        kOnWillRenderObject,
        kReset,
        kFullSlotCount
    };
    static const std::array<const char*, kFullSlotCount>& FullKeys();

    LuaFullBehaviour() = default;
    LuaFullBehaviour(const LuaFullBehaviour& other) : LuaBehaviour(other) {}

    void InitAllLuaFunction() override;
    bool SetLuaCallback(std::string_view fieldName, const engine::lua::LuaFunction& luaFunc) override;
    engine::lua::LuaFunction GetLuaCallback(std::string_view fieldName) const override;

    void Awake() override;
    void Start() override;
    // Calls "Update" when game time minus lastUpdateTime has reached updateInterval.
    void Update() override;
    void OnDestroy() override;

    void OnCollisionEnter(const engine::Collision& c) override;
    void OnCollisionStay(const engine::Collision& c) override;
    void OnCollisionExit(const engine::Collision& c) override;
    void OnCollisionEnter2D(const engine::Collision2D& c) override;
    void OnCollisionStay2D(const engine::Collision2D& c) override;
    void OnCollisionExit2D(const engine::Collision2D& c) override;
    void OnTriggerEnter(const engine::Ref<engine::Collider>& other) override;
    void OnTriggerStay(const engine::Ref<engine::Collider>& other) override;
    void OnTriggerExit(const engine::Ref<engine::Collider>& other) override;
    void OnTriggerEnter2D(const engine::Ref<engine::Collider2D>& other) override;
    void OnTriggerStay2D(const engine::Ref<engine::Collider2D>& other) override;
    void OnTriggerExit2D(const engine::Ref<engine::Collider2D>& other) override;
    void OnJointBreak(float breakForce) override;
    void OnJointBreak2D(const engine::Ref<engine::Joint2D>& joint) override;
    void OnParticleCollision(const engine::Ref<engine::GameObject>& other) override;
    void OnRenderImage(const engine::Ref<engine::RenderTexture>& source,
                       const engine::Ref<engine::RenderTexture>& destination) override;
    void OnMessage(engine::Message message) override;

protected:
    void ReleaseLua() override;

private:
    std::array<engine::lua::LuaFunction, kFullSlotCount> full_;
};

// CS.LuaBehaviour and CS.LuaFullBehaviour (RegisterScriptLua adds it).
void RegisterLuaBehaviourLua(engine::lua::Registry& r);

}  // namespace angler
