// WindowsUtils: window lookup, title, channel file, program launches and the quit paths.
#include "shell/platform/windows/WindowsUtils.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/core/AsciiText.h"
#include "engine/core/Process.h"
#include "foundation/util/QString.h"
#include "shell/ApplicationHelper.h"
#include "shell/ShellLog.h"

namespace angler {

WindowsUtils::HWND WindowsUtils::gameHWnd = nullptr;
bool WindowsUtils::QuitStarted = false;

namespace {
namespace fs = std::filesystem;

std::string FullPath(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path), ec);
    return p.lexically_normal().generic_string();
}

intptr_t Num(const void* h) { return reinterpret_cast<intptr_t>(h); }

std::string Joined(const std::string& program, const std::vector<std::string>& arguments) {
    std::string out = program;
    for (const auto& a : arguments) out += " " + a;
    return out;
}

engine::ProcessStartInfo StartInfo(const std::string& program, const std::vector<std::string>& arguments) {
    std::error_code ec;
    return {program, arguments, fs::current_path(ec).string()};
}
}  // namespace

std::string WindowsUtils::ConfigFilePath() {
    return FullPath(engine::Application::dataPath() + "/../_mvd_write_data.conf");
}
std::string WindowsUtils::UpdateFileExePath() { return FullPath(engine::Application::dataPath() + "/../update.exe"); }

WindowsUtils::HWND WindowsUtils::GetProcessWnd() {
    const uint32_t pid = engine::win32::GetCurrentProcessId();
    HWND found = nullptr;
    // The marshaller clears the last error before the call; only the enumeration's own counts.
    engine::win32::SetLastError(0);
    const bool ranToEnd = WinNativeAPI::EnumWindows(
        [&](HWND window, uint32_t wantPid) {
            uint32_t owner = 0;
            if (WinNativeAPI::GetParent(window) != nullptr) return true;
            WinNativeAPI::GetWindowThreadProcessId(window, owner);
            if (owner != wantPid) return true;
            found = window;
            gameHWnd = window;
            return false;
        },
        pid);
    if (ranToEnd || engine::win32::GetLastError() != 0) found = nullptr;
    gameHWnd = found;
    shell_log::Info(QString::Format("[Win] 进程ID: {0} 窗口句柄: {1}", static_cast<int64_t>(pid),
                                    static_cast<int64_t>(Num(found))));
    return found;
}

void WindowsUtils::Init() {
    GetProcessWnd();
    ChangeTitle("Selvarin");
}

void WindowsUtils::InitAspectRation() {
    if (auto* c = aspectRationController.get()) c->Init(gameHWnd);
}

void WindowsUtils::ChangeTitle(const std::string& title) {
    if (gameHWnd) WinNativeAPI::SetWindowTextW(gameHWnd, title);
}

void WindowsUtils::Set_FullScree(bool allow) { AspectRatioController::SetAllowFullScree(allow); }
void WindowsUtils::UpdateAspectRatioAction(AspectRatioController::ResolutionChanged callback) {
    AspectRatioController::ResolutionChangedEvent = std::move(callback);
}
void WindowsUtils::InterceptCloseEvent(AspectRatioController::Action callback) {
    AspectRatioController::InterceptCloseAction = std::move(callback);
}

void WindowsUtils::CloseWindow() { engine::Application::Quit(); }

void WindowsUtils::RestartApp() {
    std::string exe = engine::Application::dataPath();
    if (size_t at = exe.find("_Data"); at != std::string::npos) exe.replace(at, 5, ".exe");
    shell_log::Info("关闭 Exe: " + exe);
    engine::Application::Quit();
}

void WindowsUtils::ApplicationQuitHandler() {
    const HWND main = engine::win32::Windows::MainWindowOf(engine::win32::GetCurrentProcessId());
    shell_log::Info(QString::Format("关闭当前进程ID: {0},{1}", static_cast<int64_t>(Num(main)),
                                    static_cast<int64_t>(Num(gameHWnd))));
    const auto answer = WinNativeAPI::SendMessage(gameHWnd, WinNativeAPI::WM_CLOSE, 0, 0);
    shell_log::Info(QString::Format("关闭应用: {0}", static_cast<int64_t>(answer)));
}

void WindowsUtils::ApplicationExitHandler() {
    shell_log::Info("终极关闭 干死");
    const HWND main = engine::win32::Windows::MainWindowOf(engine::win32::GetCurrentProcessId());
    shell_log::Info(QString::Format("关闭当前进程ID: {0},{1}", static_cast<int64_t>(Num(main)),
                                    static_cast<int64_t>(Num(gameHWnd))));
    WinNativeAPI::PostMessage(gameHWnd, WinNativeAPI::WM_QUIT, 0, 0);
    shell_log::Info("终极关闭 彻底干死");
    engine::win32::Windows::KillCurrentProcess(1);
}

std::string WindowsUtils::ReadChannelFile() {
    const std::string path = ConfigFilePath();
    std::error_code ec;
    if (!fs::exists(path, ec)) return {};
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error("cannot open " + path);
        std::string line;
        bool first = true;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (first && line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
            first = false;
            if (!line.empty()) return std::string(engine::TrimAscii(line));
        }
        if (in.bad()) throw std::runtime_error("read failed: " + path);
        return {};
    } catch (const std::exception& e) {
        shell_log::Error(std::string("读取文件异常:") + e.what());
        return {};
    }
}

void WindowsUtils::RunCommand(const std::vector<std::string>& arguments) {
    const std::string program = "powershell";
    engine::ProcessResult r = engine::Process::Run(StartInfo(program, arguments));
    if (!r.started || !r.error.empty()) {
        shell_log::Error("[Win] 命令启动进程-->" + r.error);
        return;
    }
    shell_log::Info("[Win] 调用powerSell " + r.standardOutput);
    if (r.exitCode == 0) shell_log::Info("[Win] " + Joined(program, arguments) + " 执行成功");
}

void WindowsUtils::RunProcessCommand(const std::string& program, const std::vector<std::string>& arguments) {
    const std::string line = "[Win ] " + Joined(program, arguments);
    shell_log::Info(line);
    engine::ProcessResult r = engine::Process::Run(StartInfo(program, arguments));
    if (!r.started) throw std::runtime_error(r.error);
    if (!r.error.empty()) {
        shell_log::Error("[Win] 命令启动进程异常: " + r.error);
        shell_log::Error("[Win] 异常堆栈跟踪: RunProcessCommand");
        shell_log::Info(line);
        return;
    }
    shell_log::Info("[Win] 调用RunProcessCommand " + r.standardOutput);
    if (r.exitCode == 0) shell_log::Info("[Win] " + Joined(program, arguments) + " 执行成功");
}

void WindowsUtils::RunUpdateExe(const std::vector<std::string>& arguments) {
    RunOtherExe(UpdateFileExePath(), arguments);
}

void WindowsUtils::RunOtherExe(const std::string& path, const std::vector<std::string>& arguments) {
    // The program is the path alone; the quoted parameters reach it as the vector they came from.
    WinNativeAPI::ShellExecute(nullptr, "open", path, QuoteArguments(arguments), "", 1);
}

std::string WindowsUtils::QuoteArguments(const std::vector<std::string>& arguments) {
    std::string out;
    for (const auto& a : arguments) {
        if (!out.empty()) out.push_back(' ');
        if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) {
            out += a;
            continue;
        }
        out.push_back('"');
        size_t slashes = 0;
        for (char c : a) {
            if (c == '\\') {
                ++slashes;
                continue;
            }
            if (c == '"') out.append(slashes * 2 + 1, '\\');
            else out.append(slashes, '\\');
            slashes = 0;
            out.push_back(c);
        }
        out.append(slashes * 2, '\\');
        out.push_back('"');
    }
    return out;
}

void WindowsUtils::Awake() {
    if (auto go = gameObject()) aspectRationController = go->AddComponent<AspectRatioController>();
    OnInit();
}

void WindowsUtils::OnInit() {
    if (engine::Application::isEditor()) return;
    Init();
    InitAspectRation();
}

void WindowsUtils::ResetData() { AspectRatioController::ResetData(); }

void WindowsUtils::OnDispose() {
    ResetData();
    AspectRatioController::InterceptCloseScene.clear();
    if (aspectRationController) engine::Object::Destroy(aspectRationController.As<engine::Object>());
    aspectRationController = {};
}

void WindowsUtils::ResetStatics() {
    gameHWnd = nullptr;
    QuitStarted = false;
    AspectRatioController::ResetStatics();
}

void InstallWindowsHost() {
    auto& slots = ApplicationHelper::WindowsHost();
    slots.create = [](const engine::Ref<engine::GameObject>& go) -> engine::Ref<engine::Component> {
        if (!go) return {};
        return go->AddComponent<WindowsUtils>();
    };
    slots.dispose = [](const engine::Ref<engine::Component>& c) {
        if (auto* w = dynamic_cast<WindowsUtils*>(c.get())) w->OnDispose();
    };
    slots.readChannelFile = [] { return WindowsUtils::ReadChannelFile(); };
}

}  // namespace angler
