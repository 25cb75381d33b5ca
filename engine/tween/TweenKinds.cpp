// The tween kinds (path, rotation, transform vectors, float and vector values), their factories in
// Tweens and the path tween's own handle calls.
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>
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
    // A reference that was never set has generation 0 and does not count as destroyed.
    return r.generation() != 0 && !r.alive();
}

// Eased progress of a tween at `to`; a zero-length tween is at its end.
float Progress(const Core& c, float to) { return c.duration > 0.0f ? EaseValue(c.ease, to / c.duration) : 1.0f; }

// A tween that animates one transform: holds it, and notes when a step finds it destroyed.
class TransformCore : public Core {
public:
    explicit TransformCore(TweenKind k) : Core(k) {}
    Ref<Transform> transform;

    // The live transform, or null (marking the animated object gone if it ever had one).
    Transform* Live() {
        Transform* t = transform.get();
        if (!t) animatedGone = transform.generation() != 0;
        return t;
    }
    Ref<Object> Animated() const override { return transform; }
    bool AnimatedDestroyed() const override { return Destroyed(transform); }
    // Puts the storage back to the state of a new object, base part first. The Resets of the
    // derived classes extend this chain; a field left out of it would carry over from one tween to
    // the next when storage is recycled.
    void Reset() override {
        Core::Reset();
        transform = {};
    }
};

// Moves a transform along a Catmull-Rom path. Startup builds the curve from the given points and
// the position held at that time. Apply turns eased progress into a distance along the curve, so
// that under Linear ease the speed stays even when waypoints are unevenly spaced, and then reports
// the waypoints reached.
class PathCore final : public TransformCore {
public:
    PathCore() : TransformCore(TweenKind::LocalPath) {}
    std::vector<Vector3> given;
    PathMode mode = PathMode::Full3D;
    int resolution = CatmullRomPath::kDefaultResolution;
    bool lookAt = false;
    float lookAhead = 0.0f;
    CatmullRomPath path;
    float length = 0.0f;
    size_t hint = 0;  // table sub-step of the last lookup
    // The waypoint last counted as reached. At -1 not even the start has been reported, so the
    // first step begins with waypoint 0.
    int lastWaypoint = -1;
    std::function<void(int)> onWaypoint;

    void Startup() override {
        Transform* t = transform.get();
        // The start is added to a copy, because Info reports `given` as the caller passed it.
        std::vector<Vector3> pts = given;
        if (t) {
            Vector3 start = GetLocalPosition(*t);
            // With the transform away from the first point, every index moves up by one: three
            // points give four waypoints, and waypoint 1 is given[0]. An empty list becomes a path
            // of the start position alone.
            if (pts.empty() || !(start == pts[0])) pts.insert(pts.begin(), start);
        }
        path.Build(pts, resolution);
        length = path.Length();
        hint = 0;
        lastWaypoint = -1;
    }

    void Apply(float from, float to, bool first) override {
        Transform* t = Live();
        if (!t) return;
        if (path.WaypointCount() == 0) return;
        float f = Progress(*this, to);
        // Progress is a share of the length, not of the waypoint count: 0.25 on a path of length 8
        // is the point 2 units along. From 1 on, the exact length is used.
        float s = f >= 1.0f ? length : f * length;
        Vector3 p = path.PointAtDistance(s, hint);
        SetLocalPosition(*t, p);
        if (lookAt) Orient(*t, f, p);
        int reached = int(path.WaypointAtDistance(s));
        // A forward step reports each waypoint after the last one up to the one reached: with
        // lastWaypoint 1 and reached 4, the calls are 2, 3 and 4. `first` brings the opening step
        // into this branch whatever its direction.
        if (first || to >= from) {
            while (lastWaypoint < reached) {
                // Raised before the call, so that the waypoint already counts as reached if its
                // callback seeks or kills.
                ++lastWaypoint;
                if (onWaypoint) {
                    // Called through a copy, because the callback may replace onWaypoint through
                    // OnWaypointChange while it is still running.
                    auto cb = onWaypoint;
                    Guarded("[Tween] OnWaypointChange callback", cb, lastWaypoint);
                }
                // The callback may have killed or sought this tween. The remaining waypoints
                // belong to the interrupted step and are not reported.
                if (Interrupted()) return;
            }
        } else {
            // Going back is silent. After a step from waypoint 4 to a place between 1 and 2,
            // waypoint 1 counts as reached, and 2 is reported again on the way forward.
            lastWaypoint = reached;
        }
    }

    // Turns the target towards the point lookAhead further on. That point is capped at the end of
    // the path; once it falls together with the position, the direction is taken from the point
    // lookAhead behind, so the last step still has a heading.
    void Orient(Transform& t, float f, Vector3 p) {
        // The look-ahead lookup works on a copy of the hint, so the next position lookup still
        // starts from the target's own sub-step.
        size_t aheadHint = hint;
        Vector3 dir = path.PointAtDistance(std::min(f + lookAhead, 1.0f) * length, aheadHint) - p;
        // The limit is on the squared length: 1e-14 corresponds to a distance of 1e-7.
        if (dir.sqrMagnitude() < 1e-14f) dir = p - path.PointAtFraction(std::max(f - lookAhead, 0.0f));
        if (dir.sqrMagnitude() < 1e-14f) return;  // nowhere to look: keep the last orientation
        if (mode == PathMode::Full3D) {
            // The direction comes from local positions and is written as a local rotation, so the
            // up vector here is the parent's y axis.
            SetLocalRotation(t, Quaternion::LookRotation(dir, Vector3::up()));
        } else {
            // A path heading along (0, 1) in the x-y plane gives 90 degrees; the z part of the
            // direction has no influence.
            float angle = std::atan2(dir.y, dir.x) * kRadToDeg;
            SetLocalRotation(t, Quaternion::Euler(0.0f, 0.0f, angle));
        }
    }

    void Info(TweenInfo& info) const override {
        info.points = given;
        info.target = transform;
        info.pathMode = mode;
        info.lookAhead = lookAt ? lookAhead : 0.0f;
        info.resolution = resolution;
    }
    // Of the fields below, LocalPath sets just the points, the mode and the resolution. Look-at
    // and the waypoint callback of an earlier use therefore have to be cleared here, which also
    // releases whatever the callback captured.
    void Reset() override {
        TransformCore::Reset();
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

// Local or world rotation in one of the four modes.
class RotateCore final : public TransformCore {
public:
    explicit RotateCore(TweenKind k) : TransformCore(k) {}
    Vector3 euler;
    RotateMode mode = RotateMode::Fast;
    Quaternion start;
    // Needed by FastBeyond360, which interpolates angles instead of quaternions.
    Vector3 startEuler;

    bool World() const { return kind == TweenKind::Rotate; }
    void Startup() override {
        if (Transform* t = transform.get()) {
            // Read when the tween starts, not when it is made, so that a rotation written by an
            // earlier tween of the same sequence is the starting point.
            start = World() ? t->rotation() : GetLocalRotation(*t);
            startEuler = start.eulerAngles();
        }
    }
    void Apply(float, float to, bool) override {
        Transform* t = Live();
        if (!t) return;
        float e = Progress(*this, to);
        Quaternion q;
        // A quaternion does not hold full turns: Euler(0, 720, 0) equals no rotation, so Fast
        // would stay put from identity. FastBeyond360 runs the angles themselves, and from (0, 0,
        // 0) to (0, 720, 0) a progress of 0.25 gives 180 degrees. The two Add modes scale the
        // angles first; multiplied on the left they turn about the outer axes, on the right about
        // the object's own.
        switch (mode) {
            case RotateMode::Fast: q = Quaternion::SlerpUnclamped(start, Quaternion::Euler(euler), e); break;
            case RotateMode::FastBeyond360: q = Quaternion::Euler(startEuler + (euler - startEuler) * e); break;
            case RotateMode::WorldAxisAdd: q = Quaternion::Euler(euler * e) * start; break;
            case RotateMode::LocalAxisAdd: q = start * Quaternion::Euler(euler * e); break;
        }
        if (World())
            t->SetRotation(q);
        else
            SetLocalRotation(*t, q);
    }
    void Info(TweenInfo& info) const override {
        info.value = euler;
        info.rotateMode = mode;
        info.target = transform;
    }
    void Reset() override {
        TransformCore::Reset();
        euler = {};
        mode = RotateMode::Fast;
        start = {};
        startEuler = {};
    }
};

// std::round takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
Vector3 Rounded(Vector3 v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }

// Move, local move and scale of a transform.
class TransformVectorCore final : public TransformCore {
public:
    explicit TransformVectorCore(TweenKind k) : TransformCore(k) {}
    Vector3 from, to;
    bool snapping = false;

    Vector3 Read(Transform& t) const {
        // Read and Write have to choose the same property for a kind, or the tween would start
        // from one and write another. Any kind other than the two moves falls through to the scale
        // in both.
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
        Transform* t = Live();
        if (!t) return;
        float e = Progress(*this, at);
        // At the end `to` is used as given, since the interpolation can miss it by a rounding
        // error.
        Vector3 v = e >= 1.0f ? to : from + (to - from) * e;
        // Rounding applies to the last step too: a snapping move to x = 2.4 ends at 2. `from` and
        // `to` stay unrounded, so the error does not build up over the steps.
        Write(*t, snapping ? Rounded(v) : v);
    }
    void Info(TweenInfo& info) const override {
        info.value = to;
        info.target = transform;
    }
    void Reset() override {
        TransformCore::Reset();
        from = to = {};
        snapping = false;
    }
};

// Shake of the local scale or rotation: offsets drawn at the start, walked in equal steps.
class ShakeCore final : public TransformCore {
public:
    explicit ShakeCore(TweenKind k) : TransformCore(k) {}
    Vector3 strength;
    int vibrato = 10;
    // Degrees to either side of the half turn between two successive directions.
    float randomness = 90;
    bool fadeOut = true;
    ShakeRandomness randomnessMode = ShakeRandomness::Full;
    Vector3 startScale;
    Quaternion startRotation;
    std::vector<Vector3> offsets;  // the last one is zero: the shake ends where it began

    // Returns a random direction of length 1. Drawing z and the angle around it evenly spreads the
    // directions evenly over the sphere; `flat` fixes z at 0 and stays in the x-y plane. The flat
    // case takes one number from the stream, the other takes two.
    static Vector3 RandomUnit(Manager& m, bool flat) {
        constexpr float kTwoPi = 6.28318530717958647692f;
        float z = flat ? 0.0f : m.NextRandom() * 2.0f - 1.0f;
        float phi = m.NextRandom() * kTwoPi;
        float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        return {r * std::cos(phi), r * std::sin(phi), z};
    }

    // Draws all offsets at once, so the frame rate has no influence on them. The number and order
    // of draws are part of a seeded result: with 5 steps, Full takes 11 numbers and Harmonic 4,
    // and changing that would alter later shakes of the same run too.
    void Startup() override {
        if (Transform* t = transform.get()) {
            startScale = GetLocalScale(*t);
            startRotation = GetLocalRotation(*t);
        }
        Manager& m = M();
        // A vibrato of 10 over 0.5 s gives 5 steps: four drawn offsets and the closing zero. The
        // minimum of 2 leaves at least one drawn offset and keeps the divisor n - 1 below from
        // being 0.
        int n = std::max(2, int(std::lround(float(vibrato) * duration)));
        bool harmonic = randomnessMode == ShakeRandomness::Harmonic;
        offsets.assign(size_t(n), Vector3{});
        Vector3 dir = RandomUnit(m, harmonic);
        // Stops one short of the end, which leaves the last offset at zero with or without
        // fadeOut.
        for (int i = 0; i < n - 1; ++i) {
            if (i > 0) {
                // With a randomness of 90 the turn lies between 90 and 270 degrees, so a new
                // direction does not point to the same side as the last one.
                float angle = 180.0f + (m.NextRandom() * 2.0f - 1.0f) * randomness;
                Vector3 axis{0, 0, 1};
                if (!harmonic) {
                    // The cross product gives an axis at right angles to dir, so the full angle
                    // goes into changing the direction. When the random vector lies along dir
                    // there is no such axis; y is tried next, and x serves when dir runs along y
                    // itself.
                    axis = Vector3::Cross(dir, RandomUnit(m, false)).normalized();
                    if (axis.sqrMagnitude() < 0.5f) axis = Vector3::Cross(dir, {0, 1, 0}).normalized();
                    if (axis.sqrMagnitude() < 0.5f) axis = {1, 0, 0};
                }
                dir = Quaternion::AngleAxis(angle, axis) * dir;
            }
            // For 5 steps the factors are 1, 0.75, 0.5 and 0.25.
            float fade = fadeOut ? 1.0f - float(i) / float(n - 1) : 1.0f;
            offsets[size_t(i)] = Vector3::Scale(dir, strength) * fade;
        }
    }
    void Apply(float, float at, bool) override {
        Transform* t = Live();
        if (!t) return;
        float e = Progress(*this, at);
        Vector3 off;
        if (e < 1.0f && !offsets.empty()) {
            // Each offset is the end of one step, and the first step begins at zero. With 5
            // offsets, a progress of 0.5 gives pos 2.5, so k is 2 and the result lies halfway
            // between offsets[1] and offsets[2].
            float pos = std::max(e, 0.0f) * float(offsets.size());
            // Progress just below 1 can round pos up to the number of offsets; the cap keeps k
            // inside the vector, and f is then 1.
            size_t k = std::min(size_t(pos), offsets.size() - 1);
            float f = pos - float(k);
            Vector3 prev = k == 0 ? Vector3{} : offsets[k - 1];
            off = prev + (offsets[k] - prev) * f;
        }
        // Offsets go on top of the values captured at the start, so anything else that changes the
        // same property during the shake is overwritten. For a rotation they are Euler degrees
        // about the object's own axes, and the end writes the captured rotation itself, free of
        // rounding.
        if (kind == TweenKind::ShakeScale)
            SetLocalScale(*t, startScale + off);
        else
            SetLocalRotation(*t, e >= 1.0f ? startRotation : startRotation * Quaternion::Euler(off));
    }
    void Info(TweenInfo& info) const override {
        info.value = strength;
        info.target = transform;
    }
    void Reset() override {
        TransformCore::Reset();
        strength = {};
        vibrato = 10;
        randomness = 90;
        fadeOut = true;
        randomnessMode = ShakeRandomness::Full;
        startScale = {};
        startRotation = {};
        offsets.clear();
    }
};

// Additive local move: writes only the change of its own offset since its last step.
class BlendableMoveCore final : public TransformCore {
public:
    BlendableMoveCore() : TransformCore(TweenKind::BlendableLocalMove) {}
    Vector3 by;
    bool snapping = false;
    // The part of the offset that is already in the transform's position.
    Vector3 applied;

    void Startup() override { applied = {}; }
    void Apply(float, float at, bool) override {
        Transform* t = Live();
        if (!t) return;
        float e = Progress(*this, at);
        Vector3 o = e >= 1.0f ? by : by * e;
        // The running total is rounded, not the change of one step. With by.x = 3 over ten even
        // steps, changes of 0.3 would each round to 0 and nothing would move, while the total
        // passes 1 and 2 and ends at 3.
        if (snapping) o = Rounded(o);
        // Adding the difference to the current position keeps what others have added. After a seek
        // back the difference is negative and takes part of the offset out again.
        SetLocalPosition(*t, GetLocalPosition(*t) + (o - applied));
        applied = o;
    }
    void Info(TweenInfo& info) const override {
        info.value = by;
        info.target = transform;
    }
    void Reset() override {
        TransformCore::Reset();
        by = applied = {};
        snapping = false;
    }
};

// Additive local rotation: turns by the change of its own angle since its last step.
class BlendableRotateCore final : public TransformCore {
public:
    BlendableRotateCore() : TransformCore(TweenKind::BlendableLocalRotate) {}
    Vector3 euler;
    RotateMode mode = RotateMode::Fast;
    // Progress at the last step, from which the turn already applied is computed again.
    float appliedE = 0.0f;

    void Startup() override { appliedE = 0.0f; }
    void Apply(float, float at, bool) override {
        Transform* t = Live();
        if (!t) return;
        float e = Progress(*this, at);
        // The step is the turn from the old angle to the new one. For euler (0, 90, 0) going from
        // 0.5 to 0.75, `before` is 45 degrees, `now` is 67.5, and the transform turns by 22.5.
        Quaternion before = Quaternion::Euler(euler * appliedE), now = Quaternion::Euler(euler * e);
        Quaternion local = GetLocalRotation(*t);
        // LocalAxisAdd multiplies the change on the right, about the object's own axes. The other
        // three modes share the left side, about the parent's axes, and so behave alike here.
        if (mode == RotateMode::LocalAxisAdd)
            SetLocalRotation(*t, local * (Quaternion::Inverse(before) * now));
        else
            SetLocalRotation(*t, (now * Quaternion::Inverse(before)) * local);
        appliedE = e;
    }
    void Info(TweenInfo& info) const override {
        info.value = euler;
        info.rotateMode = mode;
        info.target = transform;
    }
    void Reset() override {
        TransformCore::Reset();
        euler = {};
        mode = RotateMode::Fast;
        appliedE = 0.0f;
    }
};

// Tween of a plain number that reads and writes through callbacks. It holds no transform, so it
// has no animated object whose destruction could end it.
class FloatCore final : public Core {
public:
    FloatCore() : Core(TweenKind::Float) {}
    std::function<float()> getter;
    std::function<void(float)> setter;
    float from = 0.0f, to = 0.0f;
    void Startup() override {
        // The getter runs at the start and not in the steps, so later outside changes to the value
        // are overwritten. Without a getter the tween runs from 0.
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

// Vector3 counterpart of FloatCore, with the same handling of null callbacks and the same exact
// end value.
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
    // Waypoint distances exist only once Startup has built the path, so a tween that has not
    // started is started here. From then on SetDelay and the adding calls of Sequence refuse it.
    if (!p->started) {
        p->started = true;
        p->Startup();
    }
    size_t n = p->path.WaypointCount();
    if (n == 0) return *this;
    // The index is raised to 0 before the cast, because a negative one would turn into a huge
    // size_t. An index past the last waypoint goes to the last.
    size_t i = std::clamp<size_t>(size_t(std::max(index, 0)), 0, n - 1);
    float length = p->path.Length();
    // The share of the length becomes a share of the time, which corresponds to Linear ease: on a
    // path of length 20 in a 4 s tween, a waypoint 5 units along is at 1 s. When the length is 0
    // there is nothing to divide by, and the seek goes to the end.
    float at = length > 0.0f ? p->duration * (p->path.WaypointDistance(i) / length) : p->duration;
    return Goto(at, andPlay);
}
int Tween::WaypointCount() const {
    auto* p = AsPath(Resolve());
    // Until the start it is open whether the transform's position becomes an extra waypoint, so
    // the count reads 0.
    return p && p->started ? int(p->path.WaypointCount()) : 0;
}

// ---- Tweens ----
namespace {
template <class T>
Tween HandleOf(T* core) {
    // Tween's constructor is protected. The local subclass can reach it and adds no data, so
    // returning it as a plain Tween loses nothing.
    struct Access : Tween {
        Access(uint32_t s, uint32_t g) : Tween(s, g) {}
    };
    return Access(core->slot, core->generation);
}
// Written so that NaN fails the comparison and becomes 0 like a negative duration. Progress then
// reports the tween as at its end.
float CleanDuration(float d) { return d > 0.0f ? d : 0.0f; }
void TargetTransform(Core* c, const Ref<Transform>& t) {
    c->target = t;
    c->hasTarget = t.generation() != 0;
    // Has to follow the assignment, because the count belongs to the target now stored.
    M().CountTarget(c);
}
// A tween core on `transform`, with its duration and target set; the caller fills in the rest.
template <class C, class... A>
C* OnTransform(TweenKind kind, const Ref<Transform>& transform, float duration, A&&... ctorArgs) {
    // The kind goes to Create for every class, and again through ctorArgs for the classes that
    // serve several kinds. PathCore and the blendable cores fix theirs in the constructor.
    auto* c = M().Create<C>(kind, std::forward<A>(ctorArgs)...);
    c->transform = transform;
    c->duration = CleanDuration(duration);
    TargetTransform(c, transform);
    return c;
}
}  // namespace

Tween Tweens::LocalPath(Ref<Transform> transform, std::span<const Vector3> points, float duration, PathMode mode,
                        int resolution) {
    auto* p = OnTransform<tween_detail::PathCore>(TweenKind::LocalPath, transform, duration);
    p->given.assign(points.begin(), points.end());
    p->mode = mode;
    p->resolution = std::max(1, resolution);
    return HandleOf(p);
}

namespace {
Tween RotateTween(TweenKind kind, Ref<Transform> transform, Vector3 euler, float duration, RotateMode mode) {
    auto* r = OnTransform<tween_detail::RotateCore>(kind, transform, duration, kind);
    r->euler = euler;
    r->mode = mode;
    return HandleOf(r);
}

Tween TransformVector(TweenKind kind, Ref<Transform> transform, Vector3 to, float duration, bool snapping) {
    auto* v = OnTransform<tween_detail::TransformVectorCore>(kind, transform, duration, kind);
    v->to = to;
    v->snapping = snapping;
    return HandleOf(v);
}

Tween Shake(TweenKind kind, Ref<Transform> transform, float duration, Vector3 strength, int vibrato, float randomness,
            bool fadeOut, ShakeRandomness mode) {
    auto* c = OnTransform<tween_detail::ShakeCore>(kind, transform, duration, kind);
    c->strength = strength;
    c->vibrato = vibrato;
    c->randomness = randomness;
    c->fadeOut = fadeOut;
    c->randomnessMode = mode;
    return HandleOf(c);
}
}  // namespace

Tween Tweens::LocalRotate(Ref<Transform> transform, Vector3 euler, float duration, RotateMode mode) {
    return RotateTween(TweenKind::LocalRotate, transform, euler, duration, mode);
}
Tween Tweens::Rotate(Ref<Transform> transform, Vector3 euler, float duration, RotateMode mode) {
    return RotateTween(TweenKind::Rotate, transform, euler, duration, mode);
}

Tween Tweens::Move(Ref<Transform> t, Vector3 to, float d, bool snapping) {
    return TransformVector(TweenKind::Move, t, to, d, snapping);
}
Tween Tweens::LocalMove(Ref<Transform> t, Vector3 to, float d, bool snapping) {
    return TransformVector(TweenKind::LocalMove, t, to, d, snapping);
}
Tween Tweens::Scale(Ref<Transform> t, Vector3 to, float d) { return TransformVector(TweenKind::Scale, t, to, d, false); }

Tween Tweens::ShakeScale(Ref<Transform> t, float d, Vector3 strength, int vibrato, float randomness, bool fadeOut,
                         ShakeRandomness mode) {
    return Shake(TweenKind::ShakeScale, t, d, strength, vibrato, randomness, fadeOut, mode);
}
Tween Tweens::ShakeRotation(Ref<Transform> t, float d, Vector3 strength, int vibrato, float randomness, bool fadeOut,
                            ShakeRandomness mode) {
    return Shake(TweenKind::ShakeRotation, t, d, strength, vibrato, randomness, fadeOut, mode);
}

Tween Tweens::BlendableLocalMoveBy(Ref<Transform> transform, Vector3 by, float duration, bool snapping) {
    auto* c = OnTransform<tween_detail::BlendableMoveCore>(TweenKind::BlendableLocalMove, transform, duration);
    c->by = by;
    c->snapping = snapping;
    return HandleOf(c);
}

Tween Tweens::BlendableLocalRotateBy(Ref<Transform> transform, Vector3 euler, float duration, RotateMode mode) {
    auto* c = OnTransform<tween_detail::BlendableRotateCore>(TweenKind::BlendableLocalRotate, transform, duration);
    c->euler = euler;
    c->mode = mode;
    return HandleOf(c);
}

// Seed 0 is stored as 1, so both give the same run.
void Tweens::SetRandomSeed(uint32_t seed) { M().random = seed == 0 ? 1u : seed; }

Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration) {
    // No target is set, so Kill(target), TweensOf and the check for destroyed targets pass this
    // tween by until SetTarget names one. Whatever the callbacks capture has to stay valid as long
    // as the tween can run.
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
