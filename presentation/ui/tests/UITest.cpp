// Tests of the descendant lookups: direct children before subtrees, the parent never matching,
// paths of names, and FindComponent for the launcher's "splash_1".
#include <gtest/gtest.h>

#include "engine/physics/Colliders.h"
#include "engine/ui/Image.h"
#include "presentation/PresentationReset.h"
#include "presentation/ui/PhysicUtil.h"
#include "presentation/ui/UI.h"
#include "shell/LauncherServices.h"
#include "shell/script/LuaEnvUtil.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

// Each case builds its own tree of game objects under the player in sp. Since reset is declared
// after sp it is destroyed before it, so the player still exists when that scope ends.
class UITest : public ::testing::Test {
protected:
    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetPresentationForTests};
};

// The tree is root > first > x, with a second x directly under root. A plain depth-first walk
// would enter first and meet the deeper x before the direct one, so the order of creation here is
// what makes the case tell the two searches apart.
TEST_F(UITest, DirectChildWinsOverAnEarlierGrandchild) {
    auto root = engine::GameObject::Create("root");
    auto first = engine::GameObject::Create("first", root->transform());
    auto deep = engine::GameObject::Create("x", first->transform());
    auto direct = engine::GameObject::Create("x", root->transform());
    EXPECT_EQ(UI::FindTransform(root->transform(), "x").get(), direct->transform().get());
    // Started from first, the same name gives the deeper x, which shows that it can be found and
    // merely lost to the direct child above.
    EXPECT_EQ(UI::FindTransform(first, "x").get(), deep->transform().get());
    EXPECT_FALSE(UI::FindTransform(root->transform(), "root"));
    // An empty parent gives an empty result instead of failing.
    EXPECT_FALSE(UI::FindTransform(engine::Ref<engine::Transform>{}, "x"));
}

// A path is walked one name at a time from the parent. With no names there is no step to take, so
// the parent itself comes back.
TEST_F(UITest, PathSearch) {
    auto root = engine::GameObject::Create("root");
    auto a = engine::GameObject::Create("a", root->transform());
    auto b = engine::GameObject::Create("b", a->transform());
    EXPECT_EQ(UI::FindTransformByPath(root->transform(), {}).get(), root->transform().get());
    EXPECT_EQ(UI::FindTransformByPath(root->transform(), {"a", "b"}).get(), b->transform().get());
    // The walk ends at the first name that is missing: a has a child b, but zz between them is not
    // skipped.
    EXPECT_FALSE(UI::FindTransformByPath(root->transform(), {"a", "zz", "b"}));
}

TEST_F(UITest, FindComponentFillsTheLauncherSlot) {
    auto splash = engine::GameObject::Create("splash");
    auto holder = engine::GameObject::Create("holder", splash->transform());
    auto s1 = engine::GameObject::Create("splash_1", holder->transform());
    auto image = s1->AddComponent<engine::Image>();
    EXPECT_EQ(UI::FindComponent<engine::Image>(splash, "splash_1").get(), image.get());
    // The object holder exists but carries no Image, so the result is empty. The Image on its
    // child splash_1 does not count for it.
    EXPECT_FALSE(UI::FindComponent<engine::Image>(splash, "holder"));
    // The slots are emptied first and the next line confirms it, so the later findImage call can
    // only succeed through what InstallUiLauncherServices puts there.
    LauncherServices::Reset();
    EXPECT_FALSE(LauncherServices::Get().findImage);
    InstallUiLauncherServices();
    EXPECT_EQ(LauncherServices::Get().findImage(splash->transform(), "splash_1").get(), image.get());
    InstallPhysicUtilLauncherServices();
    // The count is compared with its value just before the call, so earlier destroys do not
    // matter.
    const size_t before = PhysicUtil::DestroyCount();
    LauncherServices::Get().physicDestroy();
    EXPECT_EQ(PhysicUtil::DestroyCount(), before + 1);
}

// The tree is root > a > b with the Image on b only. The calls vary the parent between the object
// and its transform, and both forms must lead to the same component.
TEST_F(UITest, ComponentLookupsByTypeAndTypeNameOnEitherParent) {
    auto root = engine::GameObject::Create("root");
    auto a = engine::GameObject::Create("a", root->transform());
    auto b = engine::GameObject::Create("b", a->transform());
    auto image = b->AddComponent<engine::Image>();
    // The type is passed as a function that fetches the component from a candidate object, so the
    // search itself needs no template parameter.
    UI::ComponentLookup imageType = [](const engine::GameObject& g) -> engine::Ref<engine::Component> {
        return g.GetComponent<engine::Image>();
    };
    EXPECT_EQ(UI::FindComponentByType(root, "b", imageType).get(), image.get());
    EXPECT_EQ(UI::FindComponentByType(root->transform(), "b", imageType).get(), image.get());
    EXPECT_FALSE(UI::FindComponentByType(root, "a", imageType));
    // The type name matches both bare and with its namespace, as the next line shows with
    // engine::Image.
    EXPECT_EQ(UI::FindComponentByTypeName(root, "b", "Image").get(), image.get());
    EXPECT_EQ(UI::FindComponentByTypeName(root->transform(), "b", "engine::Image").get(), image.get());
    EXPECT_FALSE(UI::FindComponentByTypeName(root, "b", "Button"));
    EXPECT_EQ(UI::FindComponentByPathAndType(root, {"a", "b"}, imageType).get(), image.get());
    EXPECT_EQ(UI::FindComponentByPathAndTypeName(root->transform(), {"a", "b"}, "Image").get(), image.get());
    EXPECT_FALSE(UI::FindComponentByPathAndTypeName(root, {"b"}, "Image"));  // not a direct child
    EXPECT_EQ(UI::FindSceneObject(root, "b").get(), b.get());
    EXPECT_EQ(UI::FindSceneObjectByPath(root, {"a", "b"}).get(), b.get());
    EXPECT_EQ(UI::FindComponent<engine::Image>(root, std::vector<std::string>{"a", "b"}).get(), image.get());
    EXPECT_EQ(UI::FindTransform(root, "a/b").get(), b->transform().get());  // the engine's lookup follows paths
    // A destroyed parent is a missing one.
    engine::Object::DestroyImmediate(a);
    // Destroying a takes its child b along, so a name that was found a few lines earlier now gives
    // nothing.
    EXPECT_FALSE(UI::FindTransform(root, "b"));
    // This reference still refers to the destroyed object. An empty path would return a living
    // parent itself, so the empty result shows that the parent is checked before the path is
    // looked at.
    engine::Ref<engine::GameObject> gone = a;
    EXPECT_FALSE(UI::FindTransformByPath(gone, {}));
}

// The script repeats the lookups with root as an object and as a transform and leaves its results
// in the globals n1 to n7, which the C++ side reads back afterwards.
TEST_F(UITest, ScriptsSearchWithEitherParent) {
    InstallUiLauncherServices();
    LuaEnvUtil::Reset("", nullptr);
    auto root = engine::GameObject::Create("root");
    auto a = engine::GameObject::Create("a", root->transform());
    auto b = engine::GameObject::Create("b", a->transform());
    b->AddComponent<engine::BoxCollider>();
    LuaEnvUtil::Global().RawSet("root", root);
    LuaEnvUtil::DoString(R"(
        n1 = CS.UI.FindTransform(root, 'b').gameObject.name
        n2 = CS.UI.FindSceneObjectByPath(root.transform, {'a', 'b'}).name
        n3 = CS.UI.FindComponentByType(root, 'b', CS.BoxCollider) ~= nil
        n4 = CS.UI.FindComponentByTypeName(root.transform, 'b', 'BoxCollider') ~= nil
        n5 = CS.UI.FindComponentByPathAndType(root, {'a', 'b'}, CS.BoxCollider) ~= nil
        n6 = CS.UI.FindTransformByPath(root, nil) == nil and CS.UI.FindTransform(nil, 'b') == nil
        n7 = CS.UI.FindTransformByPath(root, {}) == root.transform
    )",
                         "t");
    EXPECT_EQ(LuaEnvUtil::Get<std::string>("n1"), "b");
    EXPECT_EQ(LuaEnvUtil::Get<std::string>("n2"), "b");
    EXPECT_TRUE(LuaEnvUtil::Get<bool>("n3"));
    EXPECT_TRUE(LuaEnvUtil::Get<bool>("n4"));
    EXPECT_TRUE(LuaEnvUtil::Get<bool>("n5"));
    // A nil path and an empty one differ: nil gives nil, while {} gives the parent's own
    // transform, which n7 checks.
    EXPECT_TRUE(LuaEnvUtil::Get<bool>("n6"));
    EXPECT_TRUE(LuaEnvUtil::Get<bool>("n7"));
}

}  // namespace
}  // namespace angler
