// Tests of the quality switch: stored assets, empty ones applied too, and the launcher's slots.
#include <gtest/gtest.h>

#include "render/PipelineAssetManager.h"
#include "render/RenderReset.h"
#include "shell/LauncherServices.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

TEST(PipelineAssetManagerTest, SwitchesApplyTheStoredAssetEvenWhenEmpty) {
    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetRenderForTests};
    auto low = engine::Object::Create<engine::Object>("low");
    auto high = engine::Object::Create<engine::Object>("high");
    PipelineAssetManager::Init(low, {}, high);
    PipelineAssetManager::SwitchToHigh();
    EXPECT_EQ(PipelineAssetManager::CurrentQualityAsset().get(), high.get());
    EXPECT_EQ(PipelineAssetManager::DefaultPipelineAsset().get(), high.get());
    PipelineAssetManager::SwitchToMid();
    EXPECT_FALSE(PipelineAssetManager::CurrentQualityAsset());
    LauncherServices::Reset();
    InstallPipelineLauncherServices();
    LauncherServices::Get().pipelineInit(high, high, low);
    LauncherServices::Get().pipelineSwitchToHigh();
    EXPECT_EQ(PipelineAssetManager::CurrentQualityAsset().get(), low.get());
}

}  // namespace
}  // namespace angler
