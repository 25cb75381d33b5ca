// The tween kinds (path, rotation, transform vectors, float and vector values), their factories in
// Tweens and the path tween's own handle calls.
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/CatmullRomPath.h"
#include "engine/tween/detail/TweenCore.h"

namespace engine {

namespace tween_detail {
namespace {

// ---- transform access (one place, so the tween kinds stay free of the object API) ----
Vector3 GetLocalPosition(Transform& t) { return t.localPosition(); }
void SetLocalPosition(Transform& t, Vector3 v) { t.SetLocalPosition(v); }
Vector3 GetPosition(Transform& t) { return t.position(); }
void SetPosition(Transform& t, Vector3 v) { t.SetPosition(v); }
Vector3 GetLocalScale(Transform& t) { return t.localScale(); }
void SetLocalScale(Transform& t, Vector3 v) { t.SetLocalScale(v); }
Quaternion GetLocalRotation(Transform& t) { return t.localRotation(); }
void SetLocalRotation(Transform& t, Quaternion q) { t.SetLocalRotation(q); }

constexpr float kRadToDeg = 57.29577951308232f;

template <class T>
bool Destroyed(const Ref<T>& r) {
    return r.generation() != 0 && !r.alive();
}

// Eased progress of a tween at `to`; a zero-length tween is at its end.
float Progress(const Core& c, float to) { return c.duration > 0.0f ? EaseValue(c.ease, to / c.duration) : 1.0f; }

class PathCore final : public Core {
public:
    PathCore() : Core(TweenKind::LocalPath) {}
    Ref<Transform> transform;
    std::vector<Vector3> given;
    PathMode mode = PathMode::Full3D;
    int resolution = CatmullRomPath::kDefaultResolution;
    bool lookAt = false;
    float lookAhead = 0.0f;
    CatmullRomPath path;
    float length = 0.0f;
    size_t hint = 0;  // table sub-step of the last lookup
    int lastWaypoint = -1;
    std::function<void(int)> onWaypoint;

    void Startup() override {
        Transform* t = transform.get();
        std::vector<Vector3> pts = given;
        if (t) {
            Vector3 start = GetLocalPosition(*t);
            if (pts.empty() || !(start == pts[0])) pts.insert(pts.begin(), start);
        }
        path.Build(pts, resolution);
        length = path.Length();
        hint = 0;
        lastWaypoint = -1;
    }

    void Apply(float from, float to, bool first) override {
        Transform* t = transform.get();
        if (!t) {
            animatedGone = transform.generation() != 0;
            return;
        }
        if (path.WaypointCount() == 0) return;
        float f = Progress(*this, to);
        float s = f >= 1.0f ? length : f * length;
        Vector3 p = path.PointAtDistance(s, hint);
        SetLocalPosition(*t, p);
        if (lookAt) Orient(*t, f, p);
        int reached = int(path.WaypointAtDistance(s));
        if (first || to >= from) {
            while (lastWaypoint < reached) {
                ++lastWaypoint;
                if (onWaypoint) {
                    auto cb = onWaypoint;
                    Guarded("[Tween] OnWaypointChange callback", cb, lastWaypoint);
                }
                if (Interrupted()) return;
            }
        } else {
            lastWaypoint = reached;
        }
    }

    void Orient(Transform& t, float f, Vector3 p) {
        size_t aheadHint = hint;
        Vector3 dir = path.PointAtDistance(std::min(f + lookAhead, 1.0f) * length, aheadHint) - p;
        if (dir.sqrMagnitude() < 1e-14f) dir = p - path.PointAtFraction(std::max(f - lookAhead, 0.0f));
        if (dir.sqrMagnitude() < 1e-14f) return;  // nowhere to look: keep the last orientation
        if (mode == PathMode::Full3D) {
            SetLocalRotation(t, Quaternion::LookRotation(dir, Vector3::up()));
        } else {
            float angle = std::atan2(dir.y, dir.x) * kRadToDeg;
            SetLocalRotation(t, Quaternion::Euler(0.0f, 0.0f, angle));
        }
    }

    Ref<Object> Animated() const override { return transform; }
    bool AnimatedDestroyed() const override { return Destroyed(transform); }
    void Info(TweenInfo& info) const override {
        info.points = given;
        info.target = transform;
        info.pathMode = mode;
        info.lookAhead = lookAt ? lookAhead : 0.0f;
        info.resolution = resolution;
    }
    void Reset() override {
        Core::Reset();
        transform = {};
        given.clear();
        mode = PathMode::Full3D;
        resolution = CatmullRomPath::kDefaultResolution;
        lookAt = false;
        lookAhead = 0.0f;
        path = CatmullRomPath();
        length = 0.0f;
        hint = 0;
        lastWaypoint = -1;
        onWaypoint = nullptr;
    }
};

class RotateCore final : public Core {
public:
    RotateCore() : Core(TweenKind::LocalRotate) {}
    Ref<Transform> transform;
    Vector3 euler;
    RotateMode mode = RotateMode::Fast;
    Quaternion start;

    void Startup() override {
        if (Transform* t = transform.get()) start = GetLocalRotation(*t);
    }
    void Apply(float, float to, bool) override {
        Transform* t = transform.get();
        if (!t) {
            animatedGone = transform.generation() != 0;
            return;
        }
        float e = Progress(*this, to);
        if (mode == RotateMode::WorldAxisAdd)
            SetLocalRotation(*t, Quaternion::Euler(euler * e) * start);
        else
            SetLocalRotation(*t, Quaternion::SlerpUnclamped(start, Quaternion::Euler(euler), e));
    }
    Ref<Object> Animated() const override { return transform; }
    bool AnimatedDestroyed() const override { return Destroyed(transform); }
    void Info(TweenInfo& info) const override {
        info.value = euler;
        info.rotateMode = mode;
        info.target = transform;
    }
    void Reset() override {
        Core::Reset();
        transform = {};
        euler = {};
        mode = RotateMode::Fast;
        start = {};
    }
};

// Move, local move and scale of a transform.
class TransformVectorCore final : public Core {
public:
    explicit TransformVectorCore(TweenKind k) : Core(k) {}
    Ref<Transform> transform;
    Vector3 from, to;

    Vector3 Read(Transform& t) const {
        return kind == TweenKind::Move ? GetPosition(t) : kind == TweenKind::LocalMove ? GetLocalPosition(t) : GetLocalScale(t);
    }
    void Write(Transform& t, Vector3 v) const {
        if (kind == TweenKind::Move)
            SetPosition(t, v);
        else if (kind == TweenKind::LocalMove)
            SetLocalPosition(t, v);
        else
            SetLocalScale(t, v);
    }
    void Startup() override {
        if (Transform* t = transform.get()) from = Read(*t);
    }
    void Apply(float, float at, bool) override {
        Transform* t = transform.get();
        if (!t) {
            animatedGone = transform.generation() != 0;
            return;
        }
        float e = Progress(*this, at);
        Write(*t, e >= 1.0f ? to : from + (to - from) * e);
    }
    Ref<Object> Animated() const override { return transform; }
    bool AnimatedDestroyed() const override { return Destroyed(transform); }
    void Info(TweenInfo& info) const override {
        info.value = to;
        info.target = transform;
    }
    void Reset() override {
        Core::Reset();
        transform = {};
        from = to = {};
    }
};

class FloatCore final : public Core {
public:
    FloatCore() : Core(TweenKind::Float) {}
    std::function<float()> getter;
    std::function<void(float)> setter;
    float from = 0.0f, to = 0.0f;
    void Startup() override {
        if (getter) Guarded("[Tween] getter callback", [&] { from = getter(); });
    }
    void Apply(float, float at, bool) override {
        float e = Progress(*this, at);
        if (setter) Guarded("[Tween] setter callback", setter, e >= 1.0f ? to : from + (to - from) * e);
    }
    void Info(TweenInfo& info) const override { info.value = Vector3(to, 0, 0); }
    void Reset() override {
        Core::Reset();
        getter = nullptr;
        setter = nullptr;
        from = to = 0.0f;
    }
};

class VectorCore final : public Core {
public:
    VectorCore() : Core(TweenKind::Vector) {}
    std::function<Vector3()> getter;
    std::function<void(Vector3)> setter;
    Vector3 from, to;
    void Startup() override {
        if (getter) Guarded("[Tween] getter callback", [&] { from = getter(); });
    }
    void Apply(float, float at, bool) override {
        float e = Progress(*this, at);
        if (setter) Guarded("[Tween] setter callback", setter, e >= 1.0f ? to : from + (to - from) * e);
    }
    void Info(TweenInfo& info) const override { info.value = to; }
    void Reset() override {
        Core::Reset();
        getter = nullptr;
        setter = nullptr;
        from = to = {};
    }
};

}  // namespace
}  // namespace tween_detail

using tween_detail::Core;
using tween_detail::M;
using tween_detail::RootOnly;
using tween_detail::Scope;

namespace {
tween_detail::PathCore* AsPath(Core* c) {
    return c && c->kind == TweenKind::LocalPath ? static_cast<tween_detail::PathCore*>(c) : nullptr;
}
}  // namespace

Tween& Tween::OnWaypointChange(std::function<void(int)> callback) {
    if (auto* p = AsPath(Resolve())) p->onWaypoint = std::move(callback);
    return *this;
}
Tween& Tween::SetLookAt(float lookAhead) {
    if (auto* p = AsPath(Resolve())) {
        p->lookAt = true;
        p->lookAhead = std::clamp(lookAhead, 0.0f, 1.0f);
    }
    return *this;
}
Tween& Tween::GotoWaypoint(int index, bool andPlay) {
    auto* p = AsPath(RootOnly(Resolve(), "GotoWaypoint"));
    if (!p) return *this;
    Scope scope;
    if (!p->started) {
        p->started = true;
        p->Startup();
    }
    size_t n = p->path.WaypointCount();
    if (n == 0) return *this;
    size_t i = std::clamp<size_t>(size_t(std::max(index, 0)), 0, n - 1);
    float length = p->path.Length();
    float at = length > 0.0f ? p->duration * (p->path.WaypointDistance(i) / length) : p->duration;
    return Goto(at, andPlay);
}
int Tween::WaypointCount() const {
    auto* p = AsPath(Resolve());
    return p && p->started ? int(p->path.WaypointCount()) : 0;
}

// ---- Tweens ----
namespace {
template <class T>
Tween HandleOf(T* core) {
    struct Access : Tween {
        Access(uint32_t s, uint32_t g) : Tween(s, g) {}
    };
    return Access(core->slot, core->generation);
}
float CleanDuration(float d) { return d > 0.0f ? d : 0.0f; }
void TargetTransform(Core* c, const Ref<Transform>& t) {
    c->target = t;
    c->hasTarget = t.generation() != 0;
    M().CountTarget(c);
}
}  // namespace

Tween Tweens::LocalPath(Ref<Transform> transform, std::span<const Vector3> points, float duration, PathMode mode,
                        int resolution) {
    auto* p = M().Create<tween_detail::PathCore>(TweenKind::LocalPath);
    p->transform = transform;
    p->given.assign(points.begin(), points.end());
    p->mode = mode;
    p->resolution = std::max(1, resolution);
    p->duration = CleanDuration(duration);
    TargetTransform(p, transform);
    return HandleOf(p);
}

Tween Tweens::LocalRotate(Ref<Transform> transform, Vector3 euler, float duration, RotateMode mode) {
    auto* r = M().Create<tween_detail::RotateCore>(TweenKind::LocalRotate);
    r->transform = transform;
    r->euler = euler;
    r->mode = mode;
    r->duration = CleanDuration(duration);
    TargetTransform(r, transform);
    return HandleOf(r);
}

namespace {
Tween TransformVector(TweenKind kind, Ref<Transform> transform, Vector3 to, float duration) {
    auto* v = M().Create<tween_detail::TransformVectorCore>(kind, kind);
    v->transform = transform;
    v->to = to;
    v->duration = CleanDuration(duration);
    TargetTransform(v, transform);
    return HandleOf(v);
}
}  // namespace

Tween Tweens::Move(Ref<Transform> t, Vector3 to, float d) { return TransformVector(TweenKind::Move, t, to, d); }
Tween Tweens::LocalMove(Ref<Transform> t, Vector3 to, float d) { return TransformVector(TweenKind::LocalMove, t, to, d); }
Tween Tweens::Scale(Ref<Transform> t, Vector3 to, float d) { return TransformVector(TweenKind::Scale, t, to, d); }

Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration) {
    auto* f = M().Create<tween_detail::FloatCore>(TweenKind::Float);
    f->getter = std::move(getter);
    f->setter = std::move(setter);
    f->to = to;
    f->duration = CleanDuration(duration);
    return HandleOf(f);
}

Tween Tweens::To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to, float duration) {
    auto* v = M().Create<tween_detail::VectorCore>(TweenKind::Vector);
    v->getter = std::move(getter);
    v->setter = std::move(setter);
    v->to = to;
    v->duration = CleanDuration(duration);
    return HandleOf(v);
}

}  // namespace engine
