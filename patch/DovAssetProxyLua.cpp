// Script face of the proxy's update part and of the patch flow: CS.DovAssetProxy (StartDovAsset with
// an optional done callback, InitWebUrl, CheckUpdate, StartUpdate, OnUpdate, IsUnderUpdate,
// CalcSpeedInterval) and CS.PatchUpdater (its properties, Abort, Destroy, IsRun, SetDownloadModules,
// UpdateProgress). Script callbacks are held as Lua function holders: once their Lua state is
// disposed (soft restart, shut-down) they are inert and a pass that outlives the state calls nothing.
// A script error inside a callback is logged by the holder and does not end the pass's clean-up.
#include "engine/lua/Lua.h"
#include "patch/DovAsset.h"
#include "patch/DovAssetProxy.h"
#include "patch/PatchUpdater.h"

namespace angler {
namespace {

struct DovAssetProxyTag {};
struct PatchUpdaterTag {};

using engine::lua::LuaFunction;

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

    r.Class<PatchUpdaterTag>("PatchUpdater")
        .Variable("Error", &PatchUpdater::Error)
        .Variable("CurDownloadModules", &PatchUpdater::CurDownloadModules)
        .Variable("CurFailTryTimes", &PatchUpdater::CurFailTryTimes)
        .Variable("SkipByVersion", &PatchUpdater::SkipByVersion)
        .Variable("IsDoneSkipSaveVer", &PatchUpdater::IsDoneSkipSaveVer)
        .Function("Abort", [] { PatchUpdater::Abort(); })
        .Function("Destroy", [] { PatchUpdater::Destroy(); })
        .Function("IsRun", [] { return PatchUpdater::IsRun(); })
        .Function("SetDownloadModules",
                  [](std::vector<int32_t> modules) { PatchUpdater::SetDownloadModules(modules); })
        .Function("UpdateProgress", [] { PatchUpdater::UpdateProgress(); });
}

}  // namespace angler
