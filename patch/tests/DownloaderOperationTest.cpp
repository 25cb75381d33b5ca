// Batch downloads against the loopback server: start order and caps, concurrency bounds, verified
// files without requests, the first failure's text with no new starts after it, duplicate entries,
// absent lists, progress reports, pausing with entries left, and cancelling.
#include "patch/DownloaderOperation.h"
#include "patch/FileDownloader.h"
#include "patch/tests/DownloadTestSupport.h"

namespace angler {
namespace {

using test::Contains;

class DownloaderOperationTest : public test::DownloadFixture {
protected:
    struct Record {
        std::vector<std::string> started, succeeded;
        std::vector<int64_t> progressBytes;
        std::vector<int32_t> progressCounts;
        std::vector<bool> over;
    };

    std::shared_ptr<DownloaderOperation::DownloadList> Files(int count, const std::string& prefix = "f") {
        auto list = std::make_shared<DownloaderOperation::DownloadList>();
        for (int i = 0; i < count; ++i)
            list->push_back(Serve(prefix + std::to_string(i) + ".txt", "content of " + std::to_string(i)));
        return list;
    }

    std::shared_ptr<DownloaderOperation> Make(std::shared_ptr<DownloaderOperation::DownloadList> list,
                                              int max = 40, int retries = 0) {
        auto op = std::make_shared<PatchDownloaderOperation>(std::move(list), max, retries);
        op->OnStartDownloadFileCallback = [this](const std::string& n, int64_t) {
            rec_.started.push_back(n);
        };
        op->OnDownloadFileSucceedCallback = [this](const std::string& n) { rec_.succeeded.push_back(n); };
        op->OnDownloadProgressCallback = [this](int32_t, int32_t count, int64_t, int64_t bytes) {
            rec_.progressCounts.push_back(count);
            rec_.progressBytes.push_back(bytes);
        };
        op->OnDownloadOverCallback = [this](bool ok) { rec_.over.push_back(ok); };
        return op;
    }

    Record rec_;
};

TEST_F(DownloaderOperationTest, StartsFromTheEndUnderTheCapsAndSucceeds) {
    auto list = Files(40);
    test::ReplyGate gate;  // no reply can come before the first checks
    for (int i = 0; i < 40; ++i)
        gate.Hold(server_->server(), ServerPath("f" + std::to_string(i) + ".txt"), "content of " + std::to_string(i));
    auto op = Make(list);
    op->BeginDownload();
    EXPECT_EQ(op->Steps(), DownloaderOperation::ESteps::Check);
    player_.Step();
    ASSERT_EQ(rec_.started.size(), 15u);
    EXPECT_EQ(rec_.started.front(), "f39.txt");
    EXPECT_EQ(rec_.started.back(), "f25.txt");
    EXPECT_EQ(list->size(), 25u);
    // Nothing finished yet: nothing more starts.
    player_.Step(2);
    EXPECT_EQ(rec_.started.size(), 15u);
    gate.Open();
    ASSERT_TRUE(StepUntil([&] { return op->IsDone(); }, 20000));
    EXPECT_EQ(op->Status, EOperationStatus::Succeed);
    EXPECT_EQ(rec_.started.size(), 40u);
    EXPECT_EQ(rec_.succeeded.size(), 40u);
    EXPECT_EQ(rec_.over, std::vector<bool>{true});
    EXPECT_EQ(op->CurrentDownloadCount, 40);
    EXPECT_EQ(op->CurrentDownloadBytes, op->TotalDownloadBytes);
    EXPECT_FLOAT_EQ(op->Progress, 1.0f);
    EXPECT_EQ(rec_.progressBytes.back(), op->TotalDownloadBytes);
    for (size_t i = 1; i < rec_.progressBytes.size(); ++i)
        EXPECT_TRUE(rec_.progressBytes[i] != rec_.progressBytes[i - 1] ||
                    rec_.progressCounts[i] != rec_.progressCounts[i - 1]);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(LocalText("f" + std::to_string(i) + ".txt"), "content of " + std::to_string(i));
    EXPECT_LE(server_->server().PeakInFlight(), 40);
    EXPECT_LE(server_->server().PeakOpenConnections(), 40);
    EXPECT_EQ(OperationSystem::Count(), 0u);
}

TEST_F(DownloaderOperationTest, ConcurrencyIsClampedAndHeld) {
    struct Case {
        int asked, held;
    } cases[] = {{0, 1}, {-3, 1}, {3, 3}, {64, 64}, {100, 64}};
    for (const auto& c : cases)
        EXPECT_EQ(DownloaderOperation(nullptr, c.asked, 0).DownloadingMaxNumber(), c.held) << c.asked;

    auto op = Make(Files(5), 0);
    op->BeginDownload();
    size_t most = 0;
    ASSERT_TRUE(StepUntil([&] {
        most = std::max(most, op->RunningCount());
        return op->IsDone();
    }));
    EXPECT_EQ(most, 1u);
    EXPECT_EQ(op->Status, EOperationStatus::Succeed);
    EXPECT_EQ(server_->server().PeakInFlight(), 1);

    // 40 at once at most, with a start cap that would allow more.
    DovAsset::MaxDownloadCountPerFrame = 64;
    tools::ResFault slow;
    slow.delayMs = 100;
    server_->server().AddFault("*", slow);
    server_->server().ResetCounters();
    auto wide = Make(Files(50, "w"), 40);
    wide->BeginDownload();
    most = 0;
    ASSERT_TRUE(StepUntil([&] {
        most = std::max(most, wide->RunningCount());
        return wide->IsDone();
    }));
    EXPECT_EQ(wide->Status, EOperationStatus::Succeed);
    EXPECT_EQ(most, 40u);
    EXPECT_LE(server_->server().PeakInFlight(), 40);
    EXPECT_LE(server_->server().PeakOpenConnections(), 40);
}

TEST_F(DownloaderOperationTest, VerifiedFilesNeedNoRequestAndDuplicatesDownloadOnce) {
    auto list = Files(3);
    auto first = Make(std::make_shared<DownloaderOperation::DownloadList>(*list));
    first->BeginDownload();
    ASSERT_TRUE(StepUntil([&] { return first->IsDone(); }));
    uint64_t requests = server_->server().TotalRequests();
    rec_ = {};
    auto again = Make(list);
    again->BeginDownload();
    player_.Step();
    EXPECT_TRUE(again->IsDone());
    EXPECT_EQ(again->Status, EOperationStatus::Succeed);
    EXPECT_EQ(rec_.succeeded.size(), 3u);
    EXPECT_EQ(server_->server().TotalRequests(), requests);

    // One file named twice: one request, two successes, one downloader back in the pool.
    DownloadSystem::ClearCache();
    auto& pool = ReferencePool::GetCollection(&Type::Get<FileDownloader>());
    auto dup = Serve("dup.txt", "twice");
    rec_ = {};
    auto op = Make(
        std::make_shared<DownloaderOperation::DownloadList>(DownloaderOperation::DownloadList{dup, dup}));
    int releasesBefore = pool.ReleaseReferenceCount();
    op->BeginDownload();
    ASSERT_TRUE(StepUntil([&] { return op->IsDone(); }));
    EXPECT_EQ(op->Status, EOperationStatus::Succeed);
    EXPECT_EQ(rec_.succeeded, (std::vector<std::string>{"dup.txt", "dup.txt"}));
    EXPECT_EQ(server_->server().RequestCount(ServerPath("dup.txt")), 1u);
    EXPECT_EQ(pool.ReleaseReferenceCount(), releasesBefore + 1);
}

TEST_F(DownloaderOperationTest, FirstFailureEndsTheBatchAfterTheRunningOnes) {
    auto list = Files(6);
    tools::ResFault missing;
    missing.status = 404;
    server_->server().AddFault(ServerPath("f5.txt"), missing);
    // f4 answers only once the batch has seen f5 fail, so nothing can start in between.
    test::ReplyGate gate;
    gate.Hold(server_->server(), ServerPath("f4.txt"), "content of 4");
    auto op = Make(list, 2);
    op->BeginDownload();
    hanging_ = 1;
    ASSERT_TRUE(StepUntil([&] { return !op->FailedList().empty(); }));
    hanging_ = 0;
    gate.Open();
    ASSERT_TRUE(StepUntil([&] { return op->IsDone(); }));
    EXPECT_EQ(op->Status, EOperationStatus::Failed);
    ASSERT_TRUE(op->Error.has_value());
    EXPECT_TRUE(Contains(*op->Error, "Failed to download : f5.txt Error : ")) << *op->Error;
    EXPECT_TRUE(Contains(*op->Error, "404")) << *op->Error;
    EXPECT_EQ(rec_.started, (std::vector<std::string>{"f5.txt", "f4.txt"}));
    EXPECT_EQ(rec_.succeeded, std::vector<std::string>{"f4.txt"});
    EXPECT_EQ(list->size(), 4u);
    EXPECT_EQ(rec_.over, std::vector<bool>{false});
    EXPECT_FALSE(LocalExists("f5.txt"));
    EXPECT_EQ(LocalText("f4.txt"), "content of 4");
}

TEST_F(DownloaderOperationTest, AbsentListsZeroTotalsAndZeroCaps) {
    for (auto list : {std::shared_ptr<DownloaderOperation::DownloadList>(),
                      std::make_shared<DownloaderOperation::DownloadList>()}) {
        rec_ = {};
        auto op = Make(list);
        op->BeginDownload();
        player_.Step();
        EXPECT_EQ(op->Status, EOperationStatus::Failed);
        EXPECT_EQ(op->Error.value_or(""), "Download list is null.");
        EXPECT_TRUE(rec_.over.empty());
    }
    // Empty files (0 bytes in all) with a start cap of 0: progress 1, every entry started.
    DovAsset::MaxDownloadCountPerFrame = 0;
    auto list = std::make_shared<DownloaderOperation::DownloadList>();
    for (int i = 0; i < 3; ++i) list->push_back(Serve("empty" + std::to_string(i), ""));
    rec_ = {};
    auto op = Make(list);
    op->BeginDownload();
    ASSERT_TRUE(StepUntil([&] { return op->IsDone(); }));
    EXPECT_EQ(op->Status, EOperationStatus::Succeed) << op->Error.value_or("");
    EXPECT_EQ(rec_.started.size(), 3u);
    EXPECT_FLOAT_EQ(op->Progress, 1.0f);
    EXPECT_TRUE(LocalExists("empty2"));
}

TEST_F(DownloaderOperationTest, PausedBatchWaitsAndCancelAbortsItsDownloads) {
    auto list = Files(4);
    auto op = Make(list, 1);
    op->BeginDownload();
    op->PauseDownload();
    ASSERT_TRUE(StepUntil([&] { return op->RunningCount() == 0; }));
    player_.Step(5);
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(list->size(), 3u);
    op->ResumeDownload();
    ASSERT_TRUE(StepUntil([&] { return op->IsDone(); }));
    EXPECT_EQ(op->Status, EOperationStatus::Succeed);
    EXPECT_EQ(rec_.succeeded.size(), 4u);

    DownloadSystem::ClearCache();
    tools::ResFault silent;
    silent.silenceAfterHeaders = true;
    server_->server().AddFault("*", silent);
    rec_ = {};
    auto held = Make(Files(3, "h"), 3);
    hanging_ = 3;
    held->BeginDownload();
    ASSERT_TRUE(StepUntil([&] { return server_->server().InFlight() == 3; }));
    held->Cancel("");
    EXPECT_EQ(held->Status, EOperationStatus::Failed);
    EXPECT_EQ(held->Error.value_or(""), "cancelled");
    EXPECT_EQ(rec_.over, std::vector<bool>{false});
    EXPECT_EQ(held->RunningCount(), 0u);
    player_.Step();
    EXPECT_EQ(DownloadSystem::GetDownloaderTotalCount(), 0);
    EXPECT_EQ(OperationSystem::Count(), 0u);
    EXPECT_FALSE(LocalExists("h0.txt.download"));
}

}  // namespace
}  // namespace angler
