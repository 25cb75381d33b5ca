// DownloaderOperation: one batch download of list entries as a scheduler operation. It asks the
// download registry for one downloader per entry (starting from the end of the list, at most
// MaxDownloadCountPerFrame new starts per pass and never more than its concurrency at once), only
// watches their steps (the registry ticks them), reports per-file and overall progress, and ends
// Succeed, or Failed with the first failed file's text once the running downloads have ended. After
// the first failure nothing new starts; the remaining entries stay in the caller's list.
//
// The batch never completes with entries it has not started: a per-frame cap of 0 or less counts as
// 1, and a paused batch waits. Every downloader it took is one watch on the registry, ended when the
// batch is done with it (so a downloader shared with another batch is never recycled under it).
// Progress over a total of 0 bytes is 1. Cancel aborts the batch's own downloaders and fails it.
// Main thread only. Does not: tick downloaders, decide what to download.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "patch/AsyncOperationBase.h"
#include "patch/DownloaderBase.h"
#include "patch/PatchVersionInfo.h"

namespace angler {

class DownloaderOperation : public AsyncOperationBase {
public:
    static constexpr int32_t MAX_LOADER_COUNT = 64;
    enum class ESteps : int32_t { None = 0, Check = 1, Loading = 2, Done = 3 };

    using DownloadList = std::vector<BundleInfoPtr>;
    using StartDownloadFileCallback = std::function<void(const std::string& fileName, int64_t sizeBytes)>;
    using DownloadFileSucceedCallback = std::function<void(const std::string& fileName)>;
    using DownloadProgressCallback = std::function<void(int32_t totalCount, int32_t currentCount,
                                                        int64_t totalBytes, int64_t currentBytes)>;
    using DownloadOverCallback = std::function<void(bool succeeded)>;
    using DownloadErrorCallback = std::function<void(const std::string& fileName, const std::string& error)>;

    // `downloadList` may be null (the batch then fails with "Download list is null."); it is
    // consumed in place as entries start.
    DownloaderOperation(std::shared_ptr<DownloadList> downloadList, int32_t downloadingMaxNumber,
                        int32_t failedTryAgain);
    ~DownloaderOperation() override;

    // Hands the batch to the scheduler when it is still in step None.
    void BeginDownload();
    void PauseDownload() { _isPause = true; }
    void ResumeDownload() { _isPause = false; }
    bool IsPaused() const { return _isPause; }
    // Aborts the downloaders this batch runs, ends its watches and fails it with `reason` (a
    // non-empty text; "cancelled" when empty). Nothing for a batch that is done.
    void Cancel(const std::string& reason = "cancelled");

    ESteps Steps() const { return _steps; }
    int32_t DownloadingMaxNumber() const { return _downloadingMaxNumber; }
    int32_t TotalDownloadCount = 0;
    int64_t TotalDownloadBytes = 0;
    int32_t CurrentDownloadCount = 0;
    int64_t CurrentDownloadBytes = 0;
    size_t RunningCount() const { return _downloaders.size(); }
    const std::shared_ptr<DownloadList>& RemainingList() const { return _downloadList; }
    const std::vector<BundleInfoPtr>& FailedList() const { return _failedList; }

    StartDownloadFileCallback OnStartDownloadFileCallback;
    DownloadFileSucceedCallback OnDownloadFileSucceedCallback;
    DownloadProgressCallback OnDownloadProgressCallback;
    DownloadOverCallback OnDownloadOverCallback;
    DownloadErrorCallback OnDownloadErrorCallback;  // settable; the batch reports through Error instead

    void Start() override;
    void Update() override;

private:
    void StartDownloads();
    void ReleaseAll();
    void Complete(bool succeeded);

    int32_t _downloadingMaxNumber = 1;
    int32_t _failedTryAgain = 0;
    std::shared_ptr<DownloadList> _downloadList;
    std::vector<std::shared_ptr<DownloaderBase>> _downloaders;
    std::vector<std::shared_ptr<DownloaderBase>> _removeList;
    std::vector<BundleInfoPtr> _failedList;
    std::string firstError_;
    ESteps _steps = ESteps::None;
    bool _isPause = false;
    int64_t _lastDownloadBytes = -1;
    int32_t _lastDownloadCount = -1;
};

// Built by the update mode for a patch pass.
class PatchDownloaderOperation final : public DownloaderOperation {
public:
    using DownloaderOperation::DownloaderOperation;
};
// On-demand downloads of the bundles behind named assets.
class AssetDownloaderOperation final : public DownloaderOperation {
public:
    using DownloaderOperation::DownloaderOperation;
};
// Kept for the script face; nothing creates them.
class PackageDownloaderOperation final : public DownloaderOperation {
public:
    using DownloaderOperation::DownloaderOperation;
};
class PatchUnpackerOperation final : public DownloaderOperation {
public:
    using DownloaderOperation::DownloaderOperation;
};

}  // namespace angler
