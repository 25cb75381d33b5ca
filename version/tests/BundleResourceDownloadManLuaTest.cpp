// Tests of the bundle version manager's script face: the singleton through CS, load-type routing,
// downloads without a downloader, the log helpers and the error names.
#include "version/BundleResourceDownloadManLua.h"

#include <gtest/gtest.h>

#include "engine/lua/LuaState.h"
#include "engine/lua/Lua.h"
#include "shell/Launcher.h"
#include "shell/LauncherServices.h"
#include "shell/LauncherState.h"
#include "shell/script/ResourceLoadType.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"
#include "version/BundleResourceDownloadMan.h"
#include "version/VersionReset.h"

namespace angler {
namespace {

TEST(BundleResourceDownloadManLuaTest, ScriptsReachTheSingletonThroughCS) {
    test::SteppedPlayer player;
    test::ResetScope reset{&ResetVersionForTests};
    Launcher::RegisterLua();
    InstallBundleDownloadServices();
    ResourceLoadType::SetDovAssetProvider([](std::string_view) { return 0; });
    {
        engine::lua::LuaState lua;
        auto results = lua.DoString(R"(
            local man = CS.BundleResourceDownloadMan.Instance
            local a = man:GetLoadType("vmx/a.bytes")
            CS.Launcher.EnableDovAsset = false
            local b = man:GetLoadType("vmx/a.bytes")
            man:InitWebUrl("http://127.0.0.1:1/", "2.5")
            CS.DownloadUtils.Info("from script")
            local before = man:RemoveAllDownloads()
            man:DestoryDownload()
            local after = man:AddDownload("x", "http://127.0.0.1:1/x", "")
            return table.concat({a, b, man.ServerVesionNum, before, after, tostring(man.HasDownloader),
                                 CS.DownloadEnum.Error_Type.DL_File_Error}, ",")
        )", "test");
        ASSERT_EQ(results.size(), 1u);
        lua_State* L = lua.L();
        results[0].Push(L);
        const std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        EXPECT_EQ(text, "0,-1,2.5,0,-1,false,10001");
    }
    LauncherServices::Get().bundleDispose();
}

TEST(BundleResourceDownloadManLuaTest, ScriptsReachThePassesMovesAndTheVersionManager) {
    test::SteppedPlayer player;
    test::ResetScope reset{&ResetVersionForTests};
    Launcher::RegisterLua();
    InstallBundleDownloadServices();
    player.folder().WriteFile("f.bin", "abc");
    {
        engine::lua::LuaState lua;
        auto results = lua.DoString("local file = '" + player.folder().Join("f.bin") + "'\n" + R"(
            local man = CS.BundleResourceDownloadMan.Instance
            local out = {}
            man:CheckDownloadFile(function(path, err) out[#out + 1] = tostring(path) .. "/" .. tostring(err) end)
            man:CleanLocalResData({"../escape"})
            out[#out + 1] = tostring(man:SaveMoveFileState(false))
            local vm = man.m_VersionManager
            out[#out + 1] = vm.CurrentVersionDir
            out[#out + 1] = tostring(vm:GetLoadType("none"))
            out[#out + 1] = CS.Vmx.VersionManager.GetFileMD5(file)
            return table.concat(out, ",")
        )", "test");
        ASSERT_EQ(results.size(), 1u);
        lua_State* L = lua.L();
        results[0].Push(L);
        const std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        EXPECT_EQ(text, "nil/nil,true,0.0,-1,90150983cd24fb0d6963f7d28e17f72");
    }
    LauncherServices::Get().bundleDispose();
}

}  // namespace
}  // namespace angler
