// Script face of the proxy's update part and of the patch flow: CS.DovAssetProxy (StartDovAsset with
// an optional done callback, InitWebUrl, CheckUpdate, StartUpdate, OnUpdate, IsUnderUpdate,
// CalcSpeedInterval), CS.PatchUpdater (its properties with the pass's Downloader, Run with an
// optional done callback given the status name, Abort, Destroy, IsRun, SetDownloadModules,
// InitCallback/RemoveCallback, UpdateProgress) and CS.EPatchStates (the state numbers). A state
// callback receives {CurrentStates = n}, a progress callback {TotalDownloadCount = ...,
// CurrentDownloadCount = ..., TotalDownloadSizeBytes = ..., CurrentDownloadSizeBytes = ...};
// RemoveCallback removes the pair added with the same two functions. Script callbacks are held as
// Lua function holders: once their Lua state is disposed (soft restart, shut-down) they are inert
// and a pass that outlives the state calls nothing. A script error inside a callback is logged by
// the holder and does not end the pass's clean-up.
#include <map>
#include <memory>

#include "engine/lua/Lua.h"
#include "patch/DovAsset.h"
#include "patch/DovAssetProxy.h"
#include "patch/PatchUpdater.h"

namespace angler {
namespace {

struct DovAssetProxyTag {};
struct PatchUpdaterTag {};
struct EPatchStatesTag {};

using engine::lua::LuaFunction;
using Messages = PatchEventMessageDefine;

// The callback pairs scripts added, so RemoveCallback can find the C++ callbacks of two Lua functions.
struct ScriptCallbacks {
    LuaFunction onState, onProgress;
    PatchUpdater::StateCallback state;
    PatchUpdater::ProgressCallback progress;
};
std::vector<ScriptCallbacks>& Added() {
    static std::vector<ScriptCallbacks> added;
    return added;
}
bool SameFunction(const LuaFunction& a, const LuaFunction& b) {
    if (!a || !b) return !a && !b;
    return a.RawEquals(b);
}
// Pairs whose Lua state is gone would stay registered but inert; drop them.
void DropInert() {
    auto& added = Added();
    for (auto it = added.begin(); it != added.end();) {
        if (it->onState.IsInert() || it->onProgress.IsInert()) {
            PatchUpdater::RemoveCallback(it->state, it->progress);
            it = added.erase(it);
        } else {
            ++it;
        }
    }
}

void InitScriptCallback(LuaFunction onState, LuaFunction onProgress) {
    DropInert();
    ScriptCallbacks c{onState, onProgress, nullptr, nullptr};
    if (onState)
        c.state = std::make_shared<const std::function<void(const Messages::PatchStatesChange&)>>(
            [f = onState](const Messages::PatchStatesChange& m) {
                f.Invoke(std::map<std::string, int32_t>{{"CurrentStates", static_cast<int32_t>(m.CurrentStates)}});
            });
    if (onProgress)
        c.progress = std::make_shared<const std::function<void(const Messages::DownloadProgressUpdate&)>>(
            [f = onProgress](const Messages::DownloadProgressUpdate& m) {
                f.Invoke(std::map<std::string, int64_t>{{"TotalDownloadCount", m.TotalDownloadCount},
                                                        {"CurrentDownloadCount", m.CurrentDownloadCount},
                                                        {"TotalDownloadSizeBytes", m.TotalDownloadSizeBytes},
                                                        {"CurrentDownloadSizeBytes", m.CurrentDownloadSizeBytes}});
            });
    PatchUpdater::InitCallback(c.state, c.progress);
    Added().push_back(std::move(c));
}

void RemoveScriptCallback(const LuaFunction& onState, const LuaFunction& onProgress) {
    auto& added = Added();
    for (auto it = added.begin(); it != added.end(); ++it) {
        if (SameFunction(it->onState, onState) && SameFunction(it->onProgress, onProgress)) {
            PatchUpdater::RemoveCallback(it->state, it->progress);
            added.erase(it);
            break;
        }
    }
    DropInert();
}

engine::Task<void> CallWhenPassEnds(engine::Task<EOperationStatus> pass, LuaFunction done) {
    EOperationStatus status = EOperationStatus::Failed;
    try {
        status = co_await pass;
    } catch (...) {
    }
    done.Invoke(std::string(ToString(status)));
}

engine::Task<void> CallWhenStarted(engine::Task<void> start, LuaFunction done) {
    try {
        co_await start;
    } catch (...) {
    }
    done.Invoke();
}

}  // namespace

void RegisterDovAssetProxyLua(engine::lua::Registry& r) {
    r.Class<DovAssetProxyTag>("DovAssetProxy")
        .Variable("IsUnderUpdate", &DovAssetProxy::IsUnderUpdate)
        .Variable("CalcSpeedInterval", &DovAssetProxy::CalcSpeedInterval)
        .Function("StartDovAsset",
                  [](LuaFunction done) {
                      CallWhenStarted(DovAssetProxy::StartDovAsset(), std::move(done)).Forget();
                  })
        .Function("InitWebUrl", [](std::string baseUrl,
                                   std::string version) { DovAssetProxy::InitWebUrl(baseUrl, version); })
        .Function("CheckUpdate",
                  [](std::vector<int32_t> modules, LuaFunction onProgress, LuaFunction onFinish,
                     LuaFunction onError, LuaFunction onState, std::optional<bool> isSkipByVersion) {
                      DovAssetProxy::ProgressAction progress;
                      if (onProgress)
                          progress = [f = std::move(onProgress)](int32_t total, int32_t current,
                                                                 int64_t totalBytes, int64_t currentBytes,
                                                                 int64_t speed) {
                              f.Invoke(total, current, totalBytes, currentBytes, speed);
                          };
                      DovAssetProxy::FinishAction finish;
                      if (onFinish) finish = [f = std::move(onFinish)] { f.Invoke(); };
                      DovAssetProxy::ErrorAction error;
                      if (onError)
                          error = [f = std::move(onError)](const std::string& text) { f.Invoke(text); };
                      DovAssetProxy::StateAction state;
                      if (onState)
                          state = [f = std::move(onState)](const std::string& name) { f.Invoke(name); };
                      DovAssetProxy::CheckUpdate(std::move(modules), std::move(progress), std::move(finish),
                                                 std::move(error), std::move(state),
                                                 isSkipByVersion.value_or(false));
                  })
        .Function("StartUpdate", [] { DovAssetProxy::StartUpdate(); })
        .Function("OnUpdate", [] { DovAssetProxy::OnUpdate(); });

    r.Class<EPatchStatesTag>("EPatchStates")
        .Property("UpdateServerVersion", [] { return static_cast<int32_t>(EPatchStates::UpdateServerVersion); })
        .Property("CreateDownloader", [] { return static_cast<int32_t>(EPatchStates::CreateDownloader); })
        .Property("ShowUpdateInfo", [] { return static_cast<int32_t>(EPatchStates::ShowUpdateInfo); })
        .Property("DownloadWebFiles", [] { return static_cast<int32_t>(EPatchStates::DownloadWebFiles); })
        .Property("PatchDone", [] { return static_cast<int32_t>(EPatchStates::PatchDone); });

    r.Class<PatchUpdaterTag>("PatchUpdater")
        .Variable("Downloader", &PatchUpdater::Downloader)
        .Variable("Error", &PatchUpdater::Error)
        .Variable("CurDownloadModules", &PatchUpdater::CurDownloadModules)
        .Variable("CurFailTryTimes", &PatchUpdater::CurFailTryTimes)
        .Variable("SkipByVersion", &PatchUpdater::SkipByVersion)
        .Variable("IsDoneSkipSaveVer", &PatchUpdater::IsDoneSkipSaveVer)
        .Function("Run",
                  [](LuaFunction done) {
                      engine::CompletionSource<EOperationStatus> source;
                      auto task = source.task();
                      PatchUpdater::Run(std::move(source));
                      if (done) CallWhenPassEnds(std::move(task), std::move(done)).Forget();
                  })
        .Function("InitCallback", [](LuaFunction onState,
                                     LuaFunction onProgress) { InitScriptCallback(onState, onProgress); })
        .Function("RemoveCallback", [](LuaFunction onState,
                                       LuaFunction onProgress) { RemoveScriptCallback(onState, onProgress); })
        .Function("Abort", [] { PatchUpdater::Abort(); })
        .Function("Destroy", [] { PatchUpdater::Destroy(); })
        .Function("IsRun", [] { return PatchUpdater::IsRun(); })
        .Function("SetDownloadModules",
                  [](std::vector<int32_t> modules) { PatchUpdater::SetDownloadModules(modules); })
        .Function("UpdateProgress", [] { PatchUpdater::UpdateProgress(); });
}

}  // namespace angler
