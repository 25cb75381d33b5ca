// Tests of the configuration as the scripts see it under CS.
#include "shell/config/ConfigLua.h"

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/TextAsset.h"
#include "engine/lua/Lua.h"
#include "foundation/log/Log.h"
#include "shell/ApplicationHelper.h"
#include "shell/ShellReset.h"
#include "shell/config/GameConfig.h"
#include "shell/config/MemoryCache.h"
#include "shell/config/ResourceLoaderConfig.h"
#include "shell/config/ResourcesIni.h"
#include "testing/LuaTestSupport.h"
#include "testing/ResetScope.h"

namespace angler {
namespace {

class ConfigLuaTest : public test::LuaTest {
protected:
    void SetUp() override {
        engine::Application::Reset();
        engine::Application::SetMainThread();
        engine::Debug::SetConsoleEnabled(false);
        engine::BuiltinAssets::Register("ChannelID", R"({"serverType":2,"android":"A9"})");
        engine::lua::Registry::Global().Add(&RegisterConfigLua);
        lua_ = std::make_unique<engine::lua::LuaState>();
    }
    void TearDown() override {
        lua_.reset();
    }
    test::ResetScope reset_{&ResetShellForTests};  // resets before SetUp and right after TearDown
};

TEST_F(ConfigLuaTest, MemoryCacheChoosesTheMapByLuaType) {
    struct Case {
        const char* chunk;
        const char* result;
    };
    const Case cases[] = {
        {"CS.MemoryCache.SetValue('k', 3) return CS.MemoryCache.GetValue('k', 0)", "3"},
        {"CS.MemoryCache.SetValue('k', 3) return CS.MemoryCache.GetValue('k', false)", "false"},
        {"CS.MemoryCache.SetValue('k', 1.5) return CS.MemoryCache.GetValue('k', 0.0)", "1.5"},
        {"CS.MemoryCache.SetValue('k', 1.5) return CS.MemoryCache.GetValue('k', 7)", "7"},
        {"CS.MemoryCache.SetValue('k', true) return CS.MemoryCache.GetValue('k', false)", "true"},
        {"CS.MemoryCache.SetValue('k', 'txt') return CS.MemoryCache.GetValue('k', 'd')", "txt"},
        {"CS.MemoryCache.SetValue('k', nil) return CS.MemoryCache.GetValue('k', 'd')", "d"},
        {"CS.MemoryCache.SetValue('k', nil) return CS.MemoryCache.HasKey('k')", "true"},
        {"local t = {n = 5} CS.MemoryCache.SetValue('k', t) return CS.MemoryCache.GetValue('k', {}) == t", "true"},
        {"local d = {} return CS.MemoryCache.GetValue('none', d) == d", "true"},
        {"CS.MemoryCache.SetValue('k', 1) CS.MemoryCache.RemoveKey('k') return CS.MemoryCache.HasKey('k')", "false"},
        {"return pcall(CS.MemoryCache.SetValue, nil, 1)", "false"},
        {"return pcall(CS.MemoryCache.SetValue, 'k', 1 << 40)", "false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chunk);
        MemoryCache::Clear();
        EXPECT_EQ(Eval(c.chunk), c.result);
    }
}

TEST_F(ConfigLuaTest, MemoryCacheIsSharedWithTheHost) {
    MemoryCache::SetValue("unload_keep_in_mem", 1);
    EXPECT_EQ(Eval("return CS.MemoryCache.GetValue('unload_keep_in_mem', 0)"), "1");
    Exec("CS.MemoryCache.SetValue('so_version_number', 12)");
    EXPECT_EQ(MemoryCache::GetValue("so_version_number", 0), 12);
}

TEST_F(ConfigLuaTest, ChannelConfigIsTheSharedRecord) {
    EXPECT_EQ(Eval("return CS.ApplicationHelper.GetChannelConfig().serverType"), "2");
    EXPECT_EQ(Eval("return CS.ApplicationHelper.GetChannelConfig():GetChannelId('android')"), "A9");
    EXPECT_EQ(Eval("return CS.ApplicationHelper.GetChannelConfig():GetChannelId()"), "");
    EXPECT_EQ(Eval("return CS.ApplicationHelper.GetChannelConfig().domainConfig"), "nil");
    Exec("local c = CS.ApplicationHelper.GetChannelConfig() c.languageId = 2 c.domainConfig = "
         "CS.ChannelConfig.DomainConfig.New() c.domainConfig.overseasDomain = 'ov.'");
    EXPECT_EQ(ApplicationHelper::GetChannelConfig()->GetDomainConfig(), "ov.");
    EXPECT_EQ(Eval("local c = CS.ChannelConfig.New() c:GetDefaultConfig() return c:GetChannelId('ios')"), "5A002");
    EXPECT_EQ(Eval("local c = CS.ChannelConfig.New() c.versionFileFormat = 2 return c:GetVersionFileType()"), "2");
}

TEST_F(ConfigLuaTest, ScriptChangeOfTheSharedServerTypeReachesTheLog) {
    EXPECT_EQ(Eval("return CS.ApplicationHelper.GetChannelConfig().serverType"), "2");
    EXPECT_EQ(Log::ServerType(), 2);
    Exec("CS.ApplicationHelper.GetChannelConfig().serverType = 1");
    EXPECT_EQ(Log::ServerType(), 1);
    Exec("local c = CS.ChannelConfig.New() c.serverType = 3");  // a record of its own: no effect
    EXPECT_EQ(Log::ServerType(), 1);
}

TEST_F(ConfigLuaTest, PathsAndNames) {
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    engine::Application::SetPersistentDataPath("/data/x/files");
    EXPECT_EQ(Eval("return CS.ResourceLoaderConfig.LocalSrcPath"), "/data/x/files/src");
    EXPECT_EQ(Eval("return CS.ResourceLoaderConfig.EnabledABMode"), "true");
    EXPECT_EQ(Eval("return CS.ResourceLoaderConfig.GetVersionName(2)"), "Version_V2.bytes");
    EXPECT_EQ(Eval("return CS.ResourceLoaderConfig.GetPlatformName()"), "android");
    Exec("CS.ResourceLoaderConfig.UseLuaCache = false");
    EXPECT_FALSE(ResourceLoaderConfig::UseLuaCache());
    Exec("CS.ResourceLoaderConfig.RootPath = '/custom'");
    EXPECT_EQ(ResourceLoaderConfig::RootPath(), "/custom");
    EXPECT_EQ(Eval("return CS.GameConfig.projectName"), "Korvanta");
    Exec("CS.GameConfig.IsInGame = true");
    EXPECT_TRUE(GameConfig::IsInGame);
    EXPECT_EQ(Eval("return CS.ResourcesIni.MAIN_AB_PATH"), "Assets/Res/");
    EXPECT_EQ(Eval("return CS.ResourcesIni.AB_SUFFIX"), "nil");  // constants stay host-side
    EXPECT_EQ(Eval("return CS.DownLoadType.Service"), "1");
}

TEST_F(ConfigLuaTest, VersionInfoAndVersionManager) {
    EXPECT_EQ(Eval("local v = CS.VersionInfo.New() v.major = 3 v.fileMd5 = 'ab' return v.major .. v.fileMd5"),
              "3ab");
    EXPECT_EQ(Eval("return CS.Vmx.VersionManager.Instance == CS.Vmx.VersionManager.Instance"), "true");
}

}  // namespace
}  // namespace angler
