// Tests of the resource loader configuration: every root for each platform kind, the flags, the
// recompute-when-emptied rule, and the list file names by version-file format.
#include "shell/config/ResourceLoaderConfig.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "shell/ShellReset.h"
#include "shell/config/ConfigPaths.h"
#include "testing/ResetScope.h"

namespace angler {
namespace {

using engine::Application;
using engine::RuntimePlatform;

class ResourceLoaderConfigTest : public ::testing::Test {
protected:
    void SetUp() override { Application::Reset(); }
    void TearDown() override { Application::Reset(); }
    test::ResetScope reset{&ResetShellForTests};  // resets before SetUp and after TearDown
};

std::string Cwd() { return configpaths::TrimTrailingSlashes(configpaths::WorkingFolder()); }

struct PlatformRow {
    const char* name;
    RuntimePlatform platform;
    bool storedABMode;
    std::string persistent, streaming, data;
    // expected
    bool abMode;
    std::string platformName, root, localSrc, resCache, cache, streamingSrc, build, work;
};

TEST_F(ResourceLoaderConfigTest, RootsForEachPlatformKind) {
    const std::string cwd = Cwd();
    const PlatformRow rows[] = {
        {"android", RuntimePlatform::Android, false, "/data/x/files", "jar:file:///base.apk!/assets", "/data/app",
         true, "android", "/data/x/files", "/data/x/files/src", "/data/x/files/ResCache", "/data/x/files/cache",
         "jar:file:///base.apk!/assets/src", "/data/android_ab/src", "/data/android_ab/ori"},
        {"androidTrailingSlash", RuntimePlatform::Android, false, "/data/x/files/", "/s", "/d", true, "android",
         "/data/x/files", "/data/x/files/src", "/data/x/files/ResCache", "/data/x/files/cache", "/s/src",
         "/android_ab/src", "/android_ab/ori"},
        {"ios", RuntimePlatform::IPhonePlayer, false, "/var/mobile/Documents", "/app/Data/Raw", "/app/Data", true,
         "ios", "/var/mobile/Documents", "/var/mobile/Documents/src", "/var/mobile/Documents/ResCache",
         "/var/mobile/Documents/cache", "/app/Data/Raw/src", "/app/ios_ab/src", "/app/ios_ab/ori"},
        {"unnamedPlayer", RuntimePlatform::LinuxPlayer, false, "/home/u/.cfg/game", "/opt/g/Data/Streaming",
         "/opt/g/Data", true, "", "/home/u/.cfg/game", "/home/u/.cfg/game/src", "/home/u/.cfg/game/ResCache",
         "/home/u/.cfg/game/cache", "/opt/g/Data/Streaming/src", "/opt/g/_ab/src", "/opt/g/_ab/ori"},
        {"noPersistentFolder", RuntimePlatform::Android, false, "", "/s", "/d", true, "android", cwd, cwd + "/src",
         cwd + "/ResCache", cwd + "/cache", "/s/src", "/android_ab/src", "/android_ab/ori"},
        {"windowsPlayer", RuntimePlatform::WindowsPlayer, false, "C:\\Users\\u\\AppData\\LocalLow\\co\\game",
         "D:\\game\\Game_Data\\StreamingAssets", "D:/game/Game_Data", true, "windows", "D:/game/windows_ab/src",
         "D:/game/windows_ab/src", "D:/game/ResCache", "D:/game/cache", "D:/game/Game_Data/StreamingAssets/src",
         "D:/game/windows_ab/src", "D:/game/windows_ab/ori"},
        {"editorBundleMode", RuntimePlatform::WindowsEditor, true, "/home/u/persist", "/proj/Assets/StreamingAssets",
         "/proj/Assets", true, "windows", "/proj/windows_ab/src", "/proj/windows_ab/src", "/proj/ResCache",
         "/proj/cache", "/proj/Assets/StreamingAssets/src", "/proj/windows_ab/src", "/proj/windows_ab/ori"},
        {"editorSourceMode", RuntimePlatform::WindowsEditor, false, "/home/u/persist", "/proj/Assets/StreamingAssets",
         "/proj/Assets", false, "windows", cwd + "/Assets/Res", cwd + "/Assets/Res", "/proj/ResCache", "/proj/cache",
         "/proj/Assets/StreamingAssets/src", "/proj/windows_ab/src", "/proj/windows_ab/ori"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Application::Reset();
        ResourceLoaderConfig::Reset();
        Application::SetPlatform(r.platform);
        Application::SetPersistentDataPath(r.persistent);
        Application::SetStreamingAssetsPath(r.streaming);
        Application::SetDataPath(r.data);
        ResourceLoaderConfig::SetEnabledABMode(r.storedABMode);
        EXPECT_EQ(ResourceLoaderConfig::EnabledABMode(), r.abMode);
        EXPECT_EQ(ResourceLoaderConfig::GetPlatformName(), r.platformName);
        EXPECT_EQ(ResourceLoaderConfig::AssetBundleName(), r.platformName + "_ab");
        EXPECT_EQ(ResourceLoaderConfig::RootPath(), r.root);
        EXPECT_EQ(ResourceLoaderConfig::LocalSrcPath(), r.localSrc);
        EXPECT_EQ(ResourceLoaderConfig::LocalResCachePath(), r.resCache);
        EXPECT_EQ(ResourceLoaderConfig::LocalCachePath(), r.cache);
        EXPECT_EQ(ResourceLoaderConfig::StreamingSrcPath(), r.streamingSrc);
        EXPECT_EQ(ResourceLoaderConfig::BuildAssetBundlePath(), r.build);
        EXPECT_EQ(ResourceLoaderConfig::WorkPath(), r.work);
    }
}

TEST_F(ResourceLoaderConfigTest, BundleModeIsForcedOnOutsideTheEditor) {
    const RuntimePlatform players[] = {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer,
                                       RuntimePlatform::WindowsPlayer, RuntimePlatform::LinuxPlayer};
    for (auto p : players) {
        Application::SetPlatform(p);
        ResourceLoaderConfig::SetEnabledABMode(false);
        EXPECT_TRUE(ResourceLoaderConfig::EnabledABMode());
    }
    Application::SetPlatform(RuntimePlatform::WindowsEditor);
    EXPECT_FALSE(ResourceLoaderConfig::EnabledABMode());
    ResourceLoaderConfig::SetEnabledABMode(true);
    EXPECT_TRUE(ResourceLoaderConfig::EnabledABMode());
}

TEST_F(ResourceLoaderConfigTest, FlagsKeepTheirStoredValues) {
    EXPECT_FALSE(ResourceLoaderConfig::EnabledDevelopment());
    EXPECT_TRUE(ResourceLoaderConfig::UseLuaCache());
    ResourceLoaderConfig::SetEnabledDevelopment(true);
    ResourceLoaderConfig::SetUseLuaCache(false);
    EXPECT_TRUE(ResourceLoaderConfig::EnabledDevelopment());
    EXPECT_FALSE(ResourceLoaderConfig::UseLuaCache());
}

TEST_F(ResourceLoaderConfigTest, EmptiedRootIsComputedAgainButDerivedPathsKeepTheirs) {
    Application::SetPlatform(RuntimePlatform::Android);
    Application::SetPersistentDataPath("/data/x/files");
    EXPECT_EQ(ResourceLoaderConfig::LocalSrcPath(), "/data/x/files/src");
    Application::SetPersistentDataPath("/data/y");
    ResourceLoaderConfig::SetRootPath("");
    EXPECT_EQ(ResourceLoaderConfig::RootPath(), "/data/y");
    EXPECT_EQ(ResourceLoaderConfig::LocalSrcPath(), "/data/x/files/src");
    ResourceLoaderConfig::SetLocalSrcPath("");
    EXPECT_EQ(ResourceLoaderConfig::LocalSrcPath(), "/data/y/src");
    ResourceLoaderConfig::SetRootPath("custom\\root");  // stored unchanged
    EXPECT_EQ(ResourceLoaderConfig::RootPath(), "custom\\root");
}

TEST_F(ResourceLoaderConfigTest, BuildAssetBundlePathStoresTheFullPath) {
    Application::SetPlatform(RuntimePlatform::WindowsEditor);
    Application::SetDataPath("/proj/Assets");
    ResourceLoaderConfig::SetEnabledABMode(true);
    ResourceLoaderConfig::SetBuildAssetBundlePath("/other/./x/../bundles/");
    EXPECT_EQ(ResourceLoaderConfig::BuildAssetBundlePath(), "/other/bundles/");
    EXPECT_EQ(ResourceLoaderConfig::RootPath(), "/other/bundles");
    ResourceLoaderConfig::SetBuildAssetBundlePath("");
    EXPECT_EQ(ResourceLoaderConfig::BuildAssetBundlePath(), "/proj/windows_ab/src");
}

TEST_F(ResourceLoaderConfigTest, DownloadUrlByType) {
    Application::SetPlatform(RuntimePlatform::WindowsPlayer);
    auto old = std::filesystem::current_path();
    auto dir = std::filesystem::temp_directory_path() / "angler_config_proj";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    std::string local = ResourceLoaderConfig::DOWN_LOAD_URL();
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(local, configpaths::Uniform(dir.string()) + "_Publish/windows/dest/");

    ResourceLoaderConfig::SetDOWN_LOAD_TYPE(DownLoadType::Service);
    ResourceLoaderConfig::SetDevelopmentServerAddress("http://127.0.0.1:9000/");
    EXPECT_EQ(ResourceLoaderConfig::DOWN_LOAD_URL(), "http://127.0.0.1:9000/DEV/windows/res/");
    ResourceLoaderConfig::SetDOWN_LOAD_TYPE(static_cast<DownLoadType>(2));
    EXPECT_EQ(ResourceLoaderConfig::DOWN_LOAD_URL(), "");
}

TEST_F(ResourceLoaderConfigTest, ListNamesByVersionFileFormat) {
    struct Case {
        int32_t type;
        const char* version;
        const char* list;
    };
    const Case cases[] = {{0, "Version.bytes", "ResourceList.bytes"},
                          {1, "Version_V1.bytes", "ResourceList_V1.bytes"},
                          {2, "Version_V2.bytes", "ResourceList_V2.bytes"},
                          {7, "Version.bytes", "ResourceList.bytes"},
                          {-1, "Version.bytes", "ResourceList.bytes"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(ResourceLoaderConfig::GetVersionName(c.type), c.version);
        EXPECT_EQ(ResourceLoaderConfig::GetResourceListName(c.type), c.list);
    }
    EXPECT_EQ(ResourceLoaderConfig::GetVersionName(VersionFileType::V2), "Version_V2.bytes");
}

TEST_F(ResourceLoaderConfigTest, PlatformNames) {
    EXPECT_EQ(ResourceLoaderConfig::GetPlatformName(RuntimePlatform::WindowsEditor), "windows");
    EXPECT_EQ(ResourceLoaderConfig::GetPlatformName(RuntimePlatform::WindowsPlayer), "windows");
    EXPECT_EQ(ResourceLoaderConfig::GetPlatformName(RuntimePlatform::IPhonePlayer), "ios");
    EXPECT_EQ(ResourceLoaderConfig::GetPlatformName(RuntimePlatform::Android), "android");
    EXPECT_EQ(ResourceLoaderConfig::GetPlatformName(RuntimePlatform::LinuxPlayer), "");
}

}  // namespace
}  // namespace angler
