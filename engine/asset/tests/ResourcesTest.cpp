// Tests of engine/asset/Resources: the unload of unused resources reaches the assets no bundle owns
// and counts its calls; a garbage collection runs the host's hook (a failing hook is logged) and counts.
#include "engine/asset/Resources.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/asset/AssetBundle.h"
#include "engine/core/TextAsset.h"
#include "engine/core/tests/EngineTestSupport.h"

namespace engine {
namespace {

class ResourcesTest : public test::EngineTest {};

TEST_F(ResourcesTest, UnloadUnusedAssetsDestroysWhatNoOpenBundleOwns) {
    BundleData d;
    d.name = "wlt/res/loose.bundle";
    d.assets.push_back({"hello", AssetKind::Text, {'h', 'i'}});
    auto bundle = AssetBundle::LoadFromMemory(AssetBundleFormat::Write(d));
    ASSERT_TRUE(bundle);
    auto text = bundle->LoadAsset<TextAsset>("hello");
    bundle->Unload(false);
    ASSERT_TRUE(text);
    const long long before = Resources::UnloadUnusedAssetsCalls();
    auto op = Resources::UnloadUnusedAssets();
    EXPECT_EQ(Resources::UnloadUnusedAssetsCalls(), before + 1);
    EXPECT_FALSE(op->isDone());
    player().Step(0.016);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(text);
}

TEST_F(ResourcesTest, CollectRunsTheHostHookAndCounts) {
    int runs = 0;
    auto previous = GC::SetCollectHook([&] { ++runs; });
    const long long before = GC::CollectCalls();
    GC::Collect();
    EXPECT_EQ(runs, 1);
    GC::SetCollectHook([] { throw std::runtime_error("collector broke"); });
    {
        test::LogCatcher log;
        GC::Collect();
        EXPECT_TRUE(log.Contains("collector broke"));
    }
    EXPECT_EQ(GC::CollectCalls(), before + 2);
    GC::SetCollectHook(std::move(previous));
}

}  // namespace
}  // namespace engine
