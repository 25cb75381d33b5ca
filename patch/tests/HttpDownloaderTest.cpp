// The resumable downloader against the loopback server: whole downloads, resuming a partial file of
// its own on a matching 206, starting again on a 200, a shifted Content-Range or a partial file of
// other content, a complete file found in place, a cut transfer resumed by the retry, a stall, abort.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "patch/HttpDownloader.h"
#include "patch/tests/DownloadTestSupport.h"

// POSIX leaves this declaration to the program. The kill test copies the variables from it into
// the child's environment.
extern char** environ;

namespace angler {
namespace {

using test::Contains;
using Steps = DownloaderBase::ESteps;

// These are 72 bytes: more than the 16 set as resume size in SetUp, and long enough to be cut at
// 20 or 30 with a rest left to fetch.
const std::string kContent = "The quick brown fox jumps over the lazy dog, twice: the quick brown fox.";

class HttpDownloaderTest : public test::DownloadFixture {
protected:
    void SetUp() override {
        DownloadFixture::SetUp();
        // Set after the base SetUp, so that nothing done there can undo it. The 72-byte file must
        // then be given to the resumable downloader, which Run checks.
        DovAsset::BreakpointResumeFileSize = 16;
    }
    std::shared_ptr<DownloaderBase> Run(const BundleInfoPtr& info, int retries = 0) {
        auto d = DownloadSystem::BeginDownload(info, retries, DovAsset::Timeout);
        // If the size rule stopped choosing HttpDownloader, the tests could still pass with a
        // plain download, so the kind is checked on each run.
        EXPECT_NE(std::dynamic_pointer_cast<HttpDownloader>(d), nullptr);
        EXPECT_TRUE(StepUntil([&] { return d->IsDone(); }));
        return d;
    }
    // A partial file as an earlier attempt for `info` would have left it.
    void LeavePartial(const BundleInfo& info, size_t bytes, const std::string& tie = {}) {
        folder_.WriteFile("local/big.bin.download", kContent.substr(0, bytes));
        // The side file ties the partial bytes to their content: size, MD5 and integer MD5,
        // separated by tabs and ended by a newline, so it starts with 72 for kContent. An empty
        // `tie` stands for the one that matches `info`.
        folder_.WriteFile("local/big.bin.download.info", tie.empty() ? std::to_string(info.SizeBytes) + "\t" +
                                                                           info.Md5 + "\t" +
                                                                           std::to_string(info.IntMd5) + "\n"
                                                                     : tie);
    }
    std::string RangeAsked() {
        // These are the headers of the last request, so after a ranged request followed by a plain
        // one the result is empty, the same as when no range was ever asked for.
        auto h = server_->server().LastRequestHeaders(ServerPath("big.bin"));
        auto it = h.find("Range");
        return it == h.end() ? std::string() : it->second;
    }
};

TEST_F(HttpDownloaderTest, ResumesOnlyAMatchingPartialFileOnAMatching206) {
    // When the range is ignored, the whole body arrives in the same response and the file is
    // restarted from it, so one request is enough. With Content-Range shifted by 3 the body does
    // not belong at byte 20; a second request without a range follows. Run allows no retries here,
    // so that request is made by the downloader itself and does not count as a retry.
    struct Case {
        const char* name;
        size_t partial;   // bytes left by an earlier attempt (0: none)
        bool foreignTie;  // the partial file was written for other content
        tools::ResFault fault;
        std::string range;  // Range of the last request
        uint64_t requests;
    } cases[] = {
        {"whole", 0, false, {}, "", 1},
        {"resume", 20, false, {}, "bytes=20-", 1},
        {"foreign partial", 20, true, {}, "", 1},
        {"range ignored", 20, false, {.ignoreRange = true}, "bytes=20-", 1},
        {"range shifted", 20, false, {.contentRangeShift = 3}, "", 2},
    };
    for (const auto& c : cases) {
        DownloadSystem::Clear();
        server_->server().ClearFaults();
        // The request count is compared for each row, so it has to start from zero.
        server_->server().ResetCounters();
        // The file from the previous row would otherwise satisfy the content check even if this
        // row wrote nothing.
        std::filesystem::remove(localFile("big.bin"));
        auto info = Serve("big.bin", kContent);
        if (c.partial > 0) LeavePartial(*info, c.partial, c.foreignTie ? "1\tother\t0\n" : "");
        server_->server().AddFault(ServerPath("big.bin"), c.fault);
        auto d = Run(info);
        EXPECT_EQ(d->Steps(), Steps::Succeed) << c.name << ": " << d->GetLastError();
        EXPECT_EQ(LocalText("big.bin"), kContent) << c.name;
        EXPECT_FALSE(LocalExists("big.bin.download")) << c.name;
        EXPECT_FALSE(LocalExists("big.bin.download.info")) << c.name;
        EXPECT_EQ(RangeAsked(), c.range) << c.name;
        EXPECT_EQ(server_->server().RequestCount(ServerPath("big.bin")), c.requests) << c.name;
        // Bytes already on disk are counted too: in the resume row, 20 found and 52 fetched make
        // 72.
        EXPECT_EQ(d->DownloadedBytes(), kContent.size()) << c.name;
        DownloadSystem::ReleaseDownloader(d);
    }
}

TEST_F(HttpDownloaderTest, CompleteOrLongerPartialFiles) {
    auto info = Serve("big.bin", kContent);
    // All 72 bytes are there and the tie matches, so the file can be verified and moved into place
    // without a request. A range of "bytes=72-" would begin past the last byte.
    LeavePartial(*info, kContent.size());
    auto d = Run(info);
    EXPECT_EQ(d->Steps(), Steps::Succeed);
    EXPECT_EQ(server_->server().RequestCount(ServerPath("big.bin")), 0u);
    EXPECT_EQ(LocalText("big.bin"), kContent);
    DownloadSystem::ReleaseDownloader(d);

    // A partial file longer than the entry is not trusted: dropped, the file fetched whole.
    DownloadSystem::Clear();
    std::filesystem::remove(localFile("big.bin"));
    // Written by hand because LeavePartial cannot go beyond kContent. The tie is the matching one,
    // so the length alone, 76 against 72, tells that the bytes are not to be used.
    folder_.WriteFile("local/big.bin.download", kContent + "tail");
    folder_.WriteFile("local/big.bin.download.info", std::to_string(info->SizeBytes) + "\t" + info->Md5 +
                                                         "\t" + std::to_string(info->IntMd5) + "\n");
    auto e = Run(info);
    EXPECT_EQ(e->Steps(), Steps::Succeed);
    EXPECT_EQ(RangeAsked(), "");
    EXPECT_EQ(LocalText("big.bin"), kContent);
    DownloadSystem::ReleaseDownloader(e);
}

TEST_F(HttpDownloaderTest, CutTransferIsResumedByTheRetryAndBadContentIsDropped) {
    auto info = Serve("big.bin", kContent);
    tools::ResFault cut;
    cut.resetAfterBytes = 30;
    // Just the first request is cut. Its 30 bytes stay on disk, and the one retry allowed asks for
    // "bytes=30-" and brings the remaining 42.
    server_->server().AddFault(ServerPath("big.bin"), cut, 1, 1);
    auto d = Run(info, 1);
    EXPECT_EQ(d->Steps(), Steps::Succeed) << d->GetLastError();
    EXPECT_EQ(server_->server().RequestCount(ServerPath("big.bin")), 2u);
    EXPECT_EQ(RangeAsked(), "bytes=30-");
    EXPECT_EQ(LocalText("big.bin"), kContent);
    DownloadSystem::ReleaseDownloader(d);

    // Wrong bytes: the check fails, the partial file goes, the listed file stays as it was.
    DownloadSystem::Clear();
    server_->server().ClearFaults();
    folder_.WriteFile("local/big.bin", "installed");
    tools::ResFault wrong;
    wrong.wrongByteAt = 5;
    server_->server().AddFault(ServerPath("big.bin"), wrong);
    auto w = Run(info);
    EXPECT_EQ(w->Steps(), Steps::Failed);
    EXPECT_TRUE(Contains(w->GetLastError(),
                         "Verify download content failed : big.bin, errorInfo:File MD5 not match!"))
        << w->GetLastError();
    EXPECT_EQ(LocalText("big.bin"), "installed");
    // Left at its full length with a matching tie, the bad file would count as complete on the
    // next attempt and fail the check again.
    EXPECT_FALSE(LocalExists("big.bin.download"));
    DownloadSystem::ReleaseDownloader(w);

    // A short body: incomplete.
    DownloadSystem::Clear();
    server_->server().ClearFaults();
    tools::ResFault shorter;
    // The body has 72 - 4 = 68 bytes, so the text must read downSize:68,fileSize:72.
    shorter.bodySizeDelta = -4;
    server_->server().AddFault(ServerPath("big.bin"), shorter);
    auto s = Run(info);
    EXPECT_EQ(s->Steps(), Steps::Failed);
    EXPECT_TRUE(Contains(s->GetLastError(), "Download content is incomplete : big.bin,downSize:" +
                                                std::to_string(kContent.size() - 4) +
                                                ",fileSize:" + std::to_string(kContent.size())))
        << s->GetLastError();
    EXPECT_EQ(LocalText("big.bin"), "installed");
    DownloadSystem::ReleaseDownloader(s);
}

TEST_F(HttpDownloaderTest, StallAndAbortStopTheWorker) {
    DovAsset::Timeout = 2;
    auto info = Serve("big.bin", kContent);
    tools::ResFault silent;
    silent.silenceAfterHeaders = true;
    server_->server().AddFault(ServerPath("big.bin"), silent);
    auto d = Run(info);
    EXPECT_EQ(d->Steps(), Steps::Failed);
    EXPECT_EQ(d->LastErrorText(), "Web file request timeout : " + server_->Url(ServerPath("big.bin")));
    EXPECT_FALSE(LocalExists("big.bin"));
    DownloadSystem::ReleaseDownloader(d);

    DownloadSystem::Clear();
    auto a = DownloadSystem::BeginDownload(info, 3, 30);
    // The counter still holds the request of the download that timed out, so 2 means that this
    // download's own request has arrived.
    StepUntil([&] { return server_->server().RequestCount(ServerPath("big.bin")) >= 2; });
    a->Abort();
    EXPECT_EQ(a->Steps(), Steps::Failed);
    EXPECT_EQ(a->LastErrorText(), "user abort");
    // No frame is stepped between the abort and this check, so Abort itself must let go of the
    // worker.
    EXPECT_EQ(std::dynamic_pointer_cast<HttpDownloader>(a)->Worker(), nullptr);
    EXPECT_FALSE(LocalExists("big.bin"));
    DownloadSystem::ReleaseDownloader(a);
}

// The child side of the kill test, disabled so that only the parent runs it (starting this program
// with the environment below): downloads until it is killed.
TEST(HttpDownloaderChild, DISABLED_DownloadsUntilKilled) {
    const char* local = std::getenv("ANGLER_PATCHDL_LOCAL");
    const char* base = std::getenv("ANGLER_PATCHDL_BASE");
    const char* md5 = std::getenv("ANGLER_PATCHDL_MD5");
    const char* size = std::getenv("ANGLER_PATCHDL_SIZE");
    // Checked before use, since building a string from a null pointer is undefined. It also makes
    // a run by hand fail with a clear message.
    ASSERT_TRUE(local && base && md5 && size)
        << "started by KilledTransferLeavesTheListedFileAndIsResumedLater, which sets the environment";
    test::SteppedPlayer player(0.01);
    DovAsset::ResetForTests();
    DovAsset::BreakpointResumeFileSize = 16;
    ResourceLoaderConfig::SetLocalSrcPath(local);
    DownloadSystem::ServerBaseUrl = base;
    DownloadSystem::Major = 1;
    // There is no fixture here, so the test itself hooks DownloadSystem::Update into the stepped
    // frames.
    player.player().AddFrameHook(engine::FramePhase::AfterUpdate, [] { DownloadSystem::Update(); });
    auto info = std::make_shared<BundleInfo>();
    info->ResourceName = "big.bin";
    info->SizeBytes = std::atoll(size);
    info->Md5 = md5;
    // This must give the same number as the parent's entry: it goes into the side file, and with
    // another value the parent would discard the partial file and not resume it.
    info->IntMd5 = StringHash(md5);
    // The loop below covers at most 60000 frames of 0.01 s, which is 600 s, so the timeout does
    // not end the download ahead of the kill.
    auto d = DownloadSystem::BeginDownload(info, 0, 600);
    for (int i = 0; i < 60000 && !d->IsDone(); ++i) {
        player.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Reached whenever the loop ends, be it by running out of frames or by the download finishing,
    // so a child that outlives its transfer reports a failure.
    ADD_FAILURE() << "not killed in time";
}

TEST_F(HttpDownloaderTest, KilledTransferLeavesTheListedFileAndIsResumedLater) {
    auto info = Serve("big.bin", kContent);
    folder_.WriteFile("local/big.bin", "installed");
    tools::ResFault drip;
    // At 8 bytes every 30 ms the 72 bytes take 9 pieces, which leaves time to kill the child after
    // the second. The fault covers request 1 alone, so the parent's later download is not slowed.
    drip.dripBytes = 8;
    drip.dripIntervalMs = 30;
    server_->server().AddFault(ServerPath("big.bin"), drip, 1, 1);

    // A fresh process (spawned, not forked, so it shares no locks with this one's threads).
    std::string filter = "--gtest_filter=HttpDownloaderChild.DISABLED_DownloadsUntilKilled";
    // Both options are needed: the filter picks the child test, and its DISABLED_ prefix would
    // still skip it without the second one.
    std::string alsoDisabled = "--gtest_also_run_disabled_tests";
    // The link names the running program itself, whatever the working directory or the way it was
    // started. It exists on Linux.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // These come ahead of the inherited variables, so a lookup that takes the first match finds
    // them even if the parent's environment has the same names.
    std::vector<std::string> env = {
        "ANGLER_PATCHDL_LOCAL=" + local(), "ANGLER_PATCHDL_BASE=" + server_->Url("/"),
        "ANGLER_PATCHDL_MD5=" + info->Md5, "ANGLER_PATCHDL_SIZE=" + std::to_string(info->SizeBytes)};
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> envp, argv = {self.data(), alsoDisabled.data(), filter.data(), nullptr};
    // Pointers are taken once `env` is complete, because a growing vector moves its strings and
    // would leave earlier pointers dangling. Both arrays must end in a null pointer for
    // posix_spawn.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t child = -1;
    ASSERT_EQ(::posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);

    // Kill it once some bytes are on disk.
    std::string partial = localFile("big.bin.download");
    // Polls for at least 20 s in all. The error_code overloads keep a file that is not there yet
    // from throwing.
    for (int i = 0; i < 20000; ++i) {
        std::error_code ec;
        if (std::filesystem::exists(partial, ec) && std::filesystem::file_size(partial, ec) >= 16) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(child, SIGKILL);
    // Waiting reaps the child and makes sure it has stopped writing before its files are read.
    // WIFSIGNALED then tells a killed child from one that ended by itself.
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(LocalText("big.bin"), "installed");
    std::error_code ec;
    uint64_t held = std::filesystem::file_size(partial, ec);
    ASSERT_FALSE(ec) << "the child left no partial file";
    ASSERT_GE(held, 16u);
    // A partial file of all 72 bytes would need no request, and the range check below would have
    // nothing to look at.
    ASSERT_LT(held, kContent.size());

    auto d = Run(info);
    EXPECT_EQ(d->Steps(), Steps::Succeed) << d->GetLastError();
    // The offset depends on when the kill struck, so it is taken from the file: 16 bytes held
    // gives "bytes=16-".
    EXPECT_EQ(RangeAsked(), "bytes=" + std::to_string(held) + "-");
    EXPECT_EQ(LocalText("big.bin"), kContent);
    DownloadSystem::ReleaseDownloader(d);
}

}  // namespace
}  // namespace angler
