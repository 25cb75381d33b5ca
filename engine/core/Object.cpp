// Object table, destruction, and the component lifecycle (activation, enabling, hooks).
#include "engine/core/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/Debug.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/detail/PlayerState.h"

namespace engine {
namespace detail {
namespace {
std::vector<uint32_t> g_freeSlots;
std::vector<std::unique_ptr<Object>> g_graveyard;
int32_t g_nextInstanceId = 1;

std::string TypeName(const Object* o) {
    const char* mangled = typeid(*o).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = (status == 0 && demangled) ? demangled : mangled;
    std::free(demangled);
    return out;
}
}  // namespace

int32_t InstanceIdOf(const Object* object) noexcept { return object->GetInstanceID(); }

void ThrowMissingReference() {
    throw MissingReferenceError("The object has been destroyed but you are still trying to access it.");
}

void ReleaseObject(Object* object) {
    uint32_t index = object->refIndex_;
    if (index == 0 || index >= g_objectSlots.size()) return;
    ObjectSlot& slot = g_objectSlots[index];
    if (slot.object.get() != object) return;
    g_graveyard.push_back(std::move(slot.object));
    if (++slot.generation == 0) slot.generation = 1;
    g_freeSlots.push_back(index);
}

void FlushGraveyard() {
    // Freeing may not start more teardown (destructors are plain), but loop to be safe.
    while (!g_graveyard.empty()) {
        auto dead = std::move(g_graveyard);
        g_graveyard.clear();
        dead.clear();
    }
}

std::vector<Object*> LiveObjects() {
    std::vector<Object*> out;
    for (auto& s : g_objectSlots) {
        if (s.object) out.push_back(s.object.get());
    }
    return out;
}

void LogHookException(const Component* c, const char* hook, const char* what) {
    std::string who = c ? c->name() : std::string("?");
    std::string type = c ? TypeName(c) : std::string("?");
    // The engine has no script stack to show; the hook and object say where it happened.
    Debug::Write(LogType::Exception,
                 std::string("Exception in ") + hook + " of '" + who + "' (" + type + "): " + what,
                 "at " + type + "." + hook + "() on '" + who + "'");
}

void ObjectAccess::Prepare(Component& c, uint8_t hooks, std::unique_ptr<Component> (*cloner)(const Component&)) {
    c.hooks_ = hooks;
    c.cloner_ = cloner;
}
void ObjectAccess::RunTearDown(Object& o) {
    if (o.tearingDown_) return;
    o.tearingDown_ = true;
    o.TearDown();
    ReleaseObject(&o);
}

bool IsActiveForFind(const Object* o) {
    if (auto* go = dynamic_cast<const GameObject*>(o)) return go->activeInHierarchy();
    if (auto* c = dynamic_cast<const Component*>(o)) {
        GameObject* g = c->gameObject().get();
        return g && g->activeInHierarchy() && c->enabled();
    }
    return true;
}

// Lifecycle steps shared by GameObject, Component and Instantiate.
void QueueStart(Component* c) {
    if (ObjectAccess::Started(*c) || ObjectAccess::StartQueued(*c)) return;
    ObjectAccess::StartQueued(*c) = true;
    State().pendingStart.emplace_back(c);
}

void ActivateComponent(Component* c) {
    GameObject* go = c->gameObject().get();
    if (!go || !go->activeInHierarchy() || ObjectAccess::TearingDown(*c)) return;
    if (!ObjectAccess::Awoken(*c)) {
        ObjectAccess::Awoken(*c) = true;
        GuardedHook(c, "Awake", [&] { c->Awake(); });
    }
    if (!c->alive() || !go->activeInHierarchy() || !c->enabled() || ObjectAccess::Live(*c)) return;
    ObjectAccess::Live(*c) = true;
    GuardedHook(c, "OnEnable", [&] { c->OnEnable(); });
    if (c->alive() && ObjectAccess::Live(*c)) QueueStart(c);
}

void DeactivateComponent(Component* c) {
    if (!ObjectAccess::Live(*c)) return;
    ObjectAccess::Live(*c) = false;
    GuardedHook(c, "OnDisable", [&] { c->OnDisable(); });
    State().routines.StopAllFor(c);
}

void UpdateActiveTree(GameObject* go, bool parentActive) {
    bool now = parentActive && go->activeSelf();
    if (now == go->activeInHierarchy()) return;
    ObjectAccess::ActiveInHierarchy(*go) = now;
    auto comps = go->components();
    for (auto& ref : comps) {
        Component* c = ref.get();
        if (!c || dynamic_cast<Transform*>(c)) continue;
        if (now) {
            ActivateComponent(c);
        } else {
            DeactivateComponent(c);
        }
    }
    Transform* t = go->transform().get();
    if (!t) return;
    auto children = t->children();
    for (auto& child : children) {
        Transform* ct = child.get();
        GameObject* cg = ct ? ct->gameObject().get() : nullptr;
        if (cg) UpdateActiveTree(cg, go->activeInHierarchy());
    }
}

void RegisterInLists(Component* c) {
    auto& st = State();
    Ref<Component> ref(c);
    uint8_t hooks = ObjectAccess::Hooks(*c);
    st.all.push_back(ref);
    if (hooks & kHookUpdate) st.updaters.push_back(ref);
    if (hooks & kHookLateUpdate) st.lateUpdaters.push_back(ref);
    if (hooks & kHookFixedUpdate) st.fixedUpdaters.push_back(ref);
}

}  // namespace detail

// ---- Object ------------------------------------------------------------------------------------

Object* Object::Register(std::unique_ptr<Object> object) {
    using namespace detail;
    if (!object) return nullptr;
    uint32_t index;
    if (!g_freeSlots.empty()) {
        index = g_freeSlots.back();
        g_freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(g_objectSlots.size());
        g_objectSlots.emplace_back();
    }
    ObjectSlot& slot = g_objectSlots[index];
    Object* raw = object.get();
    raw->refIndex_ = index;
    raw->refGeneration_ = slot.generation;
    raw->instanceId_ = g_nextInstanceId++;
    if (g_nextInstanceId <= 0) g_nextInstanceId = 1;
    slot.object = std::move(object);
    return raw;
}

namespace {
struct TypeNames {
    std::string full;
    std::string bare;
};
const TypeNames& NamesOf(const Object* o) {
    static std::unordered_map<std::type_index, TypeNames> cache;
    std::type_index key(typeid(*o));
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    TypeNames names;
    names.full = detail::TypeName(o);
    // Strip namespaces and enclosing classes, but not inside template arguments.
    size_t depth = 0, cut = 0;
    for (size_t i = 0; i < names.full.size(); ++i) {
        char ch = names.full[i];
        if (ch == '<') ++depth;
        if (ch == '>' && depth) --depth;
        if (depth == 0 && ch == ':' && i + 1 < names.full.size() && names.full[i + 1] == ':') cut = i + 2;
    }
    names.bare = names.full.substr(cut);
    return cache.emplace(key, std::move(names)).first->second;
}
}  // namespace

const std::string& Object::GetTypeName() const { return NamesOf(this).bare; }
const std::string& Object::GetFullTypeName() const { return NamesOf(this).full; }

bool Object::alive() const { return detail::ResolveObject(refIndex_, refGeneration_) == this; }

void Object::Destroy(const Ref<Object>& object, float delaySeconds) {
    Object* o = object.get();
    if (!o || o->tearingDown_) return;
    if (dynamic_cast<Transform*>(o)) {
        Debug::LogError("Destroying the transform component is not permitted. Destroy the GameObject instead.");
        return;
    }
    auto& st = detail::State();
    int64_t delay = detail::SecondsToNanos(delaySeconds);
    if (delay == 0) {
        if (o->destroyPending_) return;
        o->destroyPending_ = true;
    }
    st.deferred.push_back({object, st.time.timeNs + delay, delay == 0});
}

void Object::DestroyImmediate(const Ref<Object>& object) {
    Object* o = object.get();
    if (!o) return;
    if (dynamic_cast<Transform*>(o)) {
        Debug::LogError("Destroying the transform component is not permitted. Destroy the GameObject instead.");
        return;
    }
    detail::ObjectAccess::RunTearDown(*o);
}

void Object::DontDestroyOnLoad(const Ref<Object>& object) {
    Object* o = object.get();
    if (!o) return;
    if (auto* go = dynamic_cast<GameObject*>(o)) {
        SceneManager::DontDestroyOnLoad(Ref<GameObject>(go));
    } else if (auto* c = dynamic_cast<Component*>(o)) {
        SceneManager::DontDestroyOnLoad(c->gameObject());
    }
    // Other objects are not in a scene: nothing to keep.
}

// ---- Component ---------------------------------------------------------------------------------

Ref<Transform> Component::transform() const {
    GameObject* go = gameObject_.get();
    return go ? go->transform() : Ref<Transform>{};
}

const std::string& Component::tag() const {
    static const std::string kNone;
    GameObject* go = gameObject_.get();
    return go ? go->tag() : kNone;
}

bool Component::CompareTag(std::string_view t) const { return tag() == t; }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!alive() || detail::ObjectAccess::TearingDown(*this)) return;
    GameObject* go = gameObject_.get();
    if (!go || !go->activeInHierarchy()) return;
    if (enabled) {
        detail::ActivateComponent(this);
    } else {
        detail::DeactivateComponent(this);
    }
}

Coroutine Component::StartCoroutine(Routine routine) {
    GameObject* go = gameObject_.get();
    if (!alive() || !go || !go->activeInHierarchy() || !enabled_ || detail::ObjectAccess::TearingDown(*this)) {
        Debug::LogError("Coroutine couldn't be started because the game object '" + name() +
                        "' is inactive or the component is disabled!");
        return {};
    }
    return detail::State().routines.Start(this, std::move(routine));
}

void Component::StopCoroutine(Coroutine routine) {
    if (detail::HasState()) detail::State().routines.Stop(routine.id());
}

void Component::StopAllCoroutines() {
    if (detail::HasState()) detail::State().routines.StopAllFor(this);
}

void Component::TearDown() {
    detail::DeactivateComponent(this);
    if (awoken_) detail::GuardedHook(this, "OnDestroy", [&] { OnDestroy(); });
    detail::State().routines.StopAllFor(this);
    if (GameObject* go = gameObject_.get()) {
        auto& list = go->components_;
        Ref<Component> me(this);
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i] == me) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
    }
    detail::State().listsDirty = true;
}

}  // namespace engine
