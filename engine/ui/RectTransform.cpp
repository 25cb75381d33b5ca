// RectTransform: layout values over the object's Transform.
#include "engine/ui/RectTransform.h"

#include <utility>
#include <vector>

#include "engine/core/Guard.h"

namespace engine {

namespace {
Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
// Each axis has its own t, so pivot.x blends the x anchors and pivot.y the y anchors. A pivot
// outside 0..1 extrapolates past them.
Vector2 LerpUnclamped(Vector2 a, Vector2 b, Vector2 t) { return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y}; }

// Walks depth first, a parent before its children. An object without a RectTransform is not
// listed, but its descendants are still visited. t must not be null.
void CollectBelow(Transform* t, std::vector<Ref<RectTransform>>& out) {
    for (const auto& child : t->children()) {
        Transform* c = child.get();
        if (!c) continue;
        if (GameObject* go = c->gameObject().get()) {
            if (auto rt = go->GetComponent<RectTransform>()) out.push_back(rt);
        }
        CollectBelow(c, out);
    }
}
}  // namespace

Ref<RectTransform> RectTransform::Require(GameObject& go) {
    if (auto rt = go.GetComponent<RectTransform>()) return rt;
    return go.AddComponent<RectTransform>();
}

// Recursive through rect(): a stretched chain is worked out again up the hierarchy on every call,
// with nothing cached, until a parent without a RectTransform ends it.
Rect RectTransform::ParentRect() const {
    Transform* t = transform().get();
    Transform* p = t ? t->parent().get() : nullptr;
    GameObject* pgo = p ? p->gameObject().get() : nullptr;
    if (!pgo) return {};
    auto prt = pgo->GetComponent<RectTransform>();
    return prt ? prt->rect() : Rect{};
}

// For a 200x100 parent with its pivot in the middle and both anchors at (1, 0), this is (-100,
// -50) + (200, 0) = (100, -50).
Vector2 RectTransform::AnchorReference() const {
    Rect pr = ParentRect();
    Vector2 a = LerpUnclamped(anchorMin_, anchorMax_, pivot_);
    return pr.position() + Mul(pr.size(), a);
}

Rect RectTransform::rect() const {
    Rect pr = ParentRect();
    // Equal anchors span nothing, so the size is sizeDelta itself. Anchors 0..1 under a 200x100
    // parent with sizeDelta (-20, -10) give 180x90. The result is not clamped, so it can go
    // negative.
    Vector2 size = Mul(pr.size(), anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector2 RectTransform::anchoredPosition() const {
    Transform* t = transform().get();
    if (!t) return {};
    Vector3 lp = t->localPosition();
    return Vector2(lp.x, lp.y) - AnchorReference();
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    Transform* t = transform().get();
    if (!t) return;
    Vector3 lp = t->localPosition();
    Vector2 p = AnchorReference() + v;
    t->SetLocalPosition({p.x, p.y, lp.z});
}

// Anchored positions are derived from live anchors and sizes, so they must be read before `change`
// runs and written back after it. When a parent grows from 200 to 400 wide, a child anchored to
// its right edge has its reference move from 100 to 200, and its Transform follows by 100.
template <class F>
void RectTransform::KeepAnchoredPositions(F change) {
    std::vector<Ref<RectTransform>> below;
    if (Transform* t = transform().get()) CollectBelow(t, below);
    std::vector<Vector2> kept;
    std::vector<Vector2> sizes;
    kept.reserve(below.size());
    sizes.reserve(below.size());
    for (auto& rt : below) {
        kept.push_back(rt->anchoredPosition());
        sizes.push_back(rt->rect().size());
    }
    Vector2 own = anchoredPosition();
    Vector2 ownSize = rect().size();
    change();
    SetAnchoredPosition(own);
    for (size_t i = 0; i < below.size(); ++i) {
        if (RectTransform* rt = below[i].get()) rt->SetAnchoredPosition(kept[i]);
    }
    // Receivers hear only after every position is restored, so they see the finished layout. Sizes
    // are compared at this moment, so a resize made by an earlier receiver counts too.
    if (!(rect().size() == ownSize)) NotifyDimensionsChanged();
    for (size_t i = 0; i < below.size(); ++i) {
        RectTransform* rt = below[i].get();
        if (rt && !(rt->rect().size() == sizes[i])) rt->NotifyDimensionsChanged();
    }
}

void RectTransform::SetAnchorMin(Vector2 v) { KeepAnchoredPositions([&] { anchorMin_ = v; }); }
void RectTransform::SetAnchorMax(Vector2 v) { KeepAnchoredPositions([&] { anchorMax_ = v; }); }
// Size does not depend on the pivot, so this notifies nobody, but it shifts the rectangle's origin
// and so moves the Transforms of the children.
void RectTransform::SetPivot(Vector2 v) { KeepAnchoredPositions([&] { pivot_ = v; }); }
void RectTransform::SetSizeDelta(Vector2 v) { KeepAnchoredPositions([&] { sizeDelta_ = v; }); }

Vector2 RectTransform::offsetMin() const { return anchoredPosition() - Mul(sizeDelta_, pivot_); }
Vector2 RectTransform::offsetMax() const { return anchoredPosition() + Mul(sizeDelta_, Vector2::one() - pivot_); }

// Moves the lower-left corner and leaves the upper-right one in place. From offsets (-20, 0) and
// (0, 20) with a centre pivot, setting (-30, -5) gives offset (-10, -5), size delta 30x25 and
// position (-15, 7.5).
void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 offset = v - offsetMin();
    Vector2 pos = anchoredPosition() + Mul(offset, Vector2::one() - pivot_);
    SetSizeDelta(sizeDelta_ - offset);
    SetAnchoredPosition(pos);
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 offset = v - offsetMax();
    Vector2 pos = anchoredPosition() + Mul(offset, pivot_);
    SetSizeDelta(sizeDelta_ + offset);
    SetAnchoredPosition(pos);
}

void RectTransform::NotifyDimensionsChanged() {
    GameObject* go = gameObject().get();
    if (!go) return;
    // Iterates over a copy, so a receiver may add or remove components on this object without
    // disturbing the loop.
    std::vector<Ref<Component>> components = go->components();
    for (const auto& ref : components) {
        Component* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (auto* receiver = dynamic_cast<RectTransformDimensionsReceiver*>(c)) {
            Guarded("[UI] OnRectTransformDimensionsChange", [receiver] { receiver->OnRectTransformDimensionsChange(); });
        }
    }
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    Rect r = rect();
    return {Vector3(r.xMin(), r.yMin(), 0), Vector3(r.xMin(), r.yMax(), 0), Vector3(r.xMax(), r.yMax(), 0),
            Vector3(r.xMax(), r.yMin(), 0)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    auto c = GetLocalCorners();
    if (Transform* t = transform().get()) {
        for (auto& p : c) p = t->TransformPoint(p);
    }
    return c;
}

}  // namespace engine
