// Tests of the two resource facades: set-up from the game folder's catalogues, the Lua table
// "Loader", synchronous and asynchronous loads and clones through the facade, whole-bundle loads,
// the module loader and IsLuaFileExist, the updater facade's Clear (the table emptied in place for
// the bundle loader too) and the tear-downs, twice over.
#include "resources/ResourceLoader.h"

#include "engine/core/TextAsset.h"
#include "foundation/crypto/Envelope.h"
#include "resources/ResourceLoaderLuaModules.h"
#include "resources/ResourceLoader_Lite.h"
#include "resources/tests/ResourcesTestSupport.h"
#include "shell/LauncherServices.h"
#include "shell/script/LuaCache.h"
#include "shell/script/LuaEnvUtil.h"

namespace angler::test {
namespace {

using engine::Object;
using engine::Ref;
using engine::TextAsset;
using engine::Type;

class ResourceLoaderTest : public ResourcesTest {
protected:
    void SetUp() override {
        ResourcesTest::SetUp();
        engine::Application::SetPlaying(true);
        InstallResourceLauncherServices();
        recipe = WriteTree();
        LuaCache::Clear();
    }
    void TearDown() override {
        ResourceLoader_Lite::Destory();
        ResourceLoader::Destory();
        LuaEnvUtil::Clear();
        LuaCache::Clear();
        ResourcesTest::TearDown();
    }
    ResourceRecipe recipe;
};

TEST_F(ResourceLoaderTest, InitReadsBothCataloguesAndDestoryLeavesNothing) {
    ResourceLoader::Init();
    ASSERT_TRUE(ResourceLoader::GetAssetLoader());
    ASSERT_TRUE(ResourceLoader::GetAssetBundleMap());
    ASSERT_TRUE(ResourceLoader::GetAssetBundleDep());
    EXPECT_TRUE(ResourceLoader::GetAssetBundleMap()->GetEntity("wlt/res/ui/a.txt"));
    EXPECT_TRUE(capture->Has("AssetBundleMap:" + StreamingSrc() + "/wlt/assetbundle_map.bytes"));
    EXPECT_TRUE(capture->Has("AssetBundleDependence:" + StreamingSrc() + "/wlt/assetbundle_depend.bytes"));
    EXPECT_EQ(Loader()->ResDepend, ResourceLoader::GetAssetBundleDep());
    // Each read is a new object.
    EXPECT_NE(ResourceLoader::GetAssetBundleDependenceInfo(), ResourceLoader::GetAssetBundleDep());
    EXPECT_FALSE(ResourceLoader::GenerateAssetBundleMapInfo());
    EXPECT_FALSE(ResourceLoader::GenerateAssetBundleDependenceInfo());

    auto map = ResourceLoader::GetAssetBundleMap();
    auto dep = ResourceLoader::GetAssetBundleDep();
    EXPECT_TRUE(ResourceLoader::LoadObj<TextAsset>("wlt/res/ui/A.txt"));
    EXPECT_EQ(Count("wlt/res/a.bundle"), 1);
    ResourceLoader::Destory();
    EXPECT_FALSE(ResourceLoader::GetAssetLoader());
    EXPECT_TRUE(Loader()->LoadedAssetBundles().empty());
    EXPECT_TRUE(map->AssetNameDict().empty());  // emptied in place
    EXPECT_EQ(dep->size(), 0u);
    ResourceLoader::Destory();  // harmless
    EXPECT_FALSE(ResourceLoader::LoadObj<TextAsset>("wlt/res/ui/A.txt"));
}

TEST_F(ResourceLoaderTest, UnlistedOrDamagedCataloguesLeaveTheirFieldNone) {
    missing.insert("wlt/assetbundle_map.bytes");
    std::ofstream(StreamingSrc() + "/wlt/assetbundle_depend.bytes", std::ios::binary | std::ios::trunc) << "garbage";
    ResourceLoader::Init();
    EXPECT_TRUE(capture->Has("AssetBundleMap File wlt/assetbundle_map.bytes not exists!!!"));
    EXPECT_FALSE(ResourceLoader::GetAssetBundleMap());
    EXPECT_FALSE(ResourceLoader::GetAssetBundleDep());
    ASSERT_TRUE(ResourceLoader::GetAssetLoader());
    EXPECT_FALSE(ResourceLoader::LoadObj("wlt/res/ui/A.txt"));
    bool called = false;
    ResourceLoader::LoadObjAsync("wlt/res/ui/A.txt", [&](Ref<Object> o) { called = !o; });
    EXPECT_TRUE(called);  // no entry: none, before the call returns
}

TEST_F(ResourceLoaderTest, LoaderTableIsPublishedAndDroppedWithTheFacade) {
    LuaEnvUtil::Reset("", nullptr);
    ResourceLoader::Init();
    ResourceLoader::InitLuaTable();
    LuaEnvUtil::DoString("Loader.Preload = { { path = 'wlt/res/ui/a.txt', type = 'TextAsset' } }", "t");
    auto t = ResourceLoader::LoaderTable();
    ASSERT_TRUE(t.IsValid());
    EXPECT_EQ(LuaEnvUtil::Global().Get<engine::lua::LuaTable>("Loader").Get<engine::lua::LuaTable>("Preload").Length(), 1);
    auto preloaded = LuaEnvUtil::LuaEnv()->NewTable();
    t.RawSet("PreloadedAssets", preloaded);
    ResourceLoader::SetPreloadedAssets(preloaded);
    ResourceLoader::Destory();
    EXPECT_FALSE(ResourceLoader::LoaderTable().IsValid());
    EXPECT_FALSE(ResourceLoader::PreloadedAssets().IsValid());
    LuaEnvUtil::DoString("assert(Loader == nil)", "t");
    EXPECT_EQ(t.RawGet<engine::lua::LuaRef>("PreloadedAssets").Type(), LUA_TNIL);
}

TEST_F(ResourceLoaderTest, AsyncLoadsCallBackOnceLaterOrAtOnceAndClonesSceneObjects) {
    ResourceLoader::Init();
    int calls = 0;
    Ref<Object> got;
    ResourceLoader::LoadObjAsync("wlt/res/ui/A.txt", Type::Of<TextAsset>(), [&](Ref<Object> o) {
        ++calls;
        got = o;
    });
    EXPECT_EQ(calls, 0);  // a later frame
    ASSERT_TRUE(StepUntil([&] { return calls > 0; }));
    ASSERT_TRUE(got.As<TextAsset>());
    EXPECT_EQ(got.As<TextAsset>()->text(), "alpha");
    // Loaded already: before the call returns.
    int again = 0;
    ResourceLoader::LoadObjAsync("wlt/res/ui/a.txt", [&](Ref<Object> o) { again += o ? 1 : 100; });
    EXPECT_EQ(again, 1);
    EXPECT_EQ(ResourceLoader::GetAssetLoader()->AllAssets().at("wlt/res/ui/a.txt").counter, 2);

    Ref<Object> clone;
    ResourceLoader::InstantiateObjAsync("wlt/res/ui/panel.prefab", [&](Ref<Object> o) { clone = o; });
    ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(clone); }));
    auto go = clone.As<engine::GameObject>();
    ASSERT_TRUE(go);
    EXPECT_NE(go->name().find("(Clone)"), std::string::npos);
    // A path the catalogue lacks: none at once, nothing cloned.
    bool none = false;
    ResourceLoader::InstantiateObjAsync("wlt/res/nope.prefab", [&](Ref<Object> o) { none = !o; });
    EXPECT_TRUE(none);
    StepUntil([] { return false; }, 5);
    EXPECT_EQ(calls, 1);
}

TEST_F(ResourceLoaderTest, UnloadBeforeTheLoadEndsDropsTheCallbackAndNoLoaderNeverCallsBack) {
    ResourceLoader::Init();
    int calls = 0;
    ResourceLoader::LoadObjAsync("wlt/res/caps.txt", [&](Ref<Object>) { ++calls; });
    ResourceLoader::UnloadObj("wlt/res/caps.txt");
    StepUntil([] { return engine::AssetBundle::OpeningCount() == 0; });
    StepUntil([] { return false; }, 10);
    EXPECT_EQ(calls, 0);
    ResourceLoader::Destory();
    ResourceLoader::LoadObjAsync("wlt/res/caps.txt", [&](Ref<Object>) { ++calls; });
    ResourceLoader::InstantiateObjAsync("wlt/res/nope.prefab", [&](Ref<Object>) { ++calls; });
    StepUntil([] { return false; }, 5);
    EXPECT_EQ(calls, 0);
}

TEST_F(ResourceLoaderTest, AFailingCallbackRunsOnceAndLeavesTheLoaderWorking) {
    ResourceLoader::Init();
    int calls = 0;
    ResourceLoader::LoadObjAsync("wlt/res/caps.txt", [&](Ref<Object>) {
        ++calls;
        throw std::runtime_error("callback failed");
    });
    ASSERT_TRUE(StepUntil([&] { return calls > 0; }));
    StepUntil([] { return false; }, 5);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(capture->Has("callback failed"));
    bool again = false;
    ResourceLoader::LoadObjAsync("wlt/res/caps.txt", [&](Ref<Object> o) { again = static_cast<bool>(o); });
    EXPECT_TRUE(again);
}

TEST_F(ResourceLoaderTest, WholeBundleLoadsFilterByTypeAndTakeOneReference) {
    ResourceLoader::Init();
    auto all = ResourceLoader::LoadAllAssets("wlt/res/a.bundle", Type::Of<Object>());
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 3u);  // text, prefab, variants
    auto texts = ResourceLoader::LoadAllAssets("wlt/res/a.bundle", Type::Of<TextAsset>());
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->size(), 1u);
    EXPECT_EQ(Count("wlt/res/a.bundle"), 2);
    ResourceLoader::UnloadObj("wlt/res/a.bundle");
    ResourceLoader::UnloadObj("wlt/res/a.bundle");
    EXPECT_EQ(Count("wlt/res/a.bundle"), -1000);
    auto none = ResourceLoader::LoadAllAssets("wlt/res/absent.bundle", Type::Of<Object>());
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    EXPECT_TRUE(capture->Has("[加载] 加载的资源不存在 AbPath:wlt/res/absent.bundle"));
    EXPECT_FALSE(ResourceLoader::LoadAllAssetsInternal("", &Type::Of<Object>()));
    EXPECT_FALSE(ResourceLoader::LoadAllAssetsInternal("wlt/res/ui/a.txt", nullptr));
    auto viaPath = ResourceLoader::LoadAllAssetsInternal("wlt/res/ui/a.txt", &Type::Of<TextAsset>());
    ASSERT_TRUE(viaPath);
    EXPECT_EQ(viaPath->size(), 1u);
    // GetLoadedAb opens nothing.
    EXPECT_FALSE(ResourceLoader::GetLoadedAb("wlt/res/caps.txt", Type::Of<TextAsset>()));
    EXPECT_FALSE(Loader()->GetAssetBundleLoader("wlt/res/Caps.bundle"));
    EXPECT_TRUE(ResourceLoader::GetLoadedAb("wlt/res/ui/a.txt", Type::Of<TextAsset>()));
}

TEST_F(ResourceLoaderTest, ModuleLoadersAnswerOnlyWhileSetUp) {
    const std::string file = StreamingSrc() + "/vmx/main.luac.bytes";
    std::filesystem::create_directories(StreamingSrc() + "/vmx");
    auto sealed = Envelope::Seal(std::vector<uint8_t>{'o', 'k'}, "main");
    ResourceWriters::WriteFileAtomic(file, sealed, nullptr);
    std::string name = "vmx.main";
    EXPECT_FALSE(ResourceLoader::LoadLua(name));
    EXPECT_FALSE(ResourceLoader::IsLuaFileExist(name));
    EXPECT_FALSE(ResourceLoader_Lite::LoadLua(name));
    ResourceLoader_Lite::Init();
    ASSERT_TRUE(ResourceLoader_Lite::LoadLua(name));
    ResourceLoader::Init();
    auto bytes = ResourceLoader::LoadLua(name);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "ok");
    EXPECT_FALSE(ResourceLoader::IsLuaFileExist(name));  // only in the package copy
    ResourceWriters::WriteFileAtomic(ResourceLoaderConfig::LocalSrcPath() + "/vmx/main.luac.bytes", sealed, nullptr);
    EXPECT_TRUE(ResourceLoader::IsLuaFileExist(name));
    // Through the launcher's slots too.
    auto chunk = LauncherServices::Get().fullLoadLua("vmx.main");
    ASSERT_TRUE(chunk);
    EXPECT_EQ(*chunk, "ok");
}

TEST_F(ResourceLoaderTest, LiteClearEmptiesTheBundleLoadersTableUntilTheGameStageInstallsItsOwn) {
    ResourceLoader_Lite::Init();
    auto liteTable = ResourceLoader_Lite::ResDepend();
    ASSERT_TRUE(liteTable);
    ASSERT_TRUE(Loader()->GetDependencies("wlt/res/a.bundle"));
    EXPECT_TRUE(ResourceLoader_Lite::LoadObj<TextAsset>("wlt/res/b.txt"));  // b.bundle, with d
    EXPECT_EQ(Count("wlt/res/b.bundle"), 1);
    ResourceLoader_Lite::Clear();
    EXPECT_FALSE(ResourceLoader_Lite::ResDepend());
    EXPECT_TRUE(ResourceLoader_Lite::Loader());
    EXPECT_EQ(liteTable->size(), 0u);
    EXPECT_FALSE(Loader()->GetDependencies("wlt/res/a.bundle"));
    EXPECT_EQ(Count("wlt/res/b.bundle"), 1);  // stays open into the game stage
    ResourceLoader::Init();
    EXPECT_TRUE(Loader()->GetDependencies("wlt/res/a.bundle"));
    EXPECT_EQ(Count("wlt/res/b.bundle"), 1);
    ResourceLoader_Lite::Destory();
    EXPECT_FALSE(ResourceLoader_Lite::Loader());
    EXPECT_TRUE(Loader()->LoadedAssetBundles().empty());
    EXPECT_FALSE(ResourceLoader_Lite::LoadObj("wlt/res/b.txt"));
}

TEST_F(ResourceLoaderTest, ScriptsLoadThroughCsResourceLoader) {
    LuaEnvUtil::Reset("", nullptr);
    ResourceLoader::Init();
    ResourceLoader::InitLuaTable();
    LuaEnvUtil::DoString(R"(
        local t = CS.ResourceLoader.LoadObj(CS.TextAsset, 'wlt/res/ui/A.txt')
        assert(t.text == 'alpha', 'typed load')
        assert(CS.ResourceLoader.LoadObj('wlt/res/ui/A.txt').text == 'alpha', 'untyped load')
        assert(CS.ResourceLoader.LoadObj('nope') == nil)
        got = nil
        CS.ResourceLoader.LoadObjAsync('wlt/res/caps.txt', CS.TextAsset, function(o) got = o.text end)
        CS.ResourceLoader.InGame = true
        assert(CS.ResourceLoader.InGame)
        CS.ResourceLoader.InGame = false
        assert(CS.ResourceLoader.HasAssetLoader and CS.ResourceLoader.HasAssetBundleMap)
        assert(type(Loader) == 'table')
        assert(CS.ResourceLoader.GenerateAssetBundleMapInfo() == nil)
        local list = CS.ResourceLoader.LoadAllAssets('wlt/res/a.bundle', CS.TextAsset)
        assert(#list == 1)
    )",
                         "t");
    ASSERT_TRUE(StepUntil([] { return !LuaEnvUtil::Get<std::string>("got").empty(); }));
    EXPECT_EQ(LuaEnvUtil::Get<std::string>("got"), "alpha");
    EXPECT_THROW(LuaEnvUtil::DoString("CS.ResourceLoader.LoadObj(CS.ResourceLoader, 'x')", "t"), engine::lua::LuaError);
}

TEST_F(ResourceLoaderTest, PackageLoadTypesAnswerFromThePackageAndStayInsideIt) {
    InstallPackageLoadTypes();
    EXPECT_EQ(ResourceLoadType::Get("wlt/assetbundle_map.bytes"), 0);
    EXPECT_EQ(ResourceLoadType::Get("wlt/absent.bytes"), -1);
    EXPECT_EQ(ResourceLoadType::Get("wlt"), -1);  // a folder is no resource file
    ResourceWriters::WriteFileAtomic(player.persistentPath() + "/outside.bytes", {1}, nullptr);
    EXPECT_EQ(ResourceLoadType::Get("../../persistent/outside.bytes"), -1);
}

}  // namespace
}  // namespace angler::test
