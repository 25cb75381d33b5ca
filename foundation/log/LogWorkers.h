// LogWorkers: the small background pool that the asynchronous appenders drain on (file batches,
// "FatalError.txt", console output). Posting is a lock, a push and a notify: callers never wait for
// the work. At process exit (a normal quit: main returns or exit is called) the pool runs what is
// still queued, for at most kExitDrainBound, then drops what has not started and joins its threads,
// so the last lines before a quit reach their files and a hung disk cannot hold the exit for good.
// Threads: any thread may post; the work runs on the pool's threads.
// Does not: order work items (each appender orders its own batches) or survive a crash.
// Internal to foundation/log.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace angler::logdetail {

inline constexpr std::chrono::seconds kExitDrainBound{3};

// Runs `work` on one of the pool's threads, later.
void Post(std::function<void()> work);
// Waits until every item posted before the call (and whatever those posted) has run.
void WaitIdle();
// True on one of the pool's threads.
bool OnWorkerThread();

// Called on the writing thread before each write of a log file, with the file's path (a test seam:
// the tests check that no log file is written on the thread that logged). Null: none.
void SetWriteObserver(std::function<void(const std::string& path)> observer);
void ObserveWrite(const std::string& path);

}  // namespace angler::logdetail
