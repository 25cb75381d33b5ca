// Tests of the script-facing game configuration: its paths follow their own state and the
// script-changeable folder names, and recompute after being emptied.
#include "shell/config/GameConfig.h"

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "shell/ShellReset.h"
#include "shell/config/ConfigPaths.h"
#include "shell/config/ResourceLoaderConfig.h"
#include "shell/config/ResourcesIni.h"
#include "testing/ResetScope.h"

namespace angler {
namespace {

using engine::Application;
using engine::RuntimePlatform;

class GameConfigTest : public ::testing::Test {
protected:
    void SetUp() override { Application::Reset(); }
    void TearDown() override { Application::Reset(); }
    test::ResetScope reset{&ResetShellForTests};  // resets before SetUp and after TearDown
};

TEST_F(GameConfigTest, StartValues) {
    EXPECT_EQ(GameConfig::projectName, "Korvanta");
    EXPECT_EQ(GameConfig::Game_Name, "wlt");
    EXPECT_FALSE(GameConfig::IsInGame);
    EXPECT_EQ(GameConfig::PushAssets_Root_Path, "src");
    EXPECT_TRUE(GameConfig::UseLuaCache());
    EXPECT_EQ(GameConfig::Cache_Root_Path(), "cache");
}

TEST_F(GameConfigTest, EditorOutsideBundleModeUsesTheSourceFolderAndRecomputes) {
    Application::SetPlatform(RuntimePlatform::WindowsEditor);
    Application::SetDataPath("/proj/Assets");
    const std::string cwd = configpaths::TrimTrailingSlashes(configpaths::WorkingFolder());
    EXPECT_FALSE(GameConfig::EnabledABMode());
    EXPECT_EQ(GameConfig::RootPath(), cwd + "/Assets/Res");
    EXPECT_EQ(GameConfig::LocalSrcPath(), cwd + "/Assets/Res");
    EXPECT_EQ(GameConfig::LocalCachePath(), "/proj/cache");
    GameConfig::SetRootPath("/elsewhere");
    EXPECT_EQ(GameConfig::RootPath(), "/elsewhere");
    ResourcesIni::MAIN_AB_PATH = "Assets/Other//";  // a script's change is seen on the next compute
    GameConfig::SetRootPath("");
    EXPECT_EQ(GameConfig::RootPath(), cwd + "/Assets/Other");
}

TEST_F(GameConfigTest, PathsFollowPushAssetsRootPathAndOwnState) {
    Application::SetPlatform(RuntimePlatform::Android);
    Application::SetPersistentDataPath("/data/x/files/");
    Application::SetStreamingAssetsPath("C:\\s");
    Application::SetDataPath("/data/app");
    GameConfig::PushAssets_Root_Path = "pushed";
    EXPECT_TRUE(GameConfig::EnabledABMode());
    EXPECT_EQ(GameConfig::AssetBundleName_Root_Path(), "android_ab");
    EXPECT_EQ(GameConfig::BuildAssetBundlePath(), "/data/app/../android_ab/pushed");
    EXPECT_EQ(GameConfig::RootPath(), "/data/x/files");
    EXPECT_EQ(GameConfig::LocalSrcPath(), "/data/x/files/pushed");
    EXPECT_EQ(GameConfig::StreamingRootPath(), "C:/s");
    EXPECT_EQ(GameConfig::StreamingSrcPath(), "C:/s/pushed");
    EXPECT_EQ(GameConfig::LocalCachePath(), "/data/x/files/cache");
    // The host's configuration is separate state.
    EXPECT_EQ(ResourceLoaderConfig::LocalSrcPath(), "/data/x/files/src");
}

TEST_F(GameConfigTest, WindowsPlayerKeepsTheTreeBesideTheData) {
    Application::SetPlatform(RuntimePlatform::WindowsPlayer);
    Application::SetDataPath("D:\\game\\Game_Data");
    EXPECT_EQ(GameConfig::RootPath(), "D:/game/windows_ab/src");
    EXPECT_EQ(GameConfig::LocalSrcPath(), "D:/game/windows_ab/src");
    EXPECT_EQ(GameConfig::LocalCachePath(), "D:/game/cache");
}

}  // namespace
}  // namespace angler
