// HttpDownloader: the resumable downloader for large files (at or above the resume size). Its worker,
// HttpDownloader::ThreadDownloader, runs one attempt on a background thread with a private request
// loop: it appends to "<target>.download", a partial file tied to the entry by "<target>.download.info"
// (size and MD5). A partial file is resumed only when the info matches and the server answers 206
// with a range that starts where the partial file ends; a 200 starts again from zero, any other range
// drops the partial file and asks again for the whole file. A whole file is checked (size, MD5) and
// renamed over the target. A cut or stalled transfer keeps its partial file for the next attempt; a
// failed check deletes it.
// The main thread polls the worker's published fields each tick (atomics; the error text is written
// before the done flag is released) and runs the stall time-out. Stop() ends the attempt and joins
// the thread, so no two workers ever write the same partial file.
// Does not: use HTTP/1.0 (the engine request speaks HTTP/1.1), run more than one attempt per worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "patch/DownloadSystem.h"
#include "patch/DownloaderBase.h"

namespace angler {

class HttpDownloader final : public DownloaderBase {
public:
    class ThreadDownloader {
    public:
        static constexpr size_t BufferSize = 4168;

        ThreadDownloader() = default;
        ~ThreadDownloader() { Stop(); }
        ThreadDownloader(const ThreadDownloader&) = delete;
        ThreadDownloader& operator=(const ThreadDownloader&) = delete;

        // Starts the attempt on its own thread.
        void Run(std::string url, std::string savePath, std::string fileName, ContentExpectation expected,
                 EVerifyLevel level);
        // Ends the attempt (after the chunk in progress) and waits for the thread.
        void Stop();

        bool IsDone() const { return done_.load(std::memory_order_acquire); }
        // Valid once IsDone.
        const std::string& Error() const { return error_; }
        float DownloadProgress() const { return progress_.load(std::memory_order_relaxed); }
        uint64_t DownloadedBytes() const { return bytes_.load(std::memory_order_relaxed); }
        // True when the attempt resumed a partial file (for tests and logs).
        bool Resumed() const { return resumed_.load(std::memory_order_relaxed); }

        static std::string InfoPathOf(const std::string& savePath) { return savePath + ".download.info"; }

    private:
        void Work();
        // One request; true when a 206 with a wrong range asks for a restart from zero.
        bool Fetch(uint64_t resumeFrom);
        void Publish(uint64_t bytes);

        std::thread _thread;
        std::atomic<bool> _running{true};
        std::string _url, _savePath, _fileName;
        ContentExpectation expected_;
        EVerifyLevel _level = EVerifyLevel::Low;
        std::string error_;
        std::atomic<bool> done_{false};
        std::atomic<float> progress_{0.0f};
        std::atomic<uint64_t> bytes_{0};
        std::atomic<bool> resumed_{false};
    };

    HttpDownloader() = default;
    ~HttpDownloader() override;
    void Clear() override;
    void Update() override;
    void Abort() override;
    const ThreadDownloader* Worker() const { return _threadDownloader.get(); }

private:
    void StopWorker();

    std::unique_ptr<ThreadDownloader> _threadDownloader;
    uint64_t _latestDownloadBytes = 0;
    double _latestDownloadRealtime = 0.0;
};

}  // namespace angler
