// ApplicationHelper: channel configuration cache, action queue, stage actions, unload policy,
// channel id and the Android application queries.
#include "shell/ApplicationHelper.h"

#include <chrono>
#include <exception>
#include <limits>

#include "engine/android/Java.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "foundation/timer/Loom.h"
#include "shell/EnvHelper.h"
#include "shell/LauncherState.h"
#include "shell/ShellLog.h"
#include "shell/config/MemoryCache.h"
#include "shell/platform/android/AndroidUtil.h"

namespace angler {

namespace {
// Built on first use, so code that runs during static initialisation can reach it. It sits apart
// from HelperStatics, so ResetStatics leaves it alone and only ClearChannelConfig empties it.
std::shared_ptr<ChannelConfig>& s_channelConfig() {
    static std::shared_ptr<ChannelConfig> config;
    return config;
}

// State shared by every ApplicationHelper instance. It outlives the component: OnDestroy takes out
// only luaDestroyFunc, while queued actions, handlers and flags stay until ResetStatics.
struct HelperStatics {
    std::list<std::pair<uint64_t, ApplicationHelper::Action>> queue;
    uint64_t queueId = 0;
    std::map<std::string, ApplicationHelper::Action> luaDestroyFunc;
    ApplicationHelper::UnloadHandler unload;
    ApplicationHelper::Action gc;
    bool tempDisableReporter = false;
    bool disableReporter = false;
    ApplicationHelper::WindowsHostHandlers windows;
};
HelperStatics& S() {
    static HelperStatics s;
    return s;
}

// Stands in for the unload when no handler is set. Because it is already complete, RunUnloadPolicy
// passes straight on to its completion step in the same frame, and a requested garbage collection
// still runs.
std::shared_ptr<engine::AsyncOperation> FinishedOperation() {
    auto op = std::make_shared<engine::ManualOperation>();
    op->Complete();
    return op;
}

// The engine's Android player class and its static field holding the current activity.
constexpr const char* kPlayerClass = "org.gameshell.engine.Player";
constexpr const char* kCurrentActivity = "currentActivity";

// Reads the static field afresh on each call instead of keeping the activity. The callers below
// invoke it inside their try blocks, so a failing Java lookup ends in their log line and fallback.
engine::android::JavaInstance CurrentActivity() {
    engine::android::JavaClass player(kPlayerClass);
    return engine::android::JavaInstance(
        engine::android::JavaValueAs<engine::android::JavaObjectRef>(player.GetStatic(kCurrentActivity)));
}

bool IsAndroid() {
    return engine::Application::platform() == engine::RuntimePlatform::Android;
}
}  // namespace

const std::vector<std::string>& ApplicationHelper::FacebookPermissions() {
    static const std::vector<std::string> permissions{"public_profile"};
    return permissions;
}

std::shared_ptr<ChannelConfig> ApplicationHelper::GetChannelConfig() {
    auto& cached = s_channelConfig();
    // A null result from the loader is not remembered: the next call reads the channel id text and
    // loads again.
    if (!cached) cached = LoadChannelConfig(ReadChannelIdText());
    return cached;
}

void ApplicationHelper::ClearChannelConfig() {
    // Drops only the cache's own reference. A caller still holding the shared pointer keeps the
    // old configuration, and the next GetChannelConfig loads a new one.
    s_channelConfig().reset();
}

// ---- stage actions and queue ----

void ApplicationHelper::UpdateActions(Action customUpdate, Action customDestroy) {
    // Both actions are replaced together, so passing an empty one switches that stage off. Update
    // runs the first after the queue step, and OnDestroy runs the second as its last step.
    customUpdate_ = std::move(customUpdate);
    customDestroy_ = std::move(customDestroy);
}

uint64_t ApplicationHelper::AddQueue(Action act) {
    auto& s = S();
    ++s.queueId;
    // Restarts at 1 so that 0 stays free to mean "no entry", which RemoveQueue ignores. For
    // example, after max-1 has been handed out, the next increment reaches max and the caller gets
    // 1.
    if (s.queueId == std::numeric_limits<uint64_t>::max()) s.queueId = 1;
    s.queue.emplace_back(s.queueId, std::move(act));
    return s.queueId;
}

// An unknown id is silently ignored. Update relies on this when the action it just ran has already
// removed its own entry.
void ApplicationHelper::RemoveQueue(uint64_t id) {
    if (id == 0) return;
    auto& q = S().queue;
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (it->first == id) {
            q.erase(it);
            return;
        }
    }
}

size_t ApplicationHelper::QueueCount() {
    return S().queue.size();
}

void ApplicationHelper::AddLuaDestroyFunc(const std::string& name, Action func) {
    // Registering a name again replaces the earlier function, so each name runs at most once on
    // destroy.
    S().luaDestroyFunc[name] = std::move(func);
}

void ApplicationHelper::OnDispose() {
    if (windowsUtils) {
        // The host's dispose handler runs first, while the object still exists; the engine destroy
        // follows. Clearing the reference afterwards makes a second OnDispose do nothing.
        if (S().windows.dispose) S().windows.dispose(windowsUtils);
        engine::Object::Destroy(windowsUtils.As<engine::Object>());
    }
    windowsUtils = {};
}

// ---- memory policy ----

void ApplicationHelper::ForceUnloadUnusedAssets(bool isPerformGCCollect) {
    // Only records the request. The work starts in a later RunUnloadPolicy call, so the request
    // waits for as long as enableUnloadUnused_ is off.
    forceUnloadUnusedAssets_ = true;
    performGCCollect_ = isPerformGCCollect;
}

void ApplicationHelper::SetUnloadUnusedAssetsHandler(UnloadHandler handler) {
    S().unload = std::move(handler);
}
void ApplicationHelper::SetGarbageCollectHandler(Action handler) {
    S().gc = std::move(handler);
}

// Called once per Update, this is a two-state machine: with no operation pending it decides
// whether to start one, and with one pending it polls for completion. A start falls through to the
// poll, so an operation that finishes at once is handled in the same frame.
void ApplicationHelper::RunUnloadPolicy() {
    // Time also accumulates while an operation is pending and is zeroed when one starts, so the
    // interval runs from start to start. With an interval of 60 and an unload that takes 5
    // seconds, the next one is due 55 seconds after completion.
    lastUnloadUnusedAssetsElapseSec_ += engine::Time::unscaledDeltaTime();
    if (!asyncOperation_) {
        if (!forceUnloadUnusedAssets_ && lastUnloadUnusedAssetsElapseSec_ < unloadUnusedAssetsInterval_)
            return;
        shell_log::Info("Unload unused assets ...");
        lastUnloadUnusedAssetsElapseSec_ = 0;
        // Cleared at the start, not at completion, so a request made while an operation is pending
        // survives and triggers another unload on the next policy run after it finishes.
        forceUnloadUnusedAssets_ = false;
        asyncOperation_ = S().unload ? S().unload() : FinishedOperation();
        // A handler may return null. The timer and the force flag are already reset by then, so
        // the next attempt waits for the interval or a new request, and a pending collection
        // request is kept.
        if (!asyncOperation_) return;
    }
    if (asyncOperation_->isDone()) {
        asyncOperation_.reset();
        // Collection waits until the unload is done. The flag is cleared before the handler runs,
        // so a handler that asks for another collection is not overruled.
        if (performGCCollect_) {
            performGCCollect_ = false;
            if (S().gc) S().gc();
        }
    }
}

// ---- lifecycle ----

void ApplicationHelper::Awake() {
    Loom::Initialize();
    EnvHelper::SetMainBehaviour(engine::Ref<engine::Component>(this));
    if (auto go = gameObject()) {
        androidUtil_ = go->GetComponent<AndroidUtil>();
        if (!androidUtil_) androidUtil_ = go->AddComponent<AndroidUtil>();
    }
    const auto platform = engine::Application::platform();
    // The create handler must be installed through WindowsHost before Awake runs. Without it
    // windowsUtils stays empty, which OnDispose accepts.
    if ((platform == engine::RuntimePlatform::WindowsPlayer || platform == engine::RuntimePlatform::WindowsEditor) &&
        !windowsUtils && S().windows.create) {
        windowsUtils = S().windows.create(gameObject());
    }
    engine::Tweens::SetLogBehaviour(engine::TweenLogBehaviour::ErrorsOnly);
    engine::Tweens::SetTweensCapacity(2000, 500);
    // The callback holds an engine reference and checks it, so it does nothing once the component
    // is gone. It only sets flags, leaving the unload itself to the next Update that runs the
    // policy.
    lowMemoryId_ = engine::Application::AddLowMemory([self = engine::Ref<ApplicationHelper>(this)] {
        if (ApplicationHelper* h = self.get()) {
            shell_log::Info("==== OnLowMemory");
            h->forceUnloadUnusedAssets_ = true;
            h->performGCCollect_ = true;
        }
    });
}

void ApplicationHelper::Update() {
    auto& q = S().queue;
    if (!q.empty()) {
        const uint64_t id = q.front().first;
        // The action is copied because it may call RemoveQueue on itself, which would destroy the
        // stored function while it is running. One entry runs per frame, in the order added.
        Action act = q.front().second;
        if (act) act();
        // The action may have changed the queue: drop exactly the entry that ran.
        RemoveQueue(id);
    }
    if (customUpdate_) customUpdate_();
    if (!enableUnloadUnused_) return;
    RunUnloadPolicy();
}

void ApplicationHelper::OnDestroy() {
    if (lowMemoryId_) engine::Application::RemoveLowMemory(lowMemoryId_);
    lowMemoryId_ = 0;
    OnDispose();
    // The map is moved out before the calls, so a function that registers or replaces an entry
    // does not disturb this loop. Such late entries stay in the shared map and are not run here.
    // The order is by name, not by registration.
    auto funcs = std::move(S().luaDestroyFunc);
    S().luaDestroyFunc.clear();
    for (auto& [name, f] : funcs)
        if (f) f();
    engine::Tweens::KillAll(false);
    engine::Tweens::Clear();
    // Runs from a copy, so the action may replace customDestroy_ through UpdateActions while it is
    // executing.
    Action destroy = customDestroy_;
    if (destroy) destroy();
}

// ---- application ----

std::string ApplicationHelper::RealPlatform() {
    switch (engine::Application::platform()) {
        case engine::RuntimePlatform::Android:
            return "android";
        case engine::RuntimePlatform::IPhonePlayer:
            return "ios";
        case engine::RuntimePlatform::WindowsPlayer:
        case engine::RuntimePlatform::WindowsEditor:
            return "windows";
        default:
            return "linux";
    }
}

// A non-empty id in MemoryCache wins over everything else. Otherwise server type 1, also the
// default, takes the id from the platform, and other types take it from the channel configuration.
std::string ApplicationHelper::GetChannelID() {
    auto config = GetChannelConfig();
    std::string id = MemoryCache::GetValue("local_channel_id", std::string_view{});
    const int32_t serverType = MemoryCache::GetValue("qph_server_type", int32_t{1});
    const std::string platform = RealPlatform();
    if (id.empty()) {
        bool store = true;
        if (serverType == 1) {
            if (platform == "android" || platform == "openharmony") {
                AndroidUtil::Value result;
                bool made = AndroidUtil::CallStaticMethod(std::string(kToolsClass), "GetChannel",
                                                          "()Ljava/lang/String;", result, {});
                // A call that succeeds but does not yield a string counts as failed too. The
                // caller then gets "test" for this call only, whereas an empty string from a
                // successful call becomes "test" and is cached.
                const std::string* text = std::get_if<std::string>(&result);
                if (made && text) {
                    id = *text;
                } else {
                    // A failed query is not the channel: ask again next time instead of caching "test".
                    store = false;
                }
            } else if (platform == "ios") {
                id = config->languageId == 2 ? "qphhwios001" : "appstore";
            } else if (platform == "windows") {
                auto& reader = S().windows.readChannelFile;
                id = reader ? reader() : std::string();
                if (id.empty()) id = "qphpc5A001";
            } else {
                id = "test";
            }
            if (id.empty()) id = "test";
        } else {
            // This branch has no "test" fallback. An empty id is returned as it is, and since
            // empty reads as "not cached", the next call asks the configuration again.
            id = config->GetChannelId(platform);
        }
        if (store) MemoryCache::SetValue("local_channel_id", id);
    }
    shell_log::Info("平台" + platform + "------>渠道号:" + id);
    return id;
}

std::string ApplicationHelper::GetPlatPre() {
    return GetChannelConfig()->GetDomainConfig();
}

void ApplicationHelper::Cmdline(const std::string& cmdline) {
    LauncherState::SetCommandLine(cmdline);
}

void ApplicationHelper::Quit() {
    engine::Application::Quit();
}

// On Android this is the path of the application context's files directory. Any Java failure is
// logged and gives an empty string, so callers must check for that before building paths on it.
std::string ApplicationHelper::GetInternalPath() {
    if (!IsAndroid()) return engine::Application::persistentDataPath();
    try {
        auto context = engine::android::JavaInstance(
            CurrentActivity().Call<engine::android::JavaObjectRef>("getApplicationContext"));
        auto dir = engine::android::JavaInstance(context.Call<engine::android::JavaObjectRef>("getFilesDir"));
        return dir.Call<std::string>("getPath");
    } catch (const std::exception& e) {
        shell_log::Warn(std::string("GetInternalPath: ") + e.what());
        return {};
    }
}

// Returns 0 on Android when the package query fails, after logging a warning.
int32_t ApplicationHelper::GetAppVersionCode() {
    if (!IsAndroid()) return engine::Application::versionCode();
    try {
        auto activity = CurrentActivity();
        auto pm =
            engine::android::JavaInstance(activity.Call<engine::android::JavaObjectRef>("getPackageManager"));
        std::string package = activity.Call<std::string>("getPackageName");
        auto info =
            engine::android::JavaInstance(engine::android::JavaValueAs<engine::android::JavaObjectRef>(
                pm.Call("getPackageInfo", engine::android::JavaType::Object, {package, int32_t{0}})));
        // versionCode is a Java field of the package info object, hence Get and not Call.
        return engine::android::JavaValueAs<int32_t>(info.Get("versionCode"));
    } catch (const std::exception& e) {
        shell_log::Warn(std::string("GetAppVersionCode: ") + e.what());
        return 0;
    }
}

// The tools class gets the first try. If that call fails, the fallback schedules the app's own
// launch intent with the system alarm service and then kills the process.
void ApplicationHelper::RebootApp() {
    AndroidUtil::Value result;
    if (AndroidUtil::CallStaticMethod(std::string(kToolsClass), "restartApp", "()V", result, {})) return;
    shell_log::Error("重启失效: " + engine::android::ToString(result));
    using engine::android::JavaClass;
    using engine::android::JavaInstance;
    using engine::android::JavaObjectRef;
    using engine::android::JavaType;
    using engine::android::JavaValueAs;
    try {
        JavaInstance activity = CurrentActivity();
        JavaInstance pm(activity.Call<JavaObjectRef>("getPackageManager"));
        std::string package = activity.Call<std::string>("getPackageName");
        JavaInstance intent(
            JavaValueAs<JavaObjectRef>(pm.Call("getLaunchIntentForPackage", JavaType::Object, {package})));
        intent.Call("setFlags", JavaType::Object, {int32_t{0x14008000}});
        JavaInstance alarm(JavaValueAs<JavaObjectRef>(
            activity.Call("getSystemService", JavaType::Object, {std::string("alarm")})));
        JavaClass pendingIntent("android.app.PendingIntent");
        JavaObjectRef pi = JavaValueAs<JavaObjectRef>(
            pendingIntent.CallStatic("getActivity", JavaType::Object,
                                     {activity.object(), int32_t{0}, intent.object(), int32_t{0x8000000}}));
        int64_t now = JavaClass("java.lang.System").CallStatic<int64_t>("currentTimeMillis");
        // The alarm must be set before the process is killed, because the system service is what
        // starts the app again. The trigger time is in currentTimeMillis units: a now of 5000
        // gives 5100, a tenth of a second later.
        alarm.Call("set", JavaType::Void, {int32_t{1}, int64_t{now + 100}, pi});
        activity.Call("finish", JavaType::Void);
        JavaClass process("android.os.Process");
        int32_t pid = process.CallStatic<int32_t>("myPid");
        process.CallStatic("killProcess", JavaType::Void, {pid});
    } catch (const std::exception& e) {
        // An exception before the kill leaves the app running with only this log line, and the
        // activity may already have been finished.
        shell_log::Error(std::string("RebootApp: ") + e.what());
    }
}

bool ApplicationHelper::TempDisableReporter() {
    return S().tempDisableReporter;
}
void ApplicationHelper::SetTempDisableReporter(bool disable) {
    S().tempDisableReporter = disable;
}
bool ApplicationHelper::DisableReporter() {
    return S().disableReporter;
}
void ApplicationHelper::SetDisableReporter(bool disable) {
    S().disableReporter = disable;
}

ApplicationHelper::WindowsHostHandlers& ApplicationHelper::WindowsHost() {
    // Returns the live shared struct, so handlers assigned through it take effect at the next use.
    return S().windows;
}

void ApplicationHelper::SetQueueIDForTests(uint64_t id) {
    // Sets the last id issued, not the next one: after setting 41, AddQueue returns 42.
    S().queueId = id;
}

// Queued actions and destroy functions are dropped without being run. Instance fields, such as a
// pending unload operation, are not touched.
void ApplicationHelper::ResetStatics() {
    auto& s = S();
    s.queue.clear();
    s.queueId = 0;
    s.luaDestroyFunc.clear();
    s.unload = nullptr;
    s.gc = nullptr;
    s.tempDisableReporter = false;
    s.disableReporter = false;
    s.windows = {};
}

}  // namespace angler
