// Tests that boot real packages (laid out with LauncherPackage, the startup script sealed with the
// envelope code respack uses) through the launcher: the launch chunk, the stage switches on the
// global timer, the per-frame hooks and their accumulators, the command line, soft restart in both
// scene cases, shut-down, and the boot failures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/CrashReporter.h"
#include "engine/core/Debug.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/lua/Lua.h"
#include "foundation/log/Log.h"
#include "foundation/timer/Timer.h"
#include "shell/ApplicationHelper.h"
#include "shell/EnvHelper.h"
#include "shell/Launcher.h"
#include "shell/LauncherPackage.h"
#include "shell/LauncherScriptHost.h"
#include "shell/LauncherServices.h"
#include "shell/LauncherState.h"
#include "shell/ShellReset.h"
#include "shell/config/MemoryCache.h"
#include "shell/config/ResourceLoaderConfig.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

// Boots a small package in a stepped player and watches the launcher through a probe that its
// scripts call. Boot writes and installs the package, loads the "Launcher" scene and runs a frame;
// from there the stages move on as scripts call back into the launcher and frames pass. Updater
// and game modules come from loaders placed in LauncherServices, so these have to be set before
// their stage starts. Script results land in the two global maps here, because each stage has its
// own Lua state and the counts must outlive it.
std::map<std::string, int> g_hits;
std::map<std::string, std::vector<double>> g_values;
// Has no content; it only gives the registry a type under which to offer the probe's static
// functions.
struct Probe {};
void RegisterProbe(engine::lua::Registry& r) {
    r.Class<Probe>("TestProbe")
        .Function("Hit", [](std::string name) { ++g_hits[name]; })
        .Function("Value", [](std::string name, double v) { g_values[name].push_back(v); })
        .Function("LogException", [](std::string text) { engine::Debug::LogException(text); });
}

// Reports the flag that main received as part of the hit name, then ends the updater stage at once
// so that the game stage can follow.
const char* kUpdaterCallsCheckFinished = R"(
function main(inPlayer)
  CS.TestProbe.Hit(inPlayer and "updater:true" or "updater:false")
  CS.Launcher.Instance:CheckFinished()
end)";

// The three global functions besides main are the per-frame hooks. Each records the number it is
// given, so tests can check the value as well as how often it was called.
const char* kGameWithHooks = R"(
function main() CS.TestProbe.Hit("game") end
function OnLuaUpdate(dt) CS.TestProbe.Value("frame", dt) end
function OnLuaUpdate30Fps(t) CS.TestProbe.Value("30fps", t) end
function OnLuaUpdateSecond(t) CS.TestProbe.Value("second", t) end
)";

// Shared by the boot tests. It collects every engine log message in lines and keeps the installed
// package in load, so a test can reuse its fields for another launcher.
class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The probe must be in the registry before Boot, because the launch stage already runs a
        // script that may call it.
        engine::lua::Registry::Global().Add(&RegisterProbe);
        g_hits.clear();
        g_values.clear();
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        logId = engine::Application::AddLogMessageReceived(
            [this](const std::string& m, const std::string&, engine::LogType) { lines.push_back(m); });
    }
    void TearDown() override {
        // The slots capture the test body's counters, which are gone by now: empty them before the
        // launcher's tear-down calls them.
        LauncherServices::Reset();
        // Destroys the launcher while the log listener is still attached. The listener captures
        // this, so it is removed next, before the fixture goes.
        engine::Player::Reset();
        engine::Application::RemoveLogMessageReceived(logId);
    }

    // Lays the package out, installs it, loads the first scene and runs the first frame.
    void Boot(LauncherPackageContents layout) {
        const std::string dir = sp.folder().Join("pkg");
        // The order matters: the package must be on disk before Install, and its scenes registered
        // before LoadScene can find "Launcher". The Step then lets the launcher start and run the
        // startup script.
        LauncherPackage::Write(dir, layout);
        load = LauncherPackage::Install(dir);
        ASSERT_TRUE(load.ok) << load.error;
        engine::Application::SetStreamingAssetsPath(load.streamingPath);
        ResourceLoaderConfig::Reset();
        LauncherPackage::RegisterScenes(load.fields);
        ASSERT_TRUE(engine::SceneManager::LoadScene("Launcher"));
        sp.Step();
        ASSERT_TRUE(Launcher::Instance());
    }
    // Requires a live launcher, since it dereferences without a check. Tests that destroy the
    // launcher must not call it afterwards.
    Launcher& L() { return *Launcher::Instance().get(); }
    // Supplies Lua modules from memory: the lite loader serves the updater stage and the full
    // loader the game stage. The map is copied into the loader, so the caller's map may go; a name
    // that is not in it returns nullopt and makes the script's require fail.
    void UseModules(std::map<std::string, std::string> modules, bool full) {
        auto loader = [modules](const std::string& name) -> std::optional<std::string> {
            auto it = modules.find(name);
            if (it == modules.end()) return std::nullopt;
            return it->second;
        };
        if (full)
            LauncherServices::Get().fullLoadLua = loader;
        else
            LauncherServices::Get().liteLoadLua = loader;
    }
    bool StepUntilStage(Launcher::Stage stage, int frames = 20) {
        // The instance is tested first because L() may not be used without one. The default of 20
        // frames covers 0.2 s at this fixture's frame length.
        return sp.StepUntil([&] { return Launcher::Instance() && L().stage() == stage; }, frames);
    }
    bool Logged(const std::string& text) const {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    test::SteppedPlayer sp{0.01};
    LauncherPackageLoad load;
    std::vector<std::string> lines;
    int logId = 0;
    test::ResetScope reset{&ResetShellForTests};  // last: resets before SetUp and right after TearDown
};

// Follows one boot through its three stages. The startup script calls StartRun, the updater's main
// calls CheckFinished, and each switch is put on the global timer rather than made inside the
// call, so a script's own state is not replaced while it runs.
TEST_F(LauncherTest, StartupScriptRunsAsChunkLaunchAndStagesFollowOnTheGlobalTimer) {
    LauncherPackageContents layout;
    layout.startupSource = R"(
CS.TestProbe.Hit("launch")
if debug.getinfo(1, "S").source:find("launch", 1, true) then CS.TestProbe.Hit("chunk named launch") end
CS.Launcher.Instance:StartRun()
)";
    UseModules({{"updater.script.main", kUpdaterCallsCheckFinished}}, false);
    UseModules({{"vmx.main", kGameWithHooks}}, true);
    Boot(layout);
    EXPECT_EQ(g_hits["launch"], 1);
    EXPECT_EQ(g_hits["chunk named launch"], 1);
    // StartRun has been called by now, yet the stage is unchanged, which shows that the switch is
    // deferred.
    EXPECT_EQ(L().stage(), Launcher::Stage::Launch);
    const double launchedAt = engine::Time::timeAsDouble();
    ASSERT_TRUE(StepUntilStage(Launcher::Stage::Updater));
    EXPECT_GE(engine::Time::timeAsDouble() - launchedAt, 0.001);
    EXPECT_GE(engine::Time::frameCount(), 3);  // due in one timer pass, run in the next
    // In a player the updater's main gets true although EnableUpdate is false.
    EXPECT_EQ(g_hits["updater:true"], 1);
    ASSERT_TRUE(StepUntilStage(Launcher::Stage::Game));
    EXPECT_EQ(g_hits["game"], 1);
    EXPECT_TRUE(L().hasHooks());
    EXPECT_TRUE(L().lastError().empty());
    EXPECT_TRUE(Logged("使用默认rootpath:"));
}

// No lite loader is set, so the updater's require cannot be answered. The stage still counts as
// Updater, and the error must name the missing module.
TEST_F(LauncherTest, UpdaterRequireFailsClearlyWithoutTheResourceLoader) {
    LauncherPackageContents layout;
    layout.startupSource = "CS.Launcher.Instance:InitFinished()";
    Boot(layout);
    sp.Step(5);
    EXPECT_EQ(L().stage(), Launcher::Stage::Updater);
    EXPECT_NE(L().lastError().find("updater.script.main"), std::string::npos) << L().lastError();
}

// An error in the game's main must not end the launcher. The stage is still reached, the error is
// kept with prefix, message and traceback, and no hooks are taken from the failed script.
TEST_F(LauncherTest, GameStageMainErrorIsLoggedWithItsTraceback) {
    LauncherPackageContents layout;
    layout.startupSource = "CS.Launcher.Instance:InitFinished()";
    UseModules({{"updater.script.main", kUpdaterCallsCheckFinished}}, false);
    UseModules({{"vmx.main", R"(
local function deepInTheGame() error("no fish today") end
function main() deepInTheGame() end
)"}},
               true);
    Boot(layout);
    ASSERT_TRUE(StepUntilStage(Launcher::Stage::Game));
    const std::string& e = L().lastError();
    EXPECT_NE(e.find("[Launcher] game stage failed: "), std::string::npos) << e;
    EXPECT_NE(e.find("no fish today"), std::string::npos) << e;
    EXPECT_NE(e.find("stack traceback:"), std::string::npos) << e;
    EXPECT_NE(e.find("deepInTheGame"), std::string::npos) << e;
    EXPECT_TRUE(Logged("stack traceback:"));
    EXPECT_FALSE(L().hasHooks());
}

// While a launcher exists, a logged exception is reported with the Lua stack of the script that is
// running. The test logs one from inside the startup script and one after the launcher is
// destroyed.
TEST_F(LauncherTest, ExceptionReportsCarryTheLuaStackWhileTheLauncherLives) {
    auto recorder = std::make_shared<engine::RecordingCrashReporter>();
    engine::CrashReporting::SetReporter(recorder);
    LauncherPackageContents layout;
    layout.startupSource = R"(
local function castTheLine() CS.TestProbe.LogException("hook snapped") end
castTheLine()
)";
    Boot(layout);
    auto reports = recorder->Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].message, "hook snapped");
    const std::string& stack = reports[0].stackTrace;
    // rfind with position 0 can match only at the start, so this checks a prefix. The substr below
    // takes the last six characters, the length of the closing line break and four stars.
    EXPECT_EQ(stack.rfind("\r\n*****\r\nstack traceback:", 0), 0u) << stack;
    EXPECT_NE(stack.find("castTheLine"), std::string::npos) << stack;
    EXPECT_EQ(stack.substr(stack.size() - 6), "\r\n****") << stack;
    // Once the launcher is gone, reports carry only their own stack.
    engine::Object::Destroy(L().gameObject().As<engine::Object>());
    sp.Step();
    engine::Debug::LogException("after the launcher");
    reports = recorder->Reports();
    // The reporter is removed before the ASSERT, which could leave the test early with the
    // recorder still installed.
    engine::CrashReporting::Reset();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].stackTrace, "");
}

// Each accumulator adds the frame time, fires at most once per frame with the gathered value and
// then subtracts its period of 0.033 s or 1 s. The rest is kept, so a long frame is paid off over
// the following ones.
TEST_F(LauncherTest, AccumulatorsFireOncePerFrameAndKeepTheRemainder) {
    LauncherPackageContents layout;
    layout.startupSource = "CS.Launcher.Instance:InitFinished()";
    UseModules({{"updater.script.main", kUpdaterCallsCheckFinished}}, false);
    UseModules({{"vmx.main", kGameWithHooks}}, true);
    Boot(layout);
    ASSERT_TRUE(StepUntilStage(Launcher::Stage::Game));
    // Start from a known point: let the 30 fps accumulator fire away, then read what is left.
    g_values.clear();
    // Boot and the stage switches leave an unknown rest, so the expected values are computed from
    // it.
    const float before30 = L().time30Fps();
    sp.SetDt(0.1);
    sp.Step();
    ASSERT_EQ(g_values["30fps"].size(), 1u);
    EXPECT_NEAR(g_values["30fps"][0], before30 + 0.1, 1e-5);
    EXPECT_NEAR(L().time30Fps(), before30 + 0.1 - 0.033, 1e-5);
    // With a rest of 0.01 the long frame gave 0.11 and left 0.077. The next two tiny frames fire
    // at 0.0771 and 0.0442 and leave about 0.0112, which is below 0.033, so the three frames after
    // them stay silent.
    sp.SetDt(0.0001);
    sp.Step();
    sp.Step();
    EXPECT_EQ(g_values["30fps"].size(), 3u);  // the long frame's remainder fires twice more
    sp.Step(3);
    EXPECT_EQ(g_values["30fps"].size(), 3u);  // then it waits for 0.033 s again
    // The second hook gets the gathered value, not 1.
    g_values.clear();
    sp.SetDt(0.3);
    // Four frames add 1.2 s to less than a second already gathered. Starting from 0.15, say, the
    // third frame reaches 1.05 and fires, 0.05 remains, and the fourth ends at 0.35.
    sp.Step(4);
    ASSERT_EQ(g_values["second"].size(), 1u);
    EXPECT_GE(g_values["second"][0], 1.0);
    EXPECT_LT(L().timeSec(), 1.0f);
    EXPECT_EQ(g_values["frame"].size(), 4u);
    EXPECT_NEAR(g_values["frame"][0], 0.3, 1e-6);
}

// The periods are subtracted even when no script listens. Otherwise the time spent in the launch
// stage would pile up and make the hooks fire in a row once the game stage starts.
TEST_F(LauncherTest, AccumulatorsCountDownWithoutHooks) {
    LauncherPackageContents layout;
    layout.startupSource = "-- stays in the launch stage";
    Boot(layout);
    const float t30 = L().time30Fps();
    sp.SetDt(0.1);
    sp.Step();
    EXPECT_NEAR(L().time30Fps(), t30 + 0.1f - 0.033f, 1e-5);
    EXPECT_FALSE(L().hasHooks());
}

TEST_F(LauncherTest, CommandLineRules) {
    // A small encoder for the test's own arguments. Three bytes become four characters of six bits
    // each; one left-over byte gives two characters and "==", two give three characters and "=".
    // "A" is 0x41, shifted to 0x410000, whose top two groups are both 16, so it becomes "QQ==".
    auto b64 = [](const std::string& s) {
        static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        size_t i = 0;
        for (; i + 2 < s.size(); i += 3) {
            // The casts to uint8_t matter because char may be signed: the bytes of "二" are above
            // 127 and would otherwise set the higher bits of n.
            uint32_t n = (uint8_t(s[i]) << 16) | (uint8_t(s[i + 1]) << 8) | uint8_t(s[i + 2]);
            for (int k = 18; k >= 0; k -= 6) out += t[(n >> k) & 63];
        }
        if (i + 1 == s.size()) {
            uint32_t n = uint8_t(s[i]) << 16;
            out += t[(n >> 18) & 63];
            out += t[(n >> 12) & 63];
            out += "==";
        } else if (i + 2 == s.size()) {
            uint32_t n = (uint8_t(s[i]) << 16) | (uint8_t(s[i + 1]) << 8);
            out += t[(n >> 18) & 63];
            out += t[(n >> 12) & 63];
            out += t[(n >> 6) & 63];
            out += '=';
        }
        return out;
    };
    using P = engine::RuntimePlatform;
    struct Case {
        std::vector<std::string> args;
        P platform;
        std::string expected;
        size_t failures;
    };
    const std::string a = b64("{\"a\":1}"), b = b64("{\"b\":\"二\"}");
    // The last AppConfig argument decides, even when it is broken: a bad one after a good one
    // gives an empty text and one failure. The prefix is case-sensitive and the value ends at the
    // next colon. On WindowsPlayer a closing quote is dropped, and an empty value counts as a
    // failure there but not on Android.
    for (const auto& c : std::vector<Case>{
             {{"x", "AppConfig:" + a, "AppConfig:" + b}, P::Android, "{\"b\":\"二\"}", 0},
             {{"AppConfig:" + a, "AppConfig:%%%"}, P::Android, "", 1},
             {{"AppConfig:"}, P::Android, "", 0},
             {{"AppConfig:" + a + ":tail"}, P::Android, "{\"a\":1}", 0},
             {{"AppConfig:" + a + "\""}, P::WindowsPlayer, "{\"a\":1}", 0},
             {{"AppConfig:"}, P::WindowsPlayer, "", 1},
             {{"AppConfig:" + a.substr(0, a.size() - 1)}, P::Android, "", 1},
             {{"appconfig:" + a}, P::Android, "", 0},
         }) {
        std::vector<std::string> failures;
        EXPECT_EQ(Launcher::ReadCommandLine(c.args, c.platform, &failures), c.expected) << c.args.back();
        EXPECT_EQ(failures.size(), c.failures) << c.args.back();
    }
    EXPECT_EQ(Launcher::DecodeBase64("QQ=="), std::optional<std::string>("A"));
    // Padding may stand only at the very end: neither a "=" between digits nor further data after
    // the padding is accepted.
    EXPECT_EQ(Launcher::DecodeBase64("Q=Q="), std::nullopt);
    EXPECT_EQ(Launcher::DecodeBase64("QQ==QQ=="), std::nullopt);
}

// The decoded command line must reach the startup script unchanged as the global CommandLine,
// while the log gets just its size, here 24 bytes. The arguments have to be set before Boot, which
// is when the launcher reads them.
TEST_F(LauncherTest, CommandLineReachesTheScriptAndOnlyItsLengthIsLogged) {
    const std::string secret = "{\"token\":\"s3cr3t-value\"}";
    engine::Application::SetCommandLineArgs({"angler", "AppConfig:eyJ0b2tlbiI6InMzY3IzdC12YWx1ZSJ9"});
    LauncherPackageContents layout;
    layout.startupSource = R"(if CommandLine == '{"token":"s3cr3t-value"}' then CS.TestProbe.Hit("cmd") end)";
    Boot(layout);
    EXPECT_EQ(Launcher::CommandLine(), secret);
    EXPECT_EQ(g_hits["cmd"], 1);
    EXPECT_TRUE(Logged("jsonStr: " + std::to_string(secret.size()) + " bytes"));
    // Searching for a fragment also catches a log line that prints just part of the value.
    EXPECT_FALSE(Logged("s3cr3t"));
    // With a command line the scripts set the game folder.
    EXPECT_EQ(EnvHelper::GameName(), "");
}

TEST_F(LauncherTest, GameFolderFromThePackagesDirsTxt) {
    LauncherPackageContents layout;
    layout.startupSource = "";
    layout.dirsTxt = "vmx\r\nupdater\r\n\r\n  fish01  \r\n";
    Boot(layout);
    EXPECT_EQ(EnvHelper::GameName(), "fish01");
}

// A soft restart in the launcher's own scene reuses the scene instead of loading it again. Direct
// children of UIRoot stay, what hangs below them goes, and the launch stage runs a second time.
TEST_F(LauncherTest, RestartInTheLauncherSceneKeepsUiRootChildrenAndDestroysGrandchildren) {
    LauncherPackageContents layout;
    layout.startupSource = R"(CS.TestProbe.Hit("launch"); CS.Launcher.Instance:InitFinished())";
    UseModules({{"updater.script.main", kUpdaterCallsCheckFinished}}, false);
    UseModules({{"vmx.main", kGameWithHooks}}, true);
    int fullUpdates = 0, fullDestroys = 0, physic = 0, bundleResets = 0;
    LauncherServices::Get().fullUpdate = [&] { ++fullUpdates; };
    LauncherServices::Get().fullDestroy = [&] { ++fullDestroys; };
    LauncherServices::Get().physicDestroy = [&] { ++physic; };
    LauncherServices::Get().bundleRestDownLoadInfo = [&] { ++bundleResets; };
    Boot(layout);
    ASSERT_TRUE(StepUntilStage(Launcher::Stage::Game));
    auto uiRoot = engine::GameObject::Find("UICanvas/UIRoot");
    ASSERT_TRUE(uiRoot);
    // Builds the chain UIRoot, Panel, Button, Icon: the panel is the child that must stay, the
    // other two are the levels that must go.
    auto panel = engine::GameObject::Create("Panel", uiRoot->transform());
    auto button = engine::GameObject::Create("Button", panel->transform());
    auto icon = engine::GameObject::Create("Icon", button->transform());
    const int scenesBefore = engine::SceneManager::sceneCount();
    // Restart tears down the stage within the call: the service slots have been called and the
    // hooks dropped when it returns. Only the destruction of objects and the new launch stage wait
    // for frames.
    L().Restart();
    EXPECT_EQ(bundleResets, 1);
    EXPECT_GE(fullDestroys, 1);
    EXPECT_EQ(physic, 1);
    EXPECT_FALSE(L().hasHooks());
    EXPECT_TRUE(ApplicationHelper::TempDisableReporter());
    // Taken after Restart so that a higher count later can come only from frames run since then.
    const int updatesAtRestart = fullUpdates;
    sp.Step();  // deferred destruction at the end of this frame; the launch stage runs on the next
    EXPECT_TRUE(panel);
    EXPECT_FALSE(button);
    EXPECT_FALSE(icon);
    // An unchanged scene count together with the active scene's name shows that nothing was loaded
    // on top.
    EXPECT_EQ(engine::SceneManager::sceneCount(), scenesBefore);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Launcher");
    EXPECT_EQ(g_hits["launch"], 2);
    EXPECT_EQ(L().stage(), Launcher::Stage::Launch);
    // The game stage's tick stays until the next stage sets its own.
    EXPECT_GT(fullUpdates, updatesAtRestart);
}

// Restarting from another scene loads the launcher scene again, and that scene brings a launcher
// of its own. The first instance must stay in charge and run the launch stage again, while the
// newcomer goes without tearing anything down.
TEST_F(LauncherTest, RestartFromAnotherSceneSurvivesTheLaterInstance) {
    LauncherPackageContents layout;
    layout.startupSource = R"(CS.TestProbe.Hit("launch"))";
    int physic = 0;
    LauncherServices::Get().physicDestroy = [&] { ++physic; };
    Boot(layout);
    engine::SceneManager::RegisterScene("Hall",
                                        [](engine::Scene) { engine::GameObject::Create("HallRoot"); });
    ASSERT_TRUE(engine::SceneManager::LoadScene("Hall"));
    sp.Step();
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name(), "Hall");
    // Held as a reference of its own, so the check below can tell the original launcher from the
    // one the scene creates.
    engine::Ref<Launcher> first = Launcher::Instance();
    first->Restart();
    EXPECT_EQ(physic, 1);
    sp.Step(4);
    // The scene's own launcher had an "EventSystem" child: it went, and its going left the shared
    // state alone, so the first launcher's fresh launch stage is still alive.
    EXPECT_EQ(Launcher::Instance().get(), first.get());
    EXPECT_EQ(engine::Object::FindObjectsOfType<Launcher>(true).size(), 1u);
    // Still 1, the call made by Restart itself: the second launcher's going must not run the
    // shared tear-down.
    EXPECT_EQ(physic, 1);
    EXPECT_EQ(g_hits["launch"], 2);
    EXPECT_EQ(first->stage(), Launcher::Stage::Launch);
    ASSERT_NE(LauncherScriptHost::Current().state(), nullptr);
    EXPECT_FALSE(LauncherScriptHost::Current().state()->IsDisposed());
    EXPECT_TRUE(Log::EngineLogHooked());
}

// Destroying the real launcher has to undo everything it set up: the helper is gone, the log hook
// is released, the script host has no state, and the lite and bundle slots are each called once.
TEST_F(LauncherTest, ShutDownTearsDownAndUnsubscribesTheLogHandler) {
    LauncherPackageContents layout;
    layout.startupSource = "";
    int lite = 0, shutdown = 0, dispose = 0;
    LauncherServices::Get().liteDestroy = [&] { ++lite; };
    LauncherServices::Get().bundleShutdown = [&] { ++shutdown; };
    LauncherServices::Get().bundleDispose = [&] { ++dispose; };
    Boot(layout);
    EXPECT_TRUE(Log::EngineLogHooked());
    auto helper = L().AppHelper();
    EXPECT_TRUE(helper);
    ASSERT_NE(LauncherScriptHost::Current().state(), nullptr);
    engine::Object::Destroy(L().gameObject().As<engine::Object>());
    // Destruction is deferred to the end of the frame, so none of the checks below would hold
    // before this Step.
    sp.Step();
    EXPECT_FALSE(Launcher::Instance());
    EXPECT_FALSE(helper);
    EXPECT_FALSE(Log::EngineLogHooked());
    EXPECT_EQ(lite, 1);
    EXPECT_EQ(shutdown, 1);
    EXPECT_EQ(dispose, 1);
    EXPECT_EQ(LauncherScriptHost::Current().state(), nullptr);
}

// The script is sealed under another key name than the launcher uses to open it. The launcher
// itself still starts, but it must report that the script could not be deciphered and run none of
// it.
TEST_F(LauncherTest, BootFailures) {
    LauncherPackageContents wrongKey;
    wrongKey.startupSource = "CS.TestProbe.Hit('never')";
    wrongKey.startupKeyName = "not-launch";
    Boot(wrongKey);
    EXPECT_NE(L().lastError().find("could not be deciphered"), std::string::npos) << L().lastError();
    EXPECT_EQ(g_hits["never"], 0);
}

TEST_F(LauncherTest, ScriptErrorInTheLaunchChunkIsReported) {
    LauncherPackageContents layout;
    layout.startupSource = "error('boom in launch')";
    Boot(layout);
    EXPECT_NE(L().lastError().find("boom in launch"), std::string::npos) << L().lastError();
}

// These packages fail in Install, before any scene is loaded, so Boot is not used. Each refusal
// must say what is wrong with the package.
TEST_F(LauncherTest, PackageWithoutStartupScriptIsRefused) {
    LauncherPackageContents layout;
    layout.writeStartup = false;
    const std::string dir = sp.folder().Join("pkg");
    LauncherPackage::Write(dir, layout);
    auto l = LauncherPackage::Install(dir);
    EXPECT_FALSE(l.ok);
    EXPECT_NE(l.error.find("startup script"), std::string::npos);
    // Broken field files and names that would leave the built-in folder are refused too.
    for (const auto& [fields, message] : std::vector<std::pair<std::string, std::string>>{
             {"{not json", "not a JSON object"},
             {"[1, 2]", "not a JSON object"},
             {R"({"StartupScript": 5})", "names no StartupScript"},
             {R"({"StartupScript": "../launcher.json"})", "is missing"},
         }) {
        sp.folder().WriteFile("pkg/launcher.json", fields);
        auto broken = LauncherPackage::Install(dir);
        EXPECT_FALSE(broken.ok) << fields;
        EXPECT_NE(broken.error.find(message), std::string::npos) << fields << ": " << broken.error;
    }
}

// A startup name that leaves builtin/ is refused by its form, before any lookup: here a good
// startup script lies outside builtin/ under that path and the asset registry already holds the
// name (registered by hand, as the engine side may), so only the name check stands in the way.
TEST_F(LauncherTest, StartupNamesOutsideTheBuiltinFolderAreRefusedEvenWhenTheyResolve) {
    LauncherPackageContents layout;
    layout.startupSource = "return 1";
    const std::string dir = sp.folder().Join("pkg");
    LauncherPackage::Write(dir, layout);
    // Reuses the sealed bytes that Write produced, so the copy outside builtin/ would be a valid
    // startup script if it were ever accepted.
    const std::string sealed = sp.folder().ReadFile("pkg/builtin/launch");
    ASSERT_FALSE(sealed.empty());
    for (const std::string name : {"../secret", "..", "sub/secret", "sub\\secret"}) {
        sp.folder().WriteFile("pkg/secret", sealed);
        engine::BuiltinAssets::Register(name, sealed);
        // The JSON library escapes the name, which the backslash in "sub\secret" needs to arrive
        // unchanged.
        sp.folder().WriteFile("pkg/launcher.json", nlohmann::json{{"StartupScript", name}}.dump());
        auto l = LauncherPackage::Install(dir);
        EXPECT_FALSE(l.ok) << name;
        EXPECT_EQ(l.error, "startup script \"" + name + "\" is missing from builtin/") << name;
        EXPECT_FALSE(l.fields.StartupScript) << name;
        // The registration is taken back so that each round finds just the name it tests.
        engine::BuiltinAssets::Unregister(name);
    }
}

// Package files are configuration: a huge one (sparse here) is refused by its size, naming it.
TEST_F(LauncherTest, OversizedPackageFilesAreRefusedByTheirSize) {
    LauncherPackageContents layout;
    // The channel file is needed on disk, since resize_file below cannot create it.
    layout.channelId = "{}";
    const std::string dir = sp.folder().Join("pkg");
    for (const std::string relative : {"launcher.json", "builtin/launch", "builtin/ChannelID"}) {
        // Every round writes the whole package again, which restores the file that the previous
        // round enlarged and removed.
        LauncherPackage::Write(dir, layout);
        const std::string path = sp.folder().Join("pkg/" + relative);
        std::filesystem::resize_file(path, uint64_t{2} << 30);
        auto l = LauncherPackage::Install(dir);
        EXPECT_FALSE(l.ok) << relative;
        // Two GiB is 2147483648 bytes and the cap of 16777216 is 16 MiB. The message has to give
        // the path and both numbers.
        EXPECT_NE(l.error.find(path + " is 2147483648 bytes, above the cap of 16777216 bytes"),
                  std::string::npos)
            << relative << ": " << l.error;
        EXPECT_EQ(std::filesystem::file_size(path), uint64_t{2} << 30);  // left as it was
        std::filesystem::remove(path);
    }
}

// The channel file is optional information for the boot: text that cannot be parsed must not keep
// the startup script from running.
TEST_F(LauncherTest, MalformedChannelIdDoesNotStopTheBoot) {
    LauncherPackageContents layout;
    layout.channelId = "{ this is not json";
    layout.startupSource = "CS.TestProbe.Hit('launch')";
    Boot(layout);
    EXPECT_EQ(g_hits["launch"], 1);
    EXPECT_EQ(L().stage(), Launcher::Stage::Launch);
}

// Channel "qph00002" makes splash_1 fully transparent, another channel leaves it opaque, and the
// parent splash stays plain white in both rounds.
TEST_F(LauncherTest, SplashHidesSplash1ForTwoChannels) {
    for (const auto& [channel, alpha] :
         std::vector<std::pair<std::string, float>>{{"qph00002", 0.f}, {"other", 1.f}}) {
        // Each round needs a fresh shell, and the reset has to come before the slot and the
        // channel id are set, since it would clear them.
        ResetShellForTests();
        LauncherServices::Get().findImage = [](const engine::Ref<engine::Transform>& parent,
                                               const std::string& name) {
            const engine::Transform* p = parent.get();
            auto t = p ? p->FindDescendant(name) : engine::Ref<engine::Transform>{};
            const engine::Transform* raw = t.get();
            return raw ? raw->GetComponent<engine::Image>() : engine::Ref<engine::Image>{};
        };
        // GetChannelID answers from this cache entry first, so the round can choose its channel
        // without a config or a Java call.
        MemoryCache::SetValue("local_channel_id", channel);
        LauncherPackageContents layout;
        layout.startupSource = "";
        Boot(layout);
        auto s1 = engine::GameObject::Find("Application/SplashCanvas/splash/splash_1");
        ASSERT_TRUE(s1);
        EXPECT_EQ(s1->GetComponent<engine::Image>()->color().a, alpha) << channel;
        auto splash = engine::GameObject::Find("Application/SplashCanvas/splash");
        EXPECT_EQ(splash->GetComponent<engine::Image>()->color(), engine::Color(1, 1, 1, 1));
        // Removes this round's objects, so that Find in the next round cannot return the old
        // splash.
        engine::Player::Reset();
    }
}

// In the editor the updater's main receives the package's EnableUpdate setting, unlike in a
// player, where it gets true whatever the setting says.
TEST_F(LauncherTest, EditorPassesEnableUpdateToTheUpdater) {
    for (bool enable : {true, false}) {
        ResetShellForTests();
        g_hits.clear();
        engine::Application::SetPlatform(engine::RuntimePlatform::WindowsEditor);
        LauncherPackageContents layout;
        layout.EnableUpdate = enable;
        layout.startupSource = "CS.Launcher.Instance:InitFinished()";
        // Set after the reset above, which clears the service slots, and before Boot, which starts
        // the stages that need it.
        UseModules({{"updater.script.main", kUpdaterCallsCheckFinished}}, false);
        Boot(layout);
        ASSERT_TRUE(StepUntilStage(Launcher::Stage::Updater));
        EXPECT_EQ(g_hits[enable ? "updater:true" : "updater:false"], 1);
        engine::Player::Reset();
    }
}

// A second launcher without an "EventSystem" child is not removed. It goes through its own
// start-up and runs the launch script again, but it does not become Instance() and gets no helper
// of its own.
TEST_F(LauncherTest, LaterInstanceWithoutEventSystemStaysAndRunsItsOwnStart) {
    LauncherPackageContents layout;
    layout.startupSource = R"(CS.TestProbe.Hit("launch"))";
    Boot(layout);
    MemoryCache::SetValue("unload_keep_in_mem", int32_t{1});
    int inits = 0, highs = 0;
    // The counting slots are set after Boot, so they see the second launcher alone. Both counts
    // are checked before any Step, which means AddComponent itself must make these calls.
    LauncherServices::Get().pipelineInit = [&](auto&, auto&, auto&) { ++inits; };
    LauncherServices::Get().pipelineSwitchToHigh = [&] { ++highs; };
    auto go = engine::GameObject::Create("SecondLauncher");
    LauncherFields fields = load.fields;
    auto second = go->AddComponent<Launcher>(fields);
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(highs, 1);
    EXPECT_FALSE(second->AppHelper());
    sp.Step(2);
    EXPECT_TRUE(second);
    EXPECT_EQ(g_hits["launch"], 2);
    EXPECT_NE(Launcher::Instance().get(), second.get());
    // Its going leaves the shared state and the log route alone.
    engine::Object::Destroy(go.As<engine::Object>());
    sp.Step();
    EXPECT_FALSE(second);
    EXPECT_TRUE(Log::EngineLogHooked());
    ASSERT_NE(LauncherScriptHost::Current().state(), nullptr);
}

// StartRun hands the patch start-up a callback and returns. Frames go on in the launch stage until
// that callback is called, however many pass.
TEST_F(LauncherTest, StartRunWaitsForThePatchStartUpWithoutBlocking) {
    std::function<void()> pending;
    int starts = 0;
    LauncherServices::Get().startDovAsset = [&](std::function<void()> done) {
        ++starts;
        // Keeps the callback instead of calling it, so the test can hold the start-up open and end
        // it when it likes.
        pending = std::move(done);
    };
    LauncherPackageContents layout;
    layout.startupSource = "CS.Launcher.Instance:StartRun()";
    Boot(layout);
    EXPECT_EQ(starts, 1);
    sp.Step(5);
    EXPECT_EQ(L().stage(), Launcher::Stage::Launch);
    ASSERT_TRUE(pending);
    pending();  // the start-up ends (failed or not): InitFinished follows
    EXPECT_TRUE(StepUntilStage(Launcher::Stage::Updater));
}

// Uses the launcher's members as a startup script would: timers, the helper's properties and a
// static flag. The effects are then read on the C++ side.
TEST_F(LauncherTest, ScriptFacingMembersFromTheStartupScript) {
    LauncherPackageContents layout;
    layout.startupSource = R"(
local l = CS.Launcher.Instance
l:DelayInvokeNextFrame(function() CS.TestProbe.Hit("next") end)
l:DelayInvokeSeconds(0.05, function() CS.TestProbe.Hit("later") end)
l.AppHelper:Cmdline("from script")
l.AppHelper.EnableUnloadUnused = true
if CS.Launcher.EnableDovAsset then CS.TestProbe.Hit("dov") end
)";
    Boot(layout);
    EXPECT_EQ(Launcher::CommandLine(), "from script");
    EXPECT_TRUE(L().AppHelper()->EnableUnloadUnused());
    EXPECT_EQ(g_hits["dov"], 1);
    // Boot has already run one frame, but the script made its request during that frame, so the
    // callback is due in the following one.
    EXPECT_EQ(g_hits["next"], 0);
    sp.Step();
    EXPECT_EQ(g_hits["next"], 1);
    // Together with the Step above this makes seven frames of 0.01 s, or 0.07 s, which is past the
    // 0.05 s delay.
    sp.Step(6);
    EXPECT_EQ(g_hits["later"], 1);
}

// The same two delays asked for from C++ between frames. Neither callback runs inside the call;
// the first frame runs just the next-frame one, since 0.01 s is short of the 0.05 s the other
// waits for.
TEST_F(LauncherTest, DelayedInvokes) {
    LauncherPackageContents layout;
    layout.startupSource = "";
    Boot(layout);
    int next = 0, later = 0;
    L().DelayInvokeNextFrame([&] { ++next; });
    L().DelayInvokeSeconds(0.05f, [&] { ++later; });
    EXPECT_EQ(next, 0);
    sp.Step();
    EXPECT_EQ(next, 1);
    EXPECT_EQ(later, 0);
    sp.Step(6);
    EXPECT_EQ(later, 1);
}

}  // namespace
}  // namespace angler
