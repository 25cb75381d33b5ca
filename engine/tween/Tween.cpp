// Tween table, update loop and the tween kinds.
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/Debug.h"
#include "engine/core/Guard.h"
#include "engine/core/Object.h"
#include "engine/core/Player.h"
#include "engine/core/Time.h"
#include "engine/tween/CatmullRomPath.h"

namespace engine {

float Tweens::timeScale = 1.0f;

const char* ToString(TweenKind kind) {
    switch (kind) {
        case TweenKind::Sequence: return "Sequence";
        case TweenKind::LocalPath: return "LocalPath";
        case TweenKind::LocalRotate: return "LocalRotate";
        case TweenKind::Move: return "Move";
        case TweenKind::LocalMove: return "LocalMove";
        case TweenKind::Scale: return "Scale";
        case TweenKind::Float: return "Float";
        case TweenKind::Vector: return "Vector";
    }
    return "?";
}

namespace tween_detail {
namespace {

// Sizes Manager::pools, which is indexed by int(kind), so every TweenKind value must stay below
// this number. A new kind needs this raised and a case added in ToString.
constexpr int kKinds = 8;

// ---- transform access (one place, so the tween kinds stay free of the object API) ----
Vector3 GetLocalPosition(Transform& t) { return t.localPosition(); }
void SetLocalPosition(Transform& t, Vector3 v) { t.SetLocalPosition(v); }
Vector3 GetPosition(Transform& t) { return t.position(); }
void SetPosition(Transform& t, Vector3 v) { t.SetPosition(v); }
Vector3 GetLocalScale(Transform& t) { return t.localScale(); }
void SetLocalScale(Transform& t, Vector3 v) { t.SetLocalScale(v); }
Quaternion GetLocalRotation(Transform& t) { return t.localRotation(); }
void SetLocalRotation(Transform& t, Quaternion q) { t.SetLocalRotation(q); }

// ---- rotation helpers ----
constexpr float kRadToDeg = 57.29577951308232f;

// Rotation whose z axis points along `forward` and whose y axis is as close to `up` as possible.
Quaternion LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    Vector3 r = Vector3::Cross(up, f);
    // With forward parallel to up the first cross product is zero and gives no right axis, so -z
    // stands in as up. Forward (0,1,0) then yields r = (1,0,0) and u = (0,0,-1).
    if (r.sqrMagnitude() < 1e-12f) r = Vector3::Cross(Vector3(0, 0, 1) * -1.0f, f);  // looking straight up/down
    if (r.sqrMagnitude() < 1e-12f) r = Vector3(1, 0, 0);
    r = r.normalized();
    Vector3 u = Vector3::Cross(f, r);
    // Rotation matrix columns r, u, f -> quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // The branches pick the largest quaternion component to divide by, which keeps s away from
    // zero. For the identity matrix the trace is 3, so s = 4, w = 1 and the other components are
    // 0.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quaternion Slerp(Quaternion a, Quaternion b, float t) {
    float dot = Quaternion::Dot(a, b);
    // q and -q are the same rotation. Flipping one end when the dot product is negative makes the
    // blend take the shorter arc.
    if (dot < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        dot = -dot;
    }
    // Close to a dot product of 1, sin(theta) goes to zero and the weights below would divide by
    // it. Over such a small angle a normalized linear blend is practically the same.
    if (dot > 0.9995f) {
        Quaternion q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return q.normalized();
    }
    float theta = std::acos(dot);
    float s = std::sin(theta);
    float wa = std::sin((1.0f - t) * theta) / s, wb = std::sin(t * theta) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

}  // namespace

class SequenceCore;

// Shared state of every tween, root or nested.
class Core {
public:
    explicit Core(TweenKind k) : kind(k) {}
    virtual ~Core() = default;

    // Constant for the life of the object, even through Reset. It selects the pool and justifies
    // the static_casts made after a kind check, so an object may only be reused for the same kind.
    const TweenKind kind;
    uint32_t slot = 0;
    // Copy of the slot's generation at creation. Handles carry the same pair of slot and
    // generation, and Manager::Resolve rejects them once the slot has moved on.
    uint32_t generation = 0;
    int id = 0;
    bool killed = false;
    // Set by Adopt. Nested tweens may sit in the root list until the next sweep, so each walk over
    // the roots has to skip them.
    bool nested = false;
    bool playing = false;
    // OnPlay is still owed. Update clears it and fires the callback once the delay has run out, so
    // a paused or delayed tween does not report a start early.
    bool playPending = false;
    bool autoKill = true;
    bool recyclable = false;
    bool started = false;
    bool completed = false;
    // Set when the delay has been used up, or by a seek, which skips whatever is left of it.
    bool delayDone = false;
    // Remembers that a target was given. Without it a tween that never had a target could not be
    // told from one whose target has died.
    bool hasTarget = false;
    bool targetCounted = false;  // counted in Manager::rootTargets
    bool animatedGone = false;   // a step found the animated object destroyed
    // Root only: a step of this tween is running (its callbacks may re-enter).
    int busy = 0;
    // A seek asked for while busy is parked here with pendingGoto and carried out by RunRoot. A
    // later request overwrites an earlier one.
    bool hasPendingGoto = false;
    bool pendingKill = false;
    float pendingGoto = 0.0f;
    float duration = 0.0f;
    float delay = 0.0f;
    float delayElapsed = 0.0f;
    // Seconds since the start with the delay left out, kept between 0 and duration by Render.
    float position = 0.0f;
    float timeScale = 1.0f;
    Ease ease = Ease::Unset;
    Ref<Object> target;
    // The owning sequence, or null for a root. The pointer does not own anything.
    Core* parent = nullptr;
    std::function<void()> onPlay, onComplete, onKill;

    Core* Root() {
        Core* c = this;
        while (c->parent) c = c->parent;
        return c;
    }
    // A kill or a seek of the root has been asked for by a callback: stop this step.
    bool Interrupted() {
        Core* r = Root();
        // Only the root's flags count. A child that is dropped alone does not stop its siblings in
        // the same sequence.
        return r->killed || r->hasPendingGoto;
    }

    // Moves to `to` (clamped), starting first when needed; completes at the end.
    void Render(float to) {
        // Written as a negated comparison so that NaN becomes 0 as well as negative positions.
        if (!(to > 0.0f)) to = 0.0f;
        if (to > duration) to = duration;
        bool first = !started;
        if (first) {
            // Startup runs on the first step and not at creation, so start values are read when
            // the tween really begins, for example after an earlier tween of the sequence has
            // moved the object.
            started = true;
            Startup();
        }
        float from = position;
        // Stored before Apply so that callbacks fired from it already read the new position. Apply
        // gets the old one to tell forward from backward.
        position = to;
        Apply(from, to, first);
        // A callback in Apply asked for a kill or seek. Completion is left unreported here, since
        // RunRoot still has to render the position that was asked for.
        if (Interrupted()) return;
        if (to >= duration) {
            if (!completed) {
                // Set before the callback, so IsComplete reads true inside it.
                completed = true;
                if (onComplete) {
                    auto cb = onComplete;  // the callback may replace or drop itself
                    Guarded("[Tween] OnComplete callback", cb);
                }
            }
        } else {
            // Going back below the end arms OnComplete again, so it fires each time the end is
            // reached anew.
            completed = false;
        }
    }

    virtual void Startup() {}
    virtual void Apply(float from, float to, bool first) = 0;
    // The object this tween writes to (null for value tweens).
    virtual Ref<Object> Animated() const { return {}; }
    virtual bool AnimatedDestroyed() const { return false; }
    virtual void Info(TweenInfo&) const {}
    // Back to a fresh state for reuse of the storage.
    virtual void Reset() {
        // slot, generation and kind are left alone: Create assigns the first two on reuse and kind
        // cannot change. A field added to a tween class must be cleared in its Reset, or a
        // recycled tween inherits the old value.
        id = 0;
        killed = nested = playing = playPending = started = completed = delayDone = hasTarget = targetCounted = animatedGone = false;
        autoKill = true;
        recyclable = false;
        busy = 0;
        hasPendingGoto = pendingKill = false;
        pendingGoto = duration = delay = delayElapsed = position = 0.0f;
        timeScale = 1.0f;
        ease = Ease::Unset;
        target = {};
        parent = nullptr;
        onPlay = onComplete = onKill = nullptr;
    }
};

namespace {

template <class T>
bool Destroyed(const Ref<T>& r) {
    // Generation 0 counts as a reference that was never set, so a tween created with a null
    // transform is not reported as destroyed.
    return r.generation() != 0 && !r.alive();
}

// Eased progress of a tween at `to`; a zero-length tween is at its end.
float Progress(const Core& c, float to) { return c.duration > 0.0f ? EaseValue(c.ease, to / c.duration) : 1.0f; }

class PathCore final : public Core {
public:
    PathCore() : Core(TweenKind::LocalPath) {}
    Ref<Transform> transform;
    // The points as passed in. Startup works on a copy, so Info reports the caller's list without
    // the inserted start point.
    std::vector<Vector3> given;
    PathMode mode = PathMode::Full3D;
    int resolution = CatmullRomPath::kDefaultResolution;
    bool lookAt = false;
    float lookAhead = 0.0f;
    CatmullRomPath path;
    float length = 0.0f;
    size_t hint = 0;  // table sub-step of the last lookup
    // Highest waypoint reported so far while moving forward. -1 lets waypoint 0 be reported by the
    // first step.
    int lastWaypoint = -1;
    std::function<void(int)> onWaypoint;

    void Startup() override {
        Transform* t = transform.get();
        std::vector<Vector3> pts = given;
        if (t) {
            Vector3 start = GetLocalPosition(*t);
            // The path begins where the object stands, unless the first point is exactly that
            // position. An object at (0,0,0) with points (1,0,0) and (2,0,0) gets three waypoints,
            // so index 0 is the start and the caller's points begin at 1.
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
            // Marks a loss only if a transform had been set. SequenceCore::Apply reads the flag
            // after the step and drops the child in safe mode.
            animatedGone = transform.generation() != 0;
            return;
        }
        if (path.WaypointCount() == 0) return;
        float f = Progress(*this, to);
        // Uses the stored length at the end, so the last step does not depend on rounding in the
        // multiplication.
        float s = f >= 1.0f ? length : f * length;
        Vector3 p = path.PointAtDistance(s, hint);
        SetLocalPosition(*t, p);
        if (lookAt) Orient(*t, f, p);
        int reached = int(path.WaypointAtDistance(s));
        if (first || to >= from) {
            // Reports every waypoint passed, even when one large step jumps several: from
            // lastWaypoint 1 to reached 4 the callback gets 2, 3 and 4.
            while (lastWaypoint < reached) {
                ++lastWaypoint;
                if (onWaypoint) {
                    // Called through a copy, because the callback may replace onWaypoint while it
                    // is running.
                    auto cb = onWaypoint;
                    Guarded("[Tween] OnWaypointChange callback", cb, lastWaypoint);
                }
                // lastWaypoint has already been advanced, so after a seek from the callback the
                // same index is not reported twice in a row.
                if (Interrupted()) return;
            }
        } else {
            // Moving backward reports nothing and only lowers the mark. Playing forward again then
            // reports those waypoints once more.
            lastWaypoint = reached;
        }
    }

    void Orient(Transform& t, float f, Vector3 p) {
        // A separate copy, so that the look-up further along the path leaves the hint for the
        // object's own position as it was.
        size_t aheadHint = hint;
        Vector3 dir = path.PointAtDistance(std::min(f + lookAhead, 1.0f) * length, aheadHint) - p;
        // At the end of the path the point ahead is the object's own position and gives no
        // direction. The direction from a point behind is used instead: with f = 1 and lookAhead
        // 0.05 that is the point at fraction 0.95.
        if (dir.sqrMagnitude() < 1e-14f) dir = p - path.PointAtFraction(std::max(f - lookAhead, 0.0f));
        if (dir.sqrMagnitude() < 1e-14f) return;  // nowhere to look: keep the last orientation
        if (mode == PathMode::Full3D) {
            SetLocalRotation(t, LookRotation(dir, Vector3::up()));
        } else {
            // In the other modes only the z angle is set, turning the local x axis along the
            // movement. A direction of (0,1) gives 90 degrees.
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
        // The rotation at the first step is the base for both modes. Later steps derive from it
        // and not from the current rotation, so errors do not build up.
        if (Transform* t = transform.get()) start = GetLocalRotation(*t);
    }
    void Apply(float, float to, bool) override {
        Transform* t = transform.get();
        if (!t) {
            animatedGone = transform.generation() != 0;
            return;
        }
        float e = Progress(*this, to);
        // Here the angles are scaled before the rotation is built, so turns above 360 degrees
        // survive: euler z 720 at e = 0.25 is half a turn. The Slerp branch treats euler as an
        // absolute goal and takes the short way, so 0 to 270 degrees turns 90 degrees backward.
        if (mode == RotateMode::WorldAxisAdd)
            SetLocalRotation(*t, Quaternion::Euler(euler * e) * start);
        else
            SetLocalRotation(*t, Slerp(start, Quaternion::Euler(euler), e));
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
        // Startup reads through this and Apply writes through Write. Both must map a kind to the
        // same property, and any kind other than Move and LocalMove falls through to scale.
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
        // At the end `to` itself is written, so the final value carries no rounding from the
        // interpolation.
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
        // Read at the first step. Without a getter, from stays 0 and the tween runs from there.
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

class SequenceCore final : public Core {
public:
    SequenceCore() : Core(TweenKind::Sequence) {}
    // The core belongs to its table slot, or to the graveyard once killed. start is in the
    // sequence's time and already includes the child's own delay.
    struct Child {
        Core* core;
        float start;
    };
    // Kept in the order of adding, not sorted by start time. Forward steps visit it front to back
    // and backward steps in reverse.
    std::vector<Child> children;
    // Start of the child added last, which is where Join places the next one.
    float lastStart = 0.0f;

    void Apply(float from, float to, bool first) override;
    void Reset() override {
        Core::Reset();
        children.clear();
        lastStart = 0.0f;
    }
};

// ---- the table ----
struct Manager {
    struct Slot {
        std::unique_ptr<Core> core;
        // Changes on every kill and is never 0. The slot can therefore be reused at once while old
        // handles to it stay inactive.
        uint32_t generation = 1;
    };
    std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 stays empty: a zero handle is null
    std::vector<uint32_t> freeSlots;
    // Holds raw pointers in creation order. Between sweeps it may contain killed and nested
    // tweens. Entries are only removed in Sweep, so index loops stay valid while callbacks add
    // tweens.
    std::vector<Core*> roots;
    std::vector<std::unique_ptr<Core>> graveyard;  // killed, not yet recycled or freed
    // One pool per kind, because Create casts what it takes out to the concrete class of that
    // kind.
    std::vector<std::unique_ptr<Core>> pools[kKinds];
    int depth = 0;  // open entry points: storage is swept only when the outermost one ends
    bool rootsDirty = false;  // a root was killed or nested since the last sweep
    // Live root tweens per target, so that a kill by target on an object without root tweens (the
    // usual case for a fish) costs one look-up instead of a walk over every root.
    std::unordered_map<uint64_t, int> rootTargets;

    // Index in the high half and generation in the low half, so a new object that reuses an index
    // does not match counts of the old one.
    static uint64_t Key(const Ref<Object>& r) { return (uint64_t(r.index()) << 32) | r.generation(); }
    void CountTarget(Core* c) {
        // A count must stand for exactly one live root. targetCounted makes repeated calls
        // harmless and tells UncountTarget whether there is anything to take back.
        if (c->targetCounted || !c->hasTarget || c->nested || c->killed) return;
        ++rootTargets[Key(c->target)];
        c->targetCounted = true;
    }
    void UncountTarget(Core* c) {
        if (!c->targetCounted) return;
        // The key is computed from the current target, so this has to run before c->target is
        // changed.
        auto it = rootTargets.find(Key(c->target));
        if (it != rootTargets.end() && --it->second <= 0) rootTargets.erase(it);
        c->targetCounted = false;
    }
    int RootsWithTarget(const Ref<Object>& target) const {
        auto it = rootTargets.find(Key(target));
        return it == rootTargets.end() ? 0 : it->second;
    }

    int tweenersCapacity = 200;
    int sequencesCapacity = 50;
    int activeTweeners = 0;
    int activeSequences = 0;
    int droppedBySafeMode = 0;
    TweenLogBehaviour logBehaviour = TweenLogBehaviour::Default;
    bool safeMode = true;
    bool defaultAutoPlay = true;
    bool defaultRecyclable = false;
    Ease defaultEase = kDefaultEase;

    void Error(const std::string& m) const { Debug::LogError("[Tween] " + m); }
    void Warn(const std::string& m) const {
        if (logBehaviour != TweenLogBehaviour::ErrorsOnly) Debug::LogWarning("[Tween] " + m);
    }

    Core* Resolve(uint32_t slot, uint32_t generation) const {
        // Slot 0 is never given out, so a default handle resolves to null without a further look.
        if (slot == 0 || slot >= slots.size()) return nullptr;
        const Slot& s = slots[slot];
        if (s.generation != generation || !s.core || s.core->killed) return nullptr;
        return s.core.get();
    }

    template <class T, class... A>
    T* Create(TweenKind kind, A&&... args) {
        std::unique_ptr<Core> core;
        auto& pool = pools[int(kind)];
        if (!pool.empty()) {
            core = std::move(pool.back());
            pool.pop_back();
        } else {
            core = std::make_unique<T>(std::forward<A>(args)...);
        }
        uint32_t slot;
        if (!freeSlots.empty()) {
            slot = freeSlots.back();
            freeSlots.pop_back();
        } else {
            slot = uint32_t(slots.size());
            slots.emplace_back();
        }
        T* t = static_cast<T*>(core.get());
        t->slot = slot;
        // Taken after the slot is chosen, since a reused slot carries a raised generation.
        t->generation = slots[slot].generation;
        // Paths ignore the default ease and start out linear, which is also what GotoWaypoint's
        // conversion from distance to time builds on.
        t->ease = kind == TweenKind::LocalPath ? Ease::Linear : defaultEase;
        t->recyclable = defaultRecyclable;
        t->playing = defaultAutoPlay;
        t->playPending = defaultAutoPlay;
        slots[slot].core = std::move(core);
        // Added at the end. An Update that is under way fixed its count beforehand, so a tween
        // made by a callback takes its first step in the next Update.
        roots.push_back(t);
        if (kind == TweenKind::Sequence) {
            // The capacity is not a limit: passing it logs a warning and raises the number. The
            // 51st sequence at capacity 50 raises it to 100.
            if (++activeSequences > sequencesCapacity) {
                Warn("more than " + std::to_string(sequencesCapacity) + " sequences: capacity raised");
                sequencesCapacity = std::max(sequencesCapacity * 2, activeSequences);
            }
        } else if (++activeTweeners > tweenersCapacity) {
            Warn("more than " + std::to_string(tweenersCapacity) + " tweeners: capacity raised");
            tweenersCapacity = std::max(tweenersCapacity * 2, activeTweeners);
        }
        return t;
    }

    // Marks a tween (and its children) killed and frees its slot at once, so every handle reads
    // inactive; the storage waits in the graveyard until no step is running.
    void MarkKilled(Core* c, bool callbacks) {
        if (c->killed) return;
        // Before killed is set and while the target is still in place, so the count for this
        // target goes down exactly once.
        UncountTarget(c);
        // Set before the children are killed, so a handle to this sequence no longer resolves
        // inside their OnKill callbacks and the list being walked cannot be changed through it.
        c->killed = true;
        c->playing = false;
        rootsDirty = true;
        if (c->kind == TweenKind::Sequence) {
            for (auto& ch : static_cast<SequenceCore*>(c)->children) MarkKilled(ch.core, callbacks);
        }
        if (c->kind == TweenKind::Sequence)
            --activeSequences;
        else
            --activeTweeners;
        // Fetched only after the children are done: their OnKill callbacks may create tweens,
        // which can reallocate the slots and leave an earlier reference dangling.
        Slot& s = slots[c->slot];
        ++s.generation;
        // On wrap-around 0 is skipped, so no live slot ever carries generation 0.
        if (s.generation == 0) s.generation = 1;
        // The storage is moved, not freed, because callers further up such as Render or RunRoot
        // still use the pointer.
        graveyard.push_back(std::move(s.core));
        freeSlots.push_back(c->slot);
        if (callbacks && c->onKill) {
            // The callback runs last, when the slot is already free. It may create a tween that
            // takes this very slot.
            auto cb = std::move(c->onKill);
            Guarded("[Tween] OnKill callback", cb);
        }
    }

    void Sweep() {
        // An open entry point may still hold Core pointers or walk the roots, so nothing is
        // removed or freed until the outermost one ends.
        if (depth > 0) return;
        if (!rootsDirty && graveyard.empty()) return;
        rootsDirty = false;
        // The root list is cleaned before any storage is recycled, otherwise it would keep a
        // pointer to a freed or reused tween.
        roots.erase(std::remove_if(roots.begin(), roots.end(), [](Core* c) { return c->killed || c->nested; }),
                    roots.end());
        auto dead = std::move(graveyard);
        graveyard.clear();
        // A nested tween dropped alone leaves its sequence's list before its storage goes.
        for (auto& core : dead) {
            // dead still owns everything at this point, so a parent killed in the same batch can
            // be read. Such a parent needs no list repair, as it goes too.
            Core* parent = core->parent;
            if (!parent || parent->killed) continue;
            auto& list = static_cast<SequenceCore*>(parent)->children;
            list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& ch) { return ch.core == core.get(); }),
                       list.end());
        }
        for (auto& core : dead) {
            // What is not recyclable stays in dead and is freed when this function returns.
            if (core->recyclable) {
                TweenKind k = core->kind;
                core->Reset();
                pools[int(k)].push_back(std::move(core));
            }
        }
    }

    // Runs a root tween to `to`, then whatever seeks its callbacks asked for, then auto-kill.
    void RunRoot(Core* r, float to) {
        // While busy is set, Goto and Kill with complete only leave a request here. Rendering the
        // same root again from inside its own step would mix two positions.
        ++r->busy;
        r->Render(to);
        while (r->hasPendingGoto && !r->killed) {
            // Cleared before Render, as Interrupted would otherwise stop the new step at once.
            // With a duration of 2, an OnComplete that seeks to 0 leads to Render(0), which clears
            // completed, so auto-kill below does not fire and the tween loops.
            r->hasPendingGoto = false;
            r->Render(r->pendingGoto);
        }
        --r->busy;
        // A callback may have killed the root. The pointer is still readable because the caller's
        // Scope keeps the graveyard from being emptied.
        if (r->killed) return;
        if (r->pendingKill) {
            r->pendingKill = false;
            MarkKilled(r, true);
            return;
        }
        if (r->completed && r->autoKill) MarkKilled(r, true);
    }

    void Goto(Core* r, float to) {
        r->delayDone = true;
        if (r->busy) {
            r->hasPendingGoto = true;
            r->pendingGoto = to;
            return;
        }
        RunRoot(r, to);
    }

    void Kill(Core* r, bool complete) {
        if (r->killed) return;
        if (complete && !r->completed) {
            if (r->busy) {
                r->hasPendingGoto = true;
                // Kill with complete from inside a step becomes a seek to the end plus a kill.
                // RunRoot does both once the current step has unwound, so OnComplete still comes
                // before OnKill.
                r->pendingGoto = r->duration;
                r->pendingKill = true;
                return;
            }
            bool autoKill = r->autoKill;
            // Lets RunRoot do the kill when the end is reached. If a callback seeks away from the
            // end the tween survives that, its own setting is put back, and MarkKilled below ends
            // it anyway.
            r->autoKill = true;
            RunRoot(r, r->duration);
            if (!r->killed) r->autoKill = autoKill;
            if (r->killed) return;
        }
        if (r->busy) {
            // An immediate kill replaces an earlier request to complete first. The running step
            // notices it through Interrupted.
            r->pendingKill = false;
        }
        MarkKilled(r, true);
    }

    void Update(float dt) {
        float base = dt * Tweens::timeScale;
        // Fixed up front, so tweens created by callbacks during this pass wait for the next one.
        size_t n = roots.size();
        for (size_t i = 0; i < n; ++i) {
            Core* r = roots[i];
            if (r->killed || r->nested) continue;
            // Checked even for paused tweens. The drop passes false to MarkKilled, so neither
            // OnComplete nor OnKill runs for a tween whose target is gone.
            if (safeMode && r->hasTarget && !r->target.alive()) {
                ++droppedBySafeMode;
                Warn(std::string("target of a ") + ToString(r->kind) + " tween was destroyed: tween dropped");
                MarkKilled(r, false);
                continue;
            }
            if (!r->playing) continue;
            float d = base * r->timeScale;
            // Negative time scales and NaN count as no progress. Update never runs a tween
            // backward; only a seek does.
            if (!(d > 0.0f)) d = 0.0f;
            if (!r->delayDone) {
                r->delayElapsed += d;
                if (r->delayElapsed < r->delay) continue;
                // The part of the frame beyond the delay is kept. With a delay of 0.5 and 0.4
                // elapsed, a step of 0.2 starts the tween 0.1 in.
                d = r->delayElapsed - r->delay;
                r->delayDone = true;
            }
            if (r->playPending) {
                r->playPending = false;
                if (r->onPlay) {
                    auto cb = r->onPlay;
                    Guarded("[Tween] OnPlay callback", cb);
                }
                // OnPlay may kill or pause its own tween, and then the first step must not happen.
                if (r->killed || !r->playing) continue;
            }
            // An unstarted tween gets its first step even with d = 0, so start values are written
            // and zero-length tweens complete. After that, idle frames and tweens that finished
            // without auto-kill cost nothing.
            if (r->started && (d == 0.0f || r->completed)) continue;
            RunRoot(r, r->position + d);
        }
    }
};

Manager& M() {
    // Built on first use, so calls during static initialization in other source files find a ready
    // table.
    static Manager* manager = new Manager();  // never destroyed: tweens may be killed from static teardown
    return *manager;
}

// Holds the table open while an entry point runs callbacks. The sweep (compaction of the root list,
// then recycling or freeing of killed storage) runs once per update, at its outermost exit, and on
// Clear: between two updates killed storage only waits in the graveyard.
struct Scope {
    explicit Scope(bool sweep = false) : sweep_(sweep) { ++M().depth; }
    ~Scope() {
        if (--M().depth == 0 && sweep_) M().Sweep();
    }
    bool sweep_;
};

// Moves every child to its place for the sequence time `to`. Each child is rendered at most once
// per step, and its own Render decides about starting and completing.
void SequenceCore::Apply(float from, float to, bool first) {
    Manager& m = M();
    bool forward = first || to >= from;
    auto step = [&](Child& ch) -> bool {
        Core* c = ch.core;
        // Returning true means carry on with the next child, false ends the walk. Killed children
        // remain in the list until the sweep, so they are skipped here.
        if (c->killed) return true;
        // A child starts as soon as its start time is reached, including exactly. One that is
        // jumped over by a large step still runs and goes straight to its end.
        if (forward && !c->started && to < ch.start) return true;
        // A rewind leaves children alone that have not begun, as they have changed nothing yet.
        if (!forward && !c->started) return true;
        // A child with start 1 and duration 2 is at 1.5 when `to` is 2.5, and stays at 2 from `to`
        // = 3 onward.
        float local = std::clamp(to - ch.start, 0.0f, c->duration);
        // Skips children that would not move. One that sits at its end without being completed is
        // still rendered, so its OnComplete is not lost when an earlier step was interrupted.
        if (c->started && local == c->position && (local < c->duration || c->completed)) return true;
        auto drop = [&] {
            if (!m.safeMode) return;
            ++m.droppedBySafeMode;
            m.Warn(std::string("object of a nested ") + ToString(c->kind) + " tween was destroyed: tween dropped");
            // Kills just this child and leaves the rest of the sequence playing. Sweep takes it
            // out of the list later, so the index loops below are not disturbed.
            m.MarkKilled(c, false);
        };
        // A destroyed object is noticed before a child's first step, or by the step that found it
        // (which wrote nothing).
        if (c->animatedGone || (!c->started && c->AnimatedDestroyed())) {
            drop();
            return true;
        }
        c->Render(local);
        if (c->animatedGone && !c->killed) drop();
        return !Interrupted();
    };
    if (forward) {
        for (size_t i = 0; i < children.size(); ++i)
            if (!step(children[i])) return;
    } else {
        // Rewinding goes from last to first. If two children move the same object, at 0-1 and 1-2,
        // a rewind to 0.5 first puts the second at its start and then lets the first write the
        // final position.
        for (size_t i = children.size(); i-- > 0;)
            if (!step(children[i])) return;
    }
}

}  // namespace tween_detail

using tween_detail::Core;
using tween_detail::M;
using tween_detail::Scope;
using tween_detail::SequenceCore;

// ---- Tween handle ----
Core* Tween::Resolve() const { return M().Resolve(slot_, generation_); }

bool Tween::IsActive() const { return Resolve() != nullptr; }
TweenKind Tween::Kind() const {
    Core* c = Resolve();
    // Float is also the answer for an inactive handle, so check IsActive before relying on it.
    return c ? c->kind : TweenKind::Float;
}
bool Tween::IsNested() const {
    Core* c = Resolve();
    return c && c->nested;
}
bool Tween::IsPlaying() const {
    Core* c = Resolve();
    // True while a delay is still running. A nested tween reports false, since only its sequence
    // plays.
    return c && !c->nested && c->playing && !c->completed;
}
bool Tween::IsComplete() const {
    Core* c = Resolve();
    return c && c->completed;
}
float Tween::Position() const {
    Core* c = Resolve();
    return c ? c->position : 0.0f;
}
float Tween::Duration() const {
    Core* c = Resolve();
    return c ? c->duration : 0.0f;
}
float Tween::TimeScale() const {
    Core* c = Resolve();
    return c ? c->timeScale : 0.0f;
}
float Tween::Delay() const {
    Core* c = Resolve();
    return c ? c->delay : 0.0f;
}
bool Tween::IsRecyclable() const {
    Core* c = Resolve();
    return c && c->recyclable;
}
Ref<Object> Tween::Target() const {
    Core* c = Resolve();
    return c ? c->target : Ref<Object>{};
}
int Tween::Id() const {
    Core* c = Resolve();
    return c ? c->id : 0;
}

namespace {
Core* RootOnly(Core* c, const char* what) {
    // Null passes through without a message: control calls on a handle whose tween has ended do
    // nothing. Nested tweens raise an error, because moving one by itself would put it out of step
    // with its sequence.
    if (c && c->nested) {
        M().Error(std::string(what) + " on a nested tween: control its sequence instead");
        return nullptr;
    }
    return c;
}
}  // namespace

Tween& Tween::Play() {
    if (Core* c = RootOnly(Resolve(), "Play")) {
        if (!c->playing) {
            c->playing = true;
            // OnPlay is called by a later Update and not here. It fires again each time a paused
            // tween is resumed.
            c->playPending = true;
        }
    }
    return *this;
}

Tween& Tween::Pause() {
    if (Core* c = RootOnly(Resolve(), "Pause")) c->playing = false;
    return *this;
}

Tween& Tween::Goto(float position, bool andPlay) {
    if (Core* c = RootOnly(Resolve(), "Goto")) {
        Scope scope;
        // With andPlay false the play state stays as it is, so a running tween goes on from the
        // new position and a paused one stays paused.
        if (andPlay && !c->playing) {
            c->playing = true;
            c->playPending = true;
        }
        M().Goto(c, position);
    }
    return *this;
}

void Tween::Kill(bool complete) {
    if (Core* c = RootOnly(Resolve(), "Kill")) {
        Scope scope;
        M().Kill(c, complete);
    }
}

Tween& Tween::SetTimeScale(float scale) {
    if (Core* c = Resolve()) c->timeScale = scale;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    if (Core* c = Resolve()) {
        // Adopt has already added a nested tween's delay to its start time, so a later change
        // would have no effect on the sequence.
        if (c->started || c->nested)
            M().Error("SetDelay after the tween has started or been nested");
        else
            c->delay = std::max(0.0f, seconds);
    }
    return *this;
}
Tween& Tween::SetEase(Ease ease) {
    if (Core* c = Resolve()) c->ease = ease;
    return *this;
}
Tween& Tween::SetAutoKill(bool autoKill) {
    if (Core* c = Resolve()) c->autoKill = autoKill;
    return *this;
}
Tween& Tween::SetRecyclable(bool recyclable) {
    if (Core* c = Resolve()) c->recyclable = recyclable;
    return *this;
}
Tween& Tween::SetTarget(Ref<Object> target) {
    if (Core* c = Resolve()) {
        // Has to come first: it looks up the count under the old target. For transform tweens this
        // changes what Kill and safe mode look at, not the object that is animated.
        M().UncountTarget(c);
        c->target = target;
        c->hasTarget = target.generation() != 0;
        M().CountTarget(c);
    }
    return *this;
}
Tween& Tween::SetId(int id) {
    if (Core* c = Resolve()) c->id = id;
    return *this;
}
Tween& Tween::OnPlay(std::function<void()> callback) {
    if (Core* c = Resolve()) c->onPlay = std::move(callback);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
    if (Core* c = Resolve()) c->onComplete = std::move(callback);
    return *this;
}
Tween& Tween::OnKill(std::function<void()> callback) {
    if (Core* c = Resolve()) c->onKill = std::move(callback);
    return *this;
}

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
        // A fraction of the whole path length, not seconds or units.
        p->lookAhead = std::clamp(lookAhead, 0.0f, 1.0f);
    }
    return *this;
}
Tween& Tween::GotoWaypoint(int index, bool andPlay) {
    auto* p = AsPath(RootOnly(Resolve(), "GotoWaypoint"));
    if (!p) return *this;
    Scope scope;
    if (!p->started) {
        // Waypoint distances exist only once the path is built, so the start is brought forward.
        // Setting started keeps Render from building it again.
        p->started = true;
        p->Startup();
    }
    size_t n = p->path.WaypointCount();
    if (n == 0) return *this;
    // Negative indices go to the first waypoint and too large ones to the last.
    size_t i = std::clamp<size_t>(size_t(std::max(index, 0)), 0, n - 1);
    float length = p->path.Length();
    // Time is taken in proportion to distance: on a path of length 10 lasting 5 seconds, a
    // waypoint at distance 4 is at 2 seconds. This fits the linear ease that paths get by default.
    // A path without length goes to its end.
    float at = length > 0.0f ? p->duration * (p->path.WaypointDistance(i) / length) : p->duration;
    return Goto(at, andPlay);
}
int Tween::WaypointCount() const {
    auto* p = AsPath(Resolve());
    // 0 until the first step, because the path is built in Startup. The count includes the start
    // point if one was inserted.
    return p && p->started ? int(p->path.WaypointCount()) : 0;
}

// ---- Sequence ----
namespace {
// Returns s if the child may be added, otherwise null after logging the reason. A handle that is
// inactive or not a sequence gives null without a message.
SequenceCore* Adoptable(SequenceCore* s, Core* child, const char* what) {
    tween_detail::Manager& m = M();
    if (!s) return nullptr;
    if (!child) {
        m.Error(std::string(what) + ": the tween is not active");
        return nullptr;
    }
    if (child == s) {
        m.Error(std::string(what) + ": a sequence cannot hold itself");
        return nullptr;
    }
    if (child->nested || child->started) {
        m.Error(std::string(what) + ": the tween is already nested or started");
        return nullptr;
    }
    // A nested sequence is closed, because its parent has already taken over its duration. Fill
    // inner sequences before adding them. Together with the check on the child this also rules out
    // cycles.
    if (s->started || s->nested) {
        m.Error(std::string(what) + ": the sequence has already started or is nested");
        return nullptr;
    }
    return s;
}

void Adopt(SequenceCore* s, Core* child, float start) {
    // The child is still in the root list and leaves it at the next sweep.
    M().rootsDirty = true;
    // Only roots are counted per target, so killing by target does not reach into sequences.
    M().UncountTarget(child);
    child->nested = true;
    child->parent = s;
    child->playing = false;
    child->playPending = false;
    // Appending a child with delay 0.5 and duration 1 to a sequence of length 2 gives start 2.5
    // and a new length of 3.5. A following Join begins from 2.5.
    start += child->delay;  // a nested delay moves the start
    s->children.push_back({child, start});
    s->lastStart = start;
    s->duration = std::max(s->duration, start + child->duration);
}

SequenceCore* AsSequence(Core* c) {
    return c && c->kind == TweenKind::Sequence ? static_cast<SequenceCore*>(c) : nullptr;
}
}  // namespace

Sequence& Sequence::Append(const Tween& tween) {
    SequenceCore* s = AsSequence(Resolve());
    Core* child = tween.Resolve();
    // Starts at the current end of the sequence, which includes intervals added so far and may lie
    // after the last child.
    if (Adoptable(s, child, "Append")) Adopt(s, child, s->duration);
    return *this;
}
Sequence& Sequence::Join(const Tween& tween) {
    SequenceCore* s = AsSequence(Resolve());
    Core* child = tween.Resolve();
    if (Adoptable(s, child, "Join")) Adopt(s, child, s->lastStart);
    return *this;
}
Sequence& Sequence::Insert(float at, const Tween& tween) {
    SequenceCore* s = AsSequence(Resolve());
    Core* child = tween.Resolve();
    // May overlap other children. The length grows only if the new child ends later than the
    // sequence does now.
    if (Adoptable(s, child, "Insert")) Adopt(s, child, std::max(0.0f, at));
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    // Only the length grows. lastStart is unchanged, so a Join after an interval still lines up
    // with the last tween.
    if (SequenceCore* s = AsSequence(Resolve()); s && !s->started) s->duration += std::max(0.0f, seconds);
    return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
    SequenceCore* s = AsSequence(Resolve());
    if (!s || s->started) return *this;
    seconds = std::max(0.0f, seconds);
    // Children, lastStart and duration move together, so later Join and Append calls keep their
    // relation to the existing children.
    for (auto& ch : s->children) ch.start += seconds;
    s->lastStart += seconds;
    s->duration += seconds;
    return *this;
}
std::vector<TweenInfo> Sequence::Children() const {
    std::vector<TweenInfo> out;
    SequenceCore* s = AsSequence(Resolve());
    if (!s) return out;
    for (const auto& ch : s->children) {
        if (ch.core->killed) continue;
        TweenInfo info;
        info.kind = ch.core->kind;
        info.start = ch.start;
        info.duration = ch.core->duration;
        info.ease = ch.core->ease;
        ch.core->Info(info);
        out.push_back(std::move(info));
    }
    return out;
}

// ---- Tweens ----
namespace {
template <class T>
Tween HandleOf(T* core) {
    // Tween's constructor from slot and generation is reached through a local subclass. Returning
    // it as a Tween keeps just the handle.
    struct Access : Tween {
        Access(uint32_t s, uint32_t g) : Tween(s, g) {}
    };
    return Access(core->slot, core->generation);
}
// Negative and NaN durations become 0, which makes the tween finish on its first step.
float CleanDuration(float d) { return d > 0.0f ? d : 0.0f; }
void TargetTransform(Core* c, const Ref<Transform>& t) {
    // The animated transform is also the default target, so Kill by target and the safe mode check
    // work without a SetTarget call.
    c->target = t;
    c->hasTarget = t.generation() != 0;
    M().CountTarget(c);
}
}  // namespace

Sequence Tweens::NewSequence() {
    // With auto play on, children should be added before the next Update. An empty sequence has
    // duration 0, completes on its first step and is then removed by auto-kill.
    auto* s = M().Create<SequenceCore>(TweenKind::Sequence);
    return Sequence(s->slot, s->generation);
}

Tween Tweens::LocalPath(Ref<Transform> transform, std::span<const Vector3> points, float duration, PathMode mode,
                        int resolution) {
    auto* p = M().Create<tween_detail::PathCore>(TweenKind::LocalPath);
    p->transform = transform;
    // Copied, because a span does not keep the caller's points alive and they are needed at the
    // first step.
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
    // The first kind selects the pool, the second goes to the constructor.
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
    // No target is set here, so Kill by target and safe mode only apply after SetTarget.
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

int Tweens::Kill(const Ref<Object>& target, bool complete) {
    Scope scope;
    tween_detail::Manager& m = M();
    int count = 0;
    // Counts cover live roots only, so a zero here means the walk below could not find a match.
    if (m.RootsWithTarget(target) == 0) return 0;
    // Index loop: callbacks may create tweens (appended to roots) while we walk.
    for (size_t i = 0; i < m.roots.size(); ++i) {
        Core* r = m.roots[i];
        if (r->killed || r->nested || !r->hasTarget || !(r->target == target)) continue;
        // During the tween's own step a completing kill is only noted and carried out afterwards.
        // It is counted all the same.
        m.Kill(r, complete);
        ++count;
    }
    return count;
}

int Tweens::KillAll(bool complete) {
    Scope scope;
    tween_detail::Manager& m = M();
    int count = 0;
    for (size_t i = 0; i < m.roots.size(); ++i) {
        Core* r = m.roots[i];
        if (r->killed || r->nested) continue;
        m.Kill(r, complete);
        ++count;
    }
    return count;
}

void Tweens::Clear() {
    tween_detail::Manager& m = M();
    {
        // The inner block closes the Scope before the pools are cleared: the sweep moves
        // recyclable tweens into the pools, and they would otherwise stay there. Slots are kept,
        // since their generations keep old handles inactive.
        Scope scope(/*sweep=*/true);
        for (size_t i = 0; i < m.roots.size(); ++i) {
            Core* r = m.roots[i];
            // No callbacks run, neither OnComplete nor OnKill. Children go together with their
            // sequence.
            if (!r->killed && !r->nested) m.MarkKilled(r, false);
        }
    }
    for (auto& pool : m.pools) pool.clear();
    m.rootTargets.clear();
    m.droppedBySafeMode = 0;
}

void Tweens::Update(float deltaTime) {
    Scope scope(/*sweep=*/true);
    M().Update(deltaTime);
}

void Tweens::AttachTo(Player& player) {
    player.AddFrameHook(FramePhase::AfterUpdate, [] { Tweens::Update(Time::deltaTime()); });
}

void Tweens::SetTweensCapacity(int tweeners, int sequences) {
    tween_detail::Manager& m = M();
    m.tweenersCapacity = std::max(1, tweeners);
    m.sequencesCapacity = std::max(1, sequences);
    size_t total = size_t(m.tweenersCapacity) + size_t(m.sequencesCapacity);
    // One more than the total for the empty slot 0. Reserving only avoids reallocation; more
    // tweens than this can still be created.
    m.slots.reserve(total + 1);
    m.roots.reserve(total);
    m.freeSlots.reserve(total);
}
int Tweens::TweenersCapacity() { return M().tweenersCapacity; }
int Tweens::SequencesCapacity() { return M().sequencesCapacity; }
void Tweens::SetLogBehaviour(TweenLogBehaviour behaviour) { M().logBehaviour = behaviour; }
TweenLogBehaviour Tweens::LogBehaviour() { return M().logBehaviour; }
void Tweens::SetSafeMode(bool on) { M().safeMode = on; }
void Tweens::SetDefaultAutoPlay(bool on) { M().defaultAutoPlay = on; }
void Tweens::SetDefaultRecyclable(bool on) { M().defaultRecyclable = on; }
// Unset means going back to the built-in default, so tweens are not created without an ease.
void Tweens::SetDefaultEase(Ease ease) { M().defaultEase = ease == Ease::Unset ? kDefaultEase : ease; }
void Tweens::ResetSettings() {
    // Clears first, so no live tween carries over into the restored settings.
    Clear();
    tween_detail::Manager& m = M();
    m.tweenersCapacity = 200;
    m.sequencesCapacity = 50;
    m.logBehaviour = TweenLogBehaviour::Default;
    m.safeMode = true;
    m.defaultAutoPlay = true;
    m.defaultRecyclable = false;
    m.defaultEase = kDefaultEase;
    timeScale = 1.0f;
}

int Tweens::ActiveTweeners() { return M().activeTweeners; }
int Tweens::ActiveSequences() { return M().activeSequences; }
int Tweens::PooledTweens() {
    int n = 0;
    for (auto& pool : M().pools) n += int(pool.size());
    return n;
}
int Tweens::DroppedBySafeMode() { return M().droppedBySafeMode; }

int Tweens::TweensOnDestroyedObjects() {
    int n = 0;
    // Walks the slots and not the roots, so nested tweens are counted too.
    for (const auto& s : M().slots) {
        Core* c = s.core.get();
        if (!c || c->killed) continue;
        bool targetDead = c->hasTarget && !c->target.alive();
        // Transform tweens target their own transform: one look-up answers both questions.
        if (targetDead || (!(c->hasTarget && c->Animated() == c->target) && c->AnimatedDestroyed())) ++n;
    }
    return n;
}

int Tweens::TweensOf(const Ref<Object>& target) { return M().RootsWithTarget(target); }

}  // namespace engine
