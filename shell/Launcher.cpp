// Launcher: creation, start, the three script stages, per-frame hooks, soft restart and shut-down.
#include "shell/Launcher.h"

#include <exception>

#include "engine/core/CrashReporter.h"
#include "engine/core/Player.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "foundation/crypto/EncryptConfig.h"
#include "foundation/crypto/Xxtea.h"
#include "foundation/timer/Timer.h"
#include "foundation/util/StringUtils.h"
#include "shell/ApplicationHelper.h"
#include "shell/EnvHelper.h"
#include "shell/LauncherScriptHost.h"
#include "shell/LauncherServices.h"
#include "shell/LauncherState.h"
#include "shell/ShellLog.h"
#include "shell/config/MemoryCache.h"
#include "shell/config/VersionFileFormat.h"

namespace angler {

namespace {

engine::Ref<Launcher>& InstanceRef() {
    static engine::Ref<Launcher> instance;
    return instance;
}

LauncherServices& Svc() {
    return LauncherServices::Get();
}
LauncherScriptHost::Ops& Lua() {
    return LauncherScriptHost::Current();
}

void Call(const LauncherServices::Action& a) {
    if (a) a();
}

bool IsPlayerWithCommandLine(engine::RuntimePlatform p) {
    return p == engine::RuntimePlatform::Android || p == engine::RuntimePlatform::WindowsPlayer;
}

engine::lua::LuaFunction HookOrNone(const engine::lua::LuaFunction& f) {
    return f.IsValid() ? f : engine::lua::LuaFunction{};
}

// A script error keeps its Lua traceback in the log line, as the per-frame hooks' errors do: a
// stage's main that fails deep in the game's modules is otherwise a bare message.
std::string Describe(const std::exception& e) {
    if (const auto* lua = dynamic_cast<const engine::lua::LuaError*>(&e)) return lua->Describe();
    return e.what();
}

}  // namespace

Launcher::Launcher(const LauncherFields& f)
    : EnabledABMode(f.EnabledABMode),
      EnableUpdate(f.EnableUpdate),
      StartupScript(f.StartupScript),
      DefaultLowRender(f.DefaultLowRender),
      DefaultMidRender(f.DefaultMidRender),
      DefaultHighRender(f.DefaultHighRender),
      EnableDevelopmentBuild(f.EnableDevelopmentBuild),
      VersionNumber(f.VersionNumber),
      DownLoadType(f.DownLoadType),
      enableDovDw(f.enableDovDw.value_or(LauncherState::EnableDovAsset())) {}

bool Launcher::EnableDovAsset() {
    return LauncherState::EnableDovAsset();
}
void Launcher::SetEnableDovAsset(bool enable) {
    LauncherState::SetEnableDovAsset(enable);
}
engine::Ref<Launcher> Launcher::Instance() {
    return InstanceRef();
}
const std::string& Launcher::CommandLine() {
    return LauncherState::CommandLine();
}
void Launcher::SetCommandLine(std::string text) {
    LauncherState::SetCommandLine(std::move(text));
}

// ---- command line ----

std::optional<std::string> Launcher::DecodeBase64(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    // Base64 text may be broken only by space, tab, CR and LF; a \v or \f is a bad character.
    constexpr std::string_view kBase64Blanks = " \t\r\n";
    for (char c : text)
        if (kBase64Blanks.find(c) == std::string_view::npos) clean.push_back(c);
    std::vector<uint8_t> bytes;
    if (!Vmx::StringUtils::Base64Decode(clean, bytes)) return std::nullopt;
    return std::string(bytes.begin(), bytes.end());
}

std::string Launcher::ReadCommandLine(const std::vector<std::string>& args, engine::RuntimePlatform platform,
                                      std::vector<std::string>* failures) {
    static constexpr std::string_view kPrefix = "AppConfig:";
    std::string result;
    for (const auto& arg : args) {
        if (arg.rfind(kPrefix, 0) != 0) continue;
        std::string_view payload;
        std::string failure;
        if (platform == engine::RuntimePlatform::WindowsPlayer) {
            if (arg.size() < kPrefix.size() + 1) {
                failure = "AppConfig argument too short: " + std::to_string(arg.size()) + " characters";
            } else {
                payload = std::string_view(arg).substr(kPrefix.size(), arg.size() - kPrefix.size() - 1);
            }
        } else {
            std::string_view rest = std::string_view(arg).substr(kPrefix.size());
            payload = rest.substr(0, rest.find(':'));
        }
        if (failure.empty()) {
            auto decoded = DecodeBase64(payload);
            if (decoded) {
                result = std::move(*decoded);
                continue;
            }
            failure = "FormatException: AppConfig payload is not valid Base64";
        }
        result.clear();
        if (failures) failures->push_back(failure);
    }
    return result;
}

// ---- creation ----

void Launcher::Awake() {
    RegisterLua();
    // 1. Logging and the engine-log route into the daily file.
    shell_log::InitFacade();
    shell_log::HookEngineLog();
    // 2.
    LauncherState::SetEnableDovAsset(enableDovDw);
    // 3. A broken "ChannelID" must not stop the boot: the built-in defaults apply.
    try {
        SetVersionFileFormat(ApplicationHelper::GetChannelConfig()->GetVersionFileType());
    } catch (const std::exception& e) {
        shell_log::Error(std::string("ChannelID unusable, built-in defaults used: ") + e.what());
        ChannelConfig defaults;
        defaults.GetDefaultConfig();
        SetVersionFileFormat(defaults.GetVersionFileType());
    }
    // 4.
    EnvHelper::SetMainBehaviour(engine::Ref<engine::Component>(this));
    // 5.
    const auto platform = engine::Application::platform();
    if (IsPlayerWithCommandLine(platform)) {
        std::vector<std::string> failures;
        std::string text = ReadCommandLine(engine::Application::GetCommandLineArgs(), platform, &failures);
        for (const auto& f : failures) shell_log::EngineException(f);
        LauncherState::SetCommandLine(text);
        // The decoded text may carry tokens: its length only.
        if (platform == engine::RuntimePlatform::Android && !text.empty())
            shell_log::Engine("jsonStr: " + std::to_string(text.size()) + " bytes");
    }
    // 6.
    EnvHelper::init();
    // 7. A later instance.
    Launcher* first = InstanceRef().get();
    if (first && first != this) {
        if (auto go = gameObject()) {
            if (auto t = go->transform()) {
                for (const auto& child : t->children()) {
                    const engine::Transform* c = child.get();
                    const engine::GameObject* cgo = c ? c->gameObject().get() : nullptr;
                    if (cgo && cgo->name() == "EventSystem") {
                        engine::Object::Destroy(go.As<engine::Object>());
                        break;
                    }
                }
            }
        }
        if (MemoryCache::GetValue("unload_keep_in_mem", int32_t{0}) == 1 && Svc().pipelineInit)
            Svc().pipelineInit(DefaultLowRender, DefaultMidRender, DefaultHighRender);
        Call(Svc().pipelineSwitchToHigh);
        return;
    }
    // 8. The first instance.
    if (auto go = gameObject()) {
        analyticsComponent_ = go->GetComponent<AnalyticsComponent>();
        if (!analyticsComponent_) analyticsComponent_ = go->AddComponent<AnalyticsComponent>();
        appHelper_ = go->GetComponent<ApplicationHelper>();
        if (!appHelper_) appHelper_ = go->AddComponent<ApplicationHelper>();
        audioListener_ = go->GetComponent<AudioListener>();
        if (!audioListener_) audioListener_ = go->AddComponent<AudioListener>();
    }
    ResourceLoaderConfig::SetEnabledABMode(EnabledABMode);
    ResourceLoaderConfig::SetEnabledDevelopment(EnableDevelopmentBuild);
    InstanceRef() = engine::Ref<Launcher>(this);
    isFirst_ = true;
    // Every exception report carries the script stack of the moment.
    engine::CrashReporting::SetStackTextAppender([] {
        return Lua().crashStackText ? Lua().crashStackText() : std::string();
    });
    if (Svc().pipelineInit) Svc().pipelineInit(DefaultLowRender, DefaultMidRender, DefaultHighRender);
    Call(Svc().pipelineSwitchToHigh);
    MemoryCache::SetValue("unload_keep_in_mem", int32_t{1});
    if (auto go = gameObject()) engine::Object::DontDestroyOnLoad(go.As<engine::Object>());
}

// ---- start and splash ----

void Launcher::ShowSplash() {
    auto splashGo = engine::GameObject::Find("Application/SplashCanvas/splash");
    const engine::GameObject* sg = splashGo.get();
    if (!sg) return;
    auto image = sg->GetComponent<engine::Image>();
    engine::Image* img = image.get();
    if (!img) return;
    const std::string channelId = ApplicationHelper::GetChannelID();
    if (Svc().findImage) {
        auto second = Svc().findImage(sg->transform(), "splash_1");
        if (engine::Image* s1 = second.get()) {
            engine::Color c = s1->color();
            c.a = (channelId == "qph00002" || channelId == "qphhm001") ? 0.f : 1.f;
            s1->SetColor(c);
        }
    }
    img->SetColor(engine::Color(1, 1, 1, 1));
}

void Launcher::Start() {
    // A later instance already bound to go (its object has an "EventSystem" child) must not run a
    // launch stage over the state the first instance is rebuilding.
    if (const engine::GameObject* go = gameObject().get(); go && go->destroyPending() && !isFirst_) return;
    ShowSplash();
    RunLaunchStage();
}

void Launcher::Fail(const std::string& text) {
    lastError_ = text;
    shell_log::Error(text);
}

void Launcher::RunLaunchStage() {
    stage_ = Stage::Launch;
    lastError_.clear();
    EnvHelper::SetMainBehaviour(engine::Ref<engine::Component>(this));
    Call(Lua().clearLuaCache);
    Lua().reset(LauncherState::CommandLine(), nullptr);
    const engine::TextAsset* script = StartupScript.get();
    if (!script) {
        Fail("[Launcher] no startup script");
        return;
    }
    // The key exists only for this call and is never logged.
    auto plain = Xxtea::Decrypt(
        script->bytesView().empty()
            ? std::span<const uint8_t>()
            : std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(script->bytesView().data()),
                                       script->size()),
        EncryptConfig::GetKey(script->name()));
    if (!plain) {
        Fail("[Launcher] startup script \"" + script->name() +
             "\" could not be deciphered (wrong key or damaged)");
        return;
    }
    try {
        Lua().doString(std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()),
                       "launch");
    } catch (const std::exception& e) {
        Fail(std::string("[Launcher] launch script failed: ") + Describe(e));
    }
}

// ---- stages ----

void Launcher::DelayOnGlobalTimer(float seconds, Callback body) {
    Timer::DelayDo(seconds, [fn = std::move(body)](const std::any&) {
        if (fn) fn();
    });
}

void Launcher::StartRun() {
    engine::Ref<Launcher> self(this);
    auto start = Svc().startDovAsset;
    auto done = [self] {
        if (Launcher* l = self.get()) l->InitFinished();
    };
    if (start)
        start(done);
    else
        done();
}

void Launcher::InitFinished() {
    engine::Ref<Launcher> self(this);
    DelayOnGlobalTimer(0.001f, [self] {
        if (Launcher* l = self.get()) l->RunUpdaterStage();
    });
}

engine::Ref<ApplicationHelper> Launcher::Helper() const {
    if (appHelper_) return appHelper_;
    if (Launcher* first = InstanceRef().get()) return first->appHelper_;
    return {};
}

void Launcher::RunUpdaterStage() {
    stage_ = Stage::Updater;
    Call(Svc().liteInit);
    Lua().reset(LauncherState::CommandLine(), Svc().liteLoadLua);
    if (ApplicationHelper* h = Helper().get()) {
        h->UpdateActions([] { Call(Lua().update); }, nullptr);
    }
    try {
        Lua().doString("require 'updater.script.main'", "main");
        auto main = Lua().get("main");
        if (main.IsValid()) main.Call<>(engine::Application::isEditor() ? EnableUpdate : true);
    } catch (const std::exception& e) {
        Fail(std::string("[Launcher] updater stage failed: ") + Describe(e));
    }
}

void Launcher::CheckFinished() {
    shell_log::Info("使用默认rootpath:" + ResourceLoaderConfig::LocalSrcPath());
    engine::Ref<Launcher> self(this);
    DelayOnGlobalTimer(0.001f, [self] {
        if (Launcher* l = self.get()) l->RunGameStage();
    });
}

void Launcher::RunGameStage() {
    stage_ = Stage::Game;
    Call(Svc().liteClear);
    Call(Svc().fullInit);
    Lua().reset(LauncherState::CommandLine(), Svc().fullLoadLua);
    Call(Svc().fullInitLuaTable);
    if (ApplicationHelper* h = Helper().get()) {
        h->UpdateActions(
            [] {
                Call(Lua().update);
                Call(Svc().fullUpdate);
            },
            [] {
                Call(Svc().fullDestroy);
                Call(Lua().clear);
            });
    }
    try {
        Lua().doString("require 'vmx.main'", "main");
        auto main = Lua().get("main");
        if (main.IsValid()) main.Call<>();
    } catch (const std::exception& e) {
        Fail(std::string("[Launcher] game stage failed: ") + Describe(e));
        return;  // the hooks are not taken
    }
    luaOnUpdate_ = HookOrNone(Lua().global("OnLuaUpdate"));
    luaOnUpdateSecond_ = HookOrNone(Lua().global("OnLuaUpdateSecond"));
    luaOnUpdate30Fps_ = HookOrNone(Lua().global("OnLuaUpdate30Fps"));
}

// ---- per frame ----

void Launcher::Update() {
    Call(Svc().bundleUpdate);
    const float dt = engine::Time::deltaTime();
    if (luaOnUpdate_) luaOnUpdate_.Invoke(dt);
    time30Fps_ += dt;
    if (time30Fps_ >= 0.033f) {
        if (luaOnUpdate30Fps_) luaOnUpdate30Fps_.Invoke(time30Fps_);
        time30Fps_ -= 0.033f;
    }
    timeSec_ += dt;
    if (timeSec_ >= 1.f) {
        if (luaOnUpdateSecond_) luaOnUpdateSecond_.Invoke(timeSec_);
        timeSec_ -= 1.f;
    }
}

// ---- restart ----

void Launcher::Restart() {
    Call(Svc().bundleRestDownLoadInfo);
    Call(Lua().clearLuaCache);
    luaOnUpdate_ = {};
    luaOnUpdateSecond_ = {};
    luaOnUpdate30Fps_ = {};
    ApplicationHelper::SetTempDisableReporter(true);
    ShowSplash();
    Call(Svc().liteDestroy);
    Call(Svc().fullDestroy);
    Call(Svc().physicDestroy);
    Call(Lua().clear);
    bool loading = false;
    if (engine::SceneManager::GetActiveScene().name().find("Launcher") != std::string::npos) {
        if (auto root = engine::GameObject::Find("UICanvas/UIRoot")) {
            if (auto t = root->transform()) {
                // Copy: destruction is deferred, but be safe against changes while walking.
                std::vector<engine::Ref<engine::Transform>> children = t->children();
                for (const auto& child : children) {
                    const engine::Transform* c = child.get();
                    if (!c) continue;
                    std::vector<engine::Ref<engine::Transform>> grandchildren = c->children();
                    for (const auto& g : grandchildren) {
                        if (const engine::Transform* gt = g.get())
                            engine::Object::Destroy(gt->gameObject().As<engine::Object>());
                    }
                }
            }
        }
    } else {
        loading = engine::SceneManager::LoadScene("InternalRes/Launcher", engine::LoadSceneMode::Single);
    }
    stage_ = Stage::None;
    StartCoroutine([](Launcher* self, bool waitForLoad) -> engine::Routine {
        co_await engine::NextFrame{};
        if (waitForLoad) {
            // The new scene's launcher may destroy its own object at the end of the frame in which
            // the scene arrived: run the launch stage only after that frame.
            while (!engine::SceneManager::IsSceneLoaded("InternalRes/Launcher")) co_await engine::NextFrame{};
            co_await engine::NextFrame{};
        }
        self->RunLaunchStage();
    }(this, loading));
}

void Launcher::DelayInvokeNextFrame(Callback callback) {
    StartCoroutine([](Callback cb) -> engine::Routine {
        co_await engine::NextFrame{};
        if (cb) cb();
    }(std::move(callback)));
}

void Launcher::DelayInvokeSeconds(float seconds, Callback callback) {
    StartCoroutine([](float s, Callback cb) -> engine::Routine {
        co_await engine::WaitForSeconds(s);
        if (cb) cb();
    }(seconds, std::move(callback)));
}

// ---- shut-down ----

void Launcher::OnDestroy() {
    auto destroy = [](auto& ref) {
        if (ref) engine::Object::Destroy(ref.template As<engine::Object>());
        ref = {};
    };
    // The helper goes first and at once: its shut-down runs the scripts' destroy callbacks and then
    // its stage destroy action, all while the Lua state below still exists. Queued like the others,
    // it would run after the state is disposed and the callbacks would find nothing to call.
    if (appHelper_) engine::Object::DestroyImmediate(appHelper_.As<engine::Object>());
    appHelper_ = {};
    destroy(analyticsComponent_);
    destroy(audioListener_);
    // Only the first instance owns the shared state; a later instance going away (its own object
    // had an "EventSystem" child, or its scene was unloaded) must not tear down what runs now.
    if (isFirst_) {
        Call(Svc().liteDestroy);
        Call(Svc().fullDestroy);
        Call(Svc().bundleShutdown);
        Call(Svc().bundleDispose);
        Call(Svc().physicDestroy);
        Call(Lua().clear);
    }
    luaOnUpdate_ = {};
    luaOnUpdateSecond_ = {};
    luaOnUpdate30Fps_ = {};
    if (isFirst_) {
        shell_log::UnhookEngineLog();
        engine::CrashReporting::SetStackTextAppender(nullptr);
    }
}

void Launcher::ResetStatics() {
    InstanceRef() = {};
    LauncherState::Reset();
}

}  // namespace angler
