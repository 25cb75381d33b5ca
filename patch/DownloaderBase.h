// DownloaderBase: one file download of the patch system, stepped by DownloadSystem's tick through
// CreateDownload -> CheckDownload -> Succeed, or -> TryAgain (after a wait) -> CreateDownload ... ->
// Failed. Concrete kinds: FileDownloader (engine request), HttpDownloader (resumable, worker thread),
// TempDownloader (a file already verified). Pooled through the reference pool; the registry counts
// who watches a downloader so that a shared one is not recycled under a second watcher.
// Main thread only. Does not: choose its kind, keep the registry (DownloadSystem does).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/pool/IReference.h"
#include "patch/PatchVersionInfo.h"

namespace angler {

class DownloaderBase : public IReference {
public:
    enum class ESteps : int32_t {
        None = 0,
        CreateDownload = 1,
        CheckDownload = 2,
        TryAgain = 3,
        Succeed = 4,
        Failed = 5
    };

    bool IsDone() const { return _steps == ESteps::Succeed || _steps == ESteps::Failed; }
    bool HasError() const { return _steps == ESteps::Failed; }
    ESteps Steps() const { return _steps; }
    float DownloadProgress() const { return _downloadProgress; }
    uint64_t DownloadedBytes() const { return _downloadedBytes; }
    const BundleInfoPtr& GetBundleInfo() const { return _bundleInfo; }
    void SetBundleInfo(BundleInfoPtr info) { _bundleInfo = std::move(info); }
    int64_t GetBundleSize() const { return _bundleInfo ? _bundleInfo->SizeBytes : 0; }
    int32_t RequestCount() const { return _requestCount; }
    int32_t FailedTryAgain() const { return _failedTryAgain; }

    // In step None only: stores both and moves to CreateDownload.
    void SendRequest(int32_t failedTryAgain, int32_t timeout);
    // Counts the request; the entry's download address (name percent-encoded, "#" as "%23").
    std::string GetRequestURL();
    // "Failed to download : {name} Error : {last error}".
    std::string GetLastError() const;
    const std::string& LastErrorText() const { return _lastError; }
    void ReportError() const;
    void ReportWarning() const;

    // Pool reset.
    void Clear() override;
    virtual void Update() = 0;
    virtual void Abort() = 0;
    // TempDownloader is not pooled.
    virtual bool IsPooled() const { return true; }

    static constexpr double TryAgainDelay = 1.0;  // seconds of unscaled time before a retry

protected:
    // After a failed attempt: TryAgain with retries left (warning), else Failed (error).
    void OnAttemptFailed();
    // The TryAgain step: waits the retry delay in unscaled frame time, then CreateDownload.
    void TickTryAgain();
    // Records a success: entry done, file remembered as verified.
    void OnSucceeded();

    BundleInfoPtr _bundleInfo;
    ESteps _steps = ESteps::None;
    int32_t _timeout = 0;
    int32_t _failedTryAgain = 0;
    int32_t _requestCount = 0;
    std::string _requestURL;  // redacted form for log lines
    std::string _lastError;
    float _downloadProgress = 0.0f;
    uint64_t _downloadedBytes = 0;
    double _tryAgainTimer = 0.0;  // microseconds of unscaled time in TryAgain

private:
    friend class DownloadSystem;
    int watchers_ = 0;
    bool inRegistry_ = false;
};

}  // namespace angler
