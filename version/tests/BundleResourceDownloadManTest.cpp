// Tests of the bundle download manager: construction, load-type routing and the installed slots,
// the progress tick, shut-down, handler attachment, the ".download" sweep and soft-restart reset.
#include "version/BundleResourceDownloadMan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/LauncherServices.h"
#include "shell/LauncherState.h"
#include "shell/config/ResourceLoaderConfig.h"
#include "shell/script/ResourceLoadType.h"
#include "testing/ResetScope.h"
#include "testing/Resserve.h"
#include "testing/SteppedPlayer.h"
#include "version/tests/DownloadFrames.h"
#include "version/DownloadDef.h"
#include "version/VersionReset.h"

namespace angler {
namespace {

namespace fs = std::filesystem;

// Fixture giving a test its own stepped player and a manager reached both directly and through the
// LauncherServices slots. Members are destroyed in reverse order, so reset_ does its work while
// player_ and its folder still exist; a member that the reset relies on has to be declared above
// it.
class BundleResourceDownloadManTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Read before the services and the manager are set up, because their construction changes
        // this static to 20. Saved any later, the changed value would be what TearDown puts back,
        // and it would leak into other tests of the process.
        savedLimit_ = DownloadUtils::DownloadDef::MAX_CHANNEL_COUNT_LIMIT;
        ResourceLoaderConfig::SetLocalSrcPath(player_.folder().Join("local/src"));
        InstallBundleDownloadServices();
        man_ = BundleResourceDownloadMan::Instance();
    }
    void TearDown() override {
        // Runs while player_ is still alive; the limit is put back only after the manager has been
        // disposed of.
        LauncherServices::Get().bundleDispose();
        DownloadUtils::DownloadDef::MAX_CHANNEL_COUNT_LIMIT = savedLimit_;
    }
    // A frame stepped only once every reply is in and written: the stepped clock never runs while
    // the loopback server is still answering, so a slow machine cannot look like a stalled download.
    void Frame() {
        // A fatal assertion in a helper leaves only the helper: the step is skipped, but a
        // caller's loop goes on until its own bound, with the failure already recorded.
        ASSERT_TRUE(test::SettleDownloads()) << "the loopback server or the writer never finished";
        player_.Step();
    }
    test::SteppedPlayer player_;
    BundleResourceDownloadMan* man_ = nullptr;
    int32_t savedLimit_ = 0;
    test::ResetScope reset_{&ResetVersionForTests};  // last: resets before SetUp and right after TearDown
};

TEST_F(BundleResourceDownloadManTest, ConstructionSetsTheLimitAndTheStagingJournal) {
    EXPECT_EQ(DownloadUtils::DownloadDef::MAX_CHANNEL_COUNT_LIMIT, 20);
    ASSERT_NE(man_->m_VersionMd5Base, nullptr);
    EXPECT_EQ(man_->m_VersionMd5Base->tmpDownloadFile, ResourceLoaderConfig::LocalResCachePath() + "/downloadTemp");
    EXPECT_TRUE(man_->WebModuleBaseUrl.empty());
    // Nothing is requested from this address. The call only hands both strings to the version
    // manager, which keeps them unchanged, trailing slash included.
    man_->InitWebUrl("http://127.0.0.1:1/base/", "3.4");
    EXPECT_EQ(man_->m_VersionManager->mCurrentVersionDir, "3.4");
    EXPECT_EQ(man_->m_VersionManager->m_ServerVersionDwUrl, "http://127.0.0.1:1/base/");
}

TEST_F(BundleResourceDownloadManTest, LoadTypeFollowsTheSwitchAtEveryCall) {
    int dovCalls = 0;
    // The provider answers 0 and the version manager without lists answers -1, so the returned
    // value alone tells which of the two was asked.
    ResourceLoadType::SetDovAssetProvider([&](std::string_view) {
        ++dovCalls;
        return 0;
    });
    EXPECT_EQ(man_->GetLoadType("vmx/a.bytes"), 0);
    EXPECT_EQ(ResourceLoadType::Get("vmx/a.bytes"), 0);
    LauncherState::SetEnableDovAsset(false);
    EXPECT_EQ(man_->GetLoadType("vmx/a.bytes"), -1) << "the version manager answers (no lists yet)";
    EXPECT_EQ(ResourceLoadType::Get("vmx/a.bytes"), -1);
    // One call each from the two lookups made while the switch was on. The two that returned -1
    // did not consult the provider, so the count stayed at 2.
    EXPECT_EQ(dovCalls, 2);
    LauncherState::SetEnableDovAsset(true);
    EXPECT_EQ(ResourceLoadType::Get("vmx/a.bytes"), 0);
}

TEST_F(BundleResourceDownloadManTest, ProgressTickAtMostEveryHalfSecondOnlyDuringAPass) {
    std::vector<int64_t> reports;
    // Bound by reference to the installed slot, so the loop below goes through the slot rather
    // than calling Update directly.
    auto& tick = LauncherServices::Get().bundleUpdate;
    man_->m_currentPrecessAction = [&](int64_t finished, int64_t, int64_t) { reports.push_back(finished); };
    man_->Update(0.6f);
    EXPECT_TRUE(reports.empty()) << "no pass under way";
    EXPECT_EQ(man_->time, 0.0f) << "the accumulator is reset even without a report";
    man_->SetIsStartDownload(true);
    // 0.3 stays under the half second; the second 0.3 brings the sum to 0.6 and gives one report.
    // The 0.1 left over is discarded.
    man_->Update(0.3f);
    EXPECT_TRUE(reports.empty());
    man_->Update(0.3f);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(man_->time, 0.0f) << "set to 0, not reduced by 0.5";
    // Sixty steps of 1/60 s cross the half-second mark twice, which takes the total from 1 to 3.
    for (int i = 0; i < 60; ++i) {
        player_.Step();
        tick();
    }
    EXPECT_EQ(reports.size(), 3u) << "one second of 60 Hz frames";
    // Clearing the data also ends the pass, so the full second passed to Update next gives no
    // fourth report.
    man_->OnClearResourceDownloadData();
    EXPECT_FALSE(man_->IsStartDownload());
    man_->Update(1.0f);
    EXPECT_EQ(reports.size(), 3u);
}

TEST_F(BundleResourceDownloadManTest, EventsReachTheManagerOncePerAttachmentAndNotAfterShutdown) {
    test::Resserve server(player_.folder().Join("www"));
    fs::create_directories(player_.folder().Join("www"));
    // Five bytes arrive as a single chunk and so raise a single update event, which the exact
    // event count below depends on.
    std::ofstream(player_.folder().Join("www/a.bin")) << "hello";
    // SetUp already led to one set being attached, and handlers add up instead of replacing each
    // other: 3 events seen by 2 sets make 6.
    man_->InitDownload();  // a second set of handlers
    const std::string staging = ResourceLoaderConfig::LocalResCachePath();
    // The path begins with the staging folder but climbs out of it, so comparing prefixes alone
    // would let it through. The next target lies openly outside the permitted folders; both are
    // refused with -1.
    EXPECT_EQ(man_->AddDownload(staging + "/../../escape.bin", server.Url("/a.bin"), ""), -1);
    EXPECT_EQ(man_->AddDownload(player_.folder().Join("out/a.bin"), server.Url("/a.bin"), ""), -1);
    ASSERT_NE(man_->AddDownload(staging + "/a.bin", server.Url("/a.bin"), ""), -1);
    // The bound turns a download that never ends into a failed expectation on the next line
    // instead of a hang.
    for (int i = 0; i < 5000 && man_->m_Downloader->IsUpdating(); ++i) Frame();
    EXPECT_FALSE(man_->m_Downloader->IsUpdating());
    // Start, one chunk, success; each twice.
    EXPECT_EQ(man_->HandledEventCount(), 6);

    // After shut-down the downloader is null, and the forwarding calls must answer with neutral
    // values (-1, 0, false) rather than dereference it.
    LauncherServices::Get().bundleShutdown();
    EXPECT_EQ(man_->m_Downloader, nullptr);
    EXPECT_EQ(man_->AddDownload(player_.folder().Join("out/b.bin"), server.Url("/a.bin"), ""), -1);
    EXPECT_EQ(man_->GetCurrentDownloadSpeed(), 0.0f);
    EXPECT_FALSE(man_->RemoveDownload(1));
    EXPECT_EQ(man_->RemoveAllDownloads(), 0);
    man_->m_currentPrecessAction = [](int64_t, int64_t, int64_t) { FAIL() << "no report without a downloader"; };
    // With the flag set and a full second passed, the missing downloader is the one thing left
    // that can hold back the report.
    man_->SetIsStartDownload(true);
    man_->Update(1.0f);
}

TEST_F(BundleResourceDownloadManTest, SoftRestartDropsEveryDownload) {
    test::Resserve server(player_.folder().Join("www"));
    // One target below the cache folder and one below the local source folder, both accepted. No
    // frame has been stepped yet, so both are still waiting and neither has started.
    man_->AddDownload(ResourceLoaderConfig::LocalResCachePath() + "/x", server.Url("/missing"), "");
    man_->AddDownload(ResourceLoaderConfig::LocalSrcPath() + "/y", server.Url("/missing"), "");
    EXPECT_EQ(man_->GetCurrentWaitingTaskCount(), 2);
    LauncherServices::Get().bundleRestDownLoadInfo();
    EXPECT_EQ(man_->GetCurrentWaitingTaskCount(), 0);
    EXPECT_FALSE(man_->m_Downloader->IsUpdating());
    // Had a download survived the reset, these frames would start it and its events would raise
    // the handled count above 0.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(man_->HandledEventCount(), 0) << "nothing of the dropped downloads arrives";
}

TEST_F(BundleResourceDownloadManTest, StaleDownloadFilesAreSweptBelowThePersistentFolder) {
    const std::string root = ResourceLoaderConfig::LocalSrcPath();
    fs::create_directories(root + "/a/b");
    fs::create_directories(player_.folder().Join("outside"));
    // This path's partial files go; the first update path's resumable ones (".download" with their
    // ".info") stay for it to resume.
    for (const auto* name : {"/x.vmxpart", "/a/b/y.vmxpart", "/a/keep.bundle", "/a/b/z.vmxparts",
                             "/a/p.bundle.download", "/a/p.bundle.download.info"})
        std::ofstream(root + name) << "x";
    // Stale by its name, but outside the root and reachable only through the link made next. A
    // sweep that followed links would delete files it does not own.
    std::ofstream(player_.folder().Join("outside/o.vmxpart")) << "x";
    fs::create_directory_symlink(player_.folder().Join("outside"), root + "/link");
    // Both callbacks may be null here. The sweep is done by the time the call returns, since the
    // checks below step no frame.
    EXPECT_TRUE(man_->CheckVersion(nullptr, nullptr)) << "the check always answers true";
    EXPECT_FALSE(fs::exists(root + "/x.vmxpart"));
    EXPECT_FALSE(fs::exists(root + "/a/b/y.vmxpart"));
    EXPECT_TRUE(fs::exists(root + "/a/keep.bundle"));
    // The name contains ".vmxpart" but does not end with it, so the sweep has to match the whole
    // ending.
    EXPECT_TRUE(fs::exists(root + "/a/b/z.vmxparts"));
    EXPECT_TRUE(fs::exists(root + "/a/p.bundle.download"));
    EXPECT_TRUE(fs::exists(root + "/a/p.bundle.download.info"));
    EXPECT_TRUE(fs::exists(player_.folder().Join("outside/o.vmxpart"))) << "links are not followed";
    // A new stale file after the first sweep shows that InitData sweeps too, without relying on an
    // earlier CheckVersion.
    std::ofstream(root + "/again.vmxpart") << "x";
    bool ended = false;  // no package list: its copy fails; waited for, so no copy outlives the test
    man_->InitData([&](bool) { ended = true; }, [&](const std::string&) { ended = true; });
    EXPECT_FALSE(fs::exists(root + "/again.vmxpart"));
    for (int i = 0; i < 1000000 && !ended; ++i) Frame();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(fs::exists(root + "/a/p.bundle.download")) << "a start that runs both paths keeps it";
}

TEST_F(BundleResourceDownloadManTest, ModuleSizesAndTheSilentFlag) {
    EXPECT_EQ(man_->GetDownloadModuleSizeByModuleData({}), 0);
    // No version list is loaded, so modules 1 and 2 match nothing and give the same 0 as an empty
    // request.
    EXPECT_EQ(man_->GetDownloadModuleSizeByModuleData({1, 2}), 0);
    EXPECT_FALSE(man_->CheckModuleDownloadByModuleData({1}));
    man_->SetDownloadModule({3, 4});
    EXPECT_EQ(man_->m_VersionManager->CurrentDownloadModule, (std::vector<int32_t>{3, 4}));
    man_->SetIsOpenSilentDownload(true);
    EXPECT_TRUE(man_->IsOpenSilentDownload());
}

}  // namespace
}  // namespace angler
