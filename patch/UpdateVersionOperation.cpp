// The server-list fetch of a patch pass: reuse of the held list, the request, the parse.
#include "patch/UpdateVersionOperation.h"

#include "foundation/log/Log.h"
#include "foundation/util/StringUtils.h"
#include "patch/DovAsset.h"
#include "patch/DownloadSystem.h"
#include "shell/config/ResourceLoaderConfig.h"

namespace angler {

void UpdateVersionOperation::End(EOperationStatus status, std::optional<std::string> error) {
    _request.Dispose();
    _steps = ESteps::Done;
    Error = std::move(error);
    Status = status;
}

void UpdateVersionOperation::Update() {
    if (_steps == ESteps::LoadVersion) {
        const auto& held = _sets.ServerList();
        if (held && held->ToString() == DownloadSystem::ServerVersion) {
            Log::Info("{0}", "版本号没变，直接用缓存的版本信息");
            End(EOperationStatus::Succeed);
            return;
        }
        std::string url = DownloadSystem::ServerBaseUrl + DownloadSystem::ServerVersion + "/" +
                          std::string(ResourceLoaderConfig::GetVersionName(DovAsset::GetVersionFileFormat()));
        if (DownloadSystem::IsAddNowTick) url += "?" + std::to_string(NowTick());
        _request.SendRequest(url, _timeout);
        _steps = ESteps::CheckVersion;
    }
    if (_steps != ESteps::CheckVersion) return;
    if (!_request.IsDone()) return;
    if (_request.HasError()) {
        End(EOperationStatus::Failed, _request.GetError());
        return;
    }
    auto list = std::make_shared<PatchVersionInfo>();
    auto data = _request.GetData();
    if (data && list->ParseBytes(*data, -1)) {
        _sets.AcceptServerList(std::move(list));
        End(EOperationStatus::Succeed);
    } else {
        End(EOperationStatus::Failed, "解析服务器版本出错,URL:" + Vmx::StringUtils::RedactUrl(_request.URL));
    }
}

}  // namespace angler
