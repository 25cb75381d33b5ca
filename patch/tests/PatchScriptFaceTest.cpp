// The patch system's script face beyond the proxy: a pass assembled by a script from the facade's
// forwarders (server list, module queries, a batch it starts itself, per-file and per-module marks,
// the saved list), and PatchUpdater driven from Lua (Run with its done callback, InitCallback and
// RemoveCallback by the same functions, EPatchStates, the pass's Downloader).
#include <gtest/gtest.h>

#include "patch/DovAssetProxy.h"
#include "patch/PatchUpdater.h"
#include "patch/tests/PatchFlowTestSupport.h"
#include "testing/LuaTestSupport.h"

namespace angler {
namespace {

using PatchScriptFaceTest = test::PatchScriptFixture;

TEST_F(PatchScriptFaceTest, AScriptRunsAPassFromTheForwarders) {
    WritePackage({"updater/main.lua"});
    ServeList(3, 1, {{"updater/main.lua", "print(2)", 1}, {"game/a.bundle", "AAAA", 1}, {"game/b.bundle", "BB", 2}});
    StartFacade();
    Exec("CS.DovAssetProxy.InitWebUrl('" + BaseUrl() + "', '3.1')");

    Exec("op = CS.DovAsset.UpdateServerVersionAsync(30)");
    ASSERT_TRUE(StepUntil([&] { return Eval("return op.IsDone") == "true"; }));
    EXPECT_EQ(Eval("return op.Status"), "1") << Eval("return op.Error");
    EXPECT_EQ(Eval("return CS.DovAsset.CheckModuleNeedDownload({1})"), "true");
    EXPECT_EQ(Eval("return CS.DovAsset.GetDownloadModuleSize({1})"), "12");  // "print(2)" + "AAAA"
    EXPECT_EQ(Eval("return CS.DovAsset.GetDownloadModuleSize({2})"), "2");

    Exec("d = CS.DovAsset.CreatePatchDownloader({1}, 4, 1); d:BeginDownload()");
    EXPECT_EQ(Eval("return d.TotalDownloadCount .. '/' .. d.TotalDownloadBytes"), "2/12");
    ASSERT_TRUE(StepUntil([&] { return Eval("return d.IsDone") == "true"; }));
    EXPECT_EQ(Eval("return d.Status .. '/' .. d.CurrentDownloadCount"), "1/2");
    EXPECT_TRUE(LocalExists("game/a.bundle"));

    // Until the script reports them, the files are not in the local list.
    EXPECT_EQ(Eval("return CS.DovAsset.GetLoadType('game/a.bundle')"), "-1");
    Exec("CS.DovAsset.OnDownloadFileSucceed('updater/main.lua'); CS.DovAsset.OnDownloadFileSucceed('game/a.bundle')");
    EXPECT_EQ(Eval("return CS.DovAsset.GetLoadType('game/a.bundle')"), "1");
    Exec("CS.DovAsset.SaveLocalVersionHeader(); CS.DovAsset.UpdateCacheModuleLatest({1})");
    EXPECT_EQ(Eval("return CS.DovAsset.CheckModuleNeedDownload({1})"), "false");
    auto saved = SavedList();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Version, 3);
    ASSERT_TRUE(saved->BundleInfoDict.Find("game/a.bundle"));
    EXPECT_EQ(saved->BundleInfoDict.Find("updater/main.lua")->LoadType, 1);
    EXPECT_FALSE(saved->BundleInfoDict.Find("game/b.bundle"));

    // With IsDoneSkipSaveVer the marks are made but the file is left alone.
    const auto before = std::filesystem::last_write_time(folders_->Local("ResourceList.bytes"));
    Exec("CS.PatchUpdater.IsDoneSkipSaveVer = true; CS.DovAsset.OnDownloadFileSucceed('game/b.bundle');"
         "CS.DovAsset.UpdateCacheModuleLatest({2})");
    ASSERT_TRUE(ListSaveWorker::Get().WaitIdle(std::chrono::seconds(30)));  // a save would have landed
    EXPECT_EQ(std::filesystem::last_write_time(folders_->Local("ResourceList.bytes")), before);
}

TEST_F(PatchScriptFaceTest, PatchUpdaterFromLuaWithItsCallbacks) {
    WritePackage();
    ServeList(5, 0, {{"game/a.bundle", "AAAA", 1}, {"game/c.bundle", "CCC", 1}});
    StartFacade();
    EXPECT_EQ(Eval("return CS.EPatchStates.UpdateServerVersion .. CS.EPatchStates.ShowUpdateInfo .. "
                   "CS.EPatchStates.PatchDone"),
              "024");
    EXPECT_EQ(Eval("return tostring(CS.PatchUpdater.Downloader)"), "nil");
    Exec(R"(
        states, last, result = {}, nil, nil
        onState = function(m)
            states[#states + 1] = m.CurrentStates
            if m.CurrentStates == CS.EPatchStates.ShowUpdateInfo then
                found = CS.PatchUpdater.Downloader.TotalDownloadCount
                CS.DovAssetProxy.StartUpdate()
            end
        end
        onProgress = function(m) last = m.CurrentDownloadCount .. '/' .. m.TotalDownloadSizeBytes end
        CS.PatchUpdater.InitCallback(onState, onProgress)
        CS.DovAssetProxy.InitWebUrl(')" +
         BaseUrl() + R"(', '5.0')
        CS.PatchUpdater.Run(function(status) result = status end)
    )");
    EXPECT_EQ(PatchUpdater::StateCallbackCount(), 1u);
    ASSERT_TRUE(StepUntil([&] { return Eval("return result") != "nil"; }));
    EXPECT_EQ(Eval("return result"), "Succeed");
    EXPECT_EQ(Eval("return table.concat(states, ',')"), "0,1,2,3,4");
    EXPECT_EQ(Eval("return found"), "2");
    // Reports are coalesced: without the proxy's pass the script collects the pending one itself.
    EXPECT_EQ(Eval("return last"), "0/7");
    Exec("CS.PatchUpdater.UpdateProgress()");
    EXPECT_EQ(Eval("return last"), "2/7");
    EXPECT_TRUE(LocalExists("game/c.bundle"));
    EXPECT_EQ(Eval("return CS.DovAsset.GetLoadType('game/c.bundle')"), "1");

    // Only the same two functions remove the pair.
    Exec("CS.PatchUpdater.RemoveCallback(function() end, onProgress)");
    EXPECT_EQ(PatchUpdater::StateCallbackCount(), 1u);
    Exec("CS.PatchUpdater.RemoveCallback(onState, onProgress)");
    EXPECT_EQ(PatchUpdater::StateCallbackCount(), 0u);
    EXPECT_EQ(PatchUpdater::ProgressCallbackCount(), 0u);

    // A pair left behind by a disposed Lua state is dropped by the next script's InitCallback.
    Exec("CS.PatchUpdater.InitCallback(function() end, nil)");
    EXPECT_EQ(PatchUpdater::StateCallbackCount(), 1u);
    lua_ = std::make_unique<engine::lua::LuaState>();
    Exec("CS.PatchUpdater.InitCallback(nil, function() end)");
    EXPECT_EQ(PatchUpdater::StateCallbackCount(), 0u);
    EXPECT_EQ(PatchUpdater::ProgressCallbackCount(), 1u);
}

}  // namespace
}  // namespace angler
