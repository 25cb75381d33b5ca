// DownloaderManager and its handler, argument records and events.
#include "version/DownloaderManager.h"

#include <filesystem>
#include <stdexcept>
#include <typeinfo>

#include "engine/core/MainThreadDispatcher.h"
#include "engine/net/DownloadHandler.h"
#include "engine/net/WebRequest.h"
#include "version/DownloadDef.h"

namespace angler::DownloadUtils {

namespace fs = std::filesystem;

namespace {

constexpr double kPassSpacing = 0.001;
constexpr size_t kReceiveBuffer = 64 * 1024;

std::string FullText(const std::exception& e) { return std::string(typeid(e).name()) + ": " + e.what(); }

// Feeds the engine request's body chunks to the shared handler.
class ChannelReceiver final : public engine::DownloadHandlerScript {
public:
    explicit ChannelReceiver(HandlerPtr handler) : DownloadHandlerScript(kReceiveBuffer), handler_(std::move(handler)) {}
    bool ReceiveData(const std::vector<uint8_t>& buffer, int count) override {
        const size_t n = static_cast<size_t>(count);
        return handler_->IsDownloadFile() ? handler_->AsReceiveFile(buffer.data(), n)
                                          : handler_->AsReceiveData(buffer.data(), n);
    }

private:
    HandlerPtr handler_;
};

}  // namespace

// ---- ChannelDownloadHandler ----

ChannelDownloadHandler::ChannelDownloadHandler(DownloaderManager* owner, std::string savePath, std::string url,
                                               std::string hash)
    : m_Owner(owner),
      m_DownloadSerialId(_startDownloadSerialId++),
      m_FullUrl(std::move(url)),
      m_HashCode(std::move(hash)),
      m_FullSavePath(std::move(savePath)) {
    const fs::path folder = fs::path(m_FullSavePath).parent_path();
    if (!folder.empty() && !fs::exists(folder)) fs::create_directories(folder);
}

ChannelDownloadHandler::ChannelDownloadHandler(DownloaderManager* owner, size_t initialCapacity, std::string url,
                                               std::string hash)
    : m_Owner(owner),
      m_DownloadSerialId(_startDownloadSerialId++),
      m_FullUrl(std::move(url)),
      m_HashCode(std::move(hash)),
      capacity_(initialCapacity) {
    memory_.reserve(initialCapacity);
}

ChannelDownloadHandler::~ChannelDownloadHandler() {
    // Last owner gone: no write job can be queued any more.
    if (file_ != nullptr) std::fclose(file_);
}

void ChannelDownloadHandler::OpenStream() {
    if (IsDownloadMemory()) return;
    file_ = std::fopen(m_FullSavePath.c_str(), "w+b");
    if (file_ == nullptr) throw std::runtime_error("cannot create " + m_FullSavePath);
}

void ChannelDownloadHandler::Close() {
    if (closed_) return;
    closed_ = true;
    if (file_ == nullptr) return;
    if (pendingWrites() == 0) {
        if (std::fclose(file_) != 0) DownloadLog::LogError("Close stream error: " + m_FullSavePath);
        file_ = nullptr;
        return;
    }
    // Behind the writes still queued for this file.
    DownloadWorkers::Write([self = shared_from_this()] {
        if (self->file_ != nullptr && std::fclose(self->file_) != 0)
            DownloadLog::LogError("Close stream error: " + self->m_FullSavePath);
        self->file_ = nullptr;
    });
}

uint64_t ChannelDownloadHandler::StreamLength() const { return IsDownloadMemory() ? memory_.size() : written_.load(); }

std::vector<uint8_t> ChannelDownloadHandler::StreamBytes() const {
    return IsDownloadMemory() ? memory_ : std::vector<uint8_t>{};
}

bool ChannelDownloadHandler::AsReceiveData(const uint8_t* data, size_t size) {
    if (closed_ || writeFailed_.load(std::memory_order_relaxed) || size == 0) return true;
    if (IsDownloadMemory()) {
        memory_.insert(memory_.end(), data, data + size);
        written_.fetch_add(size, std::memory_order_relaxed);
        if (m_Owner != nullptr) m_Owner->ManualNoticeDownloadUpdate(shared_from_this(), size);
        return true;
    }
    const int seq = ++queuedWrites_;
    DownloadWorkers::Write([self = shared_from_this(), seq, bytes = std::vector<uint8_t>(data, data + size)] {
        std::string error;
        if (self->file_ == nullptr) {
            error = "write to a closed stream";
        } else if (std::fwrite(bytes.data(), 1, bytes.size(), self->file_) != bytes.size()) {
            error = "std::runtime_error: write failed: " + self->m_FullSavePath;
        }
        const size_t n = bytes.size();
        if (error.empty()) self->written_.fetch_add(n, std::memory_order_relaxed);
        else self->writeFailed_.store(true, std::memory_order_relaxed);
        // Lets a pass see the write applied without waiting for the posted notice below.
        self->doneWrites_.fetch_add(1, std::memory_order_release);
        engine::MainThreadDispatcher::Post([self, seq, n, error] {
            if (self->closed_) return;
            if (seq <= self->noticedWrites_) return;  // already reported by a completion pass
            if (!error.empty()) {
                if (self->m_Owner != nullptr) self->m_Owner->ManualNoticeDownloadFailure(self, error);
                return;
            }
            self->noticedWrites_ = seq;
            self->noticedBytes_ += n;
            if (self->m_Owner != nullptr) self->m_Owner->ManualNoticeDownloadUpdate(self, n);
        });
    });
    return true;
}

// ---- records ----

DownloadArgs::DownloadArgs(HandlerPtr handler, uint64_t downloadBytes)
    : DownloadSerialId(handler->m_DownloadSerialId),
      FullSavePath(handler->m_FullSavePath),
      FullUrl(handler->m_FullUrl),
      HashMD5(handler->m_HashCode),
      Handler(std::move(handler)),
      _mDownloadBytes(downloadBytes) {}

uint64_t DownloadArgs::GetLength() const { return Handler ? Handler->StreamLength() : 0; }
std::vector<uint8_t> DownloadArgs::DownloadBytes() const { return Handler ? Handler->StreamBytes() : std::vector<uint8_t>{}; }

std::string DownloadSuccessArgs::GetSuccessMsg() const {
    std::error_code ec;
    const std::string name = fs::exists(FullSavePath, ec) ? fs::path(FullSavePath).filename().string() : std::string();
    return "[下载成功]: " + name + " --- Size:" + DownloadDef::FormatDateSize(static_cast<float>(_mDownloadBytes), 2);
}

DownloadFailureArgs::DownloadFailureArgs(HandlerPtr handler, std::string error) : DownloadArgs(std::move(handler), 0) {
    ErrorMsg = std::move(error);
}

std::string CheckHashResult::ErrorMsg() const {
    return "HashError: Url: " + (Handler ? Handler->m_FullUrl : std::string()) + " Hash: " + CheckingResult + "," +
           (Handler ? Handler->m_HashCode : std::string());
}

// ---- events ----

int DownloadEvent::Add(Listener listener) {
    auto next = listeners_ ? std::make_shared<List>(*listeners_) : std::make_shared<List>();
    const int id = nextId_++;
    next->emplace_back(id, std::move(listener));
    listeners_ = std::move(next);
    return id;
}

void DownloadEvent::Remove(int id) {
    if (!listeners_) return;
    auto next = std::make_shared<List>();
    for (const auto& entry : *listeners_)
        if (entry.first != id) next->push_back(entry);
    listeners_ = std::move(next);
}

void DownloadEvent::Clear() { listeners_.reset(); }

void DownloadEvent::Raise(const DownloadArgs& args) const {
    const auto snapshot = listeners_;
    if (!snapshot) return;
    for (const auto& entry : *snapshot) entry.second(args);
}

// ---- manager ----

DownloaderManager::DownloaderManager() : alive_(std::make_shared<DownloaderManager*>(this)) {
    _mLastCalculationSpeedTime = DownloadDef::Now();
    m_LastTaskHysteresisCheckTime = _mLastCalculationSpeedTime;
}

DownloaderManager::~DownloaderManager() {
    alive_.reset();
    for (auto& [id, handler] : m_Dict_ReadyDownload_Requests) handler->m_Owner = nullptr;
    for (auto& [id, running] : m_Dict_Downloading_Requests) {
        running.handler->m_Owner = nullptr;
        running.handler->Close();
        if (running.request) running.request->Dispose();
    }
}

int32_t DownloaderManager::AddDownload(const std::string& savePath, const std::string& url, const std::string& md5) {
    HandlerPtr handler;
    try {
        handler = std::make_shared<ChannelDownloadHandler>(this, savePath, url, md5);
    } catch (const std::exception& e) {
        // The serial id was taken; report against a handler that never ran.
        auto failed = std::make_shared<ChannelDownloadHandler>(this, size_t{0}, url, md5);
        failed->m_FullSavePath = savePath;
        if (OnDownloadFailure.HasListeners()) OnDownloadFailure.Raise(DownloadFailureArgs(failed, FullText(e)));
        return -1;
    }
    return Queue(std::move(handler));
}

int32_t DownloaderManager::AddDownload(size_t initialCapacity, const std::string& url, const std::string& md5) {
    return Queue(std::make_shared<ChannelDownloadHandler>(this, initialCapacity, url, md5));
}

int32_t DownloaderManager::Queue(HandlerPtr handler) {
    const int32_t id = handler->m_DownloadSerialId;
    m_Dict_ReadyDownload_Requests.emplace(id, std::move(handler));
    if (!_mIsUpdating) {
        _mIsUpdating = true;
        ResetSpeedClocks();
        StartLoop();
    }
    return id;
}

void DownloaderManager::ResetSpeedClocks() {
    // The first sample of a loop averages over this loop's transfers only.
    _mLastCalculationSpeedTime = DownloadDef::Now();
    m_LastTaskHysteresisCheckTime = _mLastCalculationSpeedTime;
    m_LastSumBytes = 0;
    _mLastCalculationSpeed = 0;
}

void DownloaderManager::StartLoop() { SchedulePass(++loop_); }

void DownloaderManager::SchedulePass(uint64_t loop) {
    const double due = DownloadDef::Now() + kPassSpacing;
    std::weak_ptr<DownloaderManager*> alive = alive_;
    struct Waiter {
        std::weak_ptr<DownloaderManager*> alive;
        uint64_t loop;
        double due;
        void operator()() const {
            auto self = alive.lock();
            if (!self) return;
            DownloaderManager* manager = *self;
            if (manager->loop_ != loop) return;  // a loop that has ended
            if (DownloadDef::Now() < due) {
                engine::MainThreadDispatcher::Post(*this);
                return;
            }
            manager->AsUpdate(loop);
        }
    };
    engine::MainThreadDispatcher::Post(Waiter{alive, loop, due});
}

void DownloaderManager::EndLoop() {
    if (_mNeedRestartAll) {
        RestartAllDownloads();
        _mNeedRestartAll = false;
        if (!m_Dict_ReadyDownload_Requests.empty() || !m_Dict_Downloading_Requests.empty()) {
            StartLoop();
            return;
        }
    }
    ++loop_;
    _mIsUpdating = false;
}

void DownloaderManager::AsUpdate(uint64_t loop) {
    if (m_Dict_Downloading_Requests.empty() && m_Dict_ReadyDownload_Requests.empty()) return EndLoop();
    if (_mNeedRestartAll) {
        DownloadLog::LogWarn("网络迟滞,正在重试3");
        return EndLoop();
    }
    // Completion phase.
    HandlerPtr current;
    try {
        std::vector<int32_t> keys;
        keys.reserve(m_Dict_Downloading_Requests.size());
        for (const auto& [id, running] : m_Dict_Downloading_Requests) keys.push_back(id);
        const double now = DownloadDef::Now();
        for (int32_t id : keys) {
            auto it = m_Dict_Downloading_Requests.find(id);
            if (it == m_Dict_Downloading_Requests.end()) continue;
            auto request = it->second.request;
            current = it->second.handler;
            if (request->isDone()) {
                if (current->pendingWrites() > 0) continue;  // the last chunks are still being written
                // A failed write reports itself through its posted notice.
                if (current->writeFailed_.load(std::memory_order_relaxed)) continue;
                // Writes applied whose notices are still on their way: report them now, in order,
                // before the outcome (their posted notices are then skipped).
                if (current->noticedWrites_ < current->queuedWrites_) {
                    const uint64_t written = current->written_.load();
                    const uint64_t rest = written - current->noticedBytes_;
                    current->noticedWrites_ = current->queuedWrites_;
                    current->noticedBytes_ = written;
                    ManualNoticeDownloadUpdate(current, static_cast<size_t>(rest));
                    if (loop_ != loop) return;
                    if (m_Dict_Downloading_Requests.find(id) == m_Dict_Downloading_Requests.end()) continue;
                }
                switch (request->result()) {
                    case engine::WebRequest::Result::Success: OnSuccessHandler(current, id); break;
                    case engine::WebRequest::Result::ConnectionError:
                    case engine::WebRequest::Result::ProtocolError:
                    case engine::WebRequest::Result::DataProcessingError: {
                        std::string error = request->error();
                        if (error.empty() && request->downloadHandler() != nullptr)
                            error = request->downloadHandler()->error();
                        OnDownloadFailHandler(current, error);
                        break;
                    }
                    default: break;
                }
            } else {
                const uint64_t bytes = request->downloadedBytes();
                if (bytes != current->lastBytes_) {
                    current->lastBytes_ = bytes;
                    current->lastProgressTime_ = now;
                } else if (now - current->lastProgressTime_ > DownloadDef::IDLE_TIMEOUT_SECONDS) {
                    OnDownloadFailHandler(current, "Idle time-out: no data for " +
                                                       std::to_string(DownloadDef::IDLE_TIMEOUT_SECONDS) +
                                                       " s: " + current->m_FullUrl);
                }
            }
            if (loop_ != loop) return;  // a listener reset the manager
        }
    } catch (const std::exception& e) {
        if (current) OnDownloadFailHandler(current, FullText(e));
        return EndLoop();
    }
    current.reset();
    // Start phase.
    while (!m_Dict_ReadyDownload_Requests.empty() &&
           static_cast<int32_t>(m_Dict_Downloading_Requests.size()) < DownloadDef::MAX_CHANNEL_COUNT_LIMIT) {
        HandlerPtr handler = m_Dict_ReadyDownload_Requests.begin()->second;
        StartWaiting(handler);
        if (loop_ != loop) return;
    }
    SchedulePass(loop);
}

void DownloaderManager::StartWaiting(const HandlerPtr& handler) {
    const int32_t id = handler->m_DownloadSerialId;
    try {
        if (OnDownloadStart.HasListeners()) OnDownloadStart.Raise(DownloadArgs(handler, 0));
        m_Dict_ReadyDownload_Requests.erase(id);
        handler->OpenStream();
        auto request = engine::WebRequest::Get(handler->m_FullUrl);
        request->SetDownloadHandler(std::make_unique<ChannelReceiver>(handler));
        handler->m_Request = request;
        handler->lastBytes_ = 0;
        handler->lastProgressTime_ = DownloadDef::Now();
        request->SendWebRequest();
        m_Dict_Downloading_Requests[id] = Running{std::move(request), handler};
    } catch (const std::exception& e) {
        m_Dict_ReadyDownload_Requests.erase(id);
        OnDownloadFailHandler(handler, FullText(e));
    }
}

void DownloaderManager::OnSuccessHandler(const HandlerPtr& handler, int32_t serialId) {
    auto it = m_Dict_Downloading_Requests.find(serialId);
    const uint64_t bytes = it != m_Dict_Downloading_Requests.end() ? it->second.request->downloadedBytes() : 0;
    if (!handler->IsCheckHashCode()) {
        _mSumDownloadBytes += bytes;
        if (handler->IsDownloadFile()) handler->Close();
        if (OnDownloadSuccess.HasListeners()) OnDownloadSuccess.Raise(DownloadSuccessArgs(handler, bytes));
        RemoveDownload(serialId);
        return;
    }
    if (it != m_Dict_Downloading_Requests.end()) {
        it->second.request->Dispose();
        m_Dict_Downloading_Requests.erase(it);
    }
    handler->m_Request.reset();
    ++checking_;
    std::weak_ptr<DownloaderManager*> alive = alive_;
    const uint64_t generation = resetGeneration_;
    DownloadWorkers::Hash([handler, bytes, alive, generation] {
        std::string hash;
        std::string error;
        try {
            hash = handler->IsDownloadFile()
                       ? DownloadDef::GetMD5HashFromStream(handler->file_)
                       : DownloadDef::GetMD5HashFromBytes(handler->memory_.data(), handler->memory_.size());
        } catch (const std::exception& e) {
            error = std::string("GetMD5HashFromStream() fail,error:") + e.what();
        }
        engine::MainThreadDispatcher::Post([handler, bytes, alive, generation, hash, error] {
            auto self = alive.lock();
            if (!self) return;
            DownloaderManager* manager = *self;
            --manager->checking_;
            if (generation != manager->resetGeneration_) {
                // Begun before a reset: the pass it belonged to is gone.
                handler->Close();
                return;
            }
            manager->OnHashVerdict(handler, bytes, hash, error);
        });
    });
}

void DownloaderManager::OnHashVerdict(const HandlerPtr& handler, uint64_t bytes, const std::string& hash,
                                      const std::string& error) {
    if (handler->IsDownloadFile()) handler->Close();
    if (!error.empty()) return OnDownloadFailHandler(handler, error);
    if (hash == handler->m_HashCode) {
        _mSumDownloadBytes += bytes;
        if (OnDownloadSuccess.HasListeners()) OnDownloadSuccess.Raise(DownloadSuccessArgs(handler, bytes));
    } else {
        CheckHashResult result{handler, hash};
        OnDownloadFailHandler(handler, result.ErrorMsg());
    }
}

void DownloaderManager::OnDownloadFailHandler(const HandlerPtr& handler, const std::string& error) {
    RemoveDownload(handler->m_DownloadSerialId);
    handler->Close();
    if (OnDownloadFailure.HasListeners()) OnDownloadFailure.Raise(DownloadFailureArgs(handler, error));
}

void DownloaderManager::ManualNoticeDownloadUpdate(const HandlerPtr& handler, size_t chunkBytes) {
    m_LastSumBytes += static_cast<double>(chunkBytes);
    auto it = m_Dict_Downloading_Requests.find(handler->m_DownloadSerialId);
    if (it == m_Dict_Downloading_Requests.end() || it->second.handler != handler) return;
    if (OnDownloadUpdate.HasListeners())
        OnDownloadUpdate.Raise(DownloadArgs(handler, it->second.request->downloadedBytes()));
}

void DownloaderManager::ManualNoticeDownloadFailure(const HandlerPtr& handler, const std::string& error) {
    auto it = m_Dict_Downloading_Requests.find(handler->m_DownloadSerialId);
    if (it == m_Dict_Downloading_Requests.end() || it->second.handler != handler) return;
    RemoveDownload(handler->m_DownloadSerialId);
    if (OnDownloadFailure.HasListeners()) OnDownloadFailure.Raise(DownloadFailureArgs(handler, error));
}

bool DownloaderManager::RemoveDownload(int32_t serialId) {
    try {
        if (m_Dict_ReadyDownload_Requests.erase(serialId) > 0) return true;
        auto it = m_Dict_Downloading_Requests.find(serialId);
        if (it == m_Dict_Downloading_Requests.end()) return false;
        Running running = std::move(it->second);
        m_Dict_Downloading_Requests.erase(it);
        running.handler->Close();
        if (running.request) {
            if (!running.request->isDone()) running.request->Abort();
            running.request->Dispose();
        }
        running.handler->m_Request.reset();
        return true;
    } catch (const std::exception& e) {
        DownloadLog::LogWarn(FullText(e));
        return false;
    }
}

int32_t DownloaderManager::RemoveAllDownloads() {
    int32_t count = 0;
    std::vector<int32_t> keys;
    for (const auto& [id, running] : m_Dict_Downloading_Requests) keys.push_back(id);
    for (int32_t id : keys)
        if (RemoveDownload(id)) ++count;
    keys.clear();
    for (const auto& [id, handler] : m_Dict_ReadyDownload_Requests) keys.push_back(id);
    for (int32_t id : keys)
        if (RemoveDownload(id)) ++count;
    ++resetGeneration_;
    return count;
}

void DownloaderManager::RestartAllDownloads() {
    std::vector<int32_t> keys;
    for (const auto& [id, running] : m_Dict_Downloading_Requests) keys.push_back(id);
    for (int32_t id : keys) {
        auto it = m_Dict_Downloading_Requests.find(id);
        if (it == m_Dict_Downloading_Requests.end()) continue;
        HandlerPtr old = it->second.handler;
        RemoveDownload(id);
        if (old->stallRestarts_ >= DownloadDef::MAX_STALL_RESTARTS) {
            // Restarting again would never end on a slow link: let the owner's retries decide.
            if (OnDownloadFailure.HasListeners())
                OnDownloadFailure.Raise(DownloadFailureArgs(
                    old, "网络迟滞: restarted " + std::to_string(old->stallRestarts_) + " times: " + old->m_FullUrl));
            continue;
        }
        HandlerPtr fresh;
        try {
            fresh = old->IsDownloadFile()
                        ? std::make_shared<ChannelDownloadHandler>(this, old->m_FullSavePath, old->m_FullUrl, old->m_HashCode)
                        : std::make_shared<ChannelDownloadHandler>(this, static_cast<size_t>(old->StreamLength()),
                                                                   old->m_FullUrl, old->m_HashCode);
        } catch (const std::exception& e) {
            if (OnDownloadFailure.HasListeners()) OnDownloadFailure.Raise(DownloadFailureArgs(old, FullText(e)));
            continue;
        }
        fresh->stallRestarts_ = old->stallRestarts_ + 1;
        m_Dict_ReadyDownload_Requests.emplace(fresh->m_DownloadSerialId, fresh);
    }
    m_Dict_Downloading_Requests.clear();
    if (!_mIsUpdating && !m_Dict_ReadyDownload_Requests.empty()) {
        _mIsUpdating = true;
        StartLoop();
    }
}

void DownloaderManager::Reset() {
    RemoveAllDownloads();
    _mSumDownloadBytes = 0;
    _mIsUpdating = false;
    _mNeedRestartAll = false;
    ++loop_;  // a pass already posted belongs to the loop that ends here
}

float DownloaderManager::GetCurrentDownloadSpeed() {
    const double now = DownloadDef::Now();
    const double elapsed = now - _mLastCalculationSpeedTime;
    if (elapsed > DownloadDef::STATISTICS_DOWNLOAD_SPEED_INTERVAL) {
        _mLastCalculationSpeed = static_cast<float>(m_LastSumBytes / elapsed);
        _mLastCalculationSpeedTime = now;
        m_LastSumBytes = 0;
    }
    if (!m_Dict_Downloading_Requests.empty() &&
        _mLastCalculationSpeed < static_cast<float>(DownloadDef::TASK_HYSTERESIS_CHECK_BYTES)) {
        if (now - m_LastTaskHysteresisCheckTime > DownloadDef::TASK_HYSTERESIS_CHECK_INTERVAL) {
            if (_mIsUpdating)
                _mNeedRestartAll = true;
            else
                RestartAllDownloads();
            m_LastTaskHysteresisCheckTime = now;
        }
    } else {
        m_LastTaskHysteresisCheckTime = now;
    }
    return _mLastCalculationSpeed;
}

}  // namespace angler::DownloadUtils
