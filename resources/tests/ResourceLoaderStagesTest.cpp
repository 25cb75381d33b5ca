// The resource facades inside the launcher's stages, in-process: the updater stage loads its
// modules and a bundle through the light facade, the hand-over keeps that bundle open and drops the
// light table, the game stage has the Loader table, its modules from the packed cache, loads
// through CS.ResourceLoader and ticks the bundle loader; a soft restart releases everything.
#include "engine/core/SceneManager.h"
#include "resources/ResourceLoader.h"
#include "resources/ResourceLoader_Lite.h"
#include "resources/tests/ResourcesTestSupport.h"
#include "shell/Launcher.h"
#include "shell/LauncherPackage.h"
#include "shell/script/LuaEnvUtil.h"
#include "shell/script/PackedLuaFile.h"

namespace angler::test {
namespace {

std::string Packed(const std::vector<PackedLuaFile::Record>& records) {
    auto p = PackedLuaFile::Pack(records);
    return std::string(p.begin(), p.end());
}
std::vector<uint8_t> B(const std::string& s) { return {s.begin(), s.end()}; }

class ResourceLoaderStagesTest : public ResourcesTest {
protected:
    void SetUp() override {
        ResourcesTest::SetUp();
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    }
    Launcher& L() { return *Launcher::Instance().get(); }
    bool StepUntilStage(Launcher::Stage stage) {
        return StepUntil([&] { return Launcher::Instance() && L().stage() == stage; }, 50);
    }
};

TEST_F(ResourceLoaderStagesTest, BothFacadesServeTheirStagesAndASoftRestartReleasesEverything) {
    LauncherPackageContents layout;
    layout.startupSource = "CS.Launcher.Instance:StartRun()";
    layout.dirsTxt = "vmx\nupdater\nwlt\n";
    layout.streamingFiles["src/updater/config.bytes"] = Packed({{"script.main", B(R"(
function main(flag)
    updaterText = CS.ResourceLoader_Lite.LoadObj(CS.TextAsset, 'wlt/res/e.txt').text
    CS.Launcher.Instance:CheckFinished()
end)")}});
    layout.streamingFiles["src/vmx/config.bytes"] = Packed({{"main", B(R"(
local helper = require 'vmx.helper'
function main()
    assert(type(Loader) == 'table', 'the Loader table')
    gameText = helper.load('wlt/res/ui/A.txt')
    CS.ResourceLoader.LoadObjAsync('wlt/res/caps.txt', CS.TextAsset, function(o) asyncText = o.text end)
end
function OnLuaUpdateSecond(t) seconds = (seconds or 0) + 1 end
)")},
                                                           {"helper", B(R"(
return { load = function(p) return CS.ResourceLoader.LoadObj(CS.TextAsset, p).text end })")}});
    const std::string dir = player.persistentPath() + "/pkg";
    LauncherPackage::Write(dir, layout);
    auto load = LauncherPackage::Install(dir);
    ASSERT_TRUE(load.ok) << load.error;
    engine::Application::SetStreamingAssetsPath(load.streamingPath);
    ResourceLoaderConfig::Reset();
    WriteTree();
    InstallResourceLauncherServices();
    LauncherPackage::RegisterScenes(load.fields);
    ASSERT_TRUE(engine::SceneManager::LoadScene("Launcher"));

    ASSERT_TRUE(StepUntilStage(Launcher::Stage::Game)) << Dump();
    EXPECT_EQ(LuaEnvUtil::Get<std::string>("gameText"), "alpha") << Dump();
    EXPECT_TRUE(L().lastError().empty()) << L().lastError();
    // Opened in the updater stage, still open with its count; the light table is gone.
    EXPECT_EQ(Count("wlt/res/e.bundle"), 1);
    EXPECT_EQ(LuaEnvUtil::Get<std::string>("updaterText"), "");  // that stage's state is gone
    EXPECT_FALSE(ResourceLoader_Lite::ResDepend());
    EXPECT_TRUE(ResourceLoader_Lite::Loader());
    EXPECT_TRUE(ResourceLoader::GetAssetBundleMap());
    EXPECT_TRUE(ResourceLoader::LoaderTable().IsValid());
    ASSERT_TRUE(StepUntil([] { return !LuaEnvUtil::Get<std::string>("asyncText").empty(); })) << Dump();
    EXPECT_EQ(LuaEnvUtil::Get<std::string>("asyncText"), "alpha");
    ASSERT_TRUE(StepUntil([] { return LuaEnvUtil::Get<int64_t>("seconds") >= 1; }, 200));

    L().Restart();
    EXPECT_FALSE(ResourceLoader::GetAssetLoader());
    EXPECT_FALSE(ResourceLoader_Lite::Loader());
    EXPECT_TRUE(Loader()->LoadedAssetBundles().empty());
}

}  // namespace
}  // namespace angler::test
