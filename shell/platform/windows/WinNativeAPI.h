// WinNativeAPI: the one place that declares the Win32 entry points and constants the Windows player
// calls (window lookup, window-procedure replacement, sizing, title, quit messages, program launch)
// and that scripts reach as CS.WinNativeAPI. It holds no state of its own: each entry point is
// resolved from its library (LoadLibrary / GetProcAddress) on first use and then called directly.
// On this build the libraries are the engine's Win32 stand-in (engine/win32/Window.h).
// Text is UTF-8 in the narrow and the wide entry points alike (the stand-in's rule).
// Main thread only, as the window procedures are. Does not: keep windows, hook the keyboard
// (WH_KEYBOARD_LL is only declared), or start programs (ShellExecute is the shell's, recorded there).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/win32/Window.h"

namespace angler {

class WinNativeAPI {
public:
    using HWND = engine::win32::HWND;
    using WPARAM = engine::win32::WPARAM;
    using LPARAM = engine::win32::LPARAM;
    using LRESULT = engine::win32::LRESULT;

    // The Win32 rectangle layout, in this order.
    struct RECT {
        int32_t Left = 0;
        int32_t Top = 0;
        int32_t Right = 0;
        int32_t Bottom = 0;
    };
    // Enumeration callbacks: a window and the value given to the enumeration; true goes on.
    using EnumWindowsProc = std::function<bool(HWND window, uint32_t value)>;
    using EnumThreadWindowsProc = std::function<bool(HWND window, intptr_t value)>;

    static constexpr const char* User32dll = "user32.dll";
    static constexpr const char* Kernel32dll = "kernel32.dll";
    static constexpr const char* Shell32dll = "shell32.dll";

    static constexpr uint32_t WM_CLOSE = 0x0010;
    static constexpr uint32_t WM_DESTROY = 0x0002;
    static constexpr uint32_t WM_QUIT = 0x0012;
    static constexpr uint32_t SC_CLOSE = 0xF060;
    static constexpr uint32_t SC_MAXIMIZE = 0xF030;
    static constexpr uint32_t SC_MINIMIZE = 0xF020;
    static constexpr uint32_t SC_RESTORE = 0xF120;
    static constexpr int32_t SW_HIDE = 0;
    static constexpr int32_t SW_MAXIMIZE = 3;
    static constexpr int32_t SW_SHOW = 5;
    static constexpr int32_t SW_MINIMIZE = 6;
    static constexpr int32_t SW_RESTORE = 9;
    static constexpr uint32_t WM_SIZING = 0x0214;
    static constexpr uint32_t WM_KEYDOWN = 0x0100;
    static constexpr uint32_t WM_KEYUP = 0x0101;
    static constexpr int32_t VK_LWIN = 0x5B;
    static constexpr int32_t VK_RWIN = 0x5C;
    static constexpr int32_t VK_LEFT = 0x25;
    static constexpr int32_t VK_UP = 0x26;
    static constexpr int32_t VK_RIGHT = 0x27;
    static constexpr int32_t VK_DOWN = 0x28;
    static constexpr int32_t WH_KEYBOARD_LL = 13;
    static constexpr uint32_t WM_SYSCOMMAND = 0x0112;
    static constexpr uint32_t WM_WINDOWPOSCHANGING = 0x0046;
    static constexpr int32_t WMSZ_LEFT = 1;
    static constexpr int32_t WMSZ_RIGHT = 2;
    static constexpr int32_t WMSZ_TOP = 3;
    static constexpr int32_t WMSZ_TOPLEFT = 4;
    static constexpr int32_t WMSZ_TOPRIGHT = 5;
    static constexpr int32_t WMSZ_BOTTOM = 6;
    static constexpr int32_t WMSZ_BOTTOMLEFT = 7;
    static constexpr int32_t WMSZ_BOTTOMRIGHT = 8;

    // Entry points, in declaration order.
    static uint32_t GetCurrentThreadId();
    // The class name cut to capacity - 1 characters into `buffer`; its length (0 on failure).
    static int32_t GetClassName(HWND window, std::string& buffer, int32_t capacity);
    static bool EnumThreadWindows(uint32_t threadId, const EnumThreadWindowsProc& callback, intptr_t value);
    static LRESULT CallWindowProc(intptr_t previous, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
    static bool GetWindowRect(HWND window, RECT& rect);
    static bool GetClientRect(HWND window, RECT& rect);
    static int32_t SetWindowLong32(HWND window, int32_t index, int32_t value);
    static intptr_t SetWindowLongPtr64(HWND window, int32_t index, intptr_t value);
    static int32_t GetWindowLong(HWND window, int32_t index);
    static bool EnumWindows(const EnumWindowsProc& callback, uint32_t value);
    static HWND GetParent(HWND window);
    static uint32_t GetWindowThreadProcessId(HWND window, uint32_t& processId);
    static bool ShowWindow(HWND window, int32_t command);
    static bool ShowWindowAsync(HWND window, int32_t command);
    // An empty text matches any class or title, as a null argument does on Windows.
    static HWND FindWindow(const std::string& className, const std::string& windowName);
    static HWND GetForegroundWindow();
    static LRESULT SendMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
    static LRESULT PostMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
    static intptr_t ShellExecute(HWND window, const std::string& verb, const std::string& file,
                                 const std::string& parameters, const std::string& directory, int32_t showCommand);
    static bool SetWindowTextW(HWND window, const std::string& text);
    // SetWindowLong32 in a process with 4-byte pointers, else SetWindowLongPtr64 (the full previous
    // value comes back).
    static intptr_t SetWindowLong(HWND window, int32_t index, intptr_t value);
    // The same choice for a given pointer width (how both branches are tested in one process).
    static intptr_t SetWindowLongFor(size_t pointerSize, HWND window, int32_t index, intptr_t value);
    static void ShowTaskBar();
    static void HideTaskBar();
};

}  // namespace angler
