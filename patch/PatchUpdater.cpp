// PatchUpdater: pass start, abort, message handling, coalesced progress, completion steps.
#include "patch/PatchUpdater.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "foundation/log/Log.h"
#include "foundation/pool/ReferencePool.h"
#include "patch/AssetUpdater.h"
#include "patch/DovAsset.h"
#include "patch/DownloadSystem.h"
#include "patch/EventManager.h"
#include "patch/FsmManager.h"
#include "patch/FsmNodes.h"
#include "patch/OperationSystem.h"
#include "patch/PatchEventDispatcher.h"
#include "patch/UpdateModeImpl.h"
#include "patch/UpdateVersionOperation.h"

namespace angler {
namespace {

using Define = PatchEventMessageDefine;

// Runs a patch pass as a chain of messages: Run stores the caller's completion source, registers
// one handler for the patch messages and starts the state machine, and Handle answers each message
// with a transition, a round of callbacks or the end of the pass. Progress reports reach the
// callbacks at once or, with DovAsset::IsProgressUpdateOptimize, wait in pending for
// UpdateProgress. Success, failure and abort all end in Complete, which empties the source, so one
// pass is completed at most once. The methods share this one struct through S(), without a lock.
struct UpdaterState {
    // True from the first Run until Destroy; while it is set, another Run leaves listeners and
    // nodes alone and only restarts the state machine with the new completion source.
    bool isRun = false;
    std::unique_ptr<EventGroup> eventGroup = std::make_unique<EventGroup>();
    // Built once and kept over Destroy, so the next Run registers the same callback again.
    EventCallback handler;
    std::vector<PatchUpdater::StateCallback> onStateUpdate;
    std::vector<PatchUpdater::ProgressCallback> onProgress;
    // Engaged only while a caller waits for the pass; when it is empty, Complete does nothing.
    std::optional<engine::CompletionSource<EOperationStatus>> completion;
    // Newest report that UpdateProgress still has to deliver, filled only in the coalescing mode.
    // A newer report replaces it.
    std::shared_ptr<Define::DownloadProgressUpdate> pending;
    // Set once the first progress message of a batch went out without waiting; OnFoundUpdateFiles
    // clears it for the next batch.
    bool isPassStart = false;
    std::function<void()> abortHook;
};

UpdaterState& S() {
    static UpdaterState s;
    return s;
}

[[noreturn]] void NotImplemented(const std::string& what) {
    throw std::logic_error("not implemented: " + what);
}

// Takes the handle by value: a caller that moves s.pending in is left with null there, so the
// field cannot hand the same message to the pool twice. Null is ignored.
void ReleaseMessage(std::shared_ptr<Define::DownloadProgressUpdate> msg) {
    if (msg) ReferencePool::Release(std::move(msg));
}

void CallProgress(const Define::DownloadProgressUpdate& msg) {
    // The copy lets a callback register or remove others during the loop; such a change counts
    // from the next round, and the copied handles keep a removed callback alive until then.
    auto callbacks = S().onProgress;  // those registered at this moment
    for (const auto& cb : callbacks)
        if (cb && *cb) (*cb)(msg);
}

void CallStates(const Define::PatchStatesChange& msg) {
    auto callbacks = S().onStateUpdate;
    for (const auto& cb : callbacks)
        if (cb && *cb) (*cb)(msg);
}

// Completes the current pass (the waiting caller resumes inside this call).
void Complete(EOperationStatus status) {
    auto& s = S();
    if (!s.completion) return;
    // Moved out and emptied before the result is set: the resumed caller may call Run at once, and
    // a reset after TrySetResult would wipe out the new pass's source.
    auto source = std::move(*s.completion);
    s.completion.reset();
    source.TrySetResult(status);
}

void PatchDoneSteps() {
    auto mode = DovAsset::GetUpdateModeImpl();
    if (mode && mode->LocalVersionInfo && mode->ServerVersionInfo) {
        auto& local = *mode->LocalVersionInfo;
        const auto& server = *mode->ServerVersionInfo;
        // New version numbers alone must reach the file too: a list saved with the old numbers would
        // look like another major version on the next start and be cleared.
        if (local.Version != server.Version || local.BranchVersion != server.BranchVersion ||
            local.TotalSize != server.TotalSize)
            local.SetIsDirty(true);
    }
    DovAsset::SaveLocalVersionHeader();
    DovAsset::UpdateCacheModuleLatest(PatchUpdater::CurDownloadModules);
    // Last, because the waiting caller resumes here and the save and module steps must lie behind
    // it. The PatchDone callbacks run only after this returns, from OnStatesChange.
    Complete(EOperationStatus::Succeed);
}

void OnStatesChange(const Define::PatchStatesChange& msg) {
    switch (msg.CurrentStates) {
        case EPatchStates::UpdateServerVersion:
            Log::Info("{0}", "Start update server version");
            break;
        case EPatchStates::CreateDownloader:
            Log::Info("{0}", "Check download contents.");
            break;
        case EPatchStates::ShowUpdateInfo:
            Log::Debug("{0}", "等待用户层响应");
            break;
        case EPatchStates::DownloadWebFiles:
            Log::Info("{0}", "Downloading patch files.");
            break;
        case EPatchStates::PatchDone:
            PatchDoneSteps();
            Log::Info("{0}", "PatchDone. ");
            break;
        default:
            // Throws before CallStates, so the callbacks see only the five states listed above.
            NotImplemented(std::to_string(static_cast<int32_t>(msg.CurrentStates)));
    }
    CallStates(msg);
}

// Binary megabytes with one decimal and a floor of 0.1: 1572864 bytes give "1.5", while 10 bytes
// or zero give "0.1".
std::string FormatMb(int64_t bytes) {
    float mb = static_cast<float>(bytes) * (1.0f / 1048576.0f);
    if (!(mb >= 0.1f)) mb = 0.1f;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(mb));
    return buf;
}

void OnFoundUpdateFiles(const Define::FoundUpdateFiles& msg) {
    auto& s = S();
    Log::Info("Found update patch files, Total count {0} Total szie {1}MB", msg.TotalCount,
              FormatMb(msg.TotalSizeBytes));
    // A report with nothing downloaded yet gives the callbacks the totals before the flow starts
    // to wait.
    auto report = ReferencePool::Acquire<Define::DownloadProgressUpdate>();
    report->TotalDownloadCount = msg.TotalCount;
    report->CurrentDownloadCount = 0;
    report->TotalDownloadSizeBytes = msg.TotalSizeBytes;
    report->CurrentDownloadSizeBytes = 0;
    CallProgress(*report);
    if (DovAsset::IsProgressUpdateOptimize) {
        ReleaseMessage(std::move(s.pending));
        s.pending = std::move(report);
        // The next progress message then goes out at once instead of waiting for UpdateProgress.
        s.isPassStart = false;
    } else {
        ReleaseMessage(std::move(report));
    }
    FsmManager::Transition("FsmShowUpdateInfo");
}

void OnProgressMessage() {
    auto& s = S();
    // The owning handle comes from the dispatcher, since the reference Handle received cannot be
    // kept or returned to the pool.
    auto msg = PatchEventDispatcher::TakeProgressMessage();
    if (!msg) return;
    if (!DovAsset::IsProgressUpdateOptimize) {
        CallProgress(*msg);
        ReleaseMessage(std::move(msg));
        return;
    }
    ReleaseMessage(std::move(s.pending));
    // Copied, not moved, because msg is still passed on below. The first report of a batch thus
    // goes out at once and again from UpdateProgress, unless a newer one has replaced it.
    s.pending = msg;
    if (!s.isPassStart) {
        s.isPassStart = true;
        CallProgress(*msg);
    }
}

void Handle(IEventMessage& message) {
    auto& s = S();
    if (auto* m = dynamic_cast<Define::PatchStatesChange*>(&message)) {
        OnStatesChange(*m);
    } else if (auto* f = dynamic_cast<Define::FoundUpdateFiles*>(&message)) {
        OnFoundUpdateFiles(*f);
    } else if (dynamic_cast<Define::DownloadProgressUpdate*>(&message)) {
        OnProgressMessage();
    } else if (auto* sv = dynamic_cast<Define::ServerVersionUpdateFailed*>(&message)) {
        // Counted before the compare: with a limit of 3, failures one and two go back to the fetch
        // node and the third ends the pass.
        ++PatchUpdater::CurFailTryTimes;
        if (PatchUpdater::CurFailTryTimes < DovAsset::MaxFailTryTimes) {
            Log::Info("{0}", "下载服务器版本失败，正在重试");
            FsmManager::Transition("FsmUpdateServerVersion");
        } else {
            PatchUpdater::FailPass("下载服务器版本信息文件失败" + sv->Error);
        }
    } else if (auto* wf = dynamic_cast<Define::WebFileDownloadFailed*>(&message)) {
        PatchUpdater::FailPass(wf->Error);
    } else if (dynamic_cast<Define::BeginDownloadWebFiles*>(&message)) {
        // The go-ahead belongs to the wait after the found files were shown; anywhere else it would
        // start a batch that does not exist yet or restart one that runs.
        if (FsmManager::CurrentNodeName() == "FsmShowUpdateInfo") {
            FsmManager::Transition("FsmDownloadWebFiles");
        } else {
            Log::Warn("{0}", Log::Lazy([&] {
                          return "StartUpdate ignored: the patch flow is not waiting for it (node \"" +
                                 FsmManager::CurrentNodeName() + "\")";
                      }));
        }
    } else if (auto* ok = dynamic_cast<Define::WebFileDownloadSucceed*>(&message)) {
        DovAsset::OnDownloadFileSucceed(ok->FileName);
    } else {
        // A message type added to the listeners in Run needs its own branch above, or its first
        // arrival ends here.
        NotImplemented(typeid(message).name());
    }
    (void)s;
}

}  // namespace

std::shared_ptr<PatchDownloaderOperation> PatchUpdater::Downloader;
std::string PatchUpdater::Error;
std::vector<int32_t> PatchUpdater::CurDownloadModules{1};
int32_t PatchUpdater::CurFailTryTimes = 0;
bool PatchUpdater::SkipByVersion = false;
bool PatchUpdater::IsDoneSkipSaveVer = false;

void PatchUpdater::Run(engine::CompletionSource<EOperationStatus> completionSource) {
    auto& s = S();
    // Stored before the state machine starts, so a node that ends the pass during FsmManager::Run
    // finds a source to complete.
    s.completion = std::move(completionSource);
    if (!s.isRun) {
        s.isRun = true;
        Error.clear();
        if (!s.handler) s.handler = MakeEventCallback(&Handle);
        s.eventGroup->AddListener<Define::PatchStatesChange>(s.handler);
        s.eventGroup->AddListener<Define::FoundUpdateFiles>(s.handler);
        s.eventGroup->AddListener<Define::DownloadProgressUpdate>(s.handler);
        s.eventGroup->AddListener<Define::ServerVersionUpdateFailed>(s.handler);
        s.eventGroup->AddListener<Define::WebFileDownloadFailed>(s.handler);
        s.eventGroup->AddListener<Define::BeginDownloadWebFiles>(s.handler);
        s.eventGroup->AddListener<Define::WebFileDownloadSucceed>(s.handler);
        // After a Destroy the nodes are still there; keep one of each.
        std::shared_ptr<IFsmNode> nodes[] = {
            std::make_shared<FsmPatchInit>(),        std::make_shared<FsmUpdateServerVersion>(),
            std::make_shared<FsmCreateDownloader>(), std::make_shared<FsmShowUpdateInfo>(),
            std::make_shared<FsmDownloadWebFiles>(), std::make_shared<FsmPatchDone>(),
        };
        for (auto& n : nodes)
            if (!FsmManager::IsContains(n->Name())) FsmManager::AddNode(n);
    }
    FsmManager::Run("FsmPatchInit");
}

void PatchUpdater::Abort() {
    Log::Info("{0}", "Abort Download!");
    // Before the registry forgets what it verified: files replaced by the dropped batches.
    if (ModuleDownloadSets* sets = DownloadSets()) sets->SettleAllReplaced();
    OperationSystem::Clear();
    DownloadSystem::Clear();
    // Comes after both Clear calls: the caller resumes inside this line and may start a new pass,
    // whose operations a later Clear would drop.
    Complete(EOperationStatus::Abort);
    // The on-demand batches were dropped with the scheduler: wake their waiters with an error.
    AssetUpdater::AbortAll();
    // A local copy runs, so the hook may replace itself through SetAbortHook while it executes.
    if (auto hook = S().abortHook) hook();
}

// Undoes only the registration part of Run. Callbacks, the pending report and a waiting completion
// source stay as they are.
void PatchUpdater::Destroy() {
    auto& s = S();
    Error.clear();
    s.eventGroup->RemoveAllListener();
    s.isRun = false;
}

bool PatchUpdater::IsRun() {
    return S().isRun;
}

void PatchUpdater::SetDownloadModules(const std::vector<int32_t>& modules) {
    CurDownloadModules.clear();
    CurDownloadModules = modules;
}

// Null arguments are skipped, so either callback can be registered alone. Duplicates are kept: a
// handle added twice is called twice per round.
void PatchUpdater::InitCallback(const StateCallback& onStateUpdate,
                                const ProgressCallback& onDownLoadProgressUpdate) {
    if (onStateUpdate) S().onStateUpdate.push_back(onStateUpdate);
    if (onDownLoadProgressUpdate) S().onProgress.push_back(onDownLoadProgressUpdate);
}

void PatchUpdater::RemoveCallback(const StateCallback& onStateUpdate,
                                  const ProgressCallback& onDownLoadProgressUpdate) {
    // Compares handles, not the functions behind them, so the caller must pass the shared_ptr it
    // registered. From A, B, A, removing A leaves A, B.
    auto drop = [](auto& list, const auto& cb) {
        if (!cb) return;
        // Multicast removal takes away the last registration of that callback.
        for (size_t i = list.size(); i-- > 0;)
            if (list[i] == cb) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    };
    drop(S().onStateUpdate, onStateUpdate);
    drop(S().onProgress, onDownLoadProgressUpdate);
}

void PatchUpdater::UpdateProgress() {
    auto& s = S();
    if (!s.pending) return;
    // Taken out first, so a report that arrives while the callbacks run stays in pending for the
    // next call.
    auto msg = std::move(s.pending);
    CallProgress(*msg);
    ReleaseMessage(std::move(msg));
}

void PatchUpdater::HandleOperation(EPatchOperation operation) {
    switch (operation) {
        case EPatchOperation::TryUpdateServerVersion:
            FsmManager::Transition("FsmUpdateServerVersion");
            return;
        case EPatchOperation::BeginDownloadWebFiles:
            FsmManager::Transition("FsmDownloadWebFiles");
            return;
        case EPatchOperation::TryDownloadWebFiles:
            FsmManager::Transition("FsmCreateDownloader");
            return;
        case EPatchOperation::WaitShowUpdateInfo:
            FsmManager::Transition("FsmShowUpdateInfo");
            return;
    }
    NotImplemented(std::to_string(static_cast<int32_t>(operation)));
}

void PatchUpdater::FailPass(const std::string& error) {
    // Set before Complete, because the caller resumes inside it and may read Error there.
    Error = error;
    Complete(EOperationStatus::Failed);
}

ModuleDownloadSets* PatchUpdater::DownloadSets() {
    auto mode = DovAsset::GetUpdateModeImpl();
    return mode ? &mode->DownloadSets() : nullptr;
}

void PatchUpdater::SetAbortHook(std::function<void()> hook) {
    S().abortHook = std::move(hook);
}

size_t PatchUpdater::StateCallbackCount() {
    return S().onStateUpdate.size();
}
size_t PatchUpdater::ProgressCallbackCount() {
    return S().onProgress.size();
}
bool PatchUpdater::HasPendingProgress() {
    return S().pending != nullptr;
}

void PatchUpdater::ResetForTests() {
    auto& s = S();
    s.eventGroup->RemoveAllListener();
    // The hook survives the reset: it was set from outside, and nothing here could set it again.
    auto abortHook = std::move(s.abortHook);
    s = UpdaterState{};
    s.abortHook = std::move(abortHook);
    FsmManager::Clear();
    Downloader.reset();
    Error.clear();
    CurDownloadModules = {1};
    CurFailTryTimes = 0;
    SkipByVersion = false;
    IsDoneSkipSaveVer = false;
}

}  // namespace angler
