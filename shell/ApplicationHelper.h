// ApplicationHelper: the component the first launcher adds to its long-lived object. Once per frame
// it runs the oldest queued main-thread action (at most one), then the current script stage's tick,
// then, when switched on, the policy that unloads unused resources (every 300 s of unscaled time, or
// at once when forced, also by the low-memory warning). When destroyed it disposes the Windows host,
// runs the scripts' destroy callbacks and then the stage's destroy action.
//
// It also answers the scripts' application questions: the shared channel configuration record, the
// channel id, the domain prefix, the command-line text, quit and hard restart, the Android internal
// folder and version code, the in-game log viewer's switches. The platform SDK surface of other
// builds (sign-in, device information, keychain...) is script-facing and does nothing here; it is
// registered with the Lua classes only (ApplicationHelperLua.cpp).
//
// The action queue, the destroy callbacks, the id counter and the channel configuration are
// process-wide and outlive the component. Main thread only; other threads go through Loom.
// Does not: read the channel configuration's text itself (ChannelConfig.h does), unload resources
// itself (the engine's unload is a handler, below), persist anything.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Object.h"
#include "shell/config/ChannelConfig.h"

namespace angler {

class AndroidUtil;

class ApplicationHelper : public engine::Component {
public:
    using Action = std::function<void()>;

    // Keychain prefix of the native hosts; read permissions of the social sign-in of other builds.
    static constexpr std::string_view Pre_Key = "com.kemo.pelgo.";
    static const std::vector<std::string>& FacebookPermissions();
    // The Java shell class the helper calls.
    static constexpr std::string_view kToolsClass = "org.gameshell.lua.tools.Tools";

    // ---- channel configuration ----
    // The cached channel configuration. On first use (and on the first use after
    // ClearChannelConfig) the built-in text asset "ChannelID" is read and turned into a record
    // (LoadChannelConfig: packaged values, or the built-in defaults when the asset is absent or
    // unreadable). The record is shared: scripts and callers that change a field change it for all;
    // a holder keeps its record alive after ClearChannelConfig. Main thread only.
    static std::shared_ptr<ChannelConfig> GetChannelConfig();
    // Drops the cached record; the next GetChannelConfig loads again.
    static void ClearChannelConfig();

    // ---- stage actions and queue ----
    void UpdateActions(Action customUpdate, Action customDestroy);
    static uint64_t AddQueue(Action act);
    static void RemoveQueue(uint64_t id);
    static size_t QueueCount();
    static void AddLuaDestroyFunc(const std::string& name, Action func);
    void OnDispose();

    // ---- memory policy ----
    bool EnableUnloadUnused() const { return enableUnloadUnused_; }
    void SetEnableUnloadUnused(bool enable) { enableUnloadUnused_ = enable; }
    float UnloadUnusedAssetsInterval() const { return unloadUnusedAssetsInterval_; }
    void SetUnloadUnusedAssetsInterval(float seconds) { unloadUnusedAssetsInterval_ = seconds; }
    void ForceUnloadUnusedAssets(bool isPerformGCCollect);
    bool UnloadInProgress() const { return static_cast<bool>(asyncOperation_); }

    // The engine's unload of unused resources (may give no operation) and its full garbage
    // collection. Defaults: an unload that has finished at once, and a collection of the Lua heap
    // through the collector handler the Lua host installs (nothing until then).
    using UnloadHandler = std::function<std::shared_ptr<engine::AsyncOperation>()>;
    static void SetUnloadUnusedAssetsHandler(UnloadHandler handler);
    static void SetGarbageCollectHandler(Action handler);

    // ---- application ----
    // "android" (Android), "ios", "windows" (player and editor), "openharmony" has no engine kind
    // here; other platforms give "linux".
    static std::string RealPlatform();
    static std::string GetChannelID();
    static std::string GetPlatPre();
    static void Cmdline(const std::string& cmdline);
    static void Quit();
    static std::string GetInternalPath();
    static int32_t GetAppVersionCode();
    static void RebootApp();

    // The in-game log viewer's switches.
    static bool TempDisableReporter();
    static void SetTempDisableReporter(bool disable);
    static bool DisableReporter();
    static void SetDisableReporter(bool disable);

    // The Windows host component, made on the helper's object when the helper wakes on the Windows
    // player or editor (by the create handler), or set by scripts. Its creation, its own disposal
    // and its channel-file reader are handlers the Windows host fills (InstallWindowsHost).
    engine::Ref<engine::Component> windowsUtils;
    struct WindowsHostHandlers {
        std::function<engine::Ref<engine::Component>(const engine::Ref<engine::GameObject>&)> create;
        std::function<void(const engine::Ref<engine::Component>&)> dispose;
        std::function<std::string()> readChannelFile;
    };
    static WindowsHostHandlers& WindowsHost();

    engine::Ref<AndroidUtil> androidUtil() const { return androidUtil_; }

    // Lifecycle.
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Process-wide state back to the start (tests).
    static void ResetStatics();
    // Puts the id counter at a value (tests of the wrap-around).
    static void SetQueueIDForTests(uint64_t id);

private:
    void RunUnloadPolicy();

    engine::Ref<AndroidUtil> androidUtil_;
    bool forceUnloadUnusedAssets_ = false;
    bool performGCCollect_ = false;
    std::shared_ptr<engine::AsyncOperation> asyncOperation_;
    bool enableUnloadUnused_ = false;
    float unloadUnusedAssetsInterval_ = 300;
    float lastUnloadUnusedAssetsElapseSec_ = 0;
    Action customUpdate_ = [] {};
    Action customDestroy_ = [] {};
    int lowMemoryId_ = 0;
};

}  // namespace angler
