// Script bindings of the patch facade: CS.DovAsset (settings, GetLoadType, the list saves, the
// need-update flag, the forwarders to the update mode: server-list fetch, patch batch, module marks
// and queries), the operations those return (CS.AsyncOperationBase, CS.UpdateVersionOperation,
// CS.DownloaderOperation, CS.PatchDownloaderOperation: status, error, counts, pause and cancel)
// and CS.DovAssetProxy.SetOperationSystemTimeSlice. Registered by InstallDovAssetServices; the
// proxy's update part and CS.PatchUpdater are in DovAssetProxyLua.cpp.
#include "engine/lua/Lua.h"
#include "patch/DovAsset.h"
#include "patch/DovAssetProxy.h"
#include "patch/DownloaderOperation.h"
#include "patch/UpdateVersionOperation.h"

namespace angler {
namespace {
// Only a type for the registry to key on: the facade has nothing but static members, so scripts
// never hold an instance of it.
struct DovAssetTag {};
// DovAssetProxyLua.cpp has its own tag of this name in an unnamed namespace, so the two are
// different C++ types; the halves of the proxy's bindings share only the script name
// "DovAssetProxy", which must stay the same in both.
struct DovAssetProxyTag {};
}  // namespace

// Must stay outside the unnamed namespace: DovAssetProxy.cpp declares it by hand and passes its
// address to the global registry, so a changed signature has to be changed there too or the
// program no longer links.
void RegisterDovAssetLua(engine::lua::Registry& r) {
    // Status reaches scripts as the enum's number, while the done callback of CS.PatchUpdater.Run
    // gets the status name; a script must not compare one with the other.
    r.Class<AsyncOperationBase>("AsyncOperationBase")
        .InstanceProperty("Status", [](const AsyncOperationBase& op) { return static_cast<int32_t>(op.Status); })
        .InstanceProperty("Error", [](const AsyncOperationBase& op) { return op.Error; })
        .InstanceProperty("Progress", [](const AsyncOperationBase& op) { return op.Progress; })
        .InstanceProperty("IsDone", [](const AsyncOperationBase& op) { return op.IsDone(); });
    r.Class<UpdateVersionOperation>("UpdateVersionOperation").Base<AsyncOperationBase>();
    // The counts are read from the live operation at each access, so a script can poll them while
    // the download runs.
    r.Class<DownloaderOperation>("DownloaderOperation")
        .Base<AsyncOperationBase>()
        .InstanceProperty("TotalDownloadCount", [](const DownloaderOperation& d) { return d.TotalDownloadCount; })
        .InstanceProperty("TotalDownloadBytes", [](const DownloaderOperation& d) { return d.TotalDownloadBytes; })
        .InstanceProperty("CurrentDownloadCount", [](const DownloaderOperation& d) { return d.CurrentDownloadCount; })
        .InstanceProperty("CurrentDownloadBytes", [](const DownloaderOperation& d) { return d.CurrentDownloadBytes; })
        .Method("BeginDownload", [](DownloaderOperation& d) { d.BeginDownload(); })
        .Method("PauseDownload", [](DownloaderOperation& d) { d.PauseDownload(); })
        .Method("ResumeDownload", [](DownloaderOperation& d) { d.ResumeDownload(); })
        .Method("IsPaused", [](const DownloaderOperation& d) { return d.IsPaused(); })
        .Method("Cancel", [](DownloaderOperation& d, std::optional<std::string> reason) {
            // The reason is optional: a call without one cancels with an empty text.
            d.Cancel(reason.value_or(std::string()));
        });
    r.Class<PatchDownloaderOperation>("PatchDownloaderOperation").Base<DownloaderOperation>();

    // The plain settings are bound by address, so a script's write takes effect unchecked. The two
    // properties go through their setters instead: writing 10 to OperationSystemMaxTimeSlice reads
    // back 30, writing 45 reads back 45. SaveLocalVersion drops the failure reason here, so a
    // script learns of a failed save from the log alone.
    r.Class<DovAssetTag>("DovAsset")
        .Variable("MaxFailTryTimes", &DovAsset::MaxFailTryTimes)
        .Variable("DownloadingMaxNum", &DovAsset::DownloadingMaxNum)
        .Variable("MaxDownloadCountPerFrame", &DovAsset::MaxDownloadCountPerFrame)
        .Variable("Timeout", &DovAsset::Timeout)
        .Variable("BreakpointResumeFileSize", &DovAsset::BreakpointResumeFileSize)
        .Variable("IsProgressUpdateOptimize", &DovAsset::IsProgressUpdateOptimize)
        .Property(
            "OperationSystemMaxTimeSlice", [] { return DovAsset::OperationSystemMaxTimeSlice(); },
            [](int64_t ms) { DovAsset::SetOperationSystemMaxTimeSlice(ms); })
        .Property(
            "VersionFileFormat", [] { return static_cast<int32_t>(DovAsset::GetVersionFileFormat()); },
            [](int32_t v) { DovAsset::SetVersionFileFormat(VersionFileTypeFromInt(v)); })
        .Function("GetLoadType", [](std::string path) { return DovAsset::GetLoadType(path); })
        .Function("SaveLocalVersion", [] { DovAsset::SaveLocalVersion(); })
        .Function("SaveLocalVersionHeader", [] { DovAsset::SaveLocalVersionHeader(); })
        .Function("IsNeedUpdate", [] { return DovAsset::IsNeedUpdate(); })
        .Function("UpdateServerVersionAsync", [](int32_t timeout) { return DovAsset::UpdateServerVersionAsync(timeout); })
        .Function("CreatePatchDownloader",
                  [](std::vector<int32_t> modules, int32_t downloadingMaxNumber, int32_t failedTryAgain) {
                      // The limits are passed on as given; DownloadingMaxNum and MaxFailTryTimes
                      // are not filled in here, so a script that wants them passes them itself.
                      return DovAsset::CreatePatchDownloader(modules, downloadingMaxNumber, failedTryAgain);
                  })
        .Function("UpdateCacheModuleLatest",
                  [](std::vector<int32_t> modules) { DovAsset::UpdateCacheModuleLatest(modules); })
        .Function("OnDownloadFileSucceed", [](std::string name) { DovAsset::OnDownloadFileSucceed(name); })
        .Function("CheckModuleNeedDownload",
                  [](std::vector<int32_t> modules) { return DovAsset::CheckModuleNeedDownload(modules); })
        .Function("GetDownloadModuleSize",
                  [](std::vector<int32_t> modules) { return DovAsset::GetDownloadModuleSize(modules); });
    r.Class<DovAssetProxyTag>("DovAssetProxy").Function("SetOperationSystemTimeSlice", [](int64_t ms) {
        // One call sets two values with different floors: 0 gives the operation system 1 and the
        // facade's setting 30, 10 gives 10 and 30, and 50 gives 50 for both.
        DovAssetProxy::SetOperationSystemTimeSlice(ms);
    });
}

}  // namespace angler
