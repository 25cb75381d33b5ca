// FishingRuntime: the scene component that swims one fish along an authored path, and the
// process-wide path cache it reads (DictFishingDatas, filled by Warmup, emptied by Clear).
//
// A fish is a root object with a child "FishView" that carries the visible fish. Create clones a
// cached path, adjusts it (offset, mirroring, screen aspect) and builds one tween sequence: a local
// Catmull-Rom path tween of the root through the waypoints at constant speed, plus world-axis-add
// rotation steps of "FishView" inserted at the waypoint times. Per-waypoint velocities and stays
// act on the sequence's time scale, from the path tween's waypoint callback and from stay timers on
// the root's Timer. Scripts receive "OnPlay", "OnComplete", "OnScale", "OnAnim", "OnStayEnter",
// "OnStayExit" and "OnDestroy" through string-keyed callbacks.
//
// Sound behaviour beyond the authored rules:
//  - a new player is not paused, so its first Pause keeps the running time scale for Resume;
//  - a second Create on the same root kills the first sequence (and its stay timer);
//  - destroying the component kills its sequence and the tweens of the root and of "FishView";
//  - a waypoint whose Velocity is 0 or less is warned about at Create and never stays (the fish
//    does not move on from it, since its time scale is 0 or less);
//  - Warmup logs and skips a path text that does not parse, and always unloads and releases.
// The calls that need a sequence (SetDuration, Pause, Resume, SetSpeed) do nothing without one
// (SetSpeed still stores the speed). "OnPlay" is raised from a frame routine one frame after the
// sequence starts playing, never inside the tween update. A piece of autoFix that is not a number
// makes the whole fix empty (warned).
//
// Host wiring: the tween library must be attached to the player (Tweens::AttachTo); Warmup reads
// through FishPathSource (the default knows no bundle: the resource layer installs its loader, or
// FishPathFileSource reads the bundle file directly); the screen size comes from
// SetScreenSizeSource. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "foundation/timer/Timer.h"
#include "presentation/fishing/FishingData.h"

namespace angler {

// Where the seek of SetDuration lands.
struct LineWayPoint {
    int32_t index = 0;      // waypoint whose stay or segment holds the seek time
    float wait = 0.0f;      // seconds of that waypoint's stay still to wait
    float position = 0.0f;  // time position inside the sequence
    float timeScale = 1.0f; // Velocity of that waypoint
    bool operator==(const LineWayPoint&) const = default;
};

// One text asset of the path bundle.
struct FishPathAsset {
    std::string name;  // asset name, without ".bytes"
    bool isText = true;
    std::string text;
};

// The path bundle as Warmup sees it.
class FishPathSource {
public:
    virtual ~FishPathSource() = default;
    // Every text asset of the bundle in its order; nullopt outside bundle mode; an empty list
    // (after its own warning) when the bundle cannot be loaded.
    virtual std::optional<std::vector<FishPathAsset>> LoadAllAssets(const std::string& bundleName) = 0;
    // Drops the loaded assets from memory.
    virtual void UnloadAssets(const std::string& bundleName) = 0;
    // Releases one use of the bundle (asked in bundle mode only).
    virtual void UnloadBundle(const std::string& bundleName) = 0;
};

class FishingRuntime : public engine::Component {
public:
    using EventCallback = std::function<void(const std::string&)>;
    using PathCache = std::unordered_map<std::string, FishingDatasPtr>;

    // Script-facing settings and state, in declaration order of the path player.
    bool IsNoRecycle = true;  // false: the sequence is handed to the tween library as recyclable
    engine::Sequence FishSeq;
    engine::Ref<engine::Transform> FishView;
    std::shared_ptr<TimerHandle> fishTimer;  // the stay in progress, if any (null once forgotten)
    std::vector<engine::Vector3> vectorArray;
    FishingDatasPtr Datas;
    bool isPaused = false;
    LineWayPoint lineWayPoint;
    bool isPlaying = false;
    float speed = 1.0f;
    float curSegVelocity = 0.0f;
    float lastScale = 1.0f;
    std::map<std::string, EventCallback> Event;

    // ---- the path cache (keys: asset name + ".bytes") ----
    static PathCache& DictFishingDatas();
    static void Warmup();
    static void Clear();
    // The bundle behind Warmup. The default answers like a loader without the bundle.
    static void SetPathSource(std::shared_ptr<FishPathSource> source);
    static FishPathSource& PathSource();
    // EnvHelper::GameName(), or "wlt" when it is empty, followed by "/res/fish_curve.bundle".
    static std::string PathBundleName();
    // Screen size in pixels for the aspect factor (default 1920 x 1080 until the host sets one).
    static void SetScreenSizeSource(std::function<engine::Vector2()> source);
    static engine::Vector2 ScreenSize();

    // ---- the player ----
    static engine::Ref<FishingRuntime> Create(const engine::Ref<engine::GameObject>& root, const std::string& fileName,
                                              bool isLockRotation = false,
                                              std::optional<engine::Vector3> offset = std::nullopt,
                                              bool xReverse = false, bool yReverse = false,
                                              const std::string& autoFix = {});
    void SetDuration(float duration);
    void Pause();
    void Resume();
    void SetSpeed(float speedVal);
    void Kill();
    void RegisterEvent(const std::string& tag, EventCallback action);
    void UnRegisterEvent(const std::string& tag);

    // ---- internal steps, public for tests and tools ----
    void DoEvent(const std::string& tag, const std::string& param = {});
    void OnPlay();
    void CalWayPoint(float duration);
    void OnWaypointChange(int index);
    // Splits on "," and reads each piece as a decimal number; empty text: no values. A piece that
    // is not a number makes the whole text give no values (warned).
    static std::vector<float> ConvertStringToFloat(const std::string& text);
    // Create's rotation steps of the visible fish, shared with the path tool's preview: places the
    // root at `start` and the view at Rotation[0], applies `autoFix` to the waypoints' rotations in
    // place, and inserts a world-axis-add rotation of `fishView` per segment that turns (always for
    // the first, none with isLockRotation). `atSegment(k, time)`, when given, runs at the start of
    // each segment k with its time position, before the fix.
    static void InsertRotationSteps(engine::Sequence& seq, std::vector<FishingData>& d,
                                    const engine::Ref<engine::Transform>& rootTransform, engine::Vector3 start,
                                    const engine::Ref<engine::Transform>& fishView, bool isLockRotation,
                                    const std::string& autoFix,
                                    const std::function<void(size_t, float)>& atSegment = {});

    void OnDestroy() override;

private:
    bool HasStayTimer() const { return fishTimer != nullptr; }
    void StartStay(float seconds, std::function<void()> onEnd);
    void ForgetStay();
    void KillTweens();

    engine::Ref<engine::Transform> root_;  // kept for kills while the object is being torn down
};

}  // namespace angler
