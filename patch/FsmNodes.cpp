// FsmNodes: entry actions of the patch flow's nodes.
#include "patch/FsmNodes.h"

#include "foundation/log/Log.h"
#include "foundation/util/StringUtils.h"
#include "patch/DovAsset.h"
#include "patch/PatchEventDispatcher.h"
#include "patch/PatchUpdater.h"
#include "patch/UpdateModeImpl.h"
#include "patch/UpdateVersionOperation.h"

namespace angler {
namespace {

// Request errors quote their address; the log and the scripts get it without user-info or query.
std::string RedactUrlsIn(const std::string& text) {
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t http = text.find("http", pos);
        if (http == std::string::npos) break;
        bool isUrl = text.compare(http, 7, "http://") == 0 || text.compare(http, 8, "https://") == 0;
        size_t end = isUrl ? text.find_first_of(" \t\r\n", http) : http + 4;
        if (end == std::string::npos) end = text.size();
        out.append(text, pos, http - pos);
        out += isUrl ? Vmx::StringUtils::RedactUrl(std::string_view(text).substr(http, end - http))
                     : text.substr(http, end - http);
        pos = end;
    }
    out.append(text, pos, std::string::npos);
    return out;
}

}  // namespace

void FsmNodeBase::WaitFor(const std::shared_ptr<AsyncOperationBase>& operation,
                          std::function<void(AsyncOperationBase&)> done) {
    DropWait();
    const int number = ++waitNumber_;
    waitOp_ = operation;
    // Shared with the callback: it may run inside AddCompleted (an operation already done).
    auto registering = std::make_shared<bool>(true);
    auto firedDuringAdd = std::make_shared<bool>(false);
    std::weak_ptr<FsmNodeBase> weak = weak_from_this();
    int id =
        operation->AddCompleted([weak, number, done, registering, firedDuringAdd](AsyncOperationBase& op) {
            auto self = weak.lock();  // a node dropped with the machine ignores late completions
            if (!self || number != self->waitNumber_) return;
            if (*registering) *firedDuringAdd = true;
            self->DropWait();
            done(op);
        });
    *registering = false;
    if (*firedDuringAdd) return;
    if (number == waitNumber_) waitId_ = id;
}

void FsmNodeBase::DropWait() {
    if (waitOp_ && waitId_ != 0) waitOp_->RemoveCompleted(waitId_);
    waitOp_.reset();
    waitId_ = 0;
    ++waitNumber_;
}

void FsmPatchInit::OnEnter() {
    Log::Info("{0}", "开始更新流程检测");
    PatchUpdater::CurFailTryTimes = 0;
    FsmManager::Transition("FsmUpdateServerVersion");
}

void FsmUpdateServerVersion::OnEnter() {
    PatchEventDispatcher::SendPatchStepsChangeMsg(EPatchStates::UpdateServerVersion);
    auto mode = DovAsset::GetUpdateModeImpl();
    ModuleDownloadSets* sets = PatchUpdater::DownloadSets();
    if (!mode || !mode->LocalVersionInfo || !sets) {
        // Without a local list every load type and every comparison is unknown; a pass would
        // otherwise "succeed" with nothing downloaded.
        std::string why = DovAsset::InitializeError();
        PatchUpdater::FailPass("本地资源列表不存在，无法检查更新 (no local resource list; start-up " +
                               std::string(mode ? "did not load it" : "has not run") +
                               (why.empty() ? std::string(")") : "): " + why));
        return;
    }
    std::shared_ptr<AsyncOperationBase> op = DovAsset::UpdateServerVersionAsync(kRequestTimeout);
    WaitFor(op, [](AsyncOperationBase& done) {
        if (done.Status == EOperationStatus::Succeed) {
            FsmManager::Transition("FsmCreateDownloader");
            return;
        }
        std::string error = RedactUrlsIn(done.Error.value_or(""));
        Log::Warn("{0}", error);
        PatchEventDispatcher::SendServerVersionUpdateFailedMsg(error);
    });
}

void FsmCreateDownloader::OnEnter() {
    PatchEventDispatcher::SendPatchStepsChangeMsg(EPatchStates::CreateDownloader);
    Log::Info("{0}", "创建补丁下载器");
    ModuleDownloadSets* sets = PatchUpdater::DownloadSets();
    auto mode = DovAsset::GetUpdateModeImpl();
    if (!sets || !sets->ServerList() || !mode || !mode->LocalVersionInfo) {
        PatchUpdater::FailPass(std::string("服务器资源列表不存在，无法创建下载器 (no ") +
                               (sets && sets->ServerList() ? "local" : "server") + " resource list)");
        return;
    }
    sets->SkipByVersion = PatchUpdater::SkipByVersion;
    PatchUpdater::Downloader = DovAsset::CreatePatchDownloader(PatchUpdater::CurDownloadModules,
                                                              DovAsset::DownloadingMaxNum, DovAsset::MaxFailTryTimes);
    auto& d = *PatchUpdater::Downloader;
    if (d.TotalDownloadCount == 0) {
        Log::Info("{0}", "没有发现需要下载的资源");
        FsmManager::Transition("FsmPatchDone");
        return;
    }
    Log::Info("共发现了{0}个资源需要更新下载", d.TotalDownloadCount);
    PatchEventDispatcher::SendFoundUpdateFilesMsg(d.TotalDownloadCount, d.TotalDownloadBytes);
}

void FsmShowUpdateInfo::OnEnter() {
    PatchEventDispatcher::SendPatchStepsChangeMsg(EPatchStates::ShowUpdateInfo);
}

void FsmDownloadWebFiles::OnEnter() {
    PatchEventDispatcher::SendPatchStepsChangeMsg(EPatchStates::DownloadWebFiles);
    auto batch = PatchUpdater::Downloader;
    if (!batch) {
        PatchEventDispatcher::SendWebFileDownloadFailedMsg(
            "no download batch (the download list was not built)");
        return;
    }
    // Installed files about to be overwritten leave the saved list first (see MarkReplaced).
    std::vector<std::string> replaced;
    auto mode = DovAsset::GetUpdateModeImpl();
    if (auto error = mode ? mode->BeginReplacing(batch->RemainingList(), replaced) : std::nullopt) {
        PatchEventDispatcher::SendWebFileDownloadFailedMsg(*error);
        return;
    }
    batch->OnDownloadProgressCallback = &PatchEventDispatcher::SendDownloadProgressUpdateMsg;
    batch->OnDownloadFileSucceedCallback = &PatchEventDispatcher::SendWebFileDownloadSucceedMsg;
    batch->BeginDownload();
    WaitFor(batch, [replaced = std::move(replaced)](AsyncOperationBase& done) {
        if (ModuleDownloadSets* sets = PatchUpdater::DownloadSets()) sets->SettleReplaced(replaced);
        if (done.Status == EOperationStatus::Succeed) {
            FsmManager::Transition("FsmPatchDone");
            return;
        }
        PatchEventDispatcher::SendWebFileDownloadFailedMsg(done.Error.value_or(""));
    });
}

void FsmDownloadWebFiles::OnExit() {
    if (auto& batch = PatchUpdater::Downloader) {
        batch->OnDownloadProgressCallback = nullptr;
        batch->OnDownloadFileSucceedCallback = nullptr;
    }
}

void FsmPatchDone::OnEnter() {
    PatchEventDispatcher::SendPatchStepsChangeMsg(EPatchStates::PatchDone);
    Log::Debug("{0}", "更新流程完毕!");
}

}  // namespace angler
