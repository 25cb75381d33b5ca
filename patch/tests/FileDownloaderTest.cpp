// File downloads through the registry against the loopback server: success and sharing, verified
// files, every fault mode with its failure text and nothing half-written at a listed path, retries
// and their timing, stalls versus slow transfers, escaped names, name keying and pooled reuse.
#include "engine/core/Time.h"
#include "patch/FileDownloader.h"
#include "patch/TempDownloader.h"
#include "patch/tests/DownloadTestSupport.h"

namespace angler {
namespace {

using test::Contains;
using Steps = DownloaderBase::ESteps;

class FileDownloaderTest : public test::DownloadFixture {
protected:
    // The timeout handed over is read from DovAsset::Timeout at the call, so a test that wants a
    // shorter one must set it before calling Run. A download that never finishes records a failure
    // here but is still returned; the caller gives the result back with ReleaseDownloader.
    std::shared_ptr<DownloaderBase> Run(const BundleInfoPtr& info, int retries = 0) {
        auto d = DownloadSystem::BeginDownload(info, retries, DovAsset::Timeout);
        EXPECT_TRUE(StepUntil([&] { return d->IsDone(); }));
        return d;
    }
};

TEST_F(FileDownloaderTest, DownloadsIntoPlaceAndSharesTheRunningDownloader) {
    auto info = Serve("dir/a.txt", "hello world");
    auto first = DownloadSystem::BeginDownload(info, 0, 30);
    // No frame has been stepped since the first call, so the first download is still running and
    // the registry must hand out the same object again.
    auto second = DownloadSystem::BeginDownload(info, 0, 30);
    EXPECT_EQ(first, second);
    EXPECT_NE(std::dynamic_pointer_cast<FileDownloader>(first), nullptr);
    EXPECT_FALSE(info->IsDone);
    EXPECT_EQ(DownloadSystem::GetDownloaderTotalCount(), 1);
    ASSERT_TRUE(StepUntil([&] { return first->IsDone(); }));
    EXPECT_EQ(first->Steps(), Steps::Succeed);
    EXPECT_TRUE(info->IsDone);
    EXPECT_EQ(LocalText("dir/a.txt"), "hello world");
    EXPECT_FALSE(LocalExists("dir/a.txt.download"));
    EXPECT_EQ(first->DownloadedBytes(), 11u);
    // The registry lets go of a finished downloader by itself; `first` and `second` stay readable
    // because they have not been released yet.
    EXPECT_EQ(DownloadSystem::GetDownloaderTotalCount(), 0);
    EXPECT_EQ(server_->server().RequestCount(ServerPath("dir/a.txt")), 1u);
    EXPECT_EQ(log_.CountStartingWith("Cache verify file : dir/a.txt"), 1u);

    // Verified: a finished stand-in, no request.
    auto again = DownloadSystem::BeginDownload(info, 0, 30);
    EXPECT_NE(std::dynamic_pointer_cast<TempDownloader>(again), nullptr);
    EXPECT_TRUE(again->IsDone());
    EXPECT_EQ(again->DownloadedBytes(), 11u);
    EXPECT_EQ(server_->server().RequestCount(ServerPath("dir/a.txt")), 1u);

    // The same name with other content is not taken as verified.
    auto changed = Serve("dir/a.txt", "hello there");
    auto d = Run(changed);
    EXPECT_NE(std::dynamic_pointer_cast<FileDownloader>(d), nullptr);
    EXPECT_EQ(LocalText("dir/a.txt"), "hello there");

    // A verified file that vanished is fetched again, the loss logged once.
    std::filesystem::remove(localFile("dir/a.txt"));
    auto refetched = Run(changed);
    EXPECT_EQ(refetched->Steps(), Steps::Succeed);
    EXPECT_EQ(log_.CountStartingWith("Cache file is missing : dir/a.txt"), 1u);
    EXPECT_EQ(LocalText("dir/a.txt"), "hello there");
    // `first` and `second` are one object and it is released twice: a release is owed for each
    // BeginDownload call, not for each distinct downloader.
    for (auto& x : {first, second, again, d, refetched}) DownloadSystem::ReleaseDownloader(x);
}

TEST_F(FileDownloaderTest, FaultsFailWithTheirTextAndLeaveTheListedFileAlone) {
    // The sizes in the texts follow from the 10 bytes served: a delta of -3 gives fileSize 7 and
    // +2 gives 12, both against checkSize 10. The wrong byte leaves the size right, so that row
    // gets as far as the MD5 comparison. The reset row names just the common prefix, as the rest
    // of the text comes from the transport.
    struct Case {
        const char* name;
        tools::ResFault fault;
        std::string error;  // part of GetLastError()
    } cases[] = {
        {"404", {.status = 404}, "404"},
        {"short body",
         {.bodySizeDelta = -3},
         "Verification failed!File size not match!(fileSize:7,checkSize:10)"},
        {"long body",
         {.bodySizeDelta = 2},
         "Verification failed!File size not match!(fileSize:12,checkSize:10)"},
        {"wrong bytes", {.wrongByteAt = 4}, "Verification failed!File MD5 not match!(fileMD5:"},
        {"reset",
         {.resetAfterBytes = 4, .dripBytes = 2, .dripIntervalMs = 5},
         "Failed to download : f.bin Error : "},
    };
    for (const auto& c : cases) {
        // The rows share one file name, so the registry's state and the previous row's fault are
        // cleared first; otherwise one row's result could depend on another's.
        DownloadSystem::Clear();
        server_->server().ClearFaults();
        auto info = Serve("f.bin", "0123456789");
        // These bytes differ from the served ones, so an overwrite, a truncation or a removal by
        // the failing download would show in the comparison below.
        folder_.WriteFile("local/f.bin", "old content the list still describes");
        server_->server().AddFault(ServerPath("f.bin"), c.fault);
        auto d = Run(info);
        EXPECT_EQ(d->Steps(), Steps::Failed) << c.name;
        EXPECT_TRUE(Contains(d->GetLastError(), "Failed to download : f.bin Error : ")) << c.name;
        EXPECT_TRUE(Contains(d->GetLastError(), c.error)) << c.name << ": " << d->GetLastError();
        EXPECT_EQ(LocalText("f.bin"), "old content the list still describes") << c.name;
        EXPECT_FALSE(LocalExists("f.bin.download")) << c.name;
        EXPECT_FALSE(info->IsDone) << c.name;
        EXPECT_FALSE(DownloadSystem::ContainsVerifyFile(*info)) << c.name;
        DownloadSystem::ReleaseDownloader(d);
    }
}

TEST_F(FileDownloaderTest, RetriesWaitMoreThanASecondOfUnscaledTime) {
    auto info = Serve("r.bin", "retry me");
    tools::ResFault fail;
    fail.status = 503;
    // The fault covers requests 1 and 2 and the third is answered normally, which gives 3
    // requests, 2 logged retries and 2 measured waits, inside the 5 retries allowed.
    server_->server().AddFault(ServerPath("r.bin"), fail, 1, 2);
    auto d = DownloadSystem::BeginDownload(info, 5, 30);
    std::vector<double> waits;
    // A negative value means that no wait is being measured.
    double enteredAt = -1;
    ASSERT_TRUE(StepUntil([&] {
        // The state is sampled when StepUntil evaluates this predicate, so a wait runs from the
        // first sample in TryAgain to the first sample outside it. Resetting enteredAt afterwards
        // lets the second retry be measured separately.
        if (d->Steps() == Steps::TryAgain && enteredAt < 0) enteredAt = engine::Time::unscaledTimeAsDouble();
        if (d->Steps() != Steps::TryAgain && enteredAt >= 0) {
            waits.push_back(engine::Time::unscaledTimeAsDouble() - enteredAt);
            enteredAt = -1;
        }
        return d->IsDone();
    }));
    EXPECT_EQ(d->Steps(), Steps::Succeed);
    EXPECT_EQ(server_->server().RequestCount(ServerPath("r.bin")), 3u);
    EXPECT_EQ(log_.CountStartingWith("Try again download : "), 2u);
    ASSERT_EQ(waits.size(), 2u);
    // The failing frame's own time counts, so the retry leaves TryAgain after > 1 s in all.
    for (double w : waits) EXPECT_NEAR(w, 1.0, 1e-6);
    EXPECT_EQ(LocalText("r.bin"), "retry me");
    DownloadSystem::ReleaseDownloader(d);

    // Five retries: the sixth failure is final.
    auto bad = Serve("bad.bin", "x");
    // Without a request range the fault hits all the attempts: 1 first try + 5 retries = 6
    // requests.
    server_->server().AddFault(ServerPath("bad.bin"), fail);
    auto b = Run(bad, 5);
    EXPECT_EQ(b->Steps(), Steps::Failed);
    EXPECT_EQ(server_->server().RequestCount(ServerPath("bad.bin")), 6u);
    // The log still holds the 2 lines of the first download. The last failure has no retry left
    // and adds no line, hence 5 more and not 6.
    EXPECT_EQ(log_.CountStartingWith("Try again download : "), 2u + 5u);
    EXPECT_EQ(b->RequestCount(), 6);
    DownloadSystem::ReleaseDownloader(b);
}

TEST_F(FileDownloaderTest, SilenceTimesOutButASlowSteadyTransferDoesNot) {
    // This has to come before Run, which passes the value on as the download's timeout.
    DovAsset::Timeout = 2;
    hanging_ = 1;
    auto info = Serve("quiet.bin", "0123456789");
    tools::ResFault silent;
    silent.silenceAfterHeaders = true;
    server_->server().AddFault(ServerPath("quiet.bin"), silent);
    auto d = Run(info);
    EXPECT_EQ(d->Steps(), Steps::Failed);
    EXPECT_EQ(d->LastErrorText(), "Web file request timeout : " + server_->Url(ServerPath("quiet.bin")));
    EXPECT_FALSE(LocalExists("quiet.bin"));
    EXPECT_FALSE(LocalExists("quiet.bin.download"));
    DownloadSystem::ReleaseDownloader(d);

    // 2 bytes every 20 ms of real time: far more than 2 s of stepped time in all, never 2 s silent.
    // The drip runs in real time against stepped frames: a 20 ms gap against 200 frames is the margin.
    auto slow = Serve("slow.bin", std::string(60, 's'));
    tools::ResFault drip;
    drip.dripBytes = 2;
    drip.dripIntervalMs = 20;
    server_->server().AddFault(ServerPath("slow.bin"), drip);
    // At 0.01 s a frame, 2 s of silence are 200 frames. The 60 bytes come as 30 pieces of 2, about
    // 0.6 s of real time in all. A larger step would shrink the number of frames that fit into one
    // gap and could turn a steady transfer into a timeout.
    player_.SetDt(0.01);
    double start = engine::Time::realtimeSinceStartupAsDouble();
    auto s = Run(slow);
    EXPECT_EQ(s->Steps(), Steps::Succeed) << s->GetLastError();
    // Without this check, success could simply mean that the whole transfer fitted inside the
    // timeout and the silence count was never restarted.
    EXPECT_GT(engine::Time::realtimeSinceStartupAsDouble() - start, 2.0);
    EXPECT_EQ(LocalText("slow.bin"), std::string(60, 's'));
    DownloadSystem::ReleaseDownloader(s);
}

TEST_F(FileDownloaderTest, NamesAreEscapedPerSegmentAndKeyedByName) {
    // The slashes stay as separators while '#', the space and '%' become %23, %20 and %25. A bare
    // '#' would start the URL's fragment and cut the name off at "a/b".
    EXPECT_EQ(DownloadSystem::EncodeResourceName("a/b#c d/%.txt"), "a/b%23c%20d/%25.txt");
    // User-info in the base address never reaches a log line.
    std::string base = server_->Url("/");
    // The scheme is cut from the server's address and put back with the user-info before the host.
    // `base` itself stays plain, so it can serve as the expected start of the logged URL.
    DownloadSystem::ServerBaseUrl = "http://user:hunter2@" + base.substr(std::string("http://").size());
    auto hash = Serve("sub/a#1.txt", "hash sign");
    auto d = Run(hash);
    EXPECT_EQ(d->Steps(), Steps::Succeed) << d->GetLastError();
    EXPECT_EQ(LocalText("sub/a#1.txt"), "hash sign");
    EXPECT_EQ(server_->server().RequestCount(ServerPath("sub/a#1.txt")), 1u);
    // The expected text stops right after the escaped '#', which is enough to show both the
    // stripped user-info and the escaping.
    EXPECT_EQ(
        log_.CountStartingWith("Beginning to download file : sub/a#1.txt URL : " + base + "1.0/sub/a%23"),
        1u);
    for (const auto& line : log_.lines()) EXPECT_FALSE(Contains(line, "hunter2")) << line;
    DownloadSystem::ReleaseDownloader(d);

    // Two entries with equal (here empty) hashes are two files.
    auto x = Serve("x.txt", "xx");
    auto y = Serve("y.txt", "yyy");
    x->Hash = y->Hash = "";
    x->IntHash = y->IntHash = 0;
    auto dx = DownloadSystem::BeginDownload(x, 0, 30);
    auto dy = DownloadSystem::BeginDownload(y, 0, 30);
    // A registry keyed by hash would have taken the second call for the running first download and
    // returned that object, and y.txt would never have been written.
    EXPECT_NE(dx, dy);
    ASSERT_TRUE(StepUntil([&] { return dx->IsDone() && dy->IsDone(); }));
    EXPECT_EQ(LocalText("x.txt"), "xx");
    EXPECT_EQ(LocalText("y.txt"), "yyy");
    DownloadSystem::ReleaseDownloader(dx);
    DownloadSystem::ReleaseDownloader(dy);
}

TEST_F(FileDownloaderTest, AbortAndPooledReuse) {
    // The pool keeps its objects by type. Its unused count is used below to see exactly when the
    // downloader is handed back.
    auto& pool = ReferencePool::GetCollection(&Type::Get<FileDownloader>());
    auto info = Serve("held.bin", "0123456789");
    tools::ResFault silent;
    silent.silenceAfterHeaders = true;
    server_->server().AddFault(ServerPath("held.bin"), silent);
    hanging_ = 1;
    // Three retries are allowed, yet the abort below must end in Failed at once and not in
    // TryAgain.
    auto d = DownloadSystem::BeginDownload(info, 3, 30);
    auto shared = DownloadSystem::BeginDownload(info, 3, 30);
    // Waiting for the request to reach the server, plus a few frames, makes the abort hit a
    // transfer under way and not one still to be sent.
    StepUntil([&] { return server_->server().RequestCount(ServerPath("held.bin")) > 0; });
    player_.Step(3);
    d->Abort();
    EXPECT_EQ(d->Steps(), Steps::Failed);
    EXPECT_EQ(d->LastErrorText(), "user abort");
    EXPECT_FALSE(LocalExists("held.bin.download"));
    EXPECT_FALSE(LocalExists("held.bin"));
    // Abort of a finished downloader changes nothing.
    d->Abort();
    EXPECT_EQ(d->LastErrorText(), "user abort");

    int unusedBefore = pool.UnusedReferenceCount();
    player_.Step();  // the registry drops it; two watchers remain
    EXPECT_EQ(DownloadSystem::GetDownloaderTotalCount(), 0);
    // One of two watchers lets go, so the object must stay out of the pool; pooling it now would
    // clear the result that the other one still wants to read.
    DownloadSystem::ReleaseDownloader(d);
    EXPECT_EQ(pool.UnusedReferenceCount(), unusedBefore);
    EXPECT_EQ(shared->Steps(), Steps::Failed);  // the second watcher still reads its outcome
    // The last release puts the single object back, so the count grows by 1. The local pointer
    // keeps the object alive but its state is cleared, so a watcher has to read the outcome before
    // it releases.
    DownloadSystem::ReleaseDownloader(shared);
    EXPECT_EQ(pool.UnusedReferenceCount(), unusedBefore + 1);
    EXPECT_EQ(shared->Steps(), Steps::None);  // cleared by the pool
}

}  // namespace
}  // namespace angler
