// ComponentSingleton: found in the scene, or created once as "_" + the type's name.
#include "foundation/util/ComponentSingleton.h"

#include <gtest/gtest.h>

#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

int g_created = 0, g_quit = 0;

class Hud : public ComponentSingleton<Hud> {
public:
    void OnCreate() override { ++g_created; }
    void OnAppQuit() override { ++g_quit; }
};

TEST(ComponentSingleton, CreatesOnceWhenNoneExists) {
    test::SteppedPlayer player;
    g_created = 0;
    auto a = Hud::Instance();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->gameObject()->name(), "_Hud");
    EXPECT_EQ(g_created, 1);
    EXPECT_EQ(Hud::Instance().get(), a.get());
    EXPECT_EQ(g_created, 1);
}

TEST(ComponentSingleton, FindsAnExistingComponentWithoutOnCreate) {
    test::SteppedPlayer player;
    g_created = 0;
    auto go = engine::GameObject::Create("ui");
    auto mine = go->AddComponent<Hud>();
    EXPECT_EQ(Hud::Instance().get(), mine.get());
    EXPECT_EQ(g_created, 0);
}

TEST(ComponentSingleton, QuitForgetsTheInstance) {
    test::SteppedPlayer player;
    g_quit = 0;
    auto a = Hud::Instance();
    player.player().RaiseApplicationQuit();
    EXPECT_EQ(g_quit, 1);
    engine::Object::DestroyImmediate(a->gameObject());
    g_created = 0;
    auto b = Hud::Instance();
    EXPECT_TRUE(b);
    EXPECT_EQ(g_created, 1);
}

}  // namespace
}  // namespace angler
