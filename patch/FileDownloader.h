// FileDownloader: fetches one file with the engine's web request into "<target>.download", checks
// size and MD5 there and only then renames it over the target, so a failed, stalled or aborted
// attempt never touches the file the local list describes. The network thread writes the body and
// hands it to a digest thread (BackgroundDigest), which takes the MD5 as the bytes arrive and, at
// the end, checks the file and renames it into place; the main thread only reads that outcome at
// its frame (a body whose request is done but whose check still runs is looked at again next frame).
// A transfer silent for longer than the time-out (real time since start-up) is dropped and retried.
// The verified file is renamed into place at once (a Deferred commit); it is made durable by the
// barrier the list save runs before writing the list that names it (ListSaveWorker,
// UpdateModeImpl::SaveLocalVersion). A power cut before that barrier can only lose files the saved
// list does not name yet, and no attempt waits for the disk.
// An abort stops the digest thread's work for the attempt first (waiting for a rename already
// under way), then the transfer; as with the resumable downloader, a file renamed into place just
// before the abort stays there while the attempt reports the abort.
// Main thread only (its hooks run on the network and digest threads and touch only their own
// copies). Does not: resume partial files (HttpDownloader does).
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "patch/DownloaderBase.h"

namespace engine {
class WebRequest;
}

namespace angler {

class BackgroundDigest;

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
    void DisposeRequest();  // the digest thread's work first, then the transfer (aborted if running)
    void EndAttempt(bool ok);  // after the request (and the commit) of an attempt

    std::shared_ptr<engine::WebRequest> request_;
    // What the digest thread made of a finished body: ready is released after the rest is set.
    struct Landing {
        std::atomic<bool> ready{false};
        bool placed = false;
        std::string error;  // why not, when not placed
    };
    std::shared_ptr<BackgroundDigest> digest_;
    std::shared_ptr<Landing> landing_;
    bool _isAbort = false;
    uint64_t _latestDownloadBytes = 0;
    double _latestDownloadRealtime = 0.0;
};

}  // namespace angler
