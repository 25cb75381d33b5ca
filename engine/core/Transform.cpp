// Transform: local and world placement (a chain of translate-rotate-scale steps), parenting with
// world-position-stays, sibling order and lookup of children by name and path.
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/core/detail/PlayerState.h"

namespace engine {
namespace {
float SafeDiv(float a, float b) { return b == 0.0f ? 0.0f : a / b; }
Vector3 SafeDiv(Vector3 a, Vector3 b) { return {SafeDiv(a.x, b.x), SafeDiv(a.y, b.y), SafeDiv(a.z, b.z)}; }
}  // namespace

Transform::Transform(const Transform& other)
    : Component(other),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_) {}

Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 inParent = localPosition_ + localRotation_ * Vector3::Scale(localScale_, local);
    Transform* p = parent_.get();
    return p ? p->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Transform* p = parent_.get();
    Vector3 inParent = p ? p->InverseTransformPoint(world) : world;
    return SafeDiv(Quaternion::Inverse(localRotation_) * (inParent - localPosition_), localScale_);
}

Vector3 Transform::position() const {
    Transform* p = parent_.get();
    return p ? p->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 world) {
    Transform* p = parent_.get();
    localPosition_ = p ? p->InverseTransformPoint(world) : world;
}

Quaternion Transform::rotation() const {
    Transform* p = parent_.get();
    return p ? (p->rotation() * localRotation_).normalized() : localRotation_;
}

void Transform::SetRotation(Quaternion world) {
    Transform* p = parent_.get();
    localRotation_ = (p ? Quaternion::Inverse(p->rotation()) * world : world).normalized();
}

Vector3 Transform::lossyScale() const {
    Transform* p = parent_.get();
    return p ? Vector3::Scale(p->lossyScale(), localScale_) : localScale_;
}

bool Transform::IsChildOf(const Ref<Transform>& ancestor) const {
    const Transform* a = ancestor.get();
    if (!a) return false;
    for (const Transform* t = this; t; t = t->parent_.get()) {
        if (t == a) return true;
    }
    return false;
}

Ref<Transform> Transform::root() const {
    const Transform* t = this;
    while (Transform* p = t->parent_.get()) t = p;
    return Ref<Transform>(const_cast<Transform*>(t));
}

void Transform::Unlink(int scene, GameObject* go) {
    if (Transform* p = parent_.get()) {
        auto& siblings = p->children_;
        for (size_t i = 0; i < siblings.size(); ++i) {
            if (siblings[i].get() == this) {
                siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
    } else {
        detail::RemoveRoot(scene, go);
    }
}

bool Transform::SetParent(const Ref<Transform>& parent, bool worldPositionStays) {
    Transform* np = parent.get();
    Transform* op = parent_.get();
    if (np == op) return true;
    GameObject* go = gameObject().get();
    if (!go) return false;
    if (np && np->IsChildOf(Ref<Transform>(this))) {
        Debug::LogError("SetParent: '" + go->name() + "' cannot become a child of its own descendant");
        return false;
    }
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    int scene = go->scene().handle;
    Unlink(scene, go);
    parent_ = np ? parent : Ref<Transform>{};
    if (np) {
        np->children_.emplace_back(this);
    } else {
        // A root again: it stays in the scene it was in.
        detail::ObjectAccess::SceneHandle(*go) = scene;
        detail::AddRoot(scene, Ref<GameObject>(go));
    }
    if (worldPositionStays) {
        localPosition_ = np ? np->InverseTransformPoint(wp) : wp;
        localRotation_ = (np ? Quaternion::Inverse(np->rotation()) * wr : wr).normalized();
        localScale_ = np ? SafeDiv(ws, np->lossyScale()) : ws;
    }
    GameObject* pg = np ? np->gameObject().get() : nullptr;
    detail::UpdateActiveTree(go, pg ? pg->activeInHierarchy() : true);
    return true;
}

Ref<Transform> Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return {};
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (Transform* p = parent_.get()) {
        for (size_t i = 0; i < p->children_.size(); ++i) {
            if (p->children_[i].get() == this) return static_cast<int>(i);
        }
        return 0;
    }
    GameObject* go = gameObject().get();
    if (!go) return 0;
    auto roots = go->scene().GetRootGameObjects();
    for (size_t i = 0; i < roots.size(); ++i) {
        if (roots[i].get() == go) return static_cast<int>(i);
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    std::vector<Ref<Transform>>* list = nullptr;
    Transform* p = parent_.get();
    if (p) {
        list = &p->children_;
    } else {
        GameObject* go = gameObject().get();
        if (!go) return;
        auto& store = detail::State().scenes;
        auto it = store.scenes.find(go->scene().handle);
        if (it == store.scenes.end()) return;
        auto& roots = it->second.roots;
        Ref<GameObject> me(go);
        for (size_t i = 0; i < roots.size(); ++i) {
            if (roots[i] == me) {
                roots.erase(roots.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), roots.size());
        roots.insert(roots.begin() + static_cast<std::ptrdiff_t>(at), me);
        return;
    }
    Ref<Transform> me(this);
    for (size_t i = 0; i < list->size(); ++i) {
        if ((*list)[i] == me) {
            list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), list->size());
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), me);
}

Ref<Transform> Transform::Find(std::string_view path) const {
    const Transform* t = this;
    size_t start = 0;
    bool any = false;
    while (t && start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        std::string_view part = path.substr(start, slash - start);
        start = slash + 1;
        if (part.empty()) continue;
        any = true;
        const Transform* next = nullptr;
        for (auto& c : t->children_) {
            Transform* ct = c.get();
            if (ct && ct->name() == part) {
                next = ct;
                break;
            }
        }
        t = next;
    }
    if (!any || !t) return {};
    return Ref<Transform>(const_cast<Transform*>(t));
}

Ref<Transform> Transform::FindDescendant(std::string_view name) const {
    for (auto& c : children_) {
        Transform* ct = c.get();
        if (!ct) continue;
        if (ct->name() == name) return c;
        if (auto found = ct->FindDescendant(name)) return found;
    }
    return {};
}

}  // namespace engine
