// Tween library: tweens and sequences over transforms and plain values, stepped once per frame by
// the player loop in its tween phase (after Update and the frame routines, before LateUpdate; see
// engine/core/Player.h), or by hand through Tweens::Update.
//
// Handles. `Tween` and `Sequence` are small value handles (a slot and a generation into the tween
// table), never pointers: a killed tween reads as inactive and every call on it does nothing, even
// when its storage has been recycled for a new tween. Recyclable tweens only reuse storage.
//
// Timing. A root tween advances by deltaTime * Tweens::timeScale * its own time scale (a negative
// product counts as 0: tweens run backwards only by Goto). Its delay is consumed first. New tweens
// play by themselves (SetDefaultAutoPlay) from the first update after their creation. A tween that
// reaches its end completes (OnComplete) and, with auto-kill on (the default), is then killed.
// Nested tweens (inside a sequence) follow the sequence's time only: their own play state and time
// scale are ignored once added, their delay moves their start, and they cannot be played, sought
// or killed alone (refused with an error).
//
// Callbacks. OnPlay runs in the update in which the tween starts to play after its delay, before
// it advances, and again after each Pause/Play. OnComplete runs when the end is reached (by update,
// Goto or Kill(true)). OnKill runs when the tween is killed (not by Clear or by the safe mode).
// OnWaypointChange(i) of a path tween runs for every waypoint reached, in order, waypoint 0 at the
// start, also for waypoints passed by a forward Goto; a backward Goto re-arms the waypoints after
// the new position without calling anything. Callbacks may kill or seek any tween, their own
// included: a seek issued from inside a tween's own step is applied when that step unwinds, and the
// rest of the interrupted step is skipped.
//
// Sequences. Append places a tween after the current end, Join at the start of the tween added
// last, Insert at a given time; AppendInterval/PrependInterval add empty time. Children start the
// first time the sequence's time reaches them (a rotation or move captures its start value then)
// and are rendered in insertion order going forward, in reverse order going back. Tweens can only
// be added before the sequence has started.
//
// Safe mode (on by default). The first line of defence is the owner killing its tweens; as a second
// line, each update drops, without callbacks, a root tween whose target object has been destroyed,
// and a nested tween whose animated transform has been destroyed is dropped from its sequence.
//
// Eases: see engine/tween/Ease.h (default OutQuad; path tweens and shakes Linear). Curve: see
// engine/tween/CatmullRomPath.h (end-point rule, resolution, exact waypoints).
//
// Snapping (moves): every written component is rounded to the nearest whole number.
// Blendable tweens (BlendableLocalMoveBy, BlendableLocalRotateBy) write only the change of their own
// progress since their last step, on top of whatever the transform holds, so several of them (and
// anything else moving the transform) add up.
// Shakes: ShakeScale and ShakeRotation move the local scale or rotation through
// max(2, round(vibrato * duration)) equal steps of random offsets and end exactly where they began.
// Each offset is a direction times `strength` (per axis), shrinking linearly to nothing when
// fadeOut is on; each new direction turns the last one by 180 degrees plus a random angle within
// +-randomness, about a random axis (Full) or about the z axis (Harmonic). Directions come from the
// library's own random stream (SetRandomSeed; a fresh process and ResetSettings start at seed 1), so
// a seeded run repeats exactly. The offsets are drawn when the shake starts.
//
// Not here: loops, yoyo, punch, speed-based durations, unscaled-time updates.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"

namespace engine {

class Object;
class Transform;
class Player;

enum class TweenKind : uint8_t {
    Sequence,
    LocalPath,
    LocalRotate,
    Move,
    LocalMove,
    Scale,
    Float,
    Vector,
    Rotate,
    ShakeScale,
    ShakeRotation,
    BlendableLocalMove,
    BlendableLocalRotate,
};

// How a path tween turns its target when look-at is on. Full3D points the target's z axis at the
// look-ahead point with the parent's y axis as up. TopDown2D turns the target about its z axis
// only (Euler (0, 0, a)), so that its x axis points along the path's direction in the x-y plane.
enum class PathMode : uint8_t { Full3D, TopDown2D };

// The values are the rotate modes scripts pass (0..3).
// Fast: from the start rotation to Euler(angles) by the shortest arc. FastBeyond360: the Euler
// angles themselves run from the start's to the given ones, so (0, 720, 0) turns twice.
// WorldAxisAdd: the angles are added about the outer axes (the parent's for a local rotation, the
// world's for a world rotation), growing with progress e: rotation = Euler(angles * e) * start.
// LocalAxisAdd: added about the object's own axes: rotation = start * Euler(angles * e).
enum class RotateMode : uint8_t { Fast = 0, FastBeyond360 = 1, WorldAxisAdd = 2, LocalAxisAdd = 3 };

enum class ShakeRandomness : uint8_t { Full, Harmonic };

enum class TweenLogBehaviour : uint8_t { ErrorsOnly, Default, Verbose };

const char* ToString(TweenKind kind);

namespace tween_detail {
class Core;
}

// One child of a sequence, for inspection (tests, tools).
struct TweenInfo {
    TweenKind kind = TweenKind::Float;
    float start = 0.0f;  // position inside the sequence
    float duration = 0.0f;
    Ease ease = Ease::Unset;
    RotateMode rotateMode = RotateMode::Fast;
    Vector3 value;  // end value or added angles; zero for the other kinds
    Ref<Object> target;
    std::vector<Vector3> points;  // path tweens: the points given
    PathMode pathMode = PathMode::Full3D;  // path tweens
    float lookAhead = 0.0f;                // path tweens: 0 when look-at is off
    int resolution = 0;                    // path tweens
};

class Tween {
public:
    Tween() = default;

    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }
    TweenKind Kind() const;
    bool IsNested() const;
    bool IsPlaying() const;
    bool IsComplete() const;
    float Position() const;  // 0 .. Duration, delay not included
    float Duration() const;
    float TimeScale() const;
    float Delay() const;
    bool IsRecyclable() const;
    Ref<Object> Target() const;
    int Id() const;

    Tween& Play();
    Tween& Pause();
    // Seeks to `position` (clamped to the tween) at once; reaching the end completes. Keeps the play
    // state unless `andPlay`. What remains of the delay is skipped.
    Tween& Goto(float position, bool andPlay = false);
    // With `complete`, seeks to the end first (OnComplete runs); then OnKill.
    void Kill(bool complete = false);

    Tween& SetTimeScale(float scale);
    Tween& SetDelay(float seconds);
    Tween& SetEase(Ease ease);
    Tween& SetAutoKill(bool autoKill);
    Tween& SetRecyclable(bool recyclable);
    Tween& SetTarget(Ref<Object> target);
    Tween& SetId(int id);

    Tween& OnPlay(std::function<void()> callback);
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnKill(std::function<void()> callback);

    // Path tweens only (ignored on the others).
    Tween& OnWaypointChange(std::function<void(int)> callback);
    Tween& SetLookAt(float lookAhead);  // look at the point `lookAhead` (fraction of the path) ahead
    Tween& GotoWaypoint(int index, bool andPlay = false);  // root path tweens; starts the tween
    int WaypointCount() const;  // once started: the start point counts when it was added

    bool operator==(const Tween& other) const { return slot_ == other.slot_ && generation_ == other.generation_; }

protected:
    friend class Tweens;
    friend class Sequence;
    Tween(uint32_t slot, uint32_t generation) : slot_(slot), generation_(generation) {}
    tween_detail::Core* Resolve() const;

    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

class Sequence : public Tween {
public:
    Sequence() = default;

    // Each takes an active root tween that has not started; anything else (a nested, started or
    // dead tween, the sequence itself, or a sequence that has started) is refused with an error.
    Sequence& Append(const Tween& tween);
    Sequence& Join(const Tween& tween);
    Sequence& Insert(float at, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);

    std::vector<TweenInfo> Children() const;

private:
    friend class Tweens;
    Sequence(uint32_t slot, uint32_t generation) : Tween(slot, generation) {}
};

// The library's entry points. Main thread only.
class Tweens {
public:
    static float timeScale;  // global factor on every root tween's time

    static Sequence NewSequence();
    // Catmull-Rom path through `points` in the transform's local space at constant speed, Linear
    // ease. The path starts at the transform's local position when the tween starts: when that
    // equals points[0] the path is exactly `points` and waypoint i is points[i]; otherwise the
    // start is put in front as waypoint 0.
    static Tween LocalPath(Ref<Transform> transform, std::span<const Vector3> points, float duration,
                           PathMode mode = PathMode::Full3D, int resolution = 10);
    static Tween LocalRotate(Ref<Transform> transform, Vector3 euler, float duration,
                             RotateMode mode = RotateMode::Fast);
    // The world rotation (the modes as for LocalRotate, with world axes for WorldAxisAdd).
    static Tween Rotate(Ref<Transform> transform, Vector3 euler, float duration, RotateMode mode = RotateMode::Fast);
    static Tween Move(Ref<Transform> transform, Vector3 to, float duration, bool snapping = false);
    static Tween LocalMove(Ref<Transform> transform, Vector3 to, float duration, bool snapping = false);
    static Tween Scale(Ref<Transform> transform, Vector3 to, float duration);
    static Tween ShakeScale(Ref<Transform> transform, float duration, Vector3 strength, int vibrato = 10,
                            float randomness = 90, bool fadeOut = true,
                            ShakeRandomness randomnessMode = ShakeRandomness::Full);
    static Tween ShakeRotation(Ref<Transform> transform, float duration, Vector3 strength, int vibrato = 10,
                               float randomness = 90, bool fadeOut = true,
                               ShakeRandomness randomnessMode = ShakeRandomness::Full);
    static Tween BlendableLocalMoveBy(Ref<Transform> transform, Vector3 by, float duration, bool snapping = false);
    static Tween BlendableLocalRotateBy(Ref<Transform> transform, Vector3 euler, float duration,
                                        RotateMode mode = RotateMode::Fast);
    // The library's random stream (shakes).
    static void SetRandomSeed(uint32_t seed);
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
    static Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to,
                    float duration);

    // Kills the root tweens whose target is `target` (nested tweens go with their sequence).
    static int Kill(const Ref<Object>& target, bool complete = false);
    static int KillAll(bool complete = false);
    // Kills everything without callbacks and drops the recycled storage; settings stay.
    static void Clear();

    static void Update(float deltaTime);
    // Runs Update(Time::deltaTime()) in the player's tween phase (FramePhase::AfterUpdate) from now
    // on. Once per player: a Player::Reset drops the hook, so attach again after it.
    static void AttachTo(Player& player);

    // Room for this many tweeners and sequences; beyond it the tables grow (with a warning).
    static void SetTweensCapacity(int tweeners, int sequences);
    static int TweenersCapacity();
    static int SequencesCapacity();
    static void SetLogBehaviour(TweenLogBehaviour behaviour);
    static TweenLogBehaviour LogBehaviour();
    static void SetSafeMode(bool on);
    static void SetDefaultAutoPlay(bool on);
    static void SetDefaultRecyclable(bool on);
    static void SetDefaultEase(Ease ease);
    // Back to the settings of a fresh process (tests); also Clear.
    static void ResetSettings();

    // Counts, for tests and diagnostics.
    static int ActiveTweeners();  // root and nested
    static int ActiveSequences();
    static int PooledTweens();         // recycled storage waiting for reuse
    static int DroppedBySafeMode();    // since the last Clear
    // Active tweens (nested included) whose target or animated object has been destroyed.
    static int TweensOnDestroyedObjects();
    // Active root tweens with this target.
    static int TweensOf(const Ref<Object>& target);
};

}  // namespace engine
