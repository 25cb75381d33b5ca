#include "engine/core/SceneManager.h"

#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/core/Player.h"
#include "engine/core/Task.h"
#include "engine/core/tests/EngineTestSupport.h"

namespace engine {
namespace {

using test::EngineTest;
using test::LogCatcher;

struct Life : Component {
    static inline int destroyed = 0;
    void OnDestroy() override { ++destroyed; }
};

class SceneManagerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneManager::ClearRegisteredScenes();
        Life::destroyed = 0;
        SceneManager::RegisterScene("Launch", [](Scene) {
            auto app = GameObject::Create("Application");
            app->AddComponent<Life>();
            auto canvas = GameObject::Create("SplashCanvas", app->transform());
            GameObject::Create("splash", canvas->transform());
        });
        SceneManager::RegisterScene("Lobby", [](Scene s) {
            EXPECT_EQ(s.name(), "Lobby");
            GameObject::Create("LobbyRoot");
            GameObject::Create("Second");
        });
    }
    void TearDown() override {
        SceneManager::ClearRegisteredScenes();
        EngineTest::TearDown();
    }
    static std::vector<std::string> RootNames(Scene s) {
        std::vector<std::string> out;
        for (auto& r : s.GetRootGameObjects()) out.push_back(r->name());
        return out;
    }
};

TEST_F(SceneManagerTest, FreshPlayerHasOneEmptyActiveScene) {
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Untitled");
    auto go = GameObject::Create("loose");
    EXPECT_EQ(go->scene(), SceneManager::GetActiveScene());
}

TEST_F(SceneManagerTest, SingleLoadReplacesEverythingButDontDestroyOnLoad) {
    auto keeper = GameObject::Create("Keeper");
    auto child = GameObject::Create("KeeperChild", keeper->transform());
    Object::DontDestroyOnLoad(child);  // moves the whole root
    auto loose = GameObject::Create("loose");
    ASSERT_TRUE(SceneManager::LoadScene("Launch"));
    EXPECT_FALSE(loose);
    EXPECT_TRUE(keeper);
    EXPECT_EQ(keeper->scene().name(), "DontDestroyOnLoad");
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Launch");
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(RootNames(SceneManager::GetActiveScene()), (std::vector<std::string>{"Application"}));

    ASSERT_TRUE(SceneManager::LoadScene("Lobby"));
    EXPECT_EQ(Life::destroyed, 1);
    EXPECT_TRUE(keeper);
    EXPECT_FALSE(SceneManager::IsSceneLoaded("Launch"));
    EXPECT_EQ(RootNames(SceneManager::GetActiveScene()), (std::vector<std::string>{"LobbyRoot", "Second"}));
}

TEST_F(SceneManagerTest, AdditiveLoadKeepsScenesAndUnloadRemovesOne) {
    ASSERT_TRUE(SceneManager::LoadScene("Launch"));
    ASSERT_TRUE(SceneManager::LoadScene("Lobby", LoadSceneMode::Additive));
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Launch");
    EXPECT_TRUE(SceneManager::IsSceneLoaded("Lobby"));
    EXPECT_TRUE(SceneManager::GetSceneByName("Lobby").isLoaded());
    EXPECT_EQ(SceneManager::GetSceneByName("Lobby").rootCount(), 2);
    EXPECT_TRUE(SceneManager::SetActiveScene(SceneManager::GetSceneByName("Lobby")));
    EXPECT_EQ(GameObject::Create("new")->scene().name(), "Lobby");

    Scene lobby = SceneManager::GetSceneByName("Lobby");
    EXPECT_TRUE(SceneManager::UnloadScene("Lobby"));
    EXPECT_FALSE(lobby.IsValid());
    EXPECT_FALSE(SceneManager::IsSceneLoaded("Lobby"));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Launch");
    LogCatcher logs;
    EXPECT_FALSE(SceneManager::UnloadScene("Launch"));  // the last one stays
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
    EXPECT_EQ(logs.Count(LogType::Error), 2u);
}

TEST_F(SceneManagerTest, AsyncLoadReportsProgressAndFinishesInALaterFrame) {
    std::vector<std::string> loaded;
    SceneManager::AddSceneLoaded([&](Scene s, LoadSceneMode) { loaded.push_back(s.name()); });
    auto op = SceneManager::LoadSceneAsync("Launch");
    ASSERT_NE(op, nullptr);
    op->SetAllowSceneActivation(false);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(op->progress(), 0.0f);
    EXPECT_FALSE(SceneManager::IsSceneLoaded("Launch"));
    player().StepFrames(3, 0.1);
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    op->SetAllowSceneActivation(true);
    bool taskSawIt = false;
    [](std::shared_ptr<AsyncOperation> o, bool* flag) -> Task<void> {
        co_await o;
        *flag = SceneManager::IsSceneLoaded("Launch");
    }(op, &taskSawIt);
    player().Step(0.1);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_TRUE(taskSawIt);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Launch");
    EXPECT_EQ(loaded, (std::vector<std::string>{"Launch"}));

    auto additive = SceneManager::LoadSceneAsync("Lobby", LoadSceneMode::Additive);
    player().Step(0.1);
    EXPECT_TRUE(additive->isDone());
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    auto unload = SceneManager::UnloadSceneAsync("Lobby");
    ASSERT_NE(unload, nullptr);
    EXPECT_TRUE(SceneManager::IsSceneLoaded("Lobby"));
    player().Step(0.1);
    EXPECT_TRUE(unload->isDone());
    EXPECT_FALSE(SceneManager::IsSceneLoaded("Lobby"));
}

TEST_F(SceneManagerTest, FindWalksPathsOfActiveObjects) {
    ASSERT_TRUE(SceneManager::LoadScene("Launch"));
    auto splash = GameObject::Find("Application/SplashCanvas/splash");
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->name(), "splash");
    EXPECT_EQ(GameObject::Find("/Application/SplashCanvas/splash"), splash);
    EXPECT_EQ(GameObject::Find("splash"), splash);
    EXPECT_FALSE(GameObject::Find("SplashCanvas/splash"));  // a path starts at a root
    EXPECT_FALSE(GameObject::Find("Application/Nope"));
    auto app = GameObject::Find("Application");
    EXPECT_EQ(app->transform()->Find("SplashCanvas/splash")->gameObject(), splash);
    EXPECT_EQ(app->transform()->FindDescendant("splash")->gameObject(), splash);

    GameObject::Find("Application/SplashCanvas")->SetActive(false);
    EXPECT_FALSE(GameObject::Find("Application/SplashCanvas/splash"));
    EXPECT_FALSE(GameObject::Find("splash"));
    // Transform lookups include inactive children.
    EXPECT_TRUE(app->transform()->Find("SplashCanvas/splash"));
}

// Scenes registered by path are known by their last segment; a text with '/' is matched as a path.
TEST_F(SceneManagerTest, ScenesByPathAreKnownByNameAndUnloadByPath) {
    SceneManager::RegisterScene("InternalRes/Empty", [](Scene s) {
        EXPECT_EQ(s.name(), "Empty");
        GameObject::Create("UICanvas");
    });
    SceneManager::RegisterScene("Assets/Res/Main.unity", [](Scene) { GameObject::Create("MainRoot"); });
    SceneManager::RegisterScene("Other/Empty", [](Scene) {});
    ASSERT_TRUE(SceneManager::LoadScene("Launch"));

    auto empty = SceneManager::LoadSceneAsync("InternalRes/Empty", LoadSceneMode::Single);
    ASSERT_NE(empty, nullptr);
    player().Step(0.1);
    ASSERT_TRUE(empty->isDone());
    Scene e = SceneManager::GetSceneByName("Empty");
    EXPECT_EQ(e.path(), "InternalRes/Empty");
    EXPECT_EQ(RootNames(e), (std::vector<std::string>{"UICanvas"}));
    EXPECT_TRUE(SceneManager::IsSceneLoaded("InternalRes/Empty"));
    EXPECT_FALSE(SceneManager::IsSceneLoaded("Other/Empty"));
    EXPECT_FALSE(SceneManager::IsSceneLoaded("Launch"));  // single mode replaced it

    auto main = SceneManager::LoadSceneAsync("Main", LoadSceneMode::Additive);  // by name
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->progress(), 0.0f);
    player().Step(0.1);
    ASSERT_TRUE(main->isDone());
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::GetSceneByName("Main").path(), "Assets/Res/Main.unity");

    // Refusals: an ambiguous name, an unknown path, a path that only shares the name.
    LogCatcher log;
    EXPECT_FALSE(SceneManager::HasScene("Empty"));
    EXPECT_EQ(SceneManager::LoadSceneAsync("Empty"), nullptr);
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere/Main"), nullptr);
    EXPECT_EQ(SceneManager::UnloadSceneAsync("Other/Empty"), nullptr);

    auto unload = SceneManager::UnloadSceneAsync("InternalRes/Empty");
    ASSERT_NE(unload, nullptr);
    player().Step(0.1);
    EXPECT_TRUE(unload->isDone());
    EXPECT_FALSE(SceneManager::IsSceneLoaded("Empty"));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Main");
}

TEST_F(SceneManagerTest, BackgroundLoadingPriorityIsNormalInAFreshPlayer) {
    EXPECT_EQ(SceneManager::backgroundLoadingPriority(), ThreadPriority::Normal);
    SceneManager::SetBackgroundLoadingPriority(ThreadPriority::High);
    EXPECT_EQ(SceneManager::backgroundLoadingPriority(), ThreadPriority::High);
    Player::Reset();
    EXPECT_EQ(SceneManager::backgroundLoadingPriority(), ThreadPriority::Normal);
}

}  // namespace
}  // namespace engine
