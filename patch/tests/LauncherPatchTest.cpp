// The launcher's StartRun with the patch system installed: the run step waits for the patch
// start-up, and by the time the updater stage loads its first module every load type comes from the
// local list copied out of the package.
#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"
#include "patch/DovAssetProxy.h"
#include "patch/PatchReset.h"
#include "patch/tests/PatchTestSupport.h"
#include "shell/Launcher.h"
#include "shell/LauncherPackage.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

TEST(LauncherPatch, StartRunLoadsTheLocalListBeforeTheUpdaterStage) {
    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetPatchForTests};
    engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
    engine::PlayerPrefs::Reload();

    PatchVersionInfo list;
    list.Version = 2;
    // The second argument is the load type that ResourceLoadType::Get reports further down. The
    // video starts at 0 and has to read 1 at the end, while the bundle is listed with 1 from the
    // outset.
    list.BundleInfoDict.TryAdd("updater/res/video/bg.mp4", test::MakeEntry("updater/res/video/bg.mp4", 0));
    list.BundleInfoDict.TryAdd("vmx/config.bytes", test::MakeEntry("vmx/config.bytes", 0));
    list.BundleInfoDict.TryAdd("fish01/res/a.bundle", test::MakeEntry("fish01/res/a.bundle", 1));
    const auto bytes = list.ToBytes_V0();
    LauncherPackageContents layout;
    layout.startupSource = "CS.Launcher.Instance:StartRun()";
    layout.streamingFiles["src/ResourceList.bytes"] = std::string(bytes.begin(), bytes.end());
    // Of the three listed files this is the one the package really contains, so it is the one that
    // can be copied out.
    layout.streamingFiles["src/updater/res/video/bg.mp4"] = "video";

    InstallDovAssetServices();
    // None of the entries has this value; it stands for "the updater module has not been asked for
    // yet".
    int seenAtUpdater = -2;
    // Records the load type at the moment the module is first requested; later requests leave it
    // alone. Returning nullopt supplies no script. The local is captured by reference, so it must
    // outlive the steps below.
    LauncherServices::Get().liteLoadLua = [&](const std::string& name) -> std::optional<std::string> {
        if (name == "updater.script.main" && seenAtUpdater == -2)
            seenAtUpdater = ResourceLoadType::Get("vmx/config.bytes");
        return std::nullopt;
    };

    const std::string dir = sp.folder().Join("pkg");
    LauncherPackage::Write(dir, layout);
    auto load = LauncherPackage::Install(dir);
    ASSERT_TRUE(load.ok) << load.error;
    engine::Application::SetStreamingAssetsPath(load.streamingPath);
    ResourceLoaderConfig::Reset();
    // Set after Reset, which could otherwise discard it, and before the scene loads, since
    // start-up copies files to this place.
    ResourceLoaderConfig::SetLocalSrcPath(sp.folder().Join("persistent-src"));
    LauncherPackage::RegisterScenes(load.fields);
    ASSERT_TRUE(engine::SceneManager::LoadScene("Launcher"));
    ASSERT_TRUE(sp.StepUntil(
        [&] { return Launcher::Instance() && Launcher::Instance()->stage() == Launcher::Stage::Updater; },
        200));
    sp.Step(3);
    EXPECT_EQ(DovAsset::InitializeStatus(), EOperationStatus::Succeed) << DovAsset::InitializeError();
    // 0 proves two things: the module was requested, as the value is no longer -2, and the list
    // was already loaded by then.
    EXPECT_EQ(seenAtUpdater, 0);
    EXPECT_EQ(ResourceLoadType::Get("fish01/res/a.bundle"), 1);
    EXPECT_EQ(ResourceLoadType::Get("updater/res/video/bg.mp4"), 1);  // copied out at start-up
    EXPECT_TRUE(engine::GameObject::Find("[DovAsset]"));
}

}  // namespace
}  // namespace angler
