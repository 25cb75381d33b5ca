// WinNativeAPI: entry points resolved from their libraries on first use.
#include "shell/platform/windows/WinNativeAPI.h"

#include <stdexcept>
#include <vector>

namespace angler {

namespace w = engine::win32;

namespace {

// Resolves `symbol` of `library` once; a missing entry point is an error with its name, as the
// platform's own entry-point lookup reports it.
template <class Fn>
Fn Resolve(const char* library, const char* symbol) {
    void* lib = w::LoadLibraryW(library);
    void* fn = lib ? w::GetProcAddress(lib, symbol) : nullptr;
    if (!fn) throw std::runtime_error(std::string("Unable to find an entry point named '") + symbol + "' in DLL '" +
                                      library + "'");
    return reinterpret_cast<Fn>(fn);
}

#define ANGLER_ENTRY(var, type, lib, sym) static const auto var = Resolve<type>(lib, sym)

struct EnumContext {
    const WinNativeAPI::EnumWindowsProc* windows = nullptr;
    const WinNativeAPI::EnumThreadWindowsProc* thread = nullptr;
    uint32_t value32 = 0;
    intptr_t valuePtr = 0;
};
w::BOOL EnumTrampoline(w::HWND h, w::LPARAM p) {
    auto* c = reinterpret_cast<EnumContext*>(p);
    if (c->windows) return (*c->windows)(h, c->value32) ? 1 : 0;
    return (*c->thread)(h, c->valuePtr) ? 1 : 0;
}

void TaskBar(int32_t command) {
    if (WinNativeAPI::HWND bar = WinNativeAPI::FindWindow("Shell_TrayWnd", "")) WinNativeAPI::ShowWindow(bar, command);
}

}  // namespace

uint32_t WinNativeAPI::GetCurrentThreadId() {
    ANGLER_ENTRY(fn, uint32_t (*)(), Kernel32dll, "GetCurrentThreadId");
    return fn();
}

int32_t WinNativeAPI::GetClassName(HWND window, std::string& buffer, int32_t capacity) {
    ANGLER_ENTRY(fn, int32_t (*)(HWND, char*, int32_t), User32dll, "GetClassName");
    if (capacity <= 0) {
        buffer.clear();
        return 0;
    }
    std::vector<char> raw(static_cast<size_t>(capacity), '\0');
    const int32_t n = fn(window, raw.data(), capacity);
    buffer.assign(raw.data(), static_cast<size_t>(n > 0 ? n : 0));
    return n;
}

bool WinNativeAPI::EnumThreadWindows(uint32_t threadId, const EnumThreadWindowsProc& callback, intptr_t value) {
    ANGLER_ENTRY(fn, w::BOOL (*)(uint32_t, w::WNDENUMPROC, w::LPARAM), User32dll, "EnumThreadWindows");
    if (!callback) return false;
    EnumContext c;
    c.thread = &callback;
    c.valuePtr = value;
    return fn(threadId, &EnumTrampoline, reinterpret_cast<w::LPARAM>(&c)) != 0;
}

WinNativeAPI::LRESULT WinNativeAPI::CallWindowProc(intptr_t previous, HWND window, uint32_t message, WPARAM wParam,
                                                   LPARAM lParam) {
    ANGLER_ENTRY(fn, LRESULT (*)(w::WNDPROC, HWND, uint32_t, WPARAM, LPARAM), User32dll, "CallWindowProc");
    return fn(reinterpret_cast<w::WNDPROC>(previous), window, message, wParam, lParam);
}

bool WinNativeAPI::GetWindowRect(HWND window, RECT& rect) {
    ANGLER_ENTRY(fn, w::BOOL (*)(HWND, w::RECT*), User32dll, "GetWindowRect");
    w::RECT r;
    if (!fn(window, &r)) return false;
    rect = {r.left, r.top, r.right, r.bottom};
    return true;
}

bool WinNativeAPI::GetClientRect(HWND window, RECT& rect) {
    ANGLER_ENTRY(fn, w::BOOL (*)(HWND, w::RECT*), User32dll, "GetClientRect");
    w::RECT r;
    if (!fn(window, &r)) return false;
    rect = {r.left, r.top, r.right, r.bottom};
    return true;
}

int32_t WinNativeAPI::SetWindowLong32(HWND window, int32_t index, int32_t value) {
    ANGLER_ENTRY(fn, int32_t (*)(HWND, int32_t, int32_t), User32dll, "SetWindowLong");
    return fn(window, index, value);
}

intptr_t WinNativeAPI::SetWindowLongPtr64(HWND window, int32_t index, intptr_t value) {
    ANGLER_ENTRY(fn, intptr_t (*)(HWND, int32_t, intptr_t), User32dll, "SetWindowLongPtr");
    return fn(window, index, value);
}

int32_t WinNativeAPI::GetWindowLong(HWND window, int32_t index) {
    ANGLER_ENTRY(fn, int32_t (*)(HWND, int32_t), User32dll, "GetWindowLong");
    return fn(window, index);
}

bool WinNativeAPI::EnumWindows(const EnumWindowsProc& callback, uint32_t value) {
    ANGLER_ENTRY(fn, w::BOOL (*)(w::WNDENUMPROC, w::LPARAM), User32dll, "EnumWindows");
    if (!callback) return false;
    EnumContext c;
    c.windows = &callback;
    c.value32 = value;
    return fn(&EnumTrampoline, reinterpret_cast<w::LPARAM>(&c)) != 0;
}

WinNativeAPI::HWND WinNativeAPI::GetParent(HWND window) {
    ANGLER_ENTRY(fn, HWND (*)(HWND), User32dll, "GetParent");
    return fn(window);
}

uint32_t WinNativeAPI::GetWindowThreadProcessId(HWND window, uint32_t& processId) {
    ANGLER_ENTRY(fn, uint32_t (*)(HWND, uint32_t*), User32dll, "GetWindowThreadProcessId");
    return fn(window, &processId);
}

bool WinNativeAPI::ShowWindow(HWND window, int32_t command) {
    ANGLER_ENTRY(fn, w::BOOL (*)(HWND, int32_t), User32dll, "ShowWindow");
    return fn(window, command) != 0;
}

bool WinNativeAPI::ShowWindowAsync(HWND window, int32_t command) {
    ANGLER_ENTRY(fn, w::BOOL (*)(HWND, int32_t), User32dll, "ShowWindowAsync");
    return fn(window, command) != 0;
}

WinNativeAPI::HWND WinNativeAPI::FindWindow(const std::string& className, const std::string& windowName) {
    ANGLER_ENTRY(fn, HWND (*)(const char*, const char*), User32dll, "FindWindow");
    return fn(className.empty() ? nullptr : className.c_str(), windowName.empty() ? nullptr : windowName.c_str());
}

WinNativeAPI::HWND WinNativeAPI::GetForegroundWindow() {
    ANGLER_ENTRY(fn, HWND (*)(), User32dll, "GetForegroundWindow");
    return fn();
}

WinNativeAPI::LRESULT WinNativeAPI::SendMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    ANGLER_ENTRY(fn, LRESULT (*)(HWND, uint32_t, WPARAM, LPARAM), User32dll, "SendMessage");
    return fn(window, message, wParam, lParam);
}

WinNativeAPI::LRESULT WinNativeAPI::PostMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    ANGLER_ENTRY(fn, w::BOOL (*)(HWND, uint32_t, WPARAM, LPARAM), User32dll, "PostMessage");
    return fn(window, message, wParam, lParam);
}

intptr_t WinNativeAPI::ShellExecute(HWND window, const std::string& verb, const std::string& file,
                                    const std::string& parameters, const std::string& directory, int32_t showCommand) {
    ANGLER_ENTRY(fn, intptr_t (*)(HWND, const char*, const char*, const char*, const char*, int32_t), Shell32dll,
                 "ShellExecute");
    return fn(window, verb.c_str(), file.c_str(), parameters.c_str(), directory.c_str(), showCommand);
}

bool WinNativeAPI::SetWindowTextW(HWND window, const std::string& text) {
    ANGLER_ENTRY(fn, w::BOOL (*)(HWND, const char*), User32dll, "SetWindowTextW");
    return fn(window, text.c_str()) != 0;
}

intptr_t WinNativeAPI::SetWindowLong(HWND window, int32_t index, intptr_t value) {
    return SetWindowLongFor(sizeof(void*), window, index, value);
}

intptr_t WinNativeAPI::SetWindowLongFor(size_t pointerSize, HWND window, int32_t index, intptr_t value) {
    if (pointerSize == 4) return SetWindowLong32(window, index, static_cast<int32_t>(value));
    return SetWindowLongPtr64(window, index, value);
}

void WinNativeAPI::ShowTaskBar() { TaskBar(SW_RESTORE); }
void WinNativeAPI::HideTaskBar() { TaskBar(SW_HIDE); }

}  // namespace angler
