// WebSettle: lets this thread's web requests run in real time while the player's stepped clock
// stands still, for tests that step frames against the loopback server. A test that steps its next
// frame only once the replies it waits for are in (or once the server has counted a request) never
// takes a slow machine's late answer for seconds of stall: it waits on the event it means.
// ReplyGate holds the server's replies to some paths until the test opens it, so a test that must
// see downloads still running checks them while no reply can come, whatever the machine's speed.
// Main thread (the thread whose own loop the player polls); a gate's routes run on server threads.
// StepSettledUntil steps a stepped player frame by frame that way until a condition holds.
// Does not wait for requests that are meant to hang: the caller says how many may stay running.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/net/WebRequest.h"
#include "tools/resserve/ResServer.h"

namespace angler::test {

// Polls this thread's own web-request loop until done() holds: up to 5 ms a poll while requests
// run, a 1 ms pause when none does (the event may come from a worker). False when the hang guard
// ran out (maxPolls rounds, well inside the test time-out): a bound, not a deadline.
inline bool PollWebRequestsUntil(const std::function<bool()>& done, int maxPolls = 8000) {
    auto& loop = engine::WebRequestLoop::ThreadDefault();
    for (int i = 0; i < maxPolls; ++i) {
        if (done()) return true;
        if (loop.Poll(5) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// Until at most `leaveRunning` requests of this thread's loop still run (0: every reply is in).
inline bool SettleWebRequests(size_t leaveRunning = 0) {
    auto& loop = engine::WebRequestLoop::ThreadDefault();
    return PollWebRequestsUntil([&] { return loop.Poll(0) <= leaveRunning; });
}

// Steps `player` until pred holds, at most maxFrames frames. Before each frame this thread's replies
// are let in with the stepped clock standing still (all but `leaveRunning` requests the test means to
// stall), so a slow machine never looks like a stall; the short real pause lets the workers move.
template <class SteppedPlayerT>
bool StepSettledUntil(SteppedPlayerT& player, const std::function<bool()>& pred, size_t leaveRunning,
                      int maxFrames, std::chrono::microseconds pause) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        if (!SettleWebRequests(leaveRunning)) {
            ADD_FAILURE() << "the loopback server never answered";
            return false;
        }
        player.Step();
        std::this_thread::sleep_for(pause);
    }
    return pred();
}

// Opens on destruction too, before the server it serves is stopped (declare it after the server).
class ReplyGate {
public:
    ReplyGate() : opened_(promise_.get_future().share()) {}
    ~ReplyGate() { Open(); }
    ReplyGate(const ReplyGate&) = delete;
    ReplyGate& operator=(const ReplyGate&) = delete;
    void Open() {
        if (!open_) promise_.set_value();
        open_ = true;
    }
    // GET `path` answers `status` with `body` once the gate is open (or after 30 s, so a test that
    // failed early cannot keep a server thread forever).
    void Hold(tools::ResServer& server, const std::string& path, std::string body, int status = 200) {
        tools::ResReply reply;
        reply.status = status;
        reply.contentType = "application/octet-stream";
        reply.body = std::move(body);
        server.SetRoute("GET", path, [opened = opened_, reply = std::move(reply)](const tools::ResRequest&) {
            opened.wait_for(std::chrono::seconds(30));
            return reply;
        });
    }

private:
    std::promise<void> promise_;
    std::shared_future<void> opened_;
    bool open_ = false;
};

}  // namespace angler::test
