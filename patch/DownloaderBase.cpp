// DownloaderBase: request addresses, error texts and the retry rule shared by the downloaders.
#include "patch/DownloaderBase.h"

#include <cmath>

#include "engine/core/Time.h"
#include "foundation/log/Log.h"
#include "foundation/util/StringUtils.h"
#include "patch/DownloadSystem.h"

namespace angler {

void DownloaderBase::SendRequest(int32_t failedTryAgain, int32_t timeout) {
    if (_steps != ESteps::None) return;
    _failedTryAgain = failedTryAgain;
    _timeout = timeout;
    _steps = ESteps::CreateDownload;
}

std::string DownloaderBase::GetRequestURL() {
    ++_requestCount;
    std::string url = _bundleInfo ? DownloadSystem::BuildDownloadUrl(*_bundleInfo) : std::string();
    _requestURL = Vmx::StringUtils::RedactUrl(url);
    return url;
}

std::string DownloaderBase::GetLastError() const {
    return "Failed to download : " + (_bundleInfo ? _bundleInfo->ResourceName : std::string()) +
           " Error : " + _lastError;
}

void DownloaderBase::ReportError() const {
    Log::Error("{0}", Log::Lazy([this] { return GetLastError(); }));
}
void DownloaderBase::ReportWarning() const {
    Log::Warn("{0}", Log::Lazy([this] { return GetLastError(); }));
}

void DownloaderBase::Clear() {
    _bundleInfo.reset();
    _steps = ESteps::None;
    _timeout = 0;
    _failedTryAgain = 0;
    _requestCount = 0;
    _requestURL.clear();
    _lastError.clear();
    _downloadProgress = 0.0f;
    _downloadedBytes = 0;
    _tryAgainTimer = 0.0;
    watchers_ = 0;
    inRegistry_ = false;
}

void DownloaderBase::OnAttemptFailed() {
    if (_failedTryAgain >= 1) {
        ReportWarning();
        _tryAgainTimer = 0.0;
        _steps = ESteps::TryAgain;
    } else {
        ReportError();
        _steps = ESteps::Failed;
    }
}

void DownloaderBase::TickTryAgain() {
    // Whole microseconds, so that ten frames of 0.1 s make exactly 1 s (not a float hair more).
    _tryAgainTimer +=
        static_cast<double>(std::llround(static_cast<double>(engine::Time::unscaledDeltaTime()) * 1e6));
    if (_tryAgainTimer > TryAgainDelay * 1e6) {
        --_failedTryAgain;
        Log::Warn("{0}", Log::Lazy([&] { return "Try again download : " + _requestURL; }));
        _steps = ESteps::CreateDownload;
    }
}

void DownloaderBase::OnSucceeded() {
    _steps = ESteps::Succeed;
    _downloadProgress = 1.0f;
    if (_bundleInfo) {
        _bundleInfo->IsDone = true;
        DownloadSystem::CacheVerifyFile(*_bundleInfo);
    }
}

}  // namespace angler
