// Tests of the quality switch: stored assets, empty ones applied too, and the launcher's slots.
#include <gtest/gtest.h>

#include "engine/render/RenderSettings.h"
#include "render/PipelineAssetManager.h"
#include "render/PipelineAssets.h"
#include "render/RenderReset.h"
#include "shell/LauncherServices.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

TEST(PipelineAssetManagerTest, SwitchesApplyTheStoredAssetEvenWhenEmpty) {
    test::SteppedPlayer sp;
    // Declared after sp, so it is destroyed first, while the player still exists.
    test::ResetScope reset{&ResetRenderForTests};
    auto low = engine::Object::Create<engine::Object>("low");
    auto high = engine::Object::Create<engine::Object>("high");
    // The slots are low, mid and high; mid is left empty.
    PipelineAssetManager::Init(low, {}, high);
    PipelineAssetManager::SwitchToHigh();
    EXPECT_EQ(PipelineAssetManager::CurrentQualityAsset().get(), high.get());
    EXPECT_EQ(PipelineAssetManager::DefaultPipelineAsset().get(), high.get());
    PipelineAssetManager::SwitchToMid();
    // The empty slot replaces the high asset instead of leaving it in force.
    EXPECT_FALSE(PipelineAssetManager::CurrentQualityAsset());
    LauncherServices::Reset();
    InstallPipelineLauncherServices();
    // The slots are crossed, so switching to high must yield the asset named low, and mid must
    // hold high: the slot decides, not the name.
    LauncherServices::Get().pipelineInit(high, high, low);
    LauncherServices::Get().pipelineSwitchToHigh();
    // The launcher's named stand-ins become the pipeline assets of those names, made once.
    engine::Ref<engine::RenderPipelineAsset> current =
        PipelineAssetManager::CurrentQualityAsset().As<engine::RenderPipelineAsset>();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->name(), "low");
    // The same pointer shows that resolving the object again makes no second asset.
    EXPECT_EQ(current.get(), PipelineAssets::Resolve(low).get());
    EXPECT_EQ(engine::GraphicsSettings::currentRenderPipeline().get(), current.get());
    EXPECT_TRUE(current->m_RendererDataList.at(0)->rendererFeatures.empty());  // low: no bloom
    // A real pipeline asset resolves to itself, so resolving twice changes nothing.
    EXPECT_EQ(PipelineAssets::Resolve(current).get(), current.get());
    EXPECT_EQ(PipelineAssetManager::midAsset()->name(), "high");
}

}  // namespace
}  // namespace angler
