// Internal to the tween library: the tween table (slots with generations, roots, graveyard, pools
// per kind, counters and settings), the state shared by every tween kind (Core) and the sequence's
// own state. Only engine/tween sources include this; others use Tween.h.
// Main thread only, like the library.
// Does not hold the tween kinds (TweenKinds.cpp) or the handles' calls (TweenHandle.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Guard.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace engine::tween_detail {

constexpr int kKinds = 13;

class SequenceCore;

// Shared state of every tween, root or nested.
class Core {
public:
    explicit Core(TweenKind k) : kind(k) {}
    virtual ~Core() = default;

    const TweenKind kind;
    uint32_t slot = 0;
    uint32_t generation = 0;
    int id = 0;
    bool killed = false;
    bool nested = false;
    bool playing = false;
    bool playPending = false;
    bool autoKill = true;
    bool recyclable = false;
    bool started = false;
    bool completed = false;
    bool delayDone = false;
    bool hasTarget = false;
    bool targetCounted = false;  // counted in Manager::rootTargets
    bool animatedGone = false;   // a step found the animated object destroyed
    // Root only: a step of this tween is running (its callbacks may re-enter).
    int busy = 0;
    bool hasPendingGoto = false;
    bool pendingKill = false;
    float pendingGoto = 0.0f;
    float duration = 0.0f;
    float delay = 0.0f;
    float delayElapsed = 0.0f;
    float position = 0.0f;
    float timeScale = 1.0f;
    Ease ease = Ease::Unset;
    Ref<Object> target;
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
        return r->killed || r->hasPendingGoto;
    }

    // Moves to `to` (clamped), starting first when needed; completes at the end.
    void Render(float to) {
        if (!(to > 0.0f)) to = 0.0f;
        if (to > duration) to = duration;
        bool first = !started;
        if (first) {
            started = true;
            Startup();
        }
        float from = position;
        position = to;
        Apply(from, to, first);
        if (Interrupted()) return;
        if (to >= duration) {
            if (!completed) {
                completed = true;
                if (onComplete) {
                    auto cb = onComplete;  // the callback may replace or drop itself
                    Guarded("[Tween] OnComplete callback", cb);
                }
            }
        } else {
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

class SequenceCore final : public Core {
public:
    SequenceCore() : Core(TweenKind::Sequence) {}
    struct Child {
        Core* core;
        float start;
    };
    std::vector<Child> children;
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
        uint32_t generation = 1;
    };
    std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 stays empty: a zero handle is null
    std::vector<uint32_t> freeSlots;
    std::vector<Core*> roots;
    std::vector<std::unique_ptr<Core>> graveyard;  // killed, not yet recycled or freed
    std::vector<std::unique_ptr<Core>> pools[kKinds];
    int depth = 0;  // open entry points: storage is swept only when the outermost one ends
    bool rootsDirty = false;  // a root was killed or nested since the last sweep
    // Live root tweens per target, so that a kill by target on an object without root tweens (the
    // usual case for a fish) costs one look-up instead of a walk over every root.
    std::unordered_map<uint64_t, int> rootTargets;

    static uint64_t Key(const Ref<Object>& r) { return (uint64_t(r.index()) << 32) | r.generation(); }
    void CountTarget(Core* c) {
        if (c->targetCounted || !c->hasTarget || c->nested || c->killed) return;
        ++rootTargets[Key(c->target)];
        c->targetCounted = true;
    }
    void UncountTarget(Core* c) {
        if (!c->targetCounted) return;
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
    uint32_t random = 1;  // the shakes' random stream (xorshift32; never 0)

    // Uniform in [0, 1), 24 bits, the same on every platform.
    float NextRandom() {
        uint32_t x = random;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        random = x;
        return float(x >> 8) * (1.0f / 16777216.0f);
    }

    void Error(const std::string& m) const { Debug::LogError("[Tween] " + m); }
    void Warn(const std::string& m) const {
        if (logBehaviour != TweenLogBehaviour::ErrorsOnly) Debug::LogWarning("[Tween] " + m);
    }

    Core* Resolve(uint32_t slot, uint32_t generation) const {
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
        t->generation = slots[slot].generation;
        bool linear = kind == TweenKind::LocalPath || kind == TweenKind::ShakeScale || kind == TweenKind::ShakeRotation;
        t->ease = linear ? Ease::Linear : defaultEase;
        t->recyclable = defaultRecyclable;
        t->playing = defaultAutoPlay;
        t->playPending = defaultAutoPlay;
        slots[slot].core = std::move(core);
        roots.push_back(t);
        if (kind == TweenKind::Sequence) {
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
    void MarkKilled(Core* c, bool callbacks);
    void Sweep();
    // Runs a root tween to `to`, then whatever seeks its callbacks asked for, then auto-kill.
    void RunRoot(Core* r, float to);
    void Goto(Core* r, float to);
    void Kill(Core* r, bool complete);
    void Update(float dt);
};

// The one table, never destroyed.
Manager& M();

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

// `c` when it is a root tween; a nested one is refused with an error naming `what`.
Core* RootOnly(Core* c, const char* what);

}  // namespace engine::tween_detail
