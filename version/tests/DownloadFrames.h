// DownloadFrames: what the download manager's tests wait for before stepping a frame. A download
// ends once its reply is in and its chunks are applied by the downloader's one writer thread; a
// frame stepped earlier lets the stepped clock run while a loaded machine catches up, which looks
// like a stall to the manager's clocks.
// Main thread. Does not step frames, and does not wait for requests that are meant to hang.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "testing/WebSettle.h"
#include "version/DownloadDef.h"

namespace angler::test {

// Every reply but those of `hanging` requests is in, and the writer has applied what they brought
// (a marker queued behind the writes runs after them). False when a hang guard ran out.
inline bool SettleDownloads(size_t hanging = 0) {
    if (!SettleWebRequests(hanging)) return false;
    auto applied = std::make_shared<std::atomic<bool>>(false);
    DownloadUtils::DownloadWorkers::Write([applied] { applied->store(true); });
    return PollWebRequestsUntil([&] { return applied->load(); });
}

}  // namespace angler::test
