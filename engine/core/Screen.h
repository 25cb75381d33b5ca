// Screen and Input: the size in pixels of the headless player's screen (1920 x 1080 windowed until
// set), read by the parts that lay things out against it, with its full-screen flag and the
// monitor's resolution (1920 x 1080), and the keyboard's key state, as the host (the player program
// or a test) sets them. A resolution request (SetResolution) takes effect at once (sizes below 1
// are taken as 1) and is recorded, so callers and tests can read both what was asked and what the
// screen now is. A key goes down through Input::SetKey; GetKeyDown is true only in the frame in
// which it went down (the next frame when set between frames).
// Main thread only. Does not: open a window, report a DPI or orientation changes, read a real
// keyboard, or scale anything to the size.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

enum class FullScreenMode { ExclusiveFullScreen = 0, FullScreenWindow = 1, MaximizedWindow = 2, Windowed = 3 };

struct Resolution {
    int width = 0;
    int height = 0;
    bool operator==(const Resolution&) const = default;
};

class Screen {
public:
    static int width();
    static int height();
    static bool fullScreen();
    static void SetFullScreen(bool fullScreen);
    // The monitor's resolution (what the window can grow to).
    static Resolution currentResolution();
    static void SetCurrentResolution(Resolution monitor);

    struct Request {
        int width;
        int height;
        FullScreenMode mode;
        bool operator==(const Request&) const = default;
    };
    // Keeps the current full-screen flag.
    static void SetResolution(int width, int height);
    static void SetResolution(int width, int height, bool fullScreen);
    static void SetResolution(int width, int height, FullScreenMode mode);
    static const std::vector<Request>& requests();

    // Back to 1920 x 1080 windowed on a 1920 x 1080 monitor, no requests (tests).
    static void Reset();
};

enum class KeyCode : int32_t {
    None = 0,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Q = 113,
    T = 116,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
    LeftShift = 304,
    LeftControl = 306,
};

class Input {
public:
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static void SetKey(KeyCode key, bool down);
    static void Reset();
};

}  // namespace engine
