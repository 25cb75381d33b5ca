// HttpDownloadHandler on real requests to an in-process resserve: the event sequence, a "tran"
// answer of false stopping the transfer with that chunk kept, no function at all, and the capped
// reservation for an announced length.
#include "foundation/net/HttpDownloadHandler.h"

#include <gtest/gtest.h>

#include <chrono>

#include "engine/net/WebRequest.h"
#include "testing/Resserve.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

struct Seen {
    std::string name;
    size_t bytes;
    int64_t count;
    uint64_t length;
};

class HttpDownloadHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        body_ = std::string(5000, 'x');
        for (size_t i = 0; i < body_.size(); ++i) body_[i] = static_cast<char>('a' + i % 26);
        player_.folder().WriteFile("www/body.bin", body_);
        server_ = std::make_unique<test::Resserve>(player_.folder().Join("www"));
    }
    // Sends a GET with the handler and polls until it ends (bounded).
    std::shared_ptr<engine::WebRequest> Fetch(std::unique_ptr<HttpDownloadHandler> handler) {
        auto r = engine::WebRequest::Create(server_->Url("/body.bin"), "GET");
        r->SetDownloadHandler(std::move(handler));
        r->SendWebRequest();
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!r->isDone() && std::chrono::steady_clock::now() < end) engine::WebRequestLoop::Current().Poll(5);
        return r;
    }
    test::SteppedPlayer player_;
    std::string body_;
    std::unique_ptr<test::Resserve> server_;
};

TEST_F(HttpDownloadHandlerTest, ReportsLengthChunksAndCompletion) {
    std::vector<Seen> seen;
    auto r = Fetch(std::make_unique<HttpDownloadHandler>([&](const HttpDownloadHandler::Event& e) {
        seen.push_back({e.name, e.bytes.size(), e.count, e.length});
        return true;
    }));
    ASSERT_EQ(r->result(), engine::WebRequest::Result::Success);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front().name, "recv_length");
    EXPECT_EQ(seen.front().bytes, 0u);
    EXPECT_EQ(seen.front().count, 5000);
    EXPECT_EQ(seen.front().length, 5000u);
    int64_t total = 0;
    for (size_t i = 1; i + 1 < seen.size(); ++i) {
        EXPECT_EQ(seen[i].name, "tran");
        EXPECT_LE(seen[i].count, 1024);
        EXPECT_EQ(seen[i].length, 5000u);
        total += seen[i].count;
    }
    EXPECT_EQ(total, 5000);
    EXPECT_EQ(seen.back().name, "complete");
    EXPECT_EQ(seen.back().bytes, 5000u);
    EXPECT_EQ(seen.back().count, 5000);
    auto* h = static_cast<HttpDownloadHandler*>(r->downloadHandler());
    EXPECT_EQ(std::string(h->byteSource().begin(), h->byteSource().end()), body_);
    EXPECT_EQ(r->downloadHandler()->text(), body_);
}

TEST_F(HttpDownloadHandlerTest, FalseOnTranStopsAfterThatChunk) {
    int chunks = 0;
    bool completed = false;
    auto r = Fetch(std::make_unique<HttpDownloadHandler>([&](const HttpDownloadHandler::Event& e) {
        if (e.name == "complete") completed = true;
        if (e.name != "tran") return true;
        return ++chunks < 2;
    }));
    EXPECT_EQ(r->result(), engine::WebRequest::Result::DataProcessingError);
    EXPECT_EQ(chunks, 2);
    EXPECT_FALSE(completed);
    EXPECT_EQ(static_cast<HttpDownloadHandler*>(r->downloadHandler())->byteSource().size(), 2048u);
}

TEST_F(HttpDownloadHandlerTest, WithoutAFunctionItJustCollects) {
    auto r = Fetch(std::make_unique<HttpDownloadHandler>(nullptr));
    EXPECT_EQ(r->result(), engine::WebRequest::Result::Success);
    EXPECT_EQ(r->downloadHandler()->text(), body_);
}

TEST(HttpDownloadHandlerUnitTest, AnnouncedLengthReservesAtMostTheCap) {
    HttpDownloadHandler h(nullptr);
    h.ReceiveContentLengthHeader(uint64_t{1} << 40);
    EXPECT_EQ(h.contentLength(), uint64_t{1} << 40);
    EXPECT_LE(h.byteSource().capacity(), HttpDownloadHandler::kReserveCap);
    h.ReceiveContentLengthHeader(100);
    EXPECT_GE(h.byteSource().capacity(), 100u);
}

}  // namespace
}  // namespace angler
