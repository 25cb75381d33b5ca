/*
 * Measures in Update and draws in OnGUI, with currFPS as the only link, so the box shows the last
 * finished interval and a red 0 until the first one ends.
 */
#include "diagnostics/ShowFPS.h"

#include "engine/core/Device.h"
#include "engine/core/Time.h"
#include "foundation/util/StringUtility.h"

namespace angler {

void ShowFPS::Update() {
    ++frames;
    passed += engine::Time::deltaTime();
    if (passed > updateInterval) {
        // The test is strict: at 0.25 s a frame and an interval of 0.5, the third frame gives 3 /
        // 0.75 = 4.
        currFPS = float(frames) / passed;
        frames = 0;
        passed = 0;
    }
}

void ShowFPS::OnGUI() {
    if (!style) {
        // A copy, so the font size does not reach the shared skin.
        style = engine::GUI::skin().box;
        style->fontSize = 35;
    }
    engine::Color before = engine::GUI::color();
    engine::GUI::SetColor(currFPS <= 40 ? engine::Color{1, 0, 0, 1} : engine::Color::white());
    engine::GUI::Box(rect, StringUtility::Format("FPS:{0:f2}", currFPS), *style);
    engine::GUI::SetColor(before);
    const engine::DeviceState& d = engine::Device::state();
    engine::GUI::Box({0, 0, 200, 50}, d.graphicsDeviceType, *style);
    engine::GUI::Box({0, 60, 200, 50}, d.graphicsDeviceVendor, *style);
    engine::GUI::Box({0, 120, 450, 50}, d.graphicsDeviceName, *style);
}

}  // namespace angler
