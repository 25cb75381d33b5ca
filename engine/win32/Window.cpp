// Win32 window stand-in: window table, procedures, messages, task bar, shell-execute records.
#include "engine/win32/Window.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

#include "engine/core/Application.h"

namespace engine::win32 {

namespace {

// Another process owns the desktop's task bar.
constexpr uint32_t kShellProcessId = 4;

struct Window {
    std::string className;
    std::string title;
    RECT rect;
    int32_t bl, bt, br, bb;
    uint32_t style;
    uint32_t exStyle = 0;
    HWND parent;
    uint32_t processId;
    uint32_t threadId;
    bool visible;
    int32_t showState;
    bool engineWindow = false;
    WNDPROC proc = &DefWindowProcW;
};

struct State {
    std::map<uintptr_t, Window> windows;  // ordered by handle: creation order = z-order
    uintptr_t next = 0x10010;
    uint32_t lastError = 0;
    HWND foreground = nullptr;
    HWND taskBar = nullptr;
    std::deque<Windows::Message> queue;
    std::vector<Windows::Message> log;
    bool quitPosted = false;
    std::vector<Windows::ShellExecuteCall> shellCalls;
    std::vector<std::string> resolved;
    std::vector<std::string> calls;
    Windows::KillHandler kill;
};

HWND MakeTaskBar(State& s);

State& S() {
    static State s = [] {
        State st;
        MakeTaskBar(st);
        return st;
    }();
    return s;
}

uintptr_t Key(HWND w) { return reinterpret_cast<uintptr_t>(w); }

Window* Find(HWND w) {
    auto& s = S();
    auto it = s.windows.find(Key(w));
    if (it == s.windows.end()) {
        s.lastError = ERROR_INVALID_WINDOW_HANDLE;
        return nullptr;
    }
    return &it->second;
}

HWND Add(State& s, const WindowDesc& d, bool engine) {
    Window w{d.className, d.title, d.rect, d.borderLeft, d.borderTop, d.borderRight, d.borderBottom, d.style,
             0, d.parent, d.processId ? d.processId : GetCurrentProcessId(),
             d.threadId ? d.threadId : GetCurrentThreadId(), d.visible, d.visible ? SW_SHOW : SW_HIDE};
    w.engineWindow = engine;
    HWND h = reinterpret_cast<HWND>(s.next);
    s.next += 0x10;
    s.windows.emplace(Key(h), std::move(w));
    if (!s.foreground && d.visible && !d.parent && engine) s.foreground = h;
    return h;
}

HWND MakeTaskBar(State& s) {
    WindowDesc d;
    d.className = "Shell_TrayWnd";
    d.rect = {0, 1040, 1920, 1080};
    d.borderLeft = d.borderTop = d.borderRight = d.borderBottom = 0;
    d.style = WS_POPUP;
    d.processId = kShellProcessId;
    d.threadId = 1;
    s.taskBar = Add(s, d, false);
    return s.taskBar;
}

void Call(const char* name) { S().calls.emplace_back(name); }

int32_t CopyText(const std::string& text, char* buffer, int32_t capacity) {
    if (!buffer || capacity <= 0) return 0;
    const size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int32_t>(n);
}

std::vector<HWND> TopLevel(uint32_t threadFilter) {
    std::vector<HWND> out;
    for (auto& [k, w] : S().windows) {
        if (w.parent) continue;
        if (threadFilter && w.threadId != threadFilter) continue;
        out.push_back(reinterpret_cast<HWND>(k));
    }
    return out;
}

BOOL Enumerate(const std::vector<HWND>& list, WNDENUMPROC callback, LPARAM value) {
    if (!callback) return 0;
    for (HWND h : list) {
        if (!S().windows.count(Key(h))) continue;  // destroyed by an earlier callback
        if (!callback(h, value)) return 0;  // stopped early: the callback's last error stands
    }
    return 1;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (out.size() > 4 && out.compare(out.size() - 4, 4, ".dll") == 0) out.resize(out.size() - 4);
    return out;
}

struct Library {
    const char* name;
    int tag;
};
Library g_libraries[] = {{"user32", 1}, {"kernel32", 2}, {"shell32", 3}};

struct Symbol {
    int library;
    const char* name;
    void* fn;
};

template <class F>
void* Fn(F f) {
    return reinterpret_cast<void*>(f);
}

const std::vector<Symbol>& Symbols() {
    static const std::vector<Symbol> table = {
        {2, "GetCurrentThreadId", Fn(&GetCurrentThreadId)},
        {2, "GetCurrentProcessId", Fn(&GetCurrentProcessId)},
        {2, "GetLastError", Fn(&GetLastError)},
        {1, "GetClassNameW", Fn(&GetClassNameW)},
        {1, "GetWindowTextW", Fn(&GetWindowTextW)},
        {1, "EnumThreadWindows", Fn(&EnumThreadWindows)},
        {1, "CallWindowProcW", Fn(&CallWindowProcW)},
        {1, "DefWindowProcW", Fn(&DefWindowProcW)},
        {1, "GetWindowRect", Fn(&GetWindowRect)},
        {1, "GetClientRect", Fn(&GetClientRect)},
        {1, "SetWindowLongW", Fn(&SetWindowLongW)},
        {1, "SetWindowLongPtrW", Fn(&SetWindowLongPtrW)},
        {1, "GetWindowLongW", Fn(&GetWindowLongW)},
        {1, "GetWindowLongPtrW", Fn(&GetWindowLongPtrW)},
        {1, "EnumWindows", Fn(&EnumWindows)},
        {1, "GetParent", Fn(&GetParent)},
        {1, "GetWindowThreadProcessId", Fn(&GetWindowThreadProcessId)},
        {1, "ShowWindow", Fn(&ShowWindow)},
        {1, "ShowWindowAsync", Fn(&ShowWindowAsync)},
        {1, "FindWindowW", Fn(&FindWindowW)},
        {1, "GetForegroundWindow", Fn(&GetForegroundWindow)},
        {1, "SendMessageW", Fn(&SendMessageW)},
        {1, "PostMessageW", Fn(&PostMessageW)},
        {1, "SetWindowTextW", Fn(&SetWindowTextW)},
        {1, "DestroyWindow", Fn(&DestroyWindow)},
        {1, "IsWindow", Fn(&IsWindow)},
        {3, "ShellExecuteW", Fn(&ShellExecuteW)},
    };
    return table;
}

void ApplyShow(Window& w, int32_t command) {
    w.showState = command;
    w.visible = command != SW_HIDE;
}

}  // namespace

uint32_t GetCurrentProcessId() { return static_cast<uint32_t>(::getpid()); }
uint32_t GetCurrentThreadId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }
uint32_t GetLastError() { return S().lastError; }
void SetLastError(uint32_t error) { S().lastError = error; }

int32_t GetClassNameW(HWND window, char* buffer, int32_t capacity) {
    Call("GetClassNameW");
    Window* w = Find(window);
    return w ? CopyText(w->className, buffer, capacity) : 0;
}

int32_t GetWindowTextW(HWND window, char* buffer, int32_t capacity) {
    Call("GetWindowTextW");
    Window* w = Find(window);
    return w ? CopyText(w->title, buffer, capacity) : 0;
}

BOOL SetWindowTextW(HWND window, const char* text) {
    Call("SetWindowTextW");
    Window* w = Find(window);
    if (!w) return 0;
    w->title = text ? text : "";
    return 1;
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM value) {
    Call("EnumWindows");
    return Enumerate(TopLevel(0), callback, value);
}

BOOL EnumThreadWindows(uint32_t threadId, WNDENUMPROC callback, LPARAM value) {
    Call("EnumThreadWindows");
    return Enumerate(TopLevel(threadId ? threadId : ~0u), callback, value);
}

HWND GetParent(HWND window) {
    Call("GetParent");
    Window* w = Find(window);
    return w ? w->parent : nullptr;
}

uint32_t GetWindowThreadProcessId(HWND window, uint32_t* processId) {
    Call("GetWindowThreadProcessId");
    Window* w = Find(window);
    if (!w) {
        if (processId) *processId = 0;
        return 0;
    }
    if (processId) *processId = w->processId;
    return w->threadId;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    Call("GetWindowRect");
    Window* w = Find(window);
    if (!w || !rect) return 0;
    *rect = w->rect;
    return 1;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    Call("GetClientRect");
    Window* w = Find(window);
    if (!w || !rect) return 0;
    *rect = {0, 0, std::max(0, w->rect.right - w->rect.left - w->bl - w->br),
             std::max(0, w->rect.bottom - w->rect.top - w->bt - w->bb)};
    return 1;
}

namespace {
intptr_t SetLong(Window& w, int32_t index, intptr_t value, bool* ok) {
    *ok = true;
    intptr_t old = 0;
    switch (index) {
        case GWLP_WNDPROC:
            old = reinterpret_cast<intptr_t>(w.proc);
            w.proc = value ? reinterpret_cast<WNDPROC>(value) : &DefWindowProcW;
            return old;
        case GWL_STYLE:
            old = static_cast<int32_t>(w.style);
            w.style = static_cast<uint32_t>(value);
            return old;
        case GWL_EXSTYLE:
            old = static_cast<int32_t>(w.exStyle);
            w.exStyle = static_cast<uint32_t>(value);
            return old;
        default:
            *ok = false;
            S().lastError = ERROR_INVALID_INDEX;
            return 0;
    }
}
intptr_t GetLong(Window& w, int32_t index) {
    switch (index) {
        case GWLP_WNDPROC: return reinterpret_cast<intptr_t>(w.proc);
        case GWL_STYLE: return static_cast<int32_t>(w.style);
        case GWL_EXSTYLE: return static_cast<int32_t>(w.exStyle);
        default: S().lastError = ERROR_INVALID_INDEX; return 0;
    }
}
}  // namespace

int32_t GetWindowLongW(HWND window, int32_t index) {
    Call("GetWindowLongW");
    Window* w = Find(window);
    if (!w) return 0;
    if (index == GWLP_WNDPROC && sizeof(void*) == 8) {
        S().lastError = ERROR_INVALID_INDEX;
        return 0;
    }
    return static_cast<int32_t>(GetLong(*w, index));
}

int32_t SetWindowLongW(HWND window, int32_t index, int32_t value) {
    Call("SetWindowLongW");
    Window* w = Find(window);
    if (!w) return 0;
    // A 32-bit value cannot hold a procedure of a 64-bit process.
    if (index == GWLP_WNDPROC && sizeof(void*) == 8) {
        S().lastError = ERROR_INVALID_INDEX;
        return 0;
    }
    bool ok = false;
    return static_cast<int32_t>(SetLong(*w, index, value, &ok));
}

intptr_t SetWindowLongPtrW(HWND window, int32_t index, intptr_t value) {
    Call("SetWindowLongPtrW");
    Window* w = Find(window);
    if (!w) return 0;
    bool ok = false;
    return SetLong(*w, index, value, &ok);
}

intptr_t GetWindowLongPtrW(HWND window, int32_t index) {
    Call("GetWindowLongPtrW");
    Window* w = Find(window);
    return w ? GetLong(*w, index) : 0;
}

LRESULT CallWindowProcW(WNDPROC previous, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    Call("CallWindowProcW");
    if (!previous) return 0;
    return previous(window, message, wParam, lParam);
}

LRESULT DefWindowProcW(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    Window* w = Find(window);
    if (!w) return 0;
    switch (message) {
        case WM_CLOSE:
            if (w->engineWindow) {
                Application::Quit();
            } else {
                DestroyWindow(window);
            }
            return 0;
        case WM_SYSCOMMAND:
            switch (wParam & 0xFFF0) {
                case SC_CLOSE: return SendMessageW(window, WM_CLOSE, 0, 0);
                case SC_MAXIMIZE: ApplyShow(*w, SW_MAXIMIZE); return 0;
                case SC_MINIMIZE: ApplyShow(*w, SW_MINIMIZE); return 0;
                case SC_RESTORE: ApplyShow(*w, SW_RESTORE); return 0;
                default: return 0;
            }
        case WM_SIZING: return 1;
        default: return 0;
    }
}

LRESULT SendMessageW(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    Call("SendMessageW");
    Window* w = Find(window);
    if (!w) return 0;
    S().log.push_back({window, message, wParam, lParam, false});
    WNDPROC proc = w->proc;  // the window may go inside its own procedure
    return proc(window, message, wParam, lParam);
}

BOOL PostMessageW(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    Call("PostMessageW");
    if (!Find(window)) return 0;
    Windows::Message m{window, message, wParam, lParam, true};
    S().log.push_back(m);
    if (message == WM_QUIT) {
        S().quitPosted = true;
        return 1;
    }
    S().queue.push_back(m);
    return 1;
}

BOOL ShowWindow(HWND window, int32_t command) {
    Call("ShowWindow");
    Window* w = Find(window);
    if (!w) return 0;
    const bool wasVisible = w->visible;
    ApplyShow(*w, command);
    return wasVisible ? 1 : 0;
}

BOOL ShowWindowAsync(HWND window, int32_t command) {
    Call("ShowWindowAsync");
    Window* w = Find(window);
    if (!w) return 0;
    ApplyShow(*w, command);
    return 1;
}

HWND FindWindowW(const char* className, const char* windowName) {
    Call("FindWindowW");
    for (auto& [k, w] : S().windows) {
        if (w.parent) continue;
        if (className && w.className != className) continue;
        if (windowName && w.title != windowName) continue;
        return reinterpret_cast<HWND>(k);
    }
    S().lastError = 2;
    return nullptr;
}

HWND GetForegroundWindow() {
    Call("GetForegroundWindow");
    return S().windows.count(Key(S().foreground)) ? S().foreground : nullptr;
}

intptr_t ShellExecuteW(HWND window, const char* verb, const char* file, const char* parameters,
                       const char* directory, int32_t showCommand) {
    Call("ShellExecuteW");
    Windows::ShellExecuteCall c{window, verb ? verb : "", file ? file : "", parameters ? parameters : "",
                                directory ? directory : "", showCommand};
    S().shellCalls.push_back(c);
    return c.file.empty() ? 2 : 42;
}

BOOL DestroyWindow(HWND window) {
    Call("DestroyWindow");
    auto& s = S();
    if (!Find(window)) return 0;
    // Children go first, as the window manager does.
    std::vector<HWND> children;
    for (auto& [k, w] : s.windows)
        if (w.parent == window) children.push_back(reinterpret_cast<HWND>(k));
    for (HWND c : children) DestroyWindow(c);
    if (Window* w = Find(window)) {
        WNDPROC proc = w->proc;
        proc(window, WM_DESTROY, 0, 0);
    }
    s.windows.erase(Key(window));
    if (s.foreground == window) s.foreground = nullptr;
    if (s.taskBar == window) s.taskBar = nullptr;
    return 1;
}

BOOL IsWindow(HWND window) { return S().windows.count(Key(window)) ? 1 : 0; }

void* LoadLibraryW(const char* name) {
    const std::string n = Lower(name ? name : "");
    for (auto& lib : g_libraries)
        if (n == lib.name) return &lib;
    S().lastError = 126;
    return nullptr;
}

void* GetProcAddress(void* library, const char* symbol) {
    auto* lib = static_cast<Library*>(library);
    if (!lib || !symbol) {
        S().lastError = 127;
        return nullptr;
    }
    std::string want = symbol;
    for (const auto& s : Symbols()) {
        if (s.library != lib->tag) continue;
        std::string name = s.name;
        // The narrow and wide names of a text entry point are one function here.
        if (want == name || (name.back() == 'W' && want == name.substr(0, name.size() - 1))) {
            S().resolved.push_back(std::string(lib->name) + "!" + symbol);
            return s.fn;
        }
    }
    S().lastError = 127;
    return nullptr;
}

HWND Windows::Create(const WindowDesc& desc) { return Add(S(), desc, false); }
HWND Windows::CreateEngineWindow(const WindowDesc& desc) { return Add(S(), desc, true); }
HWND Windows::TaskBar() { return S().taskBar; }
bool Windows::IsVisible(HWND window) {
    Window* w = Find(window);
    return w && w->visible;
}
int32_t Windows::ShowState(HWND window) {
    Window* w = Find(window);
    return w ? w->showState : -1;
}
void Windows::SetWindowRect(HWND window, RECT rect) {
    if (Window* w = Find(window)) w->rect = rect;
}
void Windows::SetForeground(HWND window) { S().foreground = window; }
HWND Windows::MainWindowOf(uint32_t processId) {
    for (auto& [k, w] : S().windows)
        if (!w.parent && w.visible && w.processId == processId) return reinterpret_cast<HWND>(k);
    return nullptr;
}
size_t Windows::PumpMessages() {
    size_t n = 0;
    while (!S().queue.empty()) {
        Message m = S().queue.front();
        S().queue.pop_front();
        if (Window* w = Find(m.window)) {
            WNDPROC proc = w->proc;
            proc(m.window, m.message, m.wParam, m.lParam);
            ++n;
        }
    }
    return n;
}
size_t Windows::PendingMessages(HWND window) {
    return static_cast<size_t>(std::count_if(S().queue.begin(), S().queue.end(),
                                             [&](const Message& m) { return m.window == window; }));
}
const std::vector<Windows::Message>& Windows::MessageLog() { return S().log; }
bool Windows::QuitPosted() { return S().quitPosted; }
const std::vector<Windows::ShellExecuteCall>& Windows::ShellExecuteCalls() { return S().shellCalls; }
const std::vector<std::string>& Windows::Resolved() { return S().resolved; }
const std::vector<std::string>& Windows::Calls() { return S().calls; }
void Windows::SetKillHandler(KillHandler handler) { S().kill = std::move(handler); }
void Windows::KillCurrentProcess(int exitCode) {
    if (S().kill) {
        S().kill(exitCode);
        return;
    }
    std::_Exit(exitCode);
}
void Windows::Reset() {
    auto& s = S();
    s = State{};
    MakeTaskBar(s);
}

}  // namespace engine::win32
