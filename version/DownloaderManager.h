// DownloaderManager: the bundle version manager's multi-channel downloader. Callers queue downloads
// (URL, a file or memory target, optional expected MD5); at most DownloadDef::MAX_CHANNEL_COUNT_LIMIT
// transfers run at once; received chunks are written in arrival order on a writer thread; finished
// downloads with an MD5 are checked on a hasher thread and the verdict handled on the main thread;
// start, progress, success and failure reach four events. A pass loop on the main thread (one pass
// after each 1 ms wait, posted through engine::MainThreadDispatcher) completes and starts transfers.
// A running transfer that receives nothing for DownloadDef::IDLE_TIMEOUT_SECONDS fails; the stall
// watchdog (inside GetCurrentDownloadSpeed) restarts slow transfers, each at most MAX_STALL_RESTARTS
// times in a row before it fails instead.
// Main thread only, except the worker jobs. Does not retry: retries belong to the owner.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class WebRequest;
}

namespace angler::DownloadUtils {

class DownloaderManager;

// One download attempt: its target stream and bookkeeping. Owned jointly by the manager, the
// engine request's receiver and any worker job still touching it.
class ChannelDownloadHandler : public std::enable_shared_from_this<ChannelDownloadHandler> {
public:
    static inline int32_t _startDownloadSerialId = 1;

    std::shared_ptr<engine::WebRequest> m_Request;
    DownloaderManager* m_Owner = nullptr;
    int32_t m_DownloadSerialId = 0;
    std::string m_FullUrl;
    std::string m_HashCode;
    std::string m_FullSavePath;
    bool m_CheckHashCode = false;

    // File form: creates the save path's folder when missing.
    ChannelDownloadHandler(DownloaderManager* owner, std::string savePath, std::string url, std::string hash);
    // Memory form.
    ChannelDownloadHandler(DownloaderManager* owner, size_t initialCapacity, std::string url, std::string hash);
    ~ChannelDownloadHandler();
    ChannelDownloadHandler(const ChannelDownloadHandler&) = delete;
    ChannelDownloadHandler& operator=(const ChannelDownloadHandler&) = delete;

    bool IsDownloadFile() const { return !m_FullSavePath.empty(); }
    bool IsDownloadMemory() const { return m_FullSavePath.empty(); }
    bool IsCheckHashCode() {
        m_CheckHashCode = !m_HashCode.empty();
        return m_CheckHashCode;
    }
    // Creates (or truncates) the save file. Throws std::runtime_error when it cannot.
    void OpenStream();
    // Closes the stream (after the writes already queued). Idempotent.
    void Close();

    uint64_t StreamLength() const;
    std::vector<uint8_t> StreamBytes() const;  // memory downloads; empty for files
    size_t InitialCapacity() const { return capacity_; }
    int32_t StallRestarts() const { return stallRestarts_; }

    // A received chunk (main thread, from the engine request). Always lets the transfer go on.
    // AsReceiveFile is taken for downloads into a file, AsReceiveData for downloads into memory;
    // the two are the same write.
    bool AsReceiveData(const uint8_t* data, size_t size);
    bool AsReceiveFile(const uint8_t* data, size_t size) { return AsReceiveData(data, size); }

private:
    friend class DownloaderManager;
    size_t capacity_ = 0;
    std::FILE* file_ = nullptr;  // touched by the writer thread once writes are queued
    std::vector<uint8_t> memory_;
    std::atomic<uint64_t> written_{0};  // bytes whose write completed (set by the writer)
    int queuedWrites_ = 0;               // main thread
    std::atomic<int> doneWrites_{0};     // set by the writer once a write has been applied
    int noticedWrites_ = 0;              // main thread: writes whose update notice has run
    uint64_t noticedBytes_ = 0;          // main thread
    int pendingWrites() const { return queuedWrites_ - doneWrites_.load(std::memory_order_acquire); }
    bool closed_ = false;
    std::atomic<bool> writeFailed_{false};
    int32_t stallRestarts_ = 0;
    uint64_t lastBytes_ = 0;
    double lastProgressTime_ = 0;
};

using HandlerPtr = std::shared_ptr<ChannelDownloadHandler>;

class DownloadArgs {
public:
    DownloadArgs(HandlerPtr handler, uint64_t downloadBytes);
    virtual ~DownloadArgs() = default;

    int32_t DownloadSerialId = 0;
    std::string FullSavePath;
    std::string FullUrl;
    std::string HashMD5;
    HandlerPtr Handler;
    std::string ErrorMsg;
    std::string MCheckingResult;

    uint64_t GetDownloadSize() const { return _mDownloadBytes; }
    uint64_t GetLength() const;
    std::vector<uint8_t> DownloadBytes() const;

protected:
    uint64_t _mDownloadBytes = 0;
};

class DownloadSuccessArgs final : public DownloadArgs {
public:
    using DownloadArgs::DownloadArgs;
    std::string GetSuccessMsg() const;
};

class DownloadFailureArgs final : public DownloadArgs {
public:
    DownloadFailureArgs(HandlerPtr handler, std::string error);
};

struct CheckHashResult {
    HandlerPtr Handler;
    std::string CheckingResult;
    std::string ErrorMsg() const;
};

// A listener list. Raising works on a snapshot, so listeners may attach and detach while it runs.
class DownloadEvent {
public:
    using Listener = std::function<void(const DownloadArgs&)>;
    int Add(Listener listener);  // returns an id for Remove
    void Remove(int id);
    void Clear();
    bool HasListeners() const { return listeners_ && !listeners_->empty(); }
    void Raise(const DownloadArgs& args) const;

private:
    using List = std::vector<std::pair<int, Listener>>;
    std::shared_ptr<const List> listeners_;
    int nextId_ = 1;
};

class DownloaderManager {
public:
    DownloaderManager();
    ~DownloaderManager();
    DownloaderManager(const DownloaderManager&) = delete;
    DownloaderManager& operator=(const DownloaderManager&) = delete;

    int32_t AddDownload(const std::string& savePath, const std::string& url, const std::string& md5);
    int32_t AddDownload(size_t initialCapacity, const std::string& url, const std::string& md5);
    bool RemoveDownload(int32_t serialId);
    int32_t RemoveAllDownloads();
    void RestartAllDownloads();
    void Reset();

    float GetCurrentDownloadSpeed();
    int32_t GetCurrentDownloadingTaskCount() const { return static_cast<int32_t>(m_Dict_Downloading_Requests.size()); }
    int32_t GetCurrentWaitingTaskCount() const { return static_cast<int32_t>(m_Dict_ReadyDownload_Requests.size()); }
    uint64_t GetCurrentSumDownloadLength() const { return _mSumDownloadBytes; }
    bool IsUpdating() const { return _mIsUpdating; }
    int32_t GetCurrentCheckingTaskCount() const { return checking_; }

    DownloadEvent OnDownloadStart;
    DownloadEvent OnDownloadUpdate;
    DownloadEvent OnDownloadSuccess;
    DownloadEvent OnDownloadFailure;

    // Called back by handlers and worker follow-ups (main thread).
    void ManualNoticeDownloadUpdate(const HandlerPtr& handler, size_t chunkBytes);
    void ManualNoticeDownloadFailure(const HandlerPtr& handler, const std::string& error);

private:
    struct Running {
        std::shared_ptr<engine::WebRequest> request;
        HandlerPtr handler;
    };
    int32_t Queue(HandlerPtr handler);
    void StartLoop();
    void SchedulePass(uint64_t loop);
    void AsUpdate(uint64_t loop);
    void EndLoop();
    void StartWaiting(const HandlerPtr& handler);
    void OnSuccessHandler(const HandlerPtr& handler, int32_t serialId);
    void OnDownloadFailHandler(const HandlerPtr& handler, const std::string& error);
    void OnHashVerdict(const HandlerPtr& handler, uint64_t bytes, const std::string& hash, const std::string& error);
    void ResetSpeedClocks();

    std::map<int32_t, HandlerPtr> m_Dict_ReadyDownload_Requests;
    std::map<int32_t, Running> m_Dict_Downloading_Requests;
    bool _mIsUpdating = false;
    uint64_t _mSumDownloadBytes = 0;
    double _mLastCalculationSpeedTime = 0;
    double m_LastTaskHysteresisCheckTime = 0;
    float _mLastCalculationSpeed = 0;
    double m_LastSumBytes = 0;
    bool _mNeedRestartAll = false;

    // Generations: a posted pass of an ended loop, and a verdict of a check begun before a reset or
    // a removal of everything, are dropped.
    uint64_t loop_ = 0;
    uint64_t resetGeneration_ = 0;
    int32_t checking_ = 0;
    std::shared_ptr<DownloaderManager*> alive_;
};

}  // namespace angler::DownloadUtils
