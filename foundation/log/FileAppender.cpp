// FileAppender: queue under the shared lock, drains on the log workers, one append per batch.
#include "foundation/log/FileAppender.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <system_error>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/core/Debug.h"
#include "foundation/log/Log.h"
#include "foundation/log/LogWorkers.h"
#include "foundation/log/SpinLock.h"
#include "foundation/util/StringUtils.h"

namespace angler {

namespace fs = std::filesystem;

namespace {
struct Registry {
    std::mutex mapMutex;
    std::unordered_map<std::string, std::shared_ptr<FileAppender>> map;
    // s_lockLogFileInfoQueue: every file appender's queue and drain mark. Held only for a push or a
    // swap, so a spin lock serves many writers better than a sleeping mutex.
    logdetail::SpinLock queueLock;
};

Registry& R() {
    static Registry* r = new Registry();  // lives past the log workers at process exit
    return *r;
}

// A batch that cannot reach its file is reported outside that file: "FatalError.txt" and the
// engine console (the writer runs off the main thread, so this never comes back as an engine
// log message into the same file).
void ReportWriteError(const std::string& path, const std::string& message) {
    std::string text = "Write File Error: " + message + " (" + path + ")";
    Log::WriteFatalError(text + "\n");
    engine::Debug::LogError(text);
}

// Step 1 of a batch: a file that is missing is created empty (its folder made again when the log
// folder was removed under us). A failure here ends the batch with the error.
void CreateIfMissing(const std::string& path) {
    std::error_code ec;
    fs::path p(path);
    if (fs::exists(p, ec)) return;
    logdetail::ObserveWrite(path);
    if (p.has_parent_path() && !fs::exists(p.parent_path(), ec)) fs::create_directories(p.parent_path(), ec);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot create log file " + path);
    ::close(fd);
}

// Steps 2 to 4: one append of the whole batch. A failure is reported and ends the batch normally.
FileAppender::BatchResult AppendToFile(const std::string& path, const std::string& text) {
    logdetail::ObserveWrite(path);
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::string error = std::strerror(errno);
        ReportWriteError(path, error);
        return {false, error};
    }
    const char* data = text.data();
    size_t left = text.size();
    FileAppender::BatchResult result{true, {}};
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            result = {false, std::strerror(errno)};
            ReportWriteError(path, result.error);
            break;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    if (::close(fd) != 0 && result.written) {
        result = {false, std::strerror(errno)};
        ReportWriteError(path, result.error);
    }
    return result;
}

// Runs f on a log worker and hands back its future; on a log worker already (the drain), at once,
// since waiting there for another worker could leave no worker to run it.
template <class F>
auto OnLogWorker(F f) -> std::shared_future<decltype(f())> {
    using R = decltype(f());
    auto task = std::make_shared<std::packaged_task<R()>>(std::move(f));
    auto future = task->get_future().share();
    if (logdetail::OnWorkerThread()) {
        (*task)();
    } else {
        logdetail::Post([task] { (*task)(); });
    }
    return future;
}
}  // namespace

// Excluded from the facade's fan-out and at MSG_NOTICE until told otherwise.
FileAppender::FileAppender(Key, std::string path)
    : LogAppenderBase(true, LogMessageType::MSG_NOTICE), fileName_(std::move(path)) {}

std::shared_ptr<FileAppender> FileAppender::GetAppender(std::string_view path) {
    Registry& r = R();
    std::lock_guard lock(r.mapMutex);
    auto it = r.map.find(std::string(path));
    return it == r.map.end() ? nullptr : it->second;
}

std::shared_ptr<FileAppender> FileAppender::CreateAppender(std::string_view pathView) {
    std::string path(pathView);
    std::shared_ptr<FileAppender> appender;
    {
        Registry& r = R();
        std::lock_guard lock(r.mapMutex);
        auto it = r.map.find(path);
        if (it != r.map.end()) return it->second;
        appender = std::make_shared<FileAppender>(Key{}, path);
        r.map.emplace(path, appender);
    }
    fs::path p(path);
    if (!p.has_parent_path() || p.parent_path().empty()) return nullptr;
    try {
        fs::create_directories(p.parent_path());
        if (fs::exists(p)) return appender;
        logdetail::ObserveWrite(path);
        std::ofstream create(p, std::ios::binary | std::ios::app);
        if (!create) throw fs::filesystem_error("cannot create file", p, std::make_error_code(std::errc::io_error));
        return appender;
    } catch (const std::exception& e) {
        Log::Error(DescribeException(e));
        return nullptr;
    }
}

void FileAppender::SetLevel(LogMessageType level) {
    if (level == LogMessageType::MSG_NONE) level = LogMessageType::MSG_DOS_PROMPT;
    LogAppenderBase::SetLevel(level);
}

void FileAppender::Write(LogMessageType level, std::string_view format, std::span<const FormatArg> args) {
    if (level > LogMessageType::MSG_FATALERROR || level < Level()) return;
    std::unique_ptr<LogInfo> info;
    {
        std::lock_guard lock(R().queueLock);
        if (!freeEntries_.empty()) {
            info = std::move(freeEntries_.back());
            freeEntries_.pop_back();
        }
    }
    if (info) {
        info->Assign(level, format, args, DateTime::Now());
    } else {
        info = std::make_unique<LogInfo>(level, format, args);
    }
    bool drain = false;
    {
        std::lock_guard lock(R().queueLock);
        logFileInfoQueue_.push_back(std::move(info));
        if (!isLockFile_) {
            isLockFile_ = true;
            drain = true;
        }
    }
    if (drain) {
        // The registry keeps every appender alive for the process, so `this` outlives the drain.
        logdetail::Post([this] { Drain(); });
    }
}

void FileAppender::Drain() {
    // Whatever ends this drain (even an allocation failure), the mark must not stay set, or the
    // file would fall silent while its queue grows.
    struct MarkGuard {
        FileAppender* self;
        bool cleared = false;
        ~MarkGuard() {
            if (!cleared) {
                std::lock_guard lock(R().queueLock);
                self->isLockFile_ = false;
            }
        }
    } guard{this};

    auto batch = std::make_shared<Batch>();
    while (true) {
        {
            std::lock_guard lock(R().queueLock);
            if (logFileInfoQueue_.empty()) {
                isLockFile_ = false;
                guard.cleared = true;
                return;
            }
            // O(1) under the lock: writers are held up only for the swap.
            batch->swap(logFileInfoQueue_);
        }
        // This drain runs on a log worker, so the writer runs right here and the wait is over at once.
        auto written = Log::ServerType() == 1 ? WriteEncodingLogsAsyncToBytes(fileName_, batch)
                                              : WriteLogsAsyncToBytes(fileName_, batch);
        try {
            if (written.get().written) {
                linesWritten_.fetch_add(batch->size());
            } else {
                failedBatches_.fetch_add(1);
            }
        } catch (const std::exception& e) {
            // The batch ended with its error: lost, and reported as the background work's failure.
            failedBatches_.fetch_add(1);
            std::string text = std::string("Write File Error: ") + e.what();
            Log::WriteFatalError(text + "\n");
            engine::Debug::LogException(text);
        }
        {
            std::lock_guard lock(R().queueLock);
            if (freeEntries_.empty() && batch->size() <= kFreeEntries) freeEntries_.swap(*batch);
        }
        batch->clear();
        // Linger briefly before letting go of the mark: lines of a burst then join this drain
        // instead of each waking a worker (a system call on the writer's side).
        for (int wait = 0; wait < 3; ++wait) {
            {
                std::lock_guard lock(R().queueLock);
                if (!logFileInfoQueue_.empty()) break;
                if (wait == 2) {
                    isLockFile_ = false;
                    guard.cleared = true;
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // More arrived: the next batch goes to the back of the workers' queue, so one busy file
        // cannot keep a worker from the other appenders. The mark stays set for it.
        guard.cleared = true;
        logdetail::Post([this] { Drain(); });
        return;
    }
}

std::shared_future<FileAppender::BatchResult> FileAppender::WriteLogsAsyncToBytes(std::string path,
                                                                                   std::shared_ptr<Batch> entries) {
    return OnLogWorker([path = std::move(path), entries = std::move(entries)] {
        CreateIfMissing(path);
        std::string text;
        if (entries) {
            text.reserve(entries->size() * 64);
            for (auto& e : *entries) {
                // Each entry on its own: a bad format falls back to its raw text, never to the batch.
                e->AppendOutFormatStrOrRaw(text);
                text += '\n';
            }
        }
        return AppendToFile(path, text);
    });
}

std::shared_future<FileAppender::BatchResult> FileAppender::WriteEncodingLogsAsyncToBytes(
    std::string path, std::shared_ptr<Batch> entries) {
    return OnLogWorker([path = std::move(path), entries = std::move(entries)] {
        CreateIfMissing(path);
        std::string text;
        if (entries) {
            text.reserve(entries->size() * 96);
            for (auto& e : *entries) {
                text += Vmx::StringUtils::StringToBase64(e->ToString());
                text += '\n';
            }
        }
        return AppendToFile(path, text);
    });
}

std::optional<std::vector<std::string>> FileAppender::ReadBytesToStringLogs(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        Log::Error("读取的文件路径不存在...");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) throw fs::filesystem_error("cannot open log file", fs::path(path), std::make_error_code(std::errc::io_error));
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string decoded = Vmx::StringUtils::Base64ToString(line);
        lines.push_back(decoded.empty() ? std::move(line) : std::move(decoded));
    }
    return lines;
}

std::shared_future<void> FileAppender::WriteLogsAsync(std::string path, std::vector<std::string> lines,
                                                      bool isCreateFile) {
    return OnLogWorker([path = std::move(path), lines = std::move(lines), isCreateFile] {
        std::error_code ec;
        if (!fs::exists(path, ec) && !isCreateFile) {
            Log::Error("写入的的文件路径不存在...");
            return;
        }
        std::string target = path + ".txt";
        logdetail::ObserveWrite(target);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (!out) {
            throw fs::filesystem_error("cannot write decoded log", fs::path(target),
                                       std::make_error_code(std::errc::io_error));
        }
        for (const auto& l : lines) out << l << '\n';
        out.close();
        if (!out) {
            throw fs::filesystem_error("cannot write decoded log", fs::path(target),
                                       std::make_error_code(std::errc::io_error));
        }
        Log::Info("解密完成!!!");
    });
}

void FileAppender::SetWriteObserver(std::function<void(const std::string& path)> observer) {
    logdetail::SetWriteObserver(std::move(observer));
}

void FileAppender::FlushAll() {
    // A log worker waiting for the workers would wait for itself.
    if (logdetail::OnWorkerThread()) return;
    logdetail::WaitIdle();
}

}  // namespace angler
