// Tests of the Win32 window stand-in: procedures replaced, called and restored, the pointer-size
// rule of SetWindowLong, enumeration, messages, the task bar and symbol resolution.
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/win32/Window.h"

namespace engine::win32 {
namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Windows::Reset();
        Application::Reset();
    }
    void TearDown() override {
        Windows::Reset();
        Application::Reset();
    }
};

std::vector<uint32_t> g_seen;
WNDPROC g_previous = nullptr;
LRESULT Recording(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
    g_seen.push_back(msg);
    if (msg == 0x400) return 77;  // answered here, not passed on
    return CallWindowProcW(g_previous, w, msg, wp, lp);
}

TEST_F(WindowTest, ProcedureReplacedCalledAndRestored) {
    g_seen.clear();
    HWND w = Windows::CreateEngineWindow({});
    const intptr_t def = GetWindowLongPtrW(w, GWLP_WNDPROC);
    EXPECT_EQ(def, reinterpret_cast<intptr_t>(&DefWindowProcW));
    g_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<intptr_t>(&Recording)));
    EXPECT_EQ(reinterpret_cast<intptr_t>(g_previous), def);
    EXPECT_EQ(SendMessageW(w, 0x400, 0, 0), 77);
    EXPECT_EQ(SendMessageW(w, WM_SIZING, 0, 0), 1);  // passed on to the default procedure
    EXPECT_EQ(g_seen, (std::vector<uint32_t>{0x400, WM_SIZING}));
    // Put back: messages no longer reach the replacement.
    EXPECT_EQ(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<intptr_t>(g_previous)),
              reinterpret_cast<intptr_t>(&Recording));
    SendMessageW(w, 0x400, 0, 0);
    EXPECT_EQ(g_seen.size(), 2u);
}

TEST_F(WindowTest, ThirtyTwoBitFormRefusesProceduresInThisProcess) {
    HWND w = Windows::Create({});
    SetLastError(0);
    EXPECT_EQ(SetWindowLongW(w, GWLP_WNDPROC, 1234), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_WNDPROC), reinterpret_cast<intptr_t>(&DefWindowProcW));
    // Styles fit in 32 bits either way.
    EXPECT_EQ(SetWindowLongW(w, GWL_STYLE, static_cast<int32_t>(WS_POPUP)), static_cast<int32_t>(WS_OVERLAPPEDWINDOW));
    EXPECT_EQ(GetWindowLongW(w, GWL_STYLE), static_cast<int32_t>(WS_POPUP));
}

TEST_F(WindowTest, RectanglesEnumerationAndOwners) {
    WindowDesc d;
    d.className = "Game";
    d.rect = {100, 50, 916, 489};
    HWND top = Windows::Create(d);
    d = {};
    d.className = "Child";
    d.parent = top;
    HWND child = Windows::Create(d);
    d = {};
    d.className = "Other";
    d.processId = 999;
    HWND other = Windows::Create(d);
    RECT r, c;
    ASSERT_TRUE(GetWindowRect(top, &r));
    ASSERT_TRUE(GetClientRect(top, &c));
    EXPECT_EQ(r, (RECT{100, 50, 916, 489}));
    EXPECT_EQ(c, (RECT{0, 0, 800, 400}));  // minus 8 + 8 and 31 + 8
    struct Seen {
        std::vector<HWND> list;
    } seen;
    EnumWindows([](HWND h, LPARAM v) -> BOOL {
        reinterpret_cast<Seen*>(v)->list.push_back(h);
        return 1;
    }, reinterpret_cast<LPARAM>(&seen));
    // Top-level only: the task bar, the game window and the other process's window, in z-order.
    EXPECT_EQ(seen.list, (std::vector<HWND>{Windows::TaskBar(), top, other}));
    EXPECT_EQ(GetParent(child), top);
    uint32_t pid = 0;
    GetWindowThreadProcessId(other, &pid);
    EXPECT_EQ(pid, 999u);
    GetWindowThreadProcessId(top, &pid);
    EXPECT_EQ(pid, GetCurrentProcessId());
    char buf[4];
    EXPECT_EQ(GetClassNameW(child, buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "Chi");  // cut to the capacity, terminated
    EXPECT_TRUE(DestroyWindow(top));
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(WindowTest, CloseOfTheEngineWindowIsAQuitRequestTheHookMayCancel) {
    HWND game = Windows::CreateEngineWindow({});
    bool allow = false;
    Application::AddWantsToQuit([&] { return allow; });
    SendMessageW(game, WM_CLOSE, 0, 0);
    EXPECT_FALSE(Application::quitRequested());
    EXPECT_EQ(Application::cancelledQuitCount(), 1);
    allow = true;
    SendMessageW(game, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(Application::quitRequested());
    EXPECT_TRUE(IsWindow(game));
    HWND plain = Windows::Create({});
    SendMessageW(plain, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(plain));
}

TEST_F(WindowTest, PostedMessagesWaitForThePumpAndQuitIsNotDispatched) {
    g_seen.clear();
    HWND w = Windows::Create({});
    g_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<intptr_t>(&Recording)));
    PostMessageW(w, WM_KEYUP, 0x26, 0);
    PostMessageW(w, WM_QUIT, 0, 0);
    EXPECT_TRUE(g_seen.empty());
    EXPECT_EQ(Windows::PendingMessages(w), 1u);
    EXPECT_TRUE(Windows::QuitPosted());
    EXPECT_EQ(Windows::PumpMessages(), 1u);
    EXPECT_EQ(g_seen, (std::vector<uint32_t>{WM_KEYUP}));
}

TEST_F(WindowTest, TaskBarHidesAndShowsAndShellExecuteIsOnlyRecorded) {
    HWND bar = FindWindowW("Shell_TrayWnd", nullptr);
    ASSERT_EQ(bar, Windows::TaskBar());
    ShowWindow(bar, SW_HIDE);
    EXPECT_FALSE(Windows::IsVisible(bar));
    ShowWindow(bar, SW_RESTORE);
    EXPECT_TRUE(Windows::IsVisible(bar));
    EXPECT_EQ(Windows::ShowState(bar), SW_RESTORE);
    EXPECT_GT(ShellExecuteW(nullptr, "open", "C:/game/update.exe", "a b", "", 1), 32);
    EXPECT_EQ(ShellExecuteW(nullptr, "open", "", "", "", 1), 2);
    ASSERT_EQ(Windows::ShellExecuteCalls().size(), 2u);
    EXPECT_EQ(Windows::ShellExecuteCalls()[0].parameters, "a b");
}

TEST_F(WindowTest, SymbolsResolveByLibraryAndName) {
    void* user32 = LoadLibraryW("User32.dll");
    ASSERT_NE(user32, nullptr);
    EXPECT_EQ(GetProcAddress(user32, "SetWindowLongPtr"), reinterpret_cast<void*>(&SetWindowLongPtrW));
    EXPECT_EQ(GetProcAddress(user32, "SetWindowTextW"), reinterpret_cast<void*>(&SetWindowTextW));
    EXPECT_EQ(GetProcAddress(user32, "ShellExecute"), nullptr);  // shell32's
    EXPECT_EQ(GetLastError(), 127u);
    EXPECT_EQ(GetProcAddress(LoadLibraryW("shell32"), "ShellExecute"), reinterpret_cast<void*>(&ShellExecuteW));
    EXPECT_EQ(LoadLibraryW("gdi32"), nullptr);
    EXPECT_EQ(Windows::Resolved(), (std::vector<std::string>{"user32!SetWindowLongPtr", "user32!SetWindowTextW",
                                                             "shell32!ShellExecute"}));
}

}  // namespace
}  // namespace engine::win32
