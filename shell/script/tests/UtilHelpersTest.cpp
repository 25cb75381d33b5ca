// Tests of the small script helpers: Util's files, click and liveness, the re-parenting shortcut,
// and the transform extensions (ground-plane look, layers, get-or-add), with their script forms.
#include <gtest/gtest.h>

#include "engine/lua/EngineLua.h"
#include "engine/ui/Button.h"
#include "engine/ui/UILua.h"
#include "shell/ShellReset.h"
#include "shell/script/ComponentExtension.h"
#include "shell/script/ScriptHelpersLua.h"
#include "shell/script/Util.h"
#include "testing/LogCapture.h"
#include "testing/LuaTestSupport.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

using engine::GameObject;
using engine::Vector3;

class UtilHelpersTest : public ::testing::Test {
protected:
    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetShellForTests};
};

TEST_F(UtilHelpersTest, FilesClicksAndLiveness) {
    const std::string path = sp.folder().Join("a/b/c.txt");
    EXPECT_EQ(Util::File_ReadAllText(path), "");
    EXPECT_FALSE(Util::FileExists(path));
    Util::File_WriteAllText(path, "第一行\n");
    EXPECT_TRUE(Util::FileExists(path));
    EXPECT_EQ(Util::File_ReadAllText(path), "第一行\n");
    EXPECT_THROW(Util::File_ReadAllText(sp.folder().Join("a")), std::runtime_error);  // a folder in the way

    auto parent = GameObject::Create("parent");
    auto child = GameObject::Create("child", parent->transform());
    int parentClicks = 0, childClicks = 0;
    parent->AddComponent<engine::Button>()->onClick().AddListener([&] { ++parentClicks; });
    child->AddComponent<engine::Button>()->onClick().AddListener([&] { ++childClicks; });
    Util::TriggerClickEvent(child);
    EXPECT_EQ(childClicks, 1);
    EXPECT_EQ(parentClicks, 0);

    auto image = GameObject::Create("img")->AddComponent<engine::Image>();
    image->SetMaterial(engine::Object::Create<engine::Material>());
    Util::SetImgMaterialNull(image);
    EXPECT_FALSE(image->material());

    EXPECT_TRUE(Util::is_legal(child.get()));
    engine::Object::DestroyImmediate(child.As<engine::Object>());
    EXPECT_FALSE(Util::is_legal(child.get()));
    auto tokens = Util::MakeAnalyticsTokens("app", "https://collect", 2, "Asia/Shanghai");
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].serverUrl, "https://collect");
    EXPECT_FALSE(tokens[0].enableEncrypt);
    EXPECT_EQ(Util::GetKeyboardHeight(), 0);
}

TEST_F(UtilHelpersTest, SetParentResetsThePlacementAndWarnsForMissingOnes) {
    auto a = GameObject::Create("a");
    auto b = GameObject::Create("b");
    b->transform()->SetPosition({5, 5, 5});
    a->transform()->SetLocalPosition({1, 2, 3});
    a->transform()->SetLocalScale({2, 2, 2});
    test::LogCapture log;
    ComponentExtension::UtilitySetParent(a->transform().get(), nullptr);
    EXPECT_EQ(log.CountContaining("SetParent parent is null"), 1u);
    EXPECT_EQ(a->transform()->localPosition(), Vector3(1, 2, 3));
    ComponentExtension::UtilitySetParent(nullptr, nullptr);
    EXPECT_EQ(log.CountContaining("SetParent from is null"), 1u);
    ComponentExtension::UtilitySetParent(a->transform().get(), b->transform().get());
    EXPECT_EQ(a->transform()->parent(), b->transform());
    EXPECT_EQ(a->transform()->localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(a->transform()->localScale(), Vector3(1, 1, 1));
}

TEST_F(UtilHelpersTest, TransformExtensionsOnTheGroundPlane) {
    auto go = GameObject::Create("fish");
    auto& t = *go->transform();
    t.SetPosition({1, 3, 1});
    const auto before = t.rotation();
    ComponentExtension::LookAt2D(t, {1, 1});  // its own ground position
    EXPECT_EQ(t.rotation(), before);
    ComponentExtension::LookAt2D(t, {2, 1});  // +x on the ground
    EXPECT_TRUE(engine::Approximately(t.rotation() * Vector3::forward(), Vector3(1, 0, 0)));
    ComponentExtension::AddPositionY(t, 2);
    ComponentExtension::SetLocalScaleZ(t, 4);
    EXPECT_EQ(t.position().y, 5);
    EXPECT_EQ(t.localScale(), Vector3(1, 1, 4));
    EXPECT_EQ(ComponentExtension::ToVector3({2, 3}, 7), Vector3(2, 7, 3));
    EXPECT_EQ(ComponentExtension::ToVector2({2, 7, 3}), engine::Vector2(2, 3));

    auto inactive = GameObject::Create("off", go->transform());
    inactive->SetActive(false);
    GameObject::Create("deep", inactive->transform());
    ComponentExtension::SetLayerRecursively(*go, 5);
    EXPECT_EQ(inactive->transform()->Find("deep")->gameObject()->layer(), 5);
    EXPECT_TRUE(ComponentExtension::InScene(*go));
    auto button = ComponentExtension::GetOrAddComponent<engine::Button>(*go->transform());
    EXPECT_EQ(ComponentExtension::GetOrAddComponent<engine::Button>(*go->transform()), button);
}

class UtilHelpersLuaTest : public test::LuaTest {
protected:
    void SetUp() override {
        engine::lua::Registry::Global().Add(&engine::lua::RegisterEngineLua);
        engine::lua::Registry::Global().Add(&engine::lua::RegisterUILua);
        engine::lua::Registry::Global().Add(&RegisterScriptHelpersLua);
        lua_ = std::make_unique<engine::lua::LuaState>();
    }
    void TearDown() override { lua_.reset(); }
    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetShellForTests};
};

TEST_F(UtilHelpersLuaTest, ScriptsCallTheHelpers) {
    GameObject::Create("boat");
    ExpectEach({
        {"B = CS.GameObject.Find('boat') return CS.Util.is_legal(B)", "true"},
        {"return CS.Util.is_legal(42)", "false"},
        {"B.transform:SetPositionX(3) B.transform:AddPositionX(1) return B.transform.position.x", "4.0"},
        {"local b = B:GetOrAddComponent(CS.Button) return b == B:GetOrAddComponent(CS.Button)", "true"},
        {"return type(CS.Util.CreateStringObjDict())", "table"},
        {"return CS.Util.MakeAnalyticsTokens('id', 'srv', 1, 'UTC')[1].serverUrl", "srv"},
        {"local p = CS.GameObject.New('p') CS.GameEngine.Utility.SetParent(B.transform, p.transform) "
         "return B.transform.parent == p.transform",
         "true"},
    });
}

}  // namespace
}  // namespace angler
