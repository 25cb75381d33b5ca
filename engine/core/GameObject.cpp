// GameObject: creation, activation, components, teardown, lookup and Instantiate.
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/core/detail/PlayerState.h"

namespace engine {
namespace {

Transform* MakeTransform(GameObject* go, const Transform* copyOf) {
    auto t = copyOf ? std::make_unique<Transform>(*copyOf) : std::make_unique<Transform>();
    detail::ObjectAccess::Prepare(*t, 0, nullptr);
    Transform* raw = t.get();
    Object::Register(std::move(t));
    raw->Object::SetName(go->name());
    return raw;
}

int RootSceneOf(const GameObject* go) {
    const GameObject* g = go;
    for (;;) {
        Transform* t = g->transform().get();
        Transform* p = t ? t->parent().get() : nullptr;
        GameObject* pg = p ? p->gameObject().get() : nullptr;
        if (!pg) break;
        g = pg;
    }
    return detail::ObjectAccess::SceneHandle(const_cast<GameObject&>(*g));
}

std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

Ref<GameObject> FindByNameIn(GameObject* go, std::string_view name) {
    if (!go->activeInHierarchy()) return {};
    if (go->name() == name) return Ref<GameObject>(go);
    Transform* t = go->transform().get();
    if (!t) return {};
    for (auto& c : t->children()) {
        Transform* ct = c.get();
        GameObject* cg = ct ? ct->gameObject().get() : nullptr;
        if (!cg) continue;
        if (auto found = FindByNameIn(cg, name)) return found;
    }
    return {};
}

}  // namespace

Scene GameObject::scene() const { return Scene{RootSceneOf(this)}; }

Ref<GameObject> GameObject::Create(std::string name) {
    auto owned = std::make_unique<GameObject>(std::move(name));
    GameObject* g = owned.get();
    Object::Register(std::move(owned));
    Transform* t = MakeTransform(g, nullptr);
    t->gameObject_ = Ref<GameObject>(g);
    g->transform_ = Ref<Transform>(t);
    g->components_.emplace_back(t);
    g->sceneHandle_ = detail::SceneForNewRoot();
    detail::AddRoot(g->sceneHandle_, Ref<GameObject>(g));
    return Ref<GameObject>(g);
}

Ref<GameObject> GameObject::Create(std::string name, const Ref<Transform>& parent) {
    Ref<GameObject> go = Create(std::move(name));
    if (parent) go->transform_->SetParent(parent, false);
    return go;
}

void GameObject::SetName(std::string name) {
    Object::SetName(name);
    for (auto& c : components_) {
        if (Component* p = c.get()) p->Object::SetName(name);
    }
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (!alive() || detail::ObjectAccess::TearingDown(*this)) return;
    Transform* t = transform_.get();
    Transform* p = t ? t->parent().get() : nullptr;
    GameObject* pg = p ? p->gameObject().get() : nullptr;
    detail::UpdateActiveTree(this, pg ? pg->activeInHierarchy() : true);
}

Ref<Component> GameObject::Attach(std::unique_ptr<Component> component) {
    if (detail::ObjectAccess::TearingDown(*this)) {
        Debug::LogError("AddComponent on '" + name() + "' while it is being destroyed");
        return {};
    }
    Component* c = component.get();
    Object::Register(std::move(component));
    c->gameObject_ = Ref<GameObject>(this);
    c->Object::SetName(name());
    components_.emplace_back(c);
    Ref<Component> ref(c);
    detail::RegisterInLists(c);
    if (activeInHierarchy_) detail::ActivateComponent(c);
    return ref;
}

void GameObject::TearDown() {
    // OnDisable across the whole tree first, then OnDestroy parent-first.
    if (activeInHierarchy_) {
        for (auto& ref : std::vector<Ref<Component>>(components_)) {
            if (Component* c = ref.get()) detail::DeactivateComponent(c);
        }
        activeInHierarchy_ = false;
        if (Transform* t = transform_.get()) {
            for (auto& child : std::vector<Ref<Transform>>(t->children())) {
                Transform* ct = child.get();
                GameObject* cg = ct ? ct->gameObject().get() : nullptr;
                if (cg) detail::UpdateActiveTree(cg, false);
            }
        }
    }
    for (auto& ref : std::vector<Ref<Component>>(components_)) {
        Component* c = ref.get();
        if (c && c != transform_.get()) detail::ObjectAccess::RunTearDown(*c);
    }
    Transform* t = transform_.get();
    if (t) {
        for (auto& child : std::vector<Ref<Transform>>(t->children())) {
            Transform* ct = child.get();
            GameObject* cg = ct ? ct->gameObject().get() : nullptr;
            if (cg) detail::ObjectAccess::RunTearDown(*cg);
        }
        t->Unlink(sceneHandle_, this);
        t->children_.clear();
        detail::ReleaseObject(t);
    }
    components_.clear();
    detail::State().listsDirty = true;
}

Ref<Component> GameObject::GetComponentByTypeName(std::string_view typeName) const {
    for (const auto& ref : components_) {
        Component* c = ref.get();
        if (c && (c->GetTypeName() == typeName || c->GetFullTypeName() == typeName)) return ref;
    }
    return {};
}

Ref<GameObject> GameObject::Find(std::string_view nameOrPath) {
    auto parts = SplitPath(nameOrPath);
    if (parts.empty()) return {};
    std::vector<Ref<GameObject>> roots;
    for (int i = 0; i < SceneManager::sceneCount(); ++i) {
        for (auto& r : SceneManager::GetSceneAt(i).GetRootGameObjects()) roots.push_back(r);
    }
    auto& store = detail::State().scenes;
    if (store.dontDestroyHandle) {
        for (auto& r : Scene{store.dontDestroyHandle}.GetRootGameObjects()) roots.push_back(r);
    }
    bool isPath = nameOrPath.find('/') != std::string_view::npos;
    for (auto& r : roots) {
        GameObject* g = r.get();
        if (!g) continue;
        if (!isPath) {
            if (auto found = FindByNameIn(g, parts[0])) return found;
            continue;
        }
        if (g->name() != parts[0] || !g->activeInHierarchy()) continue;
        Transform* t = g->transform().get();
        for (size_t i = 1; t && i < parts.size(); ++i) {
            Transform* next = nullptr;
            for (auto& c : t->children()) {
                Transform* ct = c.get();
                GameObject* cg = ct ? ct->gameObject().get() : nullptr;
                if (cg && cg->name() == parts[i] && cg->activeInHierarchy()) {
                    next = ct;
                    break;
                }
            }
            t = next;
        }
        if (t) return t->gameObject();
    }
    return {};
}

Ref<GameObject> GameObject::FindWithTag(std::string_view tag) {
    for (auto& g : FindObjectsOfType<GameObject>()) {
        if (g->CompareTag(tag)) return g;
    }
    return {};
}

std::vector<Ref<GameObject>> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<Ref<GameObject>> out;
    for (auto& g : FindObjectsOfType<GameObject>()) {
        if (g->CompareTag(tag)) out.push_back(g);
    }
    return out;
}

// ---- Instantiate -------------------------------------------------------------------------------

Ref<GameObject> detail::ObjectAccess::CloneHierarchy(GameObject* src) {
    auto owned = std::make_unique<GameObject>(src->name());
    GameObject* g = owned.get();
    Object::Register(std::move(owned));
    // Built inactive so that no hook runs before the whole copy exists.
    g->activeSelf_ = src->activeSelf_;
    g->activeInHierarchy_ = false;
    g->layer_ = src->layer_;
    g->tag_ = src->tag_;
    Transform* srcT = src->transform_.get();
    Transform* t = MakeTransform(g, srcT);
    t->gameObject_ = Ref<GameObject>(g);
    g->transform_ = Ref<Transform>(t);
    g->components_.emplace_back(t);
    for (auto& ref : src->components_) {
        Component* c = ref.get();
        if (!c || c == srcT) continue;
        std::unique_ptr<Component> copy = c->cloner_ ? c->cloner_(*c) : nullptr;
        if (!copy) {
            Debug::LogWarning("Instantiate: a component of '" + src->name() + "' cannot be copied; left out");
            continue;
        }
        copy->hooks_ = c->hooks_;
        copy->cloner_ = c->cloner_;
        g->Attach(std::move(copy));
    }
    if (srcT) {
        for (auto& child : srcT->children_) {
            Transform* ct = child.get();
            GameObject* cg = ct ? ct->gameObject().get() : nullptr;
            if (!cg) continue;
            Ref<GameObject> cc = CloneHierarchy(cg);
            Transform* cct = cc->transform_.get();
            cct->parent_ = Ref<Transform>(t);
            t->children_.emplace_back(cct);
        }
    }
    return Ref<GameObject>(g);
}

Ref<GameObject> detail::ObjectAccess::Instantiate(GameObject* src, Transform* parent, bool worldPositionStays) {
    Transform* srcT = src->transform_.get();
    Vector3 worldPos = srcT ? srcT->position() : Vector3{};
    Quaternion worldRot = srcT ? srcT->rotation() : Quaternion{};
    Ref<GameObject> copy = CloneHierarchy(src);
    GameObject* g = copy.get();
    g->SetName(src->name() + "(Clone)");
    Transform* t = g->transform_.get();
    if (parent) {
        t->parent_ = Ref<Transform>(parent);
        parent->children_.emplace_back(t);
        if (worldPositionStays) {
            t->SetPosition(worldPos);
            t->SetRotation(worldRot);
        }
    } else {
        g->sceneHandle_ = SceneForNewRoot();
        AddRoot(g->sceneHandle_, copy);
    }
    GameObject* pg = parent ? parent->gameObject().get() : nullptr;
    UpdateActiveTree(g, pg ? pg->activeInHierarchy() : true);
    return copy;
}

Ref<GameObject> Object::Instantiate(const Ref<GameObject>& original, const Ref<Transform>& parent,
                                    bool worldPositionStays) {
    GameObject* src = original.get();
    if (!src) return {};
    return detail::ObjectAccess::Instantiate(src, parent.get(), worldPositionStays);
}

Ref<GameObject> Object::Instantiate(const Ref<GameObject>& original, Vector3 position, Quaternion rotation,
                                    const Ref<Transform>& parent) {
    Ref<GameObject> copy = Instantiate(original, parent, false);
    if (GameObject* g = copy.get()) {
        if (Transform* t = g->transform().get()) {
            t->SetPosition(position);
            t->SetRotation(rotation);
        }
    }
    return copy;
}

}  // namespace engine
