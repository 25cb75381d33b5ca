// Screen: the size in pixels of the headless player's screen (1920 x 1080 until set), read by the
// parts that lay things out against it.
// Main thread only. Does not: report a window, a DPI or orientation changes.
#pragma once

namespace engine {

class Screen {
public:
    static int width();
    static int height();
    // Sizes below 1 are taken as 1.
    static void SetResolution(int width, int height);
    static void Reset();  // back to 1920 x 1080 (tests)
};

}  // namespace engine
