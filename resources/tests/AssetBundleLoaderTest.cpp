// Tests of AssetBundleLoader over real bundle files written by the resource writers: counted
// synchronous opens with two levels of dependencies, unloading, InGame, the keep list, locations
// (single files, pack files, bad pack numbers and offsets), load types, cycles, rollback of failed
// opens, the instance-of test, and the worker driver.
#include "resources/AssetBundleLoader.h"

#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/TextAsset.h"
#include "engine/core/tests/EngineTestSupport.h"
#include "resources/tests/ResourcesTestSupport.h"
#include "testing/Files.h"

namespace angler::test {
namespace {

using engine::TextAsset;
using engine::Type;

class AssetBundleLoaderTest : public ResourcesTest {
protected:
    void SetUp() override {
        ResourcesTest::SetUp();
        WriteTree();
        Loader()->Init(depends);
    }
};

TEST_F(AssetBundleLoaderTest, TwoSyncOpensCountTheWholeTreeAndUnloadsWalkItBack) {
    ASSERT_TRUE(Loader()->LoadAssetBundle("wlt/res/a.bundle"));
    ASSERT_TRUE(Loader()->LoadAssetBundle("wlt/res/a.bundle"));
    for (auto b : {"wlt/res/a.bundle", "wlt/res/b.bundle", "wlt/res/c.bundle", "wlt/res/d.bundle"}) EXPECT_EQ(Count(b), 2) << b;
    Loader()->UnloadAssetBundle("wlt/res/a.bundle", true);
    for (auto b : {"wlt/res/a.bundle", "wlt/res/b.bundle", "wlt/res/c.bundle", "wlt/res/d.bundle"}) EXPECT_EQ(Count(b), 1) << b;
    Loader()->UnloadAssetBundle("wlt/res/a.bundle", true);
    EXPECT_TRUE(Loader()->LoadedAssetBundles().empty());
    EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(AssetBundleLoaderTest, SharedDependencyUnknownUnloadAndInGame) {
    Loader()->LoadAssetBundle("wlt/res/b.bundle");
    Loader()->LoadAssetBundle("wlt/res/e.bundle");  // also depends on d
    EXPECT_EQ(Count("wlt/res/d.bundle"), 2);
    Loader()->UnloadAssetBundle("wlt/res/b.bundle", true);
    EXPECT_EQ(Count("wlt/res/d.bundle"), 1);

    Loader()->UnloadAssetBundle("wlt/res/b.bundle", true);  // no entry: nothing, d keeps its count
    EXPECT_EQ(Count("wlt/res/d.bundle"), 1);

    AssetBundleLoader::SetInGame(true);
    for (int i = 0; i < 5; ++i) Loader()->UnloadAssetBundle("wlt/res/e.bundle", true);
    EXPECT_EQ(Count("wlt/res/e.bundle"), 1);
    AssetBundleLoader::SetInGame(false);
    Loader()->UnloadAssetBundle("wlt/res/e.bundle", true);
    EXPECT_TRUE(Loader()->LoadedAssetBundles().empty());
}

TEST_F(AssetBundleLoaderTest, GlobalReleaseKeepsTheKeepListAndUnloadKeepInMemoryClosesIt) {
    Loader()->LoadAssetBundle("wlt/res/pipeline.bundle");
    Loader()->LoadAssetBundle("wlt/res/shaders.bundle");
    Loader()->LoadAssetBundle("wlt/res/shaders.bundle");
    Loader()->LoadAssetBundle("wlt/res/a.bundle");
    Loader()->LoadAssetBundle("wlt/res/Caps.bundle");
    Loader()->AddKeepInMemory("wlt/res/Caps.bundle");
    Loader()->AddKeepInMemory("wlt/res/Caps.bundle");
    EXPECT_EQ(Loader()->KeepInMemory().size(), 3u);
    Loader()->Release(true);
    EXPECT_EQ(Loader()->LoadedAssetBundles().size(), 3u);
    EXPECT_EQ(Count("wlt/res/shaders.bundle"), 2);
    EXPECT_EQ(Count("wlt/res/a.bundle"), -1000);

    // A kept bundle whose count falls to 0 closes like any other.
    Loader()->UnloadAssetBundle("wlt/res/pipeline.bundle", true);
    EXPECT_EQ(Count("wlt/res/pipeline.bundle"), -1000);

    Loader()->UnloadKeepInMemory();
    EXPECT_TRUE(Loader()->LoadedAssetBundles().empty());
    EXPECT_EQ(Loader()->KeepInMemory().size(), 3u);
}

TEST_F(AssetBundleLoaderTest, LocationsSingleFilesPackFilesAndLoadTypes) {
    EXPECT_EQ(Loader()->GetABRedirectInfo("wlt/res/packed.bundle").offset, 8u);  // no pack map yet
    // Bundle mode can be off only in the editor; there V2 loads no pack map.
    const auto platform = engine::Application::platform();
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsEditor);
    ResourceLoaderConfig::SetEnabledABMode(false);
    SetVersionFileFormat(VersionFileType::V2);
    Loader()->Init(depends);
    EXPECT_FALSE(Loader()->AssetBundlePackMap);
    engine::Application::SetPlatform(platform);
    ResourceLoaderConfig::SetEnabledABMode(true);
    SetVersionFileFormat(VersionFileType::V2);
    Loader()->Init(depends);
    ASSERT_TRUE(Loader()->AssetBundlePackMap);
    auto packed = Loader()->GetABRedirectInfo("wlt/res/packed2.bundle");
    EXPECT_EQ(packed.path, "wlt/res/pak/pack_0.pak");
    EXPECT_GT(packed.offset, 8u);
    EXPECT_EQ(Loader()->GetABRedirectInfo("wlt/res/a.bundle").path, "wlt/res/a.bundle");
    EXPECT_EQ(Loader()->GetABRedirectInfo("wlt/res/a.bundle").offset, 8u);

    auto text = Loader()->LoadAsset<TextAsset>("wlt/res/packed2.bundle", "packed2_txt");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "beta");
    EXPECT_EQ(asked["wlt/res/pak/pack_0.pak"], 1);

    // A second Init in another format keeps the pack map.
    SetVersionFileFormat(VersionFileType::V1);
    auto map = Loader()->AssetBundlePackMap;
    Loader()->Init(depends);
    EXPECT_EQ(Loader()->AssetBundlePackMap, map);

    // Load type 1 reads from the persistent copy, where nothing was written.
    persistent.insert("wlt/res/c.bundle");
    EXPECT_FALSE(Loader()->LoadAssetBundle("wlt/res/c.bundle"));
    missing.insert("wlt/res/b.bundle");
    EXPECT_FALSE(Loader()->LoadAssetBundle("wlt/res/b.bundle"));
    EXPECT_EQ(capture->CountExact("[加载] 异常: 找不到AbName wlt/res/b.bundle"), 2u);  // warning + error
}

TEST_F(AssetBundleLoaderTest, PackNumberOutOfRangeAndOffsetPastTheEndGiveNone) {
    auto map = std::make_shared<angler::AssetBundlePackMap>();
    int32_t pack = map->AddPack("pack_0.pak");
    map->AddEntry("wlt/res/packed.bundle", pack, 1 << 30);
    map->PackAbInfosDic()["wlt/res/packed2.bundle"] = PackAbInfo{7, 8};
    Loader()->AssetBundlePackMap = map;
    EXPECT_FALSE(Loader()->LoadAssetBundle("wlt/res/packed2.bundle"));
    EXPECT_TRUE(capture->Has("[AbPackMap.GetAbPackName] packNo 7 out of range!!!"));
    engine::test::LogCatcher engineLog;
    EXPECT_FALSE(Loader()->LoadAssetBundle("wlt/res/packed.bundle"));
    EXPECT_TRUE(engineLog.Contains("past the end"));
    // The failed opens gave back what they counted on d.
    EXPECT_TRUE(Loader()->LoadedAssetBundles().empty());
}

TEST_F(AssetBundleLoaderTest, FailedOpenRollsBackItsDependencyCounts) {
    Loader()->LoadAssetBundle("wlt/res/d.bundle");
    missing.insert("wlt/res/a.bundle");
    EXPECT_FALSE(Loader()->LoadAssetBundle("wlt/res/a.bundle"));
    EXPECT_EQ(Count("wlt/res/d.bundle"), 1);
    EXPECT_EQ(Count("wlt/res/b.bundle"), -1000);
    EXPECT_EQ(Count("wlt/res/c.bundle"), -1000);
    EXPECT_EQ(Loader()->LoadedAssetBundles().size(), 1u);
}

TEST_F(AssetBundleLoaderTest, DependencyCycleIsRefusedNotRecursed) {
    auto cyclic = std::make_shared<AssetBundleDependence>();
    cyclic->AddDepends("wlt/res/a.bundle", {"wlt/res/b.bundle"});
    cyclic->AddDepends("wlt/res/b.bundle", {"wlt/res/c.bundle"});
    cyclic->AddDepends("wlt/res/c.bundle", {"wlt/res/b.bundle"});
    Loader()->Init(cyclic);
    EXPECT_FALSE(Loader()->LoadAssetBundle("wlt/res/a.bundle"));
    EXPECT_TRUE(capture->Has("循环依赖 wlt/res/a.bundle"));
    bool called = false;
    auto r = Loader()->LoadAssetAsync("wlt/res/a.bundle", "a_txt", Type::Of<TextAsset>(),
                                      [&](engine::Ref<engine::Object> o) { called = !o; });
    EXPECT_TRUE(called);
    EXPECT_TRUE(Loader()->LoadedAssetBundles().empty());
    EXPECT_EQ(Loader()->GetProgress("wlt/res/a.bundle"), 0);
}

// The updater stage's table is emptied and refilled in place (ResourceLoader_Lite::Clear): the
// loader's cycle answers must follow the rows, not the table's address.
TEST_F(AssetBundleLoaderTest, CycleAnswersFollowATableRefilledInPlace) {
    auto table = std::make_shared<AssetBundleDependence>();
    table->AddDepends("wlt/res/b.bundle", {"wlt/res/d.bundle"});
    table->AddDepends("wlt/res/d.bundle", {"wlt/res/b.bundle"});
    Loader()->Init(table);
    EXPECT_FALSE(Loader()->LoadAssetBundle("wlt/res/b.bundle"));  // a cycle: refused

    *table = AssetBundleDependence{};  // emptied in place, then refilled without the cycle
    table->AddDepends("wlt/res/b.bundle", {"wlt/res/d.bundle"});
    ASSERT_TRUE(Loader()->LoadAssetBundle("wlt/res/b.bundle"));
    EXPECT_EQ(Count("wlt/res/b.bundle"), 1);
    EXPECT_EQ(Count("wlt/res/d.bundle"), 1);

    // Refilled in place with a cycle while b and d are open: the unload refuses to walk it, and a
    // new open is refused, neither recursing without end.
    *table = AssetBundleDependence{};
    table->AddDepends("wlt/res/b.bundle", {"wlt/res/d.bundle"});
    table->AddDepends("wlt/res/d.bundle", {"wlt/res/b.bundle"});
    capture->lines.clear();
    Loader()->UnloadAssetBundle("wlt/res/b.bundle", true);
    EXPECT_TRUE(capture->Has("循环依赖 wlt/res/b.bundle"));
    EXPECT_EQ(Count("wlt/res/b.bundle"), 1);  // left as it was
    EXPECT_EQ(Count("wlt/res/d.bundle"), 1);
    EXPECT_FALSE(Loader()->LoadAssetBundle("wlt/res/d.bundle"));
    EXPECT_EQ(Count("wlt/res/d.bundle"), 1);
}

TEST_F(AssetBundleLoaderTest, GetUsesAnInstanceOfTestAndReportsMissingAssets) {
    auto* entry = Loader()->LoadAssetBundle("wlt/res/a.bundle");
    ASSERT_TRUE(entry);
    auto text = entry->Get("a_txt", Type::Of<TextAsset>());
    ASSERT_TRUE(text);
    // A request for the common base class finds the cached derived object: no second load.
    EXPECT_EQ(entry->Get("a_txt", Type::Of<engine::Object>()), text);
    EXPECT_EQ(entry->AllObjs.size(), 1u);
    EXPECT_FALSE(entry->Get("nope", Type::Of<TextAsset>()));
    EXPECT_TRUE(capture->Has("[加载] nope---->TextAsset"));
    EXPECT_FALSE(entry->Get<TextAsset>("Panel"));  // a prefab is not a TextAsset
    entry->LoadAll();
    EXPECT_EQ(entry->AllObjs.size(), 1u);  // LoadAll after single loads keeps the list
    EXPECT_EQ(Loader()->GetLoadObject<TextAsset>("wlt/res/a.bundle", "a_txt"), text.As<TextAsset>());
    // GetLoadObject neither opens nor counts.
    EXPECT_FALSE(Loader()->GetLoadObject("wlt/res/e.bundle", "e_txt", Type::Of<TextAsset>()));
    EXPECT_EQ(Count("wlt/res/e.bundle"), -1000);
}

TEST_F(AssetBundleLoaderTest, DamagedBundleFileGivesNoneAndALogLine) {
    const std::string path = StreamingSrc() + "/wlt/res/c.bundle";
    std::vector<uint8_t> bytes = ReadBytes(path);
    bytes.resize(bytes.size() / 2);
    ResourceWriters::WriteFileAtomic(path, bytes, nullptr);
    engine::test::LogCatcher engineLog;
    EXPECT_FALSE(Loader()->LoadAssetBundle("wlt/res/c.bundle"));
    EXPECT_TRUE(engineLog.Contains("truncated"));
    EXPECT_TRUE(capture->Has("[加载] 异常: 找不到AbName wlt/res/c.bundle"));
}

TEST_F(AssetBundleLoaderTest, WorkerDriverHonoursNestedRoutinesAndOperations) {
    auto op = std::make_shared<engine::ManualOperation>();
    int innerSteps = 0, outerSteps = 0;
    auto inner = std::make_shared<StepRoutine>(std::vector<StepRoutine::Step>{
        [&](FrameRoutine::WaitOn& w) { ++innerSteps, w.operation = op; }, [&](FrameRoutine::WaitOn&) { ++innerSteps; }});
    auto outer = std::make_shared<StepRoutine>(std::vector<StepRoutine::Step>{
        [&](FrameRoutine::WaitOn& w) { ++outerSteps, w.nested = inner; }, [&](FrameRoutine::WaitOn&) { ++outerSteps; }});
    inner->MoveNext();  // inner now waits on the operation
    Loader()->StartWorker(outer);
    Loader()->Update();  // outer's first step: waits on inner
    for (int i = 0; i < 3; ++i) Loader()->Update();
    EXPECT_EQ(innerSteps, 1);
    EXPECT_EQ(outerSteps, 1);
    EXPECT_EQ(Loader()->workers.size(), 1u);
    op->Complete();
    Loader()->Update();  // inner ends and outer takes its last step in the same call
    EXPECT_EQ(innerSteps, 2);
    EXPECT_EQ(outerSteps, 2);
    EXPECT_EQ(Loader()->workers.size(), 0u);
}

TEST_F(AssetBundleLoaderTest, HandSteppedRoutineOpensOnItsSecondStep) {
    auto routine = Loader()->LoadAssetBundleAsync("wlt/res/a.bundle");
    EXPECT_TRUE(routine->MoveNext());
    EXPECT_EQ(Count("wlt/res/a.bundle"), -1000);
    EXPECT_TRUE(routine->MoveNext());
    EXPECT_EQ(Count("wlt/res/a.bundle"), 1);
    EXPECT_FALSE(routine->MoveNext());
    EXPECT_EQ(Loader()->GetProgress("wlt/res/a.bundle"), 0);
}

TEST_F(AssetBundleLoaderTest, LocAssetStreamOverAFileOrReadBytesAndNoneWhenMissing) {
    auto stream = AssetBundleLoader::getLocAssetStream(StreamingSrc() + "/wlt/res/a.bundle", "wlt/res/a.bundle");
    ASSERT_EQ(stream.index(), 1u);
    EXPECT_GT(std::get<1>(stream)->Length(), 8);
    auto none = AssetBundleLoader::getLocAssetStream(StreamingSrc() + "/wlt/res/none.bundle", "x");
    EXPECT_EQ(none.index(), 0u);
    EXPECT_EQ(capture->CountContaining("[加载] 加载失败,二次加载: ", LogMessageType::MSG_ERROR), 1u);
    EXPECT_EQ(capture->CountContaining("[加载] 加载失败: ", LogMessageType::MSG_ERROR), 1u);
}

TEST_F(AssetBundleLoaderTest, RecipeRefusesPathsOutsideTheAssetFolderAndUnknownPackMembers) {
    std::string error;
    for (const char* bad : {"bundle wlt/a.bundle\ntext t ../secret.txt\n", "bundle wlt/a.bundle\ntext t /etc/passwd\n",
                            "bundle ../escape.bundle\n", "bundle wlt/a.bundle\npack ../p.pak wlt/a.bundle\n",
                            "bundle wlt/a.bundle\npack p.pak wlt/missing.bundle\n", "text t a.txt\n",
                            "bundle wlt/a.bundle\nbundle wlt/a.bundle\n", "bundle wlt/a.bundle\nprefab P A/B\n"}) {
        EXPECT_FALSE(ResourceWriters::ParseRecipe(bad, player.persistentPath(), &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(AssetBundleLoaderTest, RecipeNamingAFolderAsAFileIsRefusedWithItsLine) {
    // A folder opens like a file and then fails on its first read: that must be a refusal, not a throw.
    std::filesystem::create_directories(player.persistentPath() + "/sub");
    for (const char* bad : {"bundle wlt/a.bundle\ntext t .\n", "bundle wlt/a.bundle\ntexture t sub wlt/t.png\n"}) {
        std::string error;
        EXPECT_FALSE(ResourceWriters::ParseRecipe(bad, player.persistentPath(), &error)) << bad;
        EXPECT_NE(error.find("recipe line 2: cannot read "), std::string::npos) << error;
    }
}

TEST_F(AssetBundleLoaderTest, RecipeLineThatIsNotUtf8IsRefused) {
    // Written out, "\x9d" would become U+FFFD and the two bundles one name in the dependence table.
    std::string error;
    EXPECT_FALSE(ResourceWriters::ParseRecipe("bundle wlt/\x9d.bundle wlt/c.bundle\n"
                                              "bundle wlt/\xef\xbf\xbd.bundle wlt/c.bundle\n",
                                              player.persistentPath(), &error));
    EXPECT_EQ(error, "recipe line 1: not UTF-8 text");
    // The same text in UTF-8 is taken, and its tables read back.
    auto recipe = ResourceWriters::ParseRecipe("bundle wlt/\xc3\xa9.bundle wlt/c.bundle\n"
                                               "bundle wlt/\xef\xbf\xbd.bundle wlt/c.bundle\n",
                                               player.persistentPath(), &error);
    ASSERT_TRUE(recipe) << error;
    auto depends = ResourceWriters::ReadDependenceFile(ResourceWriters::DependenceFile(recipe->depends));
    ASSERT_TRUE(depends);
    EXPECT_EQ(depends->RowOrder().size(), 2u);
}

}  // namespace
}  // namespace angler::test
