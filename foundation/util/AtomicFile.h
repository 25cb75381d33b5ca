// AtomicFile: the one durable way to replace a file above the engine. The new bytes go to a
// temporary file in the target's folder (same file system, so the rename is atomic), are flushed to
// disk, renamed over the target, and the folder is flushed so the rename itself survives a power
// cut (a commit on the main thread may ask for the rename alone). A reader therefore sees the old
// file or the new one whole, never a torn one.
//
// Forms: Write (a whole buffer), Stream (open a temporary file, append as bytes arrive, then commit
// or abandon) and Commit (put a finished file that another writer made, such as a download handler,
// in place of the target). They share one set of steps.
//
// Errors are an optional text (none: success) naming the step, the path and errno's meaning. On any
// failure the target is untouched and the temporary file is gone (Commit may keep its source when
// asked, for resumable downloads). A failed folder flush after the rename is not reported: the
// target has already been replaced by then.
//
// Deferred commits: Flush::Deferred renames at once and records the target; MakeCommittedDurable
// later makes every recorded target durable in one go (one file-system flush per file system). A
// writer of a record that names such files (an installed-files list) runs that barrier first, so
// the record never names a file a power cut could still take away, and no commit waits on a flush.
//
// Thread rule: the free forms may run on any thread; a Stream belongs to one thread at a time. The
// flushes of Background commits run on one background thread of this file's own, CommitInBackground
// on a few others; MakeCommittedDurable runs on its caller's thread (a worker).
// Two writers of one target at once must pick different temporary names (UniqueTempPath).
// Does not: lock against other processes or keep the old file's permissions and owner. The engine
// cannot use it (it sits below the foundation): engine/core/PlayerPrefs keeps a writer of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace angler {

class AtomicFile {
public:
    using Error = std::optional<std::string>;

    // Whether missing folders above the target are made first.
    enum class Folders { Create, MustExist };
    // What Commit does with its source file when it fails.
    enum class OnFailure { RemoveSource, KeepSource };
    // Whether a commit flushes the bytes and the folder to disk around the rename. RenameOnly and
    // Background are for commits on the main thread (a flush can stall a frame for long on a busy
    // disk): the rename is still atomic. RenameOnly flushes nothing, so a power cut soon after may
    // lose the new bytes. Background renames at once and leaves the flush of the target and of its
    // folder to a thread of its own; with a source its writer already flushed to disk (such as
    // engine::DownloadHandlerFile with flushToDisk), a power cut can then at worst undo the rename
    // before that folder flush, never leave a torn target. Deferred renames at once and leaves the
    // flushes to the next MakeCommittedDurable (see above).
    enum class Flush { ToDisk, RenameOnly, Background, Deferred };

    // "<target>.tmp": the temporary name of single writers. A file left by a killed writer is simply
    // replaced by its next run.
    static std::string TempPathOf(const std::string& target);
    // A name no other writer in this process or another uses at the same time.
    static std::string UniqueTempPath(const std::string& target);

    static Error Write(const std::string& path, std::span<const uint8_t> bytes, Folders folders = Folders::Create);
    static Error Write(const std::string& path, std::string_view text, Folders folders = Folders::Create);

    // Flushes `source` (already complete and closed by its writer), renames it over `target` and
    // flushes the folder. Both must lie in one folder (or at least on one file system).
    static Error Commit(const std::string& source, const std::string& target,
                        OnFailure onFailure = OnFailure::RemoveSource, Flush flush = Flush::ToDisk);

    // Until the flushes that Background commits left and the background commits are done (false: `bound` passed first). For
    // shut-downs and tests; the process's end finishes them too.
    static bool WaitForBackgroundFlushes(std::chrono::milliseconds bound);

    // Makes every target that Deferred commits put in place since the last call durable: one syncfs
    // per file system they lie on. Blocks; for workers. On failure the targets stay recorded (the
    // next call tries them again) and the reason names the folder.
    static Error MakeCommittedDurable();
    // Deferred targets not yet made durable.
    static size_t CommittedNotDurable();
    // Tests: called with the targets each successful MakeCommittedDurable covered (empty: none).
    static void SetDurableObserverForTests(std::function<void(const std::vector<std::string>&)> observer);

    // A Commit with every flush (Flush::ToDisk) run on one of a few background threads, for owners
    // on the main thread that can wait a frame or more: they poll done(), then read error().
    class PendingCommit {
    public:
        bool done() const { return done_.load(std::memory_order_acquire); }
        const Error& error() const { return error_; }  // only once done()

    private:
        friend class AtomicFile;
        std::atomic<bool> done_{false};
        Error error_;
    };
    static std::shared_ptr<const PendingCommit> CommitInBackground(std::string source, std::string target,
                                                                   OnFailure onFailure = OnFailure::RemoveSource);

    // Streamed form. A Stream that is dropped open abandons its temporary file.
    class Stream {
    public:
        Stream() = default;
        ~Stream() { Abandon(); }
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;

        // Creates (truncates) the temporary file; `temp` empty: TempPathOf(target).
        Error Open(const std::string& target, Folders folders = Folders::Create, std::string temp = {});
        // After a failed Append the stream is abandoned.
        Error Append(std::span<const uint8_t> bytes);
        // Flush, close, rename over the target, flush the folder. The stream is closed either way.
        Error Commit(Flush flush = Flush::ToDisk);
        // Closes and removes the temporary file; the target stays as it was.
        void Abandon();

        bool isOpen() const { return fd_ >= 0; }
        const std::string& tempPath() const { return temp_; }
        const std::string& target() const { return target_; }

    private:
        int fd_ = -1;
        std::string target_;
        std::string temp_;
    };
};

}  // namespace angler
