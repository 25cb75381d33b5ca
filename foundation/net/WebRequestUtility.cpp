// WebRequestUtility (see WebRequestUtility.h). Each helper is a small step machine (one Step per
// frame in the routine forms, one Step per loop wait in the synchronous forms); a machine owns its
// request and releases it when it ends or is dropped.
#include "foundation/net/WebRequestUtility.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/core/AsciiText.h"
#include "engine/core/Debug.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "foundation/log/Log.h"
#include "foundation/util/AtomicFile.h"
#include "foundation/util/PathUtility.h"
#include "foundation/util/StringUtils.h"
#include "foundation/util/WholeFile.h"

namespace angler {

namespace fs = std::filesystem;
using engine::WebRequest;
using Error = WebRequestUtility::Error;
using Bytes = WebRequestUtility::Bytes;

namespace {

constexpr int kSyncWaitMs = 2;
constexpr int kNativeWaitMs = 20;

std::function<engine::Ref<engine::Component>()> g_mainSource;

bool StartsWithHttpNoCase(std::string_view s) {
    return s.size() >= 4 && (s[0] == 'h' || s[0] == 'H') && (s[1] == 't' || s[1] == 'T') &&
           (s[2] == 't' || s[2] == 'T') && (s[3] == 'p' || s[3] == 'P');
}

// An address as it may appear in a log line or an error text.
std::string ForText(const std::string& address) {
    return StartsWithHttpNoCase(address) ? Vmx::StringUtils::RedactUrl(address) : address;
}

// UTF-8 text of the bytes; invalid sequences become U+FFFD.
std::string DecodeUtf8(const Bytes& b) {
    std::string out;
    out.reserve(b.size());
    size_t i = 0;
    while (i < b.size()) {
        uint8_t c = b[i];
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = len > 0 && i + len <= b.size();
        for (size_t k = 1; ok && k < len; ++k) ok = (b[i + k] & 0xC0) == 0x80;
        if (ok && len > 1) {
            uint32_t cp = c & (0x7F >> len);
            for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (b[i + k] & 0x3F);
            static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= kMin[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (ok) {
            out.append(reinterpret_cast<const char*>(&b[i]), len);
            i += len;
        } else {
            out.append("\xEF\xBF\xBD");
            ++i;
        }
    }
    return out;
}

// A fresh name beside the target, on the same file system so that the final rename is atomic.
std::string TempPathFor(const std::string& target) {
    return AtomicFile::UniqueTempPath(target);
}

void RemoveQuietly(const std::string& path) {
    std::error_code ec;
    if (!path.empty()) fs::remove(path, ec);
}

// Logs a failed replacement of a download's target; the text is the helper's error.
Error ReplaceFailed(const Error& error) {
    if (error) Log::Warn(*error);
    return error;
}

// Moves the finished temporary file over the target (removed when that failed). Renamed here, the
// flushes left to AtomicFile's background thread: the routine forms end on the main thread, where a
// flush could stall the frame for long (HTTP bodies were flushed on the network thread already).
Error ReplaceTarget(const std::string& temp, const std::string& target) {
    return ReplaceFailed(AtomicFile::Commit(temp, target, AtomicFile::OnFailure::RemoveSource,
                                            AtomicFile::Flush::Background));
}

class StepOp {
public:
    virtual ~StepOp() = default;
    // One step; true once the operation has ended (its callback has run).
    virtual bool Step() = 0;
};

engine::Routine Drive(std::shared_ptr<StepOp> op) {
    while (!op->Step()) co_await engine::NextFrame{};
}

engine::Coroutine StartOnMain(engine::Routine routine) {
    engine::Ref<engine::Component> main = WebRequestUtility::MainBehaviour();
    engine::Component* c = main.get();
    if (c && c->isActiveAndEnabled()) return c->StartCoroutine(std::move(routine));
    return engine::StartRoutine(std::move(routine));
}

void DriveSync(StepOp& op) {
    engine::WebRequestLoopScope scope;
    while (!op.Step()) scope.loop().Poll(kSyncWaitMs);
}

enum class Phase { NotStarted, Running, Ended };

// ---- reads ----

class ReadOp final : public StepOp {
public:
    using Done = std::function<void(const Error&, std::optional<Bytes>)>;
    ReadOp(std::string address, int timeout, bool bytesForm, Done done, uint64_t maxBytes = 0)
        : address_(std::move(address)),
          timeout_(timeout),
          bytesForm_(bytesForm),
          done_(std::move(done)),
          maxBytes_(maxBytes) {}
    ~ReadOp() override { Release(); }

    bool Step() override {
        if (phase_ == Phase::Ended) return true;
        if (phase_ == Phase::NotStarted) {
            if (bytesForm_) start_ = engine::Time::realtimeSinceStartupAsDouble();
            url_ = WebRequestUtility::ApplyAddressRule(address_);
            if (maxBytes_ > 0) {
                if (auto tooLarge = WholeFile::CheckSize(LocalPathOf(url_), maxBytes_)) {
                    phase_ = Phase::Ended;
                    if (done_) done_(*tooLarge, std::nullopt);
                    return true;
                }
            }
            request_ = WebRequest::Get(url_);
            if (maxBytes_ > 0)
                static_cast<engine::DownloadHandlerBuffer*>(request_->downloadHandler())
                    ->SetMaxBytes(maxBytes_);
            request_->SetTimeout(timeout_);
            request_->SendWebRequest();
            phase_ = Phase::Running;
        }
        if (request_->isDone()) {
            Error error;
            std::optional<Bytes> body;
            if (request_->error().empty()) {
                auto* h = static_cast<engine::DownloadHandlerBuffer*>(request_->downloadHandler());
                Bytes bytes = h->TakeBytes();
                if (!bytes.empty()) {
                    body = std::move(bytes);
                } else {
                    error = "req " + ForText(url_) + " ret empty!!!";
                }
            } else if (maxBytes_ > 0 && !request_->downloadHandler()->error().empty()) {
                error = ForText(url_) + ": " + request_->downloadHandler()->error();  // refused by the cap
            } else {
                error = request_->error();
            }
            Release();
            phase_ = Phase::Ended;
            if (done_) done_(error, std::move(body));
            return true;
        }
        if (bytesForm_) {
            // A slow read is only reported (at most once a second, not on every step); its own
            // time-out ends it.
            double now = engine::Time::realtimeSinceStartupAsDouble();
            if (now - start_ > timeout_ + 1.0 && (!slowLogged_ || now - lastSlowLog_ >= 1.0)) {
                slowLogged_ = true;
                lastSlowLog_ = now;
                Log::Info("[加载] 资源读取异常 时间超时 [文件名]:{0} 进度{1}",
                          Log::Lazy([&] { return ForText(url_); }), request_->downloadProgress());
            }
        }
        return false;
    }

private:
    void Release() {
        if (request_) request_->Dispose();
        request_.reset();
    }
    // The file a "file://" address names ("" for other addresses: no size to check).
    static std::string LocalPathOf(const std::string& url) {
        if (url.rfind("file://", 0) != 0) return {};
        std::string path = url.substr(7);
        if (path.rfind("localhost/", 0) == 0) path.erase(0, 9);
        return path;
    }

    std::string address_;
    int timeout_;
    bool bytesForm_;
    Done done_;
    uint64_t maxBytes_ = 0;
    Phase phase_ = Phase::NotStarted;
    std::string url_;
    double start_ = 0;
    bool slowLogged_ = false;
    double lastSlowLog_ = 0;
    std::shared_ptr<WebRequest> request_;
};

// ---- downloads into a file ----

// What the file downloads share: the request, the temporary file beside the target and the
// callbacks. A machine that ends or is dropped leaves no temporary file behind.
class FileOp : public StepOp {
protected:
    FileOp(std::string address, std::string target, int timeout, WebRequestUtility::DoneCallback done,
           WebRequestUtility::ProgressCallback progress)
        : address_(std::move(address)),
          target_(std::move(target)),
          timeout_(timeout),
          done_(std::move(done)),
          progress_(std::move(progress)) {}
    ~FileOp() override {
        if (request_) request_->Dispose();
        RemoveQuietly(temp_);
    }

    // The finished request's error, if any.
    Error RequestError() const {
        Error error;
        if (!request_->error().empty()) error = request_->error();
        return error;
    }
    // Releases the request, then moves the temporary file over the target when `replace` and no
    // error came (or removes it), and reports; always true (the machine has ended).
    bool Finish(Error error, bool replace) {
        request_->Dispose();
        request_.reset();
        if (!error && replace) {
            error = ReplaceTarget(temp_, target_);
        } else {
            RemoveQuietly(temp_);
        }
        temp_.clear();
        phase_ = Phase::Ended;
        if (done_) done_(error);
        return true;
    }

    std::string address_;
    std::string target_;
    int timeout_;
    WebRequestUtility::DoneCallback done_;
    WebRequestUtility::ProgressCallback progress_;
    Phase phase_ = Phase::NotStarted;
    std::string temp_;
    std::shared_ptr<WebRequest> request_;
};

// ---- replacing downloads ----

class DownloadOp final : public FileOp {
public:
    enum class Kind { Download, DownloadFile, Native };
    DownloadOp(Kind kind, std::string address, std::string target, int timeout, WebRequestUtility::DoneCallback done,
               WebRequestUtility::ProgressCallback progress)
        : FileOp(std::move(address), std::move(target), timeout, std::move(done), std::move(progress)), kind_(kind) {}

    bool Step() override {
        if (phase_ == Phase::Ended) return true;
        if (phase_ == Phase::NotStarted) {
            phase_ = Phase::Running;
            std::string url = address_;
            if (kind_ == Kind::Download) {
                std::error_code ec;
                fs::path parent = fs::path(target_).parent_path();
                if (!parent.empty()) fs::create_directories(parent, ec);
                url = WebRequestUtility::ApplyAddressRule(address_);
            } else {
                PathUtility::EnsureExistFileDirectory(target_);
            }
            if (kind_ != Kind::Native) engine::Debug::Log("WaitDownload:" + ForText(address_) + " to:" + target_);
            temp_ = TempPathFor(target_);
            auto handler = std::make_unique<engine::DownloadHandlerFile>(temp_);
            handler->removeFileOnFailure = true;
            handler->flushToDisk = WebRequest::IsNetworkAddress(url);
            request_ = WebRequest::Create(url, "GET");
            request_->SetDownloadHandler(std::move(handler));
            request_->SetTimeout(timeout_);
            request_->SendWebRequest();
        }
        if (request_->isDone()) return Finish(RequestError(), true);
        if (progress_) progress_(request_->downloadedBytes(), request_->downloadProgress());
        return false;
    }

private:
    Kind kind_;
};

// ---- ranged append ----

// Takes the reply of a "bytes=L-" request: a 206 that starts at L is appended to the target, a 200
// goes to a temporary file that later replaces the target, anything else is dropped.
class AppendHandler final : public engine::DownloadHandler {
public:
    enum class Mode { None, Append, Replace, Discard };
    AppendHandler(std::string target, std::string temp, uint64_t startLength)
        : target_(std::move(target)), temp_(std::move(temp)), start_(startLength) {}
    ~AppendHandler() override { Close(); }

    Mode mode() const { return mode_; }

    bool OnResponse(const engine::WebResponseInfo& info) override {
        if (info.statusCode == 206) {
            uint64_t first = 0;
            if (!ParseContentRangeStart(info.Header("content-range"), &first) || first != start_) {
                SetError("The reply's Content-Range \"" + info.Header("content-range") +
                         "\" does not start at the file's length " + std::to_string(start_));
                mode_ = Mode::Discard;
                return false;
            }
            mode_ = Mode::Append;
            return Open(target_, "ab");
        }
        if (info.statusCode == 200) {
            mode_ = Mode::Replace;
            if (AtomicFile::Error e = replacement_.Open(target_, AtomicFile::Folders::MustExist, temp_)) {
                SetError(*e);
                return false;
            }
            return true;
        }
        mode_ = Mode::Discard;
        return true;
    }

    bool OnData(const uint8_t* data, size_t size) override {
        if (mode_ == Mode::Discard || mode_ == Mode::None) return true;
        if (mode_ == Mode::Replace) {
            AtomicFile::Error e = replacement_.Append({data, size});
            if (e) SetError(*e);
            return !e;
        }
        if (std::fwrite(data, 1, size, file_) != size) {
            SetError(std::string("Cannot write the file: ") + std::strerror(errno));
            return false;
        }
        return true;
    }
    void OnComplete() override {
        if (file_ && std::fflush(file_) != 0) SetError(std::string("Cannot write the file: ") + std::strerror(errno));
        Close();
    }
    void OnFailed() override {
        Close();
        replacement_.Abandon();
    }

    // After the whole 200 reply arrived: move it over the target (flushed later, as ReplaceTarget).
    Error CommitReplacement() { return ReplaceFailed(replacement_.Commit(AtomicFile::Flush::Background)); }

private:
    static bool ParseContentRangeStart(const std::string& v, uint64_t* first) {
        // "bytes FIRST-LAST/TOTAL"
        if (v.rfind("bytes ", 0) != 0) return false;
        size_t i = 6;
        while (i < v.size() && v[i] == ' ') ++i;
        size_t digits = 0;
        uint64_t n = 0;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9' && digits < 19) {
            n = n * 10 + static_cast<uint64_t>(v[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || i >= v.size() || v[i] != '-') return false;
        *first = n;
        return true;
    }
    bool Open(const std::string& path, const char* mode) {
        file_ = std::fopen(path.c_str(), mode);
        if (!file_) {
            SetError("Cannot write the file " + path + ": " + std::strerror(errno));
            return false;
        }
        return true;
    }
    void Close() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }

    std::string target_;
    std::string temp_;
    uint64_t start_;
    Mode mode_ = Mode::None;
    std::FILE* file_ = nullptr;            // the target, appended to (206)
    AtomicFile::Stream replacement_;       // the whole file (200); abandoned unless committed
};

class AppendOp final : public FileOp {
public:
    AppendOp(std::string address, std::string target, int timeout, WebRequestUtility::DoneCallback done,
             WebRequestUtility::ProgressCallback progress)
        : FileOp(std::move(address), std::move(target), timeout, std::move(done), std::move(progress)) {}

    bool Step() override {
        if (phase_ == Phase::Ended) return true;
        if (phase_ == Phase::NotStarted) {
            phase_ = Phase::Running;
            PathUtility::EnsureExistFileDirectory(target_);
            if (std::FILE* f = std::fopen(target_.c_str(), "ab")) std::fclose(f);  // created when missing
            std::error_code ec;
            uint64_t length = fs::file_size(target_, ec);
            if (ec) length = 0;
            temp_ = TempPathFor(target_);
            request_ = WebRequest::Create(address_, "GET");
            request_->SetRequestHeader("Range", "bytes=" + std::to_string(length) + "-");
            request_->SetDownloadHandler(std::make_unique<AppendHandler>(target_, temp_, length));
            request_->SetTimeout(timeout_);
            request_->SendWebRequest();
        } else if (progress_) {
            progress_(request_->downloadedBytes(), request_->downloadProgress());
        }
        if (!request_->isDone()) return false;
        auto* handler = static_cast<AppendHandler*>(request_->downloadHandler());
        Error error = RequestError();
        if (!error && handler->mode() == AppendHandler::Mode::Replace) error = handler->CommitReplacement();
        return Finish(error, false);
    }
};

// ---- POST ----

class PostOp final : public StepOp {
public:
    PostOp(std::string address, std::string body, std::string contentType, WebRequestUtility::PostCallback done)
        : address_(std::move(address)), body_(std::move(body)), type_(std::move(contentType)), done_(std::move(done)) {}
    ~PostOp() override {
        if (request_) request_->Dispose();
    }

    bool Step() override {
        if (phase_ == Phase::Ended) return true;
        if (phase_ == Phase::NotStarted) {
            phase_ = Phase::Running;
            request_ = WebRequest::Post(address_, Bytes(body_.begin(), body_.end()), type_);
            request_->SetTimeout(WebRequestUtility::kPostTimeout);
            request_->SendWebRequest();
        }
        if (!request_->isDone()) return false;
        std::string status = "fail", text;
        if (request_->error().empty() && request_->result() == WebRequest::Result::Success) {
            std::string reply = DecodeUtf8(request_->downloadHandler()->data());
            if (reply.empty()) {
                text = "response is empty";
            } else {
                status = "succ";
                text = std::string(engine::TrimAscii(reply));
            }
        } else if (!request_->error().empty()) {
            text = " " + request_->error();
        } else {
            text = std::string(" ") + engine::ToString(request_->result());
        }
        request_->Dispose();
        request_.reset();
        phase_ = Phase::Ended;
        if (done_) done_(status, text);
        return true;
    }

private:
    std::string address_;
    std::string body_;
    std::string type_;
    WebRequestUtility::PostCallback done_;
    Phase phase_ = Phase::NotStarted;
    std::shared_ptr<WebRequest> request_;
};

// ---- background downloads ----

struct NativeRegistry {
    std::mutex mutex;
    std::condition_variable cv;
    int running = 0;
};

NativeRegistry& Natives() {
    // Never destroyed: a transfer still running at exit must not touch a dead registry.
    static NativeRegistry* registry = new NativeRegistry();
    return *registry;
}

}  // namespace

// ---- public ----

std::string WebRequestUtility::ApplyAddressRule(const std::string& address) {
    if (address.find("file://") != std::string::npos || address.find("http") != std::string::npos) return address;
    return "file://" + address;
}

engine::Ref<engine::Component> WebRequestUtility::MainBehaviour() {
    return g_mainSource ? g_mainSource() : engine::Ref<engine::Component>{};
}

void WebRequestUtility::SetMainBehaviour(engine::Ref<engine::Component> component) {
    g_mainSource = [component] { return component; };
}

void WebRequestUtility::SetMainBehaviourSource(std::function<engine::Ref<engine::Component>()> source) {
    g_mainSource = std::move(source);
}

void WebRequestUtility::Get(const std::string& address, TextCallback callback) {
    auto op = std::make_shared<ReadOp>(address, kDefaultTimeout, false,
                                       [callback](const Error& e, std::optional<Bytes> body) {
                                           if (callback) callback(e, body ? DecodeUtf8(*body) : std::string());
                                       });
    StartOnMain(Drive(op));
}

WebRequestUtility::TextResult WebRequestUtility::GetSync(const std::string& address, uint64_t maxBytes) {
    TextResult result;
    ReadOp op(
        address, kDefaultTimeout, false,
        [&result](const Error& e, std::optional<Bytes> body) {
            result.error = e;
            if (body) result.text = DecodeUtf8(*body);
        },
        maxBytes);
    DriveSync(op);
    return result;
}

WebRequestUtility::BytesResult WebRequestUtility::GetBytes(const std::string& address, uint64_t maxBytes) {
    double start = engine::Time::realtimeSinceStartupAsDouble();
    BytesResult result;
    bool ended = false;
    ReadOp op(
        address, kDefaultTimeout, true,
        [&](const Error& e, std::optional<Bytes> body) {
            result.error = e;
            result.bytes = std::move(body);
            ended = true;
        },
        maxBytes);
    engine::WebRequestLoopScope scope;
    while (true) {
        if (op.Step() && ended) return result;
        if (engine::Time::realtimeSinceStartupAsDouble() - start > kGetBytesCapSeconds) {
            if (Log::IsEnabled(LogMessageType::MSG_INFO))
                Log::Info("[加载] 资源读取异常 时间超过10S 文件名:" + ForText(address));
            return BytesResult{std::string(kGetBytesCapError), std::nullopt};
        }
        scope.loop().Poll(kSyncWaitMs);
    }
}

void WebRequestUtility::GetBytesAsync(const std::string& address, BytesCallback callback) {
    auto op = std::make_shared<ReadOp>(address, kDefaultTimeout, true,
                                       [callback](const Error& e, std::optional<Bytes> body) {
                                           if (callback) callback(e, body);
                                       });
    StartOnMain(Drive(op));
}

void WebRequestUtility::GetSpriteAsync(const std::string& address, int32_t width, int32_t height,
                                       SpriteCallback callback, float pivotX, float pivotY) {
    auto op = std::make_shared<ReadOp>(
        address, kDefaultTimeout, true, [=](const Error& e, std::optional<Bytes> body) {
            if (e || !body) {
                if (callback) callback(e ? e : Error("no image data"), {});
                return;
            }
            auto texture = engine::Object::Create<engine::Texture2D>(width, height);
            std::string why;
            if (!texture->LoadImage(*body, &why)) {
                engine::Object::Destroy(texture);
                if (callback) callback("req " + ForText(address) + " " + why, {});
                return;
            }
            engine::SpriteRect rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
            auto sprite = engine::Sprite::Create(texture, rect, {pivotX, pivotY});
            if (callback) callback(std::nullopt, sprite);
        });
    StartOnMain(Drive(op));
}

engine::Routine WebRequestUtility::WaitGet(const std::string& address, BytesCallback callback, int timeout) {
    return Drive(std::make_shared<ReadOp>(address, timeout, false,
                                          [callback](const Error& e, std::optional<Bytes> body) {
                                              if (callback) callback(e, body);
                                          }));
}

void WebRequestUtility::Download(const std::string& address, const std::string& targetPath, DoneCallback callback,
                                 ProgressCallback progress) {
    StartOnMain(Drive(std::make_shared<DownloadOp>(DownloadOp::Kind::Download, address, targetPath, kDefaultTimeout,
                                                   std::move(callback), std::move(progress))));
}

Error WebRequestUtility::DownloadSync(const std::string& address, const std::string& targetPath) {
    Error result;
    DownloadOp op(DownloadOp::Kind::Download, address, targetPath, kDefaultTimeout,
                  [&result](const Error& e) { result = e; }, {});
    DriveSync(op);
    return result;
}

engine::Routine WebRequestUtility::DownloadFile(const std::string& address, const std::string& targetPath,
                                                DoneCallback callback, ProgressCallback progress, int timeout) {
    return Drive(std::make_shared<DownloadOp>(DownloadOp::Kind::DownloadFile, address, targetPath, timeout,
                                              std::move(callback), std::move(progress)));
}

Error WebRequestUtility::DownloadFile(const std::string& address, const std::string& targetPath) {
    Error result;
    DownloadOp op(DownloadOp::Kind::DownloadFile, address, targetPath, kDefaultTimeout,
                  [&result](const Error& e) { result = e; }, {});
    DriveSync(op);
    return result;
}

engine::Coroutine WebRequestUtility::DownloadFileAsync(const std::string& address, const std::string& targetPath,
                                                       DoneCallback callback, ProgressCallback progress, int timeout) {
    return StartOnMain(DownloadFile(address, targetPath, std::move(callback), std::move(progress), timeout));
}

engine::Routine WebRequestUtility::DownloadFileAppend(const std::string& address, const std::string& targetPath,
                                                      DoneCallback callback, ProgressCallback progress, int timeout) {
    return Drive(std::make_shared<AppendOp>(address, targetPath, timeout, std::move(callback), std::move(progress)));
}

void WebRequestUtility::DownloadFileAsyncNative(const std::string& address, const std::string& targetPath,
                                                DoneCallback callback, ProgressCallback /*progress*/, int /*timeout*/) {
    NativeRegistry& reg = Natives();
    {
        std::lock_guard lock(reg.mutex);
        ++reg.running;
    }
    std::thread([address, targetPath, callback = std::move(callback)]() mutable {
        Error error;
        {
            engine::WebRequestLoopScope scope;
            DownloadOp op(DownloadOp::Kind::Native, address, targetPath, kNativeTimeout,
                          [&error](const Error& e) { error = e; }, {});
            while (!op.Step()) scope.loop().Poll(kNativeWaitMs);
        }
        if (Log::IsEnabled(LogMessageType::MSG_INFO))
            Log::Info("DownloadFileCompleted  " + (error ? *error : std::string()));
        engine::MainThreadDispatcher::Post([callback = std::move(callback), error] {
            if (callback) callback(error);
        });
        NativeRegistry& r = Natives();
        {
            std::lock_guard lock(r.mutex);
            --r.running;
        }
        r.cv.notify_all();
    }).detach();
}

bool WebRequestUtility::WaitForNativeDownloads(double seconds) {
    NativeRegistry& reg = Natives();
    std::unique_lock lock(reg.mutex);
    return reg.cv.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return reg.running == 0; });
}

void WebRequestUtility::Post(const std::string& address, const std::string& body, const std::string& contentType,
                             PostCallback callback) {
    StartOnMain(Drive(std::make_shared<PostOp>(address, body, contentType, std::move(callback))));
}

}  // namespace angler
