// Tests of the awaitable and routine roads: shared in-flight opens over two levels of
// dependencies, the synchronous fast path, empty names, unlisted files, released results, a global
// release during an open (no orphaned bundle), failures inside a load, shader warm-up and the
// routine road.
#include "engine/asset/Prefab.h"
#include "engine/core/TextAsset.h"
#include "resources/AssetBundleLoader.h"
#include "resources/ResLoadEvent.h"
#include "resources/tests/ResourcesTestSupport.h"

namespace angler::test {
namespace {

using engine::Object;
using engine::Ref;
using engine::TextAsset;
using engine::Type;

class AsyncLoadTest : public ResourcesTest {
protected:
    void SetUp() override {
        ResourcesTest::SetUp();
        WriteTree();
        Loader()->Init(depends);
    }
    std::vector<std::string> kTree{"wlt/res/a.bundle", "wlt/res/b.bundle", "wlt/res/c.bundle", "wlt/res/d.bundle"};
};

TEST_F(AsyncLoadTest, TwoLoadsInOneFrameShareEveryOpenAndASyncLoadReusesThem) {
    const long long opensBefore = engine::AssetBundle::OpenCount();
    Ref<Object> first, second;
    int calls = 0;
    auto r1 = Loader()->LoadAssetAsync("wlt/res/a.bundle", "a_txt", Type::Of<TextAsset>(), [&](Ref<Object> o) {
        first = o;
        ++calls;
    });
    auto r2 = Loader()->LoadAssetAsync<engine::Prefab>("wlt/res/a.bundle", "Panel", [&](Ref<engine::Prefab> o) {
        second = o;
        ++calls;
    });
    EXPECT_FALSE(r1->finish);
    // The leaves' opens (c, and d under b) are in flight together; b and a start after them.
    ASSERT_TRUE(Loader()->GetAssetBundleLoader("wlt/res/c.bundle"));
    ASSERT_TRUE(Loader()->GetAssetBundleLoader("wlt/res/d.bundle"));
    EXPECT_FALSE(Loader()->GetAssetBundleLoader("wlt/res/c.bundle")->Done);
    EXPECT_FALSE(Loader()->GetAssetBundleLoader("wlt/res/d.bundle")->Done);
    EXPECT_EQ(Count("wlt/res/b.bundle"), -1000);
    EXPECT_EQ(Count("wlt/res/a.bundle"), -1000);
    ASSERT_TRUE(StepUntil([&] { return calls == 2; }));
    ASSERT_TRUE(first.As<TextAsset>());
    EXPECT_EQ(first.As<TextAsset>()->text(), "alpha");
    EXPECT_TRUE(second);
    EXPECT_EQ(engine::AssetBundle::OpenCount() - opensBefore, 4);  // a, b, c, d once each
    for (const auto& b : kTree) EXPECT_EQ(Count(b), 2) << b;

    // The synchronous road finds the open bundle and the loaded asset: no new open.
    auto sync = Loader()->LoadAsset<TextAsset>("wlt/res/a.bundle", "a_txt");
    EXPECT_EQ(Ref<Object>(sync), first);
    EXPECT_EQ(engine::AssetBundle::OpenCount() - opensBefore, 4);
    for (const auto& b : kTree) EXPECT_EQ(Count(b), 3) << b;
}

TEST_F(AsyncLoadTest, LoadedAssetCallsBackBeforeTheCallReturnsAndOneUnloadGivesTheCountsBack) {
    Loader()->LoadAsset<TextAsset>("wlt/res/a.bundle", "a_txt");
    bool called = false;
    auto r = Loader()->LoadAssetAsync("wlt/res/a.bundle", "a_txt", Type::Of<TextAsset>(),
                                      [&](Ref<Object> o) { called = static_cast<bool>(o); });
    EXPECT_TRUE(called);
    EXPECT_TRUE(r->finish);
    for (const auto& b : kTree) EXPECT_EQ(Count(b), 2) << b;
    Loader()->UnloadAssetBundle("wlt/res/a.bundle", true);
    for (const auto& b : kTree) EXPECT_EQ(Count(b), 1) << b;
}

TEST_F(AsyncLoadTest, EmptyBundleNameFinishesAtOnceWithTheErrorText) {
    bool called = false;
    auto r = Loader()->LoadAssetAsync("", "x", Type::Of<Object>(), [&](Ref<Object> o) { called = !o; });
    EXPECT_TRUE(called);
    EXPECT_EQ(r->error, "assetBundleName Can not be Empty");
    EXPECT_TRUE(Loader()->LoadedAssetBundles().empty());
}

TEST_F(AsyncLoadTest, UnlistedFileFinishesWithNoneALaterFrameAndStaysCountedUntilUnloaded) {
    missing.insert("wlt/res/c.bundle");
    bool called = false;
    Loader()->LoadAssetAsync("wlt/res/c.bundle", "c_txt", Type::Of<Object>(), [&](Ref<Object> o) { called = !o; });
    EXPECT_FALSE(called);
    EXPECT_EQ(capture->CountExact("AB File wlt/res/c.bundle not exists!!!"), 1u);
    ASSERT_TRUE(StepUntil([&] { return called; }));
    EXPECT_EQ(Count("wlt/res/c.bundle"), 1);
    EXPECT_TRUE(Loader()->GetAssetBundleLoader("wlt/res/c.bundle")->Done);
    bool second = false;
    Loader()->LoadAssetAsync("wlt/res/c.bundle", "c_txt", Type::Of<Object>(), [&](Ref<Object> o) { second = !o; });
    EXPECT_TRUE(second);
    EXPECT_EQ(Count("wlt/res/c.bundle"), 2);
    Loader()->UnloadAssetBundle("wlt/res/c.bundle", true);
    Loader()->UnloadAssetBundle("wlt/res/c.bundle", true);
    EXPECT_TRUE(Loader()->LoadedAssetBundles().empty());
    EXPECT_TRUE(capture->Has("[加载] 卸载资源:wlt/res/c.bundle  m_AssetBundle is null"));
}

TEST_F(AsyncLoadTest, ResetResultNeverCallsBack) {
    bool called = false;
    auto r = Loader()->LoadAssetAsync("wlt/res/c.bundle", "c_txt", Type::Of<Object>(), [&](Ref<Object>) { called = true; });
    r->Reset();
    EXPECT_TRUE(r->finish);
    ASSERT_TRUE(StepUntil([&] { return Loader()->GetAssetBundleLoader("wlt/res/c.bundle")->Done; }));
    engine::Player::Current().StepFrames(3, 1.0 / 60);
    EXPECT_FALSE(called);
    r->SetAsFinish({});
    EXPECT_FALSE(called);
}

TEST_F(AsyncLoadTest, GlobalReleaseDuringAnOpenFinishesWithNoneAndClosesTheOpenedBundle) {
    bool called = false;
    auto r = Loader()->LoadAssetAsync("wlt/res/c.bundle", "c_txt", Type::Of<Object>(), [&](Ref<Object> o) { called = !o; });
    Loader()->Release(true);
    EXPECT_TRUE(capture->Has("[加载] 卸载资源:wlt/res/c.bundle  m_AssetBundle is null"));
    ASSERT_TRUE(StepUntil([&] { return called; }));
    EXPECT_TRUE(Loader()->LoadedAssetBundles().empty());
    EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());
    // The file can be opened again at once.
    EXPECT_TRUE(Loader()->LoadAssetBundle("wlt/res/c.bundle"));
}

TEST_F(AsyncLoadTest, FailureInsideALoadFinishesTheResultOnce) {
    throwOn.insert("wlt/res/d.bundle");
    int calls = 0;
    auto r = Loader()->LoadAssetAsync("wlt/res/b.bundle", "b_txt", Type::Of<Object>(), [&](Ref<Object> o) {
        EXPECT_FALSE(o);
        ++calls;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(r->finish);

    throwOn.clear();
    int thrown = 0;
    auto r2 = Loader()->LoadAssetAsync("wlt/res/c.bundle", "c_txt", Type::Of<Object>(), [&](Ref<Object>) {
        ++thrown;
        throw std::runtime_error("script callback failed");
    });
    ASSERT_TRUE(StepUntil([&] { return r2->finish; }));
    engine::Player::Current().StepFrames(2, 1.0 / 60);
    EXPECT_EQ(thrown, 1);
}

TEST_F(AsyncLoadTest, ShaderWarmUpWarmsTheCollectionsAndKeepsOneCount) {
    engine::ShaderVariantCollection::ResetWarmUpCounts();
    Loader()->ShaderWarmUpTask("wlt/res/a.bundle").Forget();
    ASSERT_TRUE(StepUntil([] { return engine::ShaderVariantCollection::TotalWarmUps() == 1; })) << Dump();
    EXPECT_EQ(engine::ShaderVariantCollection::TotalWarmedVariants(), 3);
    EXPECT_EQ(Count("wlt/res/a.bundle"), 1);
    EXPECT_EQ(Loader()->GetAssetBundleLoader("wlt/res/a.bundle")->AllObjs.size(), 3u);
    Loader()->ShaderWarmUpTask("wlt/res/e.bundle").Forget();  // nothing to warm
    ASSERT_TRUE(StepUntil([&] {
        auto* e = Loader()->GetAssetBundleLoader("wlt/res/e.bundle");
        return e && e->Done && !e->AllObjs.empty();
    }));
    EXPECT_EQ(Count("wlt/res/e.bundle"), 1);
    EXPECT_EQ(engine::ShaderVariantCollection::TotalWarmUps(), 1);
}

TEST_F(AsyncLoadTest, RoutineRoadLoadsThroughResLoadEventAndUnlistedFilesGiveNone) {
    auto host = engine::GameObject::Create("loader");
    auto event = host->AddComponent<ResLoadEvent>();
    EXPECT_EQ(ResLoadEvent::Single(), event);
    auto result = std::make_shared<AsyncResult<Object>>("a_txt", nullptr);
    event->LoadAssetBundleAsync("wlt/res/a.bundle", "a_txt", Type::Of<TextAsset>(), result);
    ASSERT_TRUE(StepUntil([&] { return result->finish; })) << [&] {
        std::string all;
        for (auto& [l, t] : capture->lines) all += t + "\n";
        return all;
    }();
    ASSERT_TRUE(result->asset.As<TextAsset>());
    for (const auto& b : kTree) EXPECT_EQ(Count(b), 1) << b;

    missing.insert("wlt/res/e.bundle");
    auto none = std::make_shared<AsyncResult<Object>>("e_txt", nullptr);
    engine::StartRoutine(Loader()->LoadAssetWorkerAsync("wlt/res/e.bundle", "e_txt", Type::Of<Object>(), none));
    ASSERT_TRUE(StepUntil([&] { return none->finish; }));
    EXPECT_FALSE(none->asset);
    auto again = std::make_shared<AsyncResult<Object>>("e_txt", nullptr);
    engine::StartRoutine(Loader()->LoadAssetWorkerAsync("wlt/res/e.bundle", "e_txt", Type::Of<Object>(), again));
    EXPECT_TRUE(again->finish);  // no open to wait for
}

}  // namespace
}  // namespace angler::test
