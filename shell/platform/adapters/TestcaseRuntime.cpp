// TestcaseRuntime: the test-case stepper and its guarded script fetch.
#include "shell/platform/adapters/TestcaseRuntime.h"

#include <chrono>
#include <ctime>

#include "engine/core/AsciiText.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "foundation/net/WebRequestUtility.h"
#include "shell/ShellLog.h"
#include "shell/config/MemoryCache.h"
#include "shell/config/ResourceLoaderConfig.h"
#include "shell/script/LuaEnvUtil.h"

namespace angler {

namespace {
struct Settings {
    std::string folder;
    bool optIn = false;
};
Settings& S() {
    static Settings s;
    return s;
}

const char* kVmxCheck = "if framework then CS.MemoryCache.SetValue('testcase_vmx_loaded', true) end";
const char* kSyncCheck =
    "if gamespace and gamespace.gameController and gamespace.gameController.hasSync then "
    "CS.MemoryCache.SetValue('testcase_sync_game', true) end";

// Script errors are the Lua host's to report; the stepper goes on.
void Run(const char* chunk) {
    try {
        LuaEnvUtil::DoString(chunk, "chunk");
    } catch (const std::exception& e) {
        shell_log::Error(std::string("[Testcase] ") + e.what());
    }
}

std::string NowText() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &local);
    return buf;
}
}  // namespace

void TestcaseRuntime::SetTestScriptFolder(std::string address) { S().folder = std::move(address); }
const std::string& TestcaseRuntime::TestScriptFolder() { return S().folder; }
void TestcaseRuntime::SetOptIn(bool optIn) { S().optIn = optIn; }
bool TestcaseRuntime::OptIn() { return S().optIn; }

std::string TestcaseRuntime::RunRefusal() {
    if (!ResourceLoaderConfig::EnabledDevelopment()) return "not a development build";
    if (!S().optIn) return "the test-case runner is not switched on";
    if (S().folder.empty()) return "no test-script folder is configured";
    if (!engine::StartsWithIgnoreCaseAscii(S().folder, "https://")) return "the test-script folder is not an https address";
    return {};
}

void TestcaseRuntime::RunLua(const std::string& name) {
    if (const std::string why = RunRefusal(); !why.empty()) {
        shell_log::Warn("[Testcase] " + name + " not run: " + why);
        return;
    }
    const std::string address = S().folder + name + ".lua.txt?v=" + NowText();
    WebRequestUtility::Get(address, [](const WebRequestUtility::Error& error, const std::string& text) {
        if (error) {
            shell_log::Error("[错误消息]--->" + *error);
            return;
        }
        // The settings may have changed while the text was on its way.
        if (!RunRefusal().empty()) return;
        try {
            LuaEnvUtil::DoString(text, "chunk");
        } catch (const std::exception& e) {
            shell_log::Error(std::string("[Testcase] ") + e.what());
        }
    });
}

const char* TestcaseRuntime::PureModeChunk() {
    return R"lua(
local function try(f) pcall(f) end
local function hide(go) if go and not CS.binding.isnull(go) then go:SetActive(false) end end
try(function() framework.CoverModel.reconnectEnable = false end)
try(function() framework.client = nil end)
try(function() gamespace.gameController.fishController = nil end)
try(function()
    local ui = gamespace.gameController.fishingUI
    hide(ui.areaPanel)
    for _, n in ipairs({'area_top', 'weili_ui', 'first_game_task'}) do hide(ui.transform:Find(n).gameObject) end
    for _, k in ipairs({'rightList', 'rightFold', 'rightPop', 'playList', 'leftIcons', 'rightIcons', 'morePanel', 'skillPanel'}) do
        hide(ui[k])
    end
end)
try(function() hide(CS.GameObject.Find('Reporter').transform:Find('ReporterCanvas').gameObject) end)
try(function() require('game.ui.SceneBg').SetPlain({0, 1, 0, 1}) end)
try(function() hide(CS.GameObject.Find('BG/Fx_fishing')) end)
try(function()
    framework.ShowConfirm('测试模式已开启（编辑器中 Ctrl+Shift+T 开启），按 Tab 打开测试用例')
end)
)lua";
}

void TestcaseRuntime::Start() { _currentStep = TestCaseStep::StartCheckVmx; }

void TestcaseRuntime::Update() {
    switch (_currentStep) {
        case TestCaseStep::StartCheckVmx:
            MemoryCache::SetValue("testcase_vmx_loaded", false);
            _currentStep = TestCaseStep::CheckVmxLoaded;
            break;
        case TestCaseStep::CheckVmxLoaded:
            Run(kVmxCheck);
            if (MemoryCache::GetValue("testcase_vmx_loaded", false)) {
                _vmxLoadedWaitTime = 0.1f;
                _currentStep = TestCaseStep::VmxLoadedWait;
            }
            break;
        case TestCaseStep::VmxLoadedWait:
            _vmxLoadedWaitTime -= engine::Time::deltaTime();
            if (_vmxLoadedWaitTime <= 0) {
                _currentStep = TestCaseStep::AutoLogin;
                // The interface's pointer input goes off (the engine's raycaster switch on "UICanvas").
                if (auto canvas = engine::GameObject::Find("UICanvas")) {
                    if (auto raycaster = canvas->GetComponentByTypeName("GraphicRaycaster")) raycaster->SetEnabled(false);
                }
            }
            break;
        case TestCaseStep::AutoLogin:
            StartAutoLogin();
            _loginWaitTime = 1.0f;
            _currentStep = TestCaseStep::LoginWait;
            break;
        case TestCaseStep::LoginWait:
            _loginWaitTime -= engine::Time::deltaTime();
            if (_loginWaitTime <= 0) {
                MemoryCache::SetValue("testcase_sync_game", false);
                _currentStep = TestCaseStep::CheckSyncGame;
            }
            break;
        case TestCaseStep::CheckSyncGame:
            Run(kSyncCheck);
            if (MemoryCache::GetValue("testcase_sync_game", false)) _currentStep = TestCaseStep::SetPureMode;
            break;
        case TestCaseStep::SetPureMode:
            Run(PureModeChunk());
            _currentStep = TestCaseStep::StageOk;
            break;
        case TestCaseStep::StageOk:
            if (engine::Input::GetKeyDown(engine::KeyCode::Tab)) RunLua("TestcaseMain");
            break;
    }
}

void TestcaseRuntime::ResetStatics() { S() = Settings{}; }

}  // namespace angler
