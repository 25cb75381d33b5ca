// ShowFPS: a small immediate-mode frame-rate box. Each frame counts the frame and adds the scaled
// frame time; past updateInterval the rate is frames / passed and both start again. Each
// immediate-mode pass draws "FPS:{0:f2}" in a box at `rect` (red at 40 frames a second or less,
// white above; the drawing colour is put back after it) in the skin's box style at font size 35,
// then three boxes with the graphics interface, vendor and device names. Not script-facing.
// Main thread only. Does not: smooth the rate beyond its interval.
#pragma once

#include <optional>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/GUI.h"

namespace angler {

class ShowFPS final : public engine::Component, public engine::GUIReceiver {
public:
    float updateInterval = 0.5f;
    int frames = 0;
    float passed = 0;
    float currFPS = 0;
    engine::Rect rect{0, 180, 250, 50};
    std::optional<engine::GUIStyle> style;

    void Update() override;
    void OnGUI() override;
};

}  // namespace angler
