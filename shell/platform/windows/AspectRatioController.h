// AspectRatioController: the game window's behaviour on the Windows player. It replaces the game
// window's procedure (through WinNativeAPI) and, while the user drags the frame, keeps the client
// area at the aspect ratio (2:1) and inside 375 x 187 ... 1920 x 1080; it runs the game's own
// full-screen mode (the largest 2:1 window that fits the monitor, still a window) from the Up key,
// the maximise and restore commands and Q; and, as the engine's quit-request hook, it lets a close
// request through only in the scene InterceptCloseScene ("Launcher"), quitting there about 0.01 s
// later after the replaced procedure is put back (DelayedQuit), and hands any other close request
// to the scripts (InterceptCloseAction).
//
// Sizing: the dragged side is clamped, the other side derived from the aspect ratio (halves round to
// even), and when the derived side leaves its bounds it is clamped too and the dragged side derived
// again from it, so both sides stay within the bounds and the ratio holds.
// The settings and flags are class-wide (one game window); the window procedure only reads and
// writes them. A controller that is gone leaves its procedure passing every message on, and its
// quit-request hook is removed with it. Main thread only.
// Does not: hook the keyboard, move the window, or put the old procedure back anywhere but
// DelayedQuit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "shell/platform/windows/WinNativeAPI.h"

namespace angler {

class AspectRatioController : public engine::Component {
public:
    using HWND = WinNativeAPI::HWND;
    using ResolutionChanged = std::function<void(int32_t width, int32_t height, bool fullScreen)>;
    using Action = std::function<void()>;

    // Class-wide state, in the order the window procedure and the per-frame handling use it.
    static ResolutionChanged ResolutionChangedEvent;
    static Action InterceptCloseAction;
    static std::string InterceptCloseScene;
    static bool _isRealCloseWin;
    static bool _allowFullscreen;
    static bool _gamefullScreen;
    static int32_t minWidthPixel, minHeightPixel, maxWidthPixel, maxHeightPixel;
    static float aspect;
    static int32_t setWidth, setHeight;
    static constexpr int32_t GWLP_WNDPROC = -4;
    static HWND gameHWnd;
    static intptr_t oldWndProcPtr;
    static intptr_t newWndProcPtr;

    static bool IsRealCloseWin() { return _isRealCloseWin; }
    static bool AllowFullScree() { return _allowFullscreen; }
    static void SetAllowFullScree(bool allow) { _allowFullscreen = allow; }

    float aspectRatioWidth = 2;
    float aspectRatioHeight = 1;
    bool wasFullscreenLastFrame = false;
    bool started = false;
    int32_t pixelHeightOfCurrentScreen = 0;
    int32_t pixelWidthOfCurrentScreen = 0;

    void Init(HWND window);
    void SetAspectRatio(float width, float height, bool apply);
    void InitWindowProc();
    static WinNativeAPI::LRESULT WndProc(HWND window, uint32_t message, WinNativeAPI::WPARAM wParam,
                                         WinNativeAPI::LPARAM lParam);
    // wParam: the dragged edge (WMSZ_*); lParam: the proposed window rectangle (a Win32 RECT*),
    // adjusted in place.
    static void CalcWindowResolution(uint32_t message, WinNativeAPI::WPARAM wParam, WinNativeAPI::LPARAM lParam);
    bool ApplicationWantsToQuit();
    engine::Routine DelayedQuit();
    static void ResetData();

    void Update() override;
    void OnDestroy() override;

    // Class-wide state back to its initial values (tests).
    static void ResetStatics();

private:
    int quitHookId_ = 0;
};

}  // namespace angler
