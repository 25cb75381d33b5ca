// FileDownloader: engine request into the temporary sibling, stall check, verify, rename.
#include "patch/FileDownloader.h"

#include <filesystem>

#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "foundation/log/Log.h"
#include "foundation/util/AtomicFile.h"
#include "foundation/util/MD5Helper.h"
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
    std::error_code ec;
    // A partial file of the resumable downloader is not ours to continue. Looked up first: a removal
    // takes the folder's lock even for a name that is not there, and the network thread is creating
    // the other downloads' files in that folder.
    const std::string info = HttpDownloader::ThreadDownloader::InfoPathOf(target);
    if (fs::symlink_status(info, ec).type() != fs::file_type::not_found) fs::remove(info, ec);
    request_ = engine::WebRequest::Get(url);
    auto handler = std::make_unique<engine::DownloadHandlerFile>(temp);
    handler->removeFileOnAbort = true;
    handler->removeFileOnFailure = true;
    // Digested as it is written: the check then needs no second read of the whole file.
    md5_ = std::make_shared<MD5Stream>();
    handler->onWritten = [md5 = md5_](const uint8_t* data, size_t size) { md5->Update({data, size}); };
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
            request_->Abort();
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
    const std::string& target = _bundleInfo->GetCacheLoadPath();
    std::string temp = DownloadSystem::TempPathOf(target);
    bool ok = false;
    if (request_->result() == engine::WebRequest::Result::Success) {
        const std::string md5 = md5_->FinalHex();
        ContentCheckResult check = DownloadSystem::CheckContentIntegrity(temp, ContentExpectation::Of(*_bundleInfo), &md5);
        if (check.ok) {
            // Renamed only (a flush here could stall the frame on a busy disk): the list save's
            // barrier makes it durable before any saved list names it.
            DisposeRequest();
            if (AtomicFile::Error error = AtomicFile::Commit(temp, target, AtomicFile::OnFailure::RemoveSource,
                                                             AtomicFile::Flush::Deferred)) {
                _lastError = "Cannot move the download into place: " + *error;
                EndAttempt(false);
                return;
            }
            EndAttempt(true);
            return;
        }
        _lastError = "Verification failed!" + check.message;
    } else {
        _lastError = request_->error();
    }
    DisposeRequest();
    EndAttempt(ok);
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
    if (request_) request_->Abort();
    DisposeRequest();
    if (_bundleInfo) {
        std::error_code ec;
        fs::remove(DownloadSystem::TempPathOf(_bundleInfo->GetCacheLoadPath()), ec);
    }
}

}  // namespace angler
