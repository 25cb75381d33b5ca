// DownloaderOperation: starting, watching and counting the downloads of one batch.
#include "patch/DownloaderOperation.h"

#include <algorithm>

#include "foundation/log/Log.h"
#include "patch/DovAsset.h"
#include "patch/DownloadSystem.h"
#include "patch/OperationSystem.h"

namespace angler {

DownloaderOperation::DownloaderOperation(std::shared_ptr<DownloadList> downloadList,
                                         int32_t downloadingMaxNumber, int32_t failedTryAgain)
    : _downloadingMaxNumber(std::clamp(downloadingMaxNumber, 1, MAX_LOADER_COUNT)),
      _failedTryAgain(failedTryAgain),
      _downloadList(std::move(downloadList)) {
    _downloaders.reserve(64);
    _removeList.reserve(64);
    _failedList.reserve(64);
    if (_downloadList) {
        TotalDownloadCount = static_cast<int32_t>(_downloadList->size());
        for (const auto& e : *_downloadList)
            if (e) TotalDownloadBytes += e->SizeBytes;
    }
}

DownloaderOperation::~DownloaderOperation() {
    ReleaseAll();
}

void DownloaderOperation::ReleaseAll() {
    auto all = std::move(_downloaders);
    _downloaders.clear();
    for (auto& d : all) DownloadSystem::ReleaseDownloader(d);
}

void DownloaderOperation::BeginDownload() {
    if (_steps != ESteps::None) return;
    OperationSystem::StartOperaiton(shared_from_this());
}

void DownloaderOperation::Start() {
    Log::Info("Begine to download : {0} files and {1} bytes", TotalDownloadCount, TotalDownloadBytes);
    _steps = ESteps::Check;
}

void DownloaderOperation::StartDownloads() {
    int cap = std::max(1, DovAsset::MaxDownloadCountPerFrame);
    for (int i = 0; i < cap; ++i) {
        if (!_downloadList || _downloadList->empty()) return;
        if (static_cast<int32_t>(_downloaders.size()) >= _downloadingMaxNumber) return;
        BundleInfoPtr entry = _downloadList->back();
        _downloadList->pop_back();
        if (!entry) continue;  // a hole in the caller's list counts as nothing
        auto downloader = DownloadSystem::BeginDownload(entry, _failedTryAgain, DovAsset::Timeout);
        if (!downloader) continue;
        _downloaders.push_back(downloader);
        if (OnStartDownloadFileCallback) OnStartDownloadFileCallback(entry->ResourceName, entry->SizeBytes);
    }
}

void DownloaderOperation::Cancel(const std::string& reason) {
    if (_steps == ESteps::Done || IsDone()) return;
    for (auto& d : _downloaders) d->Abort();
    ReleaseAll();
    Error = reason.empty() ? std::string("cancelled") : reason;
    _steps = ESteps::Done;
    Status = EOperationStatus::Failed;
    if (OnDownloadOverCallback) OnDownloadOverCallback(false);
}

void DownloaderOperation::Complete(bool succeeded) {
    _steps = ESteps::Done;
    if (succeeded) {
        Status = EOperationStatus::Succeed;
    } else {
        Error = firstError_;
        Status = EOperationStatus::Failed;
    }
    if (OnDownloadOverCallback) OnDownloadOverCallback(succeeded);
}

void DownloaderOperation::Update() {
    if (_steps == ESteps::None || _steps == ESteps::Done) return;
    if (_steps == ESteps::Check) {
        if (!_downloadList || _downloadList->empty()) {
            _steps = ESteps::Done;
            Status = EOperationStatus::Failed;
            Error = "Download list is null.";
            return;
        }
        StartDownloads();
        _failedList.clear();
        _steps = ESteps::Loading;
    }
    if (_steps != ESteps::Loading) return;

    _removeList.clear();
    int64_t bytes = CurrentDownloadBytes;
    bool anyFinished = false;
    for (const auto& d : _downloaders) {
        bytes += static_cast<int64_t>(d->DownloadedBytes());
        if (d->Steps() == DownloaderBase::ESteps::Failed) {
            _removeList.push_back(d);
            if (_failedList.empty()) firstError_ = d->GetLastError();
            _failedList.push_back(d->GetBundleInfo());
        } else if (d->Steps() == DownloaderBase::ESteps::Succeed) {
            _removeList.push_back(d);
            ++CurrentDownloadCount;
            CurrentDownloadBytes += d->GetBundleSize();
            if (OnDownloadFileSucceedCallback && d->GetBundleInfo())
                OnDownloadFileSucceedCallback(d->GetBundleInfo()->ResourceName);
        }
    }
    for (const auto& d : _removeList) {
        anyFinished = true;
        auto it = std::find(_downloaders.begin(), _downloaders.end(), d);
        if (it != _downloaders.end()) _downloaders.erase(it);
        DownloadSystem::ReleaseDownloader(d);
    }
    _removeList.clear();

    if (bytes != _lastDownloadBytes || CurrentDownloadCount != _lastDownloadCount) {
        _lastDownloadBytes = bytes;
        _lastDownloadCount = CurrentDownloadCount;
        Progress = TotalDownloadBytes > 0 ? static_cast<float>(bytes) / static_cast<float>(TotalDownloadBytes)
                                          : 1.0f;
        if (OnDownloadProgressCallback)
            OnDownloadProgressCallback(TotalDownloadCount, CurrentDownloadCount, TotalDownloadBytes, bytes);
    }

    bool pending = _downloadList && !_downloadList->empty();
    if (pending && _failedList.empty()) {
        if (_isPause) return;  // waits: entries never started do not complete the batch
        if (anyFinished || _downloaders.empty()) StartDownloads();
    }
    if (!_downloaders.empty()) return;
    if (_failedList.empty() && _downloadList && !_downloadList->empty()) return;
    Complete(_failedList.empty());
}

}  // namespace angler
