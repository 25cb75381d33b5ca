// Script bindings of the patch facade: CS.DovAsset (settings, GetLoadType, the list saves, the
// need-update flag) and CS.DovAssetProxy.SetOperationSystemTimeSlice. Registered by
// InstallDovAssetServices. The rest of the proxy (InitWebUrl, CheckUpdate, ...) joins it later.
#include "engine/lua/Lua.h"
#include "patch/DovAsset.h"
#include "patch/DovAssetProxy.h"

namespace angler {
namespace {
struct DovAssetTag {};
struct DovAssetProxyTag {};
}  // namespace

void RegisterDovAssetLua(engine::lua::Registry& r) {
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
        .Function("IsNeedUpdate", [] { return DovAsset::IsNeedUpdate(); });
    r.Class<DovAssetProxyTag>("DovAssetProxy").Function("SetOperationSystemTimeSlice", [](int64_t ms) {
        DovAssetProxy::SetOperationSystemTimeSlice(ms);
    });
}

}  // namespace angler
