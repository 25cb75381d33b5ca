// DownloadManager, its agents and the partial-file writer (see DownloadManager.h).
#include "foundation/net/DownloadManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "engine/net/WebRequest.h"
#include "foundation/net/DownloadAgentHelper.h"
#include "foundation/log/Log.h"
#include "foundation/pool/ReferencePool.h"
#include "foundation/util/AtomicFile.h"

namespace angler {
namespace {

namespace fs = std::filesystem;

// One counter for the whole process, so ids differ between managers too, until ResetSerial starts
// them again at 1.
std::atomic<int> g_serial{0};

// Reads errno, so it has to be called straight after the failing system call, before another call
// can overwrite it.
std::string Errno(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// One decimal number at the front of `text`, taken off it; none when it does not fit.
std::optional<int64_t> TakeNumber(std::string_view& text) {
    // from_chars skips no blanks, takes no plus sign and reports a number beyond int64_t as an
    // error. On a refusal the text is left as it was.
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data() || value < 0) return std::nullopt;
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return value;
}

// Takes one reply body into the partial file. OnResponse and OnData run on the network thread while
// the transfer runs; Finish runs on a worker once the request is done or aborted, when nothing else
// touches the writer any more. The main thread reads only the atomics until then.
class PartialWriter {
public:
    // A flush size of 0 or less becomes 1, which writes out every chunk that is not empty. A
    // negative one would turn into a huge size_t in OnData and hold the whole body in memory.
    PartialWriter(std::string path, int64_t startLength, int flushSize)
        : path_(std::move(path)), startLength_(startLength), flushSize_(std::max(flushSize, 1)) {}
    // Closes the file but does not write the buffer out, so Finish has to run first if the last
    // bytes are to be kept.
    ~PartialWriter() {
        if (fd_ >= 0) ::close(fd_);
    }

    bool OnResponse(const engine::WebResponseInfo& info) {
        status_ = info.statusCode;
        const std::string length = info.Header("content-length");
        if (!length.empty()) contentLength_ = std::atoll(length.c_str());
        // Returning true lets the request run to its end, so that Evaluate sees the real status.
        // The partial file is not even opened, and the discarded bytes are not counted in
        // received_.
        if (status_ >= 300) {
            discard_ = true;  // an error reply's body never reaches the file
            return true;
        }
        int flags = O_WRONLY | O_CREAT;
        if (status_ == 206) {
            const auto range = ParseContentRange(info.Header("content-range"));
            if (!range) {
                error_ = "the 206 reply has no valid Content-Range (\"" + info.Header("content-range") + "\")";
                return false;
            }
            // Appending is right only if the reply begins exactly where the file ends. With 1000
            // bytes held, "bytes 1000-4999/5000" is accepted, while a range from 0 would repeat
            // the first bytes and is refused before the file is opened.
            if (range->first != startLength_) {
                error_ = "the reply's Content-Range starts at " + std::to_string(range->first) +
                         ", the partial file holds " + std::to_string(startLength_) + " bytes";
                return false;
            }
            // Both ends of the range are included: 1000-4999 gives 4999 - 1000 + 1 = 4000 bytes.
            rangeBody_ = range->last - range->first + 1;
            expectedTotal_ = range->total;
            flags |= O_APPEND;
            base_.store(startLength_);
        } else {
            flags |= O_TRUNC;  // the whole file: start again from its first byte
            // A server that ignores the resume request sends the file from the start, so the
            // progress has to count from 0 and no longer from startLength_.
            base_.store(0);
        }
        std::error_code ec;
        // The result of creating the folders is not looked at: if they are missing, the open below
        // fails and supplies the error text.
        const fs::path parent = fs::path(path_).parent_path();
        if (!parent.empty()) fs::create_directories(parent, ec);
        fd_ = ::open(path_.c_str(), flags | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            error_ = Errno("cannot open", path_);
            return false;
        }
        // Reserves at most 4 MiB (1 << 22) ahead, however large the flush size is; the buffer
        // still grows beyond that when needed.
        buffer_.reserve(static_cast<size_t>(std::min(flushSize_, 1 << 22)));
        return true;
    }

    bool OnData(const uint8_t* data, size_t size) {
        if (discard_) return true;
        buffer_.insert(buffer_.end(), data, data + size);
        // Counts bytes as they arrive, not as they reach the disk, so progress and the timeout
        // follow the network and not the flushes.
        received_.fetch_add(static_cast<int64_t>(size));
        // With a flush size of 1024 and chunks of 500 bytes, the third chunk brings the buffer to
        // 1500 and all of it is written. What stays below the limit at the end is left to Finish,
        // which does not add to flushes_.
        if (buffer_.size() >= static_cast<size_t>(flushSize_)) {
            if (!WriteOut()) return false;
            flushes_.fetch_add(1);
        }
        return true;
    }

    // The rest of the buffer out and the file closed. Empty: fine.
    std::string Finish() {
        // The first error wins: a failure while receiving is not replaced by a later one from
        // writing or closing. Since fd_ is -1 afterwards, a second call touches no file and just
        // returns the stored error_.
        std::string err = error_;
        if (fd_ >= 0) {
            if (!WriteOut() && err.empty()) err = error_;
            if (::close(fd_) != 0 && err.empty()) err = Errno("cannot close", path_);
            fd_ = -1;
        }
        return err;
    }

    const std::string& error() const { return error_; }
    long status() const { return status_; }
    int64_t contentLength() const { return contentLength_; }
    int64_t rangeBody() const { return rangeBody_; }
    int64_t expectedTotal() const { return expectedTotal_; }
    int64_t base() const { return base_.load(); }
    int64_t received() const { return received_.load(); }
    int flushes() const { return flushes_.load(); }

private:
    // One write call may take only part of the buffer, so the loop goes on from done, and a call
    // interrupted by a signal is repeated. After a failure the buffer is emptied, so that Finish
    // does not append the same bytes again behind a partly written block.
    bool WriteOut() {
        size_t done = 0;
        while (done < buffer_.size()) {
            const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                error_ = Errno("cannot write", path_);
                buffer_.clear();
                return false;
            }
            done += static_cast<size_t>(n);
        }
        buffer_.clear();
        return true;
    }

    std::string path_;
    int64_t startLength_;
    int flushSize_;
    int fd_ = -1;
    std::vector<uint8_t> buffer_;
    std::string error_;
    long status_ = 0;
    bool discard_ = false;
    int64_t contentLength_ = -1;
    // The value -1 here and in the two neighbouring lengths means the reply did not say, and
    // Evaluate then skips that check.
    int64_t rangeBody_ = -1;
    int64_t expectedTotal_ = -1;
    // Stays -1 until a reply is accepted for writing, which is how currentLength knows that it
    // still has to use the length found on disk.
    std::atomic<int64_t> base_{-1};
    std::atomic<int64_t> received_{0};
    std::atomic<int> flushes_{0};
};

// The request's handler: the writer is shared with the closing job, which outlives the request.
class WriterLink final : public engine::DownloadHandler {
public:
    explicit WriterLink(std::shared_ptr<PartialWriter> writer) : writer_(std::move(writer)) {}
    bool OnResponse(const engine::WebResponseInfo& info) override {
        if (writer_->OnResponse(info)) return true;
        SetError(writer_->error());
        return false;
    }
    bool OnData(const uint8_t* data, size_t size) override {
        if (writer_->OnData(data, size)) return true;
        SetError(writer_->error());
        return false;
    }
    // File writes therefore happen on the network thread, and the counts that Step reads meanwhile
    // have to be atomics.
    bool TakesDataOnNetworkThread() const override { return true; }

private:
    std::shared_ptr<PartialWriter> writer_;
};

// What a closing worker hands back through the agent's future. The workers hold copies and the
// shared writer but never the agent, so it can drop a download while one is running.
struct Outcome {
    bool success = false;
    std::string message;
};

}  // namespace

std::optional<ContentRange> ParseContentRange(std::string_view text) {
    constexpr std::string_view kUnit = "bytes ";
    if (text.substr(0, kUnit.size()) != kUnit) return std::nullopt;
    text.remove_prefix(kUnit.size());
    ContentRange r;
    const auto first = TakeNumber(text);
    if (!first || text.empty() || text.front() != '-') return std::nullopt;
    text.remove_prefix(1);
    const auto last = TakeNumber(text);
    if (!last || *last < *first || text.empty() || text.front() != '/') return std::nullopt;
    text.remove_prefix(1);
    r.first = *first;
    r.last = *last;
    if (text == "*") return r;
    const auto total = TakeNumber(text);
    // The last position counts from 0, so a total of 5000 allows at most 4999. Text left after the
    // total also makes the header invalid.
    if (!total || !text.empty() || *total <= *last) return std::nullopt;
    r.total = *total;
    return r;
}

// Leaves nothing of one event for the next user of the record. Resetting userData destroys the
// held value, so a script's LuaRef is not kept alive by a record waiting in the pool.
void DownloadEventArgs::Clear() {
    serialId = 0;
    downloadPath.clear();
    downloadUri.clear();
    currentLength = 0;
    errorMessage.clear();
    userData.reset();
}

void DownloadEventArgs::CopyFrom(const DownloadEventArgs& other) {
    serialId = other.serialId;
    downloadPath = other.downloadPath;
    downloadUri = other.downloadUri;
    currentLength = other.currentLength;
    errorMessage = other.errorMessage;
    userData = other.userData;
}

void DownloadTask::Clear() {
    TaskBase::Clear();
    downloadPath.clear();
    downloadUri.clear();
    flushSize = 0;
    timeout = 0;
    // Means no length is expected; 0 would demand an empty file.
    expectedLength = -1;
}

// ---- DownloadCounter ----------------------------------------------------------------------------

DownloadCounter::DownloadCounter(float updateInterval, float recordInterval)
    : updateInterval_(updateInterval), recordInterval_(recordInterval) {}

void DownloadCounter::SetUpdateInterval(float seconds) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(seconds > 0)) throw std::invalid_argument("Update interval is invalid.");
    updateInterval_ = seconds;
    // The nodes collected so far were cut by the old interval, so measuring starts again and the
    // speed reads 0 until new data is recorded.
    Reset();
}

void DownloadCounter::SetRecordInterval(float seconds) {
    if (!(seconds > 0)) throw std::invalid_argument("Record interval is invalid.");
    recordInterval_ = seconds;
    Reset();
}

void DownloadCounter::Reset() {
    for (auto& node : nodes_) ReferencePool::Release(std::move(node));
    nodes_.Clear();
    currentSpeed_ = 0;
    accumulator_ = 0;
    timeLeft_ = 0;
}

// Bytes are grouped into nodes: while the newest one is younger than updateInterval_ they are
// added to it, otherwise a new node starts. This keeps the list short however often data arrives.
void DownloadCounter::RecordDeltaLength(int64_t delta) {
    if (delta <= 0) return;
    if (nodes_.Last() != nullptr && nodes_.Last()->Value()->elapseSeconds < updateInterval_) {
        nodes_.Last()->Value()->deltaLength += delta;
        return;
    }
    auto node = ReferencePool::Acquire<DownloadCounterNode>();
    node->deltaLength = delta;
    nodes_.AddLast(std::move(node));
}

void DownloadCounter::Update(float realElapseSeconds) {
    if (nodes_.Count() == 0) return;
    // The time measured so far is the divisor of the speed. It is capped at recordInterval_,
    // because older nodes are dropped and their bytes no longer count.
    accumulator_ = std::min(accumulator_ + realElapseSeconds, recordInterval_);
    timeLeft_ -= realElapseSeconds;
    for (auto& n : nodes_) n->elapseSeconds += realElapseSeconds;
    // The oldest node is at the front, so dropping can stop at the first one that is young enough.
    while (nodes_.First() != nullptr && nodes_.First()->Value()->elapseSeconds >= recordInterval_) {
        ReferencePool::Release(std::move(nodes_.First()->Value()));
        nodes_.RemoveFirst();
    }
    if (nodes_.Count() == 0) {
        Reset();
        return;
    }
    // The speed is recomputed about once per updateInterval_. With an interval of 1 and 500 bytes
    // recorded after a reset, Update(0.5) gives 500 / 0.5 = 1000 and leaves timeLeft_ at -0.5 + 1
    // = 0.5. Two further updates of 0.25 bring it to 0, and the speed becomes 500 / 1 = 500.
    if (timeLeft_ > 0) return;
    int64_t sum = 0;
    for (const auto& n : nodes_) sum += n->deltaLength;
    currentSpeed_ = accumulator_ > 0 ? static_cast<float>(static_cast<double>(sum) / accumulator_) : 0.0f;
    timeLeft_ += updateInterval_;
}

// ---- DownloadAgent ------------------------------------------------------------------------------

// The pool's agent: one transfer at a time, wrapping one helper. Start answers HasToWait while the
// manager is paused or the target's partial file of a removed download is still being closed.
class DownloadAgent final : public ITaskAgent<DownloadTask> {
public:
    // Whether a helper was given is noted now, because helper_ may stop answering later. Start
    // needs to tell an agent whose helper is gone from one that never had any.
    DownloadAgent(DownloadManager& manager, engine::Ref<engine::Component> helper)
        : manager_(manager), helper_(std::move(helper)), named_(static_cast<bool>(helper_)) {}
    // Shutdown may add to the manager's closing_, so an agent must not outlive its manager.
    ~DownloadAgent() override { Shutdown(); }

    std::shared_ptr<DownloadTask> Task() const override { return task_; }
    void Initialize() override {}
    void Update(float /*elapseSeconds*/, float realElapseSeconds) override { Step(realElapseSeconds); }
    // The pool lets go of the agent: the current download is dropped (its partial file closed on a
    // worker, which the manager waits for before a download of the same target starts).
    void Reset() override {
        const std::string partial = partial_;
        // Only a download with a writer or a closing job yields a valid future; an idle agent adds
        // nothing, so resetting twice does no harm.
        std::future<void> done = Cancel();
        if (done.valid()) manager_.closing_.emplace_back(partial, std::move(done));
    }
    void Shutdown() override { Reset(); }
    engine::Ref<engine::Component> Helper() const override { return helper_; }

    bool working() const { return task_ != nullptr; }
    bool leaving = false;  // named by a removal
    int64_t startLength() const { return startLength_; }
    // Starting from 1000 bytes, a 206 reply with 500 bytes received gives 1500. A 200 reply sets
    // the base to 0 and gives 500, so the value can fall during a transfer.
    int64_t currentLength() const {
        if (!writer_) return startLength_;
        const int64_t base = writer_->base();
        return (base < 0 ? startLength_ : base) + writer_->received();
    }

    StartTaskStatus Start(std::shared_ptr<DownloadTask> task) override {
        if (task == nullptr) throw std::invalid_argument("Task is invalid.");
        const std::string partial = DownloadManager::PartialPathOf(task->downloadPath);
        // Nothing of the agent has changed yet, so a task told to wait can be offered again.
        // Opening a partial file that a worker is still writing would mix two downloads. Pausing
        // holds back new starts only; Step does not look at it.
        if (manager_.paused_ || manager_.Closing(partial)) return StartTaskStatus::HasToWait;
        task_ = std::move(task);
        partial_ = partial;
        waitTime_ = 0;
        lastSeen_ = 0;
        try {
            std::error_code ec;
            const auto size = fs::file_size(partial_, ec);
            // A missing or unreadable partial file counts as length 0, which means a download from
            // the first byte.
            startLength_ = ec ? 0 : static_cast<int64_t>(size);
            // The start event goes out before the writer and the request exist. An exception from
            // its handler lands in the catch below and ends the download as a failure.
            manager_.OnAgentStart(*this);
            writer_ = std::make_shared<PartialWriter>(partial_, startLength_, task_->flushSize);
            // An agent made for a helper needs that helper alive; one made without sends itself.
            engine::Ref<DownloadAgentHelperBase> helper = helper_.As<DownloadAgentHelperBase>();
            // helper_ gives null both for a lost helper and for none at all; named_ tells them
            // apart, so a lost one is an error and does not fall back to sending directly.
            if (named_ && !helper) throw std::runtime_error("Download agent helper is invalid.");
            if (startLength_ > 0)
                Log::Warn("断点续传下载文件接口url  {0} ...startLength ==>{1}", task_->downloadUri, startLength_);
            auto link = std::make_unique<WriterLink>(writer_);
            request_ = helper ? helper->Download(task_->downloadUri, startLength_, std::move(link))
                              : WebRequestDownloadAgentHelper::Send(task_->downloadUri, startLength_, std::move(link));
        } catch (const std::exception& e) {
            // The failure is not raised here but by a later Step, once the closing job is ready.
            // That is why CanResume is the answer even when starting failed.
            Close(Outcome{false, e.what()}, false);
        }
        return StartTaskStatus::CanResume;
    }

    // Once a frame while working.
    void Step(float realElapseSeconds) {
        if (task_ == nullptr || task_->Done()) return;
        if (closing_.valid()) {
            // Only polls, so a slow disk does not hold up the main thread. The get that follows
            // leaves closing_ invalid, so the outcome is reported once.
            if (closing_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
            const Outcome outcome = closing_.get();
            Report(outcome);
            return;
        }
        if (!request_) return;
        const bool done = request_->isDone();  // before the count, so no byte of a finished reply is missed
        const int64_t received = writer_->received();
        if (received > lastSeen_) {
            const int64_t delta = received - lastSeen_;
            lastSeen_ = received;
            waitTime_ = 0;
            manager_.OnAgentUpdate(*this, delta);
        }
        if (done) {
            Evaluate();
            return;
        }
        waitTime_ += realElapseSeconds;
        // Measures silence, not total time, since each arrival of data resets it. With a timeout
        // of 30, a transfer that delivers something every 20 seconds goes on for as long as it
        // needs.
        if (waitTime_ >= task_->timeout) {
            request_->Abort();
            Close(Outcome{false, "Timeout"}, false);  // the partial file stays for a later resume
        }
    }

    // Drops the current download without events; the partial file is closed on a worker and kept.
    std::future<void> Cancel() {
        std::future<void> done;
        if (request_) request_->Abort();
        if (auto helper = helper_.As<DownloadAgentHelperBase>()) helper->Reset();
        // A closing job already under way, even one moving the file to its target, is not
        // interrupted; only its outcome is dropped. Otherwise the writer still has to be finished.
        // Both happen on a worker, and the caller must keep the future, because destroying it
        // waits for the job.
        if (closing_.valid()) {
            done = std::async(std::launch::async, [f = std::move(closing_)]() mutable { f.wait(); });
        } else if (writer_) {
            done = std::async(std::launch::async, [w = writer_] { w->Finish(); });
        }
        Forget();
        return done;
    }

private:
    void Evaluate() {
        const auto result = request_->result();
        const long status = request_->responseCode();
        if (result != engine::WebRequest::Result::Success) {
            std::string message = request_->error();
            // When the writer refused the data, its own text names the cause, such as a full disk
            // or a wrong Content-Range, and is preferred to the request's.
            if (result == engine::WebRequest::Result::DataProcessingError && !writer_->error().empty())
                message = writer_->error();
            // 416: the partial file cannot be resumed; drop it so the next attempt starts afresh.
            Close(Outcome{false, message}, status == 416);
            return;
        }
        if (status != 200 && status != 206) {
            Close(Outcome{false, "unexpected reply status " + std::to_string(status)}, false);
            return;
        }
        // Body and file are checked separately. Resuming at 1000 with "bytes 1000-4999/5000", the
        // body must have 4000 bytes and the file 1000 + 4000 = 5000. The caller's expected length
        // comes last, and the first mismatch supplies the message.
        const int64_t body = writer_->received();
        const int64_t final = currentLength();
        std::string wrong;
        if (writer_->contentLength() >= 0 && body != writer_->contentLength())
            wrong = "the body has " + std::to_string(body) + " bytes, its Content-Length says " +
                    std::to_string(writer_->contentLength());
        else if (writer_->rangeBody() >= 0 && body != writer_->rangeBody())
            wrong = "the body has " + std::to_string(body) + " bytes, its Content-Range names " +
                    std::to_string(writer_->rangeBody());
        else if (writer_->expectedTotal() >= 0 && final != writer_->expectedTotal())
            wrong = "the file has " + std::to_string(final) + " bytes, its Content-Range says " +
                    std::to_string(writer_->expectedTotal());
        else if (task_->expectedLength >= 0 && final != task_->expectedLength)
            wrong = "the file has " + std::to_string(final) + " bytes, " + std::to_string(task_->expectedLength) +
                    " were expected";
        if (!wrong.empty()) {
            Close(Outcome{false, wrong}, true);  // no resume could mend a file of the wrong length
            return;
        }
        auto writer = writer_;
        const std::string partial = partial_, target = task_->downloadPath;
        // The buffer's rest has to be written and the file closed before the commit, or the target
        // could lack its last bytes. A value returned by Commit is its error text. The writer
        // stays with the agent, as Report still needs its counts.
        closing_ = std::async(std::launch::async, [writer, partial, target] {
            std::string err = writer->Finish();
            if (!err.empty()) return Outcome{false, err};
            auto commit = AtomicFile::Commit(partial, target, AtomicFile::OnFailure::KeepSource);
            if (commit) return Outcome{false, *commit};
            return Outcome{true, {}};
        });
        request_.reset();
    }

    // Ends the transfer: the writer is closed (and the partial file removed when asked) on a worker,
    // and the outcome reported at a later step.
    void Close(Outcome outcome, bool removePartial) {
        // The job gets its own copies and shares the writer, so the request can be released at
        // once. The writer is null when starting failed before it was made.
        auto writer = writer_;
        const std::string partial = partial_;
        closing_ = std::async(std::launch::async, [writer, partial, outcome, removePartial] {
            if (writer) writer->Finish();
            if (removePartial) {
                std::error_code ec;
                fs::remove(partial, ec);
            }
            return outcome;
        });
        request_.reset();
    }

    // The task stays the agent's, done, until the pool collects it.
    void Report(const Outcome& outcome) {
        std::shared_ptr<DownloadTask> task = task_;
        // The flush count and the final length come from the writer, so both are read before it is
        // reset below. The worker has finished by now, so they no longer change.
        if (writer_) manager_.flushCount_ += writer_->flushes();
        if (outcome.success)
            manager_.OnAgentSuccess(*this, currentLength());
        else
            manager_.OnAgentFailure(*this, outcome.message);
        task->SetDone(true);
        // Tells the manager's Update to run the pool once more in this frame.
        manager_.ended_ = true;
        request_.reset();
        writer_.reset();
        startLength_ = 0;
        lastSeen_ = 0;
        waitTime_ = 0;
    }

    // Does not touch closing_: Cancel, its caller, has already moved a running job out of it.
    void Forget() {
        request_.reset();
        writer_.reset();
        task_ = nullptr;
        startLength_ = 0;
        lastSeen_ = 0;
        waitTime_ = 0;
    }

    DownloadManager& manager_;
    engine::Ref<engine::Component> helper_;
    const bool named_;  // made for a helper object (DownloadComponent), which must stay alive
    std::shared_ptr<DownloadTask> task_;
    std::shared_ptr<engine::WebRequest> request_;
    std::shared_ptr<PartialWriter> writer_;
    std::future<Outcome> closing_;
    std::string partial_;
    int64_t startLength_ = 0;
    int64_t lastSeen_ = 0;
    float waitTime_ = 0;
};

// ---- DownloadManager ----------------------------------------------------------------------------

DownloadManager::DownloadManager() = default;

// Agents add to closing_ when they are reset, so they are shut down while the manager's members
// still exist.
DownloadManager::~DownloadManager() { Shutdown(); }

void DownloadManager::ResetSerial() { g_serial.store(0); }

int DownloadManager::totalAgentCount() const { return pool_.TotalAgentCount(); }
int DownloadManager::freeAgentCount() const { return pool_.FreeAgentCount(); }
int DownloadManager::workingAgentCount() const { return pool_.WorkingAgentCount(); }
int DownloadManager::waitingTaskCount() const { return pool_.WaitingTaskCount(); }

void DownloadManager::AddDownloadAgent(engine::Ref<engine::Component> helper) {
    auto agent = std::make_shared<DownloadAgent>(*this, std::move(helper));
    pool_.AddAgent(agent);
    agents_.push_back(std::move(agent));
}

// An empty helper means any agent that has one; agents made without a helper are never chosen.
// Those already leaving are skipped, so calling twice removes two agents.
bool DownloadManager::RemoveDownloadAgent(const engine::Ref<engine::Component>& helper) {
    auto named = [&](const std::shared_ptr<DownloadAgent>& a) {
        return !a->leaving && a->Helper() && (helper ? a->Helper() == helper : true);
    };
    // A free agent is preferred, since it can go at once; only when none is free is a working one
    // marked.
    auto it = std::find_if(agents_.begin(), agents_.end(), [&](const auto& a) { return named(a) && !a->working(); });
    if (it == agents_.end()) it = std::find_if(agents_.begin(), agents_.end(), named);
    if (it == agents_.end()) return false;
    std::shared_ptr<DownloadAgent> agent = *it;
    agent->leaving = true;
    pool_.RemoveAgent(agent);  // a free one leaves the pool now, a working one once its download ends
    // A working agent stays in the list so that Shutdown can still reach it; Update erases it once
    // its download has ended.
    if (!agent->working()) agents_.erase(it);
    return true;
}

bool DownloadManager::HasDownloadAgent(const engine::Ref<engine::Component>& helper) const {
    // An agent that is leaving but still working counts too, as it still uses the helper.
    return helper && std::any_of(agents_.begin(), agents_.end(), [&](const auto& a) { return a->Helper() == helper; });
}

int DownloadManager::AddDownload(const std::string& downloadPath, const std::string& downloadUri, std::string tag,
                                 int priority, std::any userData, int64_t expectedLength) {
    // All checks come before a task is taken or an id is used up, so a refused call leaves nothing
    // behind.
    if (downloadPath.empty()) throw std::invalid_argument("Download path is invalid.");
    if (downloadUri.empty()) throw std::invalid_argument("Download uri is invalid.");
    if (pool_.TotalAgentCount() == 0) throw std::invalid_argument("You must add download agent first.");
    auto task = ReferencePool::Acquire<DownloadTask>();
    const int id = ++g_serial;
    task->Initialize(id, std::move(tag), priority, std::move(userData));
    task->downloadPath = downloadPath;
    task->downloadUri = downloadUri;
    // The flush size and timeout are copied into the task, so changing them later affects only
    // downloads added afterwards.
    task->flushSize = flushSize_;
    task->timeout = timeout_;
    task->expectedLength = expectedLength;
    pool_.AddTask(std::move(task));
    return id;
}

bool DownloadManager::RemoveDownload(int serialId) {
    // An ended download is the pool's to collect, no longer the caller's to remove.
    const TaskInfo info = pool_.GetTaskInfo(serialId);
    if (!info.IsValid() || info.Status() == TaskStatus::Done) return false;
    return pool_.RemoveTask(serialId);
}

int DownloadManager::RemoveDownloads(const std::string& tag) {
    int n = 0;
    // RemoveDownload refuses downloads that have already ended, so the count covers only those
    // really dropped and can be smaller than the number of records.
    for (const TaskInfo& info : pool_.GetTaskInfos(tag)) n += RemoveDownload(info.SerialId()) ? 1 : 0;
    return n;
}

int DownloadManager::RemoveAllDownloads() {
    int n = 0;
    for (const TaskInfo& info : pool_.GetAllTaskInfos()) n += RemoveDownload(info.SerialId()) ? 1 : 0;
    return n;
}

bool DownloadManager::Closing(const std::string& partial) const {
    return std::any_of(closing_.begin(), closing_.end(), [&](const auto& c) { return c.first == partial; });
}

void DownloadManager::Update(float elapseSeconds, float realElapseSeconds) {
    // Runs before the pool, so a download waiting for its partial file can start in this same
    // call. Only finished jobs are erased, because destroying the future of a running std::async
    // job would block the main thread.
    std::erase_if(closing_, [](auto& c) {
        return !c.second.valid() || c.second.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    ended_ = false;
    pool_.Update(elapseSeconds, realElapseSeconds);
    // The pool collects a download that ended during a step at its next step: take them now, on no
    // further time, so their agents take waiting downloads in this frame.
    while (ended_) {
        // Cleared before the step so that a download ending within it causes another turn. The
        // zero times keep this extra step from adding to any agent's timeout.
        ended_ = false;
        pool_.Update(0, 0);
    }
    // Has to follow the pool's steps, because an agent gives up its task only there.
    std::erase_if(agents_, [](const auto& a) { return a->leaving && !a->working(); });
    counter_.Update(realElapseSeconds);
}

// The agents are reset first, since that may add closing jobs; only then are the jobs waited for.
// This blocks until the partial files are closed, after which no worker of this manager is
// running.
void DownloadManager::Shutdown() {
    pool_.Shutdown();  // every download dropped, the agents shut down
    for (auto& agent : agents_) agent->Shutdown();  // the ones still leaving
    agents_.clear();
    for (auto& c : closing_)
        if (c.second.valid()) c.second.wait();
    closing_.clear();
    ended_ = false;
    counter_.Reset();
}

// Each event's record comes from the reference pool and goes back once the handler has returned
// (also when it throws).
template <class E>
void DownloadManager::Raise(const std::function<void(const E&)>& handler, const DownloadTask& task, int64_t length,
                            const std::string& message) {
    // Without a handler no record is taken from the pool.
    if (!handler) return;
    std::shared_ptr<E> e = E::Create(task.SerialId(), task.downloadPath, task.downloadUri, length, task.UserData(), message);
    struct Back {
        // Refers to the pointer above, so the destructor gives back that very record, also while
        // an exception passes through. A handler must therefore not keep the reference it gets;
        // CopyFrom can carry the fields over to another record.
        std::shared_ptr<E>& e;
        ~Back() { ReferencePool::Release(std::move(e)); }
    } back{e};
    handler(*e);
}

void DownloadManager::OnAgentStart(DownloadAgent& agent) { Raise(DownloadStart, *agent.Task(), agent.startLength()); }

void DownloadManager::OnAgentUpdate(DownloadAgent& agent, int64_t delta) {
    // The speed counter gets only the newly arrived bytes, while the event carries the whole
    // length so far, including what a resume started with.
    counter_.RecordDeltaLength(delta);
    Raise(DownloadUpdate, *agent.Task(), agent.currentLength());
}

void DownloadManager::OnAgentSuccess(DownloadAgent& agent, int64_t length) {
    Raise(DownloadSuccess, *agent.Task(), length);
}

// Reports length 0 whatever was received.
void DownloadManager::OnAgentFailure(DownloadAgent& agent, const std::string& message) {
    Raise(DownloadFailure, *agent.Task(), 0, message);
}

}  // namespace angler
