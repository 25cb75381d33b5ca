// Launcher: the boot component. The engine creates it in the first scene; it starts logging, picks
// the hot-update path that answers load types, reads the channel configuration, the command line and
// the game folder, adds the application helper and its other helper components, shows the splash,
// and runs the Lua game scripts in three stages, each in a fresh Lua state:
//   launch   the enciphered startup script, chunk "launch" (at start, and one frame after Restart);
//   updater  InitFinished + 0.001 s on the global timer: "require 'updater.script.main'", main(bool);
//   game     CheckFinished + 0.001 s: "require 'vmx.main'", main(), then the three per-frame hooks.
// Each frame it ticks the bundle download manager and calls OnLuaUpdate(dt), OnLuaUpdate30Fps(sum)
// once 0.033 s have gathered and OnLuaUpdateSecond(sum) once 1 s has (each at most once a frame,
// keeping the remainder; counted down the same way while a hook is absent).
//
// Instances: the first one (Launcher::Instance) lives across scene loads and owns the shared state
// (resource loaders, download manager, physics tables, Lua state). A later instance, made when a soft
// restart loads the launcher scene, destroys its own object when it has a child "EventSystem", and
// its destruction leaves the shared state alone, so the state the first instance rebuilt survives.
// Restart from another scene waits for the launcher scene's load and one more frame before it runs
// the launch stage again, so a later instance's deferred destruction is already over.
// Shut-down destroys the application helper first and at once (the scripts' destroy callbacks and
// the stage destroy action run while the Lua state still exists), then the shared state, the Lua
// state last. A stage's main that fails is logged with its Lua traceback.
//
// The entry points of higher layers are called through LauncherServices (shell/LauncherServices.h);
// the Lua host through LauncherScriptHost. Main thread only.
// Does not: load resources, download, or decide where files lie.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/TextAsset.h"
#include "engine/lua/Lua.h"
#include "shell/config/ResourceLoaderConfig.h"

namespace angler {

class ApplicationHelper;

// Stand-ins for the analytics component and the audio listener the first launcher adds to its
// object; the services behind them are not part of this build.
class AnalyticsComponent : public engine::Component {};
class AudioListener : public engine::Component {};

// The launcher's editor fields, as a scene (or the player program) sets them.
struct LauncherFields {
    bool EnabledABMode = false;
    bool EnableUpdate = false;
    engine::Ref<engine::TextAsset> StartupScript;
    engine::Ref<engine::Object> DefaultLowRender;
    engine::Ref<engine::Object> DefaultMidRender;
    engine::Ref<engine::Object> DefaultHighRender;
    bool EnableDevelopmentBuild = false;
    std::string VersionNumber;                                        // carried, never read
    angler::DownLoadType DownLoadType = angler::DownLoadType::Local;  // carried, never read
    std::optional<bool> enableDovDw;  // none: the current Launcher::EnableDovAsset
};

class Launcher : public engine::Component {
public:
    using Callback = std::function<void()>;

    Launcher() : Launcher(LauncherFields{}) {}
    explicit Launcher(const LauncherFields& fields);

    // Editor fields.
    bool EnabledABMode = false;
    bool EnableUpdate = false;
    engine::Ref<engine::TextAsset> StartupScript;
    engine::Ref<engine::Object> DefaultLowRender, DefaultMidRender, DefaultHighRender;
    bool EnableDevelopmentBuild = false;
    std::string VersionNumber;
    angler::DownLoadType DownLoadType = angler::DownLoadType::Local;
    bool enableDovDw = true;

    // Process-wide values.
    static bool EnableDovAsset();
    static void SetEnableDovAsset(bool enable);
    static engine::Ref<Launcher> Instance();
    static const std::string& CommandLine();
    static void SetCommandLine(std::string text);

    engine::Ref<ApplicationHelper> AppHelper() const { return appHelper_; }

    // Script-facing.
    void StartRun();
    void InitFinished();
    void CheckFinished();
    void Restart();
    void DelayInvokeNextFrame(Callback callback);
    void DelayInvokeSeconds(float seconds, Callback callback);

    // Engine callbacks.
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Inspection (tests, the player program).
    enum class Stage { None, Launch, Updater, Game };
    Stage stage() const { return stage_; }
    float time30Fps() const { return time30Fps_; }
    float timeSec() const { return timeSec_; }
    bool hasHooks() const { return luaOnUpdate_ || luaOnUpdate30Fps_ || luaOnUpdateSecond_; }
    // The last boot failure of this launcher (no startup script, undecipherable script, script
    // error), empty when none.
    const std::string& lastError() const { return lastError_; }

    // The command-line rule: every argument starting with "AppConfig:" is decoded, the last one
    // decides; a failure gives an empty text. `failures` receives each failure's text.
    static std::string ReadCommandLine(const std::vector<std::string>& args, engine::RuntimePlatform platform,
                                       std::vector<std::string>* failures = nullptr);
    // Strict Base64 (whitespace ignored, padding checked); none when malformed.
    static std::optional<std::string> DecodeBase64(std::string_view text);

    // Registers the script-facing classes (Launcher, EnvHelper, ApplicationHelper, the Android
    // bridges) with the Lua binding; idempotent.
    static void RegisterLua();

    // Process-wide state back to the start (tests).
    static void ResetStatics();

private:
    void ShowSplash();
    void RunLaunchStage();
    void RunUpdaterStage();
    void RunGameStage();
    void Fail(const std::string& text);
    engine::Ref<ApplicationHelper> Helper() const;
    static void DelayOnGlobalTimer(float seconds, Callback body);

    engine::Ref<ApplicationHelper> appHelper_;
    engine::Ref<AnalyticsComponent> analyticsComponent_;
    engine::Ref<AudioListener> audioListener_;
    engine::lua::LuaFunction luaOnUpdate_, luaOnUpdateSecond_, luaOnUpdate30Fps_;
    float timeSec_ = 0;
    float time30Fps_ = 0;
    bool isFirst_ = false;
    int logHookId_ = 0;
    Stage stage_ = Stage::None;
    std::string lastError_;
};

}  // namespace angler
