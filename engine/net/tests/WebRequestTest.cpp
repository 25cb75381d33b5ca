// Web requests against an in-process resserve on 127.0.0.1 and against real files: replies, status
// errors, handlers, ranges, aborts, time-outs on an injected clock, redirects, worker threads, the
// network thread (sends go out at once, aborts and its shut-down leave no partial file).
#include "engine/net/WebRequest.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tools/resserve/ResServer.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using angler::tools::ResFault;
using angler::tools::ResReply;
using angler::tools::ResRequest;
using angler::tools::ResServer;
using angler::tools::ResServerOptions;

// Makes a predictable body. 7 and 26 share no factor, so each run of 26 bytes holds every letter
// once, and i / 26 moves each run on by one letter: byte 0 is 'a', byte 1 'h', byte 26 (182 + 1) %
// 26 = 1, so 'b'. The text repeats only after 676 bytes, so a lost or swapped 1000 or 1024 byte
// piece changes the result.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return s;
}

// Makes the parent folders first and replaces a file that is already there. The stream is a
// temporary, so the bytes are flushed and the file closed before the call returns and a server or
// request can read it.
void WriteFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, so comparing the result with a non-empty
// text also checks that the file exists.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Polls this thread's current loop until `done` holds or 10 s of wall time pass.
template <class Pred>
bool PollUntil(Pred done) {
    // The limit uses the real steady clock, not the one set by SetWebRequestClock, so a test that
    // freezes the fake time still ends here.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the first poll: if it already holds, the loop is not touched
    // at all.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        WebRequestLoop::Current().Poll(5);
    }
    return true;
}

// Sends and polls on the calling thread. True means only that the request ended, not that it
// succeeded, so callers check result() afterwards. Handler, headers and timeout have to be set
// before this call, and the request must not have been sent yet.
bool RunToEnd(const std::shared_ptr<WebRequest>& r) {
    r->SendWebRequest();
    return PollUntil([&] { return r->isDone(); });
}

// The injected time in nanoseconds, which moves only when a test adds to it. It is global because
// the clock is passed as a plain function, and atomic so that another thread may read it while the
// test changes it.
std::atomic<int64_t> g_fakeNow{0};
int64_t FakeNow() { return g_fakeNow.load(); }

// Gives each test its own folder and a server of its own that serves only the www subfolder. Files
// put straight under root_ are therefore reachable by path or file address but not over HTTP,
// which the redirect test relies on.
class WebRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep test processes that run at the same time out of
        // each other's folders.
        root_ = fs::temp_directory_path() / ("angler_webreq_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a stopped run with the same process id may have left, since several tests
        // check that a file does not exist.
        fs::remove_all(root_);
        fs::create_directories(root_ / "www");
        WriteFile(root_ / "www" / "hello.txt", "hello world");
        WriteFile(root_ / "www" / "big.bin", Pattern(300000));
        ResServerOptions o;
        o.root = (root_ / "www").string();
        server_ = std::make_unique<ResServer>(o);
        std::string error;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with an empty
        // base_.
        ASSERT_TRUE(server_->Start(&error)) << error;
        base_ = server_->baseUrl();
    }
    // Runs also after a failed ASSERT, so a test that injected FakeNow cannot leave it to the next
    // one. The server goes before the folder it serves from is deleted.
    void TearDown() override {
        SetWebRequestClock(nullptr);
        server_.reset();
        fs::remove_all(root_);
    }
    fs::path root_;
    std::unique_ptr<ResServer> server_;
    std::string base_;
};

// Follows one request through both of its handles: the operation returned by the send and the
// request itself end together, and the operation leads back to the same request.
TEST_F(WebRequestTest, GetCollectsTheBodyAndTheReplyFacts) {
    auto r = WebRequest::Get(base_ + "/hello.txt");
    auto op = r->SendWebRequest();
    // Holds however fast the server is, because an end becomes visible only in a poll and none has
    // run yet.
    EXPECT_FALSE(r->isDone());
    ASSERT_TRUE(PollUntil([&] { return op->isDone(); }));
    EXPECT_EQ(r->result(), WebRequest::Result::Success);
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_EQ(r->downloadHandler()->text(), "hello world");
    EXPECT_EQ(r->downloadedBytes(), 11u);
    EXPECT_FLOAT_EQ(r->downloadProgress(), 1.0f);
    EXPECT_EQ(r->GetResponseHeader("Content-Type"), "text/plain");
    EXPECT_EQ(op->webRequest(), r);
    // An ended request leaves the loop by itself, even while the test still holds a pointer to it.
    EXPECT_EQ(WebRequestLoop::Current().activeCount(), 0u);
}

// One case is a real missing file, the other an existing file whose reply is forced to 500. Both
// are complete HTTP exchanges, so they count as protocol errors and not as connection errors.
TEST_F(WebRequestTest, StatusErrorsAreProtocolErrorsWithTheStatusLine) {
    ResFault fault;
    fault.status = 500;
    server_->AddFault("/hello.txt", fault);
    struct Case {
        std::string path;
        long code;
        std::string error;
    } cases[] = {{"/missing.txt", 404, "HTTP/1.1 404 Not Found"},
                 {"/hello.txt", 500, "HTTP/1.1 500 Internal Server Error"}};
    for (const auto& c : cases) {
        auto r = WebRequest::Get(base_ + c.path);
        ASSERT_TRUE(RunToEnd(r));
        EXPECT_EQ(r->result(), WebRequest::Result::ProtocolError) << c.path;
        EXPECT_EQ(r->responseCode(), c.code);
        EXPECT_EQ(r->error(), c.error);
        EXPECT_FALSE(r->downloadHandler()->text().empty());  // the error body is kept
    }
}

TEST_F(WebRequestTest, PostSendsTheRawBodyWithItsContentType) {
    std::string body = "{\"a\": 1}";
    auto r = WebRequest::Post(base_ + "/echo", std::vector<uint8_t>(body.begin(), body.end()), "application/json");
    ASSERT_TRUE(RunToEnd(r));
    EXPECT_EQ(r->result(), WebRequest::Result::Success);
    EXPECT_EQ(r->downloadHandler()->text(), body);
    // Asked for in lower case here and as Content-Type in the first test: a lookup must not depend
    // on the case of the name.
    EXPECT_EQ(r->GetResponseHeader("content-type"), "application/json");
    // With an Expect header a client may hold the body back until the server answers 100 Continue,
    // which costs a round trip for each post.
    EXPECT_EQ(server_->LastRequestHeaders("/echo").count("Expect"), 0u);
}

TEST_F(WebRequestTest, RangeHeaderGetsAPartialReply) {
    auto r = WebRequest::Get(base_ + "/big.bin");
    // The file has bytes 0 to 299999, so an open range from 299990 yields the last 10.
    r->SetRequestHeader("Range", "bytes=299990-");
    ASSERT_TRUE(RunToEnd(r));
    EXPECT_EQ(r->result(), WebRequest::Result::Success);
    EXPECT_EQ(r->responseCode(), 206);
    EXPECT_EQ(r->GetResponseHeader("Content-Range"), "bytes 299990-299999/300000");
    EXPECT_EQ(r->downloadHandler()->text(), Pattern(300000).substr(299990));
    EXPECT_EQ(server_->LastRequestHeaders("/big.bin").at("Range"), "bytes=299990-");

    auto past = WebRequest::Get(base_ + "/big.bin");
    // 300000 is one past the last byte, so nothing can be served. A resumed download that already
    // has the whole file asks exactly this and has to expect 416 as a protocol error.
    past->SetRequestHeader("Range", "bytes=300000-");
    ASSERT_TRUE(RunToEnd(past));
    EXPECT_EQ(past->responseCode(), 416);
    EXPECT_EQ(past->result(), WebRequest::Result::ProtocolError);
}

TEST_F(WebRequestTest, HeaderValuesWithLineBreaksAreRefused) {
    auto r = WebRequest::Get(base_ + "/hello.txt");
    // Passed on as it stands, this value would end its line and add a second header, X-B, to the
    // request.
    EXPECT_THROW(r->SetRequestHeader("X-A", "1\r\nX-B: 2"), std::invalid_argument);
    EXPECT_THROW(r->SetRequestHeader("", "1"), std::invalid_argument);
    r->SendWebRequest();
    // Headers are fixed once the request is sent. The different exception type tells a call made
    // too late from a bad argument.
    EXPECT_THROW(r->SetRequestHeader("X-A", "1"), std::logic_error);
    // The request was sent but is not polled to its end, so it is ended here before the fixture
    // takes the server away.
    r->Dispose();
}

TEST_F(WebRequestTest, FileAddressesAndPlainPathsReadTheFile) {
    fs::path file = root_ / "dir with space" / "a.txt";
    WriteFile(file, "local bytes");
    std::string encoded = (root_ / "dir%20with%20space" / "a.txt").string();
    // The same file by plain path, by file address with raw spaces, and by file address with the
    // spaces written as %20.
    for (const std::string& url : {file.string(), "file://" + file.string(), "file://" + encoded}) {
        auto r = WebRequest::Get(url);
        ASSERT_TRUE(RunToEnd(r));
        EXPECT_EQ(r->result(), WebRequest::Result::Success) << url << ": " << r->error();
        EXPECT_EQ(r->downloadHandler()->text(), "local bytes") << url;
    }
    auto ranged = WebRequest::Get("file://" + file.string());
    // "local " takes bytes 0 to 5, so the range from 6 leaves "bytes". Local files answer a range
    // with 206 as a server does, so callers need no separate path for them.
    ranged->SetRequestHeader("Range", "bytes=6-");
    ASSERT_TRUE(RunToEnd(ranged));
    EXPECT_EQ(ranged->responseCode(), 206);
    EXPECT_EQ(ranged->downloadHandler()->text(), "bytes");
}

TEST_F(WebRequestTest, UnreachableAndUnknownAddressesAreConnectionErrors) {
    // A port that was free a moment ago: nothing listens there.
    ResServer probe(ResServerOptions{});
    ASSERT_TRUE(probe.Start());
    std::string closed = probe.baseUrl() + "/x";
    probe.Stop();
    // Only the start of each message is compared, as the rest may hold details that vary. The
    // second case is an existing folder, which has to fail like a missing file.
    struct Case {
        std::string url;
        std::string errorStart;
    } cases[] = {{(root_ / "none.txt").string(), "Cannot open the file"},
                 {root_.string(), "Cannot open the file"},
                 {"jar:file:///base.apk!/assets/a.txt", "Unsupported protocol"},
                 {"ftp://127.0.0.1/x", "Unsupported protocol"},
                 {closed, "Cannot connect to destination host"}};
    for (const auto& c : cases) {
        auto r = WebRequest::Get(c.url);
        ASSERT_TRUE(RunToEnd(r));
        EXPECT_EQ(r->result(), WebRequest::Result::ConnectionError) << c.url;
        EXPECT_EQ(r->error().rfind(c.errorStart, 0), 0u) << c.url << ": " << r->error();
        // No reply came in any of these cases, so the code stays 0; that tells them from a status
        // error.
        EXPECT_EQ(r->responseCode(), 0);
    }
}

// The relative Location shows that redirects work at all; without it, the refusal of the file
// address could simply mean that no redirect is followed. The secret lies outside www, so its text
// could only come from reading the local file.
TEST_F(WebRequestTest, RedirectsAreFollowedButNeverToFiles) {
    fs::path secret = root_ / "secret.txt";
    WriteFile(secret, "local secret");
    server_->SetRoute("GET", "/to-file", [&](const ResRequest&) {
        ResReply reply;
        reply.status = 302;
        reply.headers.push_back({"Location", "file://" + secret.string()});
        return reply;
    });
    server_->SetRoute("GET", "/to-hello", [](const ResRequest&) {
        ResReply reply;
        reply.status = 302;
        reply.headers.push_back({"Location", "/hello.txt"});
        return reply;
    });
    auto good = WebRequest::Get(base_ + "/to-hello");
    ASSERT_TRUE(RunToEnd(good));
    EXPECT_EQ(good->result(), WebRequest::Result::Success);
    EXPECT_EQ(good->downloadHandler()->text(), "hello world");

    auto bad = WebRequest::Get(base_ + "/to-file");
    ASSERT_TRUE(RunToEnd(bad));
    EXPECT_EQ(bad->result(), WebRequest::Result::ConnectionError);
    EXPECT_EQ(bad->downloadHandler()->text().find("local secret"), std::string::npos);
}

TEST_F(WebRequestTest, FileHandlerWritesThePathAndAbortRemovesIt) {
    fs::path target = root_ / "out" / "big.bin";
    // The handler does not make missing folders; without this line the request would end as a data
    // processing error.
    fs::create_directories(target.parent_path());
    auto r = WebRequest::Get(base_ + "/big.bin");
    r->SetDownloadHandler(std::make_unique<DownloadHandlerFile>(target.string()));
    ASSERT_TRUE(RunToEnd(r));
    EXPECT_EQ(r->result(), WebRequest::Result::Success);
    EXPECT_EQ(ReadFile(target), Pattern(300000));

    // 300000 bytes in pieces of 1000 every 20 ms take about 6 s, so a request stopped soon after
    // its first 2000 bytes is surely still running.
    ResFault drip;
    drip.dripBytes = 1000;
    drip.dripIntervalMs = 20;
    server_->AddFault("/big.bin", drip);
    auto slow = WebRequest::Get(base_ + "/big.bin");
    // This second download writes to the path that already holds the finished first one. The abort
    // removes that file, so code that must keep an old copy has to download to another name, as
    // the later test with a .tmp file does.
    slow->SetDownloadHandler(std::make_unique<DownloadHandlerFile>(target.string()));
    slow->SendWebRequest();
    ASSERT_TRUE(PollUntil([&] { return slow->downloadedBytes() >= 2000; }));
    EXPECT_GT(slow->downloadProgress(), 0.0f);
    EXPECT_LT(slow->downloadProgress(), 1.0f);
    slow->Abort();
    // No poll runs between the abort and these checks: called from outside a poll, Abort ends the
    // request and removes the file before it returns.
    EXPECT_TRUE(slow->isDone());
    EXPECT_EQ(slow->result(), WebRequest::Result::ConnectionError);
    EXPECT_EQ(slow->error(), "Request aborted");
    EXPECT_FALSE(fs::exists(target));
}

// With flushToDisk the file is flushed where it is written (the network thread), before done: the
// request still ends with the whole body in place, and an aborted one still leaves no file.
TEST_F(WebRequestTest, FileHandlerThatFlushesToDiskEndsWithTheWholeBody) {
    fs::path target = root_ / "out" / "flushed.bin";
    fs::create_directories(target.parent_path());
    auto handler = std::make_unique<DownloadHandlerFile>(target.string());
    // Set while the test still owns the handler, before it is moved into the request and the
    // transfer can start.
    handler->flushToDisk = true;
    auto r = WebRequest::Get(base_ + "/big.bin");
    r->SetDownloadHandler(std::move(handler));
    ASSERT_TRUE(RunToEnd(r));
    EXPECT_EQ(r->result(), WebRequest::Result::Success) << r->error();
    EXPECT_EQ(ReadFile(target), Pattern(300000));

    ResFault drip;
    drip.dripBytes = 1000;
    drip.dripIntervalMs = 20;
    server_->AddFault("/big.bin", drip);
    auto slow = WebRequest::Get(base_ + "/big.bin");
    auto slowHandler = std::make_unique<DownloadHandlerFile>(target.string());
    slowHandler->flushToDisk = true;
    slow->SetDownloadHandler(std::move(slowHandler));
    slow->SendWebRequest();
    ASSERT_TRUE(PollUntil([&] { return slow->downloadedBytes() >= 2000; }));
    slow->Abort();
    EXPECT_EQ(slow->result(), WebRequest::Result::ConnectionError);
    EXPECT_FALSE(fs::exists(target));

    for (const char* url : {"http://h/a", "HTTPS://h/a"}) EXPECT_TRUE(WebRequest::IsNetworkAddress(url)) << url;
    for (const char* url : {"file:///a", "/a/b", "a/http://b", "ftp://h/a"})
        EXPECT_FALSE(WebRequest::IsNetworkAddress(url)) << url;
}

// The server's reply is fine and the failure is on the local side, hence this result and not a
// connection error. The message names the path, and the missing folder is not created along the
// way.
TEST_F(WebRequestTest, FileHandlerThatCannotWriteIsADataProcessingErrorWithItsReason) {
    fs::path target = root_ / "no such folder" / "big.bin";
    auto r = WebRequest::Get(base_ + "/big.bin");
    r->SetDownloadHandler(std::make_unique<DownloadHandlerFile>(target.string()));
    ASSERT_TRUE(RunToEnd(r));
    EXPECT_EQ(r->result(), WebRequest::Result::DataProcessingError);
    EXPECT_EQ(r->error().rfind("Cannot write the file " + target.string(), 0), 0u) << r->error();
    EXPECT_FALSE(fs::exists(target.parent_path()));
}

// Records what the script callbacks deliver. The request takes ownership of the handler, so tests
// get it back by casting r->downloadHandler(); that pointer is good only while the request lives.
class CountingScript final : public DownloadHandlerScript {
public:
    explicit CountingScript(size_t buffer) : DownloadHandlerScript(buffer) {}
    uint64_t length = 0;
    std::string received;
    size_t largestChunk = 0;
    // With this default the size test in ReceiveData stays true, so the handler never stops a
    // transfer unless a test lowers it.
    size_t stopAfter = SIZE_MAX;
    int chunks = 0;
    bool completed = false;
    std::function<void()> onChunk;
    void ReceiveContentLengthHeader(uint64_t n) override { length = n; }
    // Only the first count bytes of the buffer belong to this chunk. They are stored before the
    // answer is worked out, so the chunk that is answered with false is still part of received.
    bool ReceiveData(const std::vector<uint8_t>& buffer, int count) override {
        received.append(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(count));
        largestChunk = std::max(largestChunk, static_cast<size_t>(count));
        ++chunks;
        // Called inside the delivery, after the counters are updated, so a test can act on the
        // request while its handler is still on the call stack.
        if (onChunk) onChunk();
        return received.size() < stopAfter;
    }
    void CompleteContent() override { completed = true; }
    std::vector<uint8_t> GetData() const override { return {received.begin(), received.end()}; }
};

TEST_F(WebRequestTest, ScriptHandlerGetsLengthBoundedChunksAndCompletion) {
    auto r = WebRequest::Get(base_ + "/big.bin");
    r->SetDownloadHandler(std::make_unique<CountingScript>(1024));
    ASSERT_TRUE(RunToEnd(r));
    auto* h = static_cast<CountingScript*>(r->downloadHandler());
    EXPECT_EQ(r->result(), WebRequest::Result::Success);
    EXPECT_EQ(h->length, 300000u);
    EXPECT_EQ(h->received, Pattern(300000));
    // The constructor's size is an upper bound. 300000 is not a multiple of 1024, so at least one
    // chunk is smaller.
    EXPECT_LE(h->largestChunk, 1024u);
    EXPECT_TRUE(h->completed);
    EXPECT_EQ(r->downloadHandler()->text(), Pattern(300000));
}

TEST_F(WebRequestTest, ScriptHandlerCanStopTheTransfer) {
    auto r = WebRequest::Get(base_ + "/big.bin");
    auto handler = std::make_unique<CountingScript>(1024);
    // Not a multiple of the chunk size on purpose: after 1024 and 2048 bytes the handler goes on,
    // and at 3072 it answers false. The exact size below also needs these chunks to arrive full.
    handler->stopAfter = 3000;
    r->SetDownloadHandler(std::move(handler));
    ASSERT_TRUE(RunToEnd(r));
    auto* h = static_cast<CountingScript*>(r->downloadHandler());
    EXPECT_EQ(r->result(), WebRequest::Result::DataProcessingError);
    EXPECT_FALSE(r->error().empty());
    EXPECT_EQ(h->received.size(), 3072u);  // the refused chunk is already in
    EXPECT_FALSE(h->completed);
}

// A capped buffer refuses a reply that announces more than its cap before keeping any of it, and
// a body that grows past the cap (no length announced) at the chunk that crosses it.
TEST_F(WebRequestTest, CappedBufferRefusesARepliesAboveItsCap) {
    auto r = WebRequest::Get(base_ + "/big.bin");
    // Get installs a DownloadHandlerBuffer by default, which makes this cast valid. The cap has to
    // be set before the send, since the announced length is checked when the reply's headers
    // arrive.
    static_cast<DownloadHandlerBuffer*>(r->downloadHandler())->SetMaxBytes(1000);
    ASSERT_TRUE(RunToEnd(r));
    EXPECT_EQ(r->result(), WebRequest::Result::DataProcessingError);
    EXPECT_EQ(r->error(), "the reply of 300000 bytes is above the cap of 1000 bytes");
    EXPECT_TRUE(static_cast<DownloadHandlerBuffer*>(r->downloadHandler())->bytes().empty());

    auto atCap = WebRequest::Get(base_ + "/hello.txt");
    // "hello world" is exactly 11 bytes: a body as large as the cap is still accepted.
    static_cast<DownloadHandlerBuffer*>(atCap->downloadHandler())->SetMaxBytes(11);
    ASSERT_TRUE(RunToEnd(atCap));
    EXPECT_EQ(atCap->result(), WebRequest::Result::Success) << atCap->error();
    EXPECT_EQ(atCap->downloadHandler()->text(), "hello world");

    // Drives the handler by hand, without a request, to give it a reply that announces no length.
    // The first 6 bytes fit under 10; the second chunk would make 12, so it is refused whole, the
    // error names 12 and the text stays at 6 bytes.
    DownloadHandlerBuffer unannounced;
    unannounced.SetMaxBytes(10);
    const std::string chunk = "123456";
    const auto* bytes = reinterpret_cast<const uint8_t*>(chunk.data());
    EXPECT_TRUE(unannounced.OnResponse(WebResponseInfo{}));
    EXPECT_TRUE(unannounced.OnData(bytes, chunk.size()));
    EXPECT_FALSE(unannounced.OnData(bytes, chunk.size()));
    EXPECT_EQ(unannounced.error(), "the reply of 12 bytes is above the cap of 10 bytes");
    EXPECT_EQ(unannounced.text(), "123456");
}

// The handler is still running when it aborts its own request, so the end has to wait until the
// callback has returned. ReceiveData answers true here, so the count of one chunk shows that the
// abort alone stops further deliveries.
TEST_F(WebRequestTest, AbortFromInsideAHandlerCallbackEndsAfterTheStep) {
    auto r = WebRequest::Get(base_ + "/big.bin");
    auto handler = std::make_unique<CountingScript>(1024);
    // A raw pointer, because the request owns the handler and the handler owns onChunk: a shared
    // pointer in the lambda would close that circle and the request would never be freed.
    WebRequest* raw = r.get();
    handler->onChunk = [raw] { raw->Abort(); };
    r->SetDownloadHandler(std::move(handler));
    ASSERT_TRUE(RunToEnd(r));
    EXPECT_EQ(r->result(), WebRequest::Result::ConnectionError);
    EXPECT_EQ(r->error(), "Request aborted");
    EXPECT_EQ(static_cast<CountingScript*>(r->downloadHandler())->chunks, 1);
}

TEST_F(WebRequestTest, TimeoutRunsOnTheInjectedClock) {
    g_fakeNow = 1'000'000'000;
    // Injected before the send, so that the start of the request and the later checks are measured
    // on the same clock.
    SetWebRequestClock(&FakeNow);
    ResFault silence;
    silence.silenceAfterHeaders = true;
    server_->AddFault("/big.bin", silence);
    auto r = WebRequest::Get(base_ + "/big.bin");
    r->SetTimeout(5);
    r->SendWebRequest();
    ASSERT_TRUE(PollUntil([&] { return server_->RequestCount("/big.bin") == 1; }));
    // Gives the headers real time to arrive while the fake time stands still, so these polls
    // cannot bring the timeout closer.
    for (int i = 0; i < 20; ++i) WebRequestLoop::Current().Poll(1);
    g_fakeNow += 4'900'000'000;  // 4.9 s: still waiting
    WebRequestLoop::Current().Poll(1);
    EXPECT_FALSE(r->isDone());
    // The clock goes from 1.0 s to 5.9 s and now to 6.0 s, exactly 5 s after the send. Reaching
    // the limit is enough; it need not be passed.
    g_fakeNow += 100'000'000;  // 5.0 s
    WebRequestLoop::Current().Poll(0);
    ASSERT_TRUE(r->isDone());
    EXPECT_EQ(r->result(), WebRequest::Result::ConnectionError);
    EXPECT_EQ(r->error(), "Request timeout");
}

TEST_F(WebRequestTest, CutTransferIsAConnectionErrorAfterTheBytesItGot) {
    ResFault cut;
    cut.resetAfterBytes = 100000;
    server_->AddFault("/big.bin", cut);
    auto r = WebRequest::Get(base_ + "/big.bin");
    ASSERT_TRUE(RunToEnd(r));
    EXPECT_EQ(r->result(), WebRequest::Result::ConnectionError);
    EXPECT_EQ(r->error().rfind("Failed to receive data", 0), 0u) << r->error();
    // The count covers body bytes only and keeps what arrived before the cut, though the request
    // failed.
    EXPECT_EQ(r->downloadedBytes(), 100000u);
}

// Current() gives the worker a loop of its own, so the request is sent, polled and released on
// that one thread. The outcome is copied to plain variables, which is sound because they are read
// only after the join.
TEST_F(WebRequestTest, WorkerThreadDrivesItsOwnRequests) {
    std::string text;
    WebRequest::Result result = WebRequest::Result::InProgress;
    std::thread worker([&] {
        auto r = WebRequest::Get(base_ + "/hello.txt");
        if (RunToEnd(r)) {
            result = r->result();
            text = r->downloadHandler()->text();
        }
    });
    worker.join();
    EXPECT_EQ(result, WebRequest::Result::Success);
    EXPECT_EQ(text, "hello world");
}

TEST_F(WebRequestTest, ScopedLoopKeepsItsRequestsApart) {
    auto outer = WebRequest::Get(base_ + "/hello.txt");
    outer->SendWebRequest();
    {
        // Until the closing brace Current() is the scope's loop, so PollUntil drives only inner.
        // The active count of 1 shows that outer, sent before, stayed with the thread's usual
        // loop.
        WebRequestLoopScope scope;
        auto inner = WebRequest::Get(base_ + "/hello.txt");
        inner->SendWebRequest();
        EXPECT_EQ(scope.loop().activeCount(), 1u);
        ASSERT_TRUE(PollUntil([&] { return inner->isDone(); }));
        EXPECT_FALSE(outer->isDone());  // not polled by the scope
    }
    ASSERT_TRUE(PollUntil([&] { return outer->isDone(); }));
    EXPECT_EQ(outer->result(), WebRequest::Result::Success);
}

TEST_F(WebRequestTest, DroppingARunningRequestLeavesTheLoop) {
    ResFault silence;
    silence.silenceAfterHeaders = true;
    server_->AddFault("/big.bin", silence);
    {
        auto r = WebRequest::Get(base_ + "/big.bin");
        r->SendWebRequest();
        for (int i = 0; i < 10; ++i) WebRequestLoop::Current().Poll(2);
    }
    // The request would not end by itself, as the server stays silent after the headers. Its last
    // owner is gone, and the loop must neither keep it alive nor go on counting it.
    EXPECT_EQ(WebRequestLoop::Current().Poll(0), 0u);
}

// Waits (without polling any loop) until pred holds or 10 s of wall time pass.
template <class Pred>
bool WaitUntil(Pred done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        // Yields instead of polling: a poll could let the request end and would hide whether the
        // network thread sent it unaided.
        std::this_thread::yield();
    }
    return true;
}

TEST_F(WebRequestTest, RequestGoesOutWhenSentNotAtTheNextPoll) {
    auto r = WebRequest::Get(base_ + "/hello.txt");
    r->SendWebRequest();
    ASSERT_TRUE(WaitUntil([&] { return server_->RequestCount("/hello.txt") == 1; }));
    // The reply may well be in by now; the request shows it only once its loop is polled.
    EXPECT_FALSE(r->isDone());
    EXPECT_EQ(r->downloadedBytes(), 0u);
    ASSERT_TRUE(PollUntil([&] { return r->isDone(); }));
    EXPECT_EQ(r->downloadHandler()->text(), "hello world");
}

TEST_F(WebRequestTest, AbortOrDisposeMidTransferRemovesThePartialFileAndLeavesTheTarget) {
    ResFault drip;
    drip.dripBytes = 1000;
    drip.dripIntervalMs = 20;
    server_->AddFault("/big.bin", drip);
    fs::path target = root_ / "out" / "big.bin";
    fs::path temp = root_ / "out" / "big.bin.tmp";
    // Stands for a file from an earlier download, and also makes the "out" folder that the file
    // handler needs.
    WriteFile(target, "installed");
    enum class End { Abort, Dispose };
    for (End end : {End::Abort, End::Dispose}) {
        auto r = WebRequest::Get(base_ + "/big.bin");
        r->SetDownloadHandler(std::make_unique<DownloadHandlerFile>(temp.string()));
        r->SendWebRequest();
        ASSERT_TRUE(PollUntil([&] { return r->downloadedBytes() >= 2000; }));
        // Makes sure there is a partial file; otherwise its absence after the end would prove
        // nothing.
        ASSERT_TRUE(fs::exists(temp));
        if (end == End::Abort) {
            r->Abort();
        } else {
            r->Dispose();
        }
        EXPECT_TRUE(r->isDone());
        EXPECT_EQ(r->error(), "Request aborted");
        EXPECT_FALSE(fs::exists(temp));
        // With the network thread joined nothing can write the file again.
        WebRequest::ShutdownNetwork();
        EXPECT_FALSE(fs::exists(temp));
        EXPECT_EQ(ReadFile(target), "installed");
    }
}

// Covers three kinds of running transfer: a file written on the network thread, a script handler
// fed by polls, and a memory buffer whose body has not arrived.
TEST_F(WebRequestTest, ShutDownEndsRunningTransfersAsAbortedAndLaterSendsWork) {
    ResFault drip;
    drip.dripBytes = 1000;
    drip.dripIntervalMs = 20;
    server_->AddFault("/big.bin", drip);
    ResFault silence;
    silence.silenceAfterHeaders = true;
    WriteFile(root_ / "www" / "quiet.bin", Pattern(5000));
    server_->AddFault("/quiet.bin", silence);
    fs::path temp = root_ / "big.bin.tmp";
    auto file = WebRequest::Get(base_ + "/big.bin");
    file->SetDownloadHandler(std::make_unique<DownloadHandlerFile>(temp.string()));
    auto script = WebRequest::Get(base_ + "/big.bin");
    script->SetDownloadHandler(std::make_unique<CountingScript>(1024));
    auto quiet = WebRequest::Get(base_ + "/quiet.bin");
    for (auto& r : {file, script, quiet}) r->SendWebRequest();
    // All three must be under way first. The quiet one receives no body, so its status code is the
    // only sign that its headers are in.
    ASSERT_TRUE(PollUntil([&] {
        return file->downloadedBytes() > 0 && script->downloadedBytes() > 0 && quiet->responseCode() == 200;
    }));
    WebRequest::ShutdownNetwork();
    EXPECT_FALSE(fs::exists(temp));  // removed on the network thread before it stopped
    for (auto& r : {file, script, quiet}) EXPECT_FALSE(r->isDone());  // seen at the next poll only
    // One poll without waiting has to deliver all three ends, since the network thread has already
    // stopped and nothing more can arrive.
    WebRequestLoop::Current().Poll(0);
    for (auto& r : {file, script, quiet}) {
        EXPECT_TRUE(r->isDone());
        EXPECT_EQ(r->result(), WebRequest::Result::ConnectionError);
        EXPECT_EQ(r->error(), "Request aborted");
        EXPECT_TRUE(r->downloadHandler()->isDone());
    }
    EXPECT_FALSE(static_cast<CountingScript*>(script->downloadHandler())->completed);
    EXPECT_EQ(WebRequestLoop::Current().activeCount(), 0u);

    auto again = WebRequest::Get(base_ + "/hello.txt");
    ASSERT_TRUE(RunToEnd(again));
    EXPECT_EQ(again->downloadHandler()->text(), "hello world");
}

TEST_F(WebRequestTest, ScriptHandlerTakesABodyLargerThanTheWaitingLimit) {
    // More than the transfer may keep waiting for the poll: it pauses and goes on as polls take it.
    std::string body = Pattern(9 * 1024 * 1024);
    WriteFile(root_ / "www" / "large.bin", body);
    auto r = WebRequest::Get(base_ + "/large.bin");
    r->SetDownloadHandler(std::make_unique<CountingScript>(64 * 1024));
    ASSERT_TRUE(RunToEnd(r));
    auto* h = static_cast<CountingScript*>(r->downloadHandler());
    EXPECT_EQ(r->result(), WebRequest::Result::Success) << r->error();
    EXPECT_EQ(h->received.size(), body.size());
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of 9 MiB each.
    EXPECT_TRUE(h->received == body);
    EXPECT_TRUE(h->completed);
}

TEST_F(WebRequestTest, ManyAtOnceShareTheLoop) {
    // The test holds the requests itself, because the loop does not keep a dropped one alive and
    // their texts are read after the end.
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (int i = 0; i < 40; ++i) {
        requests.push_back(WebRequest::Get(base_ + "/hello.txt"));
        requests.back()->SendWebRequest();
    }
    ASSERT_TRUE(PollUntil([&] { return WebRequestLoop::Current().activeCount() == 0; }));
    for (auto& r : requests) EXPECT_EQ(r->downloadHandler()->text(), "hello world");
    // 40 equal addresses must give 40 requests at the server: none is merged with another or
    // answered from an earlier reply.
    EXPECT_EQ(server_->RequestCount("/hello.txt"), 40u);
}

}  // namespace
}  // namespace engine
