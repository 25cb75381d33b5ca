// LogWorkers: the small background pool that the asynchronous appenders drain on (file batches,
// console output). Posting is a lock, a push and a notify: callers never wait for the work.
// At process exit the pool runs what is still queued, then joins its threads.
// Internal to foundation/log.
#pragma once

#include <functional>

namespace angler::logdetail {

// Runs `work` on one of the pool's threads, later.
void Post(std::function<void()> work);
// Waits until every item posted before the call (and whatever those posted) has run.
void WaitIdle();
// True on one of the pool's threads.
bool OnWorkerThread();

}  // namespace angler::logdetail
