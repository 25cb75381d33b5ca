// FileDownloader: fetches one file with the engine's web request into "<target>.download", checks
// size and MD5 there (the MD5 digested as the body is written) and only then renames it over the
// target, so a failed, stalled or aborted attempt never touches the file the local list describes.
// A transfer silent for longer than the time-out (real time since start-up) is dropped and retried.
// The verified file is renamed into place at once (a Deferred commit) and the attempt succeeds
// then; it is made durable by the barrier the list save runs before writing the list that names it
// (ListSaveWorker, UpdateModeImpl::SaveLocalVersion). A power cut before that barrier can only lose
// files the saved list does not name yet, and no attempt waits for the disk.
// Main thread only. Does not: resume partial files (HttpDownloader does).
#pragma once

#include <memory>

#include "patch/DownloaderBase.h"

namespace engine {
class WebRequest;
}

namespace angler {

class MD5Stream;

class FileDownloader final : public DownloaderBase {
public:
    FileDownloader() = default;
    ~FileDownloader() override;
    void Clear() override;
    void Update() override;
    void Abort() override;

private:
    void StartRequest();
    void CheckRequest();
    void DisposeRequest();
    void EndAttempt(bool ok);  // after the request (and the commit) of an attempt

    std::shared_ptr<engine::WebRequest> request_;
    std::shared_ptr<MD5Stream> md5_;  // digest of the body as the handler writes it
    bool _isAbort = false;
    uint64_t _latestDownloadBytes = 0;
    double _latestDownloadRealtime = 0.0;
};

}  // namespace angler
