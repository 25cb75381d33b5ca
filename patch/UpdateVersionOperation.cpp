// The server-list fetch of a patch pass: reuse of the held list, the request, the parse.
#include "patch/UpdateVersionOperation.h"

#include "foundation/log/Log.h"
#include "foundation/util/StringUtils.h"
#include "patch/DovAsset.h"
#include "patch/DownloadSystem.h"
#include "shell/config/ResourceLoaderConfig.h"

namespace angler {

void UpdateVersionOperation::End(EOperationStatus status, std::optional<std::string> error) {
    request_.Dispose();
    _steps = ESteps::Done;
    Error = std::move(error);
    Status = status;
}

void UpdateVersionOperation::Update() {
    if (_steps == ESteps::LoadVersion) {
        const auto& held = sets_.ServerList();
        if (held && held->ToString() == DownloadSystem::ServerVersion) {
            Log::Info("{0}", "版本号没变，直接用缓存的版本信息");
            End(EOperationStatus::Succeed);
            return;
        }
        std::string url = DownloadSystem::ServerBaseUrl + DownloadSystem::ServerVersion + "/" +
                          std::string(ResourceLoaderConfig::GetVersionName(DovAsset::GetVersionFileFormat()));
        if (DownloadSystem::IsAddNowTick) url += "?" + std::to_string(NowTick());
        request_.SendRequest(url, _timeout);
        _steps = ESteps::CheckVersion;
    }
    if (_steps != ESteps::CheckVersion) return;
    if (!request_.IsDone()) return;
    if (request_.HasError()) {
        End(EOperationStatus::Failed, request_.GetError());
        return;
    }
    auto list = std::make_shared<PatchVersionInfo>();
    auto data = request_.GetData();
    if (data && list->ParseBytes(*data, -1)) {
        sets_.AcceptServerList(std::move(list));
        End(EOperationStatus::Succeed);
    } else {
        End(EOperationStatus::Failed, "解析服务器版本出错,URL:" + Vmx::StringUtils::RedactUrl(request_.URL));
    }
}

}  // namespace angler
