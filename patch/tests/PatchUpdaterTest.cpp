// Patch flow: the state machine's rules, whole passes against the loopback server (files fetched,
// header and modules recorded, second pass idle), dotted names fetched and dot segments skipped,
// server-list retries, the go-ahead only where it is awaited, passes without lists, abort, coalesced
// progress and the found-size log line, and the saved list while installed files are replaced (never
// describing bytes that are not on disk).
#include <cstring>
#include <fstream>

#include "patch/FsmNodes.h"
#include "patch/OperationSystem.h"
#include "patch/PatchEventDispatcher.h"
#include "patch/PatchUpdater.h"
#include "patch/UpdateVersionOperation.h"
#include "patch/tests/PatchFlowTestSupport.h"
#include "testing/Files.h"

namespace angler {
namespace {

using Define = PatchEventMessageDefine;

class NoteNode final : public IFsmNode {
public:
    NoteNode(std::string name, std::vector<std::string>* notes) : name_(std::move(name)), notes_(notes) {}
    const std::string& Name() const override { return name_; }
    void OnEnter() override { notes_->push_back("enter " + name_); }
    void OnUpdate() override { notes_->push_back("update " + name_); }
    void OnExit() override { notes_->push_back("exit " + name_); }

private:
    std::string name_;
    std::vector<std::string>* notes_;
};

TEST(FsmManagerTest, RunTransitionAndTheirRefusals) {
    test::LogCapture log;
    FsmManager::Clear();
    std::vector<std::string> notes;
    auto a = std::make_shared<NoteNode>("A", &notes);
    auto b = std::make_shared<NoteNode>("B", &notes);
    EXPECT_THROW(FsmManager::AddNode(nullptr), std::invalid_argument);
    FsmManager::AddNode(a);
    FsmManager::AddNode(b);
    FsmManager::AddNode(a);
    EXPECT_EQ(FsmManager::NodeCount(), 2u);
    EXPECT_EQ(log.CountStartingWith("Node A already existed"), 1u);

    FsmManager::Transition("B");  // no current node yet: logged, nothing happens
    FsmManager::Run("nope");
    EXPECT_EQ(log.CountStartingWith("Not found entry node : nope"), 1u);
    FsmManager::Run("A");
    FsmManager::Transition("B");
    FsmManager::Transition("missing");
    EXPECT_EQ(log.CountStartingWith("Can not found node missing"), 1u);
    EXPECT_THROW(FsmManager::Transition(""), std::invalid_argument);
    FsmManager::Transition("B");  // to itself: exit and enter again
    FsmManager::Update();
    FsmManager::Run("A");  // the node before is not exited
    EXPECT_EQ(notes, (std::vector<std::string>{"enter A", "exit A", "enter B", "exit B", "enter B",
                                               "update B", "enter A"}));
    EXPECT_EQ(FsmManager::CurrentNodeName(), "A");
    EXPECT_EQ(FsmManager::PreviousNodeName(), "A");
    EXPECT_EQ(log.CountStartingWith("FSM change A to B"), 1u);
    FsmManager::Clear();
    EXPECT_EQ(FsmManager::CurrentNodeName(), "");
}

// Writes the pass's status where the test reads it, inside the completing call.
engine::Task<void> Note(engine::Task<EOperationStatus> pass, std::optional<EOperationStatus>* out) {
    *out = co_await pass;
}

class PatchUpdaterTest : public test::PatchFlowFixture {
protected:
    void SetUp() override {
        PatchFlowFixture::SetUp();
        states_ = std::make_shared<const std::function<void(const Define::PatchStatesChange&)>>(
            [this](const Define::PatchStatesChange& m) { stateNames_.push_back(ToString(m.CurrentStates)); });
        progress_ = std::make_shared<const std::function<void(const Define::DownloadProgressUpdate&)>>(
            [this](const Define::DownloadProgressUpdate& m) {
                reports_.push_back({m.TotalDownloadCount, m.CurrentDownloadCount, m.TotalDownloadSizeBytes,
                                    m.CurrentDownloadSizeBytes});
            });
        PatchUpdater::InitCallback(states_, progress_);
    }
    // Starts a pass; the result lands in status_.
    void StartPass() {
        status_.reset();
        engine::CompletionSource<EOperationStatus> source;
        Note(source.task(), &status_).Forget();
        PatchUpdater::Run(source);
    }
    bool WaitStatus() {
        return StepUntil([&] { return status_.has_value(); });
    }
    struct Report {
        int32_t total, current;
        int64_t totalBytes, currentBytes;
    };

    PatchUpdater::StateCallback states_;
    PatchUpdater::ProgressCallback progress_;
    std::vector<std::string> stateNames_;
    std::vector<Report> reports_;
    std::optional<EOperationStatus> status_;
};

TEST_F(PatchUpdaterTest, WholePassThenNothingLeft) {
    WritePackage({"updater/main.lua", "game/a.bundle"});
    ServeList(
        2, 3,
        {{"updater/main.lua", "print('new')", 1}, {"game/a.bundle", "AAAA", 1}, {"game/b.bundle", "BB", 2}});
    StartFacade();
    DownloadSystem::SetServerUrl(BaseUrl(), "2.3");
    PatchUpdater::SetDownloadModules({1});
    StartPass();
    ASSERT_TRUE(StepUntil([&] { return FsmManager::CurrentNodeName() == "FsmShowUpdateInfo" || status_; }));
    ASSERT_FALSE(status_) << PatchUpdater::Error;
    EXPECT_EQ(stateNames_,
              (std::vector<std::string>{"UpdateServerVersion", "CreateDownloader", "ShowUpdateInfo"}));
    ASSERT_FALSE(reports_.empty());
    EXPECT_EQ(reports_[0].total, 2);  // the module-2 file is not part of this pass
    EXPECT_EQ(reports_[0].totalBytes, 16);
    EXPECT_EQ(reports_[0].currentBytes, 0);
    EXPECT_FALSE(LocalExists("updater/main.lua"));

    PatchEventDispatcher::SendBeginWebFileDownloadMsg();
    ASSERT_TRUE(WaitStatus());
    EXPECT_EQ(*status_, EOperationStatus::Succeed) << PatchUpdater::Error;
    EXPECT_EQ(stateNames_.back(), "PatchDone");
    EXPECT_TRUE(LocalExists("updater/main.lua"));
    EXPECT_TRUE(LocalExists("game/a.bundle"));
    EXPECT_FALSE(LocalExists("game/b.bundle"));
    auto saved = SavedList();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Version, 2);
    EXPECT_EQ(saved->BranchVersion, 3);
    EXPECT_EQ(saved->TotalSize, 18);
    ASSERT_TRUE(saved->BundleInfoDict.Find("game/a.bundle"));
    EXPECT_EQ(saved->BundleInfoDict.Find("game/a.bundle")->LoadType, 1);
    EXPECT_EQ(DovAsset::GetLoadType("updater/main.lua"), 1);
    EXPECT_TRUE(PatchUpdater::DownloadSets()->GetIsLatestByCache({1}));
    EXPECT_EQ(log_.CountStartingWith("共发现了2个资源需要更新下载"), 1u);

    // Second pass: the held list is reused and the module is up to date.
    stateNames_.clear();
    auto requests = server_->server().RequestCount("/2.3/Version.bytes");
    StartPass();
    ASSERT_TRUE(WaitStatus());
    EXPECT_EQ(*status_, EOperationStatus::Succeed);
    EXPECT_EQ(stateNames_,
              (std::vector<std::string>{"UpdateServerVersion", "CreateDownloader", "PatchDone"}));
    EXPECT_EQ(server_->server().RequestCount("/2.3/Version.bytes"), requests);
    EXPECT_EQ(log_.CountStartingWith("没有发现需要下载的资源"), 1u);
    EXPECT_EQ(PatchUpdater::StateCallbackCount(), 1u);  // registered once, not per pass
}

// ".." inside a file name is an ordinary name and is fetched; ".." as a segment is skipped at parse,
// so nothing lands outside the persistent folder.
TEST_F(PatchUpdaterTest, DottedNamesDownloadAndDotSegmentsAreSkipped) {
    WritePackage();
    ServeList(2, 3, {{"game/a..b.bundle", "AB", 1}, {"game/../up.bundle", "UP", 1}});
    StartFacade();
    DownloadSystem::SetServerUrl(BaseUrl(), "2.3");
    PatchUpdater::SetDownloadModules({1});
    StartPass();
    ASSERT_TRUE(StepUntil([&] { return FsmManager::CurrentNodeName() == "FsmShowUpdateInfo" || status_; }));
    ASSERT_FALSE(status_) << PatchUpdater::Error;
    ASSERT_FALSE(reports_.empty());
    EXPECT_EQ(reports_[0].total, 1);
    PatchEventDispatcher::SendBeginWebFileDownloadMsg();
    ASSERT_TRUE(WaitStatus());
    EXPECT_EQ(*status_, EOperationStatus::Succeed) << PatchUpdater::Error;
    ASSERT_TRUE(LocalExists("game/a..b.bundle"));
    EXPECT_EQ(test::ReadFile(folders_->Local("game/a..b.bundle")), "AB");
    EXPECT_EQ(DovAsset::GetLoadType("game/a..b.bundle"), 1);
    EXPECT_FALSE(LocalExists("up.bundle"));
    auto saved = SavedList();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->BundleInfoDict.Find("game/a..b.bundle"));
    EXPECT_FALSE(saved->BundleInfoDict.Find("game/../up.bundle"));
    EXPECT_GE(log_.CountStartingWith(
                  "[PatchVersionInfo.ParseBytes] unsafe resource name skipped: \"game/../up.bundle\""),
              1u);
}

TEST_F(PatchUpdaterTest, ServerListRetriesThenFailsWithTheLastError) {
    WritePackage();
    StartFacade();
    DovAsset::MaxFailTryTimes = 3;
    // Nothing served there; the address carries user-info, and the list request a tick query.
    std::string base = BaseUrl();
    base.insert(base.find("//") + 2, "user:secret@");
    DownloadSystem::SetServerUrl(base, "9.9");
    DownloadSystem::IsAddNowTick = true;
    StartPass();
    ASSERT_TRUE(WaitStatus());
    EXPECT_EQ(*status_, EOperationStatus::Failed);
    EXPECT_EQ(PatchUpdater::Error.rfind("下载服务器版本信息文件失败", 0), 0u) << PatchUpdater::Error;
    EXPECT_GT(PatchUpdater::Error.size(), std::string("下载服务器版本信息文件失败").size());
    EXPECT_EQ(std::count(stateNames_.begin(), stateNames_.end(), "UpdateServerVersion"), 3);
    EXPECT_EQ(server_->server().RequestCount("/9.9/Version.bytes"), 3u);
    EXPECT_EQ(log_.CountStartingWith("下载服务器版本失败，正在重试"), 2u);
    EXPECT_EQ(PatchUpdater::CurFailTryTimes, 3);
    EXPECT_EQ(PatchUpdater::Error.find("secret"), std::string::npos) << PatchUpdater::Error;
    EXPECT_EQ(PatchUpdater::Error.find("?"), std::string::npos) << PatchUpdater::Error;
    for (const auto& line : log_.lines()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST_F(PatchUpdaterTest, PassWithoutLocalListFailsWithAClearText) {
    // No start-up at all: no update mode, no list.
    StartPass();
    ASSERT_TRUE(status_.has_value());
    EXPECT_EQ(*status_, EOperationStatus::Failed);
    EXPECT_NE(PatchUpdater::Error.find("no local resource list"), std::string::npos) << PatchUpdater::Error;
    EXPECT_EQ(stateNames_, (std::vector<std::string>{"UpdateServerVersion"}));
}

TEST_F(PatchUpdaterTest, GoAheadOnlyWhileWaitingForIt) {
    WritePackage();
    ServeList(1, 1, {{"updater/main.lua", "x", 1}});
    StartFacade();
    DownloadSystem::SetServerUrl(BaseUrl(), "1.1");
    StartPass();
    EXPECT_EQ(FsmManager::CurrentNodeName(), "FsmUpdateServerVersion");
    PatchEventDispatcher::SendBeginWebFileDownloadMsg();  // too early: logged and ignored
    EXPECT_EQ(FsmManager::CurrentNodeName(), "FsmUpdateServerVersion");
    EXPECT_EQ(log_.CountStartingWith("StartUpdate ignored"), 1u);
    ASSERT_TRUE(StepUntil([&] { return FsmManager::CurrentNodeName() == "FsmShowUpdateInfo"; }));
    PatchEventDispatcher::SendBeginWebFileDownloadMsg();
    EXPECT_EQ(FsmManager::CurrentNodeName(), "FsmDownloadWebFiles");
    PatchEventDispatcher::SendBeginWebFileDownloadMsg();  // while downloading: ignored too
    EXPECT_EQ(log_.CountStartingWith("StartUpdate ignored"), 2u);
    ASSERT_TRUE(WaitStatus());
    EXPECT_EQ(*status_, EOperationStatus::Succeed);
}

TEST_F(PatchUpdaterTest, AbortDuringDownloadThenAFreshPass) {
    WritePackage();
    ServeList(1, 1, {{"updater/main.lua", std::string(4096, 'z'), 1}});
    test::ReplyGate gate;  // the download is still running when the pass is aborted
    gate.Hold(server_->server(), "/1.1/updater/main.lua", std::string(4096, 'z'));
    StartFacade();
    DownloadSystem::SetServerUrl(BaseUrl(), "1.1");
    bool hookRan = false;
    PatchUpdater::SetAbortHook([&] { hookRan = true; });
    StartPass();
    ASSERT_TRUE(StepUntil([&] { return FsmManager::CurrentNodeName() == "FsmShowUpdateInfo"; }));
    PatchEventDispatcher::SendBeginWebFileDownloadMsg();
    player_.Step(2);
    EXPECT_GT(DownloadSystem::GetDownloaderTotalCount(), 0);
    PatchUpdater::Abort();
    PatchUpdater::SetAbortHook(nullptr);
    ASSERT_TRUE(status_.has_value());
    EXPECT_EQ(*status_, EOperationStatus::Abort);
    EXPECT_TRUE(hookRan);
    gate.Open();
    EXPECT_EQ(DownloadSystem::GetDownloaderTotalCount(), 0);
    EXPECT_EQ(OperationSystem::Count(), 0u);
    EXPECT_EQ(FsmManager::CurrentNodeName(), "FsmDownloadWebFiles");  // stays where it was
    EXPECT_EQ(log_.CountStartingWith("Abort Download!"), 1u);

    stateNames_.clear();
    StartPass();
    ASSERT_TRUE(StepUntil([&] { return FsmManager::CurrentNodeName() == "FsmShowUpdateInfo"; }));
    PatchEventDispatcher::SendBeginWebFileDownloadMsg();
    ASSERT_TRUE(WaitStatus());
    EXPECT_EQ(*status_, EOperationStatus::Succeed) << PatchUpdater::Error;
    EXPECT_EQ(stateNames_.front(), "UpdateServerVersion");
    EXPECT_TRUE(LocalExists("updater/main.lua"));
}

TEST_F(PatchUpdaterTest, ListenersAndNodesAreRegisteredOncePerLife) {
    const int before = EventManager::GetAllListenerCount();
    StartPass();  // fails at once: no start-up
    PatchUpdater::Error = "kept";
    StartPass();
    EXPECT_EQ(EventManager::GetAllListenerCount() - before, 7);
    EXPECT_EQ(FsmManager::NodeCount(), 6u);
    EXPECT_TRUE(PatchUpdater::IsRun());
    PatchUpdater::Destroy();
    EXPECT_FALSE(PatchUpdater::IsRun());
    EXPECT_EQ(PatchUpdater::Error, "");
    EXPECT_EQ(EventManager::GetAllListenerCount(), before);
    StartPass();
    EXPECT_EQ(EventManager::GetAllListenerCount() - before, 7);
    EXPECT_EQ(FsmManager::NodeCount(), 6u);
}

TEST_F(PatchUpdaterTest, FacadeTearDownDestroysTheFlowsListeners) {
    WritePackage();
    StartFacade();
    const int before = EventManager::GetAllListenerCount();
    StartPass();
    EXPECT_TRUE(PatchUpdater::IsRun());
    EXPECT_EQ(EventManager::GetAllListenerCount() - before, 7);
    DovAsset::InternalDestroy();
    EXPECT_FALSE(PatchUpdater::IsRun());
    EXPECT_EQ(EventManager::GetAllListenerCount(), before);
}

TEST_F(PatchUpdaterTest, FoundSizeLogAndCoalescedProgress) {
    StartPass();  // fails at once (no list) but registers the listeners and leaves a current node
    struct Case {
        int64_t bytes;
        const char* mb;
    } cases[] = {{1000, "0.1"}, {3145728, "3.0"}, {0, "0.1"}, {-5, "0.1"}};
    for (const auto& c : cases) {
        const std::string line =
            std::string("Found update patch files, Total count 4 Total szie ") + c.mb + "MB";
        size_t before = log_.CountStartingWith(line);
        PatchEventDispatcher::SendFoundUpdateFilesMsg(4, c.bytes);
        EXPECT_EQ(log_.CountStartingWith(line), before + 1) << c.bytes;
        EXPECT_EQ(FsmManager::CurrentNodeName(), "FsmShowUpdateInfo");
    }
    reports_.clear();
    // Pending zero report: repeated once by UpdateProgress. Then the first batch message at once,
    // later ones coalesced into one report per UpdateProgress.
    PatchUpdater::UpdateProgress();
    PatchEventDispatcher::SendDownloadProgressUpdateMsg(4, 1, 100, 10);
    PatchEventDispatcher::SendDownloadProgressUpdateMsg(4, 2, 100, 20);
    PatchEventDispatcher::SendDownloadProgressUpdateMsg(4, 3, 100, 30);
    PatchUpdater::UpdateProgress();
    PatchUpdater::UpdateProgress();
    ASSERT_EQ(reports_.size(), 3u);
    EXPECT_EQ(reports_[0].currentBytes, 0);
    EXPECT_EQ(reports_[1].currentBytes, 10);
    EXPECT_EQ(reports_[2].currentBytes, 30);
    EXPECT_FALSE(PatchUpdater::HasPendingProgress());

    DovAsset::IsProgressUpdateOptimize = false;
    reports_.clear();
    PatchEventDispatcher::SendDownloadProgressUpdateMsg(4, 1, 100, 10);
    PatchEventDispatcher::SendDownloadProgressUpdateMsg(4, 2, 100, 20);
    EXPECT_EQ(reports_.size(), 2u);
    EXPECT_FALSE(PatchUpdater::HasPendingProgress());
    EXPECT_THROW(PatchUpdater::HandleOperation(static_cast<EPatchOperation>(9)), std::logic_error);
    PatchUpdater::RemoveCallback(states_, progress_);
    EXPECT_EQ(PatchUpdater::StateCallbackCount(), 0u);
    EXPECT_EQ(PatchUpdater::ProgressCallbackCount(), 0u);
}


// Installed files that a pass replaces leave the saved list (marked not done) before the first byte
// is written; when the pass ends the replaced ones carry the new entry and the untouched ones are
// installed again. Seen at the moments a kill could come: while the batch runs, and after it failed.
class ReplacingTest : public PatchUpdaterTest {
protected:
    // Version 1.1 of a, b and c, installed by a whole pass.
    void InstallVersionOne() {
        WritePackage();
        ServeList(1, 1, {{"game/a.bundle", "A-one", 1}, {"game/b.bundle", "B-one", 1}, {"game/c.bundle", "C-one", 1}});
        StartFacade();
        RunPass("1.1");
        ASSERT_EQ(*status_, EOperationStatus::Succeed) << PatchUpdater::Error;
        // The pass's end saved the list in the background: on disk before a test changes the file.
        ASSERT_TRUE(ListSaveWorker::Get().WaitIdle(std::chrono::seconds(30)));
    }
    void RunPass(const std::string& version) {
        DownloadSystem::SetServerUrl(BaseUrl(), version);
        StartPass();
        ASSERT_TRUE(StepUntil([&] { return FsmManager::CurrentNodeName() == "FsmShowUpdateInfo" || status_; }));
        PatchEventDispatcher::SendBeginWebFileDownloadMsg();
        ASSERT_TRUE(WaitStatus());
    }
};

TEST_F(ReplacingTest, ReplacingInstalledFilesKeepsTheSavedListTrue) {
    ASSERT_NO_FATAL_FAILURE(InstallVersionOne());

    // Version 2 changes a and b; b's file stalls, then fails for good; c stays as it is.
    ServeList(2, 1, {{"game/a.bundle", "A-two", 1}, {"game/b.bundle", "B-two", 1}, {"game/c.bundle", "C-one", 1}});
    // b's failure waits until a's new file is in place and the saved list has been looked at.
    test::ReplyGate gate;
    gate.Hold(server_->server(), "/2.1/game/b.bundle", "gone", 404);
    DovAsset::MaxFailTryTimes = 0;
    DownloadSystem::SetServerUrl(BaseUrl(), "2.1");
    StartPass();
    ASSERT_TRUE(StepUntil([&] { return FsmManager::CurrentNodeName() == "FsmShowUpdateInfo" || status_; }));
    PatchEventDispatcher::SendBeginWebFileDownloadMsg();
    hanging_ = 1;  // b, behind the gate
    ASSERT_TRUE(StepUntil([&] { return test::ReadFile(folders_->Local("game/a.bundle")) == "A-two" || status_; }));
    ASSERT_FALSE(status_);
    // A kill now: a's file is new, b's still old; the saved list claims neither as installed.
    auto during = SavedList();
    ASSERT_TRUE(during);
    EXPECT_FALSE(during->BundleInfoDict.Find("game/a.bundle")->IsDone);
    EXPECT_FALSE(during->BundleInfoDict.Find("game/b.bundle")->IsDone);
    EXPECT_TRUE(during->BundleInfoDict.Find("game/c.bundle")->IsDone);
    hanging_ = 0;
    gate.Open();

    ASSERT_TRUE(WaitStatus());
    EXPECT_EQ(*status_, EOperationStatus::Failed);
    EXPECT_EQ(PatchUpdater::DownloadSets()->ReplacingCount(), 0u);
    DovAsset::SaveLocalVersion();
    auto after = SavedList();
    ASSERT_TRUE(after);
    const auto& a = *after->BundleInfoDict.Find("game/a.bundle");
    EXPECT_TRUE(a.IsDone);
    EXPECT_EQ(a.Md5, MD5Helper::ComputeStringMD5("A-two"));
    const auto& b = *after->BundleInfoDict.Find("game/b.bundle");
    EXPECT_TRUE(b.IsDone);  // untouched: installed again with its old entry
    EXPECT_EQ(b.Md5, MD5Helper::ComputeStringMD5("B-one"));
    EXPECT_EQ(test::ReadFile(folders_->Local("game/b.bundle")), "B-one");
}


// When the list cannot be saved first, nothing installed is overwritten: the pass fails at once.
TEST_F(ReplacingTest, AListThatCannotBeSavedFirstStopsThePass) {
    ASSERT_NO_FATAL_FAILURE(InstallVersionOne());
    ServeList(2, 1, {{"game/a.bundle", "A-two", 1}, {"game/b.bundle", "B-one", 1}, {"game/c.bundle", "C-one", 1}});
    const std::string list = folders_->Local("ResourceList.bytes");
    std::filesystem::remove(list);
    std::filesystem::create_directories(list + "/blocked");  // a folder where the file must go
    ASSERT_NO_FATAL_FAILURE(RunPass("2.1"));
    EXPECT_EQ(*status_, EOperationStatus::Failed);
    EXPECT_NE(PatchUpdater::Error.find("could not be saved before replacing"), std::string::npos) << PatchUpdater::Error;
    // The save's own reason travels with it: the path and errno's meaning.
    EXPECT_NE(PatchUpdater::Error.find(list), std::string::npos) << PatchUpdater::Error;
    EXPECT_NE(PatchUpdater::Error.find(std::strerror(EISDIR)), std::string::npos) << PatchUpdater::Error;
    EXPECT_EQ(test::ReadFile(folders_->Local("game/a.bundle")), "A-one");
    EXPECT_EQ(server_->server().RequestCount("/2.1/game/a.bundle"), 0u);
    const auto& a = *DovAsset::GetUpdateModeImpl()->LocalVersionInfo->BundleInfoDict.Find("game/a.bundle");
    EXPECT_TRUE(a.IsDone);  // settled again: still installed
    EXPECT_EQ(a.Md5, MD5Helper::ComputeStringMD5("A-one"));
}

}  // namespace
}  // namespace angler
