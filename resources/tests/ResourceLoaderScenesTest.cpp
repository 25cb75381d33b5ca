// Tests of scene switching through ResourceLoader: the progress sequence of a normal switch with a
// preload list and the preload results, a preload entry the catalogue lacks, the empty scene marked
// and unloaded, the switch without the loading scene from the launcher's scene, the second switch's
// release of the first one's preloads, a loading script that raises, one that never calls back (and
// the switch refused meanwhile), and a module name with a quote that reaches require unchanged.
#include "engine/asset/Resources.h"
#include "engine/core/SceneManager.h"
#include "resources/ResourceLoader.h"
#include "resources/tests/ResourcesTestSupport.h"
#include "shell/config/MemoryCache.h"
#include "shell/script/LuaEnvUtil.h"

namespace angler::test {
namespace {

using engine::SceneManager;

const char* kSceneRecipe = R"(
game wlt
bundle wlt/res/p1.bundle
text p1 a.txt wlt/res/pre/p1.txt
bundle wlt/res/p2.bundle
text p2 b.txt wlt/res/pre/p2.txt
bundle wlt/res/p3.bundle
text p3 c.txt wlt/res/pre/p3.txt
bundle wlt/res/p4.bundle wlt/res/p1.bundle
text p4 d.txt wlt/res/pre/p4.txt
bundle wlt/res/scene_main.bundle
scene Main MainRoot MainRoot/Child PATH=wlt/res/scenes/main.unity
)";
const std::string kScene = "wlt/res/scenes/main.unity";

// The loading script: records every reported value in the global table `progress`.
const char* kLoadingScript = R"(
progress = {}
function main()
    CS.ResourceLoader.LoadSceneAsyncFromLoading(function(p) progress[#progress + 1] = p end)
end
)";

struct Host : engine::Component {};

class ResourceLoaderScenesTest : public ResourcesTest {
protected:
    void SetUp() override {
        ResourcesTest::SetUp();
        engine::Application::SetPlaying(true);
        InstallResourceLauncherServices();
        WriteTree(kSceneRecipe);
        auto canvasScene = [](engine::Scene) { engine::GameObject::Create("UICanvas"); };
        SceneManager::RegisterScene("InternalRes/Empty", canvasScene);
        SceneManager::RegisterScene("InternalRes/Launcher", canvasScene);
        ASSERT_TRUE(SceneManager::LoadScene("InternalRes/Launcher"));
        // The main component outlives scene loads, as the launcher's object does.
        auto host = engine::GameObject::Create("Host");
        SceneManager::DontDestroyOnLoad(host);
        EnvHelper::SetMainBehaviour(host->AddComponent<Host>());
        modules["loading.main"] = kLoadingScript;
        LuaEnvUtil::Reset("", [this](const std::string& name) -> std::optional<std::string> {
            required.push_back(name);
            auto it = modules.find(name);
            if (it == modules.end()) return std::nullopt;
            return it->second;
        });
        ResourceLoader::Init();
        ResourceLoader::InitLuaTable();
        ResourceLoader::SetLoadingSceneScript("loading.main");
    }
    void TearDown() override {
        ResourceLoader::Destory();
        LuaEnvUtil::Clear();
        SceneManager::UnregisterScene("InternalRes/Empty");
        SceneManager::UnregisterScene("InternalRes/Launcher");
        ResourcesTest::TearDown();
    }
    static bool LoadingScene() { return MemoryCache::GetValue("LoadingScene", false); }
    std::vector<double> Progress() { return LuaEnvUtil::Get<std::vector<double>>("progress"); }
    static void ExpectSequence(const std::vector<double>& got, const std::vector<double>& want) {
        ASSERT_EQ(got.size(), want.size()) << ::testing::PrintToString(got);
        for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << "report " << i;
    }
    bool Switch(int* callbacks) {
        ResourceLoader::LoadSceneAsync(kScene, [callbacks] { ++*callbacks; });
        return StepUntil([&] { return *callbacks > 0; }, 200);
    }

    std::map<std::string, std::string> modules;
    std::vector<std::string> required;
};

TEST_F(ResourceLoaderScenesTest, ANormalSwitchReportsThePreloadListThenTheSceneAndFillsPreloadedAssets) {
    LuaEnvUtil::DoString(R"(
        Loader.Preload = {
            { path = 'wlt/res/pre/p1.txt', type = CS.TextAsset }, { path = 'wlt/res/pre/p2.txt', type = 'TextAsset' },
            { path = 'wlt/res/pre/p3.txt', type = CS.TextAsset }, { path = 'wlt/res/pre/p4.txt', type = CS.TextAsset } }
    )",
                         "t");
    const long long unloads = engine::Resources::UnloadUnusedAssetsCalls();
    int callbacks = 0;
    ResourceLoader::LoadSceneAsync(kScene, [&] {
        ++callbacks;
        EXPECT_FALSE(LoadingScene());  // cleared just before the callback
    });
    EXPECT_TRUE(LoadingScene());
    EXPECT_EQ(ResourceLoader::WillLoadingSceneName(), kScene);
    EXPECT_EQ(SceneManager::backgroundLoadingPriority(), engine::ThreadPriority::High);
    ASSERT_TRUE(StepUntil([&] { return callbacks > 0; }, 200));
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(SceneManager::backgroundLoadingPriority(), engine::ThreadPriority::BelowNormal);
    EXPECT_EQ(required, (std::vector<std::string>{"loading.main"}));
    EXPECT_TRUE(capture->Has("LoadSceneAsyncFromLoading"));
    // 0; each element's start; 0.8; the scene bundle's three steps; the scene load's first look; 1.
    ExpectSequence(Progress(), {0, 0, 0.2, 0.4, 0.6, 0.8, 0.8, 0.8, 0.8, 0.9, 1});

    auto preloaded = LuaEnvUtil::Global().Get<engine::lua::LuaTable>("Loader").Get<engine::lua::LuaTable>(
        "PreloadedAssets");
    ASSERT_EQ(preloaded.Length(), 4);
    for (int i = 1; i <= 4; ++i) {
        auto element = preloaded.RawGet<engine::lua::LuaTable>(i);
        EXPECT_EQ(element.RawGet<std::string>("path"), "wlt/res/p" + std::to_string(i) + ".bundle");
        EXPECT_TRUE(element.RawGet<engine::Ref<engine::TextAsset>>("obj"));
    }
    EXPECT_EQ(Count("wlt/res/p1.bundle"), 2);  // its own element and p4's dependency
    EXPECT_EQ(Count("wlt/res/scene_main.bundle"), 1);

    // The empty scene replaced the launcher's; its canvas is marked until the scripts unload it.
    EXPECT_TRUE(SceneManager::IsSceneLoaded("Main"));
    EXPECT_FALSE(SceneManager::IsSceneLoaded("Launcher"));
    std::vector<std::string> roots;
    for (auto& r : SceneManager::GetSceneByName("Empty").GetRootGameObjects()) roots.push_back(r->name());
    EXPECT_EQ(roots, (std::vector<std::string>{"Canvas_Empty"}));
    const long long collects = engine::GC::CollectCalls();
    ResourceLoader::UnloadLoadingScene();
    engine::Player::Current().Step(1.0 / 60.0);
    EXPECT_FALSE(SceneManager::IsSceneLoaded("Empty"));
    EXPECT_EQ(engine::GC::CollectCalls(), collects + 1);
    EXPECT_EQ(engine::Resources::UnloadUnusedAssetsCalls(), unloads + 2);  // the switch's and the unload's
}

TEST_F(ResourceLoaderScenesTest, APreloadEntryThatFailsLeavesItsIndexEmpty) {
    LuaEnvUtil::DoString(R"(
        Loader.Preload = { { path = 'wlt/res/pre/p1.txt', type = CS.TextAsset },
                           { path = 'wlt/res/pre/none.txt', type = CS.TextAsset },
                           { path = 'wlt/res/pre/p3.txt', type = CS.TextAsset },
                           { path = 'wlt/res/pre/p2.txt' },
                           { path = 'wlt/res/pre/p2.txt', type = CS.Texture2D } }
    )",
                         "t");
    int callbacks = 0;
    ASSERT_TRUE(Switch(&callbacks));
    EXPECT_TRUE(capture->Has("[load secene] can't find ab from assets:wlt/res/pre/none.txt"));
    auto preloaded = ResourceLoader::PreloadedAssets();
    EXPECT_TRUE(preloaded.RawGet<engine::lua::LuaTable>(1).RawGet<engine::Ref<engine::TextAsset>>("obj"));
    EXPECT_EQ(preloaded.RawGet<engine::lua::LuaRef>(2).Type(), LUA_TNIL);
    EXPECT_TRUE(preloaded.RawGet<engine::lua::LuaTable>(3).RawGet<engine::Ref<engine::TextAsset>>("obj"));
    EXPECT_EQ(preloaded.RawGet<engine::lua::LuaRef>(4).Type(), LUA_TNIL);  // no type: skipped
    // The bundle opens, but holds no texture of that name: the element is there with obj nil.
    EXPECT_EQ(preloaded.RawGet<engine::lua::LuaTable>(5).RawGet<std::string>("path"), "wlt/res/p2.bundle");
    EXPECT_EQ(preloaded.RawGet<engine::lua::LuaTable>(5).RawGet<engine::lua::LuaRef>("obj").Type(), LUA_TNIL);
    ExpectSequence(Progress(), {0, 0, 0.32, 0.64, 0.8, 0.8, 0.8, 0.8, 0.9, 1});
}

TEST_F(ResourceLoaderScenesTest, TheNextSwitchReleasesOneReferencePerPreloadedElement) {
    LuaEnvUtil::DoString("Loader.Preload = { { path = 'wlt/res/pre/p2.txt', type = CS.TextAsset } }", "t");
    int callbacks = 0;
    ASSERT_TRUE(Switch(&callbacks));
    ResourceLoader::AddKeepInMemory("wlt/res/p2.bundle");  // survives the global release, counts visible
    ASSERT_TRUE(Loader()->LoadAssetBundle("wlt/res/p2.bundle"));
    EXPECT_EQ(Count("wlt/res/p2.bundle"), 2);
    LuaEnvUtil::DoString("Loader.Preload = nil", "t");
    bool done = false;
    ResourceLoader::LoadSceneAsyncWithoutLoading(kScene, [&] { done = true; }, {});
    EXPECT_EQ(Count("wlt/res/p2.bundle"), 1);
    EXPECT_FALSE(ResourceLoader::PreloadedAssets().IsValid());
    EXPECT_EQ(ResourceLoader::LoaderTable().RawGet<engine::lua::LuaRef>("PreloadedAssets").Type(), LUA_TNIL);
    ASSERT_TRUE(StepUntil([&] { return done; }, 200));
    ResourceLoader::RemoveKeepInMemory("wlt/res/p2.bundle");
}

TEST_F(ResourceLoaderScenesTest, ASwitchWithoutLoadingMarksTheLauncherSceneAndLeavesLoadingSceneAlone) {
    std::vector<float> reports;
    bool done = false;
    ResourceLoader::LoadSceneAsyncWithoutLoading(kScene, [&] { done = true; }, [&](float p) { reports.push_back(p); });
    EXPECT_FALSE(LoadingScene());
    EXPECT_TRUE(ResourceLoader::LoadingSceneState());
    ASSERT_TRUE(StepUntil([&] { return done; }, 200));
    EXPECT_FALSE(LoadingScene());
    EXPECT_TRUE(required.empty());  // no loading script
    ExpectSequence(std::vector<double>(reports.begin(), reports.end()), {0, 0, 0, 0, 0.5, 1});
    EXPECT_TRUE(SceneManager::IsSceneLoaded("Launcher"));
    EXPECT_EQ(SceneManager::GetSceneByName("Launcher").GetRootGameObjects()[0]->name(), "Canvas_Launcher");

    // A scene the catalogue lacks: a warning, and the switch ends as after a load.
    done = false;
    ResourceLoader::LoadSceneAsyncWithoutLoading("wlt/res/scenes/none.unity", [&] { done = true; }, {});
    ASSERT_TRUE(StepUntil([&] { return done; }, 200));
    EXPECT_TRUE(capture->Has("can't find scene:wlt/res/scenes/none.unity..."));
}

TEST_F(ResourceLoaderScenesTest, ALoadingScriptThatRaisesEndsTheSwitchWithItsReason) {
    struct Case {
        const char* what;
        std::string script;
        std::string reason;
    };
    for (const Case& c : {Case{"raises in main", "function main() error('loading screen broke') end",
                               "loading screen broke"},
                          Case{"defines no main", "main = nil", "defines no global main"},
                          Case{"is missing", "", "loading.gone"}}) {
        SCOPED_TRACE(c.what);
        modules.erase("loading.gone");
        if (!c.script.empty()) modules["loading.gone"] = c.script;
        LuaEnvUtil::DoString("package.loaded['loading.gone'] = nil", "t");
        ResourceLoader::SetLoadingSceneScript("loading.gone");
        int callbacks = 0;
        ResourceLoader::LoadSceneAsync(kScene, [&] { ++callbacks; });
        ASSERT_TRUE(StepUntil([] { return !ResourceLoader::SceneSwitchRunning(); }, 200));
        EXPECT_EQ(callbacks, 0);
        EXPECT_FALSE(LoadingScene());
        EXPECT_FALSE(ResourceLoader::LoadingSceneState());
        EXPECT_TRUE(capture->Has("[load secene] the loading script loading.gone failed: "));
        EXPECT_TRUE(capture->Has(c.reason)) << Dump();
    }
    // The next switch is not blocked.
    ResourceLoader::SetLoadingSceneScript("loading.main");
    int callbacks = 0;
    ASSERT_TRUE(Switch(&callbacks));
    EXPECT_TRUE(SceneManager::IsSceneLoaded("Main"));
}

TEST_F(ResourceLoaderScenesTest, ASilentLoadingScriptKeepsTheSwitchWaitingAndASecondSwitchIsRefused) {
    modules["loading.silent"] = "function main() end";
    ResourceLoader::SetLoadingSceneScript("loading.silent");
    int callbacks = 0;
    ResourceLoader::LoadSceneAsync(kScene, [&] { ++callbacks; });
    engine::Player::Current().StepFrames(60, 1.0 / 60.0);
    EXPECT_EQ(callbacks, 0);
    EXPECT_TRUE(LoadingScene());
    EXPECT_TRUE(ResourceLoader::SceneSwitchRunning());

    int second = 0;
    ResourceLoader::LoadSceneAsync("wlt/res/scenes/other.unity", [&] { ++second; });
    ResourceLoader::LoadSceneAsyncWithoutLoading("wlt/res/scenes/other.unity", [&] { ++second; }, {});
    EXPECT_EQ(capture->CountContaining("the switch to " + kScene + " is still running", LogMessageType::MSG_WARNING), 2u);
    EXPECT_EQ(ResourceLoader::WillLoadingSceneName(), kScene);

    // The loading screen calls back late: the first switch ends, once.
    ResourceLoader::LoadSceneAsyncFromLoading({});
    ASSERT_TRUE(StepUntil([&] { return callbacks > 0; }, 200));
    engine::Player::Current().StepFrames(5, 1.0 / 60.0);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(second, 0);
    EXPECT_FALSE(LoadingScene());
}

TEST_F(ResourceLoaderScenesTest, AQuoteInTheScriptNameReachesRequireUnchanged) {
    const std::string name = "loading.x' ; evil = true ; local _ = '";
    modules[name] = kLoadingScript;
    ResourceLoader::SetLoadingSceneScript(name);
    int callbacks = 0;
    ASSERT_TRUE(Switch(&callbacks));
    EXPECT_EQ(required, (std::vector<std::string>{name}));
    EXPECT_FALSE(LuaEnvUtil::Get<bool>("evil"));
    EXPECT_EQ(Progress().back(), 1.0);
}

TEST_F(ResourceLoaderScenesTest, ScriptsSwitchThroughCsResourceLoader) {
    LuaEnvUtil::DoString(R"(
        done = false
        CS.ResourceLoader.LoadingSceneScript = 'loading.main'
        CS.ResourceLoader.LoadSceneAsync('wlt/res/scenes/main.unity', function() done = true end)
        assert(CS.ResourceLoader.WillLoadingSceneName == 'wlt/res/scenes/main.unity')
    )",
                         "t");
    ASSERT_TRUE(StepUntil([] { return LuaEnvUtil::Get<bool>("done"); }, 200));
    LuaEnvUtil::DoString("CS.ResourceLoader.UnloadLoadingScene() CS.ResourceLoader.ReleasePreloadedAssets()", "t");
    engine::Player::Current().Step(1.0 / 60.0);
    EXPECT_FALSE(SceneManager::IsSceneLoaded("Empty"));
    EXPECT_TRUE(SceneManager::IsSceneLoaded("Main"));
}

}  // namespace
}  // namespace angler::test
