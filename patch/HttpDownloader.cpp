// HttpDownloader and its worker: resumable transfer into a partial file tied to the entry.
#include "patch/HttpDownloader.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "foundation/log/Log.h"
#include "foundation/util/AtomicFile.h"

namespace angler {
namespace fs = std::filesystem;

namespace {

std::string InfoText(const ContentExpectation& e) {
    return std::to_string(e.size) + "\t" + e.md5 + "\t" + std::to_string(e.intMd5) + "\n";
}

std::string ReadSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// "bytes A-B/C" -> A, or -1.
int64_t RangeStart(const std::string& contentRange) {
    long long first = -1, last = -1;
    if (std::sscanf(contentRange.c_str(), "bytes %lld-%lld", &first, &last) != 2) return -1;
    return first;
}

// Appends the reply to the partial file once the reply proves to continue it.
class PartialFileHandler final : public engine::DownloadHandler {
public:
    PartialFileHandler(std::string path, uint64_t resumeFrom, std::atomic<bool>* running,
                       std::function<void(uint64_t)> publish)
        : path_(std::move(path)), resumeFrom_(resumeFrom), running_(running), publish_(std::move(publish)) {}
    ~PartialFileHandler() override { Close(); }

    bool restart = false;   // a 206 for another range: start again from zero
    bool fromZero = false;  // a 200 to a ranged request: the body is the whole file
    uint64_t written = 0;   // bytes in the partial file now

    bool OnResponse(const engine::WebResponseInfo& info) override {
        if (info.statusCode >= 400) {
            skip_ = true;  // the error body is not file content
            return true;
        }
        uint64_t start = 0;
        if (info.statusCode == 206) {
            int64_t first = RangeStart(info.Header("content-range"));
            if (first < 0 || static_cast<uint64_t>(first) != resumeFrom_) {
                restart = true;
                SetError("Content-Range does not continue the partial file");
                return false;
            }
            start = resumeFrom_;
        } else {
            fromZero = resumeFrom_ > 0;
        }
        file_ = std::fopen(path_.c_str(), start > 0 ? "ab" : "wb");
        if (!file_) {
            SetError("Cannot open " + path_);
            return false;
        }
        written = start;
        publish_(written);
        return true;
    }

    bool OnData(const uint8_t* data, size_t size) override {
        if (skip_) return true;
        if (!running_->load() || !file_) return false;
        // Written in pieces of the worker's buffer size.
        while (size > 0) {
            size_t n = std::min(size, HttpDownloader::ThreadDownloader::BufferSize);
            if (std::fwrite(data, 1, n, file_) != n) {
                SetError("Cannot write " + path_);
                return false;
            }
            data += n;
            size -= n;
            written += n;
        }
        // Handed to the system at once, so a killed process leaves exactly what it counted.
        if (std::fflush(file_) != 0) {
            SetError("Cannot write " + path_);
            return false;
        }
        publish_(written);
        return true;
    }
    void OnComplete() override { Close(); }
    void OnFailed() override { Close(); }

    void Close() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }

private:
    std::string path_;
    uint64_t resumeFrom_;
    std::atomic<bool>* running_;
    std::function<void(uint64_t)> publish_;
    std::FILE* file_ = nullptr;
    bool skip_ = false;
};

}  // namespace

// ---- worker ----

void HttpDownloader::ThreadDownloader::Run(std::string url, std::string savePath, std::string fileName,
                                           ContentExpectation expected, EVerifyLevel level) {
    Stop();
    _url = std::move(url);
    _savePath = std::move(savePath);
    _fileName = std::move(fileName);
    expected_ = std::move(expected);
    _level = level;
    error_.clear();
    done_ = false;
    progress_ = 0.0f;
    bytes_ = 0;
    resumed_ = false;
    _running = true;
    _thread = std::thread([this] { Work(); });
}

void HttpDownloader::ThreadDownloader::Stop() {
    _running = false;
    if (_thread.joinable()) _thread.join();
}

void HttpDownloader::ThreadDownloader::Publish(uint64_t bytes) {
    bytes_.store(bytes, std::memory_order_relaxed);
    if (expected_.size > 0)
        progress_.store(static_cast<float>(static_cast<double>(bytes) / static_cast<double>(expected_.size)),
                        std::memory_order_relaxed);
}

void HttpDownloader::ThreadDownloader::Work() {
    std::string partial = DownloadSystem::TempPathOf(_savePath);
    std::string info = InfoPathOf(_savePath);
    std::string tie = InfoText(expected_);
    std::error_code ec;
    try {
        // A partial file counts only when it was written for this very entry.
        if (ReadSmallFile(info) != tie) fs::remove(partial, ec);
        uint64_t have = fs::is_regular_file(partial, ec) ? fs::file_size(partial, ec) : 0;
        auto expected = static_cast<uint64_t>(std::max<int64_t>(0, expected_.size));
        if (have > expected) {
            fs::remove(partial, ec);
            have = 0;
        }
        {
            std::ofstream out(info, std::ios::binary | std::ios::trunc);
            out << tie;
        }
        Publish(have);
        if (have < expected || expected == 0) {
            resumed_ = have > 0;
            if (Fetch(have) && _running) {
                // The server answered for another range: drop what we hold and take the whole file.
                fs::remove(partial, ec);
                resumed_ = false;
                Publish(0);
                Fetch(0);
            }
        }
        if (error_.empty() && !_running) error_ = "user abort";
        if (error_.empty()) {
            uint64_t got = bytes_.load();
            if (got != expected) {
                fs::remove(partial, ec);
                error_ = "Download content is incomplete : " + _fileName +
                         ",downSize:" + std::to_string(got) + ",fileSize:" + std::to_string(expected);
            } else {
                ContentCheckResult check = DownloadSystem::CheckContentIntegrity(_level, partial, expected_);
                if (!check.ok) {
                    fs::remove(partial, ec);
                    error_ = "Verify download content failed : " + _fileName + ", errorInfo:" + check.message;
                } else if (auto moved = AtomicFile::Commit(partial, _savePath, AtomicFile::OnFailure::KeepSource)) {
                    // The verified partial file stays for the next attempt.
                    error_ = "Cannot move the download into place: " + *moved;
                }
            }
            if (error_.empty() || !fs::exists(partial)) fs::remove(info, ec);
        }
    } catch (const std::exception& e) {
        if (error_.empty()) error_ = e.what();
    }
    done_.store(true, std::memory_order_release);
}

bool HttpDownloader::ThreadDownloader::Fetch(uint64_t resumeFrom) {
    engine::WebRequestLoopScope scope;
    auto request = engine::WebRequest::Create(_url, "GET");
    if (resumeFrom > 0) request->SetRequestHeader("Range", "bytes=" + std::to_string(resumeFrom) + "-");
    auto handler = std::make_unique<PartialFileHandler>(DownloadSystem::TempPathOf(_savePath), resumeFrom,
                                                        &_running, [this](uint64_t b) { Publish(b); });
    PartialFileHandler* h = handler.get();
    request->SetDownloadHandler(std::move(handler));
    request->SendWebRequest();
    while (!request->isDone()) {
        if (!_running) {
            request->Abort();
            break;
        }
        scope.loop().Poll(10);
    }
    h->Close();
    if (h->restart) return true;
    if (!_running) return false;
    if (request->result() != engine::WebRequest::Result::Success) {
        error_ =
            request->error().empty() ? std::string(engine::ToString(request->result())) : request->error();
        if (request->result() == engine::WebRequest::Result::ProtocolError) {
            // The partial file is still whole; only the reply was refused.
        }
    }
    return false;
}

// ---- main-thread side ----

HttpDownloader::~HttpDownloader() {
    StopWorker();
}

void HttpDownloader::StopWorker() {
    if (_threadDownloader) _threadDownloader->Stop();
    _threadDownloader.reset();
}

void HttpDownloader::Clear() {
    StopWorker();
    DownloaderBase::Clear();
    _latestDownloadBytes = 0;
    _latestDownloadRealtime = 0.0;
}

void HttpDownloader::Update() {
    if (_steps == ESteps::CreateDownload) {
        _downloadProgress = 0.0f;
        _downloadedBytes = 0;
        _tryAgainTimer = 0.0;
        std::string url = GetRequestURL();
        StopWorker();
        _threadDownloader = std::make_unique<ThreadDownloader>();
        _threadDownloader->Run(url, _bundleInfo->GetCacheLoadPath(), _bundleInfo->ResourceName,
                               ContentExpectation::Of(*_bundleInfo), DownloadSystem::VerifyLevel());
        _latestDownloadBytes = 0;
        _latestDownloadRealtime = engine::Time::realtimeSinceStartupAsDouble();
        _steps = ESteps::CheckDownload;
    }
    if (_steps == ESteps::CheckDownload) {
        _downloadProgress = _threadDownloader->DownloadProgress();
        _downloadedBytes = _threadDownloader->DownloadedBytes();
        if (!_threadDownloader->IsDone()) {
            if (_downloadedBytes != _latestDownloadBytes) {
                _latestDownloadBytes = _downloadedBytes;
                _latestDownloadRealtime = engine::Time::realtimeSinceStartupAsDouble();
            }
            if (engine::Time::realtimeSinceStartupAsDouble() - _latestDownloadRealtime > _timeout) {
                std::string text = "Web file request timeout : " + _requestURL;
                Log::Warn("{0}", text);
                StopWorker();  // the partial file stays for the next attempt
                if (_failedTryAgain >= 1) {
                    _tryAgainTimer = 0.0;
                    _steps = ESteps::TryAgain;
                } else {
                    _lastError = text;
                    _steps = ESteps::Failed;
                }
            }
            return;
        }
        std::string error = _threadDownloader->Error();
        StopWorker();
        if (error.empty()) {
            OnSucceeded();
        } else {
            _lastError = error;
            OnAttemptFailed();
            if (_steps == ESteps::TryAgain) TickTryAgain();
        }
        return;
    }
    if (_steps == ESteps::TryAgain) TickTryAgain();
}

void HttpDownloader::Abort() {
    if (IsDone()) return;
    _steps = ESteps::Failed;
    _lastError = "user abort";
    StopWorker();
}

}  // namespace angler
