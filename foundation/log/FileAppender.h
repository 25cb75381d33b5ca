// FileAppender: one appender per log file, registered by exact path for the life of the process.
// Write only queues the entry under the lock shared by all file appenders; the queue is drained in
// the background, one batch at a time per appender, each batch one open/append/close of the file.
// Lines are the entry's text (plain) or, with server type 1, the Base64 of "[time] text".
// Also: the decoder that turns a Base64-mode log file into "<path>.txt".
// Faults of one entry (a format that does not fit its arguments) never cost the rest of the batch;
// a missing folder is made again; the file's own write errors go to "FatalError.txt".
// Any thread may write; the file work runs on the log workers, never on the caller's thread. The
// one exception is CreateAppender, whose answer depends on making the folder and the empty file:
// it does that on the caller's thread, once per path (start-up, a script configuring a file).
// Does not: rotate or cut files, or feed its own write errors back into a log file.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/log/ILogAppender.h"
#include "foundation/log/LogInfo.h"

namespace angler {

class FileAppender : public LogAppenderBase {
    struct Key {};

public:
    // The registered appender of that exact path, or null.
    static std::shared_ptr<FileAppender> GetAppender(std::string_view path);
    // The registered appender, or a new one (registered at once, whatever follows); null when the
    // path has no parent folder or the folder/file cannot be made (then logged at MSG_ERROR).
    static std::shared_ptr<FileAppender> CreateAppender(std::string_view path);

    // Asynchronous batch writers: plain lines (the entries' text) or Base64 lines (of each entry's
    // "[time] text"), appended to the file in one open/append/close on a log worker, never on the
    // caller's thread (a call made on a log worker, as the drain's, runs there at once). The future
    // ends when the batch is written or has failed:
    //   - a file that is missing is created empty first; when that fails, the future ends with
    //     that error (thrown by get()) and the batch is lost;
    //   - a failed open, write or close of the existing file ends normally with written = false and
    //     the reason, already reported as "Write File Error: ..." (engine error, "FatalError.txt").
    // The batch is shared so that its caller can reuse the entries once the future is ready.
    using Batch = std::vector<std::unique_ptr<LogInfo>>;
    struct BatchResult {
        bool written = false;
        std::string error;  // why not, when not written
    };
    static std::shared_future<BatchResult> WriteLogsAsyncToBytes(std::string path, std::shared_ptr<Batch> entries);
    static std::shared_future<BatchResult> WriteEncodingLogsAsyncToBytes(std::string path,
                                                                         std::shared_ptr<Batch> entries);
    // Decoded lines of a log file (Base64 lines decoded, other lines as they are); none when the
    // file does not exist (logged). Runs on the caller's thread (the decoder's background task).
    static std::optional<std::vector<std::string>> ReadBytesToStringLogs(const std::string& path);
    // Writes the lines into "<path>.txt" (created or replaced) on a log worker and logs "解密完成!!!"
    // when done; with the file at path missing and isCreateFile clear, logs "写入的的文件路径不存在..."
    // instead. The future ends with the error of a copy that cannot be written.
    static std::shared_future<void> WriteLogsAsync(std::string path, std::vector<std::string> lines,
                                                   bool isCreateFile);

    // Waits until every appender has written what was queued before the call.
    static void FlushAll();
    // Called on the writing thread before each creation, append or rewrite of a log file, with the
    // file's path; null removes it (tests: which thread writes, and which files).
    static void SetWriteObserver(std::function<void(const std::string& path)> observer);

    void Write(LogMessageType level, std::string_view format, std::span<const FormatArg> args) override;
    uint32_t AcceptedLevels() const override {
        return logdetail::LevelsFrom(Level(), LogMessageType::MSG_FATALERROR);
    }
    // MSG_NONE is stored as MSG_DOS_PROMPT (so nothing passes the level test).
    void SetLevel(LogMessageType level) override;

    const std::string& FileName() const { return fileName_; }
    // Lines written and batches that failed (tests, diagnostics).
    uint64_t LinesWritten() const { return linesWritten_.load(); }
    uint64_t FailedBatches() const { return failedBatches_.load(); }

    FileAppender(Key, std::string path);  // through CreateAppender only

private:
    void Drain();

    std::string fileName_;
    // Guarded by the lock shared by all file appenders.
    // Entries are made outside the lock; under it only a pointer is pushed (or the queue swapped).
    Batch logFileInfoQueue_;
    // Written entries kept for reuse (up to kFreeEntries), so a steady stream of lines does not
    // allocate on the caller's thread and free on the writer's (cross-thread allocator traffic).
    Batch freeEntries_;
    static constexpr size_t kFreeEntries = 4096;
    bool isLockFile_ = false;
    std::atomic<uint64_t> linesWritten_{0};
    std::atomic<uint64_t> failedBatches_{0};
};

}  // namespace angler
