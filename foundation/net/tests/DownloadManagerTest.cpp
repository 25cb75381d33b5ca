// DownloadManager against an in-process resserve: resume after a cut, a 200 to a ranged request, a
// shifted Content-Range, 416, an error reply, a silent server (stall time-out on stepped unscaled
// time, stepped only once the server has counted the request), wrong lengths, a failed rename, ten
// at once, the events in order, argument errors and the speed counter. While a test waits on the
// server it steps the manager with no time passing, so no reply can be taken for a stall.
#include "foundation/net/DownloadManager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/net/WebRequest.h"
#include "testing/Resserve.h"
#include "testing/TempDir.h"
#include "testing/WebSettle.h"

namespace angler {
namespace {

namespace fs = std::filesystem;

// Repeatable letters whose sequence shifts by one every 251 bytes, so data written at a wrong
// offset shows up even if the offset is a multiple of 26. With seed 0, byte 0 is 'a', byte 1 is
// 'h', and byte 251 is 'q' where the plain step of 7 would give 'p'. Another seed gives a
// different body of the same length.
std::string Pattern(size_t n, int seed = 0) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + seed + i / 251) % 26);
    return s;
}

// Logs the manager's events. kinds and lengths grow together, so the same index in both describes
// one event.
struct Recorder {
    std::vector<std::string> kinds;  // "start", "update", "success", "failure", in order
    std::vector<int64_t> lengths;
    std::string error;
    int ended = 0;
    // The hooks capture this, so the Recorder must stay at its address while the manager can raise
    // events. Assigning a fresh Recorder to the same variable clears the log and keeps the
    // address.
    void Hook(DownloadManager& m) {
        m.DownloadStart = [this](const DownloadStartEventArgs& e) { Add("start", e.currentLength); };
        m.DownloadUpdate = [this](const DownloadUpdateEventArgs& e) { Add("update", e.currentLength); };
        m.DownloadSuccess = [this](const DownloadSuccessEventArgs& e) {
            Add("success", e.currentLength);
            ++ended;
        };
        m.DownloadFailure = [this](const DownloadFailureEventArgs& e) {
            // A failure is logged with length 0, which is why ExpectOrder leaves the last entry
            // out of its length check.
            Add("failure", 0);
            error = e.errorMessage;
            // Successes and failures both count as ended, so a wait finishes whichever way the
            // download goes.
            ++ended;
        };
    }
    void Add(const char* kind, int64_t length) {
        kinds.push_back(kind);
        lengths.push_back(length);
    }
    // start, updates with growing lengths, then one end.
    void ExpectOrder(const char* end) const {
        // Two entries are needed for the start and the end to be separate events; a download with
        // no update at all still passes.
        ASSERT_GE(kinds.size(), 2u);
        EXPECT_EQ(kinds.front(), "start");
        EXPECT_EQ(kinds.back(), end);
        // Written as i + 1 < size() so that the last entry is left out and the unsigned size
        // cannot wrap below zero.
        for (size_t i = 1; i + 1 < kinds.size(); ++i) {
            EXPECT_EQ(kinds[i], "update");
            // The first update is not compared with the start. For start, update, update, success
            // only lengths[2] is checked against lengths[1], and equal lengths pass.
            if (i > 1) EXPECT_GE(lengths[i], lengths[i - 1]);
        }
    }
};

// One manager with one agent against one server, so downloads run one after another unless a test
// adds agents.
class DownloadManagerTest : public ::testing::Test {
protected:
    DownloadManagerTest() : server(root.path()) {
        // Serial ids are static state shared between managers; the reset lets a test expect its
        // first download to be number 1.
        DownloadManager::ResetSerial();
        manager.AddDownloadAgent();
        rec.Hook(manager);
    }
    // Members are destroyed in reverse order, so rec goes before manager. Shutting down here,
    // while both still exist, keeps the hooks from reaching a destroyed Recorder.
    ~DownloadManagerTest() override { manager.Shutdown(); }

    // Steps the manager with no time passing until `n` downloads have ended.
    bool WaitEnded(int n) {
        // The count runs from the last time rec was replaced, so a test that resets rec waits for
        // 1 again, not 2.
        return test::PollWebRequestsUntil([&] {
            manager.Update(0, 0);
            return rec.ended >= n;
        });
    }
    std::string Target() const { return out.Join("dir/file.bin"); }
    std::string Partial() const { return DownloadManager::PartialPathOf(Target()); }
    // Gives -1 for a missing file, which keeps it apart from an empty one of size 0.
    int64_t PartialSize() const {
        std::error_code ec;
        auto n = fs::file_size(Partial(), ec);
        return ec ? -1 : static_cast<int64_t>(n);
    }

    // root must be declared before server, whose constructor takes its path, and so it also
    // outlives the server.
    test::TempDir root{"dlm-root"};
    test::TempDir out{"dlm-out"};
    test::Resserve server;
    DownloadManager manager;
    Recorder rec;
};

TEST_F(DownloadManagerTest, ResumesAfterACutWithRangeFromThePartialLength) {
    const std::string body = Pattern(300000);
    root.WriteFile("f.bin", body);
    // The cut hits the first download only; the second one below gets its answer in full.
    server.server().AddFault("/f.bin", tools::ResFault{.resetAfterBytes = 100000}, 1, 1);

    manager.AddDownload(Target(), server.Url("/f.bin"));
    ASSERT_TRUE(WaitEnded(1));
    rec.ExpectOrder("failure");
    EXPECT_FALSE(fs::exists(Target()));
    EXPECT_EQ(PartialSize(), 100000);  // what arrived stays for the resume
    EXPECT_EQ(Partial(), Target() + ".download");

    // A fresh log makes WaitEnded(1) wait for the second download and makes the front entry that
    // download's start.
    rec = Recorder{};
    rec.Hook(manager);
    manager.AddDownload(Target(), server.Url("/f.bin"));
    ASSERT_TRUE(WaitEnded(1));
    rec.ExpectOrder("success");
    EXPECT_EQ(rec.lengths.front(), 100000);  // the start reports the partial length
    EXPECT_EQ(rec.lengths.back(), 300000);
    // Bytes 0 to 99999 are on disk, so the first missing byte is number 100000.
    EXPECT_EQ(server.server().LastRequestHeaders("/f.bin").at("Range"), "bytes=100000-");
    EXPECT_EQ(test::ReadFile(Target()), body);
    EXPECT_FALSE(fs::exists(Partial()));
}

TEST_F(DownloadManagerTest, ThePartialFileIsFlushedOncePerFlushSize) {
    const std::string body = Pattern(5 << 19);  // 2.5 MiB
    root.WriteFile("f.bin", body);
    // The body is 2621440 bytes: two full flushes of 1048576 leave 524288, which do not reach the
    // threshold again.
    EXPECT_EQ(manager.flushSize(), 1 << 20);
    manager.AddDownload(Target(), server.Url("/f.bin"));
    ASSERT_TRUE(WaitEnded(1));
    rec.ExpectOrder("success");
    EXPECT_EQ(manager.flushCount(), 2);  // the last half MiB goes out as the file is closed
    EXPECT_EQ(test::ReadFile(Target()), body);
}

TEST_F(DownloadManagerTest, AWholeFileAnswerToARangedRequestRestartsThePartialFile) {
    const std::string body = Pattern(5000);
    root.WriteFile("f.bin", body);
    // The partial file is a true prefix of the body, so only the handling of the reply can spoil
    // the result: appending the whole answer would give 6000 bytes instead of 5000.
    test::WriteFile(Partial(), body.substr(0, 1000));
    server.server().AddFault("/f.bin", tools::ResFault{.ignoreRange = true});

    manager.AddDownload(Target(), server.Url("/f.bin"));
    ASSERT_TRUE(WaitEnded(1));
    rec.ExpectOrder("success");
    EXPECT_EQ(server.server().LastRequestHeaders("/f.bin").at("Range"), "bytes=1000-");
    EXPECT_EQ(test::ReadFile(Target()), body);  // not the first 1000 bytes twice
}

// Replies that must not touch the partial file, and what becomes of it.
TEST_F(DownloadManagerTest, RepliesThatCannotExtendThePartialFile) {
    // One row per reply: what the server does, the partial file's length before and after, and a
    // piece of text the error must contain.
    struct Case {
        const char* name;
        tools::ResFault fault;
        int64_t partialLength;  // before
        int64_t partialAfter;   // -1: removed
        const char* errorHas;
    };
    const std::string body = Pattern(5000);
    root.WriteFile("f.bin", body);
    // The request asks for bytes from 1000, so a shift of 10 makes the reply claim 1010 and a
    // shift of -10 claim 990. The last row needs no fault: a 6000-byte partial file asks for bytes
    // beyond a 5000-byte body.
    const Case cases[] = {
        {"shifted Content-Range", tools::ResFault{.contentRangeShift = 10}, 1000, 1000, "Content-Range"},
        {"shifted back", tools::ResFault{.contentRangeShift = -10}, 1000, 1000, "Content-Range starts at 990"},
        {"error status", tools::ResFault{.status = 500}, 1000, 1000, "500"},
        // A partial file longer than the file: the server answers 416, the partial file goes.
        {"416", tools::ResFault{}, 6000, -1, "416"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults from the row before are dropped first, so each row meets only its own.
        server.server().ClearFaults();
        server.server().AddFault("/f.bin", c.fault);
        rec = Recorder{};
        rec.Hook(manager);
        fs::remove(Target());
        // Pattern makes only lowercase letters, so any server byte written into this file of 'Z'
        // would show in the content check below.
        test::WriteFile(Partial(), std::string(static_cast<size_t>(c.partialLength), 'Z'));
        manager.AddDownload(Target(), server.Url("/f.bin"));
        ASSERT_TRUE(WaitEnded(1));
        rec.ExpectOrder("failure");
        EXPECT_NE(rec.error.find(c.errorHas), std::string::npos) << rec.error;
        EXPECT_EQ(PartialSize(), c.partialAfter);
        // Skipped for -1, where there is no file left to read.
        if (c.partialAfter > 0) EXPECT_EQ(test::ReadFile(Partial()), std::string(static_cast<size_t>(c.partialAfter), 'Z'));
        EXPECT_FALSE(fs::exists(Target()));
    }
    // After the 416 the next attempt starts from the first byte.
    server.server().ClearFaults();
    rec = Recorder{};
    rec.Hook(manager);
    manager.AddDownload(Target(), server.Url("/f.bin"));
    ASSERT_TRUE(WaitEnded(1));
    rec.ExpectOrder("success");
    EXPECT_EQ(server.server().LastRequestHeaders("/f.bin").count("Range"), 0u);
    EXPECT_EQ(test::ReadFile(Target()), body);
}

// Update's first argument stays 0 throughout, so the time-out can only come from the second one,
// the unscaled time.
TEST_F(DownloadManagerTest, ASilentServerTimesOutOnUnscaledTimeAndKeepsThePartialFile) {
    root.WriteFile("f.bin", Pattern(5000));
    test::WriteFile(Partial(), std::string(1000, 'Z'));
    server.server().AddFault("/f.bin", tools::ResFault{.silenceAfterHeaders = true});
    manager.SetTimeout(30);
    manager.AddDownload(Target(), server.Url("/f.bin"));
    // Time starts to pass only after the request has reached the server; otherwise the stall would
    // be counted against a request not yet seen.
    ASSERT_TRUE(test::PollWebRequestsUntil([&] {
        manager.Update(0, 0);
        return server.server().RequestCount("/f.bin") == 1;
    }));
    // 29 steps of one second stay below the limit of 30, and the next step reaches it.
    for (int i = 0; i < 29; ++i) manager.Update(0, 1.0f);
    EXPECT_EQ(rec.ended, 0);
    manager.Update(0, 1.0f);
    ASSERT_TRUE(WaitEnded(1));
    rec.ExpectOrder("failure");
    EXPECT_EQ(rec.error, "Timeout");
    EXPECT_EQ(PartialSize(), 1000);
    EXPECT_FALSE(fs::exists(Target()));
}

TEST_F(DownloadManagerTest, AWrongLengthFailsAndLeavesTheTargetAlone) {
    // Each row changes the size of the body sent and says whether the request is ranged and
    // whether the caller names the full size.
    struct Case {
        const char* name;
        int64_t bodySizeDelta;
        int64_t partialLength;   // 0: a whole-file request
        int64_t expectedLength;  // -1: not given
    };
    const std::string body = Pattern(5000);
    root.WriteFile("f.bin", body);
    // The whole-file rows deliver 4990 or 5010 bytes against a given size of 5000. The range rows
    // deliver 3990 or 4010 where 4000 are still missing after the first 1000; with no size given,
    // the mismatch has to be found from the reply itself.
    const Case cases[] = {
        {"short whole body, size given", -10, 0, 5000},
        {"long whole body, size given", 10, 0, 5000},
        {"short range body", -10, 1000, -1},
        {"long range body", 10, 1000, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An older file stands at the target, so the check below proves that a failed download
        // does not replace it.
        test::WriteFile(Target(), "old");
        // Only range rows start with a partial file. Each row ends with that file gone, so none
        // carries over to the next.
        if (c.partialLength > 0) test::WriteFile(Partial(), body.substr(0, static_cast<size_t>(c.partialLength)));
        server.server().ClearFaults();
        server.server().AddFault("/f.bin", tools::ResFault{.bodySizeDelta = c.bodySizeDelta});
        rec = Recorder{};
        rec.Hook(manager);
        manager.AddDownload(Target(), server.Url("/f.bin"), {}, 0, {}, c.expectedLength);
        ASSERT_TRUE(WaitEnded(1));
        rec.ExpectOrder("failure");
        EXPECT_NE(rec.error.find("bytes"), std::string::npos) << rec.error;
        EXPECT_EQ(test::ReadFile(Target()), "old");
        // Unlike after an error status or a cut, the partial file is removed here, so the next
        // attempt does not build on bytes of a wrong total length.
        EXPECT_FALSE(fs::exists(Partial()));
    }
    // The right size given: success.
    server.server().ClearFaults();
    rec = Recorder{};
    rec.Hook(manager);
    // The last argument is the expected full length, here equal to the body's 5000 bytes.
    manager.AddDownload(Target(), server.Url("/f.bin"), {}, 0, {}, 5000);
    ASSERT_TRUE(WaitEnded(1));
    rec.ExpectOrder("success");
    EXPECT_EQ(test::ReadFile(Target()), body);
}

TEST_F(DownloadManagerTest, AFailedRenameIsAFailureAndKeepsThePartialFile) {
    root.WriteFile("f.bin", Pattern(3000));
    // This also creates the parent folder, so the download can write its partial file beside the
    // target and only the final rename fails.
    fs::create_directories(Target() + "/occupied");  // a folder that is not empty cannot be replaced
    manager.AddDownload(Target(), server.Url("/f.bin"));
    ASSERT_TRUE(WaitEnded(1));
    rec.ExpectOrder("failure");
    EXPECT_NE(rec.error.find(Target()), std::string::npos) << rec.error;
    // All 3000 bytes had arrived and stay on disk although the download is reported as failed.
    EXPECT_EQ(PartialSize(), 3000);
    EXPECT_TRUE(fs::is_directory(Target()));
}

TEST_F(DownloadManagerTest, ARemovedDownloadKeepsItsBytesForTheNextOneOfTheSameTarget) {
    const std::string body = Pattern(200000);
    root.WriteFile("f.bin", body);
    // At 1000 bytes every 5 ms the whole body would take about a second, which leaves time to
    // remove the download midway.
    server.server().AddFault("/f.bin", tools::ResFault{.dripBytes = 1000, .dripIntervalMs = 5}, 1, 1);
    const int first = manager.AddDownload(Target(), server.Url("/f.bin"));
    ASSERT_TRUE(test::PollWebRequestsUntil([&] {
        manager.Update(0, 0);
        // The first entry is the start, so a second one means an update has been logged.
        return rec.kinds.size() >= 2;  // bytes have arrived
    }));
    EXPECT_TRUE(manager.RemoveDownload(first));
    EXPECT_EQ(manager.workingAgentCount(), 0);
    manager.AddDownload(Target(), server.Url("/f.bin"));  // waits until the partial file is closed
    // Removing a download logs no end event, so the first end counted here belongs to the second
    // download.
    ASSERT_TRUE(WaitEnded(1));
    // ExpectOrder does not fit here, since one log holds the starts of both downloads.
    EXPECT_EQ(rec.kinds.back(), "success");
    EXPECT_EQ(std::count(rec.kinds.begin(), rec.kinds.end(), "start"), 2);
    // How much arrived before the removal depends on timing, so the test checks only the prefix
    // and that the range does not begin at byte 0. A request without a Range header would make
    // at() throw.
    const std::string range = server.server().LastRequestHeaders("/f.bin").at("Range");
    EXPECT_EQ(range.rfind("bytes=", 0), 0u);
    EXPECT_NE(range, "bytes=0-");
    EXPECT_EQ(test::ReadFile(Target()), body);
}

TEST_F(DownloadManagerTest, TenAgentsRunTenDownloadsAtOnce) {
    // The fixture has already added one agent, so nine more make ten.
    for (int i = 1; i < 10; ++i) manager.AddDownloadAgent();
    EXPECT_EQ(manager.totalAgentCount(), 10);
    test::ReplyGate gate;
    // Each reply is held until the gate opens, and each body uses its own seed, so content that
    // ended up in the wrong file would be noticed.
    for (int i = 0; i < 12; ++i) gate.Hold(server.server(), "/g" + std::to_string(i), Pattern(2000, i));
    for (int i = 0; i < 12; ++i)
        manager.AddDownload(out.Join("g/" + std::to_string(i)), server.Url("/g" + std::to_string(i)));
    // A single step hands out work to every free agent: ten of the twelve downloads start and two
    // wait.
    manager.Update(0, 0);
    EXPECT_EQ(manager.workingAgentCount(), 10);
    EXPECT_EQ(manager.waitingTaskCount(), 2);
    // Waits without stepping the manager until the ten requests are at the server together;
    // opening the gate earlier could let some finish before others arrive.
    ASSERT_TRUE(test::PollWebRequestsUntil([&] { return server.server().InFlight() == 10; }));
    gate.Open();
    ASSERT_TRUE(WaitEnded(12));
    // The peak stays at 10 although 12 were asked for, because the last two started only as agents
    // became free.
    EXPECT_EQ(server.server().PeakInFlight(), 10);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(test::ReadFile(out.Join("g/" + std::to_string(i))), Pattern(2000, i));
    EXPECT_EQ(manager.freeAgentCount(), 10);
    EXPECT_EQ(manager.GetAllDownloadInfos().size(), 0u);
}

TEST_F(DownloadManagerTest, ArgumentsAndSerialIds) {
    // Turns a call into the text of its std::invalid_argument, or "no error". An exception of
    // another type is not caught and fails the test.
    auto message = [](auto fn) {
        try {
            fn();
        } catch (const std::invalid_argument& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { manager.AddDownload("", "http://x"); }), "Download path is invalid.");
    EXPECT_EQ(message([&] { manager.AddDownload("a", ""); }), "Download uri is invalid.");
    // A manager without agents refuses a download even when both arguments are valid.
    DownloadManager empty;
    EXPECT_EQ(message([&] { empty.AddDownload("a", "http://x"); }), "You must add download agent first.");
    EXPECT_EQ(manager.waitingTaskCount(), 0);
    // While paused, the downloads stay in the queue, where they can be listed and removed.
    manager.SetPaused(true);
    // The first id is 1, so the refused calls above used up none.
    EXPECT_EQ(manager.AddDownload(Target(), "http://x", "t", 1), 1);
    EXPECT_EQ(manager.AddDownload(Target(), "http://x", "t", 2), 2);
    EXPECT_EQ(manager.AddDownload(Target(), "http://x"), 3);
    // The queue is ordered by priority, not by arrival: number 2 has priority 2 and comes before
    // number 1 with priority 1.
    EXPECT_EQ(manager.GetAllDownloadInfos().front().SerialId(), 2);  // higher priority first
    EXPECT_EQ(manager.GetDownloadInfos("t").size(), 2u);
    EXPECT_EQ(manager.RemoveDownloads("t"), 2);
    EXPECT_TRUE(manager.RemoveDownload(3));
    // A second removal of the same id finds nothing and answers false.
    EXPECT_FALSE(manager.RemoveDownload(3));
    EXPECT_FALSE(manager.GetDownloadInfo(3).IsValid());

    DownloadCounter counter;
    EXPECT_EQ(message([&] { counter.SetUpdateInterval(0); }), "Update interval is invalid.");
    EXPECT_EQ(message([&] { counter.SetRecordInterval(-1); }), "Record interval is invalid.");
}

TEST(ContentRangeTest, ParsesOnlyTheWholeForm) {
    // The numbers matter only in rows where ok is true. A total of -1 stands for the "*" of an
    // unknown length.
    struct Case {
        const char* text;
        bool ok;
        int64_t first, last, total;
    };
    // The last byte is inclusive, so a range ending at 99 needs a total of at least 100. A
    // trailing space, a missing total and another unit are all refused.
    const Case cases[] = {
        {"bytes 0-99/100", true, 0, 99, 100},
        {"bytes 100-199/*", true, 100, 199, -1},
        {"bytes 5-3/10", false, 0, 0, 0},                      // last before first
        {"bytes 0-99/50", false, 0, 0, 0},                     // total not past the last byte
        {"bytes -1-5/10", false, 0, 0, 0},
        {"bytes 0-99999999999999999999/1", false, 0, 0, 0},   // does not fit
        {"bytes 0-9/10 ", false, 0, 0, 0},
        {"items 0-9/10", false, 0, 0, 0},
        {"bytes 0-9", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto r = ParseContentRange(c.text);
        ASSERT_EQ(r.has_value(), c.ok);
        // A refused text has no value to compare, and reading r would be undefined.
        if (!r) continue;
        EXPECT_EQ(r->first, c.first);
        EXPECT_EQ(r->last, c.last);
        EXPECT_EQ(r->total, c.total);
    }
}

// Time is passed in by hand, one second per Update, so the speeds are exact and do not depend on
// the clock.
TEST(DownloadCounterTest, SpeedFromOneSecondSamplesOverTenSeconds) {
    DownloadCounter counter;
    for (int s = 0; s < 4; ++s) {
        counter.RecordDeltaLength(1000);
        counter.Update(1.0f);
    }
    // Four samples make 4000 bytes over the four seconds that have passed; the divisor is not yet
    // the full ten.
    EXPECT_FLOAT_EQ(counter.currentSpeed(), 1000.0f);
    // Twelve seconds have now passed. A sample lasts through nine of these updates and is gone at
    // the tenth: the third has seen ten, the fourth only nine, so 1000 bytes over ten seconds give
    // 100.
    for (int s = 0; s < 8; ++s) counter.Update(1.0f);
    EXPECT_FLOAT_EQ(counter.currentSpeed(), 100.0f);  // one sample of 1000 left, over ten seconds
    // This is the tenth update for the fourth sample, which leaves the window empty and the speed
    // at 0.
    counter.Update(1.0f);
    EXPECT_FLOAT_EQ(counter.currentSpeed(), 0.0f);  // every sample aged out
}

}  // namespace
}  // namespace angler
