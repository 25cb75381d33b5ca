// Object model of the engine: Object (name, instance id, destruction), Component (lifecycle hooks,
// frame routines), Transform (hierarchy, local/world placement) and GameObject (active flag, layer,
// tag, components, lookup by name and path, Instantiate).
//
// Ownership: the process-wide object table owns every object; everything else keeps Ref<T>.
// Destroy() is deferred to the end of the frame (see Player.h); DestroyImmediate() runs OnDisable /
// OnDestroy at once and makes every Ref read null at once (the memory itself is freed at the end of
// the frame, so a hook that destroys its own object may still return safely).
//
// Lifecycle of a component (the order the player keeps):
//   AddComponent on an active object: Awake, then OnEnable (if enabled), both inside AddComponent.
//   On an inactive object they wait until the object becomes active in the hierarchy.
//   Start runs once, in the Start phase of the first frame in which the component is enabled.
//   Update / LateUpdate / FixedUpdate run while the component is enabled and its object active.
//   OnDisable when the component or its object is disabled, and before OnDestroy; OnDisable stops
//   the component's routines (its delayed calls by name too). OnDestroy when destroyed, if Awake ran.
// Every hook call is guarded: an exception is logged via Debug::LogException and the frame goes on.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"

namespace engine {

class Component;
class GameObject;
class Transform;

namespace detail {
struct ObjectAccess;
enum HookBits : uint8_t { kHookUpdate = 1, kHookLateUpdate = 2, kHookFixedUpdate = 4 };
}  // namespace detail

class Object : public detail::ObjectIdentity {
public:
    Object() = default;
    explicit Object(std::string name) : name_(std::move(name)) {}
    // A copy takes the name only; it is a new object with its own identity.
    Object(const Object& other) : detail::ObjectIdentity(), name_(other.name_) {}
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    const std::string& name() const { return name_; }
    virtual void SetName(std::string name) { name_ = std::move(name); }
    int32_t GetInstanceID() const { return instanceId_; }
    // The object's class name without namespaces ("Image" for engine::ui::Image), and with them.
    const std::string& GetTypeName() const;
    const std::string& GetFullTypeName() const;
    // Still in the table (not destroyed). A Destroy() pending for the end of the frame still counts.
    bool alive() const;
    bool destroyPending() const { return destroyPending_; }

    // Creates a non-scene object (assets and the like) owned by the object table.
    template <class T, class... Args>
        requires std::is_base_of_v<Object, T> && (!std::is_base_of_v<Component, T>) &&
                 (!std::is_same_v<T, GameObject>)
    static Ref<T> Create(Args&&... args) {
        return Ref<T>(static_cast<T*>(Register(std::make_unique<T>(std::forward<Args>(args)...))));
    }

    // Deferred: the object goes at the end of the frame in which its delay (scaled seconds) is over.
    static void Destroy(const Ref<Object>& object, float delaySeconds = 0);
    static void DestroyImmediate(const Ref<Object>& object);
    static void DontDestroyOnLoad(const Ref<Object>& object);

    // Deep copy of a game object (components are copied with their copy constructors; components
    // that cannot be copied are default-constructed, or left out with a warning). Refs held inside
    // copied components still name the originals. The copy is named "<name>(Clone)".
    static Ref<GameObject> Instantiate(const Ref<GameObject>& original, const Ref<Transform>& parent = {},
                                       bool worldPositionStays = false);
    static Ref<GameObject> Instantiate(const Ref<GameObject>& original, Vector3 position, Quaternion rotation,
                                       const Ref<Transform>& parent = {});
    // Copies the component's game object and returns the matching component of the copy.
    template <class T>
        requires std::is_base_of_v<Component, T>
    static Ref<T> Instantiate(const Ref<T>& component, const Ref<Transform>& parent = {});

    template <class T>
    static Ref<T> FindObjectOfType(bool includeInactive = false);
    template <class T>
    static std::vector<Ref<T>> FindObjectsOfType(bool includeInactive = false);

    // Hands a new object to the table; returns the raw pointer (for the typed Ref).
    static Object* Register(std::unique_ptr<Object> object);

protected:
    // Runs the object's own teardown (hooks, detaching) before its slot is released.
    virtual void TearDown() {}

private:
    friend struct detail::ObjectAccess;
    std::string name_;
    bool destroyPending_ = false;
    bool tearingDown_ = false;
};

class Component : public Object {
public:
    Component() = default;
    // Copies take the user state only (Instantiate); lifecycle state starts fresh.
    Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
    ~Component() override = default;

    // Lifecycle hooks (see the top of this file).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    Ref<GameObject> gameObject() const { return gameObject_; }
    Ref<Transform> transform() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and OnEnable has run.
    bool isActiveAndEnabled() const { return live_; }

    template <class T>
    Ref<T> GetComponent() const;
    template <class T>
    Ref<T> GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    Ref<T> GetComponentInParent() const;

    // The first step runs inside this call. Refused (logged, invalid handle) when the object is
    // inactive or the component disabled or being destroyed.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(Coroutine routine);
    void StopAllCoroutines();

    // Delayed calls by method name (engine/core/Invoke.cpp): the method named `methodName` that this
    // object's run-time type lists in MemberTable (engine/core/MemberTable.h) runs after `time`
    // seconds of scaled time (0: in the next frame's routine phase, never inside this call), and
    // with InvokeRepeating again every `repeatRate` seconds. Each call is a routine of this
    // component, so it follows the routine rules (stops with OnDisable and destruction; refused on
    // an inactive object). A method the type does not list, or a repeat rate that is not positive,
    // is refused: logged with the reason, invalid handle. An exception from the method is logged and
    // a repeating call goes on.
    Coroutine Invoke(std::string_view methodName, float time);
    Coroutine InvokeRepeating(std::string_view methodName, float time, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(std::string_view methodName);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view methodName) const;

protected:
    void TearDown() override;

private:
    friend struct detail::ObjectAccess;
    friend class GameObject;
    Ref<GameObject> gameObject_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool live_ = false;
    uint8_t hooks_ = 0xff;
    // Delayed calls by name still pending or repeating (dropped entries are pruned lazily).
    std::vector<std::pair<std::string, Coroutine>> invokes_;
    // Copies this component for Instantiate (null: cannot be copied).
    std::unique_ptr<Component> (*cloner_)(const Component&) = nullptr;
};

class Transform final : public Component {
public:
    Transform() = default;
    Transform(const Transform& other);

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) { localPosition_ = p; }
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q) { localRotation_ = q.normalized(); }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 deg) { localRotation_ = Quaternion::Euler(deg); }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) { localScale_ = s; }

    Vector3 position() const;
    void SetPosition(Vector3 world);
    Quaternion rotation() const;
    void SetRotation(Quaternion world);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 deg) { SetRotation(Quaternion::Euler(deg)); }
    Vector3 lossyScale() const;
    void Translate(Vector3 delta) { SetPosition(position() + delta); }
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

    Ref<Transform> parent() const { return parent_; }
    // worldPositionStays keeps the world placement (local values recomputed); otherwise the local
    // values are kept. A null parent makes the object a root of its scene. Cycles are refused.
    bool SetParent(const Ref<Transform>& parent, bool worldPositionStays = true);
    Ref<Transform> root() const;
    bool IsChildOf(const Ref<Transform>& ancestor) const;  // true for itself too

    int childCount() const { return static_cast<int>(children_.size()); }
    Ref<Transform> GetChild(int index) const;
    const std::vector<Ref<Transform>>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }

    // Child by name or relative path ("a/b/c"), inactive children included; null when missing.
    Ref<Transform> Find(std::string_view path) const;
    // Depth-first search of every descendant by name (not this transform), inactive included.
    Ref<Transform> FindDescendant(std::string_view name) const;

private:
    friend struct detail::ObjectAccess;
    friend class GameObject;
    // Leaves the parent's child list or, without a parent, the roots of `scene` (`go`: its object).
    void Unlink(int scene, GameObject* go);

    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    Ref<Transform> parent_;
    std::vector<Ref<Transform>> children_;
};

class GameObject final : public Object {
public:
    // A new root object (with its Transform) in the scene being built, else in the active scene.
    static Ref<GameObject> Create(std::string name = "New Game Object");
    static Ref<GameObject> Create(std::string name, const Ref<Transform>& parent);

    explicit GameObject(std::string name) : Object(std::move(name)) {}
    void SetName(std::string name) override;

    Ref<Transform> transform() const { return transform_; }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    Scene scene() const;

    template <class T, class... Args>
        requires std::is_base_of_v<Component, T> && (!std::is_same_v<T, Transform>)
    Ref<T> AddComponent(Args&&... args);
    template <class T>
    Ref<T> GetComponent() const;
    template <class T>
    std::vector<Ref<T>> GetComponents() const;
    template <class T>
    Ref<T> GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    Ref<T> GetComponentInParent() const;
    const std::vector<Ref<Component>>& components() const { return components_; }
    // By class name, with or without namespaces (exact class only, no base classes); null if none.
    Ref<Component> GetComponentByTypeName(std::string_view typeName) const;

    // Active objects only. "name" finds any active object of that name; "a/b/c" walks from a root
    // named "a" (a leading '/' is allowed); null when missing.
    static Ref<GameObject> Find(std::string_view nameOrPath);
    static Ref<GameObject> FindWithTag(std::string_view tag);
    static std::vector<Ref<GameObject>> FindGameObjectsWithTag(std::string_view tag);

protected:
    void TearDown() override;

private:
    friend struct detail::ObjectAccess;
    friend class Transform;
    friend class Component;
    friend class Object;
    Ref<Component> Attach(std::unique_ptr<Component> component);
    Ref<Transform> transform_;
    std::vector<Ref<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    int layer_ = 0;
    std::string tag_ = "Untagged";
    int sceneHandle_ = 0;  // roots only; children take their root's
};

// ---- templates ------------------------------------------------------------------------------

namespace detail {

template <class T>
constexpr uint8_t HookMaskOf() {
    uint8_t mask = 0;
    // A hook counts as overridden unless T visibly inherits Component's own.
    if constexpr (requires { &T::Update; }) {
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) mask |= kHookUpdate;
    } else {
        mask |= kHookUpdate;
    }
    if constexpr (requires { &T::LateUpdate; }) {
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) mask |= kHookLateUpdate;
    } else {
        mask |= kHookLateUpdate;
    }
    if constexpr (requires { &T::FixedUpdate; }) {
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
            mask |= kHookFixedUpdate;
    } else {
        mask |= kHookFixedUpdate;
    }
    return mask;
}

template <class T>
std::unique_ptr<Component> CloneComponent(const Component& c) {
    if constexpr (std::is_copy_constructible_v<T>) {
        return std::make_unique<T>(static_cast<const T&>(c));
    } else if constexpr (std::is_default_constructible_v<T>) {
        return std::make_unique<T>();
    } else {
        return nullptr;
    }
}

struct ObjectAccess {
    static int& SceneHandle(GameObject& go) { return go.sceneHandle_; }
    static bool& ActiveInHierarchy(GameObject& go) { return go.activeInHierarchy_; }
    static bool& Live(Component& c) { return c.live_; }
    static bool& Started(Component& c) { return c.started_; }
    static bool& StartQueued(Component& c) { return c.startQueued_; }
    static bool& Awoken(Component& c) { return c.awoken_; }
    static uint8_t Hooks(const Component& c) { return c.hooks_; }
    static bool& DestroyPending(Object& o) { return o.destroyPending_; }
    static bool TearingDown(const Object& o) { return o.tearingDown_; }
    static void RunTearDown(Object& o);
    static Ref<GameObject> CloneHierarchy(GameObject* src);
    static Ref<GameObject> Instantiate(GameObject* src, Transform* parent, bool worldPositionStays);
    static void Prepare(Component& c, uint8_t hooks, std::unique_ptr<Component> (*cloner)(const Component&));
};

// Every live object of the table, in slot order (FindObjectsOfType).
std::vector<Object*> LiveObjects();
bool IsActiveForFind(const Object* o);

}  // namespace detail

template <class T, class... Args>
    requires std::is_base_of_v<Component, T> && (!std::is_same_v<T, Transform>)
Ref<T> GameObject::AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    detail::ObjectAccess::Prepare(*raw, detail::HookMaskOf<T>(), &detail::CloneComponent<T>);
    Ref<Component> added = Attach(std::move(component));
    if (!added.index()) return {};
    // Identity was stamped at registration; a component destroyed in its own Awake reads null.
    return Ref<T>(raw);
}

template <class T>
Ref<T> GameObject::GetComponent() const {
    for (const auto& c : components_) {
        if (Component* p = c.get()) {
            if (T* t = dynamic_cast<T*>(p)) return Ref<T>(t);
        }
    }
    return {};
}

template <class T>
std::vector<Ref<T>> GameObject::GetComponents() const {
    std::vector<Ref<T>> out;
    for (const auto& c : components_) {
        if (Component* p = c.get()) {
            if (T* t = dynamic_cast<T*>(p)) out.emplace_back(t);
        }
    }
    return out;
}

template <class T>
Ref<T> GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return {};
    if (auto own = GetComponent<T>()) return own;
    if (Transform* t = transform_.get()) {
        for (const auto& child : t->children()) {
            Transform* ct = child.get();
            if (!ct) continue;
            if (GameObject* go = ct->gameObject().get()) {
                if (auto found = go->GetComponentInChildren<T>(includeInactive)) return found;
            }
        }
    }
    return {};
}

template <class T>
std::vector<Ref<T>> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<Ref<T>> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (auto& r : GetComponents<T>()) out.push_back(r);
    if (Transform* t = transform_.get()) {
        for (const auto& child : t->children()) {
            Transform* ct = child.get();
            if (!ct) continue;
            if (GameObject* go = ct->gameObject().get()) {
                for (auto& r : go->GetComponentsInChildren<T>(includeInactive)) out.push_back(r);
            }
        }
    }
    return out;
}

template <class T>
Ref<T> GameObject::GetComponentInParent() const {
    for (const GameObject* go = this; go;) {
        if (auto own = go->GetComponent<T>()) return own;
        Transform* t = go->transform_.get();
        Transform* p = t ? t->parent().get() : nullptr;
        go = p ? p->gameObject().get() : nullptr;
    }
    return {};
}

template <class T>
Ref<T> Component::GetComponent() const {
    GameObject* go = gameObject_.get();
    return go ? go->GetComponent<T>() : Ref<T>{};
}
template <class T>
Ref<T> Component::GetComponentInChildren(bool includeInactive) const {
    GameObject* go = gameObject_.get();
    return go ? go->GetComponentInChildren<T>(includeInactive) : Ref<T>{};
}
template <class T>
Ref<T> Component::GetComponentInParent() const {
    GameObject* go = gameObject_.get();
    return go ? go->GetComponentInParent<T>() : Ref<T>{};
}

template <class T>
    requires std::is_base_of_v<Component, T>
Ref<T> Object::Instantiate(const Ref<T>& component, const Ref<Transform>& parent) {
    T* src = component.get();
    if (!src) return {};
    GameObject* go = src->gameObject().get();
    if (!go) return {};
    // Find the component's position among its object's components and pick the same one in the copy.
    size_t index = 0;
    const auto& list = go->components();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == src) index = i;
    }
    Ref<GameObject> copy = Instantiate(Ref<GameObject>(go), parent, false);
    GameObject* c = copy.get();
    if (!c || index >= c->components().size()) return {};
    return c->components()[index].template As<T>();
}

template <class T>
Ref<T> Object::FindObjectOfType(bool includeInactive) {
    for (Object* o : detail::LiveObjects()) {
        if (T* t = dynamic_cast<T*>(o)) {
            if (includeInactive || detail::IsActiveForFind(o)) return Ref<T>(t);
        }
    }
    return {};
}

template <class T>
std::vector<Ref<T>> Object::FindObjectsOfType(bool includeInactive) {
    std::vector<Ref<T>> out;
    for (Object* o : detail::LiveObjects()) {
        if (T* t = dynamic_cast<T*>(o)) {
            if (includeInactive || detail::IsActiveForFind(o)) out.emplace_back(t);
        }
    }
    return out;
}

}  // namespace engine
