// The loopback server's body faults (short, long, wrong bytes) and its count of connections open at
// once.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/net/WebRequest.h"
#include "testing/Resserve.h"
#include "tools/resserve/tests/Fetch.h"

namespace angler {
namespace {

using test::Fetch;

// Each row pairs one fault with the exact body it must yield from the ten-byte file. A delta of -3
// leaves "0123456", a delta of 4 pads the end with "XXXX", and wrongByteAt flips all eight bits of
// one byte, so '2' (0x32) arrives as 0xCD.
TEST(ResserveFaultTest, BodyFaultsGiveWholeRepliesOfTheWrongContent) {
    test::TempDir folder("angler-resserve-fault");
    folder.WriteFile("www/ten.bin", "0123456789");
    test::Resserve server(folder.Join("www"));
    struct Case {
        const char* name;
        tools::ResFault fault;
        // With a range, the fault applies to the part sent, not to the file: "bytes=5-" selects
        // "56789" and a delta of -1 leaves "5678", while wrongByteAt 0 under "bytes=8-" hits the
        // '8'.
        std::string range;
        std::string body;
    } cases[] = {
        {"short", {.bodySizeDelta = -3}, "", "0123456"},
        {"long", {.bodySizeDelta = 4}, "", "0123456789XXXX"},
        {"wrong byte", {.wrongByteAt = 2}, "", std::string("01") + char('2' ^ 0xFF) + "3456789"},
        {"short range", {.bodySizeDelta = -1}, "bytes=5-", "5678"},
        {"wrong byte in range", {.wrongByteAt = 0}, "bytes=8-", std::string(1, char('8' ^ 0xFF)) + "9"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Drops the rule of the case before, which names the same path and could otherwise shape
        // this reply too.
        server.server().ClearFaults();
        server.server().ResetCounters();
        server.server().AddFault("/ten.bin", c.fault);
        auto r = Fetch(server.Url("/ten.bin"), c.range);
        EXPECT_EQ(r->result(), engine::WebRequest::Result::Success) << c.name << " " << r->error();
        EXPECT_EQ(r->downloadHandler()->text(), c.body) << c.name;
        // The header must state the altered length, which is why the client sees a complete reply
        // and reports Success; only a look at the content can reveal the fault.
        EXPECT_EQ(r->GetResponseHeader("Content-Length"), std::to_string(c.body.size())) << c.name;
        ++n;
    }
    EXPECT_EQ(n, 5);
    // Without a rule the file comes back as it is.
    server.server().ClearFaults();
    EXPECT_EQ(Fetch(server.Url("/ten.bin"))->downloadHandler()->text(), "0123456789");
}

TEST(ResserveFaultTest, CountsConnectionsOpenAtOnce) {
    test::TempDir folder("angler-resserve-fault");
    folder.WriteFile("www/ten.bin", "0123456789");
    test::Resserve server(folder.Join("www"));
    tools::ResFault slow;
    // Holds each reply back long enough for the four requests to overlap.
    slow.delayMs = 300;
    server.server().AddFault("/ten.bin", slow);
    std::vector<std::shared_ptr<engine::WebRequest>> all;
    for (int i = 0; i < 4; ++i) {
        all.push_back(engine::WebRequest::Get(server.Url("/ten.bin")));
        all.back()->SendWebRequest();
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polling is what moves the client's requests along on this thread, so the wait cannot be a
    // plain sleep.
    while (server.server().InFlight() < 4 && std::chrono::steady_clock::now() < end)
        engine::WebRequestLoop::Current().Poll(5);
    EXPECT_EQ(server.server().OpenConnections(), 4);
    end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (engine::WebRequestLoop::Current().activeCount() > 0 && std::chrono::steady_clock::now() < end)
        engine::WebRequestLoop::Current().Poll(5);
    for (auto& r : all) EXPECT_EQ(r->downloadHandler()->text(), "0123456789");
    // Four requests need no more than four connections, so the peak has a firm upper bound.
    EXPECT_GE(server.server().PeakOpenConnections(), 2);
    EXPECT_LE(server.server().PeakOpenConnections(), 4);
    all.clear();
    server.server().ResetCounters();
    EXPECT_EQ(server.server().PeakOpenConnections(), 0);
}

}  // namespace
}  // namespace angler
