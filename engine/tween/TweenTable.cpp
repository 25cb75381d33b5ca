// Tween table: the update loop, kills, the sweep of killed storage, sequences' rendering of their
// children, and the library's settings and counters.
#include "engine/tween/Tween.h"

#include <algorithm>
#include <string>

#include "engine/core/Player.h"
#include "engine/core/Time.h"
#include "engine/tween/detail/TweenCore.h"

namespace engine {

// Moves tweens forward and retires them. An entry point that can run callbacks opens a Scope, and
// Update then turns the frame's delta into a new position for each running root and hands it to
// RunRoot, which renders it; a sequence passes its position on to its children. Callbacks may call
// back in while a step runs, so Goto and a completing Kill leave their request on a busy root for
// RunRoot to pick up. Killed tweens lose their slot at once, but their storage and their entries
// in the root list last until a sweep with no Scope open.
float Tweens::timeScale = 1.0f;

// Returns string literals, so the pointer stays valid for good. A value without a case yields "?".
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
        case TweenKind::Rotate: return "Rotate";
        case TweenKind::ShakeScale: return "ShakeScale";
        case TweenKind::ShakeRotation: return "ShakeRotation";
        case TweenKind::BlendableLocalMove: return "BlendableLocalMove";
        case TweenKind::BlendableLocalRotate: return "BlendableLocalRotate";
    }
    return "?";
}

namespace tween_detail {

// The killed flag is set before the children and the callback are reached, so a callback that
// kills the same tween again returns at the first line. Children go first, so their OnKill
// callbacks run before the sequence's own.
void Manager::MarkKilled(Core* c, bool callbacks) {
    if (c->killed) return;
    UncountTarget(c);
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
    Slot& s = slots[c->slot];
    // Raising the generation makes old handles fail in Resolve even after the slot is reused. On
    // wrap-around from 4294967295 to 0 the value 1 is used instead.
    ++s.generation;
    if (s.generation == 0) s.generation = 1;
    graveyard.push_back(std::move(s.core));
    freeSlots.push_back(c->slot);
    if (callbacks && c->onKill) {
        // By now the table is consistent: the slot is free and the graveyard owns the core. The
        // callback may therefore create tweens, even in this same slot.
        auto cb = std::move(c->onKill);
        Guarded("[Tween] OnKill callback", cb);
    }
}

void Manager::Sweep() {
    if (depth > 0) return;
    if (!rootsDirty && graveyard.empty()) return;
    rootsDirty = false;
    // This reads each core's flags, so it must come before any storage is recycled or freed.
    // Nested tweens leave the list here too, since Create enters every tween as a root.
    roots.erase(std::remove_if(roots.begin(), roots.end(), [](Core* c) { return c->killed || c->nested; }),
                roots.end());
    auto dead = std::move(graveyard);
    graveyard.clear();
    // A nested tween dropped alone leaves its sequence's list before its storage goes.
    for (auto& core : dead) {
        Core* parent = core->parent;
        if (!parent || parent->killed) continue;
        auto& list = static_cast<SequenceCore*>(parent)->children;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& ch) { return ch.core == core.get(); }),
                   list.end());
    }
    // A separate pass, because Reset clears the parent and killed fields that the loop above
    // reads. Cores that are not recyclable are freed when the local list goes out of scope.
    for (auto& core : dead) {
        if (core->recyclable) {
            TweenKind k = core->kind;
            core->Reset();
            pools[int(k)].push_back(std::move(core));
        }
    }
}

// The caller must hold a Scope open: a callback may kill the tween, and its fields are still read
// afterwards.
void Manager::RunRoot(Core* r, float to) {
    ++r->busy;
    r->Render(to);
    while (r->hasPendingGoto && !r->killed) {
        // Cleared before rendering, as Interrupted would otherwise stop the new step at once.
        r->hasPendingGoto = false;
        r->Render(r->pendingGoto);
    }
    --r->busy;
    if (r->killed) return;
    if (r->pendingKill) {
        r->pendingKill = false;
        MarkKilled(r, true);
        return;
    }
    if (r->completed && r->autoKill) MarkKilled(r, true);
}

void Manager::Goto(Core* r, float to) {
    r->delayDone = true;
    if (r->busy) {
        // Only the latest request is kept: two seeks from callbacks in one step end at the second
        // position.
        r->hasPendingGoto = true;
        r->pendingGoto = to;
        return;
    }
    RunRoot(r, to);
}

// With complete set, the tween is first run to its end so that OnComplete can fire. If it is busy,
// that is left to the RunRoot already on the stack.
void Manager::Kill(Core* r, bool complete) {
    if (r->killed) return;
    if (complete && !r->completed) {
        if (r->busy) {
            r->hasPendingGoto = true;
            r->pendingGoto = r->duration;
            r->pendingKill = true;
            return;
        }
        bool autoKill = r->autoKill;
        r->autoKill = true;
        RunRoot(r, r->duration);
        // The tween can survive when a callback seeks it back from the end. Its own setting is
        // restored, and it is then killed below all the same.
        if (!r->killed) r->autoKill = autoKill;
        if (r->killed) return;
    }
    if (r->busy) {
        r->pendingKill = false;
    }
    MarkKilled(r, true);
}

void Manager::Update(float dt) {
    float base = dt * Tweens::timeScale;
    // Tweens created by callbacks during this pass wait for the next update. Indexes stay valid
    // because the open Scope holds off the sweep.
    size_t n = roots.size();
    for (size_t i = 0; i < n; ++i) {
        Core* r = roots[i];
        if (r->killed || r->nested) continue;
        if (safeMode && r->hasTarget && !r->target.alive()) {
            ++droppedBySafeMode;
            Warn(std::string("target of a ") + ToString(r->kind) + " tween was destroyed: tween dropped");
            // Dropped without OnKill. The check comes before the playing test, so paused tweens
            // are dropped as well.
            MarkKilled(r, false);
            continue;
        }
        if (!r->playing) continue;
        float d = base * r->timeScale;
        // Written as a negation so that NaN becomes 0 along with negative steps.
        if (!(d > 0.0f)) d = 0.0f;
        if (!r->delayDone) {
            r->delayElapsed += d;
            if (r->delayElapsed < r->delay) continue;
            // Time beyond the delay is not lost: with a delay of 0.5, 0.4 elapsed and a step of
            // 0.25, the tween starts 0.15 in.
            d = r->delayElapsed - r->delay;
            r->delayDone = true;
        }
        if (r->playPending) {
            r->playPending = false;
            if (r->onPlay) {
                auto cb = r->onPlay;
                Guarded("[Tween] OnPlay callback", cb);
            }
            if (r->killed || !r->playing) continue;
        }
        // A tween that has not started still renders with a zero step, so its startup is not held
        // back by a time scale of 0.
        if (r->started && (d == 0.0f || r->completed)) continue;
        RunRoot(r, r->position + d);
    }
}

Manager& M() {
    static Manager* manager = new Manager();  // never destroyed: tweens may be killed from static teardown
    return *manager;
}

// Going back, children are stepped in reverse, so where two write the same value the earlier one
// writes last and its value stands.
void SequenceCore::Apply(float from, float to, bool first) {
    Manager& m = M();
    bool forward = first || to >= from;
    auto step = [&](Child& ch) -> bool {
        Core* c = ch.core;
        if (c->killed) return true;
        if (forward && !c->started && to < ch.start) return true;
        if (!forward && !c->started) return true;
        // For a child starting at 1 with duration 0.5, a sequence position of 1.2 gives 0.2, 3
        // gives 0.5 and 0.4 gives 0.
        float local = std::clamp(to - ch.start, 0.0f, c->duration);
        // A child already at its end but not marked completed is rendered again: an interrupted
        // step moves the position without completing.
        if (c->started && local == c->position && (local < c->duration || c->completed)) return true;
        auto drop = [&] {
            // With safe mode off the child stays alive, though a child known to be gone is still
            // not rendered.
            if (!m.safeMode) return;
            ++m.droppedBySafeMode;
            m.Warn(std::string("object of a nested ") + ToString(c->kind) + " tween was destroyed: tween dropped");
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
        for (size_t i = children.size(); i-- > 0;)
            if (!step(children[i])) return;
    }
}

}  // namespace tween_detail

using tween_detail::Core;
using tween_detail::M;
using tween_detail::Scope;

int Tweens::Kill(const Ref<Object>& target, bool complete) {
    Scope scope;
    tween_detail::Manager& m = M();
    int count = 0;
    // One look-up ends the call early when no live root has this target. Tweens nested in a
    // sequence are neither counted nor killed here.
    if (m.RootsWithTarget(target) == 0) return 0;
    // Index loop: callbacks may create tweens (appended to roots) while we walk.
    for (size_t i = 0; i < m.roots.size(); ++i) {
        Core* r = m.roots[i];
        if (r->killed || r->nested || !r->hasTarget || !(r->target == target)) continue;
        m.Kill(r, complete);
        ++count;
    }
    return count;
}

int Tweens::KillAll(bool complete) {
    Scope scope;
    tween_detail::Manager& m = M();
    int count = 0;
    // The size is read again on each turn, so tweens created by OnKill callbacks are killed and
    // counted too.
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
        // The inner block closes the Scope before the pools are emptied, because the sweep may put
        // recyclable cores into them. Slots keep their raised generations, so handles from before
        // the call stay inactive.
        Scope scope(/*sweep=*/true);
        for (size_t i = 0; i < m.roots.size(); ++i) {
            Core* r = m.roots[i];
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
    // The extra slot is the empty slot 0: 200 tweeners and 50 sequences reserve 251. These are
    // reservations, not limits, as Create grows past them with a warning.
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
void Tweens::SetDefaultEase(Ease ease) { M().defaultEase = ease == Ease::Unset ? kDefaultEase : ease; }
// The values repeat the initialisers in Manager, so change both together. Resetting the random
// state makes later shakes draw the same numbers again.
void Tweens::ResetSettings() {
    Clear();
    tween_detail::Manager& m = M();
    m.tweenersCapacity = 200;
    m.sequencesCapacity = 50;
    m.logBehaviour = TweenLogBehaviour::Default;
    m.safeMode = true;
    m.defaultAutoPlay = true;
    m.defaultRecyclable = false;
    m.defaultEase = kDefaultEase;
    m.random = 1;
    timeScale = 1.0f;
}

// Nested tweens count as active too: Create adds each one and MarkKilled takes it off.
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
    // Walks the slots rather than the roots, so nested tweens are included.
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
