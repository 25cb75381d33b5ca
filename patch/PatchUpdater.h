// PatchUpdater: drives one patch pass over the state machine (FsmManager with the six nodes of
// FsmNodes.h): fetch the server list, build the download batch for the selected modules, report what
// was found, wait for the scripts' go, download, then save the list header, mark the modules up to
// date and save the local list. It listens to the patch messages through its EventGroup and ends a
// pass by completing the caller's completion source with Succeed, Failed (Error says why) or Abort.
//
// The pass works on the update mode's download sets through the facade's forwarders; a pass
// without a local list (failed start-up) or without a server list fails with a clear text instead
// of reporting success. Installed files the batch overwrites leave the saved list before it starts
// (ModuleDownloadSets::MarkReplaced) and are settled when it ends or is aborted.
// The go-ahead (BeginDownloadWebFiles) is honoured only while the flow waits in "FsmShowUpdateInfo".
// Main thread only; most steps run inside the scheduler's tick, where the awaited operations end.
// Does not: compute download lists (ModuleDownloadSets), download (DownloaderOperation).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "patch/AsyncOperationBase.h"
#include "patch/DownloaderOperation.h"
#include "patch/PatchMessages.h"

namespace angler {

class ModuleDownloadSets;

class PatchUpdater {
public:
    using StateCallback =
        std::shared_ptr<const std::function<void(const PatchEventMessageDefine::PatchStatesChange&)>>;
    using ProgressCallback =
        std::shared_ptr<const std::function<void(const PatchEventMessageDefine::DownloadProgressUpdate&)>>;

    // Script-visible state.
    static std::shared_ptr<PatchDownloaderOperation> Downloader;
    static std::string Error;
    static std::vector<int32_t> CurDownloadModules;
    static int32_t CurFailTryTimes;
    static bool SkipByVersion;
    static bool IsDoneSkipSaveVer;

    static void Run(engine::CompletionSource<EOperationStatus> completionSource);
    static void Abort();
    static void Destroy();
    static bool IsRun();
    static void SetDownloadModules(const std::vector<int32_t>& modules);
    static void InitCallback(const StateCallback& onStateUpdate,
                             const ProgressCallback& onDownLoadProgressUpdate);
    static void RemoveCallback(const StateCallback& onStateUpdate,
                               const ProgressCallback& onDownLoadProgressUpdate);
    static void UpdateProgress();
    static void HandleOperation(EPatchOperation operation);

    // Ends the running pass: Error = error, completion with Failed (nothing without a pass).
    static void FailPass(const std::string& error);

    // The download sets of the current update mode, or nullptr before start-up.
    static ModuleDownloadSets* DownloadSets();
    // Called at the end of Abort (the on-demand downloads complete the waiters the abort dropped).
    static void SetAbortHook(std::function<void()> hook);

    static size_t StateCallbackCount();
    static size_t ProgressCallbackCount();
    static bool HasPendingProgress();
    // Everything back to the start of the process (tests).
    static void ResetForTests();
};

}  // namespace angler
