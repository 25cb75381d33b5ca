// WebRequestUtility against an in-process resserve on 127.0.0.1 and against real files, on a
// stepped player: reads, downloads (replacing and ranged append), POST, the sprite read, the
// synchronous forms on worker threads, the 5 s time-out (injected request clock) and the GetBytes
// 10 s cap (stepped real-time clock), and HTTPS with a throw-away CA.
#include "foundation/net/WebRequestUtility.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/asset/AssetBundleFormat.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "foundation/log/Log.h"
#include "foundation/log/LogInfo.h"
#include "testing/Resserve.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

namespace fs = std::filesystem;
using Error = WebRequestUtility::Error;
using Bytes = WebRequestUtility::Bytes;

std::string Pattern(size_t n, int seed = 0) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + (i * 13 + seed + i / 97) % 26);
    return s;
}

std::string PngOf(int w, int h) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4), 200);
    std::vector<uint8_t> png = engine::EncodePng(w, h, rgba);
    return std::string(png.begin(), png.end());
}

class LineRecorder : public ILogAppender {
public:
    bool IsExclude() const override { return false; }
    void SetIsExclude(bool) override {}
    void Write(LogMessageType level, std::string_view format, std::span<const FormatArg> args) override {
        std::lock_guard lock(mutex);
        lines.push_back(LogInfo(level, format, args).GetOutFormatStr());
    }
    LogMessageType Level() const override { return LogMessageType::MSG_STATUS; }
    void SetLevel(LogMessageType) override {}
    bool Contains(const std::string& part) {
        std::lock_guard lock(mutex);
        for (auto& l : lines) {
            if (l.find(part) != std::string::npos) return true;
        }
        return false;
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

std::atomic<int64_t> g_netNow{0};
int64_t NetNow() { return g_netNow.load(); }

// Holds a route's answer until the test lets it go (or the server stops).
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    void Open() {
        {
            std::lock_guard l(m);
            open = true;
        }
        cv.notify_all();
    }
    void Wait() {
        std::unique_lock l(m);
        cv.wait_for(l, std::chrono::seconds(20), [&] { return open; });
    }
};

class WebRequestUtilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        www_ = player_.folder().Join("www");
        fs::create_directories(www_);
        player_.folder().WriteFile("www/hello.txt", "hello world");
        player_.folder().WriteFile("www/empty.txt", "");
        player_.folder().WriteFile("www/big.bin", Pattern(200000));
        player_.folder().WriteFile("www/img.png", PngOf(256, 128));
        player_.folder().WriteFile("www/notimg.png", "this is not a png");
        server_ = std::make_unique<test::Resserve>(www_);
        auto go = engine::GameObject::Create("main");
        main_ = go->AddComponent<engine::Component>();
        WebRequestUtility::SetMainBehaviour(main_);
        recorder_ = std::make_shared<LineRecorder>();
        Log::AddAppender(recorder_);
    }
    void TearDown() override {
        Log::RemoveAppender(recorder_);
        engine::SetWebRequestClock(nullptr);
        engine::WebRequest::SetDefaultCertificateAuthorityFile("");
        WebRequestUtility::SetMainBehaviour({});
        server_.reset();
    }
    std::string Url(const std::string& path) const { return server_->Url(path); }
    tools::ResServer& server() { return server_->server(); }

    // Steps frames, with a short real pause so loopback transfers move, until pred holds (10 s bound).
    bool StepUntil(const std::function<bool()>& pred) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            player_.Step();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return true;
    }
    bool WaitFor(const std::function<bool()>& pred) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Runs one ranged-append download of the served path into target until it reports; its error
    // ("unset" when it never reported).
    Error RunAppend(const std::string& path, const std::string& target,
                    WebRequestUtility::ProgressCallback progress = {}) {
        Error error = "unset";
        bool called = false;
        main_->StartCoroutine(WebRequestUtility::DownloadFileAppend(
            Url(path), target,
            [&](const Error& e) {
                called = true;
                error = e;
            },
            std::move(progress)));
        EXPECT_TRUE(StepUntil([&] { return called; }));
        return error;
    }
    std::vector<std::string> TempFilesIn(const std::string& folder) {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(folder)) {
            if (e.path().extension() == ".tmp") out.push_back(e.path().string());
        }
        return out;
    }

    test::SteppedPlayer player_;
    std::string www_;
    std::unique_ptr<test::Resserve> server_;
    engine::Ref<engine::Component> main_;
    std::shared_ptr<LineRecorder> recorder_;
};

TEST_F(WebRequestUtilityTest, AddressRuleAddsFileOnlyToLocalPaths) {
    struct Case {
        std::string in, out;
    } cases[] = {{"http://h/a.txt", "http://h/a.txt"},
                 {"https://h/a.txt", "https://h/a.txt"},
                 {"file:///sdcard/a.txt", "file:///sdcard/a.txt"},
                 {"jar:file:///base.apk!/assets/a.txt", "jar:file:///base.apk!/assets/a.txt"},
                 {"/data/x/a.txt", "file:///data/x/a.txt"},
                 {"HTTP://H/A.TXT", "file://HTTP://H/A.TXT"}};
    for (const auto& c : cases) EXPECT_EQ(WebRequestUtility::ApplyAddressRule(c.in), c.out) << c.in;
}

TEST_F(WebRequestUtilityTest, GetCallsBackWithTextOrError) {
    tools::ResFault fault;
    fault.status = 500;
    server().AddFault("/hello.txt", fault, 2, 1);  // the second request only
    struct Case {
        std::string path;
        Error error;
        std::string text;
    } cases[] = {{"/hello.txt", std::nullopt, "hello world"},
                 {"/hello.txt", "HTTP/1.1 500 Internal Server Error", ""},
                 {"/missing.txt", "HTTP/1.1 404 Not Found", ""}};
    for (const auto& c : cases) {
        bool called = false;
        Error error;
        std::string text = "unset";
        WebRequestUtility::Get(Url(c.path), [&](const Error& e, const std::string& t) {
            called = true;
            error = e;
            text = t;
        });
        ASSERT_TRUE(StepUntil([&] { return called; }));
        EXPECT_EQ(error, c.error) << c.path;
        EXPECT_EQ(text, c.text) << c.path;
    }
}

TEST_F(WebRequestUtilityTest, EmptyBodyIsAnErrorNamingTheAddress) {
    std::string path = player_.folder().WriteFile("data/x/a.txt", "");
    std::string expected = "req file://" + path + " ret empty!!!";

    auto bytes = WebRequestUtility::GetBytes(path);
    EXPECT_EQ(bytes.error, expected);
    EXPECT_FALSE(bytes.bytes.has_value());

    auto text = WebRequestUtility::GetSync(path);
    EXPECT_EQ(text.error, expected);
    EXPECT_FALSE(text.text.has_value());

    bool called = false;
    WebRequestUtility::Get(path, [&](const Error& e, const std::string& t) {
        called = true;
        EXPECT_EQ(e, expected);
        EXPECT_EQ(t, "");
    });
    ASSERT_TRUE(StepUntil([&] { return called; }));

    auto http = WebRequestUtility::GetSync(Url("/empty.txt?token=secret"));
    EXPECT_EQ(http.error, "req " + Url("/empty.txt") + " ret empty!!!");  // no query in the text
}

TEST_F(WebRequestUtilityTest, CappedReadsRefuseAnOversizedLocalFileBeforeReadingIt) {
    const std::string huge = player_.folder().WriteFile("data/huge.bytes", "");
    fs::resize_file(huge, uint64_t{2} << 30);  // sparse: no disk used
    const std::string expected = huge + " is 2147483648 bytes, above the cap of 1024 bytes";
    for (const std::string& address : {huge, "file://" + huge}) {
        auto bytes = WebRequestUtility::GetBytes(address, 1024);
        EXPECT_EQ(bytes.error, expected) << address;
        EXPECT_FALSE(bytes.bytes.has_value());
        auto text = WebRequestUtility::GetSync(address, 1024);
        EXPECT_EQ(text.error, expected) << address;
        EXPECT_FALSE(text.text.has_value());
    }
    // At the cap a file is read; a body above it from a server is refused when it arrives.
    const std::string small = player_.folder().WriteFile("data/small.txt", "0123456789");
    EXPECT_EQ(WebRequestUtility::GetSync(small, 10).text, "0123456789");
    auto http = WebRequestUtility::GetBytes(Url("/hello.txt"), 5);
    EXPECT_EQ(http.error, Url("/hello.txt") + ": the reply of 11 bytes is above the cap of 5 bytes");
    EXPECT_FALSE(http.bytes.has_value());
    EXPECT_EQ(WebRequestUtility::GetSync(Url("/hello.txt"), 11).text, "hello world");
}

TEST_F(WebRequestUtilityTest, SynchronousReadsWorkOnAWorkerThread) {
    WebRequestUtility::TextResult text;
    WebRequestUtility::BytesResult bytes;
    std::thread worker([&] {
        text = WebRequestUtility::GetSync(Url("/hello.txt"));
        bytes = WebRequestUtility::GetBytes(Url("/big.bin"));
    });
    worker.join();
    EXPECT_EQ(text.error, std::nullopt);
    EXPECT_EQ(text.text, "hello world");
    ASSERT_TRUE(bytes.bytes.has_value());
    EXPECT_EQ(std::string(bytes.bytes->begin(), bytes.bytes->end()), Pattern(200000));
}

TEST_F(WebRequestUtilityTest, ReadTimesOutAfterFiveSecondsOfRequestTime) {
    g_netNow = 1'000'000'000;
    engine::SetWebRequestClock(&NetNow);
    tools::ResFault late;
    late.delayMs = 60000;  // answers late (ended early by the server's stop)
    server().AddFault("/hello.txt", late);
    WebRequestUtility::TextResult result;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = WebRequestUtility::GetSync(Url("/hello.txt"));
        done = true;
    });
    ASSERT_TRUE(WaitFor([&] { return server().RequestCount("/hello.txt") == 1; }));
    g_netNow += 4'900'000'000;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(done.load());
    g_netNow += 100'000'000;
    ASSERT_TRUE(WaitFor([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(result.error, "Request timeout");
    EXPECT_FALSE(result.text.has_value());
}

TEST_F(WebRequestUtilityTest, FrameFormsTimeOutAndPostWaitsLongerButNotForever) {
    g_netNow = 1'000'000'000;
    engine::SetWebRequestClock(&NetNow);
    auto never = std::make_shared<Gate>();
    server().SetRoute("GET", "/never", [never](const tools::ResRequest&) {
        never->Wait();
        return tools::ResReply{};
    });
    server().SetRoute("POST", "/never", [never](const tools::ResRequest&) {
        never->Wait();
        return tools::ResReply{};
    });
    Error getError;
    bool got = false;
    std::string postStatus, postText;
    WebRequestUtility::Get(Url("/never"), [&](const Error& e, const std::string&) {
        got = true;
        getError = e;
    });
    WebRequestUtility::Post(Url("/never"), "x", "text/plain", [&](const std::string& st, const std::string& t) {
        postStatus = st;
        postText = t;
    });
    ASSERT_TRUE(StepUntil([&] { return server().RequestCount("/never") == 2; }));
    g_netNow += 5'000'000'000;  // the read's 5 s
    ASSERT_TRUE(StepUntil([&] { return got; }));
    EXPECT_EQ(getError, "Request timeout");
    player_.Step(5);
    EXPECT_EQ(postStatus, "");  // the POST is still waiting
    g_netNow += 55'000'000'000;  // 60 s in all
    ASSERT_TRUE(StepUntil([&] { return !postStatus.empty(); }));
    EXPECT_EQ(postStatus, "fail");
    EXPECT_EQ(postText, " Request timeout");
    never->Open();
}

TEST_F(WebRequestUtilityTest, GetBytesGivesUpAfterTenSecondsOfRealTime) {
    // Gates are shared with the routes: a server thread may reach one after this test body moved on.
    auto gate = std::make_shared<Gate>();
    server().SetRoute("GET", "/slow.bin", [gate](const tools::ResRequest&) {
        gate->Wait();
        return tools::ResReply{200, "application/octet-stream", "late bytes", {}};
    });
    // Ends at 9.9 s: its own outcome.
    {
        WebRequestUtility::BytesResult result;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            result = WebRequestUtility::GetBytes(Url("/slow.bin"));
            done = true;
        });
        ASSERT_TRUE(WaitFor([&] { return server().RequestCount("/slow.bin") == 1; }));
        engine::Time::AdvanceRealtime(9.9);
        // Past the time-out plus 1 s: a slow read is reported, and goes on.
        std::string slow = "[加载] 资源读取异常 时间超时 [文件名]:" + Url("/slow.bin") + " 进度0";
        ASSERT_TRUE(WaitFor([&] { return recorder_->Contains(slow); }));
        EXPECT_FALSE(done.load());
        gate->Open();
        ASSERT_TRUE(WaitFor([&] { return done.load(); }));
        worker.join();
        EXPECT_EQ(result.error, std::nullopt);
        ASSERT_TRUE(result.bytes.has_value());
        EXPECT_EQ(std::string(result.bytes->begin(), result.bytes->end()), "late bytes");
    }
    // Not ended after 10.0 s: the cap.
    {
        auto never = std::make_shared<Gate>();
        server().SetRoute("GET", "/never.bin", [never](const tools::ResRequest&) {
            never->Wait();
            return tools::ResReply{};
        });
        WebRequestUtility::BytesResult result;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            result = WebRequestUtility::GetBytes(Url("/never.bin?k=v"));
            done = true;
        });
        ASSERT_TRUE(WaitFor([&] { return server().RequestCount("/never.bin") == 1; }));
        engine::Time::AdvanceRealtime(10.05);
        ASSERT_TRUE(WaitFor([&] { return done.load(); }));
        worker.join();
        never->Open();
        EXPECT_EQ(result.error, "资源读取异常 时间超过10S 文件名");
        EXPECT_FALSE(result.bytes.has_value());
        EXPECT_TRUE(recorder_->Contains("[加载] 资源读取异常 时间超过10S 文件名:" + Url("/never.bin")));
    }
}

TEST_F(WebRequestUtilityTest, DownloadWritesTheFileAndReportsProgress) {
    std::string target = player_.persistentPath() + "/a/b/big.bin";
    Error error = "unset";
    bool called = false;
    int progressCalls = 0;
    uint64_t lastBytes = 0;
    tools::ResFault drip;
    drip.dripBytes = 50000;
    drip.dripIntervalMs = 5;
    server().AddFault("/big.bin", drip);
    WebRequestUtility::Download(
        Url("/big.bin"), target,
        [&](const Error& e) {
            called = true;
            error = e;
        },
        [&](uint64_t bytes, float fraction) {
            ++progressCalls;
            EXPECT_GE(bytes, lastBytes);
            EXPECT_GE(fraction, 0.0f);
            EXPECT_LE(fraction, 1.0f);
            lastBytes = bytes;
        });
    ASSERT_TRUE(StepUntil([&] { return called; }));
    EXPECT_EQ(error, std::nullopt);
    EXPECT_GT(progressCalls, 1);
    EXPECT_EQ(player_.folder().ReadFile("persistent/a/b/big.bin"), Pattern(200000));
    EXPECT_TRUE(TempFilesIn(player_.persistentPath() + "/a/b").empty());

    EXPECT_EQ(WebRequestUtility::DownloadSync(Url("/hello.txt"), target), std::nullopt);
    EXPECT_EQ(player_.folder().ReadFile("persistent/a/b/big.bin"), "hello world");
}

TEST_F(WebRequestUtilityTest, FailedDownloadLeavesTheExistingFileAlone) {
    std::string target = player_.folder().WriteFile("persistent/keep.bin", "the good file");
    tools::ResFault cut;
    cut.resetAfterBytes = 50000;
    server().AddFault("/big.bin", cut);
    struct Case {
        std::string path;
        std::string errorStart;
    } cases[] = {{"/missing.bin", "HTTP/1.1 404 Not Found"}, {"/big.bin", "Failed to receive data"}};
    for (const auto& c : cases) {
        Error error = WebRequestUtility::DownloadFile(Url(c.path), target);
        ASSERT_TRUE(error.has_value()) << c.path;
        EXPECT_EQ(error->rfind(c.errorStart, 0), 0u) << *error;
        EXPECT_EQ(player_.folder().ReadFile("persistent/keep.bin"), "the good file");
        EXPECT_TRUE(TempFilesIn(player_.persistentPath()).empty());
    }
    EXPECT_EQ(WebRequestUtility::DownloadFile(Url("/hello.txt"), target), std::nullopt);
    EXPECT_EQ(player_.folder().ReadFile("persistent/keep.bin"), "hello world");
}

TEST_F(WebRequestUtilityTest, StoppedDownloadRoutineReleasesItsRequest) {
    std::string target = player_.folder().WriteFile("persistent/keep.bin", "old");
    tools::ResFault drip;
    drip.dripBytes = 1000;
    drip.dripIntervalMs = 20;
    server().AddFault("/big.bin", drip);
    bool called = false;
    uint64_t seen = 0;
    engine::Coroutine c = WebRequestUtility::DownloadFileAsync(
        Url("/big.bin"), target, [&](const Error&) { called = true; }, [&](uint64_t b, float) { seen = b; });
    ASSERT_TRUE(c.running());
    ASSERT_TRUE(StepUntil([&] { return seen >= 2000; }));
    main_->StopCoroutine(c);
    player_.Step();
    EXPECT_FALSE(called);
    EXPECT_EQ(engine::WebRequestLoop::ThreadDefault().activeCount(), 0u);
    EXPECT_EQ(player_.folder().ReadFile("persistent/keep.bin"), "old");
    EXPECT_TRUE(TempFilesIn(player_.persistentPath()).empty());
}

TEST_F(WebRequestUtilityTest, AppendDownloadContinuesFromTheLengthOnDisk) {
    std::string full = Pattern(1500, 3);
    player_.folder().WriteFile("www/part.bin", full);
    // 1,000 bytes on disk: asks for bytes=1000- and ends with 1,500.
    std::string target = player_.folder().WriteFile("persistent/part.bin", full.substr(0, 1000));
    EXPECT_EQ(RunAppend("/part.bin", target), std::nullopt);
    EXPECT_EQ(server().LastRequestHeaders("/part.bin").at("Range"), "bytes=1000-");
    EXPECT_EQ(player_.folder().ReadFile("persistent/part.bin"), full);

    // Missing file: created, bytes=0-.
    std::string fresh = player_.persistentPath() + "/new/part.bin";
    EXPECT_EQ(RunAppend("/part.bin", fresh), std::nullopt);
    EXPECT_EQ(server().LastRequestHeaders("/part.bin").at("Range"), "bytes=0-");
    EXPECT_EQ(player_.folder().ReadFile("persistent/new/part.bin"), full);
}

TEST_F(WebRequestUtilityTest, AppendDownloadResumesACutTransfer) {
    std::string full = Pattern(300000, 5);
    player_.folder().WriteFile("www/cut.bin", full);
    tools::ResFault cut;
    cut.resetAfterBytes = 120000;
    server().AddFault("/cut.bin", cut, 1, 1);
    std::string target = player_.persistentPath() + "/cut.bin";
    uint64_t lastProgress = 0;
    auto runAppend = [&] {
        return RunAppend("/cut.bin", target, [&](uint64_t bytes, float) { lastProgress = bytes; });
    };
    Error first = runAppend();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(fs::file_size(target), 120000u);  // what arrived is kept
    EXPECT_EQ(runAppend(), std::nullopt);
    EXPECT_EQ(server().LastRequestHeaders("/cut.bin").at("Range"), "bytes=120000-");
    EXPECT_EQ(player_.folder().ReadFile("persistent/cut.bin"), full);
    EXPECT_EQ(lastProgress, 180000u);
}

TEST_F(WebRequestUtilityTest, AppendDownloadTakesA200AsTheWholeFileAndWritesNothingElse) {
    std::string full = Pattern(5000, 7);
    player_.folder().WriteFile("www/whole.bin", full);
    std::string target = player_.folder().WriteFile("persistent/whole.bin", "stale prefix");
    tools::ResFault status;
    status.status = 500;
    server().AddFault("/whole.bin", status, 1, 1);
    tools::ResFault ignore;
    ignore.ignoreRange = true;
    server().AddFault("/whole.bin", ignore, 3, 1);

    tools::ResFault shifted;
    shifted.contentRangeShift = -2;
    server().AddFault("/whole.bin", shifted, 2, 1);

    EXPECT_EQ(RunAppend("/whole.bin", target), "HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(player_.folder().ReadFile("persistent/whole.bin"), "stale prefix");
    // 206 "bytes 10-..." to "bytes=12-": not where the file ends.
    Error wrongRange = RunAppend("/whole.bin", target);
    ASSERT_TRUE(wrongRange.has_value());
    EXPECT_NE(wrongRange->find("Content-Range"), std::string::npos) << *wrongRange;
    EXPECT_EQ(player_.folder().ReadFile("persistent/whole.bin"), "stale prefix");
    // 200 to "bytes=12-": the reply replaces the file.
    EXPECT_EQ(RunAppend("/whole.bin", target), std::nullopt);
    EXPECT_EQ(player_.folder().ReadFile("persistent/whole.bin"), full);
    EXPECT_TRUE(TempFilesIn(player_.persistentPath()).empty());
}

TEST_F(WebRequestUtilityTest, PostReportsStatusWordAndTrimmedText) {
    server().SetRoute("POST", "/empty", [](const tools::ResRequest&) { return tools::ResReply{200, "text/plain", "", {}}; });
    struct Case {
        std::string path, body, status, text;
    } cases[] = {{"/echo", "  word \r\n", "succ", "word"},
                 {"/empty", "x", "fail", "response is empty"},
                 {"/nowhere", "x", "fail", " HTTP/1.1 405 Method Not Allowed"}};
    for (const auto& c : cases) {
        bool called = false;
        std::string status, text;
        WebRequestUtility::Post(Url(c.path), c.body, "text/plain", [&](const std::string& s, const std::string& t) {
            called = true;
            status = s;
            text = t;
        });
        ASSERT_TRUE(StepUntil([&] { return called; }));
        EXPECT_EQ(status, c.status) << c.path;
        EXPECT_EQ(text, c.text) << c.path;
    }
    EXPECT_EQ(server().LastRequestHeaders("/echo").at("Content-Type"), "text/plain");
}

TEST_F(WebRequestUtilityTest, SpriteReadTakesTheImageSizeAndReportsBadImages) {
    bool called = false;
    Error error = "unset";
    engine::Ref<engine::Sprite> sprite;
    WebRequestUtility::GetSpriteAsync(Url("/img.png"), 2, 2, [&](const Error& e, engine::Ref<engine::Sprite> s) {
        called = true;
        error = e;
        sprite = s;
    });
    ASSERT_TRUE(StepUntil([&] { return called; }));
    EXPECT_EQ(error, std::nullopt);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->rect().width, 256.0f);
    EXPECT_EQ(sprite->rect().height, 128.0f);
    EXPECT_EQ(sprite->pivot(), engine::Vector2(128, 64));

    called = false;
    WebRequestUtility::GetSpriteAsync(Url("/notimg.png"), 2, 2, [&](const Error& e, engine::Ref<engine::Sprite> s) {
        called = true;
        error = e;
        sprite = s;
    });
    ASSERT_TRUE(StepUntil([&] { return called; }));
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("image decode failed"), std::string::npos) << *error;
    EXPECT_FALSE(sprite);
}

TEST_F(WebRequestUtilityTest, RoutinesWithoutAMainComponentStillRun) {
    WebRequestUtility::SetMainBehaviour({});
    bool called = false;
    WebRequestUtility::Get(Url("/hello.txt"), [&](const Error& e, const std::string& t) {
        called = true;
        EXPECT_EQ(e, std::nullopt);
        EXPECT_EQ(t, "hello world");
    });
    ASSERT_TRUE(StepUntil([&] { return called; }));
}

TEST_F(WebRequestUtilityTest, WaitGetIsReturnedUnstarted) {
    bool called = false;
    engine::Routine r = WebRequestUtility::WaitGet(Url("/hello.txt"), [&](const Error& e, const std::optional<Bytes>& b) {
        called = true;
        EXPECT_EQ(e, std::nullopt);
        ASSERT_TRUE(b.has_value());
        EXPECT_EQ(std::string(b->begin(), b->end()), "hello world");
    });
    player_.Step(3);
    EXPECT_EQ(server().RequestCount("/hello.txt"), 0u);  // nothing sent
    main_->StartCoroutine(std::move(r));
    ASSERT_TRUE(StepUntil([&] { return called; }));
}

TEST_F(WebRequestUtilityTest, NativeDownloadCallsBackOnTheMainThread) {
    std::string target = player_.persistentPath() + "/native/big.bin";
    bool called = false;
    Error error = "unset";
    std::thread::id where;
    WebRequestUtility::DownloadFileAsyncNative(Url("/big.bin"), target, [&](const Error& e) {
        called = true;
        error = e;
        where = std::this_thread::get_id();
    });
    ASSERT_TRUE(StepUntil([&] { return called; }));
    EXPECT_EQ(where, std::this_thread::get_id());
    EXPECT_EQ(error, std::nullopt);
    EXPECT_EQ(player_.folder().ReadFile("persistent/native/big.bin"), Pattern(200000));
    EXPECT_TRUE(WebRequestUtility::WaitForNativeDownloads(5));
    EXPECT_TRUE(recorder_->Contains("DownloadFileCompleted  "));
}

TEST(WebRequestUtilityHttpsTest, TestCertificateIsAcceptedOnlyWithTheTestCa) {
    test::SteppedPlayer player;
    test::TempDir certs("angler-certs");
    test::TestCertificates c = test::MakeTestCertificates(certs);
    player.folder().WriteFile("www/secure.txt", "over tls");
    test::Resserve server(player.folder().Join("www"), c.certFile, c.keyFile);
    std::string url = server.Url("/secure.txt");
    ASSERT_EQ(url.rfind("https://127.0.0.1:", 0), 0u);

    auto refused = WebRequestUtility::GetSync(url);
    ASSERT_TRUE(refused.error.has_value());
    EXPECT_EQ(refused.error->rfind("Unable to complete SSL connection", 0), 0u) << *refused.error;

    engine::WebRequest::SetDefaultCertificateAuthorityFile(c.caFile);
    auto accepted = WebRequestUtility::GetSync(url);
    engine::WebRequest::SetDefaultCertificateAuthorityFile("");
    EXPECT_EQ(accepted.error, std::nullopt);
    EXPECT_EQ(accepted.text, "over tls");
}

}  // namespace
}  // namespace angler
