// Tween and Sequence handles: each call resolves its slot and generation in the tween table and
// does nothing on a killed tween; new sequences.
#include "engine/tween/Tween.h"

#include <algorithm>
#include <string>

#include "engine/tween/detail/TweenCore.h"

namespace engine {

namespace tween_detail {
// Gate for the calls that a nested tween must leave to its sequence. Null comes back both for a
// killed tween, silently, and for a nested one, after an error that names the call, so callers
// need a single test.
Core* RootOnly(Core* c, const char* what) {
    if (c && c->nested) {
        M().Error(std::string(what) + " on a nested tween: control its sequence instead");
        return nullptr;
    }
    return c;
}
}  // namespace tween_detail

using tween_detail::Core;
using tween_detail::M;
using tween_detail::RootOnly;
using tween_detail::Scope;
using tween_detail::SequenceCore;

// ---- Tween handle ----
Core* Tween::Resolve() const { return M().Resolve(slot_, generation_); }

bool Tween::IsActive() const { return Resolve() != nullptr; }
TweenKind Tween::Kind() const {
    Core* c = Resolve();
    // A killed tween reads as Float, so the kind tells nothing until IsActive has been checked.
    return c ? c->kind : TweenKind::Float;
}
bool Tween::IsNested() const {
    Core* c = Resolve();
    return c && c->nested;
}
bool Tween::IsPlaying() const {
    Core* c = Resolve();
    // A nested tween reads as not playing even while its sequence moves it, because its own play
    // state no longer drives it.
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

Tween& Tween::Play() {
    if (Core* c = RootOnly(Resolve(), "Play")) {
        // Play on a tween that is already playing changes nothing; setting playPending again would
        // announce a new start of play although there was no Pause before it.
        if (!c->playing) {
            c->playing = true;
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
        // The play flags are set before the seek because the seek can reach the end, run
        // OnComplete and kill the tween. Nothing here touches the core afterwards.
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
        // The delay can change only while it still counts: a started tween is past it, and for a
        // nested one Adopt has already added it to the child's start. Negative seconds become 0.
        if (c->started || c->nested)
            M().Error("SetDelay after the tween has started or been nested");
        else
            c->delay = std::max(0.0f, seconds);
    }
    return *this;
}
Tween& Tween::SetEase(Ease ease) {
    // Steps read the ease afresh, so a change in mid-run applies to the whole curve at once and
    // can make the value jump.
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
        // The count is taken down under the old target and put up under the new one; changing the
        // field first would lower the wrong count.
        M().UncountTarget(c);
        c->target = target;
        // A non-zero generation means that the reference was set at some time, so a target that is
        // already destroyed still counts as one. Changing the target leaves the animated transform
        // as it is.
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

// ---- Sequence ----
namespace {
// Checks everything that Append, Join and Insert ask for before anything is changed. Since both
// sides must be roots and differ from each other, two sequences cannot end up holding each other.
// A dead sequence handle is ignored without an error, while a dead child is reported.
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
    if (s->started || s->nested) {
        m.Error(std::string(what) + ": the sequence has already started or is nested");
        return nullptr;
    }
    return s;
}

// Makes the child part of the sequence. With a sequence 2 s long, appending a 1 s tween that has a
// 0.5 s delay gives start 2.5, lastStart 2.5 and duration 3.5. A tween without delay joined after
// it also begins at 2.5.
void Adopt(SequenceCore* s, Core* child, float start) {
    M().rootsDirty = true;
    // TweensOf counts root tweens, so the child leaves the count of its target here.
    M().UncountTarget(child);
    child->nested = true;
    child->parent = s;
    child->playing = false;
    child->playPending = false;
    start += child->delay;  // a nested delay moves the start
    s->children.push_back({child, start});
    s->lastStart = start;
    // The child's length is read once, here. A short tween inserted early leaves the duration as
    // it was.
    s->duration = std::max(s->duration, start + child->duration);
}

SequenceCore* AsSequence(Core* c) {
    return c && c->kind == TweenKind::Sequence ? static_cast<SequenceCore*>(c) : nullptr;
}
}  // namespace

Sequence& Sequence::Append(const Tween& tween) {
    SequenceCore* s = AsSequence(Resolve());
    Core* child = tween.Resolve();
    // The duration is the current end with trailing intervals included, so the child starts after
    // them.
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
    // Insert moves lastStart as well, so a Join after it goes with the inserted tween and not with
    // the one that is latest in time.
    if (Adoptable(s, child, "Insert")) Adopt(s, child, std::max(0.0f, at));
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    // An interval has no child of its own; it is just a longer duration, from which the next
    // Append starts.
    if (SequenceCore* s = AsSequence(Resolve()); s && !s->started) s->duration += std::max(0.0f, seconds);
    return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
    SequenceCore* s = AsSequence(Resolve());
    if (!s || s->started) return *this;
    seconds = std::max(0.0f, seconds);
    // The whole content shifts: children at 0 and 1 in a 2 s sequence move to 0.5 and 1.5 in 2.5 s
    // after an interval of 0.5. lastStart shifts too, so that a later Join still meets its tween.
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
        // A killed child can still be in the list with its flag set, so it is passed over.
        if (ch.core->killed) continue;
        TweenInfo info;
        info.kind = ch.core->kind;
        info.start = ch.start;
        info.duration = ch.core->duration;
        info.ease = ch.core->ease;
        // Info fills in what depends on the kind, such as the end value or the path points.
        ch.core->Info(info);
        out.push_back(std::move(info));
    }
    return out;
}

Sequence Tweens::NewSequence() {
    auto* s = M().Create<SequenceCore>(TweenKind::Sequence);
    return Sequence(s->slot, s->generation);
}

}  // namespace engine
