// WindowsLua: the Windows host's classes for scripts.
#include "shell/platform/windows/WindowsLua.h"

#include <memory>
#include <optional>
#include <variant>

#include "shell/platform/windows/WindowsUtils.h"

namespace angler {

namespace {

using engine::lua::LuaFunction;
using engine::lua::LuaRef;
using HWND = WinNativeAPI::HWND;

HWND H(intptr_t v) { return reinterpret_cast<HWND>(v); }
intptr_t N(HWND h) { return reinterpret_cast<intptr_t>(h); }

// A table of texts, or one text taken as a single argument.
std::vector<std::string> Arguments(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return {};
    if (lua_istable(L, idx)) return engine::lua::Stack<std::vector<std::string>>::Get(L, idx);
    return {engine::lua::Stack<std::string>::Get(L, idx)};
}

struct ArgList {
    std::vector<std::string> items;
};

}  // namespace

}  // namespace angler

namespace engine::lua {
template <>
struct Stack<angler::ArgList> {
    static angler::ArgList Get(lua_State* L, int idx) { return {angler::Arguments(L, idx)}; }
};
}  // namespace engine::lua

namespace angler {

void RegisterWindowsLua(engine::lua::Registry& r) {
    using RECT = WinNativeAPI::RECT;
    using W = WinNativeAPI;
    r.Class<RECT>("WinNativeAPI.RECT")
        .Function("New", [](std::optional<int32_t> l, std::optional<int32_t> t, std::optional<int32_t> rt,
                            std::optional<int32_t> b) {
            return std::make_shared<RECT>(RECT{l.value_or(0), t.value_or(0), rt.value_or(0), b.value_or(0)});
        })
        .Field("Left", &RECT::Left)
        .Field("Top", &RECT::Top)
        .Field("Right", &RECT::Right)
        .Field("Bottom", &RECT::Bottom);

    struct NativeTag {};
    auto api = r.Class<NativeTag>("WinNativeAPI");
    api.Property("User32dll", [] { return std::string(W::User32dll); })
        .Property("Kernel32dll", [] { return std::string(W::Kernel32dll); });
#define ANGLER_CONST(name) api.Property(#name, [] { return static_cast<int64_t>(W::name); })
    ANGLER_CONST(WM_CLOSE);
    ANGLER_CONST(WM_DESTROY);
    ANGLER_CONST(WM_QUIT);
    ANGLER_CONST(SC_CLOSE);
    ANGLER_CONST(SC_MAXIMIZE);
    ANGLER_CONST(SC_MINIMIZE);
    ANGLER_CONST(SC_RESTORE);
    ANGLER_CONST(SW_HIDE);
    ANGLER_CONST(SW_MAXIMIZE);
    ANGLER_CONST(SW_SHOW);
    ANGLER_CONST(SW_MINIMIZE);
    ANGLER_CONST(SW_RESTORE);
    ANGLER_CONST(WM_SIZING);
    ANGLER_CONST(WM_KEYDOWN);
    ANGLER_CONST(WM_KEYUP);
    ANGLER_CONST(VK_LWIN);
    ANGLER_CONST(VK_RWIN);
    ANGLER_CONST(VK_LEFT);
    ANGLER_CONST(VK_UP);
    ANGLER_CONST(VK_RIGHT);
    ANGLER_CONST(VK_DOWN);
    ANGLER_CONST(WH_KEYBOARD_LL);
    ANGLER_CONST(WM_SYSCOMMAND);
    ANGLER_CONST(WM_WINDOWPOSCHANGING);
    ANGLER_CONST(WMSZ_LEFT);
    ANGLER_CONST(WMSZ_RIGHT);
    ANGLER_CONST(WMSZ_TOP);
    ANGLER_CONST(WMSZ_TOPLEFT);
    ANGLER_CONST(WMSZ_TOPRIGHT);
    ANGLER_CONST(WMSZ_BOTTOM);
    ANGLER_CONST(WMSZ_BOTTOMLEFT);
    ANGLER_CONST(WMSZ_BOTTOMRIGHT);
#undef ANGLER_CONST
    api.Function("GetCurrentThreadId", [] { return W::GetCurrentThreadId(); })
        // -> length, class name
        .Function("GetClassName",
                  [](intptr_t w, std::optional<int32_t> capacity) {
                      std::string name;
                      const int32_t n = W::GetClassName(H(w), name, capacity.value_or(256));
                      return std::make_tuple(n, name);
                  })
        .Function("EnumThreadWindows",
                  [](uint32_t thread, LuaFunction cb, intptr_t value) {
                      return W::EnumThreadWindows(
                          thread, [&](HWND h, intptr_t v) { return cb.Call<bool>(N(h), v); }, value);
                  })
        .Function("CallWindowProc",
                  [](intptr_t prev, intptr_t w, uint32_t msg, uint64_t wp, int64_t lp) {
                      return static_cast<int64_t>(W::CallWindowProc(prev, H(w), msg, wp, lp));
                  })
        .Function("GetWindowRect",
                  [](intptr_t w, std::shared_ptr<RECT> rect) {
                      if (!rect) rect = std::make_shared<RECT>();
                      const bool ok = W::GetWindowRect(H(w), *rect);
                      return std::make_tuple(ok, rect);
                  })
        .Function("GetClientRect",
                  [](intptr_t w, std::shared_ptr<RECT> rect) {
                      if (!rect) rect = std::make_shared<RECT>();
                      const bool ok = W::GetClientRect(H(w), *rect);
                      return std::make_tuple(ok, rect);
                  })
        .Function("SetWindowLong32", [](intptr_t w, int32_t i, int32_t v) { return W::SetWindowLong32(H(w), i, v); })
        .Function("SetWindowLongPtr64",
                  [](intptr_t w, int32_t i, int64_t v) { return static_cast<int64_t>(W::SetWindowLongPtr64(H(w), i, v)); })
        .Function("GetWindowLong", [](intptr_t w, int32_t i) { return W::GetWindowLong(H(w), i); })
        .Function("EnumWindows",
                  [](LuaFunction cb, uint32_t value) {
                      return W::EnumWindows([&](HWND h, uint32_t v) { return cb.Call<bool>(N(h), v); }, value);
                  })
        .Function("GetParent", [](intptr_t w) { return N(W::GetParent(H(w))); })
        // -> thread id, process id
        .Function("GetWindowThreadProcessId",
                  [](intptr_t w) {
                      uint32_t pid = 0;
                      const uint32_t tid = W::GetWindowThreadProcessId(H(w), pid);
                      return std::make_tuple(tid, pid);
                  })
        .Function("ShowWindow", [](intptr_t w, int32_t c) { return W::ShowWindow(H(w), c); })
        .Function("ShowWindowAsync", [](intptr_t w, int32_t c) { return W::ShowWindowAsync(H(w), c); })
        .Function("FindWindow",
                  [](std::optional<std::string> cls, std::optional<std::string> name) {
                      return N(W::FindWindow(cls.value_or(""), name.value_or("")));
                  })
        .Function("GetForegroundWindow", [] { return N(W::GetForegroundWindow()); })
        .Function("SendMessage",
                  [](intptr_t w, uint32_t m, uint64_t wp, int64_t lp) {
                      return static_cast<int64_t>(W::SendMessage(H(w), m, wp, lp));
                  })
        .Function("PostMessage",
                  [](intptr_t w, uint32_t m, uint64_t wp, int64_t lp) {
                      return static_cast<int64_t>(W::PostMessage(H(w), m, wp, lp));
                  })
        .Function("ShellExecute",
                  [](intptr_t w, std::string verb, std::string file, std::string params, std::string dir, int32_t show) {
                      return static_cast<int64_t>(W::ShellExecute(H(w), verb, file, params, dir, show));
                  })
        .Function("SetWindowTextW", [](intptr_t w, std::string text) { return W::SetWindowTextW(H(w), text); })
        .Function("SetWindowLong",
                  [](intptr_t w, int32_t i, int64_t v) { return static_cast<int64_t>(W::SetWindowLong(H(w), i, v)); })
        .Function("ShowTaskBar", [] { W::ShowTaskBar(); })
        .Function("HideTaskBar", [] { W::HideTaskBar(); });

    using A = AspectRatioController;
    r.Class<A>("AspectRatioController")
        .Base<engine::Component>()
        .ComponentType()
        .Method("Init", [](A& a, intptr_t w) { a.Init(H(w)); })
        .Method("SetAspectRatio", [](A& a, float w, float h, bool apply) { a.SetAspectRatio(w, h, apply); })
        .Function("CalcWindowResolution",
                  [](uint32_t msg, uint64_t wp, std::shared_ptr<RECT> rect) {
                      if (!rect) return;
                      engine::win32::RECT box{rect->Left, rect->Top, rect->Right, rect->Bottom};
                      A::CalcWindowResolution(msg, wp, reinterpret_cast<WinNativeAPI::LPARAM>(&box));
                      *rect = {box.left, box.top, box.right, box.bottom};
                  })
        .Method("ApplicationWantsToQuit", [](A& a) { return a.ApplicationWantsToQuit(); })
        .Function("ResetData", [] { A::ResetData(); })
        .Property("IsRealCloseWin", [] { return A::IsRealCloseWin(); })
        .Property("AllowFullScree", [] { return A::AllowFullScree(); }, [](bool v) { A::SetAllowFullScree(v); })
        .Property(
            "ResolutionChangedEvent", [] { return A::ResolutionChangedEvent != nullptr; },
            [](LuaFunction f) {
                A::ResolutionChangedEvent = f.IsValid() ? A::ResolutionChanged([f](int32_t w, int32_t h, bool fs) {
                    f.Invoke(w, h, fs);
                })
                                                        : nullptr;
            })
        .Property(
            "InterceptCloseAction", [] { return A::InterceptCloseAction != nullptr; },
            [](LuaFunction f) {
                A::InterceptCloseAction = f.IsValid() ? A::Action([f] { f.Invoke(); }) : nullptr;
            })
        .Property(
            "InterceptCloseScene", [] { return A::InterceptCloseScene; },
            [](std::string s) { A::InterceptCloseScene = std::move(s); });

    using U = WindowsUtils;
    r.Class<U>("WindowsUtils")
        .Base<engine::Component>()
        .ComponentType()
        .Property("GameHWnd", [] { return N(U::GameHWnd()); })
        .Property("QuitStarted", [] { return U::QuitStarted; }, [](bool v) { U::QuitStarted = v; })
        .Property("ConfigFilePath", [] { return U::ConfigFilePath(); })
        .Property("UpdateFileExePath", [] { return U::UpdateFileExePath(); })
        .Function("GetProcessWnd", [] { return N(U::GetProcessWnd()); })
        .Method("Init", [](U& u) { u.Init(); })
        .Method("InitAspectRation", [](U& u) { u.InitAspectRation(); })
        .Function("ChangeTitle", [](std::string t) { U::ChangeTitle(t); })
        .Method("Set_FullScree", [](U& u, bool v) { u.Set_FullScree(v); })
        .Method("UpdateAspectRatioAction",
                [](U& u, LuaFunction f) {
                    u.UpdateAspectRatioAction(f.IsValid() ? A::ResolutionChanged([f](int32_t w, int32_t h, bool fs) {
                        f.Invoke(w, h, fs);
                    })
                                                          : nullptr);
                })
        .Method("InterceptCloseEvent",
                [](U& u, LuaFunction f) { u.InterceptCloseEvent(f.IsValid() ? A::Action([f] { f.Invoke(); }) : nullptr); })
        .Function("CloseWindow", [] { U::CloseWindow(); })
        .Function("RestartApp", [] { U::RestartApp(); })
        .Function("ApplicationQuitHandler", [] { U::ApplicationQuitHandler(); })
        .Function("ApplicationExitHandler", [] { U::ApplicationExitHandler(); })
        .Function("ReadChannelFile", [] { return U::ReadChannelFile(); })
        .Function("RunCommand", [](ArgList args) { U::RunCommand(args.items); })
        .Function("RunProcessCommand", [](std::string program, ArgList args) { U::RunProcessCommand(program, args.items); })
        .Function("RunUpdateExe", [](ArgList args) { U::RunUpdateExe(args.items); })
        .Function("RunOtherExe", [](std::string path, ArgList args) { U::RunOtherExe(path, args.items); })
        .Method("OnDispose", [](U& u) { u.OnDispose(); })
        .Method("ResetData", [](U& u) { u.ResetData(); })
        .InstanceProperty("aspectRationController", [](const U& u) { return u.aspectRationController; });
}

}  // namespace angler
