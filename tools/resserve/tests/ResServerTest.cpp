// The loopback resource server: byte ranges (206 with Content-Range, suffix ranges, 416 past the
// end, several ranges answered whole), paths that try to leave the root, HEAD, the echo route, fault
// rules by request number, the counters (and request arrival times) tests read, and ports outside
// the TCP range refused rather than bound to another port.
#include "testing/Resserve.h"
#include "tools/resserve/tests/Fetch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/net/WebRequest.h"

namespace angler {
namespace {

using test::Fetch;

// Only www is served. secret.txt lies beside it, so a path that climbs one level would reach a
// real file. Every test gets a new folder and server, so counters, routes and fault rules do not
// carry over.
class ResserveTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.WriteFile("www/ten.bin", "0123456789");
        folder_.WriteFile("secret.txt", "outside the root");
        server_ = std::make_unique<test::Resserve>(folder_.Join("www"));
    }
    // Declared before server_ and so destroyed after it: the server object goes before the folder
    // it serves.
    test::TempDir folder_{"angler-resserve"};
    std::unique_ptr<test::Resserve> server_;
};

TEST_F(ResserveTest, AnswersByteRanges) {
    struct Case {
        std::string range;
        long code;
        std::string contentRange;
        std::string body;
    } cases[] = {{"", 200, "", "0123456789"},
                 {"bytes=2-4", 206, "bytes 2-4/10", "234"},
                 {"bytes=7-", 206, "bytes 7-9/10", "789"},
                 {"bytes=8-100", 206, "bytes 8-9/10", "89"},
                 {"bytes=-3", 206, "bytes 7-9/10", "789"},
                 {"bytes=10-", 416, "bytes */10", ""},
                 {"bytes=0-1,4-5", 200, "", "0123456789"}};
    for (const auto& c : cases) {
        auto r = Fetch(server_->Url("/ten.bin"), c.range);
        EXPECT_EQ(r->responseCode(), c.code) << c.range;
        // A reply without the header is expected to read as an empty string, which is how the 200
        // rows show that no partial reply was made.
        EXPECT_EQ(r->GetResponseHeader("Content-Range"), c.contentRange) << c.range;
        // The body of a 416 is left open, so the empty text in that row is not checked.
        if (c.code != 416) EXPECT_EQ(r->downloadHandler()->text(), c.body) << c.range;
    }
}

TEST_F(ResserveTest, PathsCannotLeaveTheRoot) {
    // Covers plain dots, percent-encoded dots (%2e is '.'), a climb that first goes down into a
    // folder, and the root folder itself, which is not a file to send.
    for (const std::string& path : {"/../secret.txt", "/%2e%2e/secret.txt", "/a/../../secret.txt", "/"}) {
        auto r = Fetch(server_->Url(path));
        EXPECT_EQ(r->responseCode(), 404) << path;
        // The word occurs in secret.txt but not in ten.bin, so finding it would mean the file's
        // content got out whatever the status said.
        EXPECT_EQ(r->downloadHandler()->text().find("outside"), std::string::npos) << path;
    }
}

TEST_F(ResserveTest, HeadAndEcho) {
    auto head = Fetch(server_->Url("/ten.bin"), {}, "HEAD");
    EXPECT_EQ(head->responseCode(), 200);
    // HEAD announces the length a GET would have, 10, while the body stays empty.
    EXPECT_EQ(head->GetResponseHeader("Content-Length"), "10");
    EXPECT_EQ(head->downloadHandler()->text(), "");

    std::string body = "ping";
    // Sent without Fetch, which has no way to pass a body or its content type; the echo route must
    // return both unchanged.
    auto post = engine::WebRequest::Post(server_->Url("/echo"), {body.begin(), body.end()}, "text/x-test");
    post->SendWebRequest();
    while (!post->isDone()) engine::WebRequestLoop::Current().Poll(5);
    EXPECT_EQ(post->downloadHandler()->text(), "ping");
    EXPECT_EQ(post->GetResponseHeader("Content-Type"), "text/x-test");
}

TEST_F(ResserveTest, FaultRulesCountRequestsPerPath) {
    tools::ResFault fault;
    fault.status = 503;
    // The last two arguments are the first request to fail and how many fail: starting at 2 for 2
    // requests gives 200, 503, 503, 200.
    server_->server().AddFault("/ten.bin", fault, 2, 2);  // requests 2 and 3
    std::vector<long> codes;
    // Fetch waits for each reply before the next request goes out, so the request numbers follow
    // the loop.
    for (int i = 0; i < 4; ++i) codes.push_back(Fetch(server_->Url("/ten.bin"))->responseCode());
    EXPECT_EQ(codes, (std::vector<long>{200, 503, 503, 200}));
    // Requests answered by a fault count as well: two 200s and two 503s make 4.
    EXPECT_EQ(server_->server().RequestCount("/ten.bin"), 4u);
    EXPECT_EQ(server_->server().RequestCount("/other"), 0u);
    EXPECT_EQ(server_->server().TotalRequests(), 4u);
    // Only a lower bound, since several requests may share one kept-alive connection.
    EXPECT_GE(server_->server().ConnectionCount(), 1u);
    // Arrival times, one per request, in order.
    auto times = server_->server().RequestTimes("/ten.bin");
    ASSERT_EQ(times.size(), 4u);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_TRUE(server_->server().RequestTimes("/other").empty());
    server_->server().ResetCounters();
    EXPECT_EQ(server_->server().TotalRequests(), 0u);
    EXPECT_TRUE(server_->server().RequestTimes("/ten.bin").empty());
}

TEST_F(ResserveTest, CountsRequestsInFlight) {
    // Replies are held until all five are inside the server, then let go together.
    auto mutex = std::make_shared<std::mutex>();
    auto cv = std::make_shared<std::condition_variable>();
    auto open = std::make_shared<bool>(false);
    server_->server().SetRoute("GET", "/held", [=](const tools::ResRequest&) {
        std::unique_lock lock(*mutex);
        // The predicate lets a handler that arrives after the notification go straight through,
        // and the time limit frees the server's threads if the test never opens the gate.
        cv->wait_for(lock, std::chrono::seconds(10), [&] { return *open; });
        return tools::ResReply{200, "text/plain", "held", {}};
    });
    std::vector<std::shared_ptr<engine::WebRequest>> all;
    for (int i = 0; i < 5; ++i) {
        all.push_back(engine::WebRequest::Get(server_->Url("/held")));
        all.back()->SendWebRequest();
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // InFlight can reach five only if the server runs that many handlers side by side, because
    // none of them returns while the gate is shut.
    while (server_->server().InFlight() < 5 && std::chrono::steady_clock::now() < end)
        engine::WebRequestLoop::Current().Poll(5);
    EXPECT_EQ(server_->server().InFlight(), 5);
    {
        // The flag changes under the handlers' mutex, so a handler cannot test it, miss the
        // notification and then go to sleep.
        std::lock_guard lock(*mutex);
        *open = true;
    }
    cv->notify_all();
    end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (engine::WebRequestLoop::Current().activeCount() > 0 && std::chrono::steady_clock::now() < end)
        engine::WebRequestLoop::Current().Poll(5);
    for (auto& r : all) EXPECT_EQ(r->downloadHandler()->text(), "held");
    // The peak keeps its value after the replies have gone out, unlike InFlight, which is expected
    // to fall back to 0 below.
    EXPECT_EQ(server_->server().PeakInFlight(), 5);
    // A reply counts until the server has finished writing it, which may be just after the client
    // has read it.
    end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The client has nothing left to poll here; the wait is for the server's own threads, so
    // sleeping is enough.
    while (server_->server().InFlight() != 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(server_->server().InFlight(), 0);
}

TEST(ResServerPortTest, PortsOutsideTheTcpRangeAreRefused) {
    test::TempDir folder("angler-resserve-port");
    // -1 and 65536 are the nearest values outside the range. Cut to 16 bits, 65536 would become 0
    // and 99999 would become 34463, both of which could be bound, so the check has to come before
    // any narrowing.
    for (int port : {-1, 65536, 99999}) {
        tools::ResServerOptions options;
        options.root = folder.path();
        options.port = port;
        tools::ResServer server(options);
        std::string error;
        EXPECT_FALSE(server.Start(&error)) << port;
        EXPECT_EQ(error, "port " + std::to_string(port) + " is not a TCP port (0 to 65535)");
        EXPECT_FALSE(server.running());
    }
    // Port 0: the port reported is the one bound, which a client reaches.
    tools::ResServerOptions options;
    options.root = folder.path();
    folder.WriteFile("a.txt", "bound");
    tools::ResServer server(options);
    // The error text is optional: Start is called here without a place to put it.
    ASSERT_TRUE(server.Start());
    EXPECT_GT(server.port(), 0);
    EXPECT_LE(server.port(), 65535);
    EXPECT_EQ(Fetch(server.baseUrl() + "/a.txt")->downloadHandler()->text(), "bound");
}

}  // namespace
}  // namespace angler
