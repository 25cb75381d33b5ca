// Tests of the Windows desktop host over the engine's Win32 stand-in: the window found and titled,
// the procedure replaced and restored, sizing through the clamp, the full-screen state machine,
// close interception, the channel file, child programs and the shell launches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "foundation/log/Log.h"
#include "shell/ApplicationHelper.h"
#include "shell/ShellReset.h"
#include "shell/platform/windows/WindowsLua.h"
#include "shell/platform/windows/WindowsUtils.h"
#include "testing/LogCapture.h"
#include "testing/LuaTestSupport.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

namespace w32 = engine::win32;
using A = AspectRatioController;

const std::string kChild = ANGLER_BINARY_DIR "/testing/angler_test_child";

// The window's own procedure before the host replaced it: records what was passed on.
std::vector<std::pair<uint32_t, w32::WPARAM>> g_passed;
w32::LRESULT Original(w32::HWND h, uint32_t m, w32::WPARAM wp, w32::LPARAM lp) {
    g_passed.emplace_back(m, wp);
    return w32::DefWindowProcW(h, m, wp, lp);
}

class WindowsHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::Init();
        g_passed.clear();
        engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
        engine::Screen::SetResolution(1280, 720, false);
        // Another process's window and a child window come before the game window.
        w32::WindowDesc other;
        other.processId = 4242;
        w32::Windows::Create(other);
        w32::WindowDesc desc;
        desc.className = "EngineWindowClass";
        desc.title = "angler";
        desc.rect = {100, 100, 100 + 1296, 100 + 679};  // client 1280 x 640
        game = w32::Windows::CreateEngineWindow(desc);
        w32::WindowDesc child;
        child.parent = game;
        w32::Windows::Create(child);
        w32::SetWindowLongPtrW(game, w32::GWLP_WNDPROC, reinterpret_cast<intptr_t>(&Original));
        host = engine::GameObject::Create("host");
        utils = host->AddComponent<WindowsUtils>();
    }
    void TearDown() override { g_passed.clear(); }

    // Sends WM_SIZING for a proposed client rectangle; returns the adjusted client rectangle.
    w32::RECT Size(int32_t edge, w32::RECT client) {
        w32::RECT r{client.left - 8, client.top - 31, client.right + 8, client.bottom + 8};
        w32::SendMessageW(game, w32::WM_SIZING, static_cast<w32::WPARAM>(edge), reinterpret_cast<w32::LPARAM>(&r));
        return {r.left + 8, r.top + 31, r.right - 8, r.bottom - 8};
    }

    test::SteppedPlayer sp;
    w32::HWND game = nullptr;
    engine::Ref<engine::GameObject> host;
    engine::Ref<WindowsUtils> utils;
    test::ResetScope reset{&ResetShellForTests};
};

TEST_F(WindowsHostTest, StartUpFindsTitlesAndReplacesTheGameWindowsProcedure) {
    EXPECT_EQ(WindowsUtils::GameHWnd(), game);
    char title[32];
    w32::GetWindowTextW(game, title, sizeof title);
    EXPECT_STREQ(title, "Selvarin");
    ASSERT_TRUE(utils->aspectRationController);
    EXPECT_EQ(w32::GetWindowLongPtrW(game, w32::GWLP_WNDPROC), reinterpret_cast<intptr_t>(&A::WndProc));
    EXPECT_EQ(A::oldWndProcPtr, reinterpret_cast<intptr_t>(&Original));
    // The 2:1 ratio applied to the screen at once, keeping the width.
    ASSERT_FALSE(engine::Screen::requests().empty());
    EXPECT_EQ(engine::Screen::requests().back(), (engine::Screen::Request{1280, 640, engine::FullScreenMode::Windowed}));
    // Messages the host does not handle reach the original procedure.
    w32::SendMessageW(game, 0x0400, 7, 0);
    ASSERT_EQ(g_passed.size(), 1u);
    EXPECT_EQ(g_passed[0].first, 0x0400u);
}

TEST_F(WindowsHostTest, NoWindowOfThisProcessLeavesTheHandleEmpty) {
    w32::Windows::Reset();
    WindowsUtils::ResetStatics();
    w32::WindowDesc other;
    other.processId = 4242;
    w32::Windows::Create(other);
    EXPECT_EQ(WindowsUtils::GetProcessWnd(), nullptr);
    WindowsUtils::ChangeTitle("x");  // no effect, no failure
}

TEST_F(WindowsHostTest, SizingKeepsTwoToOneInsideTheBoundsOnEveryEdge) {
    struct Case {
        int32_t edge;
        w32::RECT proposed;  // client rectangle
        w32::RECT expected;
        bool fullScreen;
    };
    const Case cases[] = {
        // Width-driven edges: the height follows (halves to even).
        {WinNativeAPI::WMSZ_RIGHT, {0, 0, 300, 400}, {0, 0, 375, 188}, false},      // 187.5 -> 188
        {WinNativeAPI::WMSZ_RIGHT, {0, 0, 1000, 10}, {0, 0, 1000, 500}, true},
        {WinNativeAPI::WMSZ_BOTTOMRIGHT, {0, 0, 1003, 10}, {0, 0, 1003, 502}, false},  // 501.5 -> 502
        {WinNativeAPI::WMSZ_LEFT, {99, 0, 1100, 10}, {99, 0, 1100, 500}, false},    // 1001 -> 500.5 -> 500
        {WinNativeAPI::WMSZ_RIGHT, {0, 0, 2500, 10}, {0, 0, 1920, 960}, true},
        {WinNativeAPI::WMSZ_BOTTOMLEFT, {0, 0, 100, 10}, {-275, 0, 100, 188}, false},  // right edge stays
        // Height-driven edges: the width follows and is bounded too.
        {WinNativeAPI::WMSZ_BOTTOM, {0, 0, 10, 2000}, {0, 0, 1920, 960}, false},  // not 2160 x 1080
        {WinNativeAPI::WMSZ_BOTTOM, {0, 0, 10, 100}, {0, 0, 375, 188}, true},     // 374 -> 375, then 188
        {WinNativeAPI::WMSZ_BOTTOM, {0, 0, 10, 400}, {0, 0, 800, 400}, false},
        {WinNativeAPI::WMSZ_TOP, {0, 200, 10, 800}, {0, 200, 1200, 800}, false},  // bottom stays
        // Corners on top keep the opposite corner.
        {WinNativeAPI::WMSZ_TOPLEFT, {100, 100, 900, 900}, {100, 500, 900, 900}, false},
        {WinNativeAPI::WMSZ_TOPRIGHT, {0, 0, 3000, 900}, {0, -60, 1920, 900}, false},
        // Anything else is left alone, unclamped.
        {0, {0, 0, 5000, 7}, {0, 0, 5000, 7}, false},
        {9, {0, 0, 5000, 7}, {0, 0, 5000, 7}, false},
    };
    std::vector<std::tuple<int32_t, int32_t, bool>> told;
    A::ResolutionChangedEvent = [&](int32_t wd, int32_t ht, bool fs) { told.emplace_back(wd, ht, fs); };
    for (const auto& c : cases) {
        engine::Screen::SetFullScreen(c.fullScreen);
        told.clear();
        const w32::RECT got = Size(c.edge, c.proposed);
        EXPECT_EQ(got, c.expected) << "edge " << c.edge << " proposed " << c.proposed.right - c.proposed.left << "x"
                                   << c.proposed.bottom - c.proposed.top;
        EXPECT_LE(got.right - got.left, c.edge >= 1 && c.edge <= 8 ? 1920 : 5000);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], std::make_tuple(got.right - got.left, got.bottom - got.top, c.fullScreen));
        EXPECT_EQ(A::setWidth, got.right - got.left);
    }
}

TEST_F(WindowsHostTest, FullScreenModeFromKeysAndSystemCommands) {
    std::vector<std::tuple<int32_t, int32_t, bool>> told;
    A::ResolutionChangedEvent = [&](int32_t wd, int32_t ht, bool fs) { told.emplace_back(wd, ht, fs); };
    sp.Step();  // records the monitor (1920 x 1080) while windowed
    A::SetAllowFullScree(false);
    // Left and right releases never get through.
    EXPECT_EQ(w32::SendMessageW(game, w32::WM_KEYUP, WinNativeAPI::VK_LEFT, 0), 0);
    w32::SendMessageW(game, w32::WM_KEYUP, WinNativeAPI::VK_RIGHT, 0);
    EXPECT_TRUE(g_passed.empty());
    // Up enters full-screen mode even though scripts had disallowed it.
    w32::SendMessageW(game, w32::WM_KEYUP, WinNativeAPI::VK_UP, 0);
    EXPECT_EQ(g_passed.size(), 1u);
    sp.Step();
    EXPECT_EQ(engine::Screen::requests().back(), (engine::Screen::Request{1920, 960, engine::FullScreenMode::Windowed}));
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), std::make_tuple(1920, 960, true));
    // A second Up while in it is swallowed.
    w32::SendMessageW(game, w32::WM_KEYUP, WinNativeAPI::VK_UP, 0);
    EXPECT_EQ(g_passed.size(), 1u);
    // Holding Q: the allow flag goes, the next frame clears the request, the one after leaves.
    engine::Input::SetKey(engine::KeyCode::Q, true);
    sp.Step();
    EXPECT_FALSE(A::AllowFullScree());
    EXPECT_TRUE(A::_gamefullScreen);
    engine::Input::SetKey(engine::KeyCode::Q, false);
    sp.Step();
    EXPECT_FALSE(A::_gamefullScreen);
    EXPECT_EQ(engine::Screen::width(), 1920);  // still in full-screen mode this frame
    sp.Step();
    EXPECT_EQ(engine::Screen::requests().back(), (engine::Screen::Request{1280, 640, engine::FullScreenMode::Windowed}));
    EXPECT_EQ(told.back(), std::make_tuple(1280, 640, false));
    // Maximise and restore commands set and clear both flags, and are passed on.
    w32::SendMessageW(game, w32::WM_SYSCOMMAND, w32::SC_MAXIMIZE, 0);
    EXPECT_TRUE(A::_gamefullScreen && A::AllowFullScree());
    w32::SendMessageW(game, w32::WM_SYSCOMMAND, w32::SC_RESTORE, 0);
    EXPECT_FALSE(A::_gamefullScreen || A::AllowFullScree());
    EXPECT_EQ(g_passed.back(), std::make_pair(w32::WM_SYSCOMMAND, w32::SC_RESTORE));
    // A size changed some other way snaps back to 2:1 from its height.
    sp.Step();
    engine::Screen::SetResolution(1000, 700, false);
    sp.Step();
    EXPECT_EQ(engine::Screen::requests().back(), (engine::Screen::Request{1400, 700, engine::FullScreenMode::Windowed}));
}

TEST_F(WindowsHostTest, CloseIsInterceptedOutsideTheLauncherSceneAndLetThroughInsideIt) {
    test::LogCapture log;
    int intercepted = 0;
    A::InterceptCloseAction = [&] { ++intercepted; };
    WindowsUtils::QuitStarted = true;
    // The window's close button in the scene "Untitled": handed to the scripts, the window stays.
    w32::SendMessageW(game, w32::WM_CLOSE, 0, 0);
    EXPECT_EQ(intercepted, 1);
    EXPECT_FALSE(engine::Application::quitRequested());
    EXPECT_FALSE(WindowsUtils::QuitStarted);
    EXPECT_EQ(log.CountStartingWith("[Win] 当前场景-->Untitled--->Launcher"), 1u);
    EXPECT_EQ(log.CountStartingWith("[Win] 确认拦截"), 1u);

    engine::Object::DontDestroyOnLoad(host.As<engine::Object>());
    engine::SceneManager::RegisterScene("Launcher", [](engine::Scene) {});
    ASSERT_TRUE(engine::SceneManager::LoadScene("Launcher"));
    engine::Application::Quit();
    EXPECT_FALSE(engine::Application::quitRequested());
    EXPECT_EQ(intercepted, 1);
    // The replaced procedure is back at once; the quit follows 0.01 s later.
    EXPECT_EQ(w32::GetWindowLongPtrW(game, w32::GWLP_WNDPROC), reinterpret_cast<intptr_t>(&Original));
    sp.SetDt(0.005);
    sp.Step();
    EXPECT_FALSE(engine::Application::quitRequested());
    sp.StepUntil([] { return engine::Application::quitRequested(); }, 10);
    EXPECT_TRUE(engine::Application::quitRequested());
    EXPECT_TRUE(WindowsUtils::QuitStarted);
    EXPECT_TRUE(A::IsRealCloseWin());
    EXPECT_EQ(log.CountStartingWith("[Win] 关闭"), 1u);
}

TEST_F(WindowsHostTest, QuitStepSendsCloseAndHardExitPostsQuitThenKills) {
    test::LogCapture log;
    A::_isRealCloseWin = true;
    WindowsUtils::ApplicationQuitHandler();
    EXPECT_TRUE(engine::Application::quitRequested());  // WM_CLOSE reached the engine window
    EXPECT_EQ(log.CountStartingWith("关闭当前进程ID: "), 1u);
    EXPECT_EQ(log.CountStartingWith("关闭应用: 0"), 1u);
    int killed = -1;
    w32::Windows::SetKillHandler([&](int code) { killed = code; });
    WindowsUtils::ApplicationExitHandler();
    EXPECT_TRUE(w32::Windows::QuitPosted());
    EXPECT_EQ(killed, 1);
    EXPECT_EQ(log.CountStartingWith("终极关闭 彻底干死"), 1u);
}

TEST_F(WindowsHostTest, ChannelFileGivesItsFirstNonEmptyLineTrimmed) {
    const std::string path = WindowsUtils::ConfigFilePath();
    EXPECT_EQ(path, std::filesystem::path(sp.folder().Join("_mvd_write_data.conf")).lexically_normal().generic_string());
    const std::pair<std::string, std::string> cases[] = {
        {"  qph001  \r\nsecond\n", "qph001"},
        {"\n\n\t\n", ""},  // a line of blanks is not empty: it gives the empty text
        {"\n\nabc", "abc"},
        {"", ""},
        {"\xEF\xBB\xBFid7\n", "id7"},
    };
    EXPECT_EQ(WindowsUtils::ReadChannelFile(), "");  // no file
    for (const auto& [text, id] : cases) {
        std::ofstream(path, std::ios::binary) << text;
        EXPECT_EQ(WindowsUtils::ReadChannelFile(), id) << text;
    }
    // The application helper asks the host for it on the Windows player.
    InstallWindowsHost();
    std::ofstream(path, std::ios::binary) << "pc42\n";
    EXPECT_EQ(ApplicationHelper::GetChannelID(), "pc42");
}

TEST_F(WindowsHostTest, ChildProgramsRunWithTheirArgumentsAndBothStreamsDrained) {
    test::LogCapture log;
    WindowsUtils::RunProcessCommand(kChild, {"args", "a \"b\" c", "x; echo no", "&& y"});
    EXPECT_EQ(log.CountStartingWith("[Win ] " + kChild + " args a \"b\" c x; echo no && y"), 1u);
    EXPECT_EQ(log.CountStartingWith("[Win] 调用RunProcessCommand a \"b\" c\nx; echo no\n&& y\n"), 1u);
    EXPECT_EQ(log.CountContaining(" 执行成功"), 1u);
    log.Clear();
    WindowsUtils::RunProcessCommand(kChild, {"streams", "out", std::to_string(3 << 20), "5"});
    EXPECT_EQ(log.CountStartingWith("[Win] 调用RunProcessCommand out"), 1u);
    EXPECT_EQ(log.CountContaining(" 执行成功"), 0u);  // exit code 5
    EXPECT_THROW(WindowsUtils::RunProcessCommand("/no/such/program", {}), std::runtime_error);
    log.Clear();
    // No powershell on this machine: the start failure is logged, nothing reaches the caller.
    WindowsUtils::RunCommand({"-Command", "Get-Date"});
    EXPECT_EQ(log.CountStartingWith("[Win] 命令启动进程-->cannot start powershell"), 1u);
}

TEST_F(WindowsHostTest, ShellLaunchesAreOpenVerbWithoutWaiting) {
    WindowsUtils::RunUpdateExe({"--channel", "a;b"});
    WindowsUtils::RunOtherExe("C:/Tools/other.exe", {"-x", "say \"hi\"", "", "C:\\dir\\", "a\\\"b"});
    const auto& calls = w32::Windows::ShellExecuteCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].verb, "open");
    EXPECT_EQ(calls[0].file, WindowsUtils::UpdateFileExePath());
    EXPECT_EQ(calls[0].parameters, "--channel a;b");
    EXPECT_EQ(calls[0].directory, "");
    EXPECT_EQ(calls[0].showCommand, 1);
    EXPECT_EQ(calls[1].file, "C:/Tools/other.exe");
    // Quoted so that the program's own command-line parsing gives back the five arguments.
    EXPECT_EQ(calls[1].parameters, R"(-x "say \"hi\"" "" C:\dir\ "a\\\"b")");
}

TEST_F(WindowsHostTest, SetWindowLongGoesByPointerSizeAndTaskBarHidesAndShows) {
    const intptr_t full = reinterpret_cast<intptr_t>(&Original);
    const size_t before = w32::Windows::Calls().size();
    EXPECT_EQ(WinNativeAPI::SetWindowLong(game, A::GWLP_WNDPROC, full), reinterpret_cast<intptr_t>(&A::WndProc));
    EXPECT_EQ(w32::Windows::Calls().at(before), "SetWindowLongPtrW");
    const size_t mid = w32::Windows::Calls().size();
    EXPECT_EQ(WinNativeAPI::SetWindowLongFor(4, game, w32::GWL_STYLE, 0x1234), static_cast<int32_t>(w32::WS_OVERLAPPEDWINDOW));
    EXPECT_EQ(w32::Windows::Calls().at(mid), "SetWindowLongW");
    WinNativeAPI::HideTaskBar();
    EXPECT_FALSE(w32::Windows::IsVisible(w32::Windows::TaskBar()));
    WinNativeAPI::ShowTaskBar();
    EXPECT_TRUE(w32::Windows::IsVisible(w32::Windows::TaskBar()));
    EXPECT_EQ(w32::Windows::ShowState(w32::Windows::TaskBar()), WinNativeAPI::SW_RESTORE);
}

TEST_F(WindowsHostTest, TheHelperMakesTheHostOnTheWindowsPlayerAndDisposesIt) {
    InstallWindowsHost();
    auto go = engine::GameObject::Create("app");
    auto helper = go->AddComponent<ApplicationHelper>();
    ASSERT_TRUE(helper->windowsUtils);
    auto made = helper->windowsUtils.As<WindowsUtils>();
    ASSERT_TRUE(made);
    auto controller = made->aspectRationController;
    AspectRatioController::InterceptCloseAction = [] {};
    engine::Object::DestroyImmediate(helper.As<engine::Object>());
    EXPECT_FALSE(AspectRatioController::InterceptCloseAction);
    EXPECT_EQ(AspectRatioController::InterceptCloseScene, "");
    sp.Step();
    EXPECT_FALSE(controller);
    EXPECT_FALSE(made);
}

class WindowsLuaTest : public test::LuaTest {
protected:
    void SetUp() override {
        engine::lua::Registry::Global().Add(&RegisterWindowsLua);
        lua_ = std::make_unique<engine::lua::LuaState>();
    }
    void TearDown() override { lua_.reset(); }
    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetShellForTests};
};

TEST_F(WindowsLuaTest, ScriptsReachConstantsRectanglesAndPrograms) {
    w32::WindowDesc d;
    d.rect = {10, 20, 826, 659};
    auto h = w32::Windows::Create(d);
    Exec("H = " + std::to_string(reinterpret_cast<intptr_t>(h)));
    test::LogCapture log;
    Log::Init();
    ExpectEach({
        {"return CS.WinNativeAPI.WM_SIZING", "532"},
        {"return CS.WinNativeAPI.WMSZ_BOTTOMRIGHT", "8"},
        {"return CS.WinNativeAPI.User32dll", "user32.dll"},
        {"local ok, r = CS.WinNativeAPI.GetWindowRect(H) return tostring(ok)..r.Left..','..r.Bottom", "true10,659"},
        {"local r = CS.WinNativeAPI.RECT.New() local ok = CS.WinNativeAPI.GetClientRect(H, r) return r.Right..'x'..r.Bottom",
         "800x600"},
        {"local r = CS.WinNativeAPI.RECT.New(1,2,3,4) r.Top = 9 return r.Top + r.Bottom", "13"},
        {"return select(2, CS.WinNativeAPI.GetClassName(H))", "Window"},
        {"local n = 0 CS.WinNativeAPI.EnumWindows(function(w, v) n = n + 1 return true end, 0) return n", "2"},
        {"CS.WindowsUtils.RunProcessCommand('" + kChild + "', {'args', 'it\\'s; fine'}) return 1", "1"},
        {"CS.WindowsUtils.RunProcessCommand('" + kChild + "', 'args') return 1", "1"},
    });
    EXPECT_EQ(log.CountStartingWith("[Win] 调用RunProcessCommand it's; fine\n"), 1u);
    EXPECT_EQ(log.CountStartingWith("[Win] 调用RunProcessCommand "), 2u);
}

}  // namespace
}  // namespace angler
