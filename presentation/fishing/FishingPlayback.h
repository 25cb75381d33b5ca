// FishingPlayback: the path tool's preview of one path on a copy of a fish template, with the swim
// player's motion rules (FishingRuntime): a Catmull-Rom path tween at constant speed through the
// waypoints as the screen shows them, rotation steps of the visible fish, per-waypoint velocities
// and stays on the sequence's time scale. Go evens the path out on a FishingPanel child first (the
// Durations of the previewed path are changed in place), so the preview shows what the evened-out
// path will look like in the game. With `tick` set, Play re-builds the path and re-seeks it one
// second further every second (through a repeating call of "Tick" by name), which checks that a
// fish joined late sits where it belongs.
// Log lines (the engine log, as the tool's console): "TICK:第{0}秒,鱼线位置, ..." per seek,
// "OnWaypointChange:   {0}" per waypoint, "IsPlaying:{0}, {1}" per waypoint while playing,
// "onPlay!!" and "结束:{0}ms!!".
// Main thread only. Does not: read or write files, or raise the swim player's script events.
#pragma once

#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "foundation/timer/Timer.h"
#include "presentation/fishing/FishingData.h"
#include "presentation/fishing/FishingPanel.h"

namespace angler {

class FishingPlayback : public engine::Component {
public:
    FishingPlayback();

    engine::Sequence fishEvent;
    std::shared_ptr<TimerHandle> fishTimer;
    FishingDatasPtr fishingDatas;
    engine::Ref<FishingPanel> fishingPanel;
    std::vector<engine::Vector3> lstPath;
    engine::Ref<engine::Transform> Fish;
    engine::Ref<engine::Transform> FishView;
    bool isLockRotation = false;
    bool xReverse = false;
    bool yReverse = false;
    bool tick = false;
    bool isPlaying = false;
    int32_t wayIndex = 0;
    std::string isAutoFixMovDir;
    bool is3D = false;
    float staySpeed = std::numeric_limits<float>::lowest();  // the lowest float: no stay
    static constexpr double TOLERANCE = 0.001;
    float dur = 0.0f;

    struct FishParts {
        engine::Ref<engine::Transform> fish;
        engine::Ref<engine::Transform> view;  // the child "FishView" (null when missing)
        engine::Ref<engine::Animator> animator;  // the first on the fish or below it
    };
    struct Seek {
        int32_t index = 0;
        float position = 0.0f;
        float velocity = 0.0f;
    };

    // Keeps the path, copies `fish` below this object (hidden), keeps the settings and starts Go.
    // `is3D` is not used: the path's own Is3D decides.
    void InitData(const FishingDatasPtr& data, const engine::Ref<engine::GameObject>& fish, bool xReverse,
                  bool yReverse, bool isLockRotation, bool tick, const std::string& isAutoFixMovDir = {},
                  bool is3D = false);
    FishParts GetFish() const;
    // Builds the sequence and seeks it to `time` seconds (paused at the start for time 0).
    void AddFishLine(float time);
    // The swim player's seek; inside a stay it also starts the timer for the rest of it.
    Seek CalPosition(float duration);
    // Applies waypoint `index` to the view (scale) and animator (a cross-fade over 0.2 of the
    // current state's length to a waypoint's other animation), and starts its stay while playing.
    void OnWaypointChange(int index, const engine::Ref<engine::Transform>& view,
                          const engine::Ref<engine::Animator>& animator);
    void Play();
    void Tick();

    void OnDestroy() override;

private:
    engine::Routine Go();
    void CancelStay();
    void KillAll();
    std::optional<std::chrono::steady_clock::time_point> watch_;
};

}  // namespace angler
