// Tests of the descendant lookups: direct children before subtrees, the parent never matching,
// paths of names, and FindComponent for the launcher's "splash_1".
#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "presentation/PresentationReset.h"
#include "presentation/ui/PhysicUtil.h"
#include "presentation/ui/UI.h"
#include "shell/LauncherServices.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

class UITest : public ::testing::Test {
protected:
    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetPresentationForTests};
};

TEST_F(UITest, DirectChildWinsOverAnEarlierGrandchild) {
    auto root = engine::GameObject::Create("root");
    auto first = engine::GameObject::Create("first", root->transform());
    auto deep = engine::GameObject::Create("x", first->transform());
    auto direct = engine::GameObject::Create("x", root->transform());
    EXPECT_EQ(UI::FindTransform(root->transform(), "x").get(), direct->transform().get());
    EXPECT_EQ(UI::FindTransform(first, "x").get(), deep->transform().get());
    EXPECT_FALSE(UI::FindTransform(root->transform(), "root"));
    EXPECT_FALSE(UI::FindTransform(engine::Ref<engine::Transform>{}, "x"));
}

TEST_F(UITest, PathSearch) {
    auto root = engine::GameObject::Create("root");
    auto a = engine::GameObject::Create("a", root->transform());
    auto b = engine::GameObject::Create("b", a->transform());
    EXPECT_EQ(UI::FindTransformByPath(root->transform(), {}).get(), root->transform().get());
    EXPECT_EQ(UI::FindTransformByPath(root->transform(), {"a", "b"}).get(), b->transform().get());
    EXPECT_FALSE(UI::FindTransformByPath(root->transform(), {"a", "zz", "b"}));
}

TEST_F(UITest, FindComponentFillsTheLauncherSlot) {
    auto splash = engine::GameObject::Create("splash");
    auto holder = engine::GameObject::Create("holder", splash->transform());
    auto s1 = engine::GameObject::Create("splash_1", holder->transform());
    auto image = s1->AddComponent<engine::Image>();
    EXPECT_EQ(UI::FindComponent<engine::Image>(splash, "splash_1").get(), image.get());
    EXPECT_FALSE(UI::FindComponent<engine::Image>(splash, "holder"));
    LauncherServices::Reset();
    EXPECT_FALSE(LauncherServices::Get().findImage);
    InstallUiLauncherServices();
    EXPECT_EQ(LauncherServices::Get().findImage(splash->transform(), "splash_1").get(), image.get());
    InstallPhysicUtilLauncherServices();
    const size_t before = PhysicUtil::DestroyCount();
    LauncherServices::Get().physicDestroy();
    EXPECT_EQ(PhysicUtil::DestroyCount(), before + 1);
}

}  // namespace
}  // namespace angler
