// Tests of the facade: settings, start-up sharing, the shell slots, GetLoadType, tear-down.
#include <gtest/gtest.h>

#include "patch/DovAsset.h"
#include "patch/DovAssetProxy.h"
#include "patch/OperationSystem.h"
#include "patch/UpdateModeImpl.h"
#include "patch/tests/PatchTestSupport.h"
#include "testing/LuaTestSupport.h"

namespace angler {
namespace {

using test::PatchFolders;

void WritePackage(const PatchFolders& f) {
    PatchVersionInfo p;
    p.Version = 1;
    p.BundleInfoDict.TryAdd("updater/res/video/bg.mp4", test::MakeEntry("updater/res/video/bg.mp4", 1));
    p.BundleInfoDict.TryAdd("vmx/config.bytes", test::MakeEntry("vmx/config.bytes", 0));
    PatchFolders::WriteList(p, f.Stream("ResourceList.bytes"), 0);
}

TEST(DovAssetFacade, SettingsDefaultsAndTimeSlice) {
    PatchFolders f;
    EXPECT_EQ(DovAsset::MaxFailTryTimes, 5);
    EXPECT_EQ(DovAsset::DownloadingMaxNum, 40);
    EXPECT_EQ(DovAsset::MaxDownloadCountPerFrame, 15);
    EXPECT_EQ(DovAsset::Timeout, 30);
    EXPECT_EQ(DovAsset::BreakpointResumeFileSize, 2147483647);
    EXPECT_TRUE(DovAsset::IsProgressUpdateOptimize);
    EXPECT_EQ(DovAsset::OperationSystemMaxTimeSlice(), 0);
    EXPECT_EQ(DovAsset::GetLoadType("vmx/config.bytes"), -1);  // before start-up
    WritePackage(f);
    auto t = DovAsset::InitializeAsync();
    EXPECT_EQ(DovAsset::OperationSystemMaxTimeSlice(), 30);
    DovAsset::SetOperationSystemMaxTimeSlice(10);
    EXPECT_EQ(DovAsset::OperationSystemMaxTimeSlice(), 30);
    DovAsset::SetOperationSystemMaxTimeSlice(45);
    EXPECT_EQ(DovAsset::OperationSystemMaxTimeSlice(), 45);
    EXPECT_EQ(OperationSystem::MaxTimeSlice(), 30);  // the scheduler keeps its budget
    DovAssetProxy::SetOperationSystemTimeSlice(0);
    EXPECT_EQ(OperationSystem::MaxTimeSlice(), 1);
    EXPECT_EQ(DovAsset::OperationSystemMaxTimeSlice(), 30);  // the proxy stores it in the facade too
    DovAssetProxy::SetOperationSystemTimeSlice(-4);
    EXPECT_EQ(OperationSystem::MaxTimeSlice(), 1);
    DovAssetProxy::SetOperationSystemTimeSlice(10);
    EXPECT_EQ(OperationSystem::MaxTimeSlice(), 10);
    EXPECT_EQ(DovAsset::OperationSystemMaxTimeSlice(), 30);
    DovAssetProxy::SetOperationSystemTimeSlice(45);
    EXPECT_EQ(OperationSystem::MaxTimeSlice(), 45);
    EXPECT_EQ(DovAsset::OperationSystemMaxTimeSlice(), 45);
    EXPECT_TRUE(test::StepUntilDone(t));
}

TEST(DovAssetFacade, SecondStartWaitsForTheSameStartUp) {
    PatchFolders f;
    WritePackage(f);
    auto first = DovAssetProxy::StartDovAsset();
    auto second = DovAssetProxy::StartDovAsset();
    EXPECT_FALSE(second.IsCompleted());  // not released before the list is loaded
    EXPECT_EQ(DovAsset::GetLoadType("vmx/config.bytes"), -1);
    ASSERT_TRUE(test::StepUntilDone(second));
    EXPECT_TRUE(first.IsCompleted());
    EXPECT_EQ(DovAsset::GetLoadType("vmx/config.bytes"), 0);
    EXPECT_TRUE(DovAssetProxy::StartDovAsset().IsCompleted());
}

TEST(DovAssetFacade, LauncherSlotStartsThePatchSystemAndFillsLoadTypes) {
    PatchFolders f;
    WritePackage(f);
    InstallDovAssetServices();
    EXPECT_EQ(ResourceLoadType::Get("vmx/config.bytes"), -1);
    bool done = false;
    LauncherServices::Get().startDovAsset([&] {
        done = true;
        // The list is loaded before the launcher goes on.
        EXPECT_EQ(ResourceLoadType::Get("vmx/config.bytes"), 0);
    });
    EXPECT_FALSE(done);
    ASSERT_TRUE(engine::Player::Current().StepUntil([&] { return done; }, 200, 0.02));
    EXPECT_EQ(ResourceLoadType::Get("updater/res/video/bg.mp4"), 1);
    EXPECT_EQ(ResourceLoadType::Get("not/listed"), -1);
}

TEST(DovAssetFacade, FailedStartUpStillCompletes) {
    PatchFolders f;  // no package list
    auto t = DovAsset::InitializeAsync();
    ASSERT_TRUE(test::StepUntilDone(t));
    EXPECT_EQ(DovAsset::InitializeStatus(), EOperationStatus::Failed);
    EXPECT_EQ(DovAsset::GetLoadType("vmx/config.bytes"), -1);
}

TEST(DovAssetFacade, TearDownOnDriverDestructionKeepsTheList) {
    PatchFolders f;
    WritePackage(f);
    auto t = DovAsset::InitializeAsync();
    ASSERT_TRUE(test::StepUntilDone(t));
    auto driver = engine::GameObject::Find("[DovAsset]");
    ASSERT_TRUE(driver);
    EXPECT_TRUE(driver->GetComponent<DovAssetDriver>());
    engine::Object::Destroy(driver);
    engine::Player::Current().Step(0.02);
    EXPECT_FALSE(DovAsset::IsInitialize());
    EXPECT_FALSE(OperationSystem::IsInitialized());
    EXPECT_EQ(DovAsset::GetLoadType("vmx/config.bytes"), 0);  // the list stays in memory
    // Saved at tear-down (the copied package list was marked changed).
    EXPECT_TRUE(PatchFolders::ReadList(f.Local("ResourceList.bytes"), 0));
    // Focus changes do nothing now.
    engine::Player::Current().RaiseApplicationFocus(true);
}

TEST(DovAssetFacade, SaveLocalVersionHeaderNeedsAServerList) {
    PatchFolders f;
    WritePackage(f);
    auto t = DovAsset::InitializeAsync();
    ASSERT_TRUE(test::StepUntilDone(t));
    auto m = DovAsset::GetUpdateModeImpl();
    DovAsset::SaveLocalVersionHeader();
    EXPECT_EQ(m->LocalVersionInfo->Version, 1);
    m->ServerVersionInfo = std::make_shared<PatchVersionInfo>();
    m->ServerVersionInfo->Version = 3;
    m->ServerVersionInfo->BranchVersion = 4;
    m->ServerVersionInfo->TotalSize = 77;
    m->ServerVersionInfo->SoVersion = 9;
    m->LocalVersionInfo->SetIsDirty(false);
    DovAsset::SaveLocalVersionHeader();
    EXPECT_EQ(m->LocalVersionInfo->Version, 3);
    EXPECT_EQ(m->LocalVersionInfo->BranchVersion, 4);
    EXPECT_EQ(m->LocalVersionInfo->TotalSize, 77);
    EXPECT_NE(m->LocalVersionInfo->SoVersion, 9);
    EXPECT_FALSE(m->LocalVersionInfo->IsDirty());
}

class DovAssetLuaTest : public test::LuaTest {};

TEST_F(DovAssetLuaTest, ScriptsReadAndWriteSettingsAndAskLoadTypes) {
    PatchFolders f;
    WritePackage(f);
    InstallDovAssetServices();
    lua_ = std::make_unique<engine::lua::LuaState>();
    auto t = DovAsset::InitializeAsync();
    ASSERT_TRUE(test::StepUntilDone(t));
    EXPECT_EQ(Eval(R"(
        CS.DovAsset.Timeout = 12
        CS.DovAsset.OperationSystemMaxTimeSlice = 5
        CS.DovAssetProxy.SetOperationSystemTimeSlice(0)
        local afterZero = CS.DovAsset.OperationSystemMaxTimeSlice
        CS.DovAssetProxy.SetOperationSystemTimeSlice(45)
        local after45 = CS.DovAsset.OperationSystemMaxTimeSlice
        CS.DovAssetProxy.SetOperationSystemTimeSlice(0)
        return table.concat({CS.DovAsset.MaxFailTryTimes, CS.DovAsset.Timeout, afterZero, after45,
                             CS.DovAsset.OperationSystemMaxTimeSlice, CS.DovAsset.VersionFileFormat,
                             CS.DovAsset.GetLoadType('vmx/config.bytes'), CS.DovAsset.GetLoadType('nope')}, ',')
    )"),
              "5,12,30,45,30,0,0,-1");
    EXPECT_EQ(DovAsset::Timeout, 12);
    EXPECT_EQ(OperationSystem::MaxTimeSlice(), 1);
    lua_.reset();
    DovAsset::Timeout = 30;
}

}  // namespace
}  // namespace angler
