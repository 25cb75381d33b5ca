// LifeBar: the fight bar of a catch. A run plays one preset of turns: each turn fills the bar to a
// first target, marks where it stood with fading segment images ("clots"), then moves it to a
// second target, with a random jitter of up to shakeMagnitude every shakeInterval seconds; the run
// ends with a final rise to full (a win) or a drain to empty (a loss), then calls OnLifeBarEnd.
// Every step is a frame routine of the component; StartLifeBar stops a run in progress and starts
// afresh from the current fill. Jitter draws from engine::Random.
//
// Segments: for a fill f, n = 0 when f is 0, else the nearest whole number to clotsAmount x f (f
// clamped to 0..1, halves to the even number); segments below n show (alpha 1), the others hide.
// A fade takes the shown segments away one per frame, the highest first.
// Presets: an index at or beyond the list's length logs "ERROR: upDown.Length: ..." on the engine
// console and uses preset 0. A list with no preset 0 (empty) or a negative index has nothing to
// play: that is logged as a warning and the run ends at once with OnLifeBarEnd
// (GetLifeTotalTime answers 0).
// Main thread only (engine callbacks and routines). Does not: own the images, or draw.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class Image;
}

namespace angler {

// One preset: its turns, each (first target, second target, seconds to the first, seconds to the
// second).
struct upDownValue {
    std::vector<engine::Vector4> upDowns;
};

class LifeBar : public engine::Component {
public:
    std::function<void()> OnLifeBarEnd;
    engine::Ref<engine::Image> bar;
    engine::Ref<engine::Transform> clotsRoot;
    std::vector<engine::Ref<engine::Image>> clots;
    int clotsAmount = 0;
    engine::Ref<engine::Transform> fxEffct;  // spelled so: the scripts use this name
    float fadeDuration = 0.001f;
    float shakeInterval = 0.1f;
    float shakeMagnitude = 0.1f;
    engine::Vector2 lastTurnDuration;  // x: final rise of a win, y: final drain of a loss
    std::vector<upDownValue> upDown;
    bool isVictory = false;
    bool debugOn = false;
    int upDownIndex = 0;

    void StartLifeBar(bool isWin, int RandomIndex);
    float GetLifeTotalTime(int Index, bool isWin);
    // The segment update for fill f; answers n.
    int UpdateClots(float fill);
    // Whether a run is going (tests).
    bool running() const { return run_.running(); }

    void OnEnable() override;

private:
    // The preset for `index`, or -1 when there is none to play (logged).
    int ChoosePreset(int index, const char* label);
    float Fill() const;
    void SetFill(float f);
    engine::Routine Run(int index);
    engine::Routine Turn(engine::Vector4 turn);
    engine::Routine FinalTurn(bool isWin);
    engine::Routine FillTo(float target, float duration);
    engine::Routine Fade(int n);

    engine::Coroutine run_;
};

}  // namespace angler
