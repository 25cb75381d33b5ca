// LuaBehaviour and LuaFullBehaviour: slots, fetching, forwarding and the script-facing classes.
#include "shell/script/LuaBehaviour.h"

#include <memory>
#include <optional>

#include "engine/core/Time.h"
#include "engine/lua/LuaMath.h"
#include "shell/script/LuaEnvUtil.h"

namespace angler {

using engine::lua::LuaError;
using engine::lua::LuaFunction;
using engine::lua::LuaTable;

namespace {

template <size_t N>
int IndexOf(const std::array<const char*, N>& keys, std::string_view name) {
    for (size_t i = 0; i < N; ++i) {
        if (name == keys[i]) return static_cast<int>(i);
    }
    return -1;
}

template <size_t N>
void Fetch(const LuaTable& table, const std::array<const char*, N>& keys, std::array<LuaFunction, N>& slots) {
    for (size_t i = 0; i < N; ++i) slots[i] = table.Get<LuaFunction>(keys[i]);
}

// The full component's slot of each name-only engine message.
constexpr LuaFullBehaviour::FullSlot kMessageSlot[engine::kMessageCount] = {
    LuaFullBehaviour::kOnAnimatorIK,
    LuaFullBehaviour::kOnAnimatorMove,
    LuaFullBehaviour::kOnDisconnectedFromServer,
    LuaFullBehaviour::kOnDrawGizmos,
    LuaFullBehaviour::kOnDrawGizmosSelected,
    LuaFullBehaviour::kOnFailedToConnect,
    LuaFullBehaviour::kOnFailedToConnectToMasterServer,
    LuaFullBehaviour::kOnMasterServerEvent,
    LuaFullBehaviour::kOnNetworkInstantiate,
    LuaFullBehaviour::kOnParticleSystemStopped,
    LuaFullBehaviour::kOnParticleTrigger,
    LuaFullBehaviour::kOnParticleUpdateJobScheduled,
    LuaFullBehaviour::kOnPlayerConnected,
    LuaFullBehaviour::kOnPlayerDisconnected,
    LuaFullBehaviour::kOnPostRender,
    LuaFullBehaviour::kOnPreCull,
    LuaFullBehaviour::kOnPreRender,
    LuaFullBehaviour::kOnRenderObject,
    LuaFullBehaviour::kOnSerializeNetworkView,
    LuaFullBehaviour::kOnServerInitialized,
    LuaFullBehaviour::kOnWillRenderObject,
    LuaFullBehaviour::kReset,
};

}  // namespace

// ---- LuaBehaviour ---------------------------------------------------------------------------

const std::array<const char*, LuaBehaviour::kSlotCount>& LuaBehaviour::Keys() {
    static const std::array<const char*, kSlotCount> keys = {
        "Awake",     "Start",     "Update",  "OnApplicationFocus", "OnApplicationPause", "OnApplicationQuit",
        "OnDestroy", "OnDisable", "OnEnable"};
    return keys;
}

LuaBehaviour::LuaBehaviour(const LuaBehaviour& other)
    : engine::Component(other),
      updateInterval(other.updateInterval),
      lastUpdateTime(other.lastUpdateTime),
      lateUpdateInterval(other.lateUpdateInterval),
      lastLateUpdateTime(other.lastLateUpdateTime),
      scriptName_(other.scriptName_) {}

void LuaBehaviour::AttachLuaBehavior(const LuaTable& luaInstance) {
    engine::lua::LuaState* state = LuaEnvUtil::LuaEnv();
    if (state == nullptr) throw LuaError("AttachLuaBehavior: there is no Lua state");
    luaInstance_ = luaInstance;
    if (!luaInstance_.IsValid()) return;
    auto helpers = state->Globals().Get<LuaTable>(engine::lua::kHelperTable);
    auto setpeer = helpers.IsValid() ? helpers.Get<LuaFunction>("setpeer") : LuaFunction{};
    if (!setpeer.IsValid()) return;
    setpeer.Call(GetCSharpBehavior(), luaInstance_);
    luaInstance_.Set("self", GetCSharpBehavior());
}

void LuaBehaviour::InitAllLuaFunction() {
    if (!luaInstance_.IsValid()) throw LuaError("InitAllLuaFunction: no Lua table is attached");
    Fetch(luaInstance_, Keys(), slots_);
}

bool LuaBehaviour::SetLuaCallback(std::string_view fieldName, const LuaFunction& luaFunc) {
    int i = IndexOf(Keys(), fieldName);
    if (i < 0) return false;
    slots_[static_cast<size_t>(i)] = luaFunc;
    return true;
}

LuaFunction LuaBehaviour::GetLuaCallback(std::string_view fieldName) const {
    int i = IndexOf(Keys(), fieldName);
    return i < 0 ? LuaFunction{} : slots_[static_cast<size_t>(i)];
}

void LuaBehaviour::Awake() {
    Forward(slots_[kAwake]);
}
void LuaBehaviour::Start() {
    Forward(slots_[kStart]);
}
void LuaBehaviour::Update() {
    Forward(slots_[kUpdate]);
}
void LuaBehaviour::OnDisable() {
    Forward(slots_[kOnDisable]);
}
void LuaBehaviour::OnEnable() {
    Forward(slots_[kOnEnable]);
}
void LuaBehaviour::OnApplicationFocus(bool hasFocus) {
    Forward(slots_[kOnApplicationFocus], hasFocus);
}
void LuaBehaviour::OnApplicationPause(bool paused) {
    Forward(slots_[kOnApplicationPause], paused);
}
void LuaBehaviour::OnApplicationQuit() {
    Forward(slots_[kOnApplicationQuit]);
}

void LuaBehaviour::OnDestroy() {
    Forward(slots_[kOnDestroy]);
    slots_[kOnDestroy].Reset();
    slots_[kUpdate].Reset();
    slots_[kStart].Reset();
}

void LuaBehaviour::TearDown() {
    engine::Component::TearDown();  // OnDisable, OnDestroy
    ReleaseLua();
}

void LuaBehaviour::ReleaseLua() {
    for (auto& s : slots_) s.Reset();
    luaInstance_.Reset();
    self_.Reset();
}

const engine::lua::LuaRef& LuaBehaviour::Self(const LuaFunction& fn) {
    lua_State* L = fn.State();
    if (L != nullptr && (!self_.IsValid() || self_.State() != L)) {
        engine::lua::StackGuard guard(L);
        engine::lua::Push(L, GetCSharpBehavior());
        self_ = engine::lua::LuaRef::FromStack(L, -1);
    }
    return self_;
}

// ---- LuaFullBehaviour -----------------------------------------------------------------------

const std::array<const char*, LuaFullBehaviour::kFullSlotCount>& LuaFullBehaviour::FullKeys() {
    static const std::array<const char*, kFullSlotCount> keys = {"OnAnimatorIK",
                                                                 "OnAnimatorMove",
                                                                 "OnCollisionEnter",
                                                                 "OnCollisionEnter2D",
                                                                 "OnCollisionExit",
                                                                 "OnCollisionExit2D",
                                                                 "OnCollisionStay",
                                                                 "OnCollisionStay2D",
                                                                 "OnConnectedToServer",
                                                                 "OnControllerColliderHit",
                                                                 "OnDisconnectedFromServer",
                                                                 "OnDrawGizmos",
                                                                 "OnDrawGizmosSelected",
                                                                 "OnFailedToConnect",
                                                                 "OnFailedToConnectToMasterServer",
                                                                 "OnJointBreak",
                                                                 "OnJointBreak2D",
                                                                 "OnMasterServerEvent",
                                                                 "OnNetworkInstantiate",
                                                                 "OnParticleCollision",
                                                                 "OnParticleSystemStopped",
                                                                 "OnParticleTrigger",
                                                                 "OnParticleUpdateJobScheduled",
                                                                 "OnPlayerConnected",
                                                                 "OnPlayerDisconnected",
                                                                 "OnPostRender",
                                                                 "OnPreCull",
                                                                 "OnPreRender",
                                                                 "OnRenderImage",
                                                                 "OnRenderObject",
                                                                 "OnSerializeNetworkView",
                                                                 "OnServerInitialized",
                                                                 "OnTriggerEnter",
                                                                 "OnTriggerEnter2D",
                                                                 "OnTriggerExit",
                                                                 "OnTriggerExit2D",
                                                                 "OnTriggerStay",
                                                                 "OnTriggerStay2D",
                                                                 "OnWillRenderObject",
                                                                 "Reset"};
    return keys;
}

void LuaFullBehaviour::InitAllLuaFunction() {
    LuaBehaviour::InitAllLuaFunction();
    Fetch(luaInstance_, FullKeys(), full_);
}

bool LuaFullBehaviour::SetLuaCallback(std::string_view fieldName, const LuaFunction& luaFunc) {
    if (LuaBehaviour::SetLuaCallback(fieldName, luaFunc)) return true;
    int i = IndexOf(FullKeys(), fieldName);
    if (i < 0) return false;
    full_[static_cast<size_t>(i)] = luaFunc;
    return true;
}

LuaFunction LuaFullBehaviour::GetLuaCallback(std::string_view fieldName) const {
    int i = IndexOf(FullKeys(), fieldName);
    if (i >= 0) return full_[static_cast<size_t>(i)];
    return LuaBehaviour::GetLuaCallback(fieldName);
}

void LuaFullBehaviour::Awake() {
    LuaBehaviour::Awake();
}
void LuaFullBehaviour::Start() {
    LuaBehaviour::Start();
}

void LuaFullBehaviour::Update() {
    const LuaFunction& fn = slots_[kUpdate];
    if (!fn.IsValid()) return;
    float now = engine::Time::time();
    if (now - lastUpdateTime < updateInterval) return;
    lastUpdateTime = now;
    fn.Invoke(Self(fn));
}

void LuaFullBehaviour::OnDestroy() {
    LuaBehaviour::OnDestroy();
}

void LuaFullBehaviour::OnCollisionEnter(const engine::Collision& c) {
    Forward(full_[kOnCollisionEnter], std::make_shared<engine::Collision>(c));
}
void LuaFullBehaviour::OnCollisionStay(const engine::Collision& c) {
    Forward(full_[kOnCollisionStay], std::make_shared<engine::Collision>(c));
}
void LuaFullBehaviour::OnCollisionExit(const engine::Collision& c) {
    Forward(full_[kOnCollisionExit], std::make_shared<engine::Collision>(c));
}
void LuaFullBehaviour::OnCollisionEnter2D(const engine::Collision2D& c) {
    Forward(full_[kOnCollisionEnter2D], std::make_shared<engine::Collision2D>(c));
}
void LuaFullBehaviour::OnCollisionStay2D(const engine::Collision2D& c) {
    Forward(full_[kOnCollisionStay2D], std::make_shared<engine::Collision2D>(c));
}
void LuaFullBehaviour::OnCollisionExit2D(const engine::Collision2D& c) {
    Forward(full_[kOnCollisionExit2D], std::make_shared<engine::Collision2D>(c));
}
void LuaFullBehaviour::OnTriggerEnter(const engine::Ref<engine::Collider>& other) {
    Forward(full_[kOnTriggerEnter], other);
}
void LuaFullBehaviour::OnTriggerStay(const engine::Ref<engine::Collider>& other) {
    Forward(full_[kOnTriggerStay], other);
}
void LuaFullBehaviour::OnTriggerExit(const engine::Ref<engine::Collider>& other) {
    Forward(full_[kOnTriggerExit], other);
}
void LuaFullBehaviour::OnTriggerEnter2D(const engine::Ref<engine::Collider2D>& other) {
    Forward(full_[kOnTriggerEnter2D], other);
}
void LuaFullBehaviour::OnTriggerStay2D(const engine::Ref<engine::Collider2D>& other) {
    Forward(full_[kOnTriggerStay2D], other);
}
void LuaFullBehaviour::OnTriggerExit2D(const engine::Ref<engine::Collider2D>& other) {
    Forward(full_[kOnTriggerExit2D], other);
}
void LuaFullBehaviour::OnJointBreak(float breakForce) {
    Forward(full_[kOnJointBreak], breakForce);
}
void LuaFullBehaviour::OnJointBreak2D(const engine::Ref<engine::Joint2D>& joint) {
    Forward(full_[kOnJointBreak2D], joint);
}
void LuaFullBehaviour::OnParticleCollision(const engine::Ref<engine::GameObject>& other) {
    Forward(full_[kOnParticleCollision], other);
}
void LuaFullBehaviour::OnRenderImage(const engine::Ref<engine::RenderTexture>& source,
                                     const engine::Ref<engine::RenderTexture>& destination) {
    Forward(full_[kOnRenderImage], source, destination);
}
void LuaFullBehaviour::OnMessage(engine::Message message) {
    int i = static_cast<int>(message);
    if (i < 0 || i >= engine::kMessageCount) return;
    Forward(full_[kMessageSlot[i]]);
}

void LuaFullBehaviour::ReleaseLua() {
    for (auto& s : full_) s.Reset();
    LuaBehaviour::ReleaseLua();
}

// ---- script-facing classes ------------------------------------------------------------------

void RegisterLuaBehaviourLua(engine::lua::Registry& r) {
    r.Class<LuaBehaviour>("LuaBehaviour")
        .Base<engine::Component>()
        .ComponentType()
        .Field("updateInterval", &LuaBehaviour::updateInterval)
        .Field("lastUpdateTime", &LuaBehaviour::lastUpdateTime)
        .Field("lateUpdateInterval", &LuaBehaviour::lateUpdateInterval)
        .Field("lastLateUpdateTime", &LuaBehaviour::lastLateUpdateTime)
        .InstanceProperty(
            "Name", [](const LuaBehaviour& b) { return b.scriptName(); },
            [](LuaBehaviour& b, std::string n) { b.SetScriptName(std::move(n)); })
        .Method("AttachLuaBehavior", [](LuaBehaviour& b, LuaTable t) { b.AttachLuaBehavior(t); })
        .Method("InitAllLuaFunction", [](LuaBehaviour& b) { b.InitAllLuaFunction(); })
        .Method("SetLuaCallback",
                [](LuaBehaviour& b, std::string name, LuaFunction f) { return b.SetLuaCallback(name, f); })
        .Method("GetLuaCallback",
                [](const LuaBehaviour& b, std::string name) { return b.GetLuaCallback(name); })
        .Method("GetCSharpBehavior", [](LuaBehaviour& b) { return b.GetCSharpBehavior(); })
        .Method("GetLuaInstance", [](const LuaBehaviour& b) { return b.GetLuaInstance(); })
        .Method("Awake", [](LuaBehaviour& b) { b.Awake(); })
        .Method("Start", [](LuaBehaviour& b) { b.Start(); })
        .Method("Update", [](LuaBehaviour& b) { b.Update(); })
        .Method("OnDisable", [](LuaBehaviour& b) { b.OnDisable(); })
        .Method("OnEnable", [](LuaBehaviour& b) { b.OnEnable(); })
        .Method("OnApplicationFocus", [](LuaBehaviour& b, bool focus) { b.OnApplicationFocus(focus); })
        .Method("OnApplicationPause", [](LuaBehaviour& b, bool paused) { b.OnApplicationPause(paused); })
        .Method("OnApplicationQuit", [](LuaBehaviour& b) { b.OnApplicationQuit(); })
        .Method("OnDestroy", [](LuaBehaviour& b) { b.OnDestroy(); });

    auto full = r.Class<LuaFullBehaviour>("LuaFullBehaviour");
    full.Base<LuaBehaviour>().ComponentType();
    // Every forwarding runs from scripts too, with records the script was given (collisions) or
    // the objects it names.
    using engine::Collider;
    using engine::Collider2D;
    using engine::Collision;
    using engine::Collision2D;
    using engine::Ref;
    using B = LuaFullBehaviour;
    full.Method("OnCollisionEnter", [](B& b, const Collision& c) { b.OnCollisionEnter(c); })
        .Method("OnCollisionStay", [](B& b, const Collision& c) { b.OnCollisionStay(c); })
        .Method("OnCollisionExit", [](B& b, const Collision& c) { b.OnCollisionExit(c); })
        .Method("OnCollisionEnter2D", [](B& b, const Collision2D& c) { b.OnCollisionEnter2D(c); })
        .Method("OnCollisionStay2D", [](B& b, const Collision2D& c) { b.OnCollisionStay2D(c); })
        .Method("OnCollisionExit2D", [](B& b, const Collision2D& c) { b.OnCollisionExit2D(c); })
        .Method("OnTriggerEnter", [](B& b, Ref<Collider> o) { b.OnTriggerEnter(o); })
        .Method("OnTriggerStay", [](B& b, Ref<Collider> o) { b.OnTriggerStay(o); })
        .Method("OnTriggerExit", [](B& b, Ref<Collider> o) { b.OnTriggerExit(o); })
        .Method("OnTriggerEnter2D", [](B& b, Ref<Collider2D> o) { b.OnTriggerEnter2D(o); })
        .Method("OnTriggerStay2D", [](B& b, Ref<Collider2D> o) { b.OnTriggerStay2D(o); })
        .Method("OnTriggerExit2D", [](B& b, Ref<Collider2D> o) { b.OnTriggerExit2D(o); })
        .Method("OnJointBreak", [](B& b, float force) { b.OnJointBreak(force); })
        .Method("OnJointBreak2D", [](B& b, Ref<engine::Joint2D> j) { b.OnJointBreak2D(j); })
        .Method("OnParticleCollision", [](B& b, Ref<engine::GameObject> o) { b.OnParticleCollision(o); })
        .Method("OnRenderImage", [](B& b, Ref<engine::RenderTexture> src, Ref<engine::RenderTexture> dst) {
            b.OnRenderImage(src, dst);
        });
    for (int i = 0; i < engine::kMessageCount; ++i) {
        auto message = static_cast<engine::Message>(i);
        full.Method(engine::MessageName(message), [message](LuaFullBehaviour& b) { b.OnMessage(message); });
    }
}

}  // namespace angler
