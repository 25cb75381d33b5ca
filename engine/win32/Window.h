// Win32 window stand-in: the window manager as far as the Windows desktop host uses it, on a
// headless engine. It keeps a table of windows (class, title, owning process and thread, parent,
// window and client rectangles, styles, show state, a window procedure and a queue of posted
// messages), calls and replaces window procedures (SetWindowLongPtr / SetWindowLong at
// GWLP_WNDPROC, CallWindowProc, SendMessage), enumerates top-level windows, keeps the desktop task
// bar ("Shell_TrayWnd", owned by another process), records every ShellExecute call (nothing is
// started), and resolves the entry points by library and symbol (LoadLibrary / GetProcAddress) so
// callers can resolve on first use as they would on Windows.
//
// The default window procedure (DefWindowProc): WM_CLOSE to a window the engine created
// (CreateEngineWindow) is the player's close request (engine::Application::Quit, which the
// quit-request hook may cancel); WM_CLOSE to any other window destroys it; WM_SYSCOMMAND SC_CLOSE
// sends WM_CLOSE; SC_MAXIMIZE / SC_MINIMIZE / SC_RESTORE change the show state; the rest answers 0.
// Posted messages wait in the window's queue until PumpMessages dispatches them (WM_QUIT is not
// dispatched: it marks the quit as posted). A process kill goes to a replaceable handler (by default
// the process ends) so tests can see it.
//
// Text is UTF-8 in both the narrow and the wide ("W") entry points: the stand-in does not convert
// to UTF-16. In a process with 8-byte pointers SetWindowLong at GWLP_WNDPROC fails with
// ERROR_INVALID_INDEX (1413), as on 64-bit Windows: procedures go through SetWindowLongPtr there.
// Main thread only (window procedures run on the calling thread). Does not: draw, route input,
// track focus beyond the foreground window, or start programs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::win32 {

using HWND = void*;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using BOOL = int32_t;
using WNDPROC = LRESULT (*)(HWND, uint32_t, WPARAM, LPARAM);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const RECT&) const = default;
};

inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr uint32_t WM_SIZING = 0x0214;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_RESTORE = 0xF120;
inline constexpr int32_t SW_HIDE = 0;
inline constexpr int32_t SW_SHOWNORMAL = 1;
inline constexpr int32_t SW_MINIMIZE = 6;
inline constexpr int32_t SW_MAXIMIZE = 3;
inline constexpr int32_t SW_SHOW = 5;
inline constexpr int32_t SW_RESTORE = 9;
inline constexpr int32_t GWLP_WNDPROC = -4;
inline constexpr int32_t GWL_STYLE = -16;
inline constexpr int32_t GWL_EXSTYLE = -20;
inline constexpr uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;
inline constexpr uint32_t WS_POPUP = 0x80000000;
inline constexpr uint32_t ERROR_SUCCESS = 0;
inline constexpr uint32_t ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr uint32_t ERROR_INVALID_INDEX = 1413;

// ---- the Win32 entry points the host calls ----
uint32_t GetCurrentProcessId();
uint32_t GetCurrentThreadId();
uint32_t GetLastError();
void SetLastError(uint32_t error);

int32_t GetClassNameW(HWND window, char* buffer, int32_t capacity);  // length copied, 0 on failure
int32_t GetWindowTextW(HWND window, char* buffer, int32_t capacity);
BOOL SetWindowTextW(HWND window, const char* text);
BOOL EnumWindows(WNDENUMPROC callback, LPARAM value);
BOOL EnumThreadWindows(uint32_t threadId, WNDENUMPROC callback, LPARAM value);
HWND GetParent(HWND window);
uint32_t GetWindowThreadProcessId(HWND window, uint32_t* processId);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
int32_t GetWindowLongW(HWND window, int32_t index);
int32_t SetWindowLongW(HWND window, int32_t index, int32_t value);
intptr_t SetWindowLongPtrW(HWND window, int32_t index, intptr_t value);
intptr_t GetWindowLongPtrW(HWND window, int32_t index);
LRESULT CallWindowProcW(WNDPROC previous, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcW(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageW(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
BOOL ShowWindow(HWND window, int32_t command);
BOOL ShowWindowAsync(HWND window, int32_t command);
HWND FindWindowW(const char* className, const char* windowName);  // null matches any
HWND GetForegroundWindow();
// An HINSTANCE-like answer: above 32 on success, 2 (file not found) for an empty file.
intptr_t ShellExecuteW(HWND window, const char* verb, const char* file, const char* parameters,
                       const char* directory, int32_t showCommand);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

// Library and symbol resolution: "user32", "kernel32", "shell32" (".dll" and case ignored) and the
// symbols above by their Win32 names (narrow names resolve to the same functions). Null, with
// the last error 126 / 127, for an unknown library or symbol.
void* LoadLibraryW(const char* name);
void* GetProcAddress(void* library, const char* symbol);

// ---- the stand-in's own surface (hosts and tests) ----
struct WindowDesc {
    std::string className = "Window";
    std::string title;
    RECT rect{0, 0, 800, 600};  // window rectangle, screen coordinates
    // Frame thickness: client = window minus these on each side.
    int32_t borderLeft = 8, borderTop = 31, borderRight = 8, borderBottom = 8;
    uint32_t style = WS_OVERLAPPEDWINDOW;
    HWND parent = nullptr;
    uint32_t processId = 0;  // 0: the current process
    uint32_t threadId = 0;   // 0: the calling thread
    bool visible = true;
};

class Windows {
public:
    static HWND Create(const WindowDesc& desc);
    // The engine's own game window: WM_CLOSE to it is the player's close request.
    static HWND CreateEngineWindow(const WindowDesc& desc);
    static HWND TaskBar();  // "Shell_TrayWnd"
    static bool IsVisible(HWND window);
    static int32_t ShowState(HWND window);  // the last show command applied
    static void SetWindowRect(HWND window, RECT rect);
    static void SetForeground(HWND window);
    // The first visible top-level window of a process (its "main window"), else null.
    static HWND MainWindowOf(uint32_t processId);
    // Dispatches every posted message (in order) to its window's procedure; returns how many.
    static size_t PumpMessages();
    static size_t PendingMessages(HWND window);

    struct Message {
        HWND window;
        uint32_t message;
        WPARAM wParam;
        LPARAM lParam;
        bool posted;  // PostMessage (else SendMessage)
    };
    static const std::vector<Message>& MessageLog();
    static bool QuitPosted();

    struct ShellExecuteCall {
        HWND window;
        std::string verb, file, parameters, directory;
        int32_t showCommand;
    };
    static const std::vector<ShellExecuteCall>& ShellExecuteCalls();
    // Symbols resolved through GetProcAddress, in order ("user32!SetWindowLongPtrW").
    static const std::vector<std::string>& Resolved();
    // Entry points called, in order, by their Win32 names ("SetWindowLongPtrW").
    static const std::vector<std::string>& Calls();

    // Ends the process (by default std::_Exit with the code); tests put a recorder in its place.
    using KillHandler = std::function<void(int exitCode)>;
    static void SetKillHandler(KillHandler handler);
    static void KillCurrentProcess(int exitCode);

    // No windows but the task bar, no records, no last error, the default kill handler.
    static void Reset();
};

}  // namespace engine::win32
