// Tests of the bundle version manager's script face: the singleton through CS, load-type routing,
// downloads without a downloader, the log helpers and the error names.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/lua/Lua.h"
#include "engine/lua/LuaState.h"
#include "foundation/pool/PoolLua.h"
#include "shell/Launcher.h"
#include "shell/LauncherServices.h"
#include "shell/LauncherState.h"
#include "shell/script/ResourceLoadType.h"
#include "testing/ResetScope.h"
#include "testing/LuaTestSupport.h"
#include "testing/SteppedPlayer.h"
#include "testing/TempDir.h"
#include "version/BundleResourceDownloadMan.h"
#include "version/VersionReset.h"
#include "version/BundleResourceDownloadManLua.h"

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

// The lists, the journal and the manager's script-visible members, read and written from Lua:
// one snippet per row, run in order in one state, each returning a text.
TEST(BundleResourceDownloadManLuaTest, ListsJournalAndManagerMembersAreReadableAndWritable) {
    test::SteppedPlayer player;
    test::TempDir dir;
    LauncherState::Reset();
    ResourceLoadType::Reset();
    engine::lua::Registry::Global().Add(&RegisterPoolLua);  // CS.TaskInfo, the task list's records
    InstallBundleDownloadServices();
    {
        engine::lua::LuaState lua;
        lua.DoString("folder = '" + dir.path() + "/'", "test");
        // Two handlers as the downloader makes them, one into memory and one into a file.
        auto memory = std::make_shared<DownloadUtils::ChannelDownloadHandler>(nullptr, 16, "http://h/m", "");
        auto file = std::make_shared<DownloadUtils::ChannelDownloadHandler>(
            nullptr, dir.path() + "/got/f.bin", "http://h/f", "abc");
        file->OpenStream();
        engine::lua::Stack<DownloadUtils::HandlerPtr>::Push(lua.L(), memory);
        lua_setglobal(lua.L(), "memoryHandler");
        engine::lua::Stack<DownloadUtils::HandlerPtr>::Push(lua.L(), file);
        lua_setglobal(lua.L(), "fileHandler");
        struct Row {
            std::string lua, expected;
        };
        const std::vector<Row> rows = {
            // VersionUpdateInfo: every field.
            {R"(local e = CS.VersionUpdateInfo.New()
                local before = table.concat({e.m_Length, e.m_BranchVersion, e.m_loadType, tostring(e.m_md5 == '')}, ',')
                e.m_Length = 123456789012; e.m_hashCode = 'h'; e.m_md5 = 'm'; e.m_ResourceName = 'a/b.bundle'
                e.m_ResourceDownloadUrl = 'u'; e.m_ResourcePath = 'p'; e.m_BranchVersion = 2; e.m_BranchPackage = 3
                e.m_MaxDownloadCount = 4; e.m_loadType = 1; e.m_packByApp = 1; e.m_offset = 8
                entry = e
                return before .. '|' .. table.concat({e.m_Length, e.m_hashCode, e.m_md5, e.m_ResourceName,
                    e.m_ResourceDownloadUrl, e.m_ResourcePath, e.m_BranchVersion, e.m_BranchPackage,
                    e.m_MaxDownloadCount, e.m_loadType, e.m_packByApp, e.m_offset, e:Copy().m_md5}, ','))",
             "0,0,0,true|123456789012,h,m,a/b.bundle,u,p,2,3,4,1,1,8,m"},
            // VersionBase: fields, constants and the entry table; its text form shows what was set.
            {R"(local v = CS.VersionBase.New()
                v.Version = 7; v.BranchVersion = 2; v.SoVersion = 5; v.TotalSize = 10; v.UrlRootPath = 'http://x/'
                v.ResourceRootPath = '/r'; v.MaxDownLoadCount = 3; v.FileName = 'Version'; v.FullName = 'Version.bytes'
                v.Suffix = '.bytes'; v.FilePath = '/r/Version.bytes'
                v.LocalResourceInfoDic = {['a/b.bundle'] = entry}
                list = v
                return table.concat({v.Version, v.BranchVersion, v.SoVersion, v.TotalSize, v.UrlRootPath,
                    v.ResourceRootPath, v.MaxDownLoadCount, v.FileName, v.FullName, v.Suffix, v.FilePath,
                    v:GetResCount(), v.LocalResourceInfoDic['a/b.bundle'].m_offset,
                    CS.VersionBase.DEFAULT_SUFFIX, CS.VersionBase.FILE_VERSION}, ','))",
             "7,2,5,10,http://x/,/r,3,Version,Version.bytes,.bytes,/r/Version.bytes,1,8,.bytes,1"},
            {R"(list.LocalResourceInfoDic['a/b.bundle'].m_md5 = 'changed'  -- the table holds the entries
                return list:GetUpdateInfoDicToWriteString())",
             "7\t2\t10\t5\n3\t2\t123456789012\tchanged\ta/b.bundle\t1\t8\th\t1"},
            // VersionMd5Base: the journal's fields and map.
            {R"(local j = CS.VersionMd5Base.New(folder)
                j:WriterBundleMd5Info('x/y.bundle\t' .. string.rep('a', 32))
                local m = j.m_ResCacheFileVersion
                j.m_ResCacheFileVersion = {}
                local after = 0; for _ in pairs(j.m_ResCacheFileVersion) do after = after + 1 end
                j:ReaderBundleMd5Info()
                return table.concat({CS.VersionMd5Base.TEMP, tostring(j.tmpDownloadFile == folder .. 'downloadTemp'),
                    m['x/y.bundle'].m_ResourceName, after, j:GetMd5('x/y.bundle') == string.rep('a', 32) and 'md5' or '?'}, ','))",
             "downloadTemp,true,x/y.bundle,0,md5"},
            // The manager: its downloader, the two argument slots, the task list, the journal.
            {R"(local man = CS.BundleResourceDownloadMan.Instance
                local d = man.m_Downloader
                kept = d
                return table.concat({tostring(d.IsAlive), d:GetCurrentWaitingTaskCount(),
                    d:GetCurrentDownloadingTaskCount(), d:GetCurrentSumDownloadLength(), d:RemoveAllDownloads(),
                    tostring(man.m_VersionMd5Base.tmpDownloadFile:sub(-12) == 'downloadTemp')}, ','))",
             "true,0,0,0,0,true"},
            {R"(local man = CS.BundleResourceDownloadMan.Instance
                local before = tostring(man.m_SuccessAction) .. ',' .. tostring(man.m_FailureAction)
                local ok = function(a) end
                man.m_SuccessAction = ok
                man.m_FailureAction = ok
                local same = man.m_SuccessAction == ok and man.m_FailureAction == ok
                man.m_FailureAction = nil
                return before .. ',' .. tostring(same) .. ',' .. tostring(man.m_FailureAction))",
             "nil,nil,true,nil"},
            {R"(local man = CS.BundleResourceDownloadMan.Instance
                local before = #man.m_TaskDoingInfoLst
                man.m_TaskDoingInfoLst = {CS.TaskInfo.New('a'), CS.TaskInfo.New('b')}
                local l = man.m_TaskDoingInfoLst
                return table.concat({before, #l, l[1].DownloadPath, l[2].DownloadPath}, ','))",
             "0,2,a,b"},
            // After Shutdown the downloader reads nil and a kept face answers as if there were none.
            {R"(local man = CS.BundleResourceDownloadMan.Instance
                man:Shutdown()
                return table.concat({tostring(man.m_Downloader), tostring(kept.IsAlive),
                    kept:AddDownload('x', 'http://127.0.0.1:1/x', ''), kept:GetCurrentWaitingTaskCount()}, ','))",
             "nil,false,-1,0"},
        };
        for (const auto& row : rows) EXPECT_EQ(test::EvalLua(lua, row.lua), row.expected) << row.lua;

        // The handler's chunk writes: AsReceiveData and its twin AsReceiveFile append in order.
        EXPECT_EQ(test::EvalLua(lua, R"(
            local m, f = memoryHandler, fileHandler
            return table.concat({tostring(m:AsReceiveData('abc')), tostring(m:AsReceiveFile('de')), m:StreamLength(),
                tostring(m:IsDownloadMemory()), tostring(f:IsDownloadFile()), tostring(f:IsCheckHashCode()),
                f.m_FullUrl, tostring(f.m_FullSavePath:sub(-9) == 'got/f.bin'),
                tostring(f:AsReceiveFile('xyz'))}, ','))"),
                  "true,true,5,true,true,true,http://h/f,true,true");
        EXPECT_EQ(memory->StreamBytes(), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e'}));
        // The file write runs on the writer thread: wait for it (bounded), then for the close.
        const std::string path = dir.path() + "/got/f.bin";
        auto waitFor = [](const std::function<bool()>& done) {
            for (int i = 0; i < 10000 && !done(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return done();
        };
        ASSERT_TRUE(waitFor([&] { return file->StreamLength() == 3; }));
        file->Close();
        EXPECT_TRUE(waitFor([&] {
            std::error_code ec;
            return std::filesystem::file_size(path, ec) == 3;
        }));
    }
    BundleResourceDownloadMan::Instance()->m_SuccessAction = nullptr;
    LauncherServices::Get().bundleDispose();
    LauncherServices::Reset();
    ResourceLoadType::Reset();
    LauncherState::Reset();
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
