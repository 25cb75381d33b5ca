// Tests of the asset loaders and their load counters: shared counters across path case, unloads
// and releases per count, missing paths, unloads before an async load finishes, the light
// loaders' instance-of test and bundle names, and the unload of an uncounted bundle name.
#include "resources/AssetLoader.h"

#include "engine/asset/Prefab.h"
#include "engine/net/Texture2D.h"
#include "engine/core/TextAsset.h"
#include "resources/tests/ResourcesTestSupport.h"

namespace angler::test {
namespace {

using engine::Object;
using engine::Ref;
using engine::TextAsset;
using engine::Type;

class AssetLoaderTest : public ResourcesTest {
protected:
    void SetUp() override {
        ResourcesTest::SetUp();
        auto recipe = WriteTree(std::string(kStandardRecipe) + R"(
bundle wlt/res/ui/icon.bundle
text icon a.txt wlt/res/UI/Icon.png
)");
        Loader()->Init(depends);
        loader.InitData(std::make_shared<AssetBundleMap>(recipe.assetMap), depends);
    }
    AssetLoader_Runtime loader;
};

TEST_F(AssetLoaderTest, PathsDifferingInCaseShareOneCounterAndUnloadReleasesOnce) {
    EXPECT_TRUE(loader.LoadAsset<TextAsset>("wlt/res/UI/Icon.png"));
    EXPECT_TRUE(loader.LoadAsset<TextAsset>("wlt/res/ui/icon.png"));
    ASSERT_EQ(loader.AllAssets().size(), 1u);
    EXPECT_EQ(loader.AllAssets().at("wlt/res/ui/icon.png").counter, 2);
    EXPECT_EQ(Count("wlt/res/ui/icon.bundle"), 2);
    loader.UnloadAsset("WLT/res/ui/ICON.png");
    EXPECT_EQ(loader.AllAssets().at("wlt/res/ui/icon.png").counter, 1);
    EXPECT_EQ(Count("wlt/res/ui/icon.bundle"), 1);
    loader.UnloadAsset("wlt/res/ui/icon.png");
    EXPECT_TRUE(loader.AllAssets().empty());
    EXPECT_TRUE(Loader()->LoadedAssetBundles().empty());
}

TEST_F(AssetLoaderTest, UnloadAssetAllReleasesPerCountAndMissingPathsCountNothing) {
    for (int i = 0; i < 3; ++i) loader.LoadAsset("wlt/res/ui/A.txt", Type::Of<TextAsset>());
    EXPECT_EQ(Count("wlt/res/a.bundle"), 3);
    EXPECT_EQ(Count("wlt/res/d.bundle"), 3);
    loader.UnloadAssetAll();
    EXPECT_TRUE(loader.AllAssets().empty());
    EXPECT_TRUE(Loader()->LoadedAssetBundles().empty());

    EXPECT_FALSE(loader.LoadAsset("nope/x.png", Type::Of<Object>()));
    EXPECT_TRUE(capture->Has("AssetNameCfg.GetEntity ret null nope/x.png"));
    bool called = false;
    auto r = loader.LoadAssetAsync("nope/x.png", Type::Of<Object>(), [&](Ref<Object> o) { called = !o; });
    EXPECT_TRUE(called);
    EXPECT_EQ(r->error, "Can not find asset in AssetNameCfg:nope/x.png");
    EXPECT_TRUE(loader.AllAssets().empty());
}

TEST_F(AssetLoaderTest, AsyncLoadCallsBackAndAnUnloadBeforeItFinishesDropsTheCallback) {
    Ref<TextAsset> got;
    loader.LoadAssetAsync<TextAsset>("wlt/res/ui/A.txt", [&](Ref<TextAsset> t) { got = t; });
    ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(got); }));
    EXPECT_EQ(got->text(), "alpha");

    bool called = false;
    loader.LoadAssetAsync("wlt/res/caps.txt", Type::Of<Object>(), [&](Ref<Object>) { called = true; });
    EXPECT_EQ(loader.AllAssets().at("wlt/res/caps.txt").counter, 1);
    loader.UnloadAsset("wlt/res/caps.txt");
    EXPECT_FALSE(loader.AllAssets().count("wlt/res/caps.txt"));
    StepUntil([&] {
        auto* e = Loader()->GetAssetBundleLoader("wlt/res/Caps.bundle");
        return e && e->Done;
    });
    engine::Player::Current().StepFrames(3, 1.0 / 60);
    EXPECT_FALSE(called);
    // The in-flight entry whose count fell to 0 stays until the next release.
    EXPECT_EQ(Count("wlt/res/Caps.bundle"), 0);
    EXPECT_TRUE(capture->Has("[加载] 卸载资源: wlt/res/Caps.bundle  状态: False"));
}

TEST_F(AssetLoaderTest, UncountedBundleNameWithCapitalsIsReleasedAsGiven) {
    ASSERT_TRUE(Loader()->LoadAllAsset("wlt/res/Caps.bundle"));
    EXPECT_EQ(Count("wlt/res/Caps.bundle"), 1);
    loader.UnloadAsset("wlt/res/Caps.bundle");
    EXPECT_EQ(Count("wlt/res/Caps.bundle"), -1000);
}

TEST_F(AssetLoaderTest, LightLoaderUsesThePathsBundleAndAnInstanceOfTest) {
    AssetLoader_Runtime_Lite lite;
    EXPECT_EQ(AssetLoader_Lite::BundleNameOf("updater/res/ui/Main.png"), "updater/res/ui/main.bundle");
    EXPECT_EQ(AssetLoader_Lite::BundleNameOf("noextension"), "");
    // The engine-object base type finds the first object (a text asset of a.bundle).
    auto any = lite.LoadClassify("wlt/res/a.txt", Type::Of<Object>());
    ASSERT_TRUE(any);
    EXPECT_TRUE(any.As<TextAsset>());
    EXPECT_TRUE(lite.LoadClassify<engine::Prefab>("wlt/res/a.txt"));
    EXPECT_FALSE(lite.LoadClassify<engine::Sprite>("wlt/res/a.txt"));
    EXPECT_EQ(Count("wlt/res/a.bundle"), 3);  // one reference per call
    EXPECT_FALSE(lite.LoadClassify("noextension", Type::Of<Object>()));
    lite.UnloadAssetBundle("wlt/res/a.bundle");
    EXPECT_EQ(Count("wlt/res/a.bundle"), 2);

    AssetLoader_Editor editor;
    EXPECT_FALSE(editor.LoadClassify(AssetEntity{}, Type::Of<Object>()));
    EXPECT_FALSE(editor.LoadAsyncClassify(AssetEntity{}, Type::Of<Object>(), nullptr, false));
    std::string name = "x";
    EXPECT_FALSE(editor.LoadLua(name));
    GetLuaModuleReaders().plainLoad = [](std::string&) { return std::optional<std::vector<uint8_t>>(std::vector<uint8_t>{1}); };
    EXPECT_TRUE(editor.LoadLua(name));
    GetLuaModuleReaders() = {};
}

}  // namespace
}  // namespace angler::test
