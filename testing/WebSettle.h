// WebSettle: lets this thread's web requests run in real time while the player's stepped clock
// stands still, for tests that step frames against the loopback server. A test that steps its next
// frame only once the replies it waits for are in (or once the server has counted a request) never
// takes a slow machine's late answer for seconds of stall: it waits on the event it means.
// Main thread (the thread whose own loop the player polls). Does not step frames, and does not
// wait for requests that are meant to hang: the caller says how many may stay running.
#pragma once

#include <cstddef>
#include <functional>

#include "engine/net/WebRequest.h"

namespace angler::test {

// Polls this thread's own web-request loop (up to 5 ms a poll) until done() holds. False when the
// hang guard ran out (maxPolls polls, well inside the test time-out): a bound, not a deadline.
inline bool PollWebRequestsUntil(const std::function<bool()>& done, int maxPolls = 8000) {
    auto& loop = engine::WebRequestLoop::ThreadDefault();
    for (int i = 0; i < maxPolls; ++i) {
        if (done()) return true;
        loop.Poll(5);
    }
    return done();
}

// Until at most `leaveRunning` requests of this thread's loop still run (0: every reply is in).
inline bool SettleWebRequests(size_t leaveRunning = 0) {
    auto& loop = engine::WebRequestLoop::ThreadDefault();
    return PollWebRequestsUntil([&] { return loop.Poll(0) <= leaveRunning; });
}

}  // namespace angler::test
