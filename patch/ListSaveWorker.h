// ListSaveWorker: writes the patch system's state files (the local resource list, the cache record)
// on one worker thread, so their compression and disk flushes never take a frame. The caller copies
// what it saves on the main thread (a snapshot: the list's text or bytes) and hands over a step that
// finishes the file's bytes (compression, envelope) and runs on the worker; the worker writes them
// with AtomicFile (temporary file, flush, rename, folder flush), so a kill at any point leaves the old
// file or the new one whole. Before each write it runs AtomicFile::MakeCommittedDurable, the barrier
// that makes the downloads committed since the last save durable (they were only renamed into place),
// so a saved list never names a file a power cut could still lose; a failed barrier fails the save.
//
// Supersede: per target path at most one save runs and one waits. A newer save of a path replaces
// the waiting one (its snapshot is newer and holds everything the older one did; the older one's
// result callback is dropped), so the file on disk always ends as the newest snapshot. Saves of
// different paths do not replace each other.
//
// Results: the worker only records each save's outcome; Collect (the patch system's tick, and every
// wait below) runs the result callbacks on the main thread in the order the saves ended, so a failed
// save's reason is logged and its list marked changed again where the frame's own code runs.
//
// Waits: WaitPath / WaitIdle block the main thread until the saves of one path / of every path are
// done, at most `bound` (false when the bound was hit; the saves go on). Used where a save must be
// complete before going on: a synchronous save of the same file (so an older background write
// cannot land after it), the focus change and the tear-down.
//
// Thread rule: every public call on the main thread (or one owning thread); encode steps on the worker.
// Does not: snapshot the caller's data, retry a failed save, or order saves of different paths.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace angler {

class ListSaveWorker {
public:
    using Error = std::optional<std::string>;
    // Runs on the worker: the file's whole bytes. A std::exception is the save's failure (its what()).
    using Encode = std::function<std::vector<uint8_t>()>;
    // Runs on the main thread at a Collect: none when saved, else the reason.
    using Done = std::function<void(const Error& error)>;

    static constexpr std::chrono::milliseconds kWaitBound{5000};

    static ListSaveWorker& Get();

    ListSaveWorker() = default;
    ~ListSaveWorker();  // finishes what was handed over, then stops
    ListSaveWorker(const ListSaveWorker&) = delete;
    ListSaveWorker& operator=(const ListSaveWorker&) = delete;

    void Submit(std::string path, Encode encode, Done done);
    // Runs the result callbacks of the saves that ended since the last Collect.
    void Collect();
    // Until no save of `path` runs or waits (false: `bound` passed first), then Collect.
    bool WaitPath(const std::string& path, std::chrono::milliseconds bound = kWaitBound);
    // Until no save runs or waits, then Collect.
    bool WaitIdle(std::chrono::milliseconds bound = kWaitBound);
    // Saves handed over and not yet ended (running or waiting).
    size_t Outstanding() const;

    // Tests: waits for every save (unbounded) and drops the uncollected results.
    void ResetForTests();

private:
    struct Job {
        std::string path;
        Encode encode;
        Done done;
    };
    bool Busy(const std::string* path) const;  // under mutex_
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;   // the worker: work or stop
    std::condition_variable ended_;  // waiters: a save ended
    std::deque<Job> pending_;        // at most one per path
    std::optional<std::string> runningPath_;
    std::vector<std::pair<Done, Error>> finished_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace angler
