// On-demand downloads: nothing before a pass, the size report and the download of exactly that
// list, dependency walks with a cycle, entries reaching the local list, an installed file replaced
// only after the saved list stopped describing it, cancel and abort waking the waiters with an error.
#include <cstring>
#include <filesystem>
#include <map>

#include "engine/lua/Lua.h"
#include "patch/AssetUpdater.h"
#include "patch/DovAssetProxy.h"
#include "patch/OperationSystem.h"
#include "patch/PatchEventDispatcher.h"
#include "patch/UpdateVersionOperation.h"
#include "patch/tests/PatchFlowTestSupport.h"

namespace angler {
namespace {

engine::Task<void> Note(engine::Task<EOperationStatus> pass, std::optional<EOperationStatus>* out) {
    *out = co_await pass;
}

class AssetUpdaterTest : public test::PatchFlowFixture {
protected:
    void SetUp() override {
        PatchFlowFixture::SetUp();
        AssetUpdater::ResetForTests();
        AssetUpdater::Catalogue c;
        c.available = [this] { return catalogueUp_; };
        c.bundleOf = [this](const std::string& a) -> std::optional<std::string> {
            auto it = assets_.find(a);
            if (it == assets_.end()) return std::nullopt;
            return it->second;
        };
        c.fileOf = [](const std::string& b) { return b; };
        c.dependsOf = [this](const std::string& b) -> std::optional<std::vector<std::string>> {
            auto it = depends_.find(b);
            if (it == depends_.end()) return std::nullopt;
            return it->second;
        };
        AssetUpdater::SetCatalogue(c);
        assets_ = {{"Assets/x.prefab", "game/a.bundle"}, {"Assets/y.prefab", "game/b.bundle"}};
        depends_ = {{"game/a.bundle", {"game/c.bundle", ""}}, {"game/c.bundle", {"game/a.bundle"}}};
    }
    void TearDown() override {
        AssetUpdater::ResetForTests();
        PatchFlowFixture::TearDown();
    }
    // Module 5 holds the on-demand bundles; a pass over module 1 (nothing new) fills the cache.
    void PassOverModuleOne() {
        WritePackage();
        ServeList(1, 2,
                  {{"game/a.bundle", "AAAA", 5}, {"game/b.bundle", "BB", 5}, {"game/c.bundle", "CCCCCC", 5}});
        StartFacade();
        DownloadSystem::SetServerUrl(BaseUrl(), "1.2");
        std::optional<EOperationStatus> status;
        engine::CompletionSource<EOperationStatus> source;
        Note(source.task(), &status).Forget();
        PatchUpdater::Run(source);
        ASSERT_TRUE(StepUntil([&] { return status.has_value(); }));
        ASSERT_EQ(*status, EOperationStatus::Succeed) << PatchUpdater::Error;
        // The pass's end saved the list in the background: on disk before a test changes the file.
        ASSERT_TRUE(ListSaveWorker::Get().WaitIdle(std::chrono::seconds(30)));
        catalogueUp_ = true;
    }

    struct Calls {
        int finish = 0;
        std::vector<std::string> errors;
        std::vector<std::pair<int32_t, int64_t>> shown;
        std::vector<int64_t> speeds;
    };
    void Check(const std::vector<std::string>& names, Calls& calls, bool showFirst) {
        AssetUpdater::ShowInfoAction show;
        if (showFirst) show = [&calls](int32_t n, int64_t bytes) { calls.shown.push_back({n, bytes}); };
        AssetUpdater::CheckUpdateByAssetNames(
            names,
            [&calls](int32_t, int32_t, int64_t, int64_t, int64_t speed) { calls.speeds.push_back(speed); },
            [&calls] { ++calls.finish; }, [&calls](const std::string& e) { calls.errors.push_back(e); },
            show);
    }

    bool catalogueUp_ = false;
    std::map<std::string, std::string> assets_;
    std::map<std::string, std::vector<std::string>> depends_;
};

TEST_F(AssetUpdaterTest, NothingToFetchFinishesAtOnce) {
    Calls calls;
    Check({"Assets/x.prefab"}, calls, false);  // before any pass
    EXPECT_EQ(calls.finish, 1);
    PassOverModuleOne();
    catalogueUp_ = false;  // updater stage: no full resource loader
    Check({"Assets/x.prefab"}, calls, true);
    EXPECT_EQ(calls.finish, 2);
    catalogueUp_ = true;
    Check({"Assets/unknown.prefab"}, calls, true);
    EXPECT_EQ(calls.finish, 3);
    EXPECT_TRUE(calls.shown.empty());
    EXPECT_EQ(AssetUpdater::PendingCount(), 0u);
    EXPECT_EQ(OperationSystem::Count(), 0u);
}

TEST_F(AssetUpdaterTest, SizeFirstThenExactlyThatListIsFetched) {
    PassOverModuleOne();
    auto list = AssetUpdater::GetUpdateList({"Assets/x.prefab", "Assets/x.prefab"});
    ASSERT_TRUE(list);
    // a, then c; a again through the cycle is not walked twice; per asset, so twice in all.
    ASSERT_EQ(list->size(), 4u);
    EXPECT_EQ((*list)[0]->ResourceName, "game/a.bundle");
    EXPECT_EQ((*list)[1]->ResourceName, "game/c.bundle");

    Calls calls;
    Check({"Assets/x.prefab"}, calls, true);
    ASSERT_EQ(calls.shown.size(), 1u);
    EXPECT_EQ(calls.shown[0], (std::pair<int32_t, int64_t>{2, 10}));
    EXPECT_TRUE(AssetUpdater::HasCachedList());
    EXPECT_EQ(OperationSystem::Count(), 0u);
    EXPECT_FALSE(LocalExists("game/a.bundle"));

    Check({"Assets/y.prefab"}, calls, false);  // the cached list wins over the names
    EXPECT_FALSE(AssetUpdater::HasCachedList());
    EXPECT_EQ(AssetUpdater::PendingCount(), 1u);
    ASSERT_TRUE(StepUntil([&] { return calls.finish == 1 || !calls.errors.empty(); }));
    EXPECT_EQ(calls.finish, 1) << (calls.errors.empty() ? "" : calls.errors[0]);
    EXPECT_TRUE(LocalExists("game/a.bundle"));
    EXPECT_TRUE(LocalExists("game/c.bundle"));
    EXPECT_FALSE(LocalExists("game/b.bundle"));
    EXPECT_EQ(DovAsset::GetLoadType("game/a.bundle"), 1);  // entered in the in-memory list
    EXPECT_EQ(DovAsset::GetLoadType("game/b.bundle"), -1);
    ASSERT_FALSE(calls.speeds.empty());
    EXPECT_EQ(AssetUpdater::PendingCount(), 0u);
    // Fetched files left the need-update cache: asking again finds only b.
    auto rest = AssetUpdater::GetUpdateList({"Assets/x.prefab", "Assets/y.prefab"});
    ASSERT_TRUE(rest);
    ASSERT_EQ(rest->size(), 1u);
    EXPECT_EQ((*rest)[0]->ResourceName, "game/b.bundle");
}

TEST_F(AssetUpdaterTest, AnInstalledFileLeavesTheSavedListBeforeItIsReplaced) {
    ASSERT_NO_FATAL_FAILURE(PassOverModuleOne());
    // An older a.bundle is installed and listed.
    auto old = test::MakeEntry("game/a.bundle", 1, 0, MD5Helper::ComputeStringMD5("A-old"));
    old->SizeBytes = 5;
    auto& local = *DovAsset::GetUpdateModeImpl()->LocalVersionInfo;
    local.BundleInfoDict.Set("game/a.bundle", old);
    local.SetIsDirty(true);
    test::PatchFolders::Write(folders_->Local("game/a.bundle"), "A-old");
    DovAsset::SaveLocalVersion();
    test::ReplyGate gate;  // the file cannot arrive before the check of the saved list
    gate.Hold(server_->server(), "/1.2/game/a.bundle", "AAAA");
    Calls calls;
    Check({"Assets/x.prefab"}, calls, false);
    player_.Step(2);
    auto during = SavedList();
    ASSERT_TRUE(during);
    EXPECT_FALSE(during->BundleInfoDict.Find("game/a.bundle")->IsDone);
    gate.Open();
    ASSERT_TRUE(StepUntil([&] { return calls.finish == 1 || !calls.errors.empty(); }));
    EXPECT_EQ(calls.finish, 1) << (calls.errors.empty() ? "" : calls.errors[0]);
    const auto& now = *local.BundleInfoDict.Find("game/a.bundle");
    EXPECT_TRUE(now.IsDone);
    EXPECT_EQ(now.Md5, MD5Helper::ComputeStringMD5("AAAA"));
}

// When the list cannot be saved first, the installed file is not touched and the error callback
// carries the save's reason (the list's path and errno's meaning).
TEST_F(AssetUpdaterTest, AListThatCannotBeSavedFirstGivesTheReason) {
    ASSERT_NO_FATAL_FAILURE(PassOverModuleOne());
    auto old = test::MakeEntry("game/a.bundle", 1, 0, MD5Helper::ComputeStringMD5("A-old"));
    old->SizeBytes = 5;
    DovAsset::GetUpdateModeImpl()->LocalVersionInfo->BundleInfoDict.Set("game/a.bundle", old);
    test::PatchFolders::Write(folders_->Local("game/a.bundle"), "A-old");
    const std::string list = folders_->Local("ResourceList.bytes");
    std::filesystem::remove(list);
    std::filesystem::create_directories(list + "/blocked");  // a folder where the file must go
    Calls calls;
    Check({"Assets/x.prefab"}, calls, false);
    ASSERT_TRUE(StepUntil([&] { return calls.finish == 1 || !calls.errors.empty(); }));
    ASSERT_EQ(calls.errors.size(), 1u);
    EXPECT_EQ(calls.finish, 0);
    const std::string& error = calls.errors[0];
    EXPECT_EQ(error.rfind(UpdateModeImpl::kReplaceSaveFailed, 0), 0u) << error;
    EXPECT_NE(error.find(list), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(EISDIR)), std::string::npos) << error;
    EXPECT_EQ(server_->server().RequestCount("/1.2/game/a.bundle"), 0u);
    EXPECT_TRUE(DovAsset::GetUpdateModeImpl()->LocalVersionInfo->BundleInfoDict.Find("game/a.bundle")->IsDone);
}

TEST_F(AssetUpdaterTest, CancelAllAndAbortWakeEveryWaiterWithAnError) {
    PassOverModuleOne();
    test::ReplyGate gate;  // no batch can finish before it is cancelled
    for (const char* path : {"/1.2/game/a.bundle", "/1.2/game/b.bundle", "/1.2/game/c.bundle"})
        gate.Hold(server_->server(), path, "", 503);
    Calls one, two;
    Check({"Assets/x.prefab"}, one, false);
    Check({"Assets/y.prefab"}, two, false);
    player_.Step(2);
    EXPECT_EQ(AssetUpdater::PendingCount(), 2u);
    AssetUpdater::CancelAll();
    EXPECT_EQ(one.errors, std::vector<std::string>{"cancelled"});
    EXPECT_EQ(two.errors, std::vector<std::string>{"cancelled"});
    EXPECT_EQ(AssetUpdater::PendingCount(), 0u);
    player_.Step(3);
    EXPECT_EQ(DownloadSystem::GetDownloaderTotalCount(), 0);  // the batches' downloaders were aborted
    EXPECT_EQ(one.finish + two.finish, 0);
    EXPECT_EQ(one.errors.size() + two.errors.size(), 2u);  // once each

    Calls three;
    Check({"Assets/y.prefab"}, three, false);
    player_.Step(2);
    PatchUpdater::Abort();
    EXPECT_EQ(three.errors, std::vector<std::string>{"aborted"});
    EXPECT_EQ(AssetUpdater::PendingCount(), 0u);
}

TEST_F(AssetUpdaterTest, ScriptFace) {
    PassOverModuleOne();
    InstallDovAssetServices();
    auto lua = std::make_unique<engine::lua::LuaState>();
    lua->DoString(R"(
        rec = {shown = '', finish = 0, errors = 0}
        local list = CS.AssetUpdater.GetUpdateList({'Assets/y.prefab'})
        rec.listed = list[1].name .. '=' .. list[1].size
        CS.AssetUpdater.CheckUpdateByAssetName('Assets/x.prefab', nil, nil, nil,
            function(n, bytes) rec.shown = n .. '/' .. bytes end)
        CS.AssetUpdater.CheckUpdateByAssetNames({'Assets/x.prefab'}, nil,
            function() rec.finish = rec.finish + 1 end, function() rec.errors = rec.errors + 1 end)
    )",
                  "test");
    auto read = [&](const char* expr) {
        auto r = lua->DoString(std::string("return tostring(") + expr + ")", "read");
        r[0].Push(lua->L());
        std::string out = lua_tostring(lua->L(), -1);
        lua_pop(lua->L(), 1);
        return out;
    };
    EXPECT_EQ(read("rec.listed"), "game/b.bundle=2");
    EXPECT_EQ(read("rec.shown"), "2/10");
    ASSERT_TRUE(StepUntil([&] { return read("rec.finish + rec.errors") != "0"; }));
    EXPECT_EQ(read("rec.finish"), "1");
    EXPECT_TRUE(LocalExists("game/c.bundle"));
    lua.reset();
}

}  // namespace
}  // namespace angler
