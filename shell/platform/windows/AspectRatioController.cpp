// AspectRatioController: window procedure, sizing clamp, full-screen state machine, close hook.
#include "shell/platform/windows/AspectRatioController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "foundation/util/QString.h"
#include "shell/ShellLog.h"
#include "shell/platform/windows/WindowsUtils.h"

namespace angler {

AspectRatioController::ResolutionChanged AspectRatioController::ResolutionChangedEvent;
AspectRatioController::Action AspectRatioController::InterceptCloseAction;
std::string AspectRatioController::InterceptCloseScene = "Launcher";
bool AspectRatioController::_isRealCloseWin = false;
bool AspectRatioController::_allowFullscreen = true;
bool AspectRatioController::_gamefullScreen = false;
int32_t AspectRatioController::minWidthPixel = 375;
int32_t AspectRatioController::minHeightPixel = 187;
int32_t AspectRatioController::maxWidthPixel = 1920;
int32_t AspectRatioController::maxHeightPixel = 1080;
float AspectRatioController::aspect = 2.0f;
int32_t AspectRatioController::setWidth = -1;
int32_t AspectRatioController::setHeight = -1;
AspectRatioController::HWND AspectRatioController::gameHWnd = nullptr;
intptr_t AspectRatioController::oldWndProcPtr = 0;
intptr_t AspectRatioController::newWndProcPtr = 0;

namespace {

// Nearest integer, halves to the even neighbour (the default rounding mode).
int32_t RoundEven(float v) { return static_cast<int32_t>(std::nearbyint(v)); }

std::string Handle(const void* h) { return std::to_string(reinterpret_cast<intptr_t>(h)); }

}  // namespace

void AspectRatioController::Init(HWND window) {
    if (!quitHookId_) {
        quitHookId_ = engine::Application::AddWantsToQuit([self = engine::Ref<AspectRatioController>(this)] {
            AspectRatioController* c = self.get();
            return c ? c->ApplicationWantsToQuit() : true;
        });
    }
    SetAspectRatio(aspectRatioWidth, aspectRatioHeight, true);
    wasFullscreenLastFrame = engine::Screen::fullScreen();
    gameHWnd = window;
    InitWindowProc();
    started = true;
}

void AspectRatioController::SetAspectRatio(float width, float height, bool apply) {
    aspectRatioWidth = width;
    aspectRatioHeight = height;
    aspect = width / height;
    if (apply) {
        engine::Screen::SetResolution(engine::Screen::width(),
                                      RoundEven(static_cast<float>(engine::Screen::width()) / aspect),
                                      engine::Screen::fullScreen());
    }
}

void AspectRatioController::InitWindowProc() {
    // The procedure is a plain function over the class-wide state, so its address stays valid
    // whatever becomes of this component.
    newWndProcPtr = reinterpret_cast<intptr_t>(&AspectRatioController::WndProc);
    oldWndProcPtr = WinNativeAPI::SetWindowLong(gameHWnd, GWLP_WNDPROC, newWndProcPtr);
    shell_log::Info("[Win] 替换窗口过程 started:" + std::string(started ? "True" : "False") + " hwnd:" +
                    Handle(gameHWnd) + " new:" + std::to_string(newWndProcPtr) + " old:" +
                    std::to_string(oldWndProcPtr));
}

WinNativeAPI::LRESULT AspectRatioController::WndProc(HWND window, uint32_t message, WinNativeAPI::WPARAM wParam,
                                                     WinNativeAPI::LPARAM lParam) {
    if (message == WinNativeAPI::WM_KEYUP) {
        const auto key = static_cast<int32_t>(wParam);
        if (key == WinNativeAPI::VK_LEFT || key == WinNativeAPI::VK_RIGHT) return 0;
        if (key == WinNativeAPI::VK_UP) {
            if (_allowFullscreen && _gamefullScreen) return 0;
            _allowFullscreen = true;
            _gamefullScreen = true;
        }
    } else if (message == WinNativeAPI::WM_SYSCOMMAND) {
        if (wParam == WinNativeAPI::SC_RESTORE) {
            _allowFullscreen = false;
            _gamefullScreen = false;
        } else if (wParam == WinNativeAPI::SC_MAXIMIZE) {
            _allowFullscreen = true;
            _gamefullScreen = true;
        }
    } else if (message == WinNativeAPI::WM_SIZING) {
        CalcWindowResolution(message, wParam, lParam);
    }
    // No replaced procedure to pass on to (never installed): the default one answers.
    if (!oldWndProcPtr) return engine::win32::DefWindowProcW(window, message, wParam, lParam);
    return WinNativeAPI::CallWindowProc(oldWndProcPtr, window, message, wParam, lParam);
}

void AspectRatioController::CalcWindowResolution(uint32_t, WinNativeAPI::WPARAM wParam, WinNativeAPI::LPARAM lParam) {
    auto* proposed = reinterpret_cast<engine::win32::RECT*>(lParam);
    if (!proposed) return;
    int32_t L = proposed->left, T = proposed->top, R = proposed->right, B = proposed->bottom;
    WinNativeAPI::RECT window, client;
    WinNativeAPI::GetWindowRect(gameHWnd, window);
    WinNativeAPI::GetClientRect(gameHWnd, client);
    const int32_t borderW = (window.Right - window.Left) - (client.Right - client.Left);
    const int32_t borderH = (window.Bottom - window.Top) - (client.Bottom - client.Top);
    R -= borderW;
    B -= borderH;
    auto clampW = [](int32_t v) { return std::clamp(v, minWidthPixel, maxWidthPixel); };
    auto clampH = [](int32_t v) { return std::clamp(v, minHeightPixel, maxHeightPixel); };
    // The dragged side, clamped; the other side derived from it. When the derived side is out of
    // its bounds it is clamped and the dragged side derived back from it, so both stay inside.
    auto fromWidth = [&](int32_t& w, int32_t& h) {
        w = clampW(w);
        h = RoundEven(static_cast<float>(w) / aspect);
        if (h != clampH(h)) {
            h = clampH(h);
            w = clampW(RoundEven(static_cast<float>(h) * aspect));
        }
    };
    auto fromHeight = [&](int32_t& w, int32_t& h) {
        h = clampH(h);
        w = RoundEven(static_cast<float>(h) * aspect);
        if (w != clampW(w)) {
            w = clampW(w);
            h = clampH(RoundEven(static_cast<float>(w) / aspect));
        }
    };
    int32_t w = R - L, h = B - T;
    switch (static_cast<int32_t>(wParam)) {
        case WinNativeAPI::WMSZ_LEFT:
        case WinNativeAPI::WMSZ_BOTTOMLEFT:
            fromWidth(w, h);
            L = R - w;
            B = T + h;
            break;
        case WinNativeAPI::WMSZ_RIGHT:
        case WinNativeAPI::WMSZ_BOTTOMRIGHT:
            fromWidth(w, h);
            R = L + w;
            B = T + h;
            break;
        case WinNativeAPI::WMSZ_TOP:
            fromHeight(w, h);
            T = B - h;
            R = L + w;
            break;
        case WinNativeAPI::WMSZ_TOPLEFT:
            fromWidth(w, h);
            L = R - w;
            T = B - h;
            break;
        case WinNativeAPI::WMSZ_TOPRIGHT:
            fromWidth(w, h);
            R = L + w;
            T = B - h;
            break;
        case WinNativeAPI::WMSZ_BOTTOM:
            fromHeight(w, h);
            B = T + h;
            R = L + w;
            break;
        default:
            break;
    }
    setWidth = R - L;
    setHeight = B - T;
    if (ResolutionChangedEvent) ResolutionChangedEvent(setWidth, setHeight, engine::Screen::fullScreen());
    *proposed = {L, T, R + borderW, B + borderH};
}

void AspectRatioController::Update() {
    const bool fs = _gamefullScreen;
    if (fs && !_allowFullscreen) _gamefullScreen = false;
    if (fs) {
        if (!wasFullscreenLastFrame) {
            setWidth = engine::Screen::width();
            setHeight = engine::Screen::height();
            int32_t width = pixelWidthOfCurrentScreen;
            int32_t height = pixelHeightOfCurrentScreen;
            if (aspect < static_cast<float>(width) / static_cast<float>(height)) {
                width = RoundEven(aspect * static_cast<float>(height));
            } else {
                height = RoundEven(static_cast<float>(width) / aspect);
            }
            engine::Screen::SetResolution(width, height, false);
            if (ResolutionChangedEvent) ResolutionChangedEvent(width, height, true);
        }
        wasFullscreenLastFrame = true;
        if (engine::Input::GetKey(engine::KeyCode::Q)) _allowFullscreen = false;
        return;
    }
    if (wasFullscreenLastFrame) {
        engine::Screen::SetResolution(setWidth, setHeight, false);
        if (ResolutionChangedEvent) ResolutionChangedEvent(setWidth, setHeight, false);
    } else if (setWidth == -1 || setHeight == -1 ||
               (engine::Screen::width() == setWidth && engine::Screen::height() == setHeight)) {
        const engine::Resolution monitor = engine::Screen::currentResolution();
        pixelWidthOfCurrentScreen = monitor.width;
        pixelHeightOfCurrentScreen = monitor.height;
    } else {
        setHeight = engine::Screen::height();
        setWidth = RoundEven(aspect * static_cast<float>(setHeight));
        engine::Screen::SetResolution(setWidth, setHeight, false);
        if (ResolutionChangedEvent) ResolutionChangedEvent(setWidth, setHeight, false);
    }
    wasFullscreenLastFrame = false;
}

bool AspectRatioController::ApplicationWantsToQuit() {
    if (_isRealCloseWin) {
        shell_log::Info("[Win] 关闭");
        return true;
    }
    if (!started) {
        _isRealCloseWin = false;
        return false;
    }
    const std::string scene = engine::SceneManager::GetActiveScene().name();
    shell_log::Info("[Win] 当前场景-->" + scene + "--->" + InterceptCloseScene);
    if (scene == InterceptCloseScene) {
        if (WindowsUtils::QuitStarted) {
            shell_log::Info("[Win] 退出中");
            _isRealCloseWin = true;
            WindowsUtils::ApplicationQuitHandler();
            return true;
        }
        StartCoroutine(DelayedQuit());
        return false;
    }
    shell_log::Info("[Win] 确认拦截");
    _isRealCloseWin = false;
    if (InterceptCloseAction) InterceptCloseAction();
    WindowsUtils::QuitStarted = false;
    return false;
}

engine::Routine AspectRatioController::DelayedQuit() {
    _isRealCloseWin = false;
    shell_log::Info("[Win] 还原窗口过程 old:" + std::to_string(oldWndProcPtr) + " hwnd:" + Handle(gameHWnd));
    WinNativeAPI::SetWindowLong(gameHWnd, GWLP_WNDPROC, oldWndProcPtr);
    co_await engine::WaitForSeconds{0.01f};
    WindowsUtils::QuitStarted = true;
    _isRealCloseWin = true;
    WindowsUtils::CloseWindow();
}

void AspectRatioController::ResetData() {
    ResolutionChangedEvent = nullptr;
    InterceptCloseAction = nullptr;
    InterceptCloseScene = "Launcher";
}

void AspectRatioController::OnDestroy() {
    if (quitHookId_) engine::Application::RemoveWantsToQuit(quitHookId_);
    quitHookId_ = 0;
}

void AspectRatioController::ResetStatics() {
    ResetData();
    _isRealCloseWin = false;
    _allowFullscreen = true;
    _gamefullScreen = false;
    minWidthPixel = 375;
    minHeightPixel = 187;
    maxWidthPixel = 1920;
    maxHeightPixel = 1080;
    aspect = 2.0f;
    setWidth = -1;
    setHeight = -1;
    gameHWnd = nullptr;
    oldWndProcPtr = 0;
    newWndProcPtr = 0;
}

}  // namespace angler
