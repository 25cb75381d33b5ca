// FileDownloader: engine request into the temporary sibling, stall check, verify, rename.
#include "patch/FileDownloader.h"

#include <filesystem>

#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "foundation/log/Log.h"
#include "foundation/util/AtomicFile.h"
#include "foundation/util/BackgroundDigest.h"
#include "patch/DownloadSystem.h"
#include "patch/HttpDownloader.h"

namespace angler {
namespace fs = std::filesystem;

FileDownloader::~FileDownloader() {
    DisposeRequest();
}

void FileDownloader::Clear() {
    DisposeRequest();
    DownloaderBase::Clear();
    _isAbort = false;
    _latestDownloadBytes = 0;
    _latestDownloadRealtime = 0.0;
}

void FileDownloader::DisposeRequest() {
    if (digest_) digest_->Cancel();
    if (!request_) return;
    auto request = std::move(request_);
    request_.reset();
    request->Dispose();
}

void FileDownloader::Update() {
    switch (_steps) {
        case ESteps::CreateDownload:
            StartRequest();
            [[fallthrough]];
        case ESteps::CheckDownload:
            if (_steps == ESteps::CheckDownload) CheckRequest();
            break;
        case ESteps::TryAgain:
            TickTryAgain();
            break;
        default:
            break;
    }
}

void FileDownloader::StartRequest() {
    _downloadProgress = 0.0f;
    _downloadedBytes = 0;
    _isAbort = false;
    _latestDownloadBytes = 0;
    _latestDownloadRealtime = engine::Time::realtimeSinceStartupAsDouble();
    _tryAgainTimer = 0.0;
    std::string url = GetRequestURL();
    const std::string& target = _bundleInfo->GetCacheLoadPath();
    std::string temp = DownloadSystem::TempPathOf(target);
    request_ = engine::WebRequest::Get(url);
    auto handler = std::make_unique<engine::DownloadHandlerFile>(temp);
    handler->removeFileOnAbort = true;
    handler->removeFileOnFailure = true;
    // Digested beside the transfer; the check and the rename follow on the digest thread, so the
    // frame neither hashes nor touches the folder.
    digest_ = std::make_shared<BackgroundDigest>();
    landing_ = std::make_shared<Landing>();
    handler->onWritten = [digest = digest_](const uint8_t* data, size_t size) { digest->Update({data, size}); };
    handler->onClosed = [digest = digest_, landing = landing_, temp, target,
                         info = HttpDownloader::ThreadDownloader::InfoPathOf(target),
                         expected = ContentExpectation::Of(*_bundleInfo),
                         level = DownloadSystem::VerifyLevel(),
                         wake = engine::WebRequestLoop::Current().Waker()](bool good) {
        if (!good) {
            // The request's own result says why; nothing to digest.
            digest->Cancel();
            landing->ready.store(true, std::memory_order_release);
            return;
        }
        digest->Finish([landing, temp, target, info, expected, level, wake](const std::string& md5) {
            ContentCheckResult check = DownloadSystem::CheckContentIntegrity(level, temp, expected, &md5);
            if (!check.ok) {
                landing->error = "Verification failed!" + check.message;
            } else if (AtomicFile::Error error = AtomicFile::Commit(temp, target, AtomicFile::OnFailure::RemoveSource,
                                                                    AtomicFile::Flush::Deferred)) {
                // Renamed only: the list save's barrier makes it durable before a saved list names it.
                landing->error = "Cannot move the download into place: " + *error;
            } else {
                landing->placed = true;
            }
            // A partial file of the resumable downloader tied to this entry is gone now (ours
            // replaced it), so its info goes too. Done here, not as the body starts: a look-up in
            // the folder then waits behind the other downloads' renames and stalls the network.
            std::error_code ec;
            if (fs::symlink_status(info, ec).type() != fs::file_type::not_found) fs::remove(info, ec);
            landing->ready.store(true, std::memory_order_release);
            wake();  // a loop waiting for news looks at it now, not at its next time-out
        });
    };
    request_->SetDownloadHandler(std::move(handler));
    request_->SendWebRequest();
    _steps = ESteps::CheckDownload;
}

void FileDownloader::CheckRequest() {
    _downloadProgress = request_->downloadProgress();
    _downloadedBytes = request_->downloadedBytes();
    if (!request_->isDone()) {
        if (_isAbort) return;
        if (_downloadedBytes != _latestDownloadBytes) {
            _latestDownloadBytes = _downloadedBytes;
            _latestDownloadRealtime = engine::Time::realtimeSinceStartupAsDouble();
        }
        double silent = engine::Time::realtimeSinceStartupAsDouble() - _latestDownloadRealtime;
        if (silent > _timeout) {
            std::string text = "Web file request timeout : " + _requestURL;
            Log::Warn("{0}", text);
            DisposeRequest();
            std::error_code ec;
            fs::remove(DownloadSystem::TempPathOf(_bundleInfo->GetCacheLoadPath()), ec);
            if (_failedTryAgain >= 1) {
                _tryAgainTimer = 0.0;
                _steps = ESteps::TryAgain;
            } else {
                _isAbort = true;
                _lastError = text;
                _steps = ESteps::Failed;
            }
        }
        return;
    }
    if (request_->result() == engine::WebRequest::Result::Success) {
        // Done on the network thread; the digest thread may still be checking it.
        if (!landing_->ready.load(std::memory_order_acquire)) return;
        if (landing_->placed) {
            DisposeRequest();
            EndAttempt(true);
            return;
        }
        _lastError = landing_->error;
    } else {
        _lastError = request_->error();
    }
    DisposeRequest();
    EndAttempt(false);
}

void FileDownloader::EndAttempt(bool ok) {
    if (ok) {
        OnSucceeded();
        return;
    }
    std::error_code ec;
    fs::remove(DownloadSystem::TempPathOf(_bundleInfo->GetCacheLoadPath()), ec);
    OnAttemptFailed();
    // The failure's frame already counts towards the retry delay.
    if (_steps == ESteps::TryAgain) TickTryAgain();
}

void FileDownloader::Abort() {
    if (IsDone()) return;
    _steps = ESteps::Failed;
    _lastError = "user abort";
    DisposeRequest();
    if (_bundleInfo) {
        std::error_code ec;
        fs::remove(DownloadSystem::TempPathOf(_bundleInfo->GetCacheLoadPath()), ec);
    }
}

}  // namespace angler
