// Tests of the multi-channel downloader against the loopback resource server: targets, serial ids,
// the channel limit and same-pass refill, server faults, MD5 verdicts, the idle time-out and the
// capped stall watchdog.
#include "version/DownloaderManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/core/AsciiText.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "testing/Files.h"
#include "testing/Resserve.h"
#include "testing/SteppedPlayer.h"
#include "testing/WebSettle.h"
#include "version/tests/DownloadFrames.h"
#include "version/DownloadDef.h"

namespace angler::DownloadUtils {
namespace {

std::string Body(size_t size, char seed) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + i * 7 % 91);
    return s;
}

std::string Md5(const std::string& s) {
    return DownloadDef::GetMD5HashFromBytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

struct Seen {
    std::string kind;
    int32_t id;
    int64_t frame;
    std::string error;
};

class DownloaderManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = {DownloadDef::MAX_CHANNEL_COUNT_LIMIT, DownloadDef::IDLE_TIMEOUT_SECONDS,
                  DownloadDef::TASK_HYSTERESIS_CHECK_INTERVAL, DownloadDef::MAX_STALL_RESTARTS,
                  DownloadDef::TASK_HYSTERESIS_CHECK_BYTES};
        www_ = player_.folder().Join("www");
        std::filesystem::create_directories(www_);
        server_ = std::make_unique<test::Resserve>(www_);
        manager_ = std::make_unique<DownloaderManager>();
        manager_->OnDownloadStart.Add([this](const DownloadArgs& a) { Record("start", a); });
        manager_->OnDownloadSuccess.Add([this](const DownloadArgs& a) { Record("success", a); });
        manager_->OnDownloadFailure.Add([this](const DownloadArgs& a) { Record("failure", a); });
    }
    void TearDown() override {
        manager_.reset();
        server_.reset();
        DownloadDef::MAX_CHANNEL_COUNT_LIMIT = saved_.limit;
        DownloadDef::IDLE_TIMEOUT_SECONDS = saved_.idle;
        DownloadDef::TASK_HYSTERESIS_CHECK_INTERVAL = saved_.interval;
        DownloadDef::MAX_STALL_RESTARTS = saved_.restarts;
        DownloadDef::TASK_HYSTERESIS_CHECK_BYTES = saved_.checkBytes;
    }
    void Record(const std::string& kind, const DownloadArgs& a) {
        seen_.push_back({kind, a.DownloadSerialId, engine::Time::frameCount(), a.ErrorMsg});
    }
    void Serve(const std::string& name, const std::string& body) {
        std::ofstream(www_ + "/" + name, std::ios::binary) << body;
    }
    // One frame, stepped only once every reply is in (but those of the `hanging_` requests a test
    // means to stall) and written: the stepped clock never runs while the loopback server is still
    // answering or a file is still being written.
    void Frame() {
        ASSERT_TRUE(test::SettleDownloads(hanging_)) << "the loopback server or the writer never finished";
        player_.Step();
        if (onFrame_) onFrame_();
    }
    bool RunUntilIdle(int maxFrames = 20000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (!manager_->IsUpdating() && manager_->GetCurrentCheckingTaskCount() == 0) return true;
            Frame();
        }
        return false;
    }
    int Count(const std::string& kind) const {
        int n = 0;
        for (const auto& s : seen_) n += s.kind == kind;
        return n;
    }
    const Seen* Find(const std::string& kind, int32_t id) const {
        for (const auto& s : seen_)
            if (s.kind == kind && s.id == id) return &s;
        return nullptr;
    }

    struct Saved {
        int32_t limit;
        float idle;
        float interval;
        int32_t restarts;
        int32_t checkBytes;
    } saved_{};
    test::SteppedPlayer player_;
    std::string www_;
    std::unique_ptr<test::Resserve> server_;
    std::unique_ptr<DownloaderManager> manager_;
    std::vector<Seen> seen_;
    std::function<void()> onFrame_;
    size_t hanging_ = 0;
};

TEST_F(DownloaderManagerTest, FileAndMemoryTargetsWithConsecutiveSerialIds) {
    const std::string a = Body(70000, 'a'), b = Body(3000, 'b');
    Serve("a.bin", a);
    Serve("b.bin", b);
    std::vector<uint8_t> memory;
    std::map<int32_t, uint64_t> lastUpdate;
    bool updateAfterEnd = false;
    manager_->OnDownloadUpdate.Add([&](const DownloadArgs& args) {
        if (Find("success", args.DownloadSerialId) != nullptr) updateAfterEnd = true;
        lastUpdate[args.DownloadSerialId] = args.GetDownloadSize();
    });
    manager_->OnDownloadSuccess.Add([&](const DownloadArgs& args) {
        if (args.FullSavePath.empty()) memory = args.DownloadBytes();
    });
    const std::string target = player_.folder().Join("out/deep/a.bin");
    const int32_t first = manager_->AddDownload(target, server_->Url("/a.bin"), Md5(a));
    const int32_t second = manager_->AddDownload(size_t{16}, server_->Url("/b.bin"), "");
    EXPECT_EQ(second, first + 1);
    EXPECT_TRUE(seen_.empty()) << "no event before AddDownload returns";
    EXPECT_TRUE(std::filesystem::is_directory(player_.folder().Join("out/deep"))) << "folder made when queued";
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_NE(Find("success", first), nullptr);
    ASSERT_NE(Find("success", second), nullptr);
    EXPECT_EQ(test::ReadFile(target), a);
    EXPECT_EQ(std::string(memory.begin(), memory.end()), b);
    EXPECT_EQ(manager_->GetCurrentSumDownloadLength(), a.size() + b.size());
    EXPECT_EQ(lastUpdate[first], a.size()) << "every chunk is reported before the outcome";
    EXPECT_EQ(lastUpdate[second], b.size());
    EXPECT_FALSE(updateAfterEnd);
    EXPECT_EQ(manager_->GetCurrentDownloadingTaskCount(), 0);

    // A second download of the same file truncates and rewrites it.
    Serve("a.bin", b);
    manager_->AddDownload(target, server_->Url("/a.bin"), "");
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(test::ReadFile(target), b);
}

TEST_F(DownloaderManagerTest, AtMostTheLimitRunAndAFreedSlotIsRefilledInTheSamePass) {
    DownloadDef::MAX_CHANNEL_COUNT_LIMIT = 20;
    test::ReplyGate gate;  // the first passes run while no reply can come
    for (int i = 0; i < 45; ++i) gate.Hold(server_->server(), "/f" + std::to_string(i), Body(20000 + i * 100, 'c'));
    int maxRunning = 0;
    onFrame_ = [&] { maxRunning = std::max(maxRunning, manager_->GetCurrentDownloadingTaskCount()); };
    for (int i = 0; i < 45; ++i)
        manager_->AddDownload(player_.folder().Join("out/f" + std::to_string(i)), server_->Url("/f" + std::to_string(i)), "");
    hanging_ = 45;
    Frame();
    Frame();
    EXPECT_EQ(manager_->GetCurrentDownloadingTaskCount(), 20);
    EXPECT_EQ(manager_->GetCurrentWaitingTaskCount(), 25);
    hanging_ = 0;
    gate.Open();
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(Count("success"), 45);
    EXPECT_LE(maxRunning, 20);
    EXPECT_LE(server_->server().PeakInFlight(), 20);
    // Every start after the first 20 happens in the frame (pass) of a success.
    for (size_t i = 0; i < seen_.size(); ++i) {
        if (seen_[i].kind != "start" || seen_[i].id < seen_.front().id + 20) continue;
        ASSERT_GT(i, 0u);
        EXPECT_EQ(seen_[i - 1].frame, seen_[i].frame) << "start of " << seen_[i].id;
    }
}

TEST_F(DownloaderManagerTest, ServerFaultsBecomeFailures) {
    struct Case {
        const char* name;
        tools::ResFault fault;
        std::string md5;
        const char* errorPart;
    };
    std::vector<Case> cases;
    cases.push_back({"status", {.status = 404}, "", "404"});
    cases.push_back({"reset", {.resetAfterBytes = 1000}, "", ""});
    cases.push_back({"short", {.resetAfterBytes = 39999}, "", ""});
    cases.push_back({"wrongbytes", {}, std::string(32, '0'), "HashError: Url: "});
    cases.push_back({"upper", {}, "UPPER", "HashError: Url: "});
    cases.push_back({"silent", {.silenceAfterHeaders = true}, "", "Idle time-out"});
    DownloadDef::IDLE_TIMEOUT_SECONDS = 1.0f;  // stepped time: 60 frames
    hanging_ = 1;  // the silent one; frames wait for every other reply
    const std::string body = Body(40000, 'd');
    std::map<int32_t, const Case*> ids;
    for (const auto& c : cases) {
        Serve(c.name, body);
        server_->server().AddFault(std::string("/") + c.name, c.fault);
        const std::string md5 = c.md5 == "UPPER" ? engine::ToUpperAscii(Md5(body)) : c.md5;
        ids[manager_->AddDownload(player_.folder().Join(std::string("out/") + c.name), server_->Url(std::string("/") + c.name), md5)] = &c;
    }
    ASSERT_TRUE(RunUntilIdle());
    for (const auto& [id, c] : ids) {
        const Seen* failure = Find("failure", id);
        ASSERT_NE(failure, nullptr) << c->name;
        EXPECT_EQ(Find("success", id), nullptr) << c->name;
        EXPECT_NE(failure->error.find(c->errorPart), std::string::npos) << c->name << ": " << failure->error;
    }
    const Seen* upper = nullptr;
    for (const auto& [id, c] : ids)
        if (std::string(c->name) == "upper") upper = Find("failure", id);
    ASSERT_NE(upper, nullptr);
    EXPECT_NE(upper->error.find(Md5(body) + ","), std::string::npos) << "both hashes shown";
    EXPECT_EQ(manager_->GetCurrentSumDownloadLength(), 0u);
}

TEST_F(DownloaderManagerTest, TrickleIsRestartedByTheWatchdogAtMostTheCapThenFails) {
    DownloadDef::TASK_HYSTERESIS_CHECK_INTERVAL = 0.5f;
    DownloadDef::MAX_STALL_RESTARTS = 2;
    // Any speed is a trickle against this bar, so the verdict does not hang on how fast the drip
    // runs in stepped time; the drip (about a minute for the body) keeps the download open.
    DownloadDef::TASK_HYSTERESIS_CHECK_BYTES = 1 << 30;
    Serve("slow", Body(200000, 'e'));
    server_->server().AddFault("/slow", {.dripBytes = 64, .dripIntervalMs = 20});
    hanging_ = 1;
    // Each start is a request the server has seen before the next frame's verdict.
    onFrame_ = [&] {
        manager_->GetCurrentDownloadSpeed();
        ASSERT_TRUE(test::PollWebRequestsUntil(
            [&] { return server_->server().RequestCount("/slow") >= static_cast<uint64_t>(Count("start")); }));
    };
    const int32_t id = manager_->AddDownload(player_.folder().Join("out/slow"), server_->Url("/slow"), "");
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_EQ(Count("start"), 3);
    EXPECT_NE(Find("start", id), nullptr);
    EXPECT_NE(Find("start", id + 1), nullptr) << "a restart takes the next serial id";
    EXPECT_NE(Find("start", id + 2), nullptr);
    const Seen* failure = Find("failure", id + 2);
    ASSERT_NE(failure, nullptr);
    EXPECT_NE(failure->error.find("网络迟滞"), std::string::npos);
    EXPECT_EQ(Count("failure"), 1) << "restarts themselves raise no failure";
    EXPECT_EQ(server_->server().RequestCount("/slow"), 3u);
}

TEST_F(DownloaderManagerTest, WatchdogClocksStartWithThePassNotWithTheManager) {
    Serve("late", Body(30000, 'g'));
    server_->server().AddFault("/late", {.delayMs = 40});
    // Frames wait for the reply, so the pass itself takes a few frames; the idle time before it is
    // longer than the check interval, so clocks started with the manager would fire at once.
    DownloadDef::TASK_HYSTERESIS_CHECK_INTERVAL = 30.0f;
    player_.StepSeconds(40);  // idle long past the watchdog's interval before anything is queued
    onFrame_ = [&] { manager_->GetCurrentDownloadSpeed(); };
    const int32_t id = manager_->AddDownload(player_.folder().Join("out/late"), server_->Url("/late"), "");
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(Count("start"), 1) << "no restart of a download that just began";
    EXPECT_NE(Find("success", id), nullptr);
}

TEST_F(DownloaderManagerTest, RemoveAndResetDropLaterEvents) {
    const std::string body = Body(50000, 'f');
    Serve("x", body);
    server_->server().AddFault("/x", {.delayMs = 50});
    const int32_t id = manager_->AddDownload(player_.folder().Join("out/x"), server_->Url("/x"), Md5(body));
    EXPECT_FALSE(manager_->RemoveDownload(id + 100));
    Frame();
    // The transfer is under way (the server has it); no frame has passed to let the manager see it end.
    ASSERT_TRUE(test::PollWebRequestsUntil([&] { return server_->server().RequestCount("/x") == 1; }));
    EXPECT_TRUE(manager_->RemoveDownload(id));
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(Find("success", id), nullptr);
    EXPECT_EQ(Find("failure", id), nullptr);

    // A reset while a check runs: its verdict does not reach the downloads queued afterwards.
    const int32_t checked = manager_->AddDownload(player_.folder().Join("out/x2"), server_->Url("/x"), Md5(body));
    for (int i = 0; i < 5000 && manager_->GetCurrentCheckingTaskCount() == 0 && !Find("success", checked); ++i) Frame();
    manager_->Reset();
    EXPECT_FALSE(manager_->IsUpdating());
    ASSERT_TRUE(RunUntilIdle());
    if (manager_->GetCurrentSumDownloadLength() == 0) EXPECT_EQ(Find("success", checked), nullptr);
}

TEST(DownloadDefTest, FormatDateSize) {
    struct Case {
        float size;
        const char* text;
    } cases[] = {{0, "0.00B"},          {1024, "1024.00B"},         {1025, "1.00KB"},
                 {1536, "1.50KB"},      {1048576, "1024.00KB"},     {1048577, "1.00MB"},
                 {-5, "-5.00B"},        {5.0f * 1024 * 1024 * 1024, "5.00GB"}};
    for (const auto& c : cases) EXPECT_EQ(DownloadDef::FormatDateSize(c.size, 2), c.text) << c.size;
}

}  // namespace
}  // namespace angler::DownloadUtils
