// Script proxy, update part: whole passes driven from Lua against the loopback server (files, saved
// list with the server's numbers, modules up to date, an idle second pass, a failing server's error
// text with the list still saved), a pass replaced by a new CheckUpdate, a throwing callback that
// still cleans up, callbacks of a disposed Lua state, speed sampling.
#include <gtest/gtest.h>

#include "patch/DovAssetProxy.h"
#include "patch/PatchUpdater.h"
#include "patch/UpdateVersionOperation.h"
#include "patch/tests/PatchFlowTestSupport.h"
#include "testing/LuaTestSupport.h"

namespace angler {

void RegisterDovAssetProxyLua(engine::lua::Registry& r);  // DovAssetProxyLua.cpp

namespace {

class DovAssetProxyUpdateTest : public test::PatchScriptFixture {
protected:
    // The updater script's calls: records every callback in the global table `rec`.
    void ScriptCheckUpdate(const std::string& version) {
        Exec(R"(
            rec = {states = {}, progress = {}, finish = 0, errors = {}}
            CS.DovAssetProxy.InitWebUrl(')" +
             BaseUrl() + "', '" + version + R"(')
            CS.DovAssetProxy.CheckUpdate({1},
                function(total, cur, totalBytes, curBytes, speed)
                    rec.progress[#rec.progress + 1] = table.concat({total, cur, totalBytes, curBytes}, '/')
                end,
                function() rec.finish = rec.finish + 1 end,
                function(err) rec.errors[#rec.errors + 1] = err end,
                function(state) rec.states[#rec.states + 1] = state end)
        )");
    }
    bool ScriptDone() { return Eval("return rec.finish + #rec.errors") != "0"; }
    std::string States() { return Eval("return table.concat(rec.states, ',')"); }
};

TEST_F(DovAssetProxyUpdateTest, ScriptPassDownloadsRecordsAndThenFindsNothing) {
    WritePackage({"updater/main.lua", "game/a.bundle"});
    ServeList(4, 1,
              {{"updater/main.lua", "print(1)", 1}, {"game/a.bundle", "AAAA", 1}, {"game/z.bundle", "Z", 3}});
    StartFacade();
    EXPECT_EQ(Eval("local ok = false; CS.DovAssetProxy.StartDovAsset(function() ok = true end); return ok"),
              "true");
    ScriptCheckUpdate("4.1");
    EXPECT_TRUE(DovAssetProxy::IsUnderUpdate);
    EXPECT_EQ(Eval("return tostring(CS.PatchUpdater.IsRun()) .. CS.PatchUpdater.CurDownloadModules[1]"),
              "true1");
    EXPECT_EQ(Eval("return tostring(CS.DovAssetProxy.IsUnderUpdate)"), "true");
    ASSERT_TRUE(StepUntil([&] { return States() == "UpdateServerVersion,CreateDownloader,ShowUpdateInfo"; }));
    EXPECT_EQ(Eval("return rec.progress[1]"), "2/0/12/0");  // the zero report
    player_.Step(3);
    Exec("CS.DovAssetProxy.StartUpdate()");
    ASSERT_TRUE(StepUntil([&] { return ScriptDone(); }));
    EXPECT_EQ(Eval("return rec.finish"), "1");
    EXPECT_EQ(Eval("return #rec.errors"), "0");
    EXPECT_EQ(States(),
              "UpdateServerVersion,CreateDownloader,ShowUpdateInfo,DownloadWebFiles");  // never PatchDone
    // The last coalesced report may still be pending when the pass ends; the finish call is the end.
    EXPECT_EQ(Eval("return rec.progress[#rec.progress]:sub(1, 2)"), "2/");
    EXPECT_FALSE(DovAssetProxy::IsUnderUpdate);
    EXPECT_FALSE(PatchUpdater::SkipByVersion);
    EXPECT_EQ(PatchUpdater::StateCallbackCount(), 0u);  // the pass's listeners are gone
    EXPECT_TRUE(LocalExists("updater/main.lua"));
    EXPECT_TRUE(LocalExists("game/a.bundle"));
    EXPECT_FALSE(LocalExists("game/z.bundle"));
    auto saved = SavedList();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Version, 4);
    EXPECT_EQ(saved->BranchVersion, 1);
    EXPECT_EQ(saved->BundleInfoDict.Find("game/a.bundle")->LoadType, 1);
    EXPECT_TRUE(PatchUpdater::DownloadSets()->GetIsLatestByCache({1}));

    ScriptCheckUpdate("4.1");
    ASSERT_TRUE(StepUntil([&] { return ScriptDone(); }));
    EXPECT_EQ(Eval("return rec.finish"), "1");
    EXPECT_EQ(States(), "UpdateServerVersion,CreateDownloader");
}

TEST_F(DovAssetProxyUpdateTest, FailingServerReportsTheFirstFailureAndKeepsWhatArrived) {
    WritePackage();
    ServeList(2, 0, {{"game/bad.bundle", "BAD", 1}, {"game/good.bundle", "GOOD", 1}});
    std::filesystem::remove(folders_->Root("www/2.0/game/bad.bundle"));
    StartFacade();
    DovAsset::DownloadingMaxNum = 1;  // good first (batches start from the end of the list), then bad
    ScriptCheckUpdate("2.0");
    ASSERT_TRUE(StepUntil([&] { return States() == "UpdateServerVersion,CreateDownloader,ShowUpdateInfo"; }));
    Exec("CS.DovAssetProxy.StartUpdate()");
    ASSERT_TRUE(StepUntil([&] { return ScriptDone(); }));
    EXPECT_EQ(Eval("return rec.finish"), "0");
    std::string error = Eval("return rec.errors[1]");
    EXPECT_EQ(error, PatchUpdater::Error);
    EXPECT_NE(error.find("bad.bundle"), std::string::npos) << error;
    EXPECT_TRUE(LocalExists("game/good.bundle"));
    auto saved = SavedList();  // saved on failure: what arrived stays recorded
    ASSERT_TRUE(saved);
    ASSERT_TRUE(saved->BundleInfoDict.Find("game/good.bundle"));
    EXPECT_EQ(saved->BundleInfoDict.Find("game/good.bundle")->LoadType, 1);
    EXPECT_FALSE(saved->BundleInfoDict.Find("game/bad.bundle"));
    EXPECT_EQ(PatchUpdater::StateCallbackCount(), 0u);
}

TEST_F(DovAssetProxyUpdateTest, NewCheckUpdateAbortsTheRunningPass) {
    WritePackage();
    ServeList(1, 1, {{"updater/main.lua", "x", 1}});
    StartFacade();
    DovAssetProxy::InitWebUrl(BaseUrl(), "1.1");
    int finishA = 0, errorA = 0, finishB = 0;
    size_t doneLinesAtFinish = 99;
    std::vector<std::string> statesA;
    DovAssetProxy::CheckUpdate(
        {1}, nullptr, [&] { ++finishA; }, [&](const std::string&) { ++errorA; },
        [&](const std::string& s) { statesA.push_back(s); }, true);
    EXPECT_TRUE(PatchUpdater::SkipByVersion);
    EXPECT_EQ(PatchUpdater::StateCallbackCount(), 1u);
    DovAssetProxy::CheckUpdate(
        {1}, nullptr,
        [&] {
            ++finishB;
            doneLinesAtFinish = log_.CountStartingWith("PatchDone. ");
        },
        nullptr, nullptr, false);
    EXPECT_EQ(PatchUpdater::StateCallbackCount(), 1u);  // A's removed, B's added
    EXPECT_EQ(log_.CountStartingWith("Abort Download!"), 1u);
    ASSERT_TRUE(StepUntil([&] { return FsmManager::CurrentNodeName() == "FsmShowUpdateInfo"; }));
    DovAssetProxy::StartUpdate();
    ASSERT_TRUE(StepUntil([&] { return finishB == 1; }));
    EXPECT_EQ(finishA + errorA, 0);
    EXPECT_EQ(doneLinesAtFinish, 0u);  // the finish callback comes before the flow's "PatchDone. " line
    EXPECT_EQ(log_.CountStartingWith("PatchDone. "), 1u);
    EXPECT_EQ(statesA, std::vector<std::string>{"UpdateServerVersion"});
}

TEST_F(DovAssetProxyUpdateTest, GoAheadFromInsideTheStateCallback) {
    WritePackage();
    ServeList(1, 1, {{"updater/main.lua", "x", 1}});
    StartFacade();
    DovAssetProxy::InitWebUrl(BaseUrl(), "1.1");
    int finish = 0;
    std::vector<std::string> states;
    DovAssetProxy::CheckUpdate(
        {1}, nullptr, [&] { ++finish; }, nullptr,
        [&](const std::string& s) {
            states.push_back(s);
            if (s == "ShowUpdateInfo") DovAssetProxy::StartUpdate();
        },
        false);
    ASSERT_TRUE(StepUntil([&] { return finish == 1; }));
    EXPECT_EQ(states, (std::vector<std::string>{"UpdateServerVersion", "CreateDownloader", "ShowUpdateInfo",
                                                "DownloadWebFiles"}));
    EXPECT_TRUE(LocalExists("updater/main.lua"));
}

TEST_F(DovAssetProxyUpdateTest, ThrowingCallbackStillCleansUp) {
    // No start-up: the pass fails at once and the error callback throws.
    DovAssetProxy::CheckUpdate(
        {1}, nullptr, nullptr, [](const std::string&) { throw std::runtime_error("boom"); }, nullptr, true);
    EXPECT_FALSE(DovAssetProxy::IsUnderUpdate);
    EXPECT_EQ(PatchUpdater::StateCallbackCount(), 0u);
    EXPECT_EQ(PatchUpdater::ProgressCallbackCount(), 0u);
    EXPECT_FALSE(PatchUpdater::SkipByVersion);
}

TEST_F(DovAssetProxyUpdateTest, CallbacksOfADisposedStateAreInert) {
    WritePackage();
    ServeList(1, 1, {{"updater/main.lua", "x", 1}});
    StartFacade();
    ScriptCheckUpdate("1.1");
    ASSERT_TRUE(StepUntil([&] { return FsmManager::CurrentNodeName() == "FsmShowUpdateInfo"; }));
    lua_.reset();  // soft restart: the state goes, the pass goes on
    DovAssetProxy::StartUpdate();
    ASSERT_TRUE(StepUntil([&] { return !DovAssetProxy::IsUnderUpdate; }));
    EXPECT_TRUE(LocalExists("updater/main.lua"));
    EXPECT_EQ(PatchUpdater::StateCallbackCount(), 0u);
    lua_ = std::make_unique<engine::lua::LuaState>();
}

TEST_F(DovAssetProxyUpdateTest, SpeedSampling) {
    player_.SetDt(0.25);  // exact steps: the samples fall on whole seconds
    player_.StepSeconds(3);
    DovAssetProxy::StartUpdate();  // go-ahead: sampling starts now, not at application start
    struct Step {
        double wait;
        int64_t bytes;
        int64_t speed;
    } steps[] = {
        {0.5, 500, 0},      // within the interval: nothing new
        {0.5, 1000, 1000},  // 1 s after the go-ahead: 1000 B over 1 s
        {0.5, 5000, 1000},  // too soon
        {1.5, 5000, 2000},  // 4000 B over 2 s
        {1.0, 100, 0},      // fewer bytes (a restarted file)
        {1.0, 4100, 4000},
    };
    for (const auto& s : steps) {
        player_.StepSeconds(s.wait);
        DovAssetProxy::CalcDownloadSpeed(s.bytes);
        EXPECT_EQ(DovAssetProxy::DownloadSpeed(), s.speed) << s.bytes;
    }
    // A stall of 2 s shows speed 0 (only while a pass runs).
    DovAssetProxy::IsUnderUpdate = true;
    player_.StepSeconds(1.0);
    DovAssetProxy::OnUpdate();
    EXPECT_EQ(DovAssetProxy::DownloadSpeed(), 4000);
    player_.StepSeconds(1.1);
    DovAssetProxy::OnUpdate();
    EXPECT_EQ(DovAssetProxy::DownloadSpeed(), 0);
    DovAssetProxy::IsUnderUpdate = false;
}

}  // namespace
}  // namespace angler
